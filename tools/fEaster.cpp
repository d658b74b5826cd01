/*
 * Works out the date of Easter Sunday for a year and shows it in a small skinned window.
 * EasterSundayDate is plain integer arithmetic with one formula up to 1582 and another after it.
 * Sunday formats its result, and FormShow puts that text in the label for the year then selected
 * in Observer. Losing activation closes the window.
 */
#include "fEaster.h"

#include "fDates.h"
#include "fGlobals.h"
#include "fObserver.h"
#include "fSkinParts.h"

EasterDateRec EasterSundayDate(int year)
{
    EasterDateRec r;
    const int Y = year;
    if (Y <= 1582) {
        const int a = Y % 4, b = Y % 7, c = Y % 19;
        const int d = (19 * c + 15) % 30;
        const int e = (2 * a + 4 * b - d + 34) % 7;
        // 114 is 3 * 31 + 21, so d + e = 0 gives 22 March. For 1582, d = 20 and e = 4 make 138:
        // month 4, day 14 + 1 = 15.
        const int n = d + e + 114;
        r.Month = n / 31;
        r.Day = n % 31 + 1;
        r.Julian = true;
        return r;
    }
    const int a = Y % 19, b = Y / 100, c = Y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    // The 32 keeps the dividend from going negative, since h is at most 29 and k at most 3.
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int n = h + l - 7 * m + 114;
    r.Month = n / 31;
    r.Day = n % 31 + 1;
    return r;
}

QString TEaster::Sunday(int year) {
    const EasterDateRec e = EasterSundayDate(year);
    return QStringLiteral("%1 %2 %3")
        .arg(e.Day)
        .arg(QString::fromStdString(LongMonthName(e.Month)))
        .arg(year)
        .left(60);
}

// ---- the window ---------------------------------------------------------------

TEaster::TEaster() : TSkinForm(QStringLiteral("Easter"), 240, 125) {
    SetCaption(QStringLiteral("Easter"));
    imgBgnd = new TImage(this);
    imgBgnd->SetBounds(0, 0, 240, 125);
    lblEaster = new TLabel(this);
    lblEaster->SetBounds(46, 79, 150, 18);
    lblEaster->SetAutoSize(true);
    lblExit = SkinHotSpot(this, 213, 14, 13, 15, QStringLiteral("Exit Orbelline"), [this] { Close(); });
    Label1 = SkinTitle(this, 38, 14, 167, 25);
}

void TEaster::FormCreate() {
    LoadSkinBitmap(imgBgnd, AppDir + QStringLiteral("/interface/EasterSunday.jpg"), TPictureRole::Background);
    const RgbColour v = ValueTextColour();
    lblEaster->SetFont(ArialFont(11, true, QColor(v.R, v.G, v.B)));
}

void TEaster::FormShow() {
    RestoreFormPosition(this);
    lblEaster->SetCaption(Sunday(Observer.SelectedDate.Year));
}

void TEaster::FormDeactivate() { Close(); }
