// Tidepost: shows the Moon's phase as the application icon in the
// notification area, in an information window and as a floating desktop Moon.
#include "DataModel.h"
#include "DesktopMoon.h"
#include "DesktopMoonController.h"
#include "InformationController.h"
#include "MainAppController.h"
#include "PreferenceController.h"
#include "RangeAlertBox.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace tidepost {
namespace {

// The program's own icon until the first phase picture replaces it: the full
// moon picture, or a plain disc when the pictures are not installed.
QIcon ApplicationIcon(const QImage& fullMoon) {
    if (!fullMoon.isNull()) return QIcon(QPixmap::fromImage(fullMoon));
    QPixmap disc(64, 64);
    disc.fill(Qt::transparent);
    QPainter p(&disc);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(QColor(200, 200, 190));
    p.drawEllipse(QRectF(2, 2, 60, 60));
    return QIcon(disc);
}

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

class MainLoopTimer : public MoonTimer {
public:
    MainLoopTimer() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (fire_) fire_();
        });
    }
    void start(int milliseconds, std::function<void()> fire) override {
        fire_ = std::move(fire);
        timer_.start(milliseconds);
    }
    void stop() override { timer_.stop(); }
    bool active() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

// The desktop side: the icon in the notification area stands for the
// application's icon, a click on it for a click on that icon.
class DesktopPlatform : public Platform {
public:
    explicit DesktopPlatform(QString pictureDir) : pictureDir_(std::move(pictureDir)) {}

    void attach(MainAppController* app) {
        app_ = app;
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            // Without a notification area, closing the last window ends the program.
            QApplication::setQuitOnLastWindowClosed(true);
            return;
        }
        QApplication::setQuitOnLastWindowClosed(false);
        tray_ = std::make_unique<QSystemTrayIcon>();
        tray_->setToolTip("Tidepost");
        menu_ = std::make_unique<QMenu>();
        menu_->addAction("Moon Information", [this] { app_->displayInformationWindow(); });
        menu_->addAction("Preferences...", [this] { app_->displayPreferenceWindow(); });
        menu_->addSeparator();
        menu_->addAction("Quit Tidepost", [this] { terminate(); });
        tray_->setContextMenu(menu_.get());
        QObject::connect(tray_.get(), &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Trigger)
                                 app_->applicationShouldHandleReopen();
                         });
        tray_->setIcon(QApplication::windowIcon());
        tray_->show();
    }

    void closeWindows() {
        for (auto& w : {QPointer<QWidget>(info_), QPointer<QWidget>(prefs_), QPointer<QWidget>(moon_)})
            delete w.data();
    }

    QImage loadPicture(const QString& name) override {
        // Names are made by the program ("northernmoon" or "southernmoon" and a number).
        return QImage(pictureDir_ + u'/' + name + QStringLiteral(".png"));
    }

    void setDockImage(const QImage& image) override {
        const QIcon icon(QPixmap::fromImage(image));
        QApplication::setWindowIcon(icon);
        if (tray_) tray_->setIcon(icon);
    }

    // A window is made anew for each new controller (the one closing may not
    // be deleted yet).
    void showInformationWindow(InformationController& controller) override {
        if (!info_ || infoOwner_ != &controller) {
            info_ = new InformationWindow(controller, *app_);
            infoOwner_ = &controller;
        }
        raise(info_);
    }
    void showPreferenceWindow(PreferenceController& controller) override {
        if (!prefs_ || prefsOwner_ != &controller) {
            prefs_ = new PreferencesWindow(controller, *app_);
            prefsOwner_ = &controller;
        }
        raise(prefs_);
    }
    void showDesktopMoon(DesktopMoonController& controller) override {
        if (!moon_ || moonOwner_ != &controller) {
            moon_ = new DesktopMoon(controller, *app_);
            moonOwner_ = &controller;
            // The floating moon never covers an open alert: shown again,
            // moved or set floating (a reset), the alert comes back in front.
            QObject::connect(&controller, &DesktopMoonController::changed, moon_,
                             [this] { QTimer::singleShot(0, moon_, [this] { alert_.keepInFront(); }); });
        }
        moon_->show();
        alert_.keepInFront();
    }

    void beginRangeAlert(const RangeAlert& alert, InformationController* sheetWindow) override {
        QWidget* window = sheetWindow && infoOwner_ == sheetWindow ? info_.data() : nullptr;
        alert_.open(alert, window, screenRect(),
                    [this](AlertAnswer answer) { app_->dateOutOfRangeSheetHandler(answer); });
    }

    void showMessage(const QString& text, InformationController* sheetWindow) override {
        QWidget* window = sheetWindow && infoOwner_ == sheetWindow ? info_.data() : nullptr;
        OpenMessageBox(text, window, screenRect());
    }

    void terminate() override { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }

    void log(const QString& line) override {
        std::fprintf(stderr, "tidepost: %s\n", line.toLocal8Bit().constData());
    }

    QRect screenRect() const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    }

private:
    static void raise(QWidget* w) {
        w->show();
        w->raise();
        w->activateWindow();
    }

    QString pictureDir_;
    MainAppController* app_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> menu_;
    RangeAlertBox alert_;
    QPointer<InformationWindow> info_;
    QPointer<PreferencesWindow> prefs_;
    QPointer<DesktopMoon> moon_;
    const void* infoOwner_ = nullptr;
    const void* prefsOwner_ = nullptr;
    const void* moonOwner_ = nullptr;
};

}  // namespace
}  // namespace tidepost

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    // The name only: a display name would be added to every window's and
    // alert's title.
    QApplication::setApplicationName("Tidepost");

    // The program's own defaults store: ~/.config/Tidepost/tidepost.conf
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Tidepost", "tidepost");

    tidepost::DataModel model;
    tidepost::SystemClock clock;
    tidepost::MainLoopTimer timer;
    tidepost::DesktopPlatform platform(QCoreApplication::applicationDirPath() +
                                       QStringLiteral("/tidepost_pictures"));
    QApplication::setWindowIcon(tidepost::ApplicationIcon(platform.loadPicture("northernmoon20")));
    tidepost::MainAppController app(model, settings, clock, timer,
                                    QTimeZone::systemTimeZone(), platform);
    platform.attach(&app);
    QTimer::singleShot(0, &app, [&app] { app.applicationDidFinishLaunching(); });
    const int rc = QApplication::exec();
    platform.closeWindows();
    return rc;
}
