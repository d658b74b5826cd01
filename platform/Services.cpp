/*
 * Gives the program its dialogs, clock, time zone, locale, random numbers and screen measures
 * through one table of replaceable functions. DefaultServices fills the table, mostly with Qt
 * calls, and Services holds the one shared instance. ScopedServices overwrites the entries its
 * replacement sets and puts the earlier table back when it ends. The message and URL helpers look
 * their functions up in the table at each call, so a replacement takes effect for them at once.
 */
#include "Services.h"

#include "ZonePlaces.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSpacerItem>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <random>

namespace {

// A dialog stands over the window that was active when it opened, without
// being that window's child: a window that closes when it loses the focus
// (the month picker, a pop-up menu) loses it to the dialog, and would
// otherwise take the dialog with it while the dialog is still open. Dialogs
// are application-modal either way.
void StandOverActiveWindow(QWidget& dialog) {
    QWidget* owner = QApplication::activeWindow();
    if (!owner || owner == &dialog) return;
    dialog.winId();  // the dialog's native window, to stand over the owner's
    if (QWindow* w = dialog.windowHandle()) w->setTransientParent(owner->windowHandle());
    // Centred over the owner, as a child dialog would be.
    dialog.adjustSize();
    QRect f(QPoint(0, 0), dialog.size());
    // A 200 by 100 dialog over an owner centred at (500, 400) goes to about (400, 350). The size
    // has to be settled first, or the centre would be worked out from a stale one.
    f.moveCenter(owner->frameGeometry().center());
    dialog.move(f.topLeft());
}

// Turns the request into a modal Qt box and the button pressed into an mr code. Everything that
// affects the size of the box is set before it is placed over the active window.
int QtMessageBox(const MessageBoxRequest& r) {
    QMessageBox box;
    box.setWindowTitle(r.Caption);
    box.setText(r.Text);
    // The text can be selected and copied (an address to open by hand).
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    switch (r.Icon) {
        case TMsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case TMsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case TMsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case TMsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case TMsgIcon::None: break;
    }
    QMessageBox::StandardButtons buttons;
    if (r.Buttons & mbOK) buttons |= QMessageBox::Ok;
    if (r.Buttons & mbCancel) buttons |= QMessageBox::Cancel;
    if (r.Buttons & mbYes) buttons |= QMessageBox::Yes;
    if (r.Buttons & mbNo) buttons |= QMessageBox::No;
    // A request with none of the four known button bits still gets a button to close the box with.
    if (!buttons) buttons = QMessageBox::Ok;
    box.setStandardButtons(buttons);
    // The box sizes itself by its text and buttons; a strut as wide as its
    // caption needs keeps the title bar from cutting the caption.
    const int width = MessageBoxMinimumWidth(r.Caption, QFontDatabase::systemFont(QFontDatabase::TitleFont));
    // The strut goes in a new row under the existing ones and spans every column, so it widens the
    // grid as a whole rather than one column. The layout takes ownership of the spacer. Were the
    // layout not a grid, the cast would give null and the box would simply keep its own width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    StandOverActiveWindow(box);
    switch (box.exec()) {
        case QMessageBox::Ok: return mrOk;
        case QMessageBox::Yes: return mrYes;
        case QMessageBox::No: return mrNo;
        case QMessageBox::Cancel: return mrCancel;
        // Any other result counts as a cancel, so callers have just four codes to handle.
        default: return mrCancel;
    }
}

}  // namespace

int MessageBoxMinimumWidth(const QString& caption, const QFont& titleFont) {
    QFont bold = titleFont;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The room kept beside the caption grows with the title font. A font 16 pixels high gives a
    // bar of 24, so a caption 200 wide asks for 200 + 6 * 24 = 344.
    const int bar = metrics.height() + 8;
    return metrics.horizontalAdvance(caption) + 6 * bar;
}

