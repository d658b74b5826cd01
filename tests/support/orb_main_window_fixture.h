#pragma once
// The main window started as the program starts it, in a program folder of
// its own (the skin, facts, help page and Moon texture copied from the built
// runtime folder), with a fake clock, a temporary settings file, a home of
// its own and recorded message boxes and web pages; the program's shared
// state is put back when the test ends (ScopedProgramState). Tests of any folder that need a live main
// window derive their fixture from MainWindowFixture:
//
//   class MyWindowTest : public orbtest::MainWindowFixture {};
//   TEST_F(MyWindowTest, Something) {
//       WriteSettings(orbtest::SecondRunSettings("North", "24", true));
//       QPointer<TMain> m = Start();
//       ...
//   }
#include "SettingsStore.h"
#include "Services.h"
#include "SkinForm.h"
#include "fConfigData.h"
#include "fMain.h"
#include "fObserver.h"
#include "orb_program_state.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace orbtest {

inline QString RuntimeFolder() { return QString::fromStdString(RuntimeDir()); }

inline bool RuntimeDataPresent() {
    return QFileInfo::exists(RuntimeFolder() + QStringLiteral("/interface/MainInterface.jpg"));
}

inline bool CopyTree(const QString& from, const QString& to) {
    QDir src(from);
    if (!src.exists()) return false;
    QDir().mkpath(to);
    for (const QFileInfo& fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + fi.fileName();
        if (fi.isDir()) {
            if (!CopyTree(fi.filePath(), target)) return false;
        } else if (!QFile::copy(fi.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// A program folder of its own: the skin, the facts, the help page and the
// Moon textures copied from the built runtime folder.
inline QString MakeAppFolder(const QTemporaryDir& dir) {
    const QString app = dir.filePath(QStringLiteral("app"));
    const QString rt = RuntimeFolder();
    CopyTree(rt + QStringLiteral("/interface"), app + QStringLiteral("/interface"));
    CopyTree(rt + QStringLiteral("/icons"), app + QStringLiteral("/icons"));
    CopyTree(rt + QStringLiteral("/Docs"), app + QStringLiteral("/Docs"));
    QDir().mkpath(app + QStringLiteral("/Data"));
    QDir().mkpath(app + QStringLiteral("/bitmaps"));
    QFile::copy(rt + QStringLiteral("/Data/MoonFacts.rec"), app + QStringLiteral("/Data/MoonFacts.rec"));
    QFile::copy(rt + QStringLiteral("/Data/FeaturesData.dat"), app + QStringLiteral("/Data/FeaturesData.dat"));
    QFile::copy(rt + QStringLiteral("/bitmaps/MoonTexture.jpg"), app + QStringLiteral("/bitmaps/MoonTexture.jpg"));
    CopyTree(rt + QStringLiteral("/bitmaps/forms"), app + QStringLiteral("/bitmaps/forms"));
    return app;
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RuntimeDataPresent()) GTEST_FAIL() << "skin missing in " << RuntimeFolder().toStdString();
        ASSERT_TRUE(tmp.isValid());
        ProgramSettings().SetFilePath(tmp.filePath(QStringLiteral("settings.ini")));
        PlatformServices s;
        s.MessageBox = [this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return static_cast<int>(mrOk);
        };
        s.OpenUrl = [this](const QString& url) { urls << url; };
        s.ScreenSize = [] { return QSize(1024, 768); };
        s.ScreenArea = [](const QPoint&) { return QRect(0, 0, 1024, 768); };
        s.ScreenPixelsPerInch = [] { return 96.0; };
        s.Randomize = [] {};
        s.Random = [this] { return randomValue; };
        s.Locale = [this] { return locale; };
        services = std::make_unique<ScopedServices>(s);
        appFolder = MakeAppFolder(tmp);
    }

    void TearDown() override {
        DestroyAllForms();
        SetMainForm(nullptr);
        QCoreApplication::processEvents();
        services.reset();
    }

    MainContext TestContext() {
        MainContext ctx;
        ctx.Clock = [this] { return ClockFromUtcJD(clockJD, clockZone); };
        ctx.SplashWaitMs = 0;
        ctx.FactBoxModal = false;
        ctx.AppFolder = appFolder;
        ctx.TrayAvailable = [this] { return trayAvailable; };
        return ctx;
    }

    QPointer<TMain> Start() {
        QPointer<TMain> m = CreateForm<TMain>(TestContext());
        SetMainForm(m);
        m->Show();
        QCoreApplication::processEvents();
        if (m && !m->Released()) m->FormActivate();
        return m;
    }

    void WriteSettings(const QString& text) {
        QFile f(tmp.filePath(QStringLiteral("settings.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        ProgramSettings().Reload();
    }

    bool BoxShown(const QString& textPart) const {
        for (const auto& b : boxes)
            if (b.Text.contains(textPart)) return true;
        return false;
    }

    // First: ends after everything below, and is taken before the home moves.
    ScopedProgramState state;
    ScopedHome home;
    QTemporaryDir tmp;
    QString appFolder;
    std::unique_ptr<ScopedServices> services;
    std::vector<MessageBoxRequest> boxes;
    QStringList urls;
    double randomValue = 0.25;
    QLocale locale{QLocale::English, QLocale::UnitedKingdom};
    bool trayAvailable = false;
    double clockJD = 2461115.3541666665;  // 2026-03-15 20:30 UT
    int clockZone = 0;
};

// A settings file of an earlier run, with a place and a zone.
inline QString SecondRunSettings(const char* latDir, const char* timeZone, bool disableFacts) {
    return QStringLiteral(
               "[HKEY_ORBEL_LINE]\nVersion=V3.00\nLatDeg=33\nLatMin=51\nLatSec=54\nLatDir=%1\nLongDeg=151\n"
               "LongMin=12\nLongSec=34\nLongDir=East\nTimeZone=%2\nDaylightSavings=False\nDisableFactinos=%3\n"
               "OpticalSetup=2\nLocation=Home Location\n"
               "[Software\\Hollowmere\\User\\Home Location]\nLatitude=000000 North\n")
        .arg(QString::fromLatin1(latDir), QString::fromLatin1(timeZone),
             disableFacts ? QStringLiteral("True") : QStringLiteral("False"));
}


}  // namespace orbtest
