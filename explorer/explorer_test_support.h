#pragma once
// The lunar explorer on the real maps and a writable copy of the features
// database, for the explorer's window tests: a northern observer (51.5 N,
// 0 E, UT+1) at midnight starting 19 March 2024, a screen of 1600 x 1200,
// the settings in a temporary file and a home of its own; the program's
// shared state is put back when the test ends (ScopedProgramState). Tests
// change what they need after SetUp (ObserveAt for another observer or
// instant).
#include "ExplorerWindows.h"
#include "Services.h"
#include "SettingsStore.h"
#include "fConfigData.h"
#include "fDates.h"
#include "fGlobals.h"
#include "fGlobe.h"
#include "fMain.h"
#include "fMoonCalcs.h"
#include "fObserver.h"
#include "orb_program_state.h"
#include "orb_qt_events.h"
#include "orb_test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace orbtest {

inline QString ExplorerRuntimeDir() { return QString::fromStdString(RuntimeDir()); }

// The maps, the explorer's skin and the features database are built.
inline bool ExplorerDataPresent() {
    const QString rt = ExplorerRuntimeDir();
    return QFileInfo::exists(rt + QStringLiteral("/bitmaps/MoonNear1024.jpg"))
        && QFileInfo::exists(rt + QStringLiteral("/interface/LunarExplorerTop.jpg"))
        && QFileInfo::exists(rt + QStringLiteral("/Data/FeaturesData.dat"));
}

class ExplorerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ExplorerDataPresent()) GTEST_FAIL() << "maps, explorer skin or features database missing in " << RuntimeDir();
        ASSERT_TRUE(tmp.isValid());
        appFolder = ExplorerRuntimeDir();
        AppDir = appFolder;
        ProgramSettings().SetFilePath(tmp.filePath(QStringLiteral("settings.ini")));
        ProgramSettings().CreateKey(SettingsKeyName);
        log = std::make_unique<ScopedMessageLog>(MessageReply());
        services = std::make_unique<ScopedServices>(Services());
        database = tmp.filePath(QStringLiteral("FeaturesData.dat"));
        ASSERT_TRUE(QFile::copy(appFolder + QStringLiteral("/Data/FeaturesData.dat"), database));
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        FeaturesConnectionString = database;
        ConfigData.UseOpenGL = true;
        ConfigData.Resolution = 2;
        ConfigData.LEOpticalSetup = 0;
        ConfigData.LE1024 = false;
        ConfigData.LatDir = QStringLiteral("North");
        ConfigData.ShowParallacticAngle = false;
        ConfigData.IdentifyColour = RGBColour(255, 0, 0);
        ConfigData.RingWidth = 2;
        ConfigData.UseExtendedData = false;
        DpiScale = 1.0;
        ObserveAt(2460388.5, 60, 51.5, 0.0);
    }

    void TearDown() override {
        DestroyAllForms();
        FlushDeletes();
        services.reset();
        log.reset();
    }

    // The services the explorer runs with (a test's own dialogs and web
    // pages on top of the screen size).
    virtual PlatformServices Services() {
        PlatformServices s;
        s.ScreenSize = [] { return QSize(1600, 1200); };
        s.ScreenArea = [](const QPoint&) { return QRect(0, 0, 1600, 1200); };
        return s;
    }
    // The answer every message box gets.
    virtual int MessageReply() { return mrOk; }

    // The observer at local midnight starting Julian Day `jd` in a zone
    // `zoneMinutes` ahead of UT (no summer time), and the main window's Moon
    // for that instant.
    void ObserveAt(double jd, int zoneMinutes, double latitudeDeg, double longitudeDeg) {
        constexpr double kDegree = std::numbers::pi / 180.0;
        Observer.SelectedDate = DateFromJulianDay(jd);
        Observer.SelectedDate.JD = jd;
        Observer.TZMinutes = zoneMinutes;
        Observer.DSTMinutes = 0;
        Observer.ObserverLatitude = latitudeDeg * kDegree;
        Observer.ObserverLongitude = longitudeDeg * kDegree;
        SunDataRec sun{};
        CalculateMoonData(moon, sun, jd - zoneMinutes / 1440.0);
    }

    ExplorerContext Context() {
        ExplorerContext c;
        c.MainMoonData = [this] { return moon; };
        c.TimeOffset = [this] { return timeOffset; };
        c.SetExplorerOpen = [this](bool open) { explorerOpen = open; };
        c.MainWindowHasFocus = [this] { return mainHasFocus; };
        c.FeaturesDatabase = database;
        c.AppFolder = appFolder;
        c.Allocator = [this](int w, int h) {
            return w > largestMap ? QImage() : QImage(w, h, QImage::Format_RGB32);
        };
        return c;
    }

    QPointer<TLunarExplorer> Open() {
        QPointer<TLunarExplorer> e = CreateForm<TLunarExplorer>(Context());
        e->Show();
        QCoreApplication::processEvents();
        return e;
    }

    // First: ends after everything below, and is taken before the home moves.
    ScopedProgramState state;
    ScopedHome home;
    QTemporaryDir tmp;
    std::unique_ptr<ScopedMessageLog> log;
    std::unique_ptr<ScopedServices> services;
    QString database;
    QString appFolder;  // where the explorer finds its maps and skin
    MoonDataRec moon{};
    double timeOffset = 0.0;
    bool explorerOpen = false;
    bool mainHasFocus = false;
    int largestMap = 4096;  // wider maps fail to allocate
};

}  // namespace orbtest
