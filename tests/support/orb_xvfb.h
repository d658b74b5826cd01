#pragma once
// Starting the built programs on a virtual X display of their own, as a user
// would see them, and reading what the screen showed.
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orbtest {

// Whether every named tool is on the PATH (xvfb-run, import, xdotool, ...).
inline bool ToolsInstalled(const QStringList& tools) {
    for (const QString& t : tools)
        if (QStandardPaths::findExecutable(t).isEmpty()) return false;
    return true;
}

// Writes the settings file a program started with `home` as its home reads.
inline bool WriteHomeSettings(const QTemporaryDir& home, const QString& text) {
    QDir().mkpath(home.filePath(QStringLiteral(".config/Orbelline")));
    QFile f(home.filePath(QStringLiteral(".config/Orbelline/settings.ini")));
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

struct VirtualDisplayRunRec {
    bool Finished = false;
    QByteArray Out;
    QByteArray Err;
};

// Runs the shell script `script` (its arguments $1, $2, ... are `args`) on a
// 1024 x 768 virtual display, with `home` as HOME and its .config as the
// settings folder, from `home` (not a program's own folder), on the X11
// platform. The display number is searched from one of the test's own, so
// that it does not race another test's display for the first free number.
inline VirtualDisplayRunRec RunOnVirtualDisplay(const QTemporaryDir& home, const QString& script,
                                                const QStringList& args, int timeoutMs = 90000) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home.path());
    const QString display = QString::number(300 + QCoreApplication::applicationPid() % 400);
    p.start(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")),
            QStringList{QStringLiteral("-a"), QStringLiteral("-n"), display, QStringLiteral("-s"),
                        QStringLiteral("-screen 0 1024x768x24"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                        QStringLiteral("sh")}
                + args);
    VirtualDisplayRunRec r;
    r.Finished = p.waitForFinished(timeoutMs);
    if (!r.Finished) p.kill(), p.waitForFinished(5000);
    r.Out = p.readAllStandardOutput();
    r.Err = p.readAllStandardError();
    return r;
}

// The main window drawn at the screen's top left: many colours, and the
// calendar's day numbers in their pale yellow (an error box on an empty
// screen has neither).
inline void ExpectMainWindowDrawn(const QImage& img) {
    ASSERT_GE(img.width(), 800);
    ASSERT_GE(img.height(), 600);
    QSet<QRgb> colours;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2) colours.insert(img.pixel(x, y));
    int dayNumbers = 0;
    for (int y = 420; y < 570; ++y)
        for (int x = 560; x < 770; ++x) {
            const QColor c(img.pixel(x, y));
            dayNumbers += c.red() > 200 && c.green() > 200 && c.blue() > 120 && c.blue() < 220;
        }
    EXPECT_GT(colours.size(), 500) << "the main window looks blank";
    EXPECT_GT(dayNumbers, 100) << "no calendar drawn";
}

}  // namespace orbtest
