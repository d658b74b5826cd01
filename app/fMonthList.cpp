#include "fMonthList.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

int MonthArrowTop(int y) { return (MonthFromClickY(y) - 1) * kMonthRowHeight; }

int MonthFromClickY(int y) {
    // Integer division truncating toward zero, as a pixel row above the
    // picture (negative y) still belongs to January.
    return std::clamp(y / kMonthRowHeight + 1, 1, 12);
}

QPoint MonthListPosition(int mainLeft, int mainTop, int width, int height, int screenWidth, int screenHeight) {
    int left = mainLeft + 580;
    if (left + width > screenWidth) left = screenWidth - width;
    if (left < 0) left = 0;
    int top = mainTop + 50;
    if (top < 0) top = 0;
    if (top + height > screenHeight) top = screenHeight - height;
    return QPoint(left, top);
}

void SelectMonth(DateTimeRec& selected, int month, bool& monthChanged) {
    const int m = std::clamp(month, 1, 12);
    if (m != selected.Month) monthChanged = true;
    selected.Month = static_cast<std::uint16_t>(m);
    const int last = DaysInMonth(selected.Month, selected.Year);
    if (selected.Day > last) selected.Day = static_cast<std::uint16_t>(last);
    selected.JD = JulianDayFromDate(selected);
}

QImage MonthNamesPicture() {
    QImage img(kMonthPictureWidth, kMonthListHeight, QImage::Format_RGB32);
    img.fill(QColor(40, 40, 40));
    QPainter p(&img);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    for (int i = 0; i < 12; ++i) {
        const QRect row(16, i * kMonthRowHeight, kMonthPictureWidth - 18, kMonthRowHeight);
        p.setPen(QColor(70, 70, 70));
        p.drawLine(0, row.bottom(), kMonthPictureWidth, row.bottom());
        p.setPen(QColor(255, 255, 176));
        p.drawText(row, Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(MonthNames[i].data(), int(MonthNames[i].size())));
    }
    return img;
}

QImage MonthArrowPicture() {
    QImage img(12, kMonthRowHeight, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 255, 255));
    const QPointF tri[3] = {QPointF(1, 8), QPointF(10, 14.5), QPointF(1, 21)};
    p.drawPolygon(tri, 3);
    return img;
}

TMonthList::TMonthList() : TSkinForm(QStringLiteral("MonthList"), kMonthPictureWidth, kMonthListHeight) {
    SetColor(Qt::black);
    imgMonths = new TImage(this);
    imgMonths->SetBounds(0, 0, kMonthPictureWidth, kMonthListHeight);
    imgMonths->SetPicture(MonthNamesPicture());
    imgMonths->SetCursor(crHandPoint);
    imgMonthArrow = new TImage(this);
    imgMonthArrow->SetBounds(10, 0, 12, kMonthRowHeight);
    imgMonthArrow->SetPicture(MonthArrowPicture());
    imgMonthArrow->SetVisible(false);
    imgMonthArrow->SetEnabled(false);  // the names beneath take the mouse
    imgMonths->OnMouseMove = [this](TShiftState, int, int y) { MonthsMouseMove(y); };
    imgMonths->OnMouseUp = [this](TMouseButton button, TShiftState, int, int y) {
        if (button == mbLeft) MonthsClick(y);
    };
}

void TMonthList::FormShow() {
    const int width = imgMonths->Width();
    SetClientSize(width, kMonthListHeight);
    const QPoint main = MainTopLeft ? MainTopLeft() : QPoint(0, 0);
    const QSize screen = Services().ScreenSize ? Services().ScreenSize() : QSize(1024, 768);
    const QPoint at = MonthListPosition(main.x(), main.y(), width, kMonthListHeight, screen.width(), screen.height());
    move(at);
    imgMonthArrow->SetLeft(10);
}

void TMonthList::MonthsMouseMove(int y) {
    imgMonthArrow->SetTop(MonthArrowTop(y));
    imgMonthArrow->SetVisible(true);
}

void TMonthList::MonthsClick(int y) {
    const int month = MonthFromClickY(y);
    auto selected = OnMonthSelected;
    Close();
    if (selected) selected(month);
}

void TMonthList::FormDeactivate() {
    if (Visible()) Close();
}

void TMonthList::FormClose(TCloseAction& action) { action = caFree; }