namespace {

// Randomize and Random must work on the same state, so the generator is handed out by reference;
// reseeding a copy would change nothing.
std::mt19937_64& Generator() {
    static std::mt19937_64 gen(0x4f52424cULL);  // fixed until reseeded
    return gen;
}

// Copies just the entries that are set, so a replacement may name one service and leave the others
// working. An empty entry therefore cannot clear a service, and a field added to PlatformServices
// needs its own line here before it can be replaced.
void Assign(PlatformServices& to, const PlatformServices& from) {
    if (from.MessageBox) to.MessageBox = from.MessageBox;
    if (from.PrintDialog) to.PrintDialog = from.PrintDialog;
    if (from.ColourDialog) to.ColourDialog = from.ColourDialog;
    if (from.SaveDialog) to.SaveDialog = from.SaveDialog;
    if (from.OpenDialog) to.OpenDialog = from.OpenDialog;
    if (from.FontDialog) to.FontDialog = from.FontDialog;
    if (from.OpenUrl) to.OpenUrl = from.OpenUrl;
    if (from.LaunchUrl) to.LaunchUrl = from.LaunchUrl;
    if (from.Now) to.Now = from.Now;
    if (from.TimeZone) to.TimeZone = from.TimeZone;
    if (from.ZoneTable) to.ZoneTable = from.ZoneTable;
    if (from.Locale) to.Locale = from.Locale;
    if (from.Randomize) to.Randomize = from.Randomize;
    if (from.Random) to.Random = from.Random;
    if (from.ScreenSize) to.ScreenSize = from.ScreenSize;
    if (from.ScreenArea) to.ScreenArea = from.ScreenArea;
    if (from.ScreenPixelsPerInch) to.ScreenPixelsPerInch = from.ScreenPixelsPerInch;
}

}  // namespace

