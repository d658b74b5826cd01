#pragma once
// Every test leaves the process as it found it, so that a test program
// passes run whole, shuffled and repeated, not only one case per process as
// CTest runs it. The shared test mains install a guard that notes the
// process-wide state before each test and each test suite and compares it
// after: a test that leaves something changed fails, with what it changed,
// and the guard puts the state back so that no later test inherits it. It
// runs under CTest too, so a leaking test fails there on its own.
//
// What is watched:
//   every program   the environment (TZ, LC_ALL, HOME, ...), the C and C++
//                   locales, the working folder, the file size limit, the
//                   files below the temporary home (orb_state_guard.cpp)
//   Qt programs     the default QLocale, the application's name, the open
//                   top-level widgets, the override cursor, quit on last
//                   window closed (orb_qt_test_main.cpp)
//   by layer        the engine's Observer and month names; the platform's
//                   services, settings file, main form, database wait hook,
//                   screen cursor and hint pause; the program's window
//                   openers and globals (Main, ConfigData, AppDir, ...)
//                   (orb_*_state_watch.cpp, linked by orb_watch_state in
//                   cmake/OrbTesting.cmake into every test program that
//                   links the layer)
//
// A test that changes such state restores it with a scope that does so
// however the test ends (a failed ASSERT returns early), or a fixture
// holding one:
//   ScopedProgramState   the program's globals and window openers
//                        (orb_program_state.h); MainWindowFixture and the
//                        explorer's fixture hold one
//   ScopedHome           a fresh home and XDG folders (orb_test_env.h)
//   ScopedEnv, ScopedComputerZone, ScopedCLocale (orb_test_env.h)
//   ScopedDefaultLocale  (orb_default_locale.h)
//   ScopedWindowOpeners (fWindowOpeners.h), ScopedServices and
//   ScopedMessageLog (Services.h), orbtest::SavedObserver
//   (orb_dates_fixture.h)
//
// New process-wide state gets a watch beside the others, in the watch file
// of its layer:
//
//   orbtest::WatchValue<int>("MoonFactCount", [] { return MoonFactCount; },
//                            [](const int& v) { MoonFactCount = v; });
//
// The guard checks, it does not excuse: restoring after a failure only keeps
// one fault from failing every later test too.
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

namespace orbtest {

// A state as noted before a test: what differs from it now ("" when
// nothing), and how to put it back.
struct StateSnapshot {
    std::function<std::string()> Changes;
    std::function<void()> Restore;
};

// Adds a watch: `take` notes the state now. Call before the tests run
// (from a static initialiser or the test main).
void AddStateWatch(std::string name, std::function<StateSnapshot()> take);

// A value with == : compared after each test, set back with `set`. `show`
// writes a value for the failure message (the default writes values that
// have a stream operator, else nothing).
template <class T>
void WatchValue(std::string name, std::function<T()> get, std::function<void(const T&)> set,
                std::function<std::string(const T&)> show = {}) {
    if (!show) {
        show = [](const T& v) {
            if constexpr (requires(std::ostream& o) { o << v; }) {
                std::ostringstream s;
                s << v;
                return s.str();
            } else {
                return std::string();
            }
        };
    }
    AddStateWatch(std::move(name), [get = std::move(get), set = std::move(set), show = std::move(show)] {
        auto saved = std::make_shared<const T>(get());
        return StateSnapshot{[get, show, saved]() -> std::string {
                                 const T now = get();
                                 if (now == *saved) return {};
                                 const std::string was = show(*saved), is = show(now);
                                 return was.empty() && is.empty() ? "not as before" : "was " + was + ", is " + is;
                             },
                             [set, saved] { set(*saved); }};
    });
}

// Installs the guard as a GoogleTest listener (the shared test mains call it
// after InitGoogleTest and after creating the application object).
void InstallStateGuard();

}  // namespace orbtest
