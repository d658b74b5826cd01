// The preferences window: three tabs whose controls write the user defaults
// and apply them at once. PreferenceController holds the controls' states and
// runs the actions; PreferencesWindow draws them and forwards the clicks.
#pragma once

#include "Platform.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QTimeZone>
#include <QWidget>

class QCheckBox;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace tidepost {

class DesktopMoonController;

// Tab identifiers in tab order and the window height each tab asks for.
inline constexpr const char* kPrefTabIdentifiers[3] = {"desktopMoon", "dateLocation",
                                                       "informationWindow"};

// What the preferences window asks of the application (MainAppController).
class PreferenceHost {
public:
    virtual QSettings& settings() const = 0;
    virtual Platform& platform() const = 0;
    virtual QTimeZone systemZone() const = 0;
    // The preferences the application keeps beside the stored defaults.
    virtual void setUserTimeFormatPreferences(const QTimeZone& zone) = 0;
    virtual void setUserMoonViewNamePreferences(const QString& prefix) = 0;
    virtual void setInfoWindowOnDockClick(bool on) = 0;
    virtual void setInfoWindowOnDesktopClick(bool on) = 0;
    // Recomputes the texts and the picture of the date shown.
    virtual void setMoonDisplay() = 0;
    // The desktop moon's controller: null while the moon is closed.
    virtual DesktopMoonController* desktopMoonController() const = 0;
    virtual void displayDesktopMoon() = 0;
    virtual void closeDesktopMoon() = 0;
    virtual void setPreferenceWindowClosed() = 0;  // the window has closed

protected:
    ~PreferenceHost() = default;
};

class PreferenceController : public QObject {
    Q_OBJECT
public:
    explicit PreferenceController(PreferenceHost& app);

    void awakeFromNib();

    void setTimePreferencesToUTC();
    void setTimePreferencesToLocal();
    void setNorthernHemisphere();
    void setSouthernHemisphere();
    void setOpenInfoOnLaunch(bool on);
    void setOpenMoonOnLaunch(bool on);
    void setOpenInfoOnDockClick(bool on);
    void setOpenInfoOnDesktopClick(bool on);
    void setMoonSize(double size);
    void setMoonTransparency(double value);
    void setMoonShadow(bool on);
    void setMoonOverWindows();
    void setMoonUnderWindows();
    void setMoonNormalWindow();
    void resetMoonLocation();
    // The user chose a tab: resizes the window for it (windowFrame) and
    // remembers it in defaultPrefTab.
    void tabViewDidSelectTabViewItem(const QString& identifier);
    void windowWillClose();

    // Control states.
    bool firstWindowSizingAfterNib = false;
    int selectedTab = 0;
    bool viewFromNorthHemisphere = true, viewFromSouthHemisphere = false;
    bool viewInLocalTime = true, viewInUTC = false;
    bool showInfoOnLaunch = true, showInfoOnDockClick = true, showInfoOnDesktopClick = true;
    bool showMoonOnLaunch = false;
    double moonTransparency = 51, moonSize = 108;
    bool moonShadow = true;
    bool moonOverWindows = false, moonUnderWindows = false, moonNormalWindow = true;
    // The window's frame (screen coordinates, y downwards).
    QRect windowFrame;

signals:
    void changed();
    void frameChanged();

private:
    PreferenceHost& app_;
};

class PreferencesWindow : public QWidget {
    Q_OBJECT
public:
    PreferencesWindow(PreferenceController& controller, PreferenceHost& app);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void refresh();
    void applyFrame();
    QPointer<PreferenceController> controller_;
    PreferenceHost& app_;
    QTabWidget* tabs_;
    QRadioButton *north_, *south_, *local_, *utc_;
    QCheckBox *infoOnLaunch_, *infoOnDock_, *infoOnDesktop_, *moonOnLaunch_, *shadow_;
    QSlider *transparency_, *size_;
    QRadioButton *over_, *under_, *normal_;
    bool updating_ = false;
    bool closing_ = false;
};

}  // namespace tidepost
