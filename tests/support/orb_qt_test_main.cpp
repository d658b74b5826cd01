// Shared main for tests that need Qt widgets, pictures or fonts: the same
// isolation as the plain main, then one QApplication on the offscreen
// platform for the whole run. Besides the process's state, the state guard
// (orb_state_guard.h) watches what the application object keeps for every
// test: the default locale, the application's name, the open windows, the
// override cursor and whether closing the last window quits.
#include "orb_state_guard.h"
#include "orb_test_env.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Windows = std::vector<QPointer<QWidget>>;

// The top-level widgets once the releases already asked for are done (the
// next turn of any event loop would do them).
Windows LiveWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Windows live;
    for (QWidget* w : QApplication::topLevelWidgets()) live.emplace_back(w);
    return live;
}

Windows NewWindows(const Windows& was) {
    Windows added;
    for (const QPointer<QWidget>& w : LiveWindows()) {
        bool old = false;
        for (const QPointer<QWidget>& o : was) old = old || o == w;
        if (!old) added.push_back(w);
    }
    return added;
}

std::string Describe(QWidget* w) {
    std::string s = w->metaObject()->className();
    if (!w->objectName().isEmpty()) s += " \"" + w->objectName().toStdString() + "\"";
    if (!w->windowTitle().isEmpty()) s += " titled \"" + w->windowTitle().toStdString() + "\"";
    return s + (w->isVisible() ? " (shown)" : " (hidden)");
}

// -1: no override cursor.
int OverrideCursorShape() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? int(c->shape()) : -1;
}

void WatchApplicationState() {
    // Watches added last are checked first: the windows before the globals
    // their code reads.
    orbtest::WatchValue<QLocale>(
        "the default QLocale", [] { return QLocale(); }, [](const QLocale& l) { QLocale::setDefault(l); },
        [](const QLocale& l) { return l.name().toStdString(); });
    orbtest::WatchValue<QString>(
        "the application's name", [] { return QCoreApplication::applicationName(); },
        [](const QString& n) { QCoreApplication::setApplicationName(n); },
        [](const QString& n) { return n.toStdString(); });
    orbtest::WatchValue<bool>(
        "QGuiApplication::quitOnLastWindowClosed", [] { return QGuiApplication::quitOnLastWindowClosed(); },
        [](const bool& q) { QGuiApplication::setQuitOnLastWindowClosed(q); });
    orbtest::WatchValue<int>(
        "the override cursor", [] { return OverrideCursorShape(); },
        [](const int& shape) {
            for (int i = 0; i < 64 && OverrideCursorShape() != shape && QGuiApplication::overrideCursor(); ++i)
                QGuiApplication::restoreOverrideCursor();
        });
    orbtest::AddStateWatch("the open windows", [] {
        auto saved = std::make_shared<const Windows>(LiveWindows());
        return orbtest::StateSnapshot{[saved] {
                                          std::string out;
                                          for (const QPointer<QWidget>& w : NewWindows(*saved))
                                              out += (out.empty() ? "" : ", ") + Describe(w);
                                          return out;
                                      },
                                      [saved] {
                                          for (const QPointer<QWidget>& w : NewWindows(*saved)) delete w.data();
                                          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                                      }};
    });
}

}  // namespace

int main(int argc, char** argv) {
    orbtest::IsolateEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    orbtest::InstallStateGuard();
    WatchApplicationState();
    const int rc = RUN_ALL_TESTS();
    orbtest::RemoveIsolatedHome();
    return rc;
}
