#pragma once
#include <cstdlib>
#include <ctime>
#include <string>

namespace orbtest {

// The longest a test waits for something that takes a moment: a helper
// program's end, a window, a timer, another thread. Far beyond what a pass
// needs even on a machine shared many times over; reached only when what
// is waited for never comes.
inline constexpr int kLongWaitMs = 600000;

// Gives the process a fresh temporary HOME and XDG_CONFIG_HOME/XDG_CACHE_HOME
// below it, TZ=UTC, LC_ALL=C.UTF-8 and QT_QPA_PLATFORM=offscreen.
void IsolateEnvironment();

// The temporary home made by IsolateEnvironment ("" before it ran).
const std::string& IsolatedHome();

// Deletes the temporary home and everything below it.
void RemoveIsolatedHome();

// Folder holding the built programs and their data (interface/, Data/, ...):
// $ORB_RUNTIME_DIR if set, else the build tree's.
std::string RuntimeDir();

// Top of the source tree (for test fixtures kept beside the tests).
std::string SourceDir();

// The computer's zone (TZ) for a scope's lifetime: results that belong to the
// configured place and zone must not move with the computer's own.
class ScopedComputerZone {
public:
    explicit ScopedComputerZone(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedComputerZone() {
        if (had_) setenv("TZ", saved_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    ScopedComputerZone(const ScopedComputerZone&) = delete;
    ScopedComputerZone& operator=(const ScopedComputerZone&) = delete;

private:
    bool had_ = false;
    std::string saved_;
};

}  // namespace orbtest
