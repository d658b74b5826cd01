#pragma once
// Set-ups shared by the tests and benchmarks of the almanac searches and
// lists: degrees, summer-time rules written as the computer's zone rules
// give them, and the shared observer placed for a test.
#include "fDaylight.h"
#include "fObserver.h"

#include <cstdint>

namespace searchtest {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A change of the clocks: in `month`, on the n-th Sunday (5: the last), at
// `hour` o'clock.
constexpr TransitionRuleRec Rule(int month, int n, int hour) {
    TransitionRuleRec r;
    r.Month = static_cast<std::uint16_t>(month);
    r.Day = static_cast<std::uint16_t>(n);
    r.Hour = static_cast<std::uint16_t>(hour);
    return r;
}

// The summer-time minutes (0 or 60) a zone's rules give at an instant (UT).
inline int SummerMinutes(const TimeZoneRulesRec& zone, double utJD) { return IsSummerTime(zone, utJD) ? 60 : 0; }

// Places the shared observer: degrees north and west (negative south and
// east), the zone and the main window's summer time in minutes. Pair it
// with orbtest::SavedObserver so that the test leaves the observer as it was.
inline void PlaceObserver(double latitudeDeg, double longitudeWestDeg, int tzMinutes, int dstMinutes) {
    Observer.ObserverLatitude = latitudeDeg * kDeg;
    Observer.ObserverLongitude = longitudeWestDeg * kDeg;
    Observer.TZMinutes = tzMinutes;
    Observer.DSTMinutes = dstMinutes;
}

}  // namespace searchtest
