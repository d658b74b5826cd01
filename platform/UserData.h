#pragma once
// The user's own data folder: $XDG_DATA_HOME/Orbelline (~/.local/share/
// Orbelline when XDG_DATA_HOME is unset). Files the program fetches or the
// user makes live here, never beside the program, so they survive a rebuild
// or an upgrade and the program's folder may be read-only.
#include <QString>

// The folder, created when missing; empty when it cannot be made.
QString UserDataFolder();
