/*
 * Shows the phase picture in a frameless, translucent window that the user can drag. The
 * controller holds the state: its changed signal runs refresh, which copies level, alpha and frame
 * to the window and repaints, while moveEvent carries a visible window's new place back to the
 * controller and the settings. Qt's mouse events pass through mouseDown, mouseDragged and mouseUp,
 * which share initialLocation and moonMoved to tell a double click from a drag.
 */
#include "DesktopMoon.h"

#include "DesktopMoonController.h"
#include "MainAppController.h"
#include "WindowFrames.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tidepost {

namespace {

Qt::WindowFlags FlagsFor(MoonLevel level) {
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::Tool;
    if (level == MoonLevel::Over) flags |= Qt::WindowStaysOnTopHint;
    if (level == MoonLevel::Under) flags |= Qt::WindowStaysOnBottomHint;
    return flags;
}

}  // namespace

DesktopMoon::DesktopMoon(DesktopMoonController& controller, MainAppController& app)
    : QWidget(nullptr, FlagsFor(MoonLevel::Over)), controller_(&controller), app_(app) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle("Tidepost Moon");
    setWindowOpacity(0.5);
    connect(controller_, &DesktopMoonController::changed, this, &DesktopMoon::refresh);
    connect(controller_, &DesktopMoonController::closeRequested, this, &QWidget::close);
    refresh();
}

void DesktopMoon::refresh() {
    if (!controller_) return;
    const DesktopMoonController& c = *controller_;
    const Qt::WindowFlags flags = FlagsFor(c.level);
    if (windowFlags() != flags) {
        const bool shown = isVisible();
        setWindowFlags(flags);  // hides the window
        if (shown) show();
    }
    setWindowOpacity(c.alpha);
    // After a drag moveEvent has already stored the new place in frame, so this finds no
    // difference and leaves the window where the user put it.
    if (geometry() != c.frame) setGeometry(c.frame);
    update();
}

void DesktopMoon::paintEvent(QPaintEvent*) {
    if (!controller_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect r = rect();
    // A width of 108 gives a margin of 108 / 24 = 4, so the picture is 104 wide and the shadow
    // falls into the strip left over. A width of 32 would give 1 and is raised to 2.
    const int margin = controller_->shadow ? std::max(2, r.width() / 24) : 0;
    const QRect picture = r.adjusted(0, 0, -margin, -margin);
    if (controller_->moonImage.isNull()) return;
    if (controller_->shadow) {
        // A soft drop shadow below and right of the disc.
        for (int i = 0; i < 3; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 40));
            p.drawEllipse(picture.translated(margin - i, margin - i).adjusted(i, i, -i, -i));
        }
    }
    p.drawImage(picture, controller_->moonImage);
}

void DesktopMoon::mouseDown(QPoint screenPos) {
    initialLocation = screenPos - pos();
    moonMoved = false;
}

void DesktopMoon::mouseDragged(QPoint screenPos) {
    move(screenPos - initialLocation);
    moonMoved = true;
}

void DesktopMoon::mouseUp(int clickCount) {
    // Each press clears moonMoved, so only a drag during the second press keeps a double click
    // from opening the window.
    if (app_.infoWindowOnDesktopClick() && !moonMoved && clickCount == 2) {
        app_.setMoonDisplay();
        app_.displayInformationWindow();
    }
}

void DesktopMoon::mousePressEvent(QMouseEvent* event) {
    clickCount_ = 1;
    mouseDown(event->globalPosition().toPoint());
}

void DesktopMoon::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends this event in place of the second press, so the release that follows passes 2 to
    // mouseUp.
    clickCount_ = 2;
    mouseDown(event->globalPosition().toPoint());
}

void DesktopMoon::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) mouseDragged(event->globalPosition().toPoint());
}

void DesktopMoon::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    mouseUp(clickCount_);
}

void DesktopMoon::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (controller_ && isVisible()) {
        controller_->frame = geometry();
        SaveFrame(app_.settings(), "DesktopMoon", geometry());
    }
}

void DesktopMoon::closeEvent(QCloseEvent* event) {
    if (!closing_ && controller_) {
        // Set before the call, so a further close event does not report the closing twice.
        closing_ = true;
        controller_->windowWillClose();
    }
    event->accept();
}

}  // namespace tidepost
