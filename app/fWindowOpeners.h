#pragma once
// The doors between windows: for each kind of window, how to open it (or
// bring the open one to the front). The main window, the report menu and the
// explorer open the windows of tools/ and explorer/ through here, so they
// never include those windows' headers; each window registers its opener
// once at start (RegisterToolWindows in tools/, RegisterExplorerWindows in
// explorer/, called by the program's main).
//
// A door whose window has no opener stays hidden (icons, hot spots, menu
// rows): ask CanOpenWindow before showing one.
//
// Registering (in tools/, at start):
//
//   RegisterSingleWindow<TEaster>(TWindowKind::Easter, [](TEaster* w, const WindowOpenArgs&) {
//       w->Show();
//   });
//
// Opening (anywhere):
//
//   WindowOpenArgs a;
//   a.Caller = QStringLiteral("Main");
//   a.Position = QPoint(Main->Left() + icoReports->Left(), Main->Top() + 48);
//   OpenWindow(TWindowKind::ReportMenu, a);
//
// A test registers fakes inside a ScopedWindowOpeners, which puts the
// registry back as it was when it ends.
#include "SkinForm.h"
#include "fDates.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

enum class TWindowKind {
    // The report menu's rows, in the menu's order.
    LunarVisibility,
    DailyView,
    EclipseList,
    MonthlyPhases,
    FeaturesList,
    LunarFeatures,
    SimilarIllumination,
    LibrationDiagram,
    CrescentVisibility,
    MeteorShowers,
    MoonPositions,
    SunPositions,
    ApoPerigee,
    Easter,
    Equinoxes,
    RssNews,
    NasaNews,
    LunarData,
    Eyepieces,
    FeatureSearch,
    MapMenu,        // the map sub-menu of the report menu's Moon maps row
    UserFeatures,
    // The main window's icons and hot spots.
    ReportMenu,
    WebMenu,
    ShopMenu,
    Explorer,
    EclipseDetails,
    DateInformation,  // right click on a day
    // The explorer's menus and the feature windows.
    FeatureMenu,
    FeatureImages,
    FeatureNotes,
    EyepieceMenu,
    ExplorerPrintMenu,
    LabelSetup,
};
inline constexpr int kWindowKindCount = static_cast<int>(TWindowKind::LabelSetup) + 1;

// The kind's name as code spells it ("LunarVisibility", "ReportMenu").
QString WindowKindName(TWindowKind kind);

// What an opener may need; each kind reads only its own fields.
struct WindowOpenArgs {
    QString Caller;            // form name of the asking window ("Main", "LunarExplorer")
    QPoint Position;           // screen position for menus and windows opened at a place
    DateTimeRec Date{};        // the date shown (date information, rise and set positions, seasons)
    int Index = -1;            // a feature type index (FeatureIdx) or the explorer's row
    QString Type;              // a feature's type
    QString Name;              // a feature's name
    double Latitude = 0.0;     // a feature's place, decimal degrees, north positive
    double Longitude = 0.0;    // decimal degrees, east positive
    TSkinForm* From = nullptr; // the asking window itself (a menu opening its sub-menu)
};

// Opens the window (or brings the open one to the front) and gives it, or
// null when nothing was opened.
using WindowOpener = std::function<TSkinForm*(const WindowOpenArgs&)>;
// Whether the door may be shown for these arguments (for example the map
// sub-menu, which a pole view of the explorer does not offer). Empty: always.
using WindowAvailability = std::function<bool(const WindowOpenArgs&)>;

// Registers (or replaces) the opener of a kind.
void RegisterWindowOpener(TWindowKind kind, WindowOpener opener, WindowAvailability available = {});
void UnregisterWindowOpener(TWindowKind kind);
// True when the kind has an opener and its availability allows these
// arguments.
bool CanOpenWindow(TWindowKind kind, const WindowOpenArgs& args = {});
// Runs the kind's opener; null when it has none, or it is not available
// for these arguments, or it opened nothing.
TSkinForm* OpenWindow(TWindowKind kind, const WindowOpenArgs& args = {});
// The open window of a kind registered with RegisterSingleWindow (null
// when it is closed or the kind keeps no single window).
TSkinForm* OpenedWindow(TWindowKind kind);

// Registers a kind of which at most one window exists: when it is open the
// opener only brings it to the front (IsFormOpen); otherwise it creates it
// (CreateForm<F>, which loads its pictures) and hands it to `display` with
// the arguments, which shows it.
void RegisterSingleWindowOpener(TWindowKind kind, std::function<TSkinForm*()> create,
                                std::function<void(TSkinForm*, const WindowOpenArgs&)> display,
                                WindowAvailability available = {});

// Makes a kind registered with RegisterSingleWindow(Opener) a kept one: its
// window is made once (by MakeKeptWindow, or at its first opening) and
// reused; closing it only hides it, and every opening hands it to the
// kind's display again, which shows it afresh. The classic edition keeps
// the windows it makes at start. False when the kind has no single window.
bool KeepSingleWindow(TWindowKind kind);
// Makes the window of a kept kind now, hidden, unless it lives; gives it
// (null when the kind is not kept or the window refused to open).
TSkinForm* MakeKeptWindow(TWindowKind kind);

template <class F>
void RegisterSingleWindow(TWindowKind kind, std::function<void(F*, const WindowOpenArgs&)> display,
                          WindowAvailability available = {}) {
    RegisterSingleWindowOpener(
        kind, [] { return static_cast<TSkinForm*>(CreateForm<F>()); },
        [display = std::move(display)](TSkinForm* w, const WindowOpenArgs& a) { display(static_cast<F*>(w), a); },
        std::move(available));
}

// Redrawing the open window of a kind when something it shows changed
// elsewhere (the month picker asks the windows of the selected month to
// redraw it): the window registers what its refresh does.
using WindowRefresher = std::function<void(TSkinForm*)>;
void RegisterWindowRefresher(TWindowKind kind, WindowRefresher refresh);
// Runs the kind's refresher on its open window (OpenedWindow); false when
// that window is not open or the kind has no refresher.
bool RefreshOpenedWindow(TWindowKind kind);

// Keeps the registry as it is and restores it at the end of its life (tests
// that register fakes).
class ScopedWindowOpeners {
public:
    ScopedWindowOpeners();
    ~ScopedWindowOpeners();
    // The kinds whose opener or refresher has been registered, replaced or
    // removed since the scope began, by name (the tests' state guard); a
    // kind that had none then and has none now is not among them.
    QStringList ChangedKinds() const;
    ScopedWindowOpeners(const ScopedWindowOpeners&) = delete;
    ScopedWindowOpeners& operator=(const ScopedWindowOpeners&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};
