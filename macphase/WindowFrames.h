// Window frames kept in the user defaults under the window's name, and the
// checks that keep stored sizes and places sane.
#pragma once

#include <QRect>
#include <QSettings>
#include <QString>

namespace tidepost {

// The stored frame (content rectangle) or a null rectangle when none is kept
// or it is damaged (not four whole numbers, an empty or absurd size).
QRect SavedFrame(QSettings& settings, const QString& name);
void SaveFrame(QSettings& settings, const QString& name, const QRect& frame);

// The frame moved, and shrunk where it is larger than the screen, as little
// as needed to lie wholly on the screen.
QRect KeptOnScreen(const QRect& frame, const QRect& screen);

// A number kept in the defaults: `fallback` when it is missing or not a
// finite number, else held to lo..hi.
double StoredNumber(QSettings& settings, const QString& key, double fallback, double lo, double hi);

}  // namespace tidepost
