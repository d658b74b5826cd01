#pragma once
// The summer-time rules of a time zone in the form the ephemeris library's
// summer-time routines take (fDaylight.h), read from the system's zone data.
//
// The rules are built from the zone's transitions in the given year: the
// change into summer time and the change back, each written as a relative
// rule (the n-th or last weekday of the month at the local clock time of the
// change: standard time for the start, summer time for the end). They give
// exactly that year's period, and the same weekday rule for other years. A
// year that begins or ends in summer time with only one change between
// standard and summer time, or none (summer time's first or last year, an
// all-year summer time), has its summer time start at the year's first
// instant or end at its last, as dates of that year alone.
// The lower of a zone's two offsets is its standard time, also where the
// zone data call the winter a negative summer time (Ireland).
#include <QTimeZone>
#include <optional>

#include "fDaylight.h"

// The rules of `zone` as they stand in `year`. A zone without summer time
// in that year gives rules of month 0 (and its standard Bias). No value for
// an invalid zone or a year outside 1..9999.
//
// A list over thousands of years asks for every one of them, and reading a
// year's changes from the zone data costs far more than the list's own
// arithmetic (most of all for the years after the data's last listed change,
// which the system works out from the zone's standing rule each time). So
// the zone's changes are read a century at a time and the rules of every
// year kept for the program's life, per zone (a zone without changes is
// read each time, it costs little): the rules are the same as
// ReadTimeZoneRules gives.
std::optional<TimeZoneRulesRec> TimeZoneRulesOf(const QTimeZone& zone, int year);

// The same read from the zone data for that year alone, keeping nothing.
std::optional<TimeZoneRulesRec> ReadTimeZoneRules(const QTimeZone& zone, int year);

// The same for the system's time zone (QTimeZone::systemTimeZone(), which
// follows the TZ environment variable).
std::optional<TimeZoneRulesRec> SystemTimeZoneRules(int year);
