/*
 * Fits the main program's windows to the classic edition. Registration drops the openers of the
 * kinds this edition lacks, then puts its own feature windows, explorer and shop link under the
 * shared window kinds. The adapted context carries the explorer tick, which finds its window again
 * through the same kind it was registered under.
 */
#include "ClassicWindows.h"

#include "DateListWindows.h"
#include "ExplorerWindows.h"
#include "Services.h"
#include "fClassicExplorer.h"
#include "fClassicFeatureWindows.h"
#include "fConfiguration.h"
#include "fFeatureFiles.h"
#include "fPrintOptions.h"
#include "fShopMenu.h"
#include "fTimesList.h"

#include <QApplication>

// Rows without a Url are skipped, so the order of ShopMenuRows decides the page; with no Url in
// the table the result is a null string.
QString ClassicShopPage() {
    for (const MenuLinkRow& r : ShopMenuRows)
        if (r.Url) return QString::fromLatin1(r.Url);  // the store's front page
    return QString();
}

void RegisterClassicWindows() {
    for (TWindowKind kind : kClassicMissingWindows) UnregisterWindowOpener(kind);
    // The feature windows reading the data files.
    RegisterSingleWindowMadeBy<TClassicFeaturesDB>(
        TWindowKind::FeaturesList, [] { return CreateForm<TClassicFeaturesDB>(MainWindowExplorerContext()); },
        [](TClassicFeaturesDB* w, const WindowOpenArgs& a) { w->Display(a.Index); });
    RegisterSingleWindowMadeBy<TClassicFeatures>(
        TWindowKind::LunarFeatures, [] { return CreateForm<TClassicFeatures>(MainWindowExplorerContext()); },
        [](TClassicFeatures* w, const WindowOpenArgs& a) { w->Display(a.Index); });
    for (TWindowKind kind : kClassicKeptWindows) KeepSingleWindow(kind);
    // The shop is a web page here, not a form, so the opener has no window to hand back and
    // returns null.
    RegisterWindowOpener(TWindowKind::ShopMenu, [](const WindowOpenArgs&) -> TSkinForm* {
        Services().OpenUrl(ClassicShopPage());
        return nullptr;
    });
    // The classic explorer in place of the main program's.
    RegisterSingleWindowMadeBy<TClassicExplorer>(
        TWindowKind::Explorer, [] { return CreateForm<TClassicExplorer>(MainWindowExplorerContext()); },
        [](TClassicExplorer* w, const WindowOpenArgs&) { w->Show(); });
}

void CreateClassicStartWindows() {
    TimesList();
    MakeKeptConfiguration(MainConfigurationHost());
    MakeKeptWindow(TWindowKind::WebMenu);
    CreateEclipseDetailsWindow();
    PrintOptions();
    MakeKeptWindow(TWindowKind::DateInformation);
    MakeKeptWindow(TWindowKind::Equinoxes);
    CreateEclipseListWindow();
    MakeKeptWindow(TWindowKind::FeaturesList);
    MakeKeptWindow(TWindowKind::LibrationDiagram);
}

// The context is taken by value: the caller's own stays unchanged, and fields not set here pass
// through as given.
MainContext ClassicMainContext(MainContext context) {
    context.Edition = TEdition::Classic;
    context.ExplorerTick = ClassicExplorerTick;
    context.FeatureSetFiles = FeatureDataFileNames;
    return context;
}

// The cast gives null when the open window is not a classic explorer, and the tick then does
// nothing.
void ClassicExplorerTick(const MoonDataRec& moon) {
    if (auto* explorer = dynamic_cast<TClassicExplorer*>(OpenedWindow(TWindowKind::Explorer)))
        explorer->LiveTerminatorUpdate(moon);
}
