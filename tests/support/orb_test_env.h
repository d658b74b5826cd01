#pragma once
#include <clocale>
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

// An environment variable for a scope's lifetime (unset while `value` is
// null), restored as it was.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            saved_ = old;
        }
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_.c_str(), saved_.c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, saved_;
    bool had_ = false;
};

// The computer's zone (TZ) for a scope's lifetime: results that belong to the
// configured place and zone must not move with the computer's own.
class ScopedComputerZone {
public:
    explicit ScopedComputerZone(const char* zone) : tz_("TZ", zone) { tzset(); }
    ScopedComputerZone(const ScopedComputerZone&) = delete;
    ScopedComputerZone& operator=(const ScopedComputerZone&) = delete;

private:
    // Members end in reverse order: the C library rereads TZ once it is back.
    struct Reread {
        ~Reread() { tzset(); }
    } reread_;
    ScopedEnv tz_;
};

// A fresh, empty home for a scope's lifetime: HOME, and XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_CACHE_HOME below it, name a new temporary folder,
// deleted at the end with all that was written there (the user's features
// copy, the pictures folder of a save dialog). A fixture that starts the
// program's windows holds one, so that no test finds another's files.
class ScopedHome {
public:
    ScopedHome();
    ~ScopedHome();
    const std::string& Path() const { return path_; }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::string path_;
    ScopedEnv home_, config_, data_, cache_;
};

// The C library's locale of one category for a scope's lifetime. Ok() is
// false when that locale is not installed (nothing is changed then).
class ScopedCLocale {
public:
    ScopedCLocale(int category, const char* name) : category_(category), saved_(std::setlocale(category, nullptr)) {
        ok_ = std::setlocale(category, name) != nullptr;
    }
    ~ScopedCLocale() { std::setlocale(category_, saved_.c_str()); }
    bool Ok() const { return ok_; }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    int category_;
    std::string saved_;
    bool ok_ = false;
};

}  // namespace orbtest
