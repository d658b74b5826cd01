// Window frames kept in the user defaults under the window's name.
#pragma once

#include <QRect>
#include <QSettings>
#include <QString>

namespace tidepost {

// The stored frame (content rectangle) or a null rectangle when none is kept.
QRect SavedFrame(QSettings& settings, const QString& name);
void SaveFrame(QSettings& settings, const QString& name, const QRect& frame);

}  // namespace tidepost
