// The program's process-wide state (app/) for the state guard
// (orb_state_guard.h): linked into every test program that links it.
#include "fConfigData.h"
#include "fEdition.h"
#include "fGlobals.h"
#include "fMain.h"
#include "fPrint.h"
#include "fWindowOpeners.h"
#include "orb_state_guard.h"

#include <memory>
#include <string>

namespace {

// The quotes keep an empty path or footer visible in a message, as "".
std::string Show(const QString& s) { return "\"" + s.toStdString() + "\""; }

template <class T>
void WatchVariable(const char* name, T& variable) {
    // Both lambdas refer to the caller's variable itself, not to a copy, so it must live as long
    // as the watch; the calls below pass globals.
    orbtest::WatchValue<T>(name, [&variable] { return variable; }, [&variable](const T& v) { variable = v; });
}

const bool kWatched = [] {
    orbtest::AddStateWatch("the window openers", [] {
        // Taking the snapshot opens a scope over the registry. Both functions hold this pointer,
        // so the scope lasts until the last copy of it is dropped.
        auto saved = std::make_shared<ScopedWindowOpeners>();
        return orbtest::StateSnapshot{[saved] { return saved->ChangedKinds().join(QStringLiteral(", ")).toStdString(); },
                                      // The scope's end puts the registry back.
                                      [saved]() mutable { saved.reset(); }};
    });
    // The text tells only null from not null and never reads the window, which may already be
    // destroyed.
    orbtest::WatchValue<TMain*>(
        "Main", [] { return Main; }, [](TMain* const& m) { Main = m; },
        [](TMain* const& m) { return std::string(m ? "a window" : "null"); });
    // No text function is given, so a changed record is reported by name alone, as "left
    // ConfigData changed".
    orbtest::WatchValue<ConfigDataRec>(
        "ConfigData", [] { return ConfigData; }, [](const ConfigDataRec& c) { ConfigData = c; });
    orbtest::WatchValue<QString>(
        "AppDir", [] { return AppDir; }, [](const QString& d) { AppDir = d; }, Show);
    orbtest::WatchValue<QString>(
        "FeaturesConnectionString", [] { return FeaturesConnectionString; },
        [](const QString& d) { FeaturesConnectionString = d; }, Show);
    orbtest::WatchValue<QString>(
        "PrintFooterText", [] { return PrintFooterText; }, [](const QString& t) { PrintFooterText = t; }, Show);
    WatchVariable("DpiScale", DpiScale);
    WatchVariable("InterfaceMissing", InterfaceMissing);
    WatchVariable("MoonFactCount", MoonFactCount);
    WatchVariable("PrintHeaderHeight", PrintHeaderHeight);
    WatchVariable("PrintFooterReserve", PrintFooterReserve);
    // The edition sits behind a pair of functions, not a variable, so WatchVariable does not fit.
    orbtest::WatchValue<TEdition>(
        "the program edition", ProgramEdition, [](const TEdition& e) { SetProgramEdition(e); },
        [](const TEdition& e) { return std::string(e == TEdition::Classic ? "classic" : "pro"); });
    return true;
}();

}  // namespace
