#include "ExplorerWindows.h"

#include "fGlobe.h"

void RegisterExplorerWindows() {
    // The explorer: one window, brought to the front when it is open.
    RegisterSingleWindow<TLunarExplorer>(TWindowKind::Explorer, [](TLunarExplorer* w, const WindowOpenArgs&) {
        w->Show();
    });
}
