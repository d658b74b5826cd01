// The engine's process-wide state for the state guard (orb_state_guard.h):
// linked into every test program that links the engine.
#include "fDates.h"
#include "fObserver.h"
#include "orb_state_guard.h"

#include <array>
#include <sstream>
#include <string>

namespace {

std::string ShowObserver(const ObserverStateRec& o) {
    std::ostringstream s;
    // Seventeen significant digits tell any two different doubles apart, so a tiny drift in an
    // angle or the JD still shows as a different text.
    s.precision(17);
    s << "{longitude " << o.ObserverLongitude << " rad, latitude " << o.ObserverLatitude << " rad, height "
      << o.ObserverHeight << " m, zone " << o.TZMinutes << " + " << o.DSTMinutes << " min, selected "
      << o.SelectedDate.Year << '-' << o.SelectedDate.Month << '-' << o.SelectedDate.Day << ' '
      << o.SelectedDate.Hour << ':' << o.SelectedDate.Minute << ':' << o.SelectedDate.Second << " JD "
      << o.SelectedDate.JD << '}';
    return s.str();
}

using MonthNames = std::array<std::string, 12>;

MonthNames CurrentMonthNames() {
    MonthNames names;
    // LongMonthName counts months from 1 and the array from 0, so month 12 lands in names[11].
    for (int m = 1; m <= 12; ++m) names[std::size_t(m - 1)] = LongMonthName(m);
    return names;
}

// Initialising this constant runs the lambda, which registers both watches; the value itself
// carries nothing.
const bool kWatched = [] {
    orbtest::WatchValue<ObserverStateRec>(
        "Observer", [] { return Observer; }, [](const ObserverStateRec& o) { Observer = o; }, ShowObserver);
    // The text gives two names as a sample; the value read and put back holds all twelve.
    orbtest::WatchValue<MonthNames>(
        "the long month names", CurrentMonthNames, [](const MonthNames& n) { SetLongMonthNames(n); },
        [](const MonthNames& n) { return n[0] + ", " + n[1] + ", ..."; });
    return true;
}();

}  // namespace
