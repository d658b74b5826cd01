/*
 * Finds the Moon's perigees and apogees in a range of years and shows them in two lists side by
 * side. ReadApsisYears reads the year boxes; a range it accepts goes through Display to
 * ApsidesBetween, whose rows are kept in Lists and given texts and sort keys by ApsisListRows.
 * Each list row carries its index into Lists, so a double click finds its event in any sort order
 * and SelectApsis can hand it to the main window. Lists and both views must therefore be replaced
 * together.
 */
#include "fApoPerigee.h"

#include "Services.h"
#include "fDateHandOver.h"
#include "fGlobals.h"
#include "fListWindow.h"
#include "fObserver.h"
#include "fPhases.h"
#include "fSkinParts.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfMinute = 1.0 / 2880.0;  // added to every apsis so its cut minutes round
constexpr double kOneSecond = 1.0 / 86400.0;


}  // namespace

// Walks in standard time and adds each event's summer time afterwards, so the year limits are
// tested on the clock time shown. An event at 23:30 on 31 December with 60 minutes of summer time
// becomes 0:30 on 1 January and counts in the new year.
ApsisListsRec ApsidesBetween(int fromYear, int toYear, const SummerTimeMinutesAt& summerTime) {
    ApsisListsRec lists;
    const std::optional<SearchYearsRec> years = SearchYears(fromYear, toYear);
    if (!years) return lists;

    const double first = years->FirstJD;
    const double last = years->EndJD;
    const double standard = Observer.TZMinutes / 1440.0;
    // The events are found in standard time; each then takes its own date's
    // summer time. Start early enough for a summer time of up to two hours
    // at New Year (southern summers).
    ScopedObserverSummerTime noSummerTime(0);
    double from = std::max(first - 2.0 / 24.0, NewYearJD(1));
    for (;;) {
        DateTimeRec query = DateFromJulianDay(from);
        query.JD = from;
        ApsisTimesRec times;
        // A query in year 0 or a search without a result ends the walk; the rows found so far are
        // kept.
        if (query.Year == 0 || !NextPerigeeApogee(query, times)) break;

        // The two events are consecutive: the first at or after the query
        // and the one after it. The next query starts just past the later.
        const bool perigeeFirst = times.Perigee.JD < times.Apogee.JD;
        const ApsisEntryRec* events[2] = {perigeeFirst ? &times.Perigee : &times.Apogee,
                                          perigeeFirst ? &times.Apogee : &times.Perigee};
        bool past = false;
        for (const ApsisEntryRec* e : events) {
            ApsisRowRec row;
            // The entry's JD is zone time plus the half minute; taking both off gives the UT that
            // summerTime expects. In a zone of 600 minutes that is ten hours and 30 seconds.
            const double ut = e->JD - kHalfMinute - standard;
            row.DSTMinutes = summerTime ? summerTime(ut) : 0;
            row.JD = e->JD + row.DSTMinutes / 1440.0;
            // The end is exclusive. Events come in time order, so the first one past it ends the
            // whole search.
            if (row.JD >= last) {
                past = true;
                break;
            }
            // Skipped without stopping: the walk starts up to two hours early, so its first event
            // may still belong to the old year.
            if (row.JD < first) continue;
            // The search's own text is in standard time, so with summer time the text is made
            // again from the shifted JD.
            row.DateText = row.DSTMinutes ? QText(ApsisDateText(row.JD).view()) : QText(e->DateText.view());
            row.DistanceText = QText(e->DistanceText.view());
            row.DistanceKm = e->DistanceKm;
            (e == &times.Perigee ? lists.Perigees : lists.Apogees).push_back(row);
        }
        if (past) break;
        // Without the added second, the later event could be found again and listed twice.
        from = events[1]->JD + kOneSecond;
    }
    return lists;
}

// The keys stand in the order the headings use: SortByKey(0) for the date, SortByKey(1) for the
// distance. The third text is not drawn, since the window's Columns name only texts 0 and 1.
std::vector<ListRowRec> ApsisListRows(const std::vector<ApsisRowRec>& rows) {
    std::vector<ListRowRec> out;
    out.reserve(rows.size());
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const ApsisRowRec& r = rows[static_cast<std::size_t>(i)];
        out.push_back({{r.DateText, r.DistanceText, ApsisJulianDayText(r.JD)}, {r.JD, r.DistanceKm}, i});
    }
    return out;
}

