#pragma once
// The classic edition's windows: which of the program's windows it has, how
// they open, and the windows it makes at start.
//
//   RegisterToolWindows();
//   RegisterExplorerWindows(MainWindowExplorerContext);
//   RegisterClassicWindows();         // after both: it takes away and changes
//   ... create the main window with ClassicMainContext(context) ...
//   CreateClassicStartWindows();      // the windows made at start, in order
#include "fMain.h"
#include "fWindowOpeners.h"

#include <array>

// The windows of the main program the classic edition does not have.
inline constexpr std::array<TWindowKind, 16> kClassicMissingWindows = {
    TWindowKind::SimilarIllumination, TWindowKind::CrescentVisibility, TWindowKind::MeteorShowers,
    TWindowKind::MoonPositions,       TWindowKind::SunPositions,       TWindowKind::RssNews,
    TWindowKind::NasaNews,            TWindowKind::Eyepieces,          TWindowKind::FeatureSearch,
    TWindowKind::MapMenu,             TWindowKind::UserFeatures,       TWindowKind::FeatureMenu,
    TWindowKind::FeatureImages,       TWindowKind::FeatureNotes,       TWindowKind::EyepieceMenu,
    TWindowKind::ExplorerPrintMenu,
};

// The windows the classic edition makes at start and keeps (closing only
// hides them), besides the ephemeris table, the configuration, the print
// options and the eclipse windows (which every edition makes at start).
inline constexpr std::array<TWindowKind, 5> kClassicKeptWindows = {
    TWindowKind::WebMenu, TWindowKind::DateInformation, TWindowKind::Equinoxes, TWindowKind::FeaturesList,
    TWindowKind::LibrationDiagram,
};

// The shop icon's page (the classic edition has no shop menu).
QString ClassicShopPage();

// Changes the registered openers into the classic edition's: the missing
// windows unregistered, the kept ones kept, the shop icon opening the shop
// page, the explorer the classic one (fClassicExplorer.h), the features list
// and rise and set windows reading the data files
// (fClassicFeatureWindows.h); these three made with
// MainWindowExplorerContext (ExplorerWindows.h). Run once after
// RegisterToolWindows and RegisterExplorerWindows.
void RegisterClassicWindows();

// Makes the windows of the classic start, hidden, in order: the ephemeris
// table, the configuration, the web menu, the eclipse details, the print
// options, the date information, the equinoxes, the eclipse list, the
// features list and the libration diagram (a window not built into the
// program is left out).
void CreateClassicStartWindows();

// The main window's context for the classic edition: the edition, its
// feature sets from the data files of AppDir/Data (FeatureDataFileNames), and
// each tick the open explorer's terminator list renewed from the live Moon
// (ClassicExplorerTick).
MainContext ClassicMainContext(MainContext context = MainContext());
void ClassicExplorerTick(const MoonDataRec& moon);
