/*
 * Registers openers for four list windows. The two eclipse windows can also be created ahead of
 * time, and their openers then show that same instance.
 */
#include "DateListWindows.h"

#include "fApoPerigee.h"
#include "fEclipseDetails.h"
#include "fEclipseReport.h"
#include "fMeteors.h"

#include <QPointer>

namespace {

// QPointer turns null when its window is deleted, so a stale address is never reused.
QPointer<TEclipse> g_details;
QPointer<TEclipseReport> g_report;

template <class F>
F* StartWindow(QPointer<F>& w) {
    // The null test must come first, since Released() is called through the pointer; a released
    // window is replaced though still allocated.
    if (!w || w->Released()) w = CreateForm<F>();
    return w;
}

}  // namespace

void CreateEclipseWindows() {
    CreateEclipseDetailsWindow();
    CreateEclipseListWindow();
}

// A repeated call keeps the live window.
void CreateEclipseDetailsWindow() { StartWindow(g_details); }

void CreateEclipseListWindow() { StartWindow(g_report); }

void RegisterDateListWindows() {
    RegisterWindowOpener(TWindowKind::EclipseDetails, [](const WindowOpenArgs&) -> TSkinForm* {
        TEclipse* w = StartWindow(g_details);
        w->Show();
        return w;
    });
    RegisterWindowOpener(TWindowKind::EclipseList, [](const WindowOpenArgs&) -> TSkinForm* {
        TEclipseReport* w = StartWindow(g_report);
        w->Show();
        return w;
    });
    RegisterSingleWindow<TApoPerigee>(TWindowKind::ApoPerigee, [](TApoPerigee* w, const WindowOpenArgs&) { w->Show(); });
    RegisterSingleWindow<TMeteors>(TWindowKind::MeteorShowers, [](TMeteors* w, const WindowOpenArgs&) { w->Show(); });
}
