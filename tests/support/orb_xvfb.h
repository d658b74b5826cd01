#pragma once
// Starting the built programs on a private virtual X display, as a user
// would see them, and reading what the screen shows. Every wait polls for
// what it waits for, up to a generous limit: a loaded machine makes a test
// slower, never wrong. The screen is read straight from the display's frame
// buffer file, so that a look at it costs no program start and catches
// even a window that shows for a moment on a busy machine.
#include "orb_qt_events.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orbtest {

// The longest a screen test waits for what it expects: a sanitizer build on
// a busy machine can take minutes to show its first window.
inline constexpr int kScreenWaitMs = kLongWaitMs;

// The tools of `tools` that are not on the PATH, comma separated ("" when
// all are there). build.sh installs every one the tests use.
inline QString MissingTools(const QStringList& tools) {
    QStringList missing;
    for (const QString& t : tools)
        if (QStandardPaths::findExecutable(t).isEmpty()) missing << t;
    return missing.join(QStringLiteral(", "));
}

// Writes the settings file a program started with `home` as its home reads.
inline bool WriteHomeSettings(const QTemporaryDir& home, const QString& text) {
    QDir().mkpath(home.filePath(QStringLiteral(".config/Orbelline")));
    QFile f(home.filePath(QStringLiteral(".config/Orbelline/settings.ini")));
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// A 1024 x 768 display of 24 bits of its own (with its own authority file)
// for one test, ended with the object, and the programs started on it. The
// programs get `home` as HOME and as their working folder (not a program's
// own folder), the XDG folders below it and the X11 platform.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const QTemporaryDir& home) : home_(home.path()) {
        // The display number is searched from one of the test's own, so that
        // it does not race another test's display for the first free number.
        const QString first = QString::number(300 + QCoreApplication::applicationPid() % 400);
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfbRun.isEmpty()) {
            error_ = QStringLiteral("xvfb-run is not installed");
            return;
        }
        if (!frameBuffer_.isValid()) {
            error_ = QStringLiteral("no folder for the frame buffer");
            return;
        }
        // The command run on the display says where it is, then waits for
        // the end of its input: closing it ends the display.
        server_.start(xvfbRun, {QStringLiteral("-n"), first, QStringLiteral("-a"), QStringLiteral("-s"),
                                QStringLiteral("-screen 0 1024x768x24 -fbdir ") + frameBuffer_.path(),
                                QStringLiteral("sh"), QStringLiteral("-c"),
                                QStringLiteral("echo \"$DISPLAY\"; echo \"$XAUTHORITY\"; exec cat >/dev/null")});
        QByteArray said;
        WaitFor(
            [&] {
                said += server_.readAllStandardOutput();
                return said.count('\n') >= 2 || server_.state() == QProcess::NotRunning;
            },
            kScreenWaitMs);
        const QList<QByteArray> lines = said.split('\n');
        if (lines.size() < 3 || lines[0].isEmpty()) {
            error_ = QStringLiteral("the virtual display did not start: ") +
                     QString::fromLocal8Bit(said + server_.readAllStandardError());
            return;
        }
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(lines[0]));
        env_.insert(QStringLiteral("XAUTHORITY"), QString::fromLocal8Bit(lines[1]));
        env_.insert(QStringLiteral("HOME"), home_);
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/.config"));
        env_.insert(QStringLiteral("XDG_DATA_HOME"), home_ + QStringLiteral("/.local/share"));
        env_.insert(QStringLiteral("XDG_CACHE_HOME"), home_ + QStringLiteral("/.cache"));
        env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }

    ~VirtualDisplay() {
        for (const auto& p : programs_) Stop(p.get());
        if (server_.state() == QProcess::NotRunning) return;
        server_.closeWriteChannel();
        if (!server_.waitForFinished(30000)) server_.kill(), server_.waitForFinished(5000);
    }

    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // What kept the display from starting ("" when it runs).
    const QString& Error() const { return error_; }

    // Starts `program` on the display; its output goes to a file of its own
    // in the home folder (Output reads it).
    QProcess* Start(const QString& program, const QStringList& args = {}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        p->setWorkingDirectory(home_);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->setStandardOutputFile(LogPath(programs_.size()));
        p->start(program, args);
        p->waitForStarted(kScreenWaitMs);
        programs_.push_back(std::move(p));
        return programs_.back().get();
    }

    // Ends a started program as the desktop ends it at logout (SIGTERM), and
    // waits for its end.
    static void Stop(QProcess* p) {
        if (p->state() == QProcess::NotRunning) return;
        p->terminate();
        if (!p->waitForFinished(30000)) p->kill(), p->waitForFinished(5000);
    }

    // What a started program has written to its output and error so far.
    QString Output(const QProcess* p) const {
        for (std::size_t i = 0; i < programs_.size(); ++i)
            if (programs_[i].get() == p) {
                QFile f(LogPath(i));
                return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
            }
        return {};
    }

    // Runs an X client (xdotool) against the display to its end:
    // its output, or nothing when it failed or found nothing.
    std::optional<QByteArray> Run(const QString& tool, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.setWorkingDirectory(home_);
        p.start(tool, args);
        if (!p.waitForFinished(kScreenWaitMs)) {
            p.kill();
            p.waitForFinished(5000);
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
        return p.readAllStandardOutput();
    }

    // The whole screen as it is now (a null picture when it could not be
    // read). The display keeps its frame buffer in a file in the XWD layout:
    // a header of big-endian 32-bit fields, the window name, the colour map
    // (12 bytes an entry), then the pixels, here 32 bits each in the
    // display's byte order.
    QImage Screenshot() const {
        QFile f(frameBuffer_.filePath(QStringLiteral("Xvfb_screen0")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray bytes = f.readAll();
        constexpr int kHeaderFields = 25;
        if (bytes.size() < kHeaderFields * 4) return {};
        auto field = [&](int i) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + 4 * i;
            return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
        };
        const quint32 headerSize = field(0), format = field(2), width = field(4), height = field(5),
                      byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12), red = field(14),
                      green = field(15), blue = field(16), colours = field(19);
        constexpr quint32 kZPixmap = 2, kLsbFirst = 0;
        if (format != kZPixmap || bitsPerPixel != 32 || byteOrder != kLsbFirst || red != 0xFF0000 ||
            green != 0xFF00 || blue != 0xFF || width == 0 || height == 0 || width > 16384 || height > 16384 ||
            bytesPerLine < width * 4)
            return {};
        const qint64 start = qint64(headerSize) + qint64(colours) * 12;
        if (start + qint64(bytesPerLine) * height > bytes.size()) return {};
        QImage img(int(width), int(height), QImage::Format_RGB32);
        for (quint32 y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const unsigned char*>(bytes.constData() + start + qint64(y) * bytesPerLine);
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
            for (quint32 x = 0; x < width; ++x, row += 4) out[x] = qRgb(row[2], row[1], row[0]);
        }
        return img;
    }

    // The sizes of the program's windows that are mapped and viewable.
    std::vector<QSize> VisibleWindows(const QProcess* p) {
        std::vector<QSize> sizes;
        const std::optional<QByteArray> ids =
            Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--pid"), QString::number(p->processId())});
        if (!ids) return sizes;
        for (const QByteArray& id : ids->trimmed().split('\n')) {
            // "  Geometry: 800x600" among its lines (a window gone meanwhile
            // gives none).
            const std::optional<QByteArray> about =
                Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::fromLatin1(id)});
            if (!about) continue;
            for (const QByteArray& line : about->split('\n')) {
                const qsizetype at = line.indexOf("Geometry: ");
                if (at < 0) continue;
                const QList<QByteArray> wh = line.mid(at + 10).trimmed().split('x');
                if (wh.size() == 2) sizes.emplace_back(wh[0].toInt(), wh[1].toInt());
            }
        }
        return sizes;
    }

    // Whether the program shows a window of the given size.
    bool ShowsWindowOfSize(const QProcess* p, QSize size) {
        for (const QSize& s : VisibleWindows(p))
            if (s == size) return true;
        return false;
    }

    // Reads the screen until `done` holds for what it shows, `program` (if
    // given) has ended, or the limit has passed; gives the last screenshot.
    QImage WaitForScreen(const std::function<bool(const QImage&)>& done, const QProcess* program = nullptr,
                         int limitMs = kScreenWaitMs) {
        QImage shot;
        WaitFor(
            [&] {
                shot = Screenshot();
                return (!shot.isNull() && done(shot)) || (program && program->state() == QProcess::NotRunning);
            },
            limitMs);
        return shot;
    }

