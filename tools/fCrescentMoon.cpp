/*
 * Lists the evenings on which the young crescent Moon meets the limits in four boxes, two years
 * and two percentages, and prints the list or hands an evening's sunset to the main window.
 * FormShow fills in the years and calls DisplayCrescentData, which checks the boxes, runs the
 * search and keeps the result in Evenings. The list rows carry indexes into Evenings, and printing
 * reads the same vector together with the years it was found for, so these change only after a
 * request has been accepted.
 */
#include "fCrescentMoon.h"

#include "Services.h"
#include "fDateHandOver.h"
#include "fGlobals.h"
#include "fListWindow.h"
#include "fObserver.h"
#include "fSkinParts.h"

#include <algorithm>

namespace {


// The list's grid columns (as the texts of each row).
enum CrescentColumn { ColDate, ColInfo, ColSunset, ColMoonset, ColDay, ColMonth, ColYear, ColAge };

// Rows of 16 pixels, 27 of them on the 432 pixels of the list picture.
constexpr int kCrescentRowHeight = 16;

}  // namespace

// The cells of each row must follow the order of Columns, which puts the Moon's age before sunset,
// unlike the on-screen grid, where its text comes last. The title names one year when both are
// equal, as in "Crescent Visibility: 2001", and otherwise reads "2001 to 2003".
PrintTableRec CrescentPrintTable(const std::vector<CrescentEveningRec>& evenings, int fromYear, int toYear, int month,
                                 int year) {
    PrintTableRec t;
    t.Title = QStringLiteral("Crescent Visibility: ") + QString::number(fromYear);
    if (toYear != fromYear) t.Title += QStringLiteral(" to ") + QString::number(toYear);
    t.Month = month;
    t.Year = year;
    t.Columns = {{QStringLiteral("Date"), 0.075, 0.025},
                 {QStringLiteral("Crescent Information"), 0.25, 0.25},
                 {QStringLiteral("Moon's Age"), 0.68, 0.69},
                 {QStringLiteral("Sunset"), 0.795, 0.8},
                 {QStringLiteral("Moonset"), 0.905, 0.91}};
    for (const CrescentEveningRec& e : evenings)
        t.Rows.push_back({QText(e.DateText), QText(e.InfoText), QText(e.AgeText), QText(e.SunsetText), QText(e.MoonsetText)});
    return t;
}

