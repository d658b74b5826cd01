// The desktop as the phase-display program's controllers see it: the
// program's main fills it in, the tests put a stand-in in its place.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

namespace tidepost {

class InformationController;
class PreferenceController;
class DesktopMoonController;

enum class AlertAnswer { Quit, Retry };

// The date-range alert as shown to the user.
struct RangeAlert {
    QString title, text, defaultButton, alternateButton;
};

// What the desktop does for the application object.
class Platform {
public:
    virtual ~Platform() = default;
    virtual QImage loadPicture(const QString& name) = 0;  // a null image when there is none
    virtual void setDockImage(const QImage& image) = 0;   // the application's icon
    // Create (when needed) and show the window run by the controller.
    virtual void showInformationWindow(InformationController& controller) = 0;
    virtual void showPreferenceWindow(PreferenceController& controller) = 0;
    virtual void showDesktopMoon(DesktopMoonController& controller) = 0;
    // Present the alert (on the information window when one is given) without
    // blocking; the answer comes back through dateOutOfRangeSheetHandler.
    virtual void beginRangeAlert(const RangeAlert& alert, InformationController* sheetWindow) = 0;
    // Tell the user why a typed date was not taken: a message with an OK
    // button over the information window, without blocking.
    virtual void showMessage(const QString& text, InformationController* sheetWindow) = 0;
    virtual void terminate() = 0;
    virtual void log(const QString& line) = 0;
    virtual QRect screenRect() const = 0;
};

}  // namespace tidepost
