#include "TimeZoneRules.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

namespace {

// A relative rule for the local date and time of a change: the n-th (or,
// within the month's last seven days, the last) weekday of the month.
TransitionRuleRec RelativeRule(const QDateTime& local) {
    const QDate d = local.date();
    const QTime t = local.time();
    TransitionRuleRec r;
    r.Year = 0;
    r.Month = static_cast<std::uint16_t>(d.month());
    r.DayOfWeek = static_cast<std::uint16_t>(d.dayOfWeek() % 7);  // Qt: 7 = Sunday -> 0
    r.Day = static_cast<std::uint16_t>(d.day() + 7 > d.daysInMonth() ? 5 : (d.day() - 1) / 7 + 1);
    r.Hour = static_cast<std::uint16_t>(t.hour());
    r.Minute = static_cast<std::uint16_t>(t.minute());
    r.Second = static_cast<std::uint16_t>(t.second());
    r.Millisecond = 0;
    return r;
}

// The first (0:00 of 1 January) or last (the last millisecond of 31
// December) instant of a year as an absolute rule of that year.
TransitionRuleRec YearBound(int year, bool last) {
    TransitionRuleRec r;
    r.Year = static_cast<std::uint16_t>(year);
    r.Month = last ? 12 : 1;
    r.Day = last ? 31 : 1;
    if (last) {
        r.Hour = 23;
        r.Minute = 59;
        r.Second = 59;
        r.Millisecond = 999;
    }
    return r;
}

// What one year's rules are made of: the zone's data in force when the year
// begins (UTC), and each change during the year with the data in force just
// before it.
struct YearData {
    int year = 0;
    QTimeZone::OffsetData atStart;
    int standardAtStart = 0;  // seconds east of UTC (a zone without changes gives no atStart)
    struct Change {
        QTimeZone::OffsetData after, before;
    };
    std::vector<Change> changes;
};

QDateTime YearStart(int year) { return QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC); }

TimeZoneRulesRec RulesOf(const QTimeZone& zone, const YearData& d) {
    // Some zone data mark the winter as a negative summer time (Ireland: its
    // standard time is the summer's UTC+1, GMT the "winter time"). The rules
    // name the lower offset standard time and the higher one summer time,
    // so `shift` (seconds, 0 for most zones) moves the data to that form.
    int shift = 0;
    const auto note = [&shift](const QTimeZone::OffsetData& o) {
        if (o.atUtc.isValid() && o.daylightTimeOffset < 0) shift = std::max(shift, -o.daylightTimeOffset);
    };
    note(d.atStart);
    for (const YearData::Change& c : d.changes) note(c.after);

    TimeZoneRulesRec rules;
    rules.Bias = -(d.standardAtStart - shift) / 60;
    if (!zone.hasTransitions()) return rules;

    const auto summer = [shift](const QTimeZone::OffsetData& o) { return o.daylightTimeOffset + shift != 0; };
    bool haveStart = false, haveEnd = false;
    int switches = 0;            // changes between standard and summer time
    bool changesInYear = true;   // their local dates in the year (not one early in UT)
    for (const YearData::Change& c : d.changes) {
        const QTimeZone::OffsetData& t = c.after;
        const QTimeZone::OffsetData& before = c.before;
        if (!before.atUtc.isValid()) continue;
        const bool summerBefore = summer(before);
        const bool summerAfter = summer(t);
        if (summerBefore == summerAfter) continue;
        ++switches;
        // The change happens on the clock that was running before it.
        const QDateTime local = t.atUtc.toUTC().addSecs(before.offsetFromUtc);
        if (local.date().year() != d.year) changesInYear = false;
        if (summerAfter && !haveStart) {
            haveStart = true;
            rules.DaylightDate = RelativeRule(local);
            rules.Bias = -(t.standardTimeOffset - shift) / 60;
            rules.DaylightBias = -(t.daylightTimeOffset + shift) / 60;
        } else if (!summerAfter && !haveEnd) {
            haveEnd = true;
            rules.StandardDate = RelativeRule(local);
        }
    }
    // A year that begins or ends in summer time with one change between
    // standard and summer time or none (summer time's first or last year, an
    // all-year summer time): its summer time runs from the year's first
    // instant or to its last, dates of that year alone.
    if (switches <= 1 && changesInYear && d.atStart.atUtc.isValid()) {
        if (!haveStart && summer(d.atStart)) {
            haveStart = true;
            rules.DaylightDate = YearBound(d.year, false);
            rules.DaylightBias = -(d.atStart.daylightTimeOffset + shift) / 60;
        }
        const QTimeZone::OffsetData& atEnd = d.changes.empty() ? d.atStart : d.changes.back().after;
        if (haveStart && !haveEnd && summer(atEnd)) {
            haveEnd = true;
            rules.StandardDate = YearBound(d.year, true);
        }
    }
    if (!haveStart || !haveEnd) {
        rules.DaylightDate = {};
        rules.StandardDate = {};
        rules.DaylightBias = 0;
    }
    rules.StandardBias = 0;
    return rules;
}

