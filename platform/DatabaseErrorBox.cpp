// The database error box, apart from the connection code so that the data
// builder, which compiles Database.cpp on its own, needs no dialogs.
#include "Database.h"
#include "Services.h"

void ShowDatabaseError(QWidget* /*parent*/, const DatabaseError& e) {
    // Through the replaceable services, so tests see the box instead of waiting on it.
    ShowMessageBox(DatabaseErrorText(e), kDatabaseErrorCaption, mbOK, TMsgIcon::Error);
}
