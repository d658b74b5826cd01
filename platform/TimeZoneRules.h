#pragma once
// A time zone's clock as the system's zone data give it: its offset from UT
// at any instant of the years 1..9999, and how the zone stands in a year
// (its standard offset, whether it keeps summer time).
//
// Every change of the clock is read (QTimeZone's transitions), not one start
// and one end of summer time a year: a year with two summer periods
// (Morocco's summer time paused for Ramadan in 2012-2018, Egypt's in 2010
// and 2014), a change of standard offset and a summer time that runs over
// New Year all read as the zone data give them.
//
// A list over thousands of years asks for every one of them, and reading the
// changes from the zone data costs far more than the list's own arithmetic
// (most of all for the years after the data's last listed change, which the
// system works out from the zone's standing rule each time). So a zone's
// clock is read a century at a time and kept for the program's life, per
// zone; a zone without changes (UTC, a fixed offset, which may borrow any
// name) is read each time, it costs little.
#include <QTimeZone>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

// UT milliseconds since 1970-01-01 0:00 of 1 January 0:00 UT of `year`
// (proleptic Gregorian, 1..10000).
qint64 YearStartUtMs(int year);

// UT milliseconds since 1970-01-01 0:00 of a Julian Day (UT), to the
// nearest millisecond; nothing for a day that is not finite or lies outside
// the years 1..9999.
std::optional<qint64> UtMsOfJulianDay(double utJD);

// One stretch of a zone's clock, from an instant until the next change.
struct ZoneClockPeriodRec {
    qint64 FromMs = 0;        // UT milliseconds since 1970
    int OffsetSeconds = 0;    // the clock: seconds east of UT
    int StandardSeconds = 0;  // the zone data's standard offset then
    int DaylightSeconds = 0;  // the zone data's summer time then (negative
                              // where they call the winter so: Ireland)
};

// The clock over one century of UT years (1-100, 101-200, ..., 9901-9999).
struct ZoneClockSpanRec {
    qint64 FromMs = 0, ToMs = 0;              // [FromMs, ToMs)
    std::vector<ZoneClockPeriodRec> Periods;  // in order; the first from FromMs
    // The period in force at `ms` (FromMs <= ms < ToMs).
    const ZoneClockPeriodRec& PeriodAt(qint64 ms) const;
};

// The century of the zone's clock that holds the UT instant `utMs`, kept
// for the program's life. Nothing for an invalid zone or an instant outside
// the years 1..9999.
std::shared_ptr<const ZoneClockSpanRec> ZoneClockSpanAt(const QTimeZone& zone, qint64 utMs);

// The period of the zone's clock in force at the instant utJD (Julian Day,
// UT); nothing where ZoneClockSpanAt gives nothing or utJD is not finite.
std::optional<ZoneClockPeriodRec> ZoneClockAt(const QTimeZone& zone, double utJD);

// How a zone stands in one UT year, from every change of its clock in it.
//  - KeepsSummerTime: some part of the year is summer time in the zone data
//    (positive or negative).
//  - StandardMinutes: the lower of the zone's offsets, the clock its summer
//    time runs ahead of. Where the zone data call the winter a negative
//    summer time (Ireland since 1971, Morocco since 2019 in Ramadan), that
//    winter's offset; else the standard offset under the year's first summer
//    time, or, in a year without, at the year's first instant.
//  - DeclaredMinutes: the zone data's own standard offset: the same, or,
//    with a negative summer time, the offset it is negative from (Ireland's
//    UTC+1, Morocco's UTC+1).
//  - StandardChanges: the zone data's standard offset changes during the
//    year (Lithuania's EET to CET in 1998, Morocco's UTC+0 to UTC+1 in
//    2018): the year stands at neither offset throughout.
// Minutes east of UT, seconds cut towards minus infinity (local mean times).
struct ZoneStandingRec {
    int StandardMinutes = 0;
    int DeclaredMinutes = 0;
    bool KeepsSummerTime = false;
    bool StandardChanges = false;
};

// The zone's standing in `year` (1..9999). Nothing for an invalid zone.
std::optional<ZoneStandingRec> ZoneStandingIn(const QTimeZone& zone, int year);

// After this year every zone's standing repeats year by year: the zone data
// list their changes up to 2087 at most (Morocco's Ramadans), and after a
// zone's last listed change its one standing rule decides every year.
inline constexpr int kStandingRepeatsAfter = 2100;

// The zone's standings of the years 1..kStandingRepeatsAfter as runs: each
// from FromYear to the next run's FromYear - 1, the last to
// kStandingRepeatsAfter and, as its rule repeats, to 9999. Kept per zone.
// Empty for an invalid zone.
struct ZoneStandingRunRec {
    int FromYear = 1;
    ZoneStandingRec Standing;
};
std::vector<ZoneStandingRunRec> ZoneStandingRuns(const QTimeZone& zone);

// The standing of `year` in such runs (the last run's beyond them).
ZoneStandingRec StandingOfYear(const std::vector<ZoneStandingRunRec>& runs, int year);
