#pragma once
// What the explorer and the feature windows take from the running program:
// the main window's Moon, time offset and feature types, the explorer's
// flag on the main window, where the features database is and the
// program's folder. The program's start fills it in from its main window
// and hands it to RegisterExplorerWindows (ExplorerWindows.h); a test fills
// in its own.
#include "Database.h"
#include "fGlobeView.h"
#include "fMoonCalcs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct ExplorerContext {
    std::function<MoonDataRec()> MainMoonData;        // the main window's MoonData
    std::function<double()> TimeOffset;               // the main window's TimeOffset, days
    std::function<void(bool)> SetExplorerOpen;        // the main window's ExplorerOpen
    std::function<bool()> MainWindowHasFocus;         // the window that has the focus now is the main window
    std::function<QStringList()> FeatureTypes;        // the main window's feature types, in display order
    QString FeaturesDatabase;                         // path of the features database
    FeaturesAccess FeaturesDatabaseAccess = FeaturesAccess::ReadWrite;  // how the windows open it
    QString AppFolder;                                // the program's folder
    MapAllocator Allocator = DefaultMapAllocator;
};

// The features database the context names, shared with every window that
// has it open (SharedFeaturesConnection).
inline std::shared_ptr<FeaturesConnection> OpenFeaturesDatabase(const ExplorerContext& context) {
    return SharedFeaturesConnection(context.FeaturesDatabase, context.FeaturesDatabaseAccess);
}

// The running program's context, asked afresh for every window made from
// it: the main window and the features database are set up after the
// windows register.
using ExplorerContextSource = std::function<ExplorerContext()>;
