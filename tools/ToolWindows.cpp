#include "ToolWindows.h"

#include "fReportMenu.h"

void RegisterToolWindows() {
    // The report menu is offered to a caller only when it has a row to show.
    RegisterSingleWindow<TReportMenu>(
        TWindowKind::ReportMenu,
        [](TReportMenu* menu, const WindowOpenArgs& a) { menu->Display(a.Position.x(), a.Position.y(), a.Caller); },
        [](const WindowOpenArgs& a) { return !ReportMenuVisibleRows(a.Caller).empty(); });
}
