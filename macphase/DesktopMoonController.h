// The desktop moon's controller: the window's level, transparency, shadow,
// size and place, and the phase picture it shows.
#pragma once

#include "Platform.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSettings>

namespace tidepost {

enum class MoonLevel { Under = -1, Normal = 4, Over = 5 };  // window level keys

// The desktop moon's side in pixels (the range of the size slider) and its
// transparency in percent; stored values outside are held to them.
inline constexpr int kMoonSideMin = 32, kMoonSideMax = 512, kMoonSideDefault = 108;
inline constexpr double kMoonTransparencyDefault = 51;

// What the desktop moon asks of the application (MainAppController).
class DesktopMoonHost {
public:
    virtual QSettings& settings() const = 0;
    virtual Platform& platform() const = 0;
    virtual void setDesktopMoonImage() = 0;   // hands the moon the current picture
    virtual void setDesktopMoonClosed() = 0;  // the moon's window has closed

protected:
    ~DesktopMoonHost() = default;
};

class DesktopMoonController : public QObject {
    Q_OBJECT
public:
    explicit DesktopMoonController(DesktopMoonHost& app);

    void awakeFromNib();
    void setMoonImage(const QImage& image);
    void windowWillClose();
    // Asks the window to close (its close then calls windowWillClose).
    void close() { emit closeRequested(); }

    // Window state.
    QRect frame;  // content rectangle on the screen (y downwards)
    double alpha = 0.5;
    MoonLevel level = MoonLevel::Over;
    bool shadow = true;
    QImage moonImage;

signals:
    void changed();
    void closeRequested();

private:
    DesktopMoonHost& app_;
};

}  // namespace tidepost
