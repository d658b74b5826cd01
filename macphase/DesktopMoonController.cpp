#include "DesktopMoonController.h"

#include "MainAppController.h"
#include "WindowFrames.h"

namespace tidepost {

DesktopMoonController::DesktopMoonController(MainAppController& app) : app_(app) {}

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
    alpha = s.contains("desktopMoonTransparency")
                ? s.value("desktopMoonTransparency").toDouble() / 100.0
                : 0.51;
    const int side = s.contains("desktopMoonSize")
                         ? static_cast<int>(s.value("desktopMoonSize").toDouble())
                         : 108;
    const QRect saved = SavedFrame(s, "DesktopMoon");
    if (!saved.isNull()) {
        frame = QRect(saved.topLeft(), QSize(side, side));
    } else {
        frame = QRect(0, 0, side, side);
        frame.moveCenter(app_.platform().screenRect().center());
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