QString ApsisJulianDayText(double jd) { return QString::number(jd, 'f', 6); }

// ---------------------------------------------------------------------------
// The window

void FilterApsisYearKey(QChar& key) { FilterNumericKey(key, 0); }

// The tests stop at the first failure, so the years are compared only when both have been read.
// After a refusal Request may be half filled; use it only when Ok() holds.
ApsisYearsCheck ReadApsisYears(std::string_view fromText, std::string_view toText, bool fromBox) {
    ApsisYearsCheck check;
    if (!ParseYearBox(fromText, check.Request.FromYear)) check.Message = YearBoxMessage("From");
    else if (!ParseYearBox(toText, check.Request.ToYear)) check.Message = YearBoxMessage("To");
    else if (check.Request.FromYear > check.Request.ToYear)
        check.Message = fromBox ? kApsisFromAfterToMessage : kApsisToBeforeFromMessage;
    return check;
}

namespace {

// A heading centred over its column, with the hand cursor: a click sorts.
TLabel* Heading(TSkinForm* form, const QString& text, int centreX) {
    TLabel* l = ListCaption(form, text, 0, 74, true);
    l->SetLeft(centreX - l->Width() / 2);
    l->SetCursor(crHandPoint);
    l->SetHint(QStringLiteral("Click to sort the list by this column"));
    return l;
}

}  // namespace

TApoPerigee::TApoPerigee() : TSkinForm(QStringLiteral("ApoPerigee"), 564, 441) {
    SetCaption(QStringLiteral("Apogee & Perigee"));
    imgTop = SkinPicture(this, 0, 0, 564, 70);
    imgLeft = SkinPicture(this, 0, 70, 25, 346);
    imgMiddle = SkinPicture(this, 267, 70, 25, 346);
    imgRight = SkinPicture(this, 539, 70, 25, 346);
    imgBottom = SkinPicture(this, 0, 416, 564, 25);
    Label3 = SkinTitle(this, 150, 12, 300, 26);
    icoMinimise = SkinButton(this, 485, 10, 21, 21, QString(), [this] { Minimise(); });
    icoExit = SkinButton(this, 520, 10, 21, 21, QString(), [this] { Close(); });

    lblFrom = ListCaption(this, QStringLiteral("From:"), 24, 54);
    lblTo = ListCaption(this, QStringLiteral("To:"), 104, 54);
    const QString year = QString::number(Services().Now().date().year());
    // This lambda runs only inside the constructor, so it may hold year by reference; the key
    // handler outlives it and takes fromBox by value.
    const auto box = [this, &year](int x, bool fromBox) {
        TEdit* e = ListNumberBox(this, x, 52, 34);
        e->SetText(year);
        e->OnKeyPress = [this, fromBox](QChar& key) {
            FilterApsisYearKey(key);
            if (key == QChar(13)) {
                key = QChar();
                Checks->Asked([this, fromBox] { YearBoxDone(fromBox); });
            }
        };
        return e;
    };
    txtYearFrom = box(58, true);
    txtYearTo = box(128, false);
    Checks = new TBoxChecks(this, {txtYearFrom, txtYearTo});
    Checks->CheckOnLeaving(txtYearFrom, [this] { YearBoxDone(true); });
    Checks->CheckOnLeaving(txtYearTo, [this] { YearBoxDone(false); });

    const auto list = [this](int left) {
        auto* l = new TListView(this, QRect(left, 96, 230, 320), 16);
        l->ScrollBarBounds = QRect(left + 230 - 1, 96, 17, 320);
        l->Font = ArialFont(8.2, false, kListValueColour);
        l->TextTop = 1;
        l->Columns = {{0, 15, kListValueColour}, {1, 150, kListSecondaryColour}};
        // The row is found by Tag, not by entry, because a sort moves the entries while Lists
        // keeps its order.
        l->OnEntryDblClick = [this, l](int entry) {
            if (entry >= 0 && entry < l->EntryCount())
                SelectApsis(RowsOf(l)[static_cast<std::size_t>(l->Row(entry).Tag)]);
        };
        l->Clear();
        return l;
    };
    Perigees = list(25);
    Apogees = list(292);
    lblPerigeeDate = Heading(this, QStringLiteral("Perigee Date"), 25 + 60);
    lblPerigeeDist = Heading(this, QStringLiteral("Perigee Distance"), 25 + 180);
    lblApogeeDate = Heading(this, QStringLiteral("Apogee Date"), 292 + 60);
    lblApogeeDist = Heading(this, QStringLiteral("Apogee Distance"), 292 + 180);
    lblPerigeeDate->OnClick = [this] { Perigees->SortByKey(0); };
    lblPerigeeDist->OnClick = [this] { Perigees->SortByKey(1); };
    lblApogeeDate->OnClick = [this] { Apogees->SortByKey(0); };
    lblApogeeDist->OnClick = [this] { Apogees->SortByKey(1); };
}

