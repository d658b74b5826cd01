// The desktop moon window: borderless, transparent, square, dragged with the
// mouse; a double click without movement opens the information window.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace tidepost {

class DesktopMoonController;
class MainAppController;

class DesktopMoon : public QWidget {
    Q_OBJECT
public:
    DesktopMoon(DesktopMoonController& controller, MainAppController& app);

    // The mouse handling, with positions on the screen.
    void mouseDown(QPoint screenPos);
    void mouseDragged(QPoint screenPos);
    void mouseUp(int clickCount);

    QPoint initialLocation;
    bool moonMoved = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void refresh();
    QPointer<DesktopMoonController> controller_;
    MainAppController& app_;
    int clickCount_ = 0;
    bool closing_ = false;
};

}  // namespace tidepost
