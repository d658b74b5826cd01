/*
 * Asks Qt for the generic data location and makes the program's folder under it on each call.
 */
#include "UserData.h"

#include <QDir>
#include <QStandardPaths>

QString UserDataFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) return QString();
    const QString folder = base + QStringLiteral("/Orbelline");
    return QDir().mkpath(folder) ? folder : QString();
}
