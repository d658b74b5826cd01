#include "ExplorerWindows.h"

void RegisterExplorerWindows() {
    // The explorer and the feature windows register here as they are built.
}
