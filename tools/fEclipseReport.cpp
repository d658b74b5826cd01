/*
 * Lists the lunar eclipses between two years and opens the details of the one chosen. A click on
 * Calculate checks the year boxes, then EclipsesBetween walks from full moon to full moon and
 * keeps those with an eclipse in the range. The results stay in Items, and each list row carries
 * its index there as a tag. A double click follows the tag back, moves the main window to that
 * minute and then opens the details window.
 */
#include "fEclipseReport.h"

#include "Services.h"
#include "fDateHandOver.h"
#include "fEclipseDetails.h"
#include "fGlobals.h"
#include "fListWindow.h"
#include "fMain.h"
#include "fObserver.h"
#include "fPhases.h"
#include "fSkinParts.h"
#include "fWindowOpeners.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSynodicMonth = 29.530588853;  // days (Meeus 49.1)
constexpr double kNewMoonEpoch = 2451550.09765;  // JDE of the new moon k = 0
constexpr int kProgressLunations = 250;          // about twenty years


}  // namespace

QString EclipseTypeName(int type) {
    switch (type) {
        case kEclipsePenumbral: return QStringLiteral("Penumbral Eclipse");
        case kEclipsePartial: return QStringLiteral("Partial Eclipse");
        case kEclipseTotal: return QStringLiteral("Total Eclipse");
        default: return {};
    }
}

// Rows come out in the order of the full moons. Both callbacks may be empty: without summerTime
// the summer time is 0 throughout, and without progress nothing is reported. Years that
// SearchYears rejects give an empty list.
std::vector<EclipseListItemRec> EclipsesBetween(int fromYear, int toYear, const SummerTimeMinutesAt& summerTime,
                                                const std::function<void()>& progress) {
    std::vector<EclipseListItemRec> rows;
    const std::optional<SearchYearsRec> years = SearchYears(fromYear, toYear);
    if (!years) return rows;
    fromYear = years->FromYear;
    toYear = years->ToYear;

    const double standard = Observer.TZMinutes / 1440.0;
    const double first = years->FirstJD;
    const double last = years->EndJD;
    const auto dstAt = [&summerTime](double ut) { return summerTime ? summerTime(ut) : 0; };

    // Full moons are k + 0.5; start one lunation before the range, stop one
    // after it (the true phase lies within a day of the mean one).
    const double kFirst = std::floor((first - kNewMoonEpoch) / kSynodicMonth) - 1.0 + 0.5;
    PhaseTimeTerms terms;
    int lunations = 0;
    for (double k = kFirst;; k += 1.0) {
        const double mean = MeanPhaseJDE(terms, k);
        // Written as a negated "less than" so that a NaN also ends the loop, which has no other
        // end condition.
        if (!(mean < last + 2.0)) break;
        if (progress && ++lunations % kProgressLunations == 0) progress();

        PhaseItemRec fullMoon;
        fullMoon.K = k;
        fullMoon.Code = kPhaseFullMoon;
        const int year = DateFromJulianDay(mean + standard).Year;
        if (year < 1) continue;

        int dst = dstAt(mean - standard);
        EclipseDataRec e;
        {
            // The braces end this override before dstAt is asked again below.
            ScopedObserverSummerTime zone(dst);
            EclipseCalcs(fullMoon, year, e);
        }
        if (e.EclipseType == kEclipseNone) continue;
        // The mean phase may lie across a change of the clocks from the eclipse.
        if (const int actual = dstAt(e.MaxUT); actual != dst) {
            dst = actual;
            ScopedObserverSummerTime zone(dst);
            EclipseCalcs(fullMoon, year, e);
            if (e.EclipseType == kEclipseNone) continue;
        }
        // The sweep starts and ends outside the range on purpose; the local date of the maximum
        // decides here what belongs to it.
        if (e.MaxDate.Year < fromYear || e.MaxDate.Year > toYear) continue;

        EclipseListItemRec row;
        row.EclipseType = e.EclipseType;
        row.Text = (QText(e.MaxTime.view()) + QStringLiteral("  ") + QText(e.MaxDateText.view())).left(27);
        row.Visibility = QText(e.Visibility.view());
        row.Date = e.MaxDate;
        // The date's JD is replaced by the local instant of the maximum, since SelectEclipse hands
        // over the minute and not just the day.
        row.Date.JD = e.ContactJD[kContactMax];
        row.MaxUT = e.MaxUT;
        row.DSTMinutes = dst;
        rows.push_back(row);
    }
    return rows;
}

