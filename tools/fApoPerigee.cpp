#include "fApoPerigee.h"

#include "fObserver.h"
#include "fPhases.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfMinute = 1.0 / 2880.0;  // added to every apsis so its cut minutes round
constexpr double kOneSecond = 1.0 / 86400.0;

double NewYearJD(int year) {
    DateTimeRec d{};
    d.Day = 1;
    d.Month = 1;
    d.Year = static_cast<std::uint16_t>(year);
    return JulianDayFromDate(d);
}

QString Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

ApsisListsRec ApsidesBetween(int fromYear, int toYear, const SummerTimeAt& summerTime) {
    ApsisListsRec lists;
    fromYear = std::max(fromYear, 1);
    toYear = std::min(toYear, 9999);
    if (toYear < fromYear) return lists;

    const double first = NewYearJD(fromYear);
    const double last = NewYearJD(toYear + 1);
    const double standard = Observer.TZMinutes / 1440.0;
    // The events are found in standard time; each then takes its own date's
    // summer time. Start early enough for a summer time of up to two hours
    // at New Year (southern summers).
    ScopedDSTMinutes noSummerTime(0);
    double from = std::max(first - 2.0 / 24.0, NewYearJD(1));
    for (;;) {
        DateTimeRec query = DateFromJulianDay(from);
        query.JD = from;
        ApsisTimesRec times;
        if (query.Year == 0 || !NextPerigeeApogee(query, times)) break;

        // The two events are consecutive: the first at or after the query
        // and the one after it. The next query starts just past the later.
        const bool perigeeFirst = times.Perigee.JD < times.Apogee.JD;
        const ApsisEntryRec* events[2] = {perigeeFirst ? &times.Perigee : &times.Apogee,
                                          perigeeFirst ? &times.Apogee : &times.Perigee};
        bool past = false;
        for (const ApsisEntryRec* e : events) {
            ApsisRowRec row;
            const double ut = e->JD - kHalfMinute - standard;
            row.DSTMinutes = summerTime ? summerTime(ut) : 0;
            row.JD = e->JD + row.DSTMinutes / 1440.0;
            if (row.JD >= last) {
                past = true;
                break;
            }
            if (row.JD < first) continue;
            row.DateText = row.DSTMinutes ? Text(ApsisDateText(row.JD).view()) : Text(e->DateText.view());
            row.DistanceText = Text(e->DistanceText.view());
            row.DistanceKm = e->DistanceKm;
            (e == &times.Perigee ? lists.Perigees : lists.Apogees).push_back(row);
        }
        if (past) break;
        from = events[1]->JD + kOneSecond;
    }
    return lists;
}

void SortApsisRows(std::vector<ApsisRowRec>& rows, ApsisSortKey key) {
    if (key == ApsisSortKey::Date)
        std::stable_sort(rows.begin(), rows.end(), [](const ApsisRowRec& a, const ApsisRowRec& b) { return a.JD < b.JD; });
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [](const ApsisRowRec& a, const ApsisRowRec& b) { return a.DistanceKm < b.DistanceKm; });
}

QString ApsisJulianDayText(double jd) { return QString::number(jd, 'f', 6); }
