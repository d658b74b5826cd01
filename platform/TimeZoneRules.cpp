#include "TimeZoneRules.h"

#include <QDateTime>
#include <QList>
#include <algorithm>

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

}  // namespace

std::optional<TimeZoneRulesRec> TimeZoneRulesOf(const QTimeZone& zone, int year) {
    if (!zone.isValid() || year < 1 || year > 9999) return std::nullopt;
    const QDateTime from(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC);

    const QList<QTimeZone::OffsetData> changes =
        zone.hasTransitions() ? zone.transitions(from, to.addMSecs(-1)) : QList<QTimeZone::OffsetData>{};

    // Some zone data mark the winter as a negative summer time (Ireland: its
    // standard time is the summer's UTC+1, GMT the "winter time"). The rules
    // name the lower offset standard time and the higher one summer time,
    // so `shift` (seconds, 0 for most zones) moves the data to that form.
    int shift = 0;
    const auto note = [&shift](const QTimeZone::OffsetData& o) {
        if (o.atUtc.isValid() && o.daylightTimeOffset < 0) shift = std::max(shift, -o.daylightTimeOffset);
    };
    note(zone.offsetData(from));
    for (const QTimeZone::OffsetData& t : changes) note(t);

    TimeZoneRulesRec rules;
    rules.Bias = -(zone.standardTimeOffset(from) - shift) / 60;
    if (!zone.hasTransitions()) return rules;

    bool haveStart = false, haveEnd = false;
    for (const QTimeZone::OffsetData& t : changes) {
        const QTimeZone::OffsetData before = zone.offsetData(t.atUtc.addMSecs(-1));
        if (!before.atUtc.isValid()) continue;
        const bool summerBefore = before.daylightTimeOffset + shift != 0;
        const bool summerAfter = t.daylightTimeOffset + shift != 0;
        if (summerBefore == summerAfter) continue;
        // The change happens on the clock that was running before it.
        const QDateTime local = t.atUtc.toUTC().addSecs(before.offsetFromUtc);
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
    if (!haveStart || !haveEnd) {
        rules.DaylightDate = {};
        rules.StandardDate = {};
        rules.DaylightBias = 0;
    }
    rules.StandardBias = 0;
    return rules;
}

std::optional<TimeZoneRulesRec> SystemTimeZoneRules(int year) {
    return TimeZoneRulesOf(QTimeZone::systemTimeZone(), year);
}