// ---------------------------------------------------------------------------
// The window

void FilterEclipseYearKey(QChar& key) {
    FilterNumericKey(key, 0);
    if (key == QChar(13)) key = QChar();
}

// The first failure decides the message, and the order is tested only once both years have parsed.
// Equal years pass; 1999 to 1998 gets the order message.
EclipseYearsCheck ReadEclipseYears(std::string_view fromText, std::string_view toText) {
    EclipseYearsCheck check;
    if (!ParseYearBox(fromText, check.Request.FromYear)) check.Message = YearBoxMessage("From");
    else if (!ParseYearBox(toText, check.Request.ToYear)) check.Message = YearBoxMessage("To");
    else if (check.Request.ToYear < check.Request.FromYear) check.Message = kEclipseYearsOrderMessage;
    return check;
}

namespace {

TEdit* YearBox(TSkinForm* form, int x, int y) {
    TEdit* e = ListNumberBox(form, x, y, 31);
    e->OnKeyPress = [](QChar& key) { FilterEclipseYearKey(key); };
    return e;
}

}  // namespace

TEclipseReport::TEclipseReport() : TSkinForm(QStringLiteral("EclipseReport"), 474, 335) {
    SetCaption(QStringLiteral("Lunar Eclipses"));
    SetCloseAction(caHide);
    imgTop = SkinPicture(this, 0, 0, 474, 82);
    imgLeft = SkinPicture(this, 0, 82, 25, 228);
    imgRight = SkinPicture(this, 449, 82, 25, 228);
    imgBottom = SkinPicture(this, 0, 310, 474, 25);
    lblTitle = SkinTitle(this, 154, 14, 260, 24);
    icoExit = SkinButton(this, 430, 10, 21, 21, QString(), [this] { Close(); });

    lblFrom = ListCaption(this, QStringLiteral("From:"), 24, 54);
    lblTo = ListCaption(this, QStringLiteral("To:"), 94, 54);
    txtFromYear = YearBox(this, 56, 52);
    txtToYear = YearBox(this, 114, 52);
    // Takes the two boxes, so it has to be made after them.
    Checks = new TBoxChecks(this, {txtFromYear, txtToYear});
    imgCalculate = SkinPicture(this, 366, 52, 83, 21);
    lblCalculate = new TLabel(this);
    lblCalculate->SetBounds(366, 52, 83, 21);
    lblCalculate->SetCursor(crHandPoint);
    lblCalculate->SetHint(QStringLiteral("Calculate dates of eclipses between the two selected years"));
    lblCalculate->OnClick = [this] { lblCalculateClick(); };

    List = new TListView(this, QRect(27, 82, 407, 228), 19);
    // The bar stands at the list's right edge, over the frame's inner side.
    List->ScrollBarBounds = QRect(25 + 407 - 1, 82 + 1, 17, 226);
    List->Columns = {{0, 10, Qt::white}, {1, 130, QColor(0, 255, 255)}, {2, 310, kListValueColour}};
    List->OnEntryDblClick = [this](int entry) { SelectEclipse(entry); };
    List->AttachWheel(this);
    List->Clear();
}

void TEclipseReport::FormCreate() {
    LoadSkinFrame({imgTop, imgBottom, imgLeft, imgRight}, QStringLiteral("LE"));
    LoadSkinPicture(icoExit, AppDir + QStringLiteral("/icons/LEExit.bmp"), TPictureRole::Icon);
    LoadSkinPicture(imgCalculate, AppDir + QStringLiteral("/interface/forms/EclipseReport/lblCalculate.png"),
                    TPictureRole::Icon);
    // The label covers the same rectangle as the button picture and holds the click handler, so it
    // must lie on top.
    lblCalculate->raise();
    lblTitle->raise();
}

