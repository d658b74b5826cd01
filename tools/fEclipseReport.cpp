#include "fEclipseReport.h"

#include "fObserver.h"
#include "fPhases.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSynodicMonth = 29.530588853;  // days (Meeus 49.1)
constexpr double kNewMoonEpoch = 2451550.09765;  // JDE of the new moon k = 0
constexpr int kProgressLunations = 250;          // about twenty years

double NewYearJD(int year) {
    DateTimeRec d{};
    d.Day = 1;
    d.Month = 1;
    d.Year = static_cast<std::uint16_t>(year);
    return JulianDayFromDate(d);
}

QString Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

QString EclipseTypeName(int type) {
    switch (type) {
        case kEclipsePenumbral: return QStringLiteral("Penumbral Eclipse");
        case kEclipsePartial: return QStringLiteral("Partial Eclipse");
        case kEclipseTotal: return QStringLiteral("Total Eclipse");
        default: return {};
    }
}

std::vector<EclipseListItemRec> EclipsesBetween(int fromYear, int toYear, const SummerTimeAt& summerTime,
                                                const std::function<void()>& progress) {
    std::vector<EclipseListItemRec> rows;
    fromYear = std::max(fromYear, 1);
    toYear = std::min(toYear, 9999);
    if (toYear < fromYear) return rows;

    const double standard = Observer.TZMinutes / 1440.0;
    const double first = NewYearJD(fromYear);
    const double last = NewYearJD(toYear + 1);
    const auto dstAt = [&summerTime](double ut) { return summerTime ? summerTime(ut) : 0; };

    // Full moons are k + 0.5; start one lunation before the range, stop one
    // after it (the true phase lies within a day of the mean one).
    const double kFirst = std::floor((first - kNewMoonEpoch) / kSynodicMonth) - 1.0 + 0.5;
    PhaseTimeTerms terms;
    int lunations = 0;
    for (double k = kFirst;; k += 1.0) {
        const double mean = MeanPhaseJDE(terms, k);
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
            ScopedDSTMinutes zone(dst);
            EclipseCalcs(fullMoon, year, e);
        }
        if (e.EclipseType == kEclipseNone) continue;
        // The mean phase may lie across a change of the clocks from the eclipse.
        if (const int actual = dstAt(e.MaxUT); actual != dst) {
            dst = actual;
            ScopedDSTMinutes zone(dst);
            EclipseCalcs(fullMoon, year, e);
            if (e.EclipseType == kEclipseNone) continue;
        }
        if (e.MaxDate.Year < fromYear || e.MaxDate.Year > toYear) continue;

        EclipseListItemRec row;
        row.EclipseType = e.EclipseType;
        row.Text = (Text(e.MaxTime.view()) + QStringLiteral("  ") + Text(e.MaxDateText.view())).left(27);
        row.Visibility = Text(e.Visibility.view());
        row.Date = e.MaxDate;
        row.Date.JD = e.ContactJD[kContactMax];
        row.MaxUT = e.MaxUT;
        row.DSTMinutes = dst;
        rows.push_back(row);
    }
    return rows;
}
