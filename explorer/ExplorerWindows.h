#pragma once
// The explorer's windows register here how the rest of the program opens
// them (fWindowOpeners.h): the explorer itself, the feature windows and the
// explorer's menus, each under its TWindowKind.
//
//   void RegisterExplorerWindows() {
//       RegisterSingleWindow<TFeaturesDB>(TWindowKind::FeaturesList,
//           [](TFeaturesDB* w, const WindowOpenArgs& a) { w->Display(a.Index); });
//   }
#include "fWindowOpeners.h"

// Registers the openers of every window of this folder; the program calls
// it once at start, before the main window is made.
void RegisterExplorerWindows();
