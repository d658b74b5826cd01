#include "DesktopMoonController.h"

#include "WindowFrames.h"

#include <algorithm>

namespace tidepost {

DesktopMoonController::DesktopMoonController(DesktopMoonHost& app) : app_(app) {}

void DesktopMoonController::awakeFromNib() {
    QSettings& s = app_.settings();
    // The window starts floating, at alpha 0.5, with a shadow; the defaults
    // then decide.
    level = MoonLevel::Over;
    alpha = 0.5;
    shadow = true;
    if (s.value("desktopMoonShadow").toString() == "DoNotShow") shadow = false;
    const QString stored = s.value("desktopMoonLevel").toString();
    level = stored == "Under" ? MoonLevel::Under
            : stored == "Over" ? MoonLevel::Over
                               : MoonLevel::Normal;
    // Stored values that are damaged (not finite, out of range, off the
    // screen) are held to what the preferences and the screen allow.
    alpha = StoredNumber(s, "desktopMoonTransparency", kMoonTransparencyDefault, 0, 100) / 100.0;
    const QRect screen = app_.platform().screenRect();
    int side = static_cast<int>(StoredNumber(s, "desktopMoonSize", kMoonSideDefault, kMoonSideMin, kMoonSideMax));
    if (!screen.isEmpty()) side = std::min({side, screen.width(), screen.height()});
    const QRect saved = SavedFrame(s, "DesktopMoon");
    if (!saved.isNull()) {
        frame = KeptOnScreen(QRect(saved.topLeft(), QSize(side, side)), screen);
    } else {
        frame = QRect(0, 0, side, side);
        frame.moveCenter(screen.center());
    }
    emit changed();
    app_.setDesktopMoonImage();
}

void DesktopMoonController::setMoonImage(const QImage& image) {
    moonImage = image;
    emit changed();
}

void DesktopMoonController::windowWillClose() { app_.setDesktopMoonClosed(); }

}  // namespace tidepost
