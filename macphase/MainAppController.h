// The phase-display program's application object: user defaults, the minute
// timer, the date shown (now or a custom date), the display texts and the
// phase picture handed to the notification-area icon, the information window
// and the desktop moon. The clock, the timer and everything the desktop does
// come in through small interfaces so that the controller runs without a screen.
#pragma once

#include "DataModel.h"
#include "DesktopMoonController.h"
#include "InformationController.h"
#include "Platform.h"
#include "PreferenceController.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QTimeZone>

#include <functional>

namespace tidepost {

// The current instant (UTC, with milliseconds).
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// A one-shot timer on the main loop.
class MoonTimer {
public:
    virtual ~MoonTimer() = default;
    virtual void start(int milliseconds, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;  // started and neither fired nor stopped
};

// Text of the alert shown when the date to display lies outside the tables.
RangeAlert DateRangeAlert();

// The application object; it fills in what each window's controller asks of
// it (InformationHost, PreferenceHost, DesktopMoonHost).
class MainAppController : public QObject,
                          public InformationHost,
                          public PreferenceHost,
                          public DesktopMoonHost {
    Q_OBJECT
public:
    // Reads and completes the user defaults (the application's init).
    MainAppController(const DataModel& model, QSettings& settings, Clock& clock, MoonTimer& timer,
                      QTimeZone systemZone, Platform& platform);
    ~MainAppController() override;

    void applicationDidFinishLaunching();
    bool applicationShouldHandleReopen();  // a click on the application icon

    void displayInformationWindow();
    void displayPreferenceWindow() override;
    void displayDesktopMoon() override;
    void closeDesktopMoon() override;
    void setInformationWindowClosed() override;
    void setPreferenceWindowClosed() override;
    void setDesktopMoonClosed() override;

    void setMoonTimer() override;
    void clearMoonTimer() override;
    int secondsUntilNextMinute() const;
    void mainMoonEvent();
    bool testDateIsInRange() const override;  // the date being shown lies within the tables
    bool clockIsInRange() const;
    void dateOutOfRangeSheet() override;
    void dateOutOfRangeSheetHandler(AlertAnswer answer);

    void setMoonDisplay() override;
    void setDockImage();
    void setInformationImage();
    void setDesktopMoonImage() override;

    bool currentDateAndTimeMode() const override { return currentDateAndTimeMode_; }
    void setCurrentDateAndTimeMode(bool on) override { currentDateAndTimeMode_ = on; }
    bool infoWindowOnDockClick() const { return infoWindowOnDockClick_; }
    void setInfoWindowOnDockClick(bool on) override { infoWindowOnDockClick_ = on; }
    bool infoWindowOnDesktopClick() const { return infoWindowOnDesktopClick_; }
    void setInfoWindowOnDesktopClick(bool on) override { infoWindowOnDesktopClick_ = on; }
    QDateTime customDate() const override { return customDate_; }
    void setCustomDate(const QDateTime& date) override { customDate_ = date; }
    QString userMoonViewNamePreferences() const { return userMoonViewNamePreferences_; }
    void setUserMoonViewNamePreferences(const QString& prefix) override { userMoonViewNamePreferences_ = prefix; }
    QTimeZone userTimeFormatPreferences() const { return userTimeFormatPreferences_; }
    void setUserTimeFormatPreferences(const QTimeZone& zone) override { userTimeFormatPreferences_ = zone; }
    bool dateErrorSheetOpen() const { return dateErrorSheetOpen_; }
    QString lastImageFileName() const { return lastImageFileName_; }
    const QImage& masterImage() const { return masterImage_; }

    InformationController* informationController() const { return informationController_; }
    PreferenceController* preferenceController() const { return preferenceController_; }
    DesktopMoonController* desktopMoonController() const override { return desktopMoonController_; }

    // What the controllers share: the defaults store, the clock, the zone, the desktop.
    QSettings& settings() const override { return settings_; }
    QDateTime now() const override;
    QTimeZone systemZone() const override { return systemZone_; }
    Platform& platform() const override { return platform_; }

    // The date shown: now in current-time mode, else the custom date.
    QDateTime displayDate() const;

private:
    const DataModel& model_;
    QSettings& settings_;
    Clock& clock_;
    MoonTimer& moonTimer_;
    QTimeZone systemZone_;
    Platform& platform_;

    bool dateErrorSheetOpen_ = false;
    bool currentDateAndTimeMode_ = true;
    bool infoWindowOnDockClick_ = true;
    bool infoWindowOnDesktopClick_ = true;
    bool quickStartupRefresh_ = true;
    QDateTime customDate_;
    QString lastImageFileName_;  // null: none
    QString userMoonViewNamePreferences_;
    QTimeZone userTimeFormatPreferences_;
    QImage masterImage_;

    InformationController* informationController_ = nullptr;
    PreferenceController* preferenceController_ = nullptr;
    DesktopMoonController* desktopMoonController_ = nullptr;
};

}  // namespace tidepost
