#pragma once
// Mouse, key and wheel events sent straight to a widget, and waiting for
// the event loop: what the window tests do in place of a user.
#include "orb_test_env.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <memory>

namespace orbtest {

inline void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint pos) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A press and a release of the button at pos (widget coordinates).
inline void Click(QWidget* w, Qt::MouseButton b, QPoint pos) {
    SendMouse(w, QEvent::MouseButtonPress, b, pos);
    SendMouse(w, QEvent::MouseButtonRelease, b, pos);
}

// A left double click as the platform delivers it: press, release, the
// second press as a double click, release.
inline void DoubleClick(QWidget* w, QPoint pos) {
    Click(w, Qt::LeftButton, pos);
    SendMouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, pos);
    SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, pos);
}

inline void MoveMouse(QWidget* w, QPoint pos) {
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// One notch of the wheel (delta 120 away from the user, -120 towards).
inline void Wheel(QWidget* w, QPoint pos, int delta) {
    QWheelEvent e(QPointF(pos), w->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

inline void Type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &e);
    }
}

inline void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(w, &e);
}

// Deletes the windows and objects whose release is pending.
inline void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Runs the event loop until done() holds or ms milliseconds have passed;
// gives done()'s last answer.
inline bool WaitFor(const std::function<bool()>& done, int ms = kLongWaitMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        FlushDeletes();
        if (done()) return true;
        if (t.elapsed() > ms) return done();
        QThread::msleep(5);
    }
}

// Handles every event due now: runs the loop until a timer of its own,
// started after them, has fired. For checking that nothing more follows
// without waiting a fixed time.
inline void HandleDueEvents() {
    bool done = false;
    QTimer::singleShot(0, [&done] { done = true; });
    WaitFor([&done] { return done; });
}

// Runs act once on the modal window (a message box, a dialog, a modal form)
// as soon as one shows, from inside that window's own event loop: the test
// acts as the user before answering it. Polls until ms milliseconds have
// passed; the watch ends when the returned timer is destroyed.
inline std::unique_ptr<QTimer> WhenModalShows(std::function<void(QWidget* modal)> act, int ms = 30000) {
    auto timer = std::make_unique<QTimer>();
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, t, [t, started, act = std::move(act), ms] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            t->stop();
            act(modal);
        } else if (started->elapsed() > ms) {
            t->stop();
        }
    });
    t->start(5);
    return timer;
}

}  // namespace orbtest
