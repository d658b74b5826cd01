#pragma once
// Small fixtures shared by the tests of the engine and the windows.
#include <cstdint>

#include "fDates.h"
#include "fObserver.h"

namespace orbtest {

// A date and time with its Julian Day filled in, as the windows build them.
inline DateTimeRec Date(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    DateTimeRec r{};
    r.Year = static_cast<std::uint16_t>(y);
    r.Month = static_cast<std::uint16_t>(m);
    r.Day = static_cast<std::uint16_t>(d);
    r.Hour = static_cast<std::uint16_t>(h);
    r.Minute = static_cast<std::uint16_t>(mi);
    r.Second = static_cast<std::uint16_t>(s);
    r.JD = JulianDayFromDate(r);
    return r;
}

// Puts the shared observer back as it was when the test ends.
struct SavedObserver {
    ObserverStateRec saved = Observer;
    ~SavedObserver() { Observer = saved; }
};

}  // namespace orbtest