TCrescentMoon::TCrescentMoon() : TSkinForm(QStringLiteral("CrescentMoon"), 637, 551) {
    SetCaption(QStringLiteral("Young Crescent Visibility"));
    SetColor(Qt::black);
    const auto picture = [this](int x, int y, int w, int h) { return SkinPicture(this, x, y, w, h, crDefault); };
    imgTop = picture(0, 0, 637, 70);
    imgLeft = picture(0, 70, 25, 456);
    imgRight = picture(612, 70, 25, 456);
    imgBottom = picture(0, 526, 637, 25);

    Label6 = SkinTitle(this, 160, 8, 320, 30);

    icoPrinter = SkinButton(this, 24, 10, 32, 32, QStringLiteral("Print Calendar for Selected Month"),
                            [this] { icoPrinterClick(); });
    icoExit = SkinButton(this, 593, 10, 21, 21, QString(), [this] { Close(); });

    const TFont captionFont = ArialFont(8, true, Qt::white);
    // Sets a caption to end 4 pixels left of its box. The width must be read after the font and
    // text are set: a caption 30 pixels wide for the box at 58 starts at 24.
    const auto caption = [&](const QString& text, int right) {
        auto* l = new TLabel(this);
        l->SetFont(captionFont);
        l->SetAutoSize(true);
        l->SetCaption(text);
        l->SetLeft(right - l->Width() - 4);
        l->SetTop(54);
    };
    const auto box = [&](int x, int width, const QString& text, bool decimal) {
        TEdit* e = ListNumberBox(this, x, 52, width);
        e->SetText(text);
        e->OnKeyPress = [this, decimal](QChar& key) { BoxKey(key, decimal); };
        return e;
    };
    caption(QStringLiteral("From:"), 58);
    txtYearFrom = box(58, 40, QString(), false);
    caption(QStringLiteral("To:"), 128);
    txtYearTo = box(128, 40, QString(), false);
    caption(QStringLiteral("Min%:"), 494);
    txtMinPercent = box(494, 36, QStringLiteral("0.25"), true);
    caption(QStringLiteral("Max%:"), 582);
    txtMaxPercent = box(582, 36, QStringLiteral("12.0"), true);
    // Only the percentage boxes are checked on leaving; the year boxes start a search on Enter.
    // Either way DisplayCrescentData reads all four boxes again.
    Checks = new TBoxChecks(this, {txtYearFrom, txtYearTo, txtMinPercent, txtMaxPercent});
    Checks->CheckOnLeaving(txtMinPercent, [this] { DisplayCrescentData(); });
    Checks->CheckOnLeaving(txtMaxPercent, [this] { DisplayCrescentData(); });

    const TFont headingFont = ArialFont(8, true, QColor(0, 255, 255));
    const auto heading = [&](const QString& text, int x) {
        auto* l = new TLabel(this);
        l->SetFont(headingFont);
        l->SetAutoSize(true);
        l->SetCaption(text);
        l->SetLeft(x);
        l->SetTop(74);
    };
    heading(QStringLiteral("Date"), 35);
    heading(QStringLiteral("Crescent Information"), 175);
    heading(QStringLiteral("Moon's Age"), 405);
    heading(QStringLiteral("Sunset"), 490);
    heading(QStringLiteral("MoonSet"), 545);

    // The list: 27 rows of 16 pixels, its bar at the right of the frame.
    List = new TListView(this, QRect(25, 96, 637 - 17 - 50, 432), kCrescentRowHeight);
    // The list is 570 pixels wide and ends at x 594, the column where its scroll bar begins.
    List->ScrollBarBounds = QRect(637 - 17 - 26, 96, 17, 431);
    List->Font = ArialFont(8.2, false, kListValueColour);
    List->TextTop = 1;
    // Each column names the text it draws, so the order on screen is free of the order in
    // CrescentColumn: ColAge is the last text but is drawn before the sunset. The day, month and
    // year texts are not drawn.
    List->Columns = {{ColDate, 10, kListValueColour},
                     {ColInfo, 150, QColor(0, 255, 255)},
                     {ColAge, 380, QColor(0, 230, 255)},
                     {ColSunset, 465, QColor(255, 255, 0)},
                     {ColMoonset, 525, Qt::white}};
    List->OnEntryDblClick = [this](int entry) { SelectEvening(entry); };
    List->AttachWheel(this);
}

