#pragma once
// The tool windows register here how the rest of the program opens them
// (fWindowOpeners.h): the report menu, and every tool window under its
// TWindowKind.
//
//   void RegisterToolWindows() {
//       ...
//       RegisterSingleWindow<TEaster>(TWindowKind::Easter,
//           [](TEaster* w, const WindowOpenArgs&) { w->Show(); });
//   }
#include "fWindowOpeners.h"

// Registers the openers of every window of this folder; the program calls
// it once at start, before the main window is made.
void RegisterToolWindows();

// Makes the tool windows that live for the whole run (the eclipse details
// and the eclipse list), hidden; the program calls it once after the main
// window. Their openers show them (and make them should they be missing).
void CreateStartToolWindows();
