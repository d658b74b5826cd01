/*
 * Keeps a process-wide table, indexed by window kind, of functions that open, make and refresh
 * windows, so callers need only the kind. Opening goes through an availability check and then runs
 * the registered function; for single windows that function also tracks the window in a guarded
 * pointer shared with the table entry. A kind can then be switched to a kept window, which
 * replaces only its opening function. Each registration or removal stamps a new version number,
 * from which ScopedWindowOpeners works out what changed before it restores its copies.
 */
#include "fWindowOpeners.h"

#include "fGlobals.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <utility>

namespace {

// Single and Create are filled only by RegisterSingleWindowOpener; a plain opener leaves them
// empty, which is how OpenedWindow and KeepSingleWindow recognise kinds they cannot serve.
struct Entry {
    WindowOpener Open;
    WindowAvailability Available;
    // The window a single-window opener made (null when it is closed).
    std::shared_ptr<QPointer<TSkinForm>> Single;
    // How a single window is made and shown (KeepSingleWindow reuses them).
    std::function<TSkinForm*()> Create;
    std::function<void(TSkinForm*, const WindowOpenArgs&)> Display;
    // Set by KeepSingleWindow and required by MakeKeptWindow. Registering the kind again clears
    // it.
    bool Kept = false;
    // Set afresh by every change of the entry (ScopedWindowOpeners::ChangedKinds).
    std::uint64_t Version = 0;
};

using Registry = std::array<Entry, kWindowKindCount>;

// Numbers start at 1, so 0 marks a slot that was never changed. Openers and refreshers draw from
// the same counter and no number is given twice; this stands in for comparing the functions, since
// two std::function objects cannot be compared.
std::uint64_t NextVersion() {
    static std::uint64_t last = 0;
    return ++last;
}

// Built on first use, so a registration made during static initialisation already finds the table.
Registry& Openers() {
    static Registry* r = new Registry;  // never destroyed: openers may outlive static objects
    return *r;
}

bool InRange(TWindowKind kind) {
    const int i = static_cast<int>(kind);
    return i >= 0 && i < kWindowKindCount;
}

// Null for a value outside the enum. The pointer itself stays valid because the array never moves,
// but a registration or a scope's end overwrites what it points to.
Entry* Find(TWindowKind kind) { return InRange(kind) ? &Openers()[static_cast<int>(kind)] : nullptr; }

struct Refreshers {
    std::array<WindowRefresher, kWindowKindCount> Refresh;
    std::array<std::uint64_t, kWindowKindCount> Version{};
};

Refreshers& RefresherList() {
    static Refreshers* r = new Refreshers;  // never destroyed, as the openers
    return *r;
}

// Indexed by the enum's value, so the order must be that of TWindowKind. A name left out would
// still compile, shifting the later names and leaving a null pointer at the end.
constexpr const char* kNames[kWindowKindCount] = {
    "LunarVisibility", "DailyView",    "EclipseList",    "MonthlyPhases",  "FeaturesList",      "LunarFeatures",
    "SimilarIllumination", "LibrationDiagram", "CrescentVisibility", "MeteorShowers", "MoonPositions",
    "SunPositions",    "ApoPerigee",   "Easter",         "Equinoxes",      "RssNews",           "NasaNews",
    "LunarData",       "Eyepieces",    "FeatureSearch",  "MapMenu",        "UserFeatures",      "ReportMenu",
    "WebMenu",         "ShopMenu",     "Explorer",       "EclipseDetails", "DateInformation",   "FeatureMenu",
    "FeatureImages",   "FeatureNotes", "EyepieceMenu",   "ExplorerPrintMenu", "LabelSetup",
};

}  // namespace

// Copied entries share their Single pointer with the live ones, so a restored entry still knows a
// window opened during the scope by the same opener.
struct ScopedWindowOpeners::Saved {
    Registry Openers;
    Refreshers Refresh;
};

QString WindowKindName(TWindowKind kind) {
    return InRange(kind) ? QString::fromLatin1(kNames[static_cast<int>(kind)]) : QString();
}

void RegisterWindowOpener(TWindowKind kind, WindowOpener opener, WindowAvailability available) {
    // The whole entry is replaced, so a former single window is no longer tracked and OpenedWindow
    // gives null for the kind.
    if (Entry* e = Find(kind))
        *e = Entry{std::move(opener), std::move(available), nullptr, {}, {}, false, NextVersion()};
}

void UnregisterWindowOpener(TWindowKind kind) {
    if (Entry* e = Find(kind)) *e = Entry{.Version = NextVersion()};
}

bool CanOpenWindow(TWindowKind kind, const WindowOpenArgs& args) {
    const Entry* e = Find(kind);
    return e && e->Open && (!e->Available || e->Available(args));
}

TSkinForm* OpenWindow(TWindowKind kind, const WindowOpenArgs& args) {
    // Also guarantees that Find below is not null and that the opener is not empty.
    if (!CanOpenWindow(kind, args)) return nullptr;
    // A copy: the opener may replace its own registration.
    const WindowOpener open = Find(kind)->Open;
    return open(args);
}

