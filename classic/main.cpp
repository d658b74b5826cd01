// Orbelline Pro, the classic edition: the same program with fewer windows,
// its features in data files and the older explorer.
#include "ClassicWindows.h"
#include "ExplorerWindows.h"
#include "SkinForm.h"
#include "ToolWindows.h"
#include "fConfigData.h"
#include "fMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    // No title is set: the application's title is the program file's name.
    QApplication app(argc, argv);
    RegisterToolWindows();
    RegisterExplorerWindows(MainWindowExplorerContext);
    RegisterClassicWindows();
    TMain* main = CreateForm<TMain>(ClassicMainContext());
    SetMainForm(main);
    if (main->Released()) return 0;
    CreateClassicStartWindows();
    const int rc = ShowAndRun(main);
    DestroyAllForms();
    // What a failed save left unsaved gets its last chance.
    SaveSettingsAtExit();
    return rc;
}