private:
    QString LogPath(std::size_t i) const { return home_ + QStringLiteral("/program%1.log").arg(i); }

    QString home_;
    QString error_;
    QTemporaryDir frameBuffer_;
    QProcess server_;
    QProcessEnvironment env_;
    std::vector<std::unique_ptr<QProcess>> programs_;
};

// How much of the main window a screenshot shows at the screen's top left:
// its colours, and the calendar's day numbers in their pale yellow (an
// error box on an empty screen has neither).
struct MainWindowLookRec {
    int Colours = 0;
    int DayNumberPixels = 0;
    bool Drawn() const { return Colours > 500 && DayNumberPixels > 100; }
};

inline MainWindowLookRec MainWindowLook(const QImage& img) {
    MainWindowLookRec r;
    if (img.width() < 800 || img.height() < 600) return r;
    QSet<QRgb> colours;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2) colours.insert(img.pixel(x, y));
    r.Colours = int(colours.size());
    for (int y = 420; y < 570; ++y)
        for (int x = 560; x < 770; ++x) {
            const QColor c(img.pixel(x, y));
            r.DayNumberPixels += c.red() > 200 && c.green() > 200 && c.blue() > 120 && c.blue() < 220;
        }
    return r;
}

inline void ExpectMainWindowDrawn(const QImage& img) {
    ASSERT_GE(img.width(), 800);
    ASSERT_GE(img.height(), 600);
    const MainWindowLookRec look = MainWindowLook(img);
    EXPECT_GT(look.Colours, 500) << "the main window looks blank";
    EXPECT_GT(look.DayNumberPixels, 100) << "no calendar drawn";
}

}  // namespace orbtest
