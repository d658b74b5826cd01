/*
 * Computes one month of rise, set, twilight and sidereal time rows and lays them out twice, as
 * striped text on a skinned window and as a landscape page. Both outputs take their rows from
 * ObserverEphemerisRows, so screen and paper show the same values. The calculation works through
 * the shared Observer: its DSTMinutes is changed for each day and put back at the end. One window
 * is kept in a file-level pointer; opening it or changing the month redraws the table from
 * Observer.SelectedDate, and the same date goes to the printer.
 */
#include "fTimesList.h"

#include "Services.h"
#include "fConfigData.h"
#include "fGlobals.h"
#include "fMainState.h"
#include "fObserver.h"
#include "fPrint.h"
#include "fSkinParts.h"
#include "fSummerTime.h"

#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include <cmath>

// Replaces every occurrence of the lower-case markers and leaves the other characters of the
// format alone. The inserted values are digits, so a later replacement cannot hit an earlier
// result. With "dd/mm/yyyy", day 5, month 3 and year 2026 give "05/03/2026".
QString FormatTableDate(int day, int month, int year, const QString& format) {
    QString s = format;
    s.replace(QStringLiteral("yyyy"), QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')));
    s.replace(QStringLiteral("dd"), QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')));
    s.replace(QStringLiteral("mm"), QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    return s;
}

std::vector<EphemerisRowRec> EphemerisTableRows(const DateTimeRec& date, const QString& dateFormat,
                                                const std::function<int(const DateTimeRec& local)>& summer) {
    std::vector<EphemerisRowRec> rows;
    const int n = DaysInMonth(date.Month, date.Year);
    // The loop overwrites this field of the shared Observer for each day, so the caller's value is
    // kept here and restored after the last row.
    const int savedSummer = Observer.DSTMinutes;
    for (int d = 1; d <= n; ++d) {
        EphemerisRowRec r;
        r.Day = d;
        DateTimeRec day = date;
        day.Day = static_cast<std::uint16_t>(d);
        day.JD = JulianDayFromDate(day);
        r.Date = FormatTableDate(d, date.Month, date.Year, dateFormat);
        DateTimeRec noon = day;
        noon.Hour = 12;
        noon.Minute = noon.Second = noon.Millisecond = 0;
        noon.JD = JulianDayFromDate(noon);
        // Has to come before the rise and set calls below, whose times are given in the summer
        // time of the day's noon. On a day when the clocks change at 02:00, noon already has the
        // new offset.
        if (summer) Observer.DSTMinutes = summer(noon);
        // The sidereal time of the date's local 0h: its UT is 0h less the
        // zone's offset and the summer time in force at that instant.
        DateTimeRec midnight = day;
        midnight.Hour = midnight.Minute = midnight.Second = midnight.Millisecond = 0;
        midnight.JD = JulianDayFromDate(midnight);
        // Asked separately because Observer.DSTMinutes now holds the noon value, which differs
        // from that of 0h on a changeover day. Without a summer function the Observer's own value
        // serves for both.
        const int midnightSummer = summer ? summer(midnight) : Observer.DSTMinutes;
        // Julian days count in days, hence the division by the 1440 minutes of a day. A zone of
        // 600 minutes with 60 of summer time subtracts 660 / 1440 = 0.4583 day, so 0h on 1
        // December is 13:00 UT on 30 November.
        const double midnightUT = midnight.JD - (Observer.TZMinutes + midnightSummer) / 1440.0;
        r.Lst = QString::fromStdString(LocalSiderealTimeText(midnightUT, Observer.ObserverLongitude)).left(10);
        LunarRiseSetTimes(day, r.Moon);
        SolarRiseSetTimes(day, r.Sun, kSunriseAltitude);
        SolarRiseSetTimes(day, r.Civil, kCivilTwilightAltitude);
        SolarRiseSetTimes(day, r.Nautical, kNauticalTwilightAltitude);
        SolarRiseSetTimes(day, r.Astronomical, kAstronomicalTwilightAltitude);
        // Needs r.Moon filled by LunarRiseSetTimes above. In the default rounding mode halves go
        // to the even number: 42.5 gives "42%" and 43.5 gives "44%". Three characters are enough
        // for 100.
        r.Illumination = QString::number(static_cast<long long>(std::nearbyint(r.Moon.Illumination))).left(3) +
                         QLatin1Char('%');
        rows.push_back(r);
    }
    Observer.DSTMinutes = savedSummer;
    return rows;
}

std::vector<EphemerisRowRec> ObserverEphemerisRows(const DateTimeRec& date) {
    // The zone offset is read from the Observer at each call, so the rows follow the zone set when
    // they are computed.
    return EphemerisTableRows(date, ConfigData.DateFormat, [](const DateTimeRec& local) {
        return ObserverDSTMinutesForLocal(local, Observer.TZMinutes);
    });
}

// The 116 pixels are the 91 above the first stripe and 25 below the last. A picture 600 high with
// 31 days gives 484 / 31 = 15.61 pixels a row; a day count of 0 gives 0 instead of a division by
// zero.
double EphemerisRowHeight(int pictureHeight, int days) { return days > 0 ? (pictureHeight - 116) / double(days) : 0.0; }

namespace {

QString T(const ShortString<6>& s) { return QString::fromStdString(s.str()); }

// Rounds to the nearest pixel, halves to even in the default rounding mode, where a plain cast
// would cut the fraction off.
int Whole(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// ---- the page ---------------------------------------------------------------------

void PrintTimesPage(TCanvas& Canvas, const DateTimeRec& Date) {
    const int pw = Canvas.Width(), ph = Canvas.Height();
    // Column offsets are scaled from the page width through PrintUnit, so the layout follows the
    // printer's resolution.
    const auto u = [pw](double k) { return PrintUnit(pw, k); };
    // One gap between column groups. Each group further right adds one more g, and the groups from
    // the morning twilight onwards also add t, a third of the width. A page 2200 wide gives g =
    // 100 and t = 733.
    const int g = pw / 22;
    const int t = static_cast<int>(std::trunc(pw / 3.0));
    const auto setFont = [&Canvas](bool bold) {
        Canvas.Font.Name = QStringLiteral("Times New Roman");
        Canvas.Font.Size = 10;
        Canvas.Font.Color = Qt::black;
        Canvas.Font.Bold = bold;
        Canvas.Font.Italic = false;
    };
    // The font must be set before the next line measures with it, as the height of the heading
    // band comes from the bold text.
    setFont(true);
    const int r = static_cast<int>(std::trunc(1.8 * Canvas.TextHeight(QStringLiteral("Tg"))));
    PrintPageHeader(Canvas, Date.Month, Date.Year, QString());
    // The page header draws on the same canvas, so the heading font is set again instead of
    // relying on what the header leaves behind.
    setFont(true);
    Canvas.Pen = TPen{};
    Canvas.Brush = TBrush{};
    const int H = PrintHeaderHeight;
    Canvas.Rectangle(0, H - 30, pw, H + r);
    // The band has two lines: group titles such as "Moon" near its top and the column captions
    // half of r lower.
    const int groupY = H - 28, columnY = H + r / 2 - 28;
    struct Heading { const char* text; int x; bool group; };
    const Heading headings[] = {
        {"LST at", g + u(75), true},
        {"Midnight", g + u(75), false},
        {"Moon", 2 * g + u(204.18), true},
        {"Rise", 2 * g + u(131.83), false},
        {"Transit", 2 * g + u(168.81), false},
        {"Set", 2 * g + u(230.51), false},
        {"illum", 2 * g + u(278.13), false},
        {"Twilight", 3 * g + t + u(38.58), true},
        {"Ast.", 3 * g + t + u(2.57), false},
        {"Naut.", 3 * g + t + u(48.23), false},
        {"Civil", 3 * g + t + u(96.46), false},
        {"Sun", 4 * g + t + u(197.75), true},
        {"Rise", 4 * g + t + u(147.91), false},
        {"Transit", 4 * g + t + u(186.6), false},
        {"Set", 4 * g + t + u(244.37), false},
        {"Twilight", 5 * g + t + u(327.97), true},
        {"Civil", 5 * g + t + u(289.39), false},
        {"Naut.", 5 * g + t + u(337.62), false},
        {"Ast.", 5 * g + t + u(388.42), false},
    };
    for (const Heading& h : headings) Canvas.TextOut(h.x, h.group ? groupY : columnY, QString::fromLatin1(h.text));

    // The page is always divided for 31 rows, so rows are equally high in every month and a
    // shorter month leaves space above the footer. The integer division rounds down, which keeps
    // 31 rows within the room left by header, heading band and footer.
    const int R = (ph - r - PrintHeaderHeight - PrintFooterReserve - 2) / 31;
    setFont(false);
    const auto rows = ObserverEphemerisRows(Date);
    // Grey is the tint for any printer type other than the two inkjet settings compared below,
    // which must match exactly.
    QColor even(220, 220, 220);
    if (ConfigData.PrinterType == QStringLiteral("BW Inkjet")) even = QColor(160, 160, 255);
    else if (ConfigData.PrinterType == QStringLiteral("Colour Inkjet")) even = QColor(220, 220, 255);
    for (const EphemerisRowRec& row : rows) {
        const int D = row.Day;
        const QColor back = D % 2 ? QColor(Qt::white) : even;
        // Pen and brush share the colour so that the row's rectangle shows no outline.
        Canvas.Brush.Color = back;
        Canvas.Pen.Color = back;
        Canvas.Rectangle(2, H + r + (D - 1) * R + 2, pw - 2, H + r + D * R + 2);
        // Centres the text in its row, using the height of a digit. With R = 60 and a text height
        // of 40 the text starts 10 below the row's top.
        const int y = H + r + (D - 1) * R + (R - Canvas.TextHeight(QStringLiteral("8"))) / 2;
        const auto out = [&](int x, const QString& s) { Canvas.TextOut(x, y, s); };
        out(u(30), row.Date);
        out(g + u(75), row.Lst);
        out(2 * g + u(128.62), T(row.Moon.Rise));
        out(2 * g + u(176.85), T(row.Moon.Transit));
        out(2 * g + u(225.08), T(row.Moon.Set));
        // Right-aligned by subtracting the text's own width, so "7%" and "100%" end at the same
        // place.
        out(2 * g + u(305.47) - Canvas.TextWidth(row.Illumination), row.Illumination);
        // Twilight starts run from astronomical to civil and the ends further down run from civil
        // to astronomical, so a row reads in the order of the day.
        out(3 * g + t, T(row.Astronomical.Rise));
        out(3 * g + t + u(48.23), T(row.Nautical.Rise));
        out(3 * g + t + u(96.46), T(row.Civil.Rise));
        out(4 * g + t + u(144.69), T(row.Sun.Rise));
        out(4 * g + t + u(192.93), T(row.Sun.Transit));
        out(4 * g + t + u(241.16), T(row.Sun.Set));
        out(5 * g + t + u(289.39), T(row.Civil.Set));
        out(5 * g + t + u(337.62), T(row.Nautical.Set));
        out(5 * g + t + u(385.85), T(row.Astronomical.Set));
    }
    // Drops the colours of the last row, which the footer would otherwise inherit.
    Canvas.Pen = TPen{};
    Canvas.Brush = TBrush{};
    PrintFooter(Canvas);
}

bool PrintTimesOn(QPrinter& printer, const DateTimeRec& Date) {
    return PrintLandscapePage(printer, [&](TCanvas& canvas) { PrintTimesPage(canvas, Date); });
}

// ---- the window ---------------------------------------------------------------------

TTimesList::TTimesList() : TSkinForm(QStringLiteral("TimesList"), 800, 600) {
    SetCaption(QStringLiteral("Ephemeris for Month"));
    // Closing must only hide the window, because TimesList() hands out the same one for later
    // openings.
    SetCloseAction(caHide);
    imgData = new TImage(this);
    imgData->SetBounds(0, 0, 800, 600);
    lblTitle = SkinTitle(this, 150, 12, 500, 24);
    const auto icon = [this](int x, const QString& hint) {
        auto* i = new TImage(this);
        i->SetBounds(x, 12, 24, 24);
        i->SetHint(hint);
        i->SetCursor(crHandPoint);
        return i;
    };
    icoPrinter = icon(26, QStringLiteral("Print out tabular data"));
    icoMinimise = icon(726, QString());
    icoExit = icon(756, QString());
    icoPrinter->OnClick = [this] { icoPrinterClick(); };
    icoMinimise->OnClick = [this] { Minimise(); };
    icoExit->OnClick = [this] { Close(); };
    lblScrollUp = new TLabel(this);
    lblScrollUp->SetBounds(56, 12, 16, 12);
    lblScrollUp->SetHint(QStringLiteral("Scroll information up on screen"));
    lblScrollDown = new TLabel(this);
    lblScrollDown->SetBounds(56, 24, 16, 12);
    lblScrollDown->SetHint(QStringLiteral("Scroll information down on screen"));
    AddHeadings();
}

// The x positions are fixed pixels that have to agree with the columns of DrawEphemerisTable: the
// Moon's "Rise" stands at 185 here and its times are drawn at 185 there. Moving a column means
// changing both.
void TTimesList::AddHeadings() {
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = ScaledFontSize(8);
    f.Color = Qt::black;
    const auto heading = [&](const QString& text, int x, int y) {
        auto* l = new TLabel(this);
        l->SetFont(f);
        l->SetAutoSize(true);
        l->SetCaption(text);
        l->SetLeft(x);
        l->SetTop(y);
    };
    heading(QStringLiteral("Date"), 40, 68);
    heading(QStringLiteral("LST at Midnight"), 104, 68);
    heading(QStringLiteral("Moon"), 245, 52);
    heading(QStringLiteral("Rise"), 185, 70);
    heading(QStringLiteral("Transit"), 225, 70);
    heading(QStringLiteral("Set"), 265, 70);
    heading(QStringLiteral("Illum."), 300, 70);
    heading(QStringLiteral("Twilight Start"), 380, 52);
    heading(QStringLiteral("Ast."), 370, 70);
    heading(QStringLiteral("Naut."), 410, 70);
    heading(QStringLiteral("Civil"), 450, 70);
    heading(QStringLiteral("Sun"), 560, 52);
    heading(QStringLiteral("Rise"), 515, 70);
    heading(QStringLiteral("Transit"), 555, 70);
    heading(QStringLiteral("Set"), 595, 70);
    heading(QStringLiteral("Twilight End"), 665, 52);
    heading(QStringLiteral("Civil"), 655, 70);
    heading(QStringLiteral("Naut."), 695, 70);
    heading(QStringLiteral("Ast."), 735, 70);
}

void TTimesList::FormCreate() {
    LoadSkinBitmap(imgData, AppDir + QStringLiteral("/interface/RiseSetTimes.jpg"), TPictureRole::Background);
    LoadSkinPicture(icoPrinter, AppDir + QStringLiteral("/icons/Printer.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoMinimise, AppDir + QStringLiteral("/icons/Minimise.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoExit, AppDir + QStringLiteral("/icons/Exit.bmp"), TPictureRole::Icon);
    // Puts the background behind its sibling widgets; otherwise it could cover the icons, title
    // and headings.
    imgData->lower();
}

void TTimesList::FormShow() {
    // Placement over the main form comes first, so any position that RestoreFormPosition sets
    // afterwards is the one that stands.
    if (!InterfaceMissing) PlaceOverMainForm(this);
    RestoreFormPosition(this);
}

void TTimesList::FormClose(TCloseAction& action) { action = caHide; }

// Paints the stripes first and then the texts over them. The stripes depend only on `days`, so the
// table keeps its shape when no rows are passed.
void DrawEphemerisTable(TCanvas& c, int width, int height, int days, const std::vector<EphemerisRowRec>& rows,
                        bool withTexts) {
    const double h = EphemerisRowHeight(height, days);
    c.Pen = TPen{};
    c.Brush = TBrush{Qt::black, TBrushStyle::Solid};
    c.Font.Name = QStringLiteral("Arial");
    c.Font.Size = Whole(DpiScale * 9);
    c.Font.Bold = false;
    c.Font.Italic = false;
    for (int i = 0; i < days; ++i) {
        const QColor stripe = i % 2 ? QColor(70, 70, 70) : QColor(Qt::black);
        c.Pen.Color = stripe;
        c.Brush.Color = stripe;
        // Both edges are rounded from the exact height, so neighbouring stripes meet and the
        // rounding error does not add up. At 15.61 a row the first stripe runs from 91 to 107 and
        // the second from 107 to 122.
        c.Rectangle(26, Whole(i * h + 91), width - 26, Whole((i + 1) * h + 91));
    }
    // With a clear brush the texts get no filled box behind them and the stripes stay visible.
    c.Brush.Style = TBrushStyle::Clear;
    if (!withTexts) return;
    const QColor lst(0, 212, 255), moon(0, 255, 255), twilight(255, 255, 176), sun(255, 255, 0);
    for (const EphemerisRowRec& row : rows) {
        // Uses the formula of the stripe's top edge with the row's own Day, so a text lands on its
        // stripe whatever the order of the rows.
        const int y = Whole((row.Day - 1) * h + 91);
        const auto out = [&](int x, const QColor& colour, const QString& s) {
            c.Font.Color = colour;
            c.TextOut(x, y, s);
        };
        out(30, Qt::white, row.Date);
        out(114, lst, row.Lst);
        out(185, moon, T(row.Moon.Rise));
        out(225, moon, T(row.Moon.Transit));
        out(265, moon, T(row.Moon.Set));
        // Measures the number without its percent sign: the digits end at x = 325 and the sign
        // follows, which lines up "7%" and "100%" by their digits.
        const QString number = row.Illumination.chopped(1);
        out(325 - c.TextWidth(number), moon, row.Illumination);
        out(515, sun, T(row.Sun.Rise));
        out(555, sun, T(row.Sun.Transit));
        out(595, sun, T(row.Sun.Set));
        out(450, twilight, T(row.Civil.Rise));
        out(655, twilight, T(row.Civil.Set));
        out(410, twilight, T(row.Nautical.Rise));
        out(695, twilight, T(row.Nautical.Set));
        out(370, twilight, T(row.Astronomical.Rise));
        out(735, twilight, T(row.Astronomical.Set));
    }
}

void TTimesList::SetupDataBitmap(const DateTimeRec& Date) {
    DaysInTable = DaysInMonth(Observer.SelectedDate.Month, Observer.SelectedDate.Year);
    // A month length of 0 for the selected date falls back to the month of Date.
    if (DaysInTable == 0) DaysInTable = DaysInMonth(Date.Month, Date.Year);
    // Drawing is in the pixels of the loaded picture; when there is none, the control's own size
    // takes its place.
    const int height = imgData->PictureEmpty() ? imgData->Height() : imgData->Picture().height();
    const int width = imgData->PictureEmpty() ? imgData->Width() : imgData->Picture().width();
    RowHeight = EphemerisRowHeight(height, DaysInTable);
    // With the interface missing only the stripes are drawn, and the rows are not even computed.
    const bool withTexts = !InterfaceMissing;
    DrawEphemerisTable(imgData->Canvas(), width, height, DaysInTable,
                       withTexts ? ObserverEphemerisRows(Date) : std::vector<EphemerisRowRec>{},
                       withTexts);
}

void TTimesList::PrintTimes(const DateTimeRec& Date) { PrintTimesOn(ProgramPrinter(), Date); }

void TTimesList::icoPrinterClick() {
    // A damaged installation prints nothing (its table shows no texts either).
    if (InterfaceMissing) return;
    // The dialog and the print run use the same ProgramPrinter(), and nothing is printed unless
    // the dialog returns true.
    if (Services().PrintDialog(ProgramPrinter())) PrintTimes(Observer.SelectedDate);
}

namespace {
// QPointer turns null by itself when the window is destroyed, so TimesList() then makes a new one
// instead of returning a dangling pointer.
QPointer<TTimesList> TimesListWindow;
}  // namespace

TTimesList* TimesList() {
    if (!TimesListWindow) TimesListWindow = CreateForm<TTimesList>();
    return TimesListWindow.data();
}

void ShowEphemerisTable() {
    TTimesList* t = TimesList();
    // Filled before it is shown, since the month may have changed while the window was hidden.
    t->SetupDataBitmap(Observer.SelectedDate);
    t->Show();
}

void RefreshEphemerisTable() {
    // Tests the pointer directly because TimesList() would create the window. A hidden one can be
    // skipped, as ShowEphemerisTable refills it on the next opening.
    if (TimesListWindow && TimesListWindow->Visible()) TimesListWindow->SetupDataBitmap(Observer.SelectedDate);
}
