#pragma once
// The observer and zone that the engine reads: owned by the main window,
// which writes it whenever the place, zone or selected date changes; tests
// set it directly. The engine's routines read these fields and nothing else
// from outside their arguments.
#include "fDates.h"

struct ObserverStateRec {
    double ObserverLongitude = 0.0;  // radians, positive WEST of Greenwich
    double ObserverLatitude = 0.0;   // radians, negative south
    double ObserverHeight = 600.0;   // metres above sea level
    int TZMinutes = 0;               // zone offset, minutes east of Greenwich
    int DSTMinutes = 0;              // summer-time offset, minutes
    DateTimeRec SelectedDate{};      // local date and time; its JD is local
    friend bool operator==(const ObserverStateRec&, const ObserverStateRec&) = default;
};

// The one instance the whole program shares.
extern ObserverStateRec Observer;

// (TZMinutes + DSTMinutes) / 1440: add to a UT Julian Day to get local time.
inline double ZoneDays() { return (Observer.TZMinutes + Observer.DSTMinutes) / 1440.0; }
