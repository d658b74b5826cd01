// The date-range alert as a box of its own on the desktop.
#pragma once

#include "Platform.h"

#include <QMessageBox>
#include <QPointer>
#include <QRect>

#include <functional>

namespace tidepost {

// Where a box of the given size stands: centred over its window, or over
// the screen without one, and kept on the screen.
QRect CentredFrame(const QSize& size, const QRect& window, const QRect& screen);

// A message with one OK button, opened without waiting: modal for its window
// and centred over it (over the screen without one). Gives the box, which
// deletes itself when closed.
QMessageBox* OpenMessageBox(const QString& text, QWidget* window, const QRect& screen);

class RangeAlertBox {
public:
    // Opens the alert without waiting: above every other window (the
    // floating desktop moon included), modal for its window when it has one
    // and centred over it, else centred over the screen. The answer comes
    // back once, when a button is pressed.
    void open(const RangeAlert& alert, QWidget* window, const QRect& screen,
              std::function<void(AlertAnswer)> answered);
    // Puts an open alert back in front of a floating window shown or moved
    // over it since (the desktop moon after a reset).
    void keepInFront();
    QMessageBox* box() const { return box_; }

private:
    QPointer<QMessageBox> box_;
};

}  // namespace tidepost
