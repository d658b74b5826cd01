// Orbelline Pro: the main program.
#include "ExplorerWindows.h"
#include "SkinForm.h"
#include "ToolWindows.h"
#include "fConfigData.h"
#include "fMain.h"
#include "fPrintOptions.h"
#include "fTimesList.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The name only: a display name would be added to every window's and
    // box's title, which already names the program where it should.
    QApplication::setApplicationName(QStringLiteral("Orbelline Pro"));
    // How the main window and the menus open the windows of tools/ and
    // explorer/; before the main window, which shows only doors that open.
    RegisterToolWindows();
    RegisterExplorerWindows(MainWindowExplorerContext);
    // The main window first; it is the application's main window. Then the
    // windows made at start and reused: the ephemeris table, the print
    // options, the eclipse details and the eclipse list.
    TMain* main = CreateForm<TMain>();
    SetMainForm(main);
    if (main->Released()) return 0;
    TimesList();
    PrintOptions();
    CreateStartToolWindows();
    const int rc = ShowAndRun(main);
    DestroyAllForms();
    // What a failed save left unsaved gets its last chance.
    SaveSettingsAtExit();
    return rc;
}
