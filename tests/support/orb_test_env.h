#pragma once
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

}  // namespace orbtest
