#pragma once
// The explorer's windows register here how the rest of the program opens
// them (fWindowOpeners.h): the explorer itself, the feature windows and the
// explorer's menus, each under its TWindowKind.
//
//   void RegisterExplorerWindows(ExplorerContextSource context) {
//       RegisterSingleWindow<TFeatureImage>(TWindowKind::FeatureImages,
//           [](TFeatureImage* w, const WindowOpenArgs& a) { w->Display(a.Index, a.Type, a.Name); });
//       RegisterSingleWindowMadeBy<TFeaturesDB>(TWindowKind::FeaturesList,
//           [context] { return CreateForm<TFeaturesDB>(context()); },
//           [](TFeaturesDB* w, const WindowOpenArgs& a) { w->Display(a.Index); });
//   }
#include "ExplorerContext.h"
#include "fWindowOpeners.h"

#include <functional>
#include <utility>

// Registers the openers of every window of this folder; the program calls
// it once at start, before the main window is made. The explorer and the
// feature windows are made with what `context` gives when they are made:
// the main window's state, and the features database they read.
void RegisterExplorerWindows(ExplorerContextSource context);

// The running program's context, as the program's start hands it to
// RegisterExplorerWindows: the main window's Moon, time offset, feature
// types and explorer flag, the features database and the program's folder.
ExplorerContext MainWindowExplorerContext();

// As RegisterSingleWindow, the window made by `make` (which hands it what
// it takes from the program) rather than by its default constructor.
template <class F>
void RegisterSingleWindowMadeBy(TWindowKind kind, std::function<F*()> make,
                                std::function<void(F*, const WindowOpenArgs&)> display,
                                WindowAvailability available = {}) {
    RegisterSingleWindowOpener(
        kind, [make = std::move(make)] { return static_cast<TSkinForm*>(make()); },
        [display = std::move(display)](TSkinForm* w, const WindowOpenArgs& a) { display(static_cast<F*>(w), a); },
        std::move(available));
}