void TEclipseReport::FormShow() {
    RestoreFormPosition(this);
    Calculated = false;
    const QString year = QString::number(Services().Now().date().year());
    txtFromYear->SetText(year);
    txtToYear->SetText(year);
    // Items and the list are emptied together because the rows' tags are indexes into Items.
    Items.clear();
    List->Clear();
}

void TEclipseReport::FormActivate() {
    List->Font = ArialFont(9, false, kListValueColour);
    TCanvas& c = List->Picture->Canvas();
    c.Font = List->Font;
    // Centres the text in the row: a row of 19 with text 15 high leaves 2 pixels above. The canvas
    // needs the font first, as the height is measured with it.
    List->TextTop = (List->RowHeight - c.TextHeight(QStringLiteral("Ty"))) / 2;
    List->Redraw();
}

void TEclipseReport::FormClose(TCloseAction& action) {
    action = caHide;
    Items.clear();
    // clear alone keeps the capacity; this asks for the memory of a long list to be given back
    // while the window is hidden.
    Items.shrink_to_fit();
}

void TEclipseReport::lblCalculateClick() {
    // The sweep processes events while it runs, so this guards against a second calculation
    // starting inside the first.
    if (busy_) return;
    const EclipseYearsCheck check = ReadEclipseYears(txtFromYear->Text().toStdString(), txtToYear->Text().toStdString());
    if (!check.Ok()) {
        // The button asks every time: its refusal is always told.
        Checks->Asked([&] { Checks->Refuse(QText(check.Message), QText(kEclipseYearsCaption)); });
        return;
    }
    Checks->Accept();
    const int from = check.Request.FromYear, to = check.Request.ToYear;
    busy_ = true;
    THourglass hourglass;
    // A sweep over thousands of years takes a moment: the windows are
    // painted meanwhile (the user's clicks wait until it is done).
    QElapsedTimer painted;
    painted.start();
    const auto keepPainted = [&painted] {
        // Limits repainting to about ten times a second, however often the sweep reports progress.
        if (painted.elapsed() < 100) return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        painted.restart();
    };
    TObserverSummerTime summer;
    Items = EclipsesBetween(from, to, [&summer](double ut) { return summer.MinutesAt(ut); }, keepPainted);
    busy_ = false;
    Calculated = true;

    std::vector<ListRowRec> rows;
    rows.reserve(Items.size());
    for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
        const EclipseListItemRec& it = Items[static_cast<std::size_t>(i)];
        // The tag lets a row find its record without relying on the row's position in the list.
        rows.push_back({{EclipseTypeName(it.EclipseType), it.Text, it.Visibility}, {it.MaxUT}, i});
    }
    List->SetRows(std::move(rows));
}

// Checks the entry against the list and the tag against Items, which FormClose empties without
// touching the rows. The main window is moved to the date first, because the details window shows
// that window's record; if the hand-over fails, nothing is opened.
void TEclipseReport::SelectEclipse(int entry) {
    if (entry < 0 || entry >= List->EntryCount()) return;
    const int i = List->Row(entry).Tag;
    if (i < 0 || i >= static_cast<int>(Items.size())) return;
    const EclipseListItemRec& it = Items[static_cast<std::size_t>(i)];
    // The minute shown in the row, in the summer time of its date.
    if (!HandListMinuteToMain(it.Date, it.DSTMinutes)) return;

    WindowOpenArgs a;
    a.Caller = Name();
    TSkinForm* details = OpenWindow(TWindowKind::EclipseDetails, a);
    if (!Main) return;
    SetTop(Main->Top());
    if (details) {
        // Lines up the bottom edges of the details and main windows, then keeps the details on the
        // screen. With Main at 600 and 500 high, details 350 high start at 750; on a screen of
        // 1080 they would end at 1100, so they move up to 730.
        int top = Main->Top() + Main->Height() - details->Height();
        const int screenHeight = Services().ScreenSize().height();
        if (top + details->Height() > screenHeight) top = screenHeight - details->Height();
        details->SetTop(top);
        details->update();
    }
}
