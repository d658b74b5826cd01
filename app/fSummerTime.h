#pragma once
// The observer's summer time (DSTMinutes, 60 or 0) for any instant: one rule
// for the main window's clock and calendar, the date hand-overs
// (fDateHandOver.h) and every list that shows dates.
//
// The settings hold a standard offset (TZMinutes, east of Greenwich) and a
// summer-time switch (DaylightSavings). With the switch off no date has
// summer time. With it on, the rules of one zone of the system's zone data
// decide every date:
//  - the computer's own zone (Services().TimeZone) when the configured
//    offset is its standard offset and it keeps summer time;
//  - otherwise the zone of the zone table (ZonePlaces.h) that keeps summer
//    time with the configured standard offset and whose principal place
//    lies nearest the observer's place (great circle);
//  - where no zone fits (no readable table, or no zone with that standard
//    offset keeps summer time), none: every date has the switch's hour.
//
// Whether a zone keeps summer time, and its standard offset, are judged by
// its rules of the present year (the clock service's): the zone stands for
// the place as it is now. Its rules then decide every date, past or future,
// by that date's own year, so a date before a zone's first summer time or
// after its last has none. The lower of a zone's two offsets is its
// standard time (TimeZoneRules.h), so Ireland's and Morocco's zones, whose
// data call the winter or Ramadan a negative summer time, read right.
//
// Two limits of a setting that holds one offset and one switch:
//  - The configured offset is never changed: where the zone's standard
//    offset once was another (local mean time before standard time,
//    Britain's all-year hour of 1968-71), such dates get the configured
//    offset and the zone's summer time of then (none).
//  - Summer time is always an hour. A zone whose summer time is half an
//    hour (Lord Howe Island) or two hours (Troll station) still decides when
//    it applies: such a place is right in its winter and shown with an
//    hour in its summer.
// An instant for which the zone has no rules (a year outside 1..9999, or
// not finite) gets the switch's hour.
#include "fDates.h"
#include "fDaylight.h"

#include <QString>
#include <QTimeZone>

#include <optional>
#include <unordered_map>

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
    ComputersZone,  // the computer's zone decides
    NearestZone,    // the zone table's nearest zone decides
    FixedHour,      // no zone fits: an hour on every date
};

// Which rules decide, and the zone whose rules they are.
struct SummerRulesRec {
    SummerRulesKind Kind = SummerRulesKind::Off;
    QTimeZone Zone;  // ComputersZone, NearestZone
};

// The rules for a configured zone, by the rule above. The last answer is
// kept, so asking again for the same zone, place, computer zone, table and
// year costs little.
SummerRulesRec SummerRulesOf(const ObserverZoneRec& zone);

// One line for the configuration window naming the rules:
//   "Summer time by the rules of Australia/Sydney"
//   "Summer time by the rules of this computer's zone, Europe/London"
//   "Summer time: one hour on every date (no zone's rules found for this offset)"
//   "No summer time on any date"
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
// made, each year's rules read once and kept while the object lives.
//
//   TObserverSummerTime summer;
//   for (...) row.DSTMinutes = summer.MinutesAt(row.UT);
class TObserverSummerTime {
public:
    TObserverSummerTime();
    explicit TObserverSummerTime(const ObserverZoneRec& zone);
    bool At(double utJD) { return MinutesAt(utJD) != 0; }
    // DSTMinutes for the instant: 60 in summer time, else 0.
    int MinutesAt(double utJD);

private:
    SummerRulesRec rules_;
    std::unordered_map<int, std::optional<TimeZoneRulesRec>> years_;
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
