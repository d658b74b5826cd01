/*
 * Turns a vertical mouse position over a column of month names into a month, and applies a chosen
 * month to a date record. The free functions hold the arithmetic and touch no widget; the form's
 * handlers feed them mouse and window coordinates. Hovering only moves the arrow, while a left
 * click closes the form and then hands the month to the callback, so the form itself never changes
 * a date.
 */
#include "fMonthList.h"

#include "fGlobals.h"

#include <algorithm>

// Goes through the clamped month so the arrow snaps to a row: y = 60 gives month 3 and top 58.
int MonthArrowTop(int y) { return (MonthFromClickY(y) - 1) * kMonthRowHeight; }

int MonthFromClickY(int y) {
    // Integer division truncating toward zero, as a pixel row above the
    // picture (negative y) still belongs to January.
    return std::clamp(y / kMonthRowHeight + 1, 1, 12);
}

QPoint MonthListPosition(int mainLeft, int mainTop, int width, int height, int screenWidth, int screenHeight) {
    int left = mainLeft + 580;
    // With the main window at 700 on a 1024 wide screen, 1280 + 100 overshoots, so a picker 100
    // wide lands at 924.
    if (left + width > screenWidth) left = screenWidth - width;
    if (left < 0) left = 0;
    int top = mainTop + 50;
    if (top < 0) top = 0;
    if (top + height > screenHeight) top = screenHeight - height;
    return QPoint(left, top);
}

void SelectMonth(DateTimeRec& selected, int month, bool& monthChanged) {
    const int m = std::clamp(month, 1, 12);
    // Compared before the month is overwritten; the flag is only ever raised here, so clearing it
    // is up to the caller.
    if (m != selected.Month) monthChanged = true;
    selected.Month = static_cast<std::uint16_t>(m);
    const int last = DaysInMonth(selected.Month, selected.Year);
    // The day is cut before JD is computed from it: 31 March moved to April becomes 30 April.
    if (selected.Day > last) selected.Day = static_cast<std::uint16_t>(last);
    selected.JD = JulianDayFromDate(selected);
}

TMonthList::TMonthList() : TSkinForm(QStringLiteral("MonthList"), kMonthPictureWidth, kMonthListHeight) {
    SetColor(Qt::black);
    SetClosesOnEscape(true);  // closed without a month, as a click elsewhere does
    imgMonths = new TImage(this);
    imgMonths->SetBounds(0, 0, kMonthPictureWidth, kMonthListHeight);
    // The names (rows of 29 pixels) and the arrow are the skin's pictures.
    const QString skin = AppDir + QStringLiteral("/interface/forms/MonthList/");
    LoadSkinPicture(imgMonths, skin + QStringLiteral("imgMonths.png"), TPictureRole::Icon);
    // FormShow takes the form's width from this image, so a picture of another width resizes the
    // picker too.
    if (!imgMonths->PictureEmpty()) imgMonths->SetBounds(0, 0, imgMonths->Picture().width(), kMonthListHeight);
    imgMonths->SetCursor(crHandPoint);
    imgMonthArrow = new TImage(this);
    imgMonthArrow->SetBounds(10, 0, 12, kMonthRowHeight);
    LoadSkinPicture(imgMonthArrow, skin + QStringLiteral("imgMonthArrow.png"), TPictureRole::Icon);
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
    // Copied to a local because closing asks for the form to be freed, after which members must
    // not be touched.
    auto selected = OnMonthSelected;
    Close();
    if (selected) selected(month);
}

void TMonthList::FormDeactivate() {
    // Skips a second close when deactivation arrives with the form already hidden.
    if (Visible()) Close();
}

void TMonthList::FormClose(TCloseAction& action) { action = caFree; }
