#pragma once
// Helpers of the month and day chart tests: typed rise and set records made
// from their texts, and the observer places the tests use.
#include "fObservingAid.h"
#include "fRiseSet.h"
#include "orb_dates_fixture.h"

#include <numbers>
#include <string>

namespace chartstest {

inline RiseSetEventRec Event(const std::string& text) {
    RiseSetEventRec e;
    if (text == "None") {
        e.Kind = RiseSetEventKind::None;
    } else if (text == "*****") {
        e.Kind = RiseSetEventKind::OutsideDay;
    } else {
        e.Kind = RiseSetEventKind::Time;
        e.Minutes = HMToMins(text);
        e.Hours = e.Minutes / 60.0;
    }
    return e;
}

// A rise and set pair as the engine gives it; `kind` is the day's kind
// (both "None": AlwaysAbove or AlwaysBelow).
inline RiseSetTimesRec Times(const std::string& rise, const std::string& set,
                             RiseSetDayKind kind = RiseSetDayKind::CrossesHorizon, double illumination = 50.0) {
    RiseSetTimesRec t;
    t.Rise = rise;
    t.Set = set;
    t.Transit = "12:00";
    t.RiseEvent = Event(rise);
    t.SetEvent = Event(set);
    t.TransitEvent = Event("12:00");
    t.DayKind = kind;
    t.Illumination = illumination;
    return t;
}

// Places of the reference computations (python3-ephem): latitude north,
// longitude east, degrees; zone minutes east of Greenwich.
struct PlaceRec {
    double Latitude, LongitudeEast;
    int TZMinutes;
};
inline constexpr PlaceRec kLondon{51.5074, -0.1278, 0};
inline constexpr PlaceRec kHobart{-42.8821, 147.3272, 600};
inline constexpr PlaceRec kTromso{69.6492, 18.9553, 60};

inline void PlaceObserver(const PlaceRec& p, int dstMinutes = 0) {
    Observer.ObserverLatitude = p.Latitude * std::numbers::pi / 180.0;
    Observer.ObserverLongitude = -p.LongitudeEast * std::numbers::pi / 180.0;  // positive west
    Observer.TZMinutes = p.TZMinutes;
    Observer.DSTMinutes = dstMinutes;
}

// London's summer time of 2024: from 31 March (the clocks go forward at
// 01:00 UT that morning, so the whole local day from noon on keeps it).
inline int LondonSummer2024(const DateTimeRec& d) {
    const int md = d.Month * 100 + d.Day;
    return md >= 331 && md < 1027 ? 60 : 0;
}

}  // namespace chartstest