PlatformServices DefaultServices() {
    PlatformServices s;
    s.MessageBox = QtMessageBox;
    s.PrintDialog = [](QPrinter& printer) {
        // The dialog works on the caller's printer itself, so the accepted choices end up there
        // and only yes or no is returned.
        QPrintDialog dialog(&printer);
        StandOverActiveWindow(dialog);
        return dialog.exec() == QDialog::Accepted;
    };
    s.ColourDialog = [](const QColor& initial) -> std::optional<QColor> {
        QColorDialog dialog(initial);
        StandOverActiveWindow(dialog);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QColor c = dialog.selectedColor();
        // An invalid colour is treated like a cancelled dialog, so a colour that is returned can
        // be used without a further check.
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    s.SaveDialog = [](const SaveDialogRequest& r) {
        QFileDialog dialog(nullptr, r.Title, r.InitialDir, r.Filter);
        StandOverActiveWindow(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(r.DefaultExt);
        if (!r.FileName.isEmpty()) dialog.selectFile(r.FileName);
        // A cancelled dialog gives an empty path, which callers must take as no file chosen.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().first();
    };
    s.OpenDialog = [](const OpenDialogRequest& r) {
        QFileDialog dialog(nullptr, r.Title, r.InitialDir, r.Filter);
        StandOverActiveWindow(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().first();
    };
    s.FontDialog = [](const QFont& initial) -> std::optional<QFont> {
        QFontDialog dialog(initial);
        StandOverActiveWindow(dialog);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.selectedFont();
    };
    // This function finds LaunchUrl through the shared table, so replacing LaunchUrl alone also
    // changes what OpenUrl launches.
    s.OpenUrl = OpenUrlOrTell;
    s.LaunchUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    s.Now = [] { return QDateTime::currentDateTime(); };
    s.TimeZone = [] { return QTimeZone::systemTimeZone(); };
    s.ZoneTable = [] { return QString::fromLatin1(kSystemZoneTable); };
    s.Locale = [] { return QLocale::system(); };
    s.Randomize = [] { Generator().seed(std::random_device{}()); };
    s.Random = [] { return std::uniform_real_distribution<double>(0.0, 1.0)(Generator()); };
    s.ScreenSize = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().size() : QSize(1024, 768);
    };
    s.ScreenArea = [](const QPoint& at) {
        const QScreen* screen = QGuiApplication::screenAt(at);
        if (!screen) {
            // Off every screen: the nearest one (distances in 64 bits, the
            // point may come from a hand-edited position).
            std::int64_t best = 0;
            for (const QScreen* s : QGuiApplication::screens()) {
                const QRect g = s->geometry();
                // The gap along one axis, zero when the point lies within the screen's span. For a
                // screen covering 0..1919, x = -30 gives max(30, 0, -1949) = 30 and x = 2000 gives
                // max(-2000, 0, 81) = 81.
                const std::int64_t dx = std::max<std::int64_t>({std::int64_t(g.left()) - at.x(), 0,
                                                                 std::int64_t(at.x()) - g.right()});
                const std::int64_t dy = std::max<std::int64_t>({std::int64_t(g.top()) - at.y(), 0,
                                                                 std::int64_t(at.y()) - g.bottom()});
                // Squared distances rank the screens just as real ones would, so no root is
                // needed.
                const std::int64_t d = dx * dx + dy * dy;
                // The null test lets the first screen in whatever best holds; on a tie the earlier
                // screen stays.
                if (!screen || d < best) {
                    screen = s;
                    best = d;
                }
            }
        }
        if (!screen) screen = QGuiApplication::primaryScreen();
        // The nearest screen is found by its full geometry, but the area returned leaves out what
        // the system reserves, such as a task bar. With no screen at all a fixed rectangle stands
        // in.
        return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    };
    s.ScreenPixelsPerInch = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->logicalDotsPerInch() : 96.0;
    };
    return s;
}

PlatformServices& Services() {
    static PlatformServices services = DefaultServices();
    return services;
}

// saved_ is set before Assign runs, so it holds the table as this scope found it, replacements of
// an enclosing scope included. Nested scopes must therefore end innermost first.
ScopedServices::ScopedServices(const PlatformServices& replacement) : saved_(Services()) {
    Assign(Services(), replacement);
}

ScopedServices::~ScopedServices() { Services() = saved_; }

ScopedMessageLog::ScopedMessageLog(int reply)
    : reply_(reply), scope_([this] {
          PlatformServices s;
          // Each request is logged and answered with reply_ without a box appearing. The function
          // captures this, so the object must stay where it is while the replacement is in force.
          s.MessageBox = [this](const MessageBoxRequest& r) {
              log_.push_back(r);
              return reply_;
          };
          return s;
      }()) {}

QString ApplicationTitle() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Orbelline Pro") : name;
}

int ShowMessageBox(const QString& text, const QString& caption, int buttons, TMsgIcon icon) {
    return Services().MessageBox(MessageBoxRequest{text, caption, buttons, icon});
}

void ShowMessage(const QString& text) { ShowMessageBox(text, ApplicationTitle(), mbOK); }

QUrl UrlToOpen(const QString& url) {
    // A web address opens in the browser and a file address (the help page)
    // names its file; anything else is a local path.
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    const bool address =
        scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file");
    return address ? u : QUrl::fromLocalFile(url);
}

QString UnopenedUrlText(const QUrl& url) {
    const QString address = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    // The two-argument arg fills both places in one pass, so a sequence such as %2 inside the
    // title is not taken for a place to fill.
    return QStringLiteral("%1 could not open this page: no web browser is set up on this computer.\n\n"
                          "You can open it by hand at:\n%2")
        .arg(ApplicationTitle(), address);
}

void OpenUrlOrTell(const QString& url) {
    const QUrl u = UrlToOpen(url);
    // An empty LaunchUrl counts as a failed launch, so in both cases the user is shown the
    // address.
    const bool opened = Services().LaunchUrl && Services().LaunchUrl(u);
    if (!opened) ShowMessageBox(UnopenedUrlText(u), ApplicationTitle(), mbOK, TMsgIcon::Warning);
}