void TCrescentMoon::FormCreate() {
    LoadSkinFrame({imgTop, imgBottom, imgLeft, imgRight}, QStringLiteral("CMV"));
    LoadSkinPicture(icoPrinter, AppDir + QStringLiteral("/icons/Printer.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoExit, AppDir + QStringLiteral("/icons/CMVExit.bmp"), TPictureRole::Icon);
    // The limits are shown with the user's decimal separator.
    const QString sep = DecimalSeparator();
    // With a comma as separator "0.25" becomes "0,25". DisplayCrescentData passes the same
    // separator on with the box texts, so what is shown and what is read agree.
    txtMinPercent->SetText(txtMinPercent->Text().replace(QLatin1Char('.'), sep));
    txtMaxPercent->SetText(txtMaxPercent->Text().replace(QLatin1Char('.'), sep));
}

void TCrescentMoon::FormShow() {
    if (InterfaceMissing) return;
    PlaceOverMainForm(this);
    RestoreFormPosition(this);
    // The main window's year, or the last year the search can list when it
    // shows a later one.
    const int year = std::min<int>(Observer.SelectedDate.Year, kCrescentLastYear);
    // The year boxes are empty until here, so they must be filled before DisplayCrescentData reads
    // them.
    txtYearFrom->SetText(QString::number(year));
    txtYearTo->SetText(QString::number(year));
    DisplayCrescentData();
}

QString TCrescentMoon::DecimalSeparator() const { return Services().Locale().decimalPoint(); }

// Enter is cleared from key and starts the search instead. The separator has to be let through
// before FilterNumericKey, which would swallow it; in a year box it is swallowed like other
// non-digits.
void TCrescentMoon::BoxKey(QChar& key, bool decimal) {
    if (key == QChar(13)) {
        key = QChar();
        Checks->Asked([this] { DisplayCrescentData(); });
        return;
    }
    if (decimal && DecimalSeparator().contains(key)) return;
    FilterNumericKey(key, 0);
}

void TCrescentMoon::DisplayCrescentData() {
    CrescentBoxTexts boxes;
    boxes.FromYear = txtYearFrom->Text().toStdString();
    boxes.ToYear = txtYearTo->Text().toStdString();
    boxes.MinPercent = txtMinPercent->Text().toStdString();
    boxes.MaxPercent = txtMaxPercent->Text().toStdString();
    boxes.DecimalSeparator = DecimalSeparator().toStdString();
    const CrescentRequestCheck check = ReadCrescentRequest(boxes);
    // A refusal returns before Evenings or the listed years are touched, so the earlier list stays
    // on screen and can still be printed or double-clicked.
    if (!check.Ok()) {
        Checks->Refuse(QText(check.Message));
        return;
    }
    Checks->Accept();
    // Writes the corrected year back, so that the box shows the range actually searched.
    if (check.Request.ToYearCorrected) txtYearTo->SetText(QString::number(check.Request.ToYear));
    {
        THourglass wait;
        // The search asks for summer time by UT instant, so each evening gets that of its own
        // date, either a full hour or none.
        Evenings = FindCrescentEvenings(
            check.Request, [](double utJD) { return ObserverSummerTimeAt(utJD) ? 60 : 0; }, boxes.DecimalSeparator);
    }
    // Kept apart from the boxes, which the user may edit after the search; the printed title must
    // name the years of the evenings listed.
    ListedFromYear = check.Request.FromYear;
    ListedToYear = check.Request.ToYear;
    std::vector<ListRowRec> rows;
    rows.reserve(Evenings.size());
    for (int i = 0; i < static_cast<int>(Evenings.size()); ++i) {
        const CrescentEveningRec& e = Evenings[static_cast<std::size_t>(i)];
        // The texts must stand in the order of CrescentColumn, with the age last, because
        // List->Columns picks them by that index. The Julian Day is the only sort key.
        rows.push_back({{QText(e.DateText), QText(e.InfoText), QText(e.SunsetText), QText(e.MoonsetText), QString::number(e.Date.Day),
                         QString::number(e.Date.Month), QString::number(e.Date.Year), QText(e.AgeText)},
                        {e.Date.JD},
                        i});
    }
    List->SetRows(std::move(rows));
}

void TCrescentMoon::SelectEvening(int entry) {
    if (entry < 0 || entry >= List->EntryCount()) return;
    // Tag is the index given in DisplayCrescentData, so it is valid only while Evenings is the
    // vector the rows were made from; at() throws on an index outside it.
    const CrescentEveningRec& e = Evenings.at(static_cast<std::size_t>(List->Row(entry).Tag));
    DateTimeRec sunset = e.Date;
    // SunsetMinutes counts from midnight: 1115 gives 18 hours and 35 minutes. The JD is then
    // computed anew so that it matches the hour and minute just set.
    sunset.Hour = static_cast<std::uint16_t>(e.SunsetMinutes / 60);
    sunset.Minute = static_cast<std::uint16_t>(e.SunsetMinutes % 60);
    sunset.JD = JulianDayFromDate(sunset);
    HandDateToMain(sunset);
    Close();
}

void TCrescentMoon::icoPrinterClick() {
    // Cancelling the dialog prints nothing. Otherwise the evenings already found are printed
    // without a new search, while month and year come from the main window's current date.
    if (!Services().PrintDialog(ProgramPrinter())) return;
    THourglass wait;
    PrintTableOn(ProgramPrinter(), CrescentPrintTable(Evenings, ListedFromYear, ListedToYear,
                                                      Observer.SelectedDate.Month, Observer.SelectedDate.Year));
}
