/*
 * Ties the explorer's windows to the program's window openers. One function gathers what these
 * windows need from the main window into a context of callbacks and settings; the other registers,
 * for each window kind, how its form is made, how the open arguments reach it and, for two kinds,
 * a test of whether it may open. The forms therefore take main-window data through the context
 * source they are given, and another source can stand in for the main window.
 */
#include "ExplorerWindows.h"

#include "fEyepieces.h"
#include "fExplorerPrintMenu.h"
#include "fEyepieceMenu.h"
#include "fFeatureEdit.h"
#include "fFeatureImage.h"
#include "fFeatureMenu.h"
#include "fFeatureNotes.h"
#include "fFeatures.h"
#include "fFeatureSearch.h"
#include "fFeaturesDB.h"
#include "fGlobe.h"
#include "fLabelSetup.h"
#include "fMain.h"
#include "fMapMenu.h"

#include <QApplication>

namespace {

// Looks the explorer up by form name on each call and keeps no pointer that could outlive the
// window. The result is null both when no form has that name and when the form found is of another
// class. The map menu and feature search depend on this name matching.
TLunarExplorer* OpenExplorer() { return dynamic_cast<TLunarExplorer*>(FindForm(QStringLiteral("LunarExplorer"))); }

}  // namespace

// The callbacks test Main when they are called, not when the context is built, so a context made
// before the main window exists picks it up later. Without it they give defaults, such as a time
// offset of 0.0.
ExplorerContext MainWindowExplorerContext() {
    ExplorerContext c;
    c.MainMoonData = [] { return Main ? Main->State.MoonData : MoonDataRec{}; };
    c.TimeOffset = [] { return Main ? Main->State.TimeOffset : 0.0; };
    c.SetExplorerOpen = [](bool open) {
        if (Main) Main->State.ExplorerOpen = open;
    };
    c.MainWindowHasFocus = [] {
        // With no active window this must be false. Without the null test, a null active window
        // would equal a null MainForm() and count as focus.
        const QWidget* active = QApplication::activeWindow();
        return active != nullptr && active == MainForm();
    };
    c.FeatureTypes = [] { return Main && Main->cmbDatafiles ? Main->cmbDatafiles->Items() : QStringList(); };
    c.FeaturesDatabase = FeaturesConnectionString;
    // Derived from the same connection string as the line above, so the two must change together.
    c.FeaturesDatabaseAccess = FeaturesAccessOf(FeaturesConnectionString);
    c.AppFolder = AppDir;
    return c;
}

// Each maker holds its own copy of the source, which outlasts this call, and asks it for a context
// whenever it makes a form. Anything the source captures must live as long as the registrations
// can be used.
void RegisterExplorerWindows(ExplorerContextSource context) {
    // The explorer: one window, brought to the front when it is open.
    RegisterSingleWindowMadeBy<TLunarExplorer>(
        TWindowKind::Explorer, [context] { return CreateForm<TLunarExplorer>(context()); },
        [](TLunarExplorer* w, const WindowOpenArgs&) { w->Show(); });
    // The feature windows.
    RegisterSingleWindowMadeBy<TFeaturesDB>(
        TWindowKind::FeaturesList, [context] { return CreateForm<TFeaturesDB>(context()); },
        [](TFeaturesDB* w, const WindowOpenArgs& a) { w->Display(a.Index); });
    RegisterSingleWindowMadeBy<TFeatures>(
        TWindowKind::LunarFeatures, [context] { return CreateForm<TFeatures>(context()); },
        [](TFeatures* w, const WindowOpenArgs& a) { w->Display(a.Index); });
    // The argument order differs between windows: type, name, index here, but index, type, name
    // for the images and notes.
    RegisterSingleWindow<TFeatureMenu>(TWindowKind::FeatureMenu, [](TFeatureMenu* w, const WindowOpenArgs& a) {
        w->Display(a.Position.x(), a.Position.y(), a.Type, a.Name, a.Index, a.Latitude, a.Longitude);
    });
    RegisterSingleWindowMadeBy<TFeatureImage>(
        TWindowKind::FeatureImages, [context] { return CreateForm<TFeatureImage>(context()); },
        [](TFeatureImage* w, const WindowOpenArgs& a) { w->Display(a.Index, a.Type, a.Name); });
    RegisterSingleWindowMadeBy<TFeatureNotes>(
        TWindowKind::FeatureNotes, [context] { return CreateForm<TFeatureNotes>(context()); },
        [](TFeatureNotes* w, const WindowOpenArgs& a) { w->Display(a.Index, a.Type, a.Name); });
    RegisterSingleWindowMadeBy<TFeatureEdit>(
        TWindowKind::UserFeatures, [context] { return CreateForm<TFeatureEdit>(context()); },
        [](TFeatureEdit* w, const WindowOpenArgs&) { w->Show(); });
    RegisterSingleWindowMadeBy<TEyepieces>(
        TWindowKind::Eyepieces, [context] { return CreateForm<TEyepieces>(context()); },
        [](TEyepieces* w, const WindowOpenArgs&) { w->Show(); });
    // The explorer's label settings, modal over the explorer.
    RegisterSingleWindow<TLabelSetup>(TWindowKind::LabelSetup, [](TLabelSetup* w, const WindowOpenArgs& a) {
        // Placement comes first because a modal show does not return until the window is closed.
        w->PlaceOver(a.From);
        w->ShowModal();
    });
    // The report menu's map sub-menu: only beside an open explorer that
    // shows a hemisphere (the pole maps have no alternates).
    RegisterSingleWindow<TMapMenu>(
        TWindowKind::MapMenu, [](TMapMenu* w, const WindowOpenArgs& a) { w->Display(a.Position.x(), a.Position.y()); },
        [](const WindowOpenArgs&) {
            // The null test must precede the scene test, which reads through the pointer.
            const TLunarExplorer* e = OpenExplorer();
            return e != nullptr && !e->Scene.PoleViewShown;
        });
    // The explorer's print menu.
    RegisterSingleWindow<TExplorerPrintMenu>(TWindowKind::ExplorerPrintMenu,
                                             [](TExplorerPrintMenu* w, const WindowOpenArgs& a) {
                                                 w->Display(a.Position.x(), a.Position.y(),
                                                            dynamic_cast<TLunarExplorer*>(a.From));
                                             });
    // The feature search, beside an open explorer.
    RegisterSingleWindow<TFeatureSearch>(
        TWindowKind::FeatureSearch, [](TFeatureSearch* w, const WindowOpenArgs&) { w->Show(); },
        [](const WindowOpenArgs&) { return OpenExplorer() != nullptr; });
    // The explorer's right-click menu over its globe.
    RegisterSingleWindow<TEyepieceMenu>(TWindowKind::EyepieceMenu, [](TEyepieceMenu* w, const WindowOpenArgs& a) {
        // The cast gives null when the opener is not an explorer, and Display receives that null.
        w->Display(a.Position, dynamic_cast<TLunarExplorer*>(a.From));
    });
}
