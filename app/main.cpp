// Orbelline Pro: the main program.
#include "SkinForm.h"
#include "fMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orbelline Pro"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orbelline Pro"));
    // The main window first; it is the application's main window. The other
    // windows made at start join here as they are built.
    TMain* main = CreateForm<TMain>();
    SetMainForm(main);
    if (main->Released()) return 0;
    main->Show();
    const int rc = QApplication::exec();
    DestroyAllForms();
    return rc;
}
