#pragma once
// The observer's summer time (DSTMinutes, 60 or 0) for any instant: one rule
// for the main window's clock and calendar, the date hand-overs
// (fDateHandOver.h) and every list that shows dates.
//
// The settings hold a standard offset (TZMinutes, east of Greenwich) and a
// summer-time switch (DaylightSavings). With the switch off no date has
// summer time. With it on, the clock of one zone of the system's zone data
// (TimeZoneRules.h) decides each date:
//  - the computer's own zone (Services().TimeZone) on every date, when the
//    configured offset is its standard offset in the present year (the
//    clock service's), or its declared one (ZoneStandingRec), and it has
//    kept summer time in some year: the user at home. A year in which the
//    zone keeps none has none;
//  - otherwise, for each year, the zone of the zone table that keeps summer
//    time with the configured standard offset in that year or in the
//    present one and whose principal place lies nearest the observer's
//    place (great circle; SummerTimeZonesByYear in ZonePlaces.h);
//  - where no zone fits a year (no readable table, or no zone of that
//    standard offset keeps summer time then or now), the switch's hour.
// A date's year is the year of its local date on the configured offset.
//
// The summer time at an instant is the one hour or none, whichever brings
// the configured offset nearer the deciding zone's clock then; at exactly
// half an hour between them, the zone data's own word (summer time or not).
// So the program's clock is the zone's wherever that runs at the configured
// offset or an hour ahead of it, and as near to it as one offset and one
// switch allow elsewhere:
//  - Ireland's and Morocco's zones, whose data call the winter or Ramadan a
//    negative summer time, read right configured at their lower offset
//    (UTC+0: Morocco's hour since 2019 in all but Ramadan). Configured at
//    the offset the data call standard (UTC+1) they read an hour ahead in
//    that winter or Ramadan, which a one-hour switch cannot take back.
//  - Where a zone's standard offset once was another, the nearer clock:
//    Britain's all-year UTC+1 of 1968-71 reads as summer time, local mean
//    time before standard time and Norfolk Island's UTC+11:30 before 2015
//    (configured UTC+11) as none.
//  - Summer time is always an hour: Lord Howe Island's half hour and Troll
//    station's two hours show as an hour.
// An instant outside the years 1..9999, or not finite, gets the switch's
// hour.
#include "fDates.h"
#include "TimeZoneRules.h"

#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <vector>

// The configured zone and place.
struct ObserverZoneRec {
    int TZMinutes = 0;          // standard offset, minutes east of Greenwich
    bool SummerTimeOn = false;  // the DaylightSavings setting
    double Latitude = 0.0;      // radians, positive north
    double Longitude = 0.0;     // radians, positive west
};

// Observer.TZMinutes, ConfigData.DaylightSavings and the Observer's place.
ObserverZoneRec ConfiguredObserverZone();

enum class SummerRulesKind {
    Off,            // summer time switched off
    ComputersZone,  // the computer's zone decides every date
    NearestZone,    // the zone table's nearest zone of each year decides
    FixedHour,      // no zone fits the present year: an hour on the dates
                    // of years no zone fits either
};

// The zone that decides the dates of the years from FromYear to the next
// one's FromYear - 1 (the last to 9999); an invalid zone where none fits.
struct SummerYearsZoneRec {
    int FromYear = 1;
    QTimeZone Zone;
};

// Which rules decide, and the zones whose rules they are.
struct SummerRulesRec {
    SummerRulesKind Kind = SummerRulesKind::Off;
    QTimeZone Zone;     // ComputersZone; NearestZone: the zone of the present year
    int TZMinutes = 0;  // the configured standard offset
    // NearestZone, FixedHour: the zones year by year, from year 1.
    std::shared_ptr<const std::vector<SummerYearsZoneRec>> Years;
};

// The rules for a configured zone, by the rule above. The last answer is
// kept, so asking again for the same zone, place, computer zone, table and
// year costs little.
SummerRulesRec SummerRulesOf(const ObserverZoneRec& zone);

// The zone whose clock decides the dates of `year` (the computer's, or the
// zone of that year); an invalid zone for the switch's hour or none.
QTimeZone SummerZoneOfYear(const SummerRulesRec& rules, int year);

// The configuration window's hint naming the rules:
//   "Summer time by the rules of Australia/Sydney"
//   "Summer time by the rules of this computer's zone, Europe/London"
//   "Summer time: one hour on every date (no zone's rules found for this offset)"
//   "No summer time on any date"
// Where other zones decide some years and their dates read otherwise than
// by the present year's zone, a line for each of the first three follows
// with those years, the zone of the latest years first:
//   "Summer time by the rules of Australia/Sydney;\n
//    in 1972, 1989 and 1992 by those of Australia/Brisbane"
//   "Summer time: one hour on every date (no zone keeps summer time with
//    this offset now), but\nin 1979-1980, 1991-2005 and 2008-2022 by the
//    rules of Asia/Tehran"
QString SummerRulesText(const SummerRulesRec& rules);

// DSTMinutes for the instant utJD (Julian Day, UT) under the rules.
int SummerMinutesUnder(const SummerRulesRec& rules, double utJD);

// The same for a configured zone.
int ZoneDSTMinutesAt(double utJD, const ObserverZoneRec& zone);

// The same for a zone configured tzMinutes east of Greenwich with summer
// time switched on or off, at the Observer's place.
int ZoneDSTMinutesAt(double utJD, int tzMinutes, bool summerTimeOn);

// The same with the configured zone (ConfiguredObserverZone): true when the
// instant is shown in summer time.
bool ObserverSummerTimeAt(double utJD);

// The same for many instants in a row (a list over many years): the zone,
// the place and the setting are read and the rules chosen when the object is
// made, the zones' clocks are looked up where the last instant's was.
//
//   TObserverSummerTime summer;
//   for (...) row.DSTMinutes = summer.MinutesAt(row.UT);
class TObserverSummerTime {
public:
    TObserverSummerTime();
    explicit TObserverSummerTime(const ObserverZoneRec& zone);
    explicit TObserverSummerTime(SummerRulesRec rules);
    bool At(double utJD) { return MinutesAt(utJD) != 0; }
    // DSTMinutes for the instant: 60 in summer time, else 0.
    int MinutesAt(double utJD);

private:
    SummerRulesRec rules_;
    std::vector<qint64> yearsFromMs_;  // UT start of each zone's first local year
    std::vector<QTimeZone> zones_;     // the zone of each run of years
    // The clock last used: the run of years and the century it was read for.
    std::size_t lastZone_ = 0;
    std::shared_ptr<const ZoneClockSpanRec> lastSpan_;
};

// DSTMinutes (60 or 0) for a local civil date and time at a place
// configured tzMinutes east of Greenwich (the Observer's place, the
// configured setting): 60 when the time, read on the summer clock, falls
// into summer time. In the hour the clocks go back (read twice) the summer
// reading wins; in the hour skipped in spring, standard time.
int ObserverDSTMinutesForLocal(const DateTimeRec& local, int tzMinutes);

// DSTMinutes of a local day (its Day, Month and Year) at the configured zone
// and place: the summer time at the day's local noon.
int ObserverDayDSTMinutes(const DateTimeRec& day);