void TApoPerigee::FormCreate() {
    LoadSkinFrame({imgTop, imgBottom, imgLeft, imgRight}, QStringLiteral("AP"));
    LoadSkinPicture(imgMiddle, AppDir + QStringLiteral("/Interface/APMiddle.jpg"), TPictureRole::Background);
    LoadSkinPicture(icoMinimise, AppDir + QStringLiteral("/icons/APMinimise.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoExit, AppDir + QStringLiteral("/icons/APExit.bmp"), TPictureRole::Icon);
    // The perigee bar covers x 254 to 270 and so laps over the middle picture, which starts at
    // 267.
    for (TListView* l : {Perigees, Apogees}) l->ScrollBar->raise();
    Label3->raise();
    icoMinimise->raise();
    icoExit->raise();
}

void TApoPerigee::FormShow() {
    RestoreFormPosition(this);
    DisplayTimes();
}

// A list other than Perigees counts as Apogees. The reference points into Lists, whose rows are
// replaced by the next Display.
const std::vector<ApsisRowRec>& TApoPerigee::RowsOf(const TListView* list) const {
    return list == Perigees ? Lists.Perigees : Lists.Apogees;
}

void TApoPerigee::Fill(TListView* list, const std::vector<ApsisRowRec>& rows) { list->SetRows(ApsisListRows(rows)); }

// Refused boxes are passed over silently here, so the fromBox argument, which only picks a
// message, has no effect.
void TApoPerigee::DisplayTimes() {
    const ApsisYearsCheck check = ReadApsisYears(txtYearFrom->Text().toStdString(), txtYearTo->Text().toStdString(), true);
    if (check.Ok()) Display(check.Request);
}

// Lists is assigned before the views are filled, since their Tags index into it. The lambda may
// refer to the local summer because ApsidesBetween does not keep the function.
void TApoPerigee::Display(const ApsisYearsRec& years) {
    THourglass hourglass;
    TObserverSummerTime summer;
    Lists = ApsidesBetween(years.FromYear, years.ToYear, [&summer](double ut) { return summer.MinutesAt(ut); });
    Fill(Perigees, Lists.Perigees);
    Fill(Apogees, Lists.Apogees);
}

void TApoPerigee::YearBoxDone(bool fromBox) {
    const ApsisYearsCheck check =
        ReadApsisYears(txtYearFrom->Text().toStdString(), txtYearTo->Text().toStdString(), fromBox);
    if (!check.Ok()) {
        Checks->Refuse(QText(check.Message));
        return;
    }
    Checks->Accept();
    Display(check.Request);
}

// row.JD already holds the half minute, so cutting it to the minute gives the time listed: an
// event at 12:34:40 is stored as 12:35:10 and handed over as 12:35. The window stays open when the
// hand-over returns false.
void TApoPerigee::SelectApsis(const ApsisRowRec& row) {
    // The hour and minute shown, on that date's own clock.
    if (HandListMinuteToMain(DateFromJulianDay(row.JD), row.DSTMinutes)) Close();
}
