#pragma once
// The outside world as the windows see it: message boxes, the print, colour,
// save, open-file and font dialogs, opening web pages, the clock, the
// computer's time zone, the user's regional settings, the random source and
// the screens' sizes and resolution.
//
// Each is one std::function in PlatformServices. The program uses the Qt
// defaults; a test swaps in its own with ScopedServices, so no test opens a
// dialog, reaches the browser or reads the real clock.
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

// Buttons of a message box (combinable) and the answer it gives.
enum TMsgButton : int {
    mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8,
};
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7,
};
// The picture beside a message box's text.
enum class TMsgIcon { None, Information, Warning, Error, Question };

struct MessageBoxRequest {
    QString Text;
    QString Caption;
    int Buttons = mbOK;
    TMsgIcon Icon = TMsgIcon::None;
};

struct SaveDialogRequest {
    QString Title;
    QString InitialDir;
    QString FileName;     // proposed name
    QString Filter;       // Qt filter text, e.g. "JPEG pictures (*.jpg)"
    QString DefaultExt;   // without the dot; added when the user typed none
};

struct OpenDialogRequest {
    QString Title;
    QString InitialDir;
    QString Filter;       // Qt filter text, e.g. "JPEG pictures (*.jpg *.jpeg)"
};

struct PlatformServices {
    // Shows a modal message box; returns the button pressed (mrOk, ...).
    std::function<int(const MessageBoxRequest&)> MessageBox;
    // The print dialog on the given printer; true when the user confirmed.
    std::function<bool(QPrinter&)> PrintDialog;
    // The colour dialog; nothing when cancelled.
    std::function<std::optional<QColor>(const QColor& initial)> ColourDialog;
    // The save dialog; the chosen path or "" when cancelled.
    std::function<QString(const SaveDialogRequest&)> SaveDialog;
    // The open-file dialog for one existing file; its path or "" when
    // cancelled.
    std::function<QString(const OpenDialogRequest&)> OpenDialog;
    // The font dialog starting from `initial`; nothing when cancelled.
    std::function<std::optional<QFont>(const QFont& initial)> FontDialog;
    // Opens a web page (or a local document) in the user's browser. When the
    // desktop cannot open it (no browser set up), a box says so and gives
    // the address, so that the user can open it by hand.
    std::function<void(const QString& url)> OpenUrl;
    // Hands an address to the desktop; false when the desktop has nothing to
    // open it with. The default OpenUrl goes through it.
    std::function<bool(const QUrl& url)> LaunchUrl;
    // The clock: local civil date and time.
    std::function<QDateTime()> Now;
    // The computer's time zone, whose rules decide the summer time of any
    // date at a place configured in that zone (TimeZoneRules.h).
    std::function<QTimeZone()> TimeZone;
    // The path of the zone data's table of zones and their principal places
    // (ZonePlaces.h), which gives a place in another zone its zone's rules.
    std::function<QString()> ZoneTable;
    // The user's regional settings (month and weekday names, decimal point).
    std::function<QLocale()> Locale;
    // Random source: Randomize reseeds, Random gives 0 <= r < 1.
    std::function<void()> Randomize;
    std::function<double()> Random;
    // The primary screen: size in pixels and logical pixels per inch.
    std::function<QSize()> ScreenSize;
    // The area that windows may take on the screen under a point (a
    // window's middle), without the desktop's panels, in global
    // coordinates; the screen nearest to the point when none is under it.
    std::function<QRect(const QPoint& at)> ScreenArea;
    std::function<double()> ScreenPixelsPerInch;
};

// The Qt-backed services of the running program.
PlatformServices DefaultServices();

// The services in use (the defaults until something replaces them).
PlatformServices& Services();

// Replaces some or all services for its lifetime; members left empty in the
// replacement keep the services in use. Restores the previous set at the end.
class ScopedServices {
public:
    explicit ScopedServices(const PlatformServices& replacement);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;
private:
    PlatformServices saved_;
};

// Records every message box instead of showing it, answering `reply`
// (tests, and any run that must not wait for the user).
class ScopedMessageLog {
public:
    explicit ScopedMessageLog(int reply = mrOk);
    const std::vector<MessageBoxRequest>& Messages() const { return log_; }
    void Clear() { log_.clear(); }
private:
    std::vector<MessageBoxRequest> log_;
    int reply_;
    ScopedServices scope_;
};

// The application's title, the caption of its plain messages ("Orbelline Pro"
// in the running program).
QString ApplicationTitle();

// The narrowest a message box may be for the window manager's title bar to
// show its whole caption: the caption's width in the title font, measured
// bold as most window managers draw an active title, and beside it room for
// the window manager's buttons (up to four, each as wide as the bar is
// high) and the bar's margins (two heights more). The bar is the font's
// line height and 8 pixels of padding high.
int MessageBoxMinimumWidth(const QString& caption, const QFont& titleFont);

// A modal message box through Services().MessageBox.
int ShowMessageBox(const QString& text, const QString& caption, int buttons = mbOK,
                   TMsgIcon icon = TMsgIcon::None);
// A plain message with the application's title and an OK button.
void ShowMessage(const QString& text);

// What the default OpenUrl hands to the desktop: an http, https or file
// address as it is, anything else as the path of a local file.
QUrl UrlToOpen(const QString& url);

// Opens the address as the default OpenUrl does: through LaunchUrl, and when
// that fails, the box with the address (a local file's path for a file).
void OpenUrlOrTell(const QString& url);
// The text of that box.
QString UnopenedUrlText(const QUrl& url);
