/*
 * Works out how many minutes of summer time, 0 or 60, apply at the observer's place at a given
 * instant. SummerRulesOf turns a zone's settings into rules, choosing between the computer's zone,
 * zones found near the place and a fixed hour, and remembers the last answer behind a mutex.
 * TObserverSummerTime then applies such rules to Julian Days, and the ZoneDSTMinutesAt forms are
 * shortcuts that do both steps. SummerRulesText puts the same rules into words, naming the years
 * in which another zone decides.
 */
#include "fSummerTime.h"

#include "Services.h"
#include "TimeZoneRules.h"
#include "ZonePlaces.h"
#include "fConfigData.h"
#include "fObserver.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <mutex>
#include <numbers>
#include <utility>

namespace {

// Holds what the choice of rules depends on. Anything new that Choose reads must join this record
// and its comparison, or SummerRulesOf would hand out rules made for other circumstances.
struct RulesQuery {
    ObserverZoneRec zone;
    int year = 0;
    QByteArray computer;
    QString table;
    bool operator==(const RulesQuery& o) const {
        return zone.TZMinutes == o.zone.TZMinutes && zone.SummerTimeOn == o.zone.SummerTimeOn &&
               zone.Latitude == o.zone.Latitude && zone.Longitude == o.zone.Longitude && year == o.year &&
               computer == o.computer && table == o.table;
    }
};

// A memory of one answer: the rules belong to the query beside them, and an empty query means
// nothing has been worked out yet. Both are touched under the mutex.
struct LastRules {
    std::mutex mutex;
    std::optional<RulesQuery> query;
    SummerRulesRec rules;
};

LastRules& Last() {
    static LastRules last;
    return last;
}

// The computer's zone is the user's home when it has the configured
// standard offset now and has kept summer time in some year: a zone that
// never has (UTC) says nothing about the place's summers.
bool AtHome(const QTimeZone& computer, int year, int tzMinutes) {
    const std::vector<ZoneStandingRunRec> runs = ZoneStandingRuns(computer);
    if (runs.empty()) return false;
    const ZoneStandingRec now = StandingOfYear(runs, year);
    // Either offset may match, the standard one or the declared one; the zone is turned down when
    // neither equals the configured minutes.
    if (now.StandardMinutes != tzMinutes && now.DeclaredMinutes != tzMinutes) return false;
    return std::any_of(runs.begin(), runs.end(), [](const ZoneStandingRunRec& r) { return r.Standing.KeepsSummerTime; });
}

// Tries the sources in order: no rules when summer time is off, then the computer's own zone, then
// the zones the table gives for the place, year by year.
SummerRulesRec Choose(const RulesQuery& q, const QTimeZone& computer) {
    SummerRulesRec rules;
    rules.TZMinutes = q.zone.TZMinutes;
    if (!q.zone.SummerTimeOn) return rules;
    if (AtHome(computer, q.year, q.zone.TZMinutes)) {
        rules.Kind = SummerRulesKind::ComputersZone;
        rules.Zone = computer;
        return rules;
    }
    // The position is turned from radians into degrees, and the longitude changes sign for the
    // lookup: 0.5 becomes about -28.6.
    constexpr double deg = 180.0 / std::numbers::pi;
    auto years = std::make_shared<std::vector<SummerYearsZoneRec>>();
    for (const YearsZoneRec& r : SummerTimeZonesByYear(q.table, q.year, q.zone.TZMinutes, q.zone.Latitude * deg,
                                                       -q.zone.Longitude * deg)) {
        // No zone, or a name the zone data do not know: the switch's hour.
        QTimeZone zone = r.Zone.isEmpty() ? QTimeZone() : QTimeZone(r.Zone);
        // Neighbouring runs with the same zone become one, which keeps the earlier first year.
        if (!years->empty() && years->back().Zone == zone) continue;
        years->push_back({r.FromYear, std::move(zone)});
    }
    // With no zone found, a single run from year 1 without a valid zone stands for the fixed hour,
    // so Years is not left empty here.
    if (years->empty()) years->push_back({1, QTimeZone()});
    rules.Years = years;
    // Kind has to be set before the call below, because SummerZoneOfYear decides by it whether to
    // look into Years.
    rules.Kind = SummerRulesKind::NearestZone;
    rules.Zone = SummerZoneOfYear(rules, q.year);
    // Only the present year's zone decides the kind. Years is kept even for FixedHour, so other
    // years can still follow a real zone.
    if (!rules.Zone.isValid()) rules.Kind = SummerRulesKind::FixedHour;
    return rules;
}

// The summer time of a period of the deciding zone's clock over the
// configured offset: the hour or none, whichever is nearer; at half an hour
// the zone data's own word.
int MinutesOver(const ZoneClockPeriodRec& p, int tzMinutes) {
    // With 60 configured minutes, a clock 7200 seconds ahead of UT is 3600 over and gives 60, and
    // one 4800 ahead is 1200 over and gives 0. At 5400 the excess is exactly 1800, and
    // DaylightSeconds decides. A clock behind the configured offset gives 0.
    const int ahead = p.OffsetSeconds - tzMinutes * 60;
    if (ahead != 1800) return ahead > 1800 ? 60 : 0;
    return p.DaylightSeconds > 0 ? 60 : 0;
}

// The index of the run of years holding the UT instant `ms` by its local
// date on the configured offset.
std::size_t RunAt(const std::vector<qint64>& fromMs, qint64 ms) {
    // The starts must ascend. The search finds the first start after the instant and steps back
    // one, so an instant equal to a start belongs to that run; one before all starts falls to run
    // 0. An empty list also gives 0, so callers must check that there are runs.
    const auto it = std::upper_bound(fromMs.begin(), fromMs.end(), ms);
    return it == fromMs.begin() ? 0 : std::size_t(it - fromMs.begin() - 1);
}

// Gives the UT instant at which each run's first local year begins, in the order of Years. At an
// offset of 60 minutes that is 23:00 UT on 31 December of the year before.
std::vector<qint64> RunStarts(const SummerRulesRec& rules) {
    std::vector<qint64> starts;
    if (rules.Years)
        for (const SummerYearsZoneRec& r : *rules.Years)
            starts.push_back(YearStartUtMs(r.FromYear) - qint64(rules.TZMinutes) * 60000);
    return starts;
}

// Needs at least one span, as the last part is taken off the list. The spans 1940-1940 and
// 1942-1945 read "1940 and 1942-1945"; earlier parts are joined by commas.
QString YearsText(const std::vector<std::pair<int, int>>& spans) {
    QStringList parts;
    for (const auto& [from, to] : spans)
        parts << (from == to ? QString::number(from) : QStringLiteral("%1-%2").arg(from).arg(to));
    if (parts.size() == 1) return parts.front();
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// What the dates of a local year read under a zone (an invalid zone: the
// switch's hour): the summer time at the year's first instant and at each
// change.
std::vector<std::pair<qint64, int>> ShownYear(const QTimeZone& zone, int year, int tzMinutes) {
    const qint64 shift = qint64(tzMinutes) * 60000;
    const qint64 to = YearStartUtMs(year + 1) - shift;
    std::vector<std::pair<qint64, int>> shown;
    const auto add = [&shown](qint64 ms, int minutes) {
        // Records an instant only when the minutes change, so two zones whose periods are cut
        // differently but read alike give equal lists.
        if (shown.empty() || shown.back().second != minutes) shown.push_back({ms, minutes});
    };
    // Goes span by span from the year's first local instant up to, but not including, the next
    // year's, since one span may end within the year.
    for (qint64 ms = YearStartUtMs(year) - shift; ms < to;) {
        const std::shared_ptr<const ZoneClockSpanRec> span = zone.isValid() ? ZoneClockSpanAt(zone, ms) : nullptr;
        if (!span) {
            // Without a span the remainder of the year counts as the fixed hour, as in MinutesAt.
            add(ms, 60);
            break;
        }
        add(ms, MinutesOver(span->PeriodAt(ms), tzMinutes));
        // The period at ms has just been added, so only later starts within the year are taken.
        for (const ZoneClockPeriodRec& p : span->Periods)
            if (p.FromMs > ms && p.FromMs < to) add(p.FromMs, MinutesOver(p, tzMinutes));
        ms = span->ToMs;
    }
    return shown;
}

// The zones other than the present one that decide some years, each with
// the runs of years where its dates read otherwise than under the present
// one's rules; the zone of the latest such years first.
std::vector<std::pair<QByteArray, std::vector<std::pair<int, int>>>> OtherZones(const SummerRulesRec& rules) {
    // The caller must make sure that rules.Years is set, as it is dereferenced without a test.
    std::vector<std::pair<QByteArray, std::vector<std::pair<int, int>>>> others;
    const std::vector<SummerYearsZoneRec>& years = *rules.Years;
    for (std::size_t i = 0; i < years.size(); ++i) {
        const QTimeZone& zone = years[i].Zone;
        if (!zone.isValid() || zone == rules.Zone) continue;
        // A run ends the year before the next one starts; the last run is taken to reach 9999.
        const int last = i + 1 < years.size() ? years[i + 1].FromYear - 1 : 9999;
        std::vector<std::pair<int, int>> differ;
        // Beyond kStandingRepeatsAfter every year reads as that one.
        for (int year = years[i].FromYear; year <= std::min(last, kStandingRepeatsAfter); ++year) {
            if (ShownYear(zone, year, rules.TZMinutes) == ShownYear(rules.Zone, year, rules.TZMinutes)) continue;
            // The last year compared stands for the rest of its run, so a difference there extends
            // the span to the run's end.
            const int to = year == kStandingRepeatsAfter ? last : year;
            // Adjoining years grow into one span: 1950 followed by 1951 becomes 1950-1951.
            if (!differ.empty() && differ.back().second == year - 1) differ.back().second = to;
            else differ.push_back({year, to});
        }
        if (differ.empty()) continue;
        // A zone may decide several separate runs; their spans are gathered under one entry, still
        // in ascending order, which lets the sort below read the latest year from the back.
        auto it = std::find_if(others.begin(), others.end(), [&zone](const auto& o) { return o.first == zone.id(); });
        if (it == others.end()) it = others.insert(others.end(), {zone.id(), {}});
        it->second.insert(it->second.end(), differ.begin(), differ.end());
    }
    std::stable_sort(others.begin(), others.end(),
                     [](const auto& a, const auto& b) { return a.second.back().second > b.second.back().second; });
    return others;
}

}  // namespace

ObserverZoneRec ConfiguredObserverZone() {
    return {Observer.TZMinutes, ConfigData.DaylightSavings, Observer.ObserverLatitude, Observer.ObserverLongitude};
}

SummerRulesRec SummerRulesOf(const ObserverZoneRec& zone) {
    // Answered before the computer's zone, the clock or the remembered rules are consulted.
    if (!zone.SummerTimeOn) return {SummerRulesKind::Off, {}, zone.TZMinutes, {}};
    const QTimeZone computer = Services().TimeZone();
    RulesQuery q{zone, Services().Now().date().year(), computer.id(), Services().ZoneTable()};
    LastRules& last = Last();
    // The lock is held while the rules are chosen, so a second caller with the same query waits
    // and then finds them ready.
    const std::lock_guard<std::mutex> lock(last.mutex);
    if (last.query && *last.query == q) return last.rules;
    // The query is stored after the rules because Choose still reads it, and because an exception
    // from Choose then leaves the old pair matching.
    last.rules = Choose(q, computer);
    last.query = std::move(q);
    return last.rules;
}

QTimeZone SummerZoneOfYear(const SummerRulesRec& rules, int year) {
    switch (rules.Kind) {
        case SummerRulesKind::Off: return {};
        case SummerRulesKind::ComputersZone: return rules.Zone;
        case SummerRulesKind::NearestZone:
        case SummerRulesKind::FixedHour: break;
    }
    if (!rules.Years || rules.Years->empty()) return {};
    // Finds the last run starting in or before the year. With runs from 1900 and 1950, 1949 takes
    // the first and 1950 the second; a year before the first run has no zone.
    const auto it = std::upper_bound(rules.Years->begin(), rules.Years->end(), year,
                                     [](int y, const SummerYearsZoneRec& r) { return y < r.FromYear; });
    return it == rules.Years->begin() ? QTimeZone() : (it - 1)->Zone;
}

QString SummerRulesText(const SummerRulesRec& rules) {
    switch (rules.Kind) {
        case SummerRulesKind::Off: return QStringLiteral("No summer time on any date");
        case SummerRulesKind::ComputersZone:
            return QStringLiteral("Summer time by the rules of this computer's zone, ") + QString::fromLatin1(rules.Zone.id());
        case SummerRulesKind::NearestZone:
        case SummerRulesKind::FixedHour: break;
    }
    const bool nearest = rules.Kind == SummerRulesKind::NearestZone;
    const QString text = nearest ? QStringLiteral("Summer time by the rules of ") + QString::fromLatin1(rules.Zone.id())
                                 : QStringLiteral("Summer time: one hour on every date (no zone's rules found for this offset)");
    const auto others = rules.Years ? OtherZones(rules) : decltype(OtherZones(rules)){};
    if (others.empty()) return text;
    // One line a zone, the hint kept to a few lines.
    constexpr std::size_t kNamed = 3;
    QStringList lines;
    // At most three zones are named, those with the latest differing years; the others share one
    // closing line.
    for (std::size_t i = 0; i < std::min(others.size(), kNamed); ++i)
        lines << QStringLiteral("in %1 by %2 of %3")
                     .arg(YearsText(others[i].second), nearest ? QStringLiteral("those") : QStringLiteral("the rules"),
                          QString::fromLatin1(others[i].first));
    if (others.size() > kNamed)
        lines << QStringLiteral("in some other years by %1 of other zones")
                     .arg(nearest ? QStringLiteral("those") : QStringLiteral("the rules"));
    if (nearest) return text + QStringLiteral(";\n") + lines.join(QStringLiteral(";\n"));
    // The plain fixed-hour wording says no rules were found, which would contradict the lines that
    // follow, so the opening is replaced.
    return QStringLiteral("Summer time: one hour on every date (no zone keeps summer time with this offset now), but\n") +
           lines.join(QStringLiteral(";\n"));
}

// Builds a fresh calculator for one instant. For many instants, keep one TObserverSummerTime,
// which reuses the clock span it last looked up.
int SummerMinutesUnder(const SummerRulesRec& rules, double utJD) {
    return TObserverSummerTime(rules).MinutesAt(utJD);
}

int ZoneDSTMinutesAt(double utJD, const ObserverZoneRec& zone) {
    if (!zone.SummerTimeOn) return 0;
    return SummerMinutesUnder(SummerRulesOf(zone), utJD);
}

// Takes the place from the Observer but the offset and the switch from the caller, so another
// offset can be tried for the same place.
int ZoneDSTMinutesAt(double utJD, int tzMinutes, bool summerTimeOn) {
    return ZoneDSTMinutesAt(utJD, {tzMinutes, summerTimeOn, Observer.ObserverLatitude, Observer.ObserverLongitude});
}

bool ObserverSummerTimeAt(double utJD) { return ZoneDSTMinutesAt(utJD, ConfiguredObserverZone()) != 0; }

TObserverSummerTime::TObserverSummerTime() : TObserverSummerTime(ConfiguredObserverZone()) {}

TObserverSummerTime::TObserverSummerTime(const ObserverZoneRec& zone) : TObserverSummerTime(SummerRulesOf(zone)) {}

TObserverSummerTime::TObserverSummerTime(SummerRulesRec rules) : rules_(std::move(rules)) {
    if (rules_.Kind == SummerRulesKind::ComputersZone) {
        // One run starting at the smallest possible instant makes the computer's zone decide every
        // date.
        yearsFromMs_ = {std::numeric_limits<qint64>::min()};
        zones_ = {rules_.Zone};
    } else if (rules_.Years && !rules_.Years->empty()) {
        // The argument has been moved from, so the member is read. Starts and zones are filled in
        // the same order because MinutesAt uses one index for both.
        yearsFromMs_ = RunStarts(rules_);
        for (const SummerYearsZoneRec& r : *rules_.Years) zones_.push_back(r.Zone);
    }
}

// Updates the remembered span as it goes, so one object must not be used by several threads at
// once. When the date cannot be converted or no zone is known, the switch's hour applies.
int TObserverSummerTime::MinutesAt(double utJD) {
    if (rules_.Kind == SummerRulesKind::Off) return 0;
    const std::optional<qint64> ms = UtMsOfJulianDay(utJD);
    if (!ms || zones_.empty()) return 60;
    const std::size_t run = RunAt(yearsFromMs_, *ms);
    if (!zones_[run].isValid()) return 60;
    // The span is reused while the run is the same and the instant lies from FromMs up to, but not
    // including, ToMs.
    if (run != lastZone_ || !lastSpan_ || *ms < lastSpan_->FromMs || *ms >= lastSpan_->ToMs) {
        lastSpan_ = ZoneClockSpanAt(zones_[run], *ms);
        lastZone_ = run;
        if (!lastSpan_) return 60;
    }
    return MinutesOver(lastSpan_->PeriodAt(*ms), rules_.TZMinutes);
}

int ObserverDayDSTMinutes(const DateTimeRec& day) {
    // Noon stands for the whole day, so a change in the night hours gives the day the summer time
    // that holds after it.
    DateTimeRec noon = day;
    noon.Hour = 12;
    noon.Minute = noon.Second = noon.Millisecond = 0;
    return ObserverDSTMinutesForLocal(noon, Observer.TZMinutes);
}

int ObserverDSTMinutesForLocal(const DateTimeRec& local, int tzMinutes) {
    const double localJD = JulianDayFromDate(local);
    // The local time is read as if the summer hour were in force: at an offset of 60, 12:00
    // becomes 10:00 UT. For a zone that changes at 01:00 UT, 02:30 becomes 00:30 UT, so in autumn,
    // when that time occurs twice, it counts as summer time.
    return ZoneDSTMinutesAt(localJD - (tzMinutes + 60) / 1440.0, tzMinutes, ConfigData.DaylightSavings);
}
