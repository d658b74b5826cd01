#include "fSummerTime.h"

#include "Services.h"
#include "TimeZoneRules.h"
#include "ZonePlaces.h"
#include "fConfigData.h"
#include "fObserver.h"

#include <QDateTime>

#include <cmath>
#include <mutex>
#include <numbers>

namespace {

int InstantYear(double utJD) { return std::isfinite(utJD) ? DateFromJulianDay(utJD).Year : 0; }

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

struct LastRules {
    std::mutex mutex;
    std::optional<RulesQuery> query;
    SummerRulesRec rules;
};

LastRules& Last() {
    static LastRules last;
    return last;
}

SummerRulesRec Choose(const RulesQuery& q, const QTimeZone& computer) {
    if (!q.zone.SummerTimeOn) return {};
    if (const std::optional<TimeZoneRulesRec> own = TimeZoneRulesOf(computer, q.year)) {
        const ZoneStandingRec s = ZoneStandingOf(*own);
        if (s.KeepsSummerTime && s.StandardMinutes == q.zone.TZMinutes) return {SummerRulesKind::ComputersZone, computer};
    }
    constexpr double deg = 180.0 / std::numbers::pi;
    const std::optional<QByteArray> nearest =
        NearestSummerTimeZone(q.table, q.year, q.zone.TZMinutes, q.zone.Latitude * deg, -q.zone.Longitude * deg);
    if (nearest) {
        const QTimeZone zone(*nearest);
        if (zone.isValid()) return {SummerRulesKind::NearestZone, zone};
    }
    return {SummerRulesKind::FixedHour, {}};
}

// The answer of the rules that need no zone: none switched off, the hour
// where no zone fits.
std::optional<int> FixedMinutes(const SummerRulesRec& rules) {
    switch (rules.Kind) {
        case SummerRulesKind::Off: return 0;
        case SummerRulesKind::FixedHour: return 60;
        case SummerRulesKind::ComputersZone:
        case SummerRulesKind::NearestZone: break;
    }
    return std::nullopt;
}

// The zone's answer by its rules of the instant's year; the switch's hour
// where it has none.
int MinutesUnderYear(const std::optional<TimeZoneRulesRec>& year, double utJD) {
    if (!year) return 60;
    return IsSummerTime(*year, utJD) ? 60 : 0;
}

}  // namespace

ObserverZoneRec ConfiguredObserverZone() {
    return {Observer.TZMinutes, ConfigData.DaylightSavings, Observer.ObserverLatitude, Observer.ObserverLongitude};
}

SummerRulesRec SummerRulesOf(const ObserverZoneRec& zone) {
    if (!zone.SummerTimeOn) return {};
    const QTimeZone computer = Services().TimeZone();
    RulesQuery q{zone, Services().Now().date().year(), computer.id(), Services().ZoneTable()};
    LastRules& last = Last();
    const std::lock_guard<std::mutex> lock(last.mutex);
    if (last.query && *last.query == q) return last.rules;
    last.rules = Choose(q, computer);
    last.query = std::move(q);
    return last.rules;
}

QString SummerRulesText(const SummerRulesRec& rules) {
    const QString zone = QString::fromLatin1(rules.Zone.id());
    switch (rules.Kind) {
        case SummerRulesKind::Off: return QStringLiteral("No summer time on any date");
        case SummerRulesKind::ComputersZone: return QStringLiteral("Summer time by the rules of this computer's zone, ") + zone;
        case SummerRulesKind::NearestZone: return QStringLiteral("Summer time by the rules of ") + zone;
        case SummerRulesKind::FixedHour: break;
    }
    return QStringLiteral("Summer time: one hour on every date (no zone's rules found for this offset)");
}

int SummerMinutesUnder(const SummerRulesRec& rules, double utJD) {
    if (const std::optional<int> fixed = FixedMinutes(rules)) return *fixed;
    return MinutesUnderYear(TimeZoneRulesOf(rules.Zone, InstantYear(utJD)), utJD);
}

int ZoneDSTMinutesAt(double utJD, const ObserverZoneRec& zone) {
    if (!zone.SummerTimeOn) return 0;
    return SummerMinutesUnder(SummerRulesOf(zone), utJD);
}

int ZoneDSTMinutesAt(double utJD, int tzMinutes, bool summerTimeOn) {
    return ZoneDSTMinutesAt(utJD, {tzMinutes, summerTimeOn, Observer.ObserverLatitude, Observer.ObserverLongitude});
}

bool ObserverSummerTimeAt(double utJD) { return ZoneDSTMinutesAt(utJD, ConfiguredObserverZone()) != 0; }

TObserverSummerTime::TObserverSummerTime() : TObserverSummerTime(ConfiguredObserverZone()) {}

TObserverSummerTime::TObserverSummerTime(const ObserverZoneRec& zone) : rules_(SummerRulesOf(zone)) {}

int TObserverSummerTime::MinutesAt(double utJD) {
    if (const std::optional<int> fixed = FixedMinutes(rules_)) return *fixed;
    const int year = InstantYear(utJD);
    auto it = years_.find(year);
    if (it == years_.end()) it = years_.emplace(year, TimeZoneRulesOf(rules_.Zone, year)).first;
    return MinutesUnderYear(it->second, utJD);
}

int ObserverDayDSTMinutes(const DateTimeRec& day) {
    DateTimeRec noon = day;
    noon.Hour = 12;
    noon.Minute = noon.Second = noon.Millisecond = 0;
    return ObserverDSTMinutesForLocal(noon, Observer.TZMinutes);
}

int ObserverDSTMinutesForLocal(const DateTimeRec& local, int tzMinutes) {
    const double localJD = JulianDayFromDate(local);
    return ZoneDSTMinutesAt(localJD - (tzMinutes + 60) / 1440.0, tzMinutes, ConfigData.DaylightSavings);
}
