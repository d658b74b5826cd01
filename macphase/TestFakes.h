// Stand-ins for the clock, the timer and the desktop, for the tests.
#pragma once

#include "DataModel.h"
#include "DesktopMoonController.h"
#include "InformationController.h"
#include "MainAppController.h"
#include "PreferenceController.h"

#include <QCoreApplication>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tidepost::testing {

// Time stands still until a test calls set() or assigns t.
class FakeClock : public Clock {
public:
    QDateTime now() const override { return t; }
    void set(const char* utc) { t = QDateTime::fromString(utc, Qt::ISODateWithMs).toUTC(); }
    QDateTime t;
};

// Nothing fires by itself: a test calls fire() when the wait should be over, and reads the
// requested waits from intervals.
class FakeTimer : public MoonTimer {
public:
    void start(int ms, std::function<void()> fire) override {
        intervals.push_back(ms);
        running = true;
        fire_ = std::move(fire);
    }
    // The callback is kept, so fire() would still run it after a stop.
    void stop() override { running = false; }
    bool active() const override { return running; }
    void fire() {
        // Cleared before the callback runs, so a callback that calls start() again leaves the
        // timer active.
        running = false;
        if (fire_) fire_();
    }
    std::vector<int> intervals;
    bool running = false;

private:
    std::function<void()> fire_;
};

// Opens no windows: each request is counted or listed in order, for tests to compare.
class FakePlatform : public Platform {
public:
    QImage loadPicture(const QString& name) override {
        loads.push_back(name);
        // A name put in missing gives a null image, yet the attempt still shows in loads.
        if (missing.contains(name)) return {};
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::white);
        // All these pictures look alike, so the name travels inside the image and setDockImage can
        // record which one was set.
        image.setText("name", name);
        return image;
    }
    void setDockImage(const QImage& image) override { dockImages.push_back(image.text("name")); }
    void showInformationWindow(InformationController&) override { ++informationShown; }
    void showPreferenceWindow(PreferenceController&) override { ++preferencesShown; }
    void showDesktopMoon(DesktopMoonController& c) override {
        // Connected once per controller pointer; a second connection would run windowWillClose
        // twice for one request.
        ++desktopMoonShown;
        // The window's close comes back as windowWillClose.
        if (!moonsConnected.contains(&c))
            QObject::connect(&c, &DesktopMoonController::closeRequested, &c,
                             [&c] { c.windowWillClose(); });
        moonsConnected.insert(&c);
    }
    void beginRangeAlert(const RangeAlert& alert, InformationController* sheet) override {
        alerts.push_back(alert);
        // Entry i belongs to alerts[i]. No answer is sent back, so a test that needs one must give
        // it to the app controller itself.
        alertSheets.push_back(sheet);
    }
    void showMessage(const QString& text, InformationController* sheet) override {
        messages.push_back(text);
        messageSheets.push_back(sheet);
    }
    void terminate() override { terminated = true; }
    void log(const QString& line) override { logs.push_back(line); }
    QRect screenRect() const override { return QRect(0, 0, 1000, 800); }

    std::vector<QString> loads, dockImages, logs;
    QSet<QString> missing;
    QSet<DesktopMoonController*> moonsConnected;
    std::vector<RangeAlert> alerts;
    std::vector<InformationController*> alertSheets;
    std::vector<QString> messages;
    std::vector<InformationController*> messageSheets;
    int informationShown = 0, preferencesShown = 0, desktopMoonShown = 0;
    bool terminated = false;
};

// A controller with a private defaults file, a fixed clock and zone.
struct AppFixture {
    // The default instant is 14:34:56 in Berlin, which keeps summer time (UTC+2) in June.
    explicit AppFixture(const char* utcNow = "2005-06-15T12:34:56.000Z",
                        const char* zone = "Europe/Berlin")
        : settings(dir.filePath("tidepost.conf"), QSettings::IniFormat), systemZone(zone) {
        clock.set(utcNow);
    }
    // Separate from the constructor so a test can write settings first. A second call destroys the
    // earlier controller, and references to it dangle.
    MainAppController& make() {
        app = std::make_unique<MainAppController>(model, settings, clock, timer, systemZone,
                                                  platform);
        return *app;
    }
    // Objects given to deleteLater() are otherwise deleted only once control returns to the event
    // loop.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The order matters: settings needs the path from dir, and app comes last so that it is
    // destroyed before the objects it was built with.
    QTemporaryDir dir;
    QSettings settings;
    QTimeZone systemZone;
    DataModel model;
    FakeClock clock;
    FakeTimer timer;
    FakePlatform platform;
    std::unique_ptr<MainAppController> app;
};

// The source tree and the folder beside the built programs.
inline QString SourceDir() {
    // An unset or empty variable falls back to the path compiled in.
    const QByteArray env = qgetenv("ORB_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(TIDEPOST_SOURCE_DIR) : QString::fromLocal8Bit(env);
}
inline QString RuntimeDir() {
    const QByteArray env = qgetenv("ORB_RUNTIME_DIR");
    return env.isEmpty() ? QStringLiteral(TIDEPOST_RUNTIME_DIR) : QString::fromLocal8Bit(env);
}

}  // namespace tidepost::testing