// Checks that the window exists and is not released, not that it is visible, so a kept window that
// is merely hidden can be returned too.
TSkinForm* OpenedWindow(TWindowKind kind) {
    const Entry* e = Find(kind);
    if (!e || !e->Single) return nullptr;
    TSkinForm* w = e->Single->data();
    return w && !w->Released() ? w : nullptr;
}

void RegisterSingleWindowOpener(TWindowKind kind, std::function<TSkinForm*()> create,
                                std::function<void(TSkinForm*, const WindowOpenArgs&)> display,
                                WindowAvailability available) {
    Entry* e = Find(kind);
    if (!e) return;
    // Shared between the opening function and the entry: what the function stores on opening is
    // what OpenedWindow reads. Being a QPointer, it becomes null when the window is destroyed.
    auto single = std::make_shared<QPointer<TSkinForm>>();
    WindowOpener open = [single, create, display](const WindowOpenArgs& a) -> TSkinForm* {
        if (IsFormOpen(single->data())) return single->data();
        TSkinForm* w = create();
        *single = w;
        // A window that refused to open (missing skin) has released itself.
        if (!w || w->Released()) return nullptr;
        if (display) display(w, a);
        // The display function may close or destroy the window. The guarded pointer is tested
        // first, so `w` is not used once the object is gone.
        return *single && !w->Released() ? w : nullptr;
    };
    *e = Entry{std::move(open),    std::move(available), std::move(single), std::move(create),
               std::move(display), false,                NextVersion()};
}

namespace {

// The kept window of a kind, made (hidden, closing only hides it) unless it
// lives.
TSkinForm* MakeKept(const std::shared_ptr<QPointer<TSkinForm>>& single, const std::function<TSkinForm*()>& create) {
    // Asks whether the window lives, not whether it is open, so a hidden one is reused instead of
    // being made a second time.
    if (IsLiveForm(single->data())) return single->data();
    TSkinForm* w = create();
    *single = w;
    if (!w || w->Released()) return nullptr;
    w->SetCloseAction(caHide);
    return w;
}

}  // namespace

bool KeepSingleWindow(TWindowKind kind) {
    Entry* e = Find(kind);
    if (!e || !e->Single || !e->Create) return false;
    // Captures the entry's existing Single, so a window opened before the switch stays known.
    // Unlike the first opening function, this one runs display on every opening, even for a window
    // that already exists.
    WindowOpener open = [single = e->Single, create = e->Create,
                         display = e->Display](const WindowOpenArgs& a) -> TSkinForm* {
        TSkinForm* w = MakeKept(single, create);
        if (!w) return nullptr;
        if (display) display(w, a);
        return *single && !w->Released() ? w : nullptr;
    };
    // Only the opening function changes; the availability check given at registration still
    // applies.
    e->Open = std::move(open);
    e->Kept = true;
    e->Version = NextVersion();
    return true;
}

TSkinForm* MakeKeptWindow(TWindowKind kind) {
    Entry* e = Find(kind);
    // Kept is set only after Single and Create were found present, so both can be used without
    // another check.
    if (!e || !e->Kept) return nullptr;
    return MakeKept(e->Single, e->Create);
}

// Passing an empty function removes the refresher, and RefreshOpenedWindow then returns false for
// the kind.
void RegisterWindowRefresher(TWindowKind kind, WindowRefresher refresh) {
    if (!InRange(kind)) return;
    RefresherList().Refresh[static_cast<std::size_t>(kind)] = std::move(refresh);
    RefresherList().Version[static_cast<std::size_t>(kind)] = NextVersion();
}

bool RefreshOpenedWindow(TWindowKind kind) {
    if (!InRange(kind)) return false;
    // A copy: the refresh may replace its own registration.
    const WindowRefresher refresh = RefresherList().Refresh[static_cast<std::size_t>(kind)];
    TSkinForm* w = OpenedWindow(kind);
    if (!refresh || !w) return false;
    refresh(w);
    return true;
}

ScopedWindowOpeners::ScopedWindowOpeners()
    : saved_(std::make_unique<Saved>(Saved{Openers(), RefresherList()})) {}

ScopedWindowOpeners::~ScopedWindowOpeners() {
    // Puts the old version numbers back too. The counter itself is not rewound, so later changes
    // still get numbers not used before.
    Openers() = saved_->Openers;
    RefresherList() = saved_->Refresh;
}

// Compares versions, so registering the same function again counts as a change. A kind that was
// empty, got a fake and was unregistered has a new version but no opener on either side, and is
// left out.
QStringList ScopedWindowOpeners::ChangedKinds() const {
    QStringList kinds;
    for (int i = 0; i < kWindowKindCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const Entry &now = Openers()[k], &was = saved_->Openers[k];
        // A kind without an opener before and after is as it was.
        const bool opener = now.Version != was.Version && (now.Open || was.Open);
        const bool refresher = RefresherList().Version[k] != saved_->Refresh.Version[k] &&
                               (RefresherList().Refresh[k] || saved_->Refresh.Refresh[k]);
        if (opener || refresher) kinds << QString::fromLatin1(kNames[i]);
    }
    return kinds;
}