bool ReadableYear(const QTimeZone& zone, int year) { return zone.isValid() && year >= 1 && year <= 9999; }

// The rules a block of years keeps, read together: one pass over the
// zone's changes of the whole block, split by year.
constexpr int kYearsPerRead = 100;

struct KeptZone {
    std::vector<TimeZoneRulesRec> rules;  // year - 1
    std::vector<bool> read;               // the block of the year has been read
};

struct KeptZones {
    std::mutex mutex;
    QHash<QByteArray, KeptZone> byZone;
};

KeptZones& Kept() {
    static KeptZones kept;
    return kept;
}

std::optional<TimeZoneRulesRec> ReadYear(const QTimeZone& zone, int year) {
    const QDateTime from = YearStart(year);
    YearData d;
    d.year = year;
    d.atStart = zone.offsetData(from);
    d.standardAtStart = zone.standardTimeOffset(from);
    if (zone.hasTransitions())
        for (const QTimeZone::OffsetData& t : zone.transitions(from, YearStart(year + 1).addMSecs(-1)))
            d.changes.push_back({t, zone.offsetData(t.atUtc.addMSecs(-1))});
    return RulesOf(zone, d);
}

void ReadBlock(const QTimeZone& zone, int first, int last, KeptZone& kept) {
    const QDateTime from = YearStart(first);
    const QList<QTimeZone::OffsetData> changes = zone.hasTransitions()
                                                     ? zone.transitions(from, YearStart(last + 1).addMSecs(-1))
                                                     : QList<QTimeZone::OffsetData>{};
    // The system's list of changes may stop where the zone data's listed
    // changes end and its standing rule takes over (though a list that
    // starts beyond that point goes on): the years after the last change
    // found are read one by one.
    const int listedTo = changes.isEmpty() ? first - 1 : changes.back().atUtc.toUTC().date().year();
    // The data in force just before the block, then after each change.
    QTimeZone::OffsetData current = zone.offsetData(from.addMSecs(-1));
    // Before the zone data's first instant (year 1) nothing is in force:
    // the year starts with what holds at its first instant.
    if (!current.atUtc.isValid()) current = zone.offsetData(from);
    qsizetype i = 0;
    for (int year = first; year <= last; ++year) {
        std::optional<TimeZoneRulesRec> rules;
        if (year > listedTo) {
            rules = ReadYear(zone, year);
        } else {
            const QDateTime start = YearStart(year), end = YearStart(year + 1);
            YearData d;
            d.year = year;
            // The data at the year's first instant: a change at that very
            // instant, else what was in force before it.
            d.atStart = i < changes.size() && changes[i].atUtc == start ? changes[i] : current;
            d.atStart.atUtc = start;
            d.standardAtStart = d.atStart.standardTimeOffset != std::numeric_limits<int>::min()
                                    ? d.atStart.standardTimeOffset
                                    : zone.standardTimeOffset(start);
            for (; i < changes.size() && changes[i].atUtc < end; ++i) {
                d.changes.push_back({changes[i], current});
                current = changes[i];
            }
            rules = RulesOf(zone, d);
        }
        kept.rules[std::size_t(year - 1)] = *rules;
        kept.read[std::size_t(year - 1)] = true;
    }
}

}  // namespace

std::optional<TimeZoneRulesRec> ReadTimeZoneRules(const QTimeZone& zone, int year) {
    if (!ReadableYear(zone, year)) return std::nullopt;
    return ReadYear(zone, year);
}

std::optional<TimeZoneRulesRec> TimeZoneRulesOf(const QTimeZone& zone, int year) {
    if (!ReadableYear(zone, year)) return std::nullopt;
    // A zone without changes costs one look-up a year, and a zone made up
    // with a fixed offset may borrow any name: neither is kept.
    if (!zone.hasTransitions()) return ReadYear(zone, year);
    KeptZones& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    KeptZone& z = kept.byZone[zone.id()];  // a zone of the system's data is known by its name
    if (z.rules.empty()) {
        z.rules.resize(9999);
        z.read.resize(9999);
    }
    if (!z.read[std::size_t(year - 1)]) {
        const int first = (year - 1) / kYearsPerRead * kYearsPerRead + 1;
        ReadBlock(zone, first, std::min(9999, first + kYearsPerRead - 1), z);
    }
    return z.rules[std::size_t(year - 1)];
}

std::optional<TimeZoneRulesRec> SystemTimeZoneRules(int year) {
    return TimeZoneRulesOf(QTimeZone::systemTimeZone(), year);
}
