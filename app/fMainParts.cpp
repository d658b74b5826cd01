/*
 * Lays out the calendar's small labels: a row of weekday headings and a grid of day cells below
 * it. Both constructors count their columns 29 pixels apart from 560, so a heading and its column
 * share a left edge.
 */
#include "fMainParts.h"

#include "fGlobals.h"

#include <QApplication>
#include <QPalette>

namespace {

const QColor kAqua(0, 255, 255);
const QColor kValueText(255, 255, 176);

}  // namespace

TDayLabel::TDayLabel(QWidget* parent, int i) : TLabel(parent) {
    setObjectName(QStringLiteral("lblDay%1").arg(i));
    SetBounds(560 + 29 * i, 395, 29, 16);
    SetAlignment(TAlignment::Center);
    SetTransparent(true);
    SetFont(ArialFont(9, false, kAqua));
}

TDateLabel::TDateLabel(QWidget* parent, int row, int col, bool interfaceMissing) : TLabel(parent) {
    // 65 is the code of 'A', so row 1, column 2 is named lblDateBC.
    setObjectName(QStringLiteral("lblDate%1%2").arg(QChar(65 + row)).arg(QChar(65 + col)));
    SetBounds(560 + 29 * col, 420 + 25 * row, 20, 16);
    SetAlignment(TAlignment::Right);
    SetTransparent(true);
    SetFont(ArialFont(11, true, interfaceMissing ? QApplication::palette().color(QPalette::Button) : kValueText));
    SetCaption(QStringLiteral(" "));
    SetHint(QStringLiteral("Click on this date to select it. Right-click to get more information on this date."));
}
