// The main window started as the program starts it, with a fake clock, a
// temporary settings file and recorded message boxes and web pages.
#include "fAbout.h"
#include "fFactino.h"
#include "fMain.h"
#include "fMainCommands.h"
#include "fPrintOptions.h"
#include "fSplash.h"

#include "FeaturesUserCopy.h"
#include "Scramble.h"
#include "UserData.h"
#include "orb_main_window_fixture.h"
#include "orb_xvfb.h"
#include "looks_test_support.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTimeZone>

#include <memory>
#include <numbers>
#include <vector>

namespace {

using orbtest::RuntimeDataPresent;
using orbtest::SecondRunSettings;

QString RuntimeDir() { return QString::fromStdString(orbtest::RuntimeDir()); }

class MainWindowTest : public orbtest::MainWindowFixture {};

TEST_F(MainWindowTest, FirstRunWritesDefaultsAndHomeLocation) {
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    SettingsStore& st = ProgramSettings();
    EXPECT_EQ(st.ReadValue(QStringLiteral("HKEY_ORBEL_LINE"), QStringLiteral("Version")), QStringLiteral("V3.00"));
    EXPECT_EQ(st.ReadValue(QStringLiteral("HKEY_ORBEL_LINE"), QStringLiteral("TimeZone")), QStringLiteral("24"));
    EXPECT_EQ(st.ReadValue(QStringLiteral("HKEY_ORBEL_LINE"), QStringLiteral("Location")), QStringLiteral("Home Location"));
    EXPECT_TRUE(st.KeyExists(QStringLiteral("Software\\Hollowmere\\User\\Home Location")));
    // Centred on the 1024 x 768 screen and stored.
    EXPECT_EQ(st.ReadValue(QStringLiteral("HKEY_ORBEL_LINE"), QStringLiteral("Main")), QStringLiteral("112,84"));
    EXPECT_TRUE(BoxShown(QStringLiteral("Since this is your first time running Orbelline Pro")));
    ASSERT_EQ(urls.size(), 1);
    EXPECT_TRUE(urls[0].endsWith(QStringLiteral("Docs/orbelline.htm"))) << urls[0].toStdString();
    // GMT, the observer at 0,0, the clock's date selected.
    EXPECT_EQ(Observer.TZMinutes, 0);
    EXPECT_EQ(Observer.DSTMinutes, 0);
    EXPECT_EQ(Observer.SelectedDate.Day, 15);
    EXPECT_EQ(Observer.SelectedDate.Month, 3);
    EXPECT_TRUE(m->Timer1.Enabled());
    EXPECT_FALSE(m->State.FirstActivate);
    // 7 weekday headings from the locale, 42 day cells, March 2026 from Sunday.
    ASSERT_EQ(m->DayLabels.size(), 7);
    ASSERT_EQ(m->DateLabels.size(), 42);
    EXPECT_EQ(m->DayLabels[0]->Caption(), QStringLiteral("Sun"));
    EXPECT_EQ(m->DateLabels[0]->Caption(), QStringLiteral("1"));
    EXPECT_EQ(m->DateLabels[41]->Caption(), QStringLiteral(" "));
    EXPECT_EQ(m->DateLabels[0]->objectName(), QStringLiteral("lblDateAA"));
    EXPECT_EQ(m->DateLabels[41]->objectName(), QStringLiteral("lblDateFG"));
    // The explorer's "target" cursor is registered as cursor 1: the skin's
    // picture, pointing at its centre.
    EXPECT_EQ(CursorFor(1).shape(), Qt::BitmapCursor);
    const QImage target = LoadSkinImage(AppDir + QStringLiteral("/interface/cursors/Target.png"));
    ASSERT_FALSE(target.isNull());
    EXPECT_EQ(CursorFor(1).pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              target.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(CursorFor(1).hotSpot(), QPoint(15, 15));
    // The optics stored (binoculars) after the first showing's step.
    EXPECT_EQ(m->OpticsState, 0);
    // The fact box of the first activation, with the drawn fact.
    ASSERT_TRUE(m->Factino);
    EXPECT_GE(m->FirstFactIndex, 0);
    EXPECT_FALSE(m->Factino->FactText().trimmed().isEmpty());
}

TEST_F(MainWindowTest, SecondStartReadsSettingsWithoutFirstRunBox) {
    WriteSettings(SecondRunSettings("South", "44", true));
    clockZone = 600;
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    EXPECT_FALSE(BoxShown(QStringLiteral("Since this is your first time")));
    EXPECT_TRUE(urls.isEmpty());
    EXPECT_EQ(Observer.TZMinutes, 600);
    EXPECT_NEAR(Observer.ObserverLatitude, -(33 + 51 / 60.0 + 54 / 3600.0) * std::numbers::pi / 180, 1e-12);
    EXPECT_NEAR(Observer.ObserverLongitude, -(151 + 12 / 60.0 + 34 / 3600.0) * std::numbers::pi / 180, 1e-12);
    EXPECT_EQ(m->OpticsState, 2);  // star diagonal, as stored
    // Facts switched off: no fact box.
    EXPECT_FALSE(m->Factino);
    // Southern observer: the phase pictures turned once at the first showing.
    EXPECT_TRUE(m->PhasePicturesTurned);
    // Minimise and restore (to the task bar here: no notification area) does
    // not turn them again.
    m->MinimiseToTray();
    EXPECT_TRUE(m->Minimised());
    m->showNormal();
    m->Show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m->PhasePicturesTurned);
}

// The stored hint pause is the application's at start, and stays the
// settings' to change: a later change through the platform reaches the style.
TEST_F(MainWindowTest, StoredTooltipPauseIsTheApplicationsHintPause) {
    SetHintPause(200);  // an earlier value of the same run
    QString settings = SecondRunSettings("North", "24", true);
    settings.replace(QStringLiteral("OpticalSetup=2\n"), QStringLiteral("OpticalSetup=2\nTooltipPause=1500\n"));
    WriteSettings(settings);
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    EXPECT_EQ(ConfigData.TooltipPause, 1500);
    EXPECT_EQ(HintPause(), 1500);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 1500);
    SetHintPause(3000);  // as the configuration window's OK does
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 3000);
}

TEST_F(MainWindowTest, TickDrawsReadoutsForTheFakeClock) {
    WriteSettings(SecondRunSettings("North", "10", true));  // UTC-7
    clockZone = -420;
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    m->Timer1Timer();
    const LiveReadoutRec& r = m->LastReadout;
    EXPECT_EQ(r.ClockText.substr(0, 26), "13:30:00  15 March 2026 - ");
    EXPECT_EQ(r.Phase.Name, "Waning Crescent");
    EXPECT_EQ(m->TrayIconIndex, 7);
    // Something was drawn where the texts go: the clock line and the
    // illumination differ from the clean skin there.
    const QImage* surface = m->Canvas().Image();
    ASSERT_NE(surface, nullptr);
    int lit = 0;
    for (int x = 370; x < 440; ++x)
        for (int y = 120; y < 132; ++y) lit += qGray(surface->pixel(x, y)) > 100;
    EXPECT_GT(lit, 20) << "illumination text not drawn";
    // A second later the clock line moves on by one second.
    clockJD += 1.0 / 86400;
    m->Timer1Timer();
    EXPECT_EQ(m->LastReadout.ClockText.substr(0, 8), "13:30:01");
}

// The computer in London at 08:30 GMT, the place Sydney (GMT+10, summer
// time on: AEDT, UT + 11 h, on 1 December 2026 by tzdata): the window reads
// the clock service and shows 19:30 Sydney time, and the time button goes
// back to that clock.
TEST_F(MainWindowTest, ShowsTheComputersInstantOnThePlacesClock) {
    QString settings = SecondRunSettings("South", "44", true);
    settings.replace(QStringLiteral("DaylightSavings=False"), QStringLiteral("DaylightSavings=True"));
    WriteSettings(settings);
    const orbtest::ScopedComputerZone zone("Europe/London");
    QTime wall(8, 30);
    PlatformServices s;
    s.Now = [&wall] { return QDateTime(QDate(2026, 12, 1), wall, QTimeZone("Europe/London")); };
    const ScopedServices clock(s);
    MainContext ctx = TestContext();
    ctx.Clock = SystemClockNow;
    QPointer<TMain> m = CreateForm<TMain>(ctx);
    SetMainForm(m);
    m->Show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(m && !m->Released());
    m->FormActivate();
    m->Timer1Timer();
    EXPECT_TRUE(m->LastReadout.ClockText.starts_with("19:30:00  01 December 2026 - ")) << m->LastReadout.ClockText;
    EXPECT_EQ(Observer.DSTMinutes, 60);
    // Another day chosen, then back to the running clock a minute later.
    Observer.SelectedDate.Day = 20;
    m->State.TimeOffset = 0.25;
    wall = QTime(8, 31);
    m->icoClock->OnClick();
    m->Commands->TimeButtonMouseUp(130, 10);
    m->Timer1Timer();
    EXPECT_TRUE(m->LastReadout.ClockText.starts_with("19:31:00  01 December 2026 - ")) << m->LastReadout.ClockText;
}

// Degrees of a panel value's texts.
double PanelDegrees(const PlacedDms& v) {
    const double d = std::stod(v.Value.Degrees.str()) + std::stod(v.Value.Minutes.str()) / 60.0 +
                     std::stod(v.Value.Seconds.str()) / 3600.0;
    return v.Value.Sign.str() == kEnDash ? -d : d;
}

// The spot under "Transit" turns the Moon position panel into the
// colongitude, the librations in longitude and latitude and the axis's
// position angle, and back. Reference: Meeus, Astronomical Algorithms (2nd
// ed.), example 53.a, 1992 April 12 at 0h TD (23:59:01 UT on the 11th):
// l = -1.206, b = +4.194, P = 15.08 degrees, geocentric; the observer stands
// where the Moon is in the zenith (13 46 06 N, 65 30 50 W; python3-ephem
// 4.1.4 gives its altitude there as 89.998 degrees), so the topocentric
// values equal these. The Sun's selenographic colongitude, from the same
// example's l0 = 67.89 degrees: 90 - l0 = 22.11 degrees. The Moon's altitude
// of the other state: python3-ephem's there.
TEST_F(MainWindowTest, LibrationSpotShowsColongitudeLibrationsAndAxis) {
    QString settings = SecondRunSettings("North", "24", true);
    settings.replace(QStringLiteral("LatDeg=33\nLatMin=51\nLatSec=54\n"), QStringLiteral("LatDeg=13\nLatMin=46\nLatSec=06\n"));
    settings.replace(QStringLiteral("LongDeg=151\nLongMin=12\nLongSec=34\nLongDir=East"),
                     QStringLiteral("LongDeg=065\nLongMin=30\nLongSec=50\nLongDir=West"));
    WriteSettings(settings);
    clockJD = 2448724.5 - 58.53 / 86400.0;
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    m->Timer1Timer();
    const double tolDeg = 0.05;
    EXPECT_NEAR(PanelDegrees(m->LastReadout.MoonPanel.Values[1]), 89.998, 0.1) << "altitude";

    m->lblLibration->OnClick();
    EXPECT_EQ(m->lblMoonCaption[0]->Caption(), QStringLiteral("Co:"));
    EXPECT_EQ(m->lblMoonCaption[3]->Hint(), QStringLiteral("Position angle of Moon's axis of rotation"));
    const struct { const char* what; double expected, tol; } shown[] = {
        {"colongitude", 22.11, tolDeg},
        {"libration in longitude", -1.206, tolDeg},
        {"libration in latitude", 4.194, tolDeg},
        {"position angle of the axis", 15.08, tolDeg},
    };
    // At once, and at every tick while the captions stay.
    for (int tick = 0; tick < 2; ++tick) {
        ASSERT_EQ(m->LastReadout.MoonPanel.Values.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(PanelDegrees(m->LastReadout.MoonPanel.Values[i]), shown[i].expected, shown[i].tol)
                << shown[i].what << (tick ? " after a tick" : " at the click");
        m->Timer1Timer();
    }

    m->lblLibration->OnClick();
    EXPECT_EQ(m->lblMoonCaption[0]->Caption(), QStringLiteral("Az.:"));
    EXPECT_NEAR(PanelDegrees(m->LastReadout.MoonPanel.Values[1]), 89.998, 0.1) << "altitude again";
}

// The clock line names the month as the user's regional settings do.
TEST_F(MainWindowTest, ClockLineTakesTheUsersMonthNames) {
    WriteSettings(SecondRunSettings("North", "24", true));
    const struct { QLocale::Language language; QLocale::Country country; const char* start; } cases[] = {
        {QLocale::English, QLocale::UnitedKingdom, "20:30:00  15 March 2026 - "},
        {QLocale::German, QLocale::Germany, "20:30:00  15 M\u00e4rz 2026 - "},
        {QLocale::French, QLocale::France, "20:30:00  15 mars 2026 - "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        locale = QLocale(c.language, c.country);
        QPointer<TMain> m = Start();
        ASSERT_TRUE(m && !m->Released());
        m->Timer1Timer();
        const std::string expected = QString::fromUtf8(c.start).toStdString();
        EXPECT_EQ(m->LastReadout.ClockText.substr(0, expected.size()), expected);
        DestroyAllForms();
        QCoreApplication::processEvents();
    }
}

// The Moon picture of a waxing Moon (8 days, 17 December 2026 04:07 UT):
// lit on the right through binoculars in the north, on the left in the south.
TEST_F(MainWindowTest, MoonPictureLitOnTheSunwardSide) {
    for (const char* dir : {"North", "South"}) {
        SCOPED_TRACE(dir);
        QString settings = SecondRunSettings(dir, "24", true);
        settings.replace(QStringLiteral("OpticalSetup=2"), QStringLiteral("OpticalSetup=0"));
        WriteSettings(settings);
        clockJD = 2461391.6715;
        QPointer<TMain> m = Start();
        ASSERT_TRUE(m && !m->Released());
        EXPECT_EQ(m->OpticsState, 0);
        m->Timer1Timer();
        const QImage pic = m->imgMoon->Picture();
        ASSERT_FALSE(pic.isNull());
        long left = 0, right = 0;
        for (int x = 30; x < 100; ++x) {
            left += qGray(pic.pixel(x, pic.height() / 2));
            right += qGray(pic.pixel(pic.width() - 1 - x, pic.height() / 2));
        }
        SCOPED_TRACE(testing::Message() << "left " << left << " right " << right);
        if (QString::fromLatin1(dir) == QStringLiteral("North")) EXPECT_GT(right, left * 13 / 10);
        else EXPECT_GT(left, right * 13 / 10);
        DestroyAllForms();
        QCoreApplication::processEvents();
    }
}

// The splash's wait runs on the message loop: while it shows, timers and
// painting go on and the main window takes no input; afterwards the splash
// is gone, the live loop runs and the fact box of the first activation shows.
TEST_F(MainWindowTest, SplashShowsWithoutBlockingTheMessageLoop) {
    WriteSettings(SecondRunSettings("South", "24", false));
    MainContext ctx = TestContext();
    ctx.SplashWaitMs = 1000;
    QPointer<TMain> m = CreateForm<TMain>(ctx);
    SetMainForm(m);
    m->Show();
    ASSERT_TRUE(m && !m->Released());
    m->FormActivate();  // arrives while the splash shows: run afterwards
    ASSERT_TRUE(m->Splash);
    EXPECT_TRUE(m->Splash->isVisible());
    EXPECT_TRUE(m->Splash->StayOnTop());
    EXPECT_FALSE(m->isEnabled());
    EXPECT_FALSE(m->Timer1.Enabled());
    EXPECT_FALSE(m->Factino);
    // The window beneath is drawn complete.
    EXPECT_EQ(m->TickCount, 1);
    EXPECT_FALSE(m->lblSelectedmonth->Caption().isEmpty());
    // Shown, not waited for: the message loop runs while the splash shows.
    bool loopRan = false;
    QTimer::singleShot(0, [&loopRan] { loopRan = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(loopRan);
    EXPECT_TRUE(m->Splash);
    EXPECT_TRUE(orbtest::WaitFor([&] { return !m->Splash; })) << "the splash stays";
    EXPECT_TRUE(m->isEnabled());
    EXPECT_TRUE(m->Timer1.Enabled());
    EXPECT_TRUE(m->PhasePicturesTurned);  // the southern turn, once
    EXPECT_TRUE(m->Factino);
    EXPECT_FALSE(m->State.FirstActivate);
}

TEST_F(MainWindowTest, MissingBackgroundReportsDamagedInstallation) {
    ASSERT_TRUE(QFile::remove(appFolder + QStringLiteral("/interface/MainInterface.jpg")));
    QPointer<TMain> m = Start();
    EXPECT_TRUE(InterfaceMissing);
    ASSERT_FALSE(boxes.empty());
    bool found = false;
    for (const auto& b : boxes)
        if (b.Text == QStringLiteral("Orbelline Pro has become corrupted. Orbelline Pro will now close down.") &&
            b.Caption == QStringLiteral("Application Error"))
            found = true;
    EXPECT_TRUE(found);
    EXPECT_TRUE(!m || m->Released());
    if (m) {
        EXPECT_FALSE(m->Timer1.Enabled());
    }
}

TEST_F(MainWindowTest, ADamagedFeaturesCopyIsSetAsideAndTheUserTold) {
    const QString copy = UserFeaturesDatabasePath(UserDataFolder());
    ASSERT_FALSE(copy.isEmpty());
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(BoxShown(QStringLiteral("has been kept, unchanged")));
    EXPECT_FALSE(BoxShown(QStringLiteral("Exception:")));  // no error box besides
    EXPECT_EQ(FeaturesConnectionString, copy);
    const QFileInfoList kept =
        QDir(UserDataFolder()).entryInfoList({QStringLiteral("FeaturesData-damaged-*.dat")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile f(kept[0].filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'x'));
    f.remove();
}

// The program block's showing and message loop: the loop ends when the main
// window closes, and a damaged installation ends the program after its box
// without entering a loop that nothing would end.
TEST_F(MainWindowTest, ProgramLoopEndsWithTheMainWindow) {
    const struct { const char* name; bool damaged; int rc; } cases[] = {
        {"healthy start, closed by its exit icon", false, 0},
        {"background picture missing", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const QString background = appFolder + QStringLiteral("/interface/MainInterface.jpg");
        if (c.damaged) ASSERT_TRUE(QFile::remove(background));
        WriteSettings(SecondRunSettings("North", "24", true));
        QPointer<TMain> m = CreateForm<TMain>(TestContext());
        SetMainForm(m);
        // The exit click waits for the message loop itself: showing the window
        // may process events, and a click then would come before the loop.
        QTimer exitClick;
        if (!c.damaged) {
            QObject::connect(&exitClick, &QTimer::timeout, [m, &exitClick] {
                if (QThread::currentThread()->loopLevel() == 0) return;
                exitClick.stop();
                if (m) m->icoExit->OnClick();
            });
            exitClick.start(50);
        }
        bool timedOut = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
            timedOut = true;
            QCoreApplication::quit();
        });
        guard.start(orbtest::kLongWaitMs);  // only a loop that never ends takes this long
        const int rc = ShowAndRun(m);
        guard.stop();
        EXPECT_FALSE(timedOut) << "the message loop did not end with the main window";
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(BoxShown(QStringLiteral("Orbelline Pro has become corrupted.")), c.damaged);
        DestroyAllForms();
        QCoreApplication::processEvents();
    }
}

TEST_F(MainWindowTest, MissingIconLeavesItEmptyAndStarts) {
    ASSERT_TRUE(QFile::remove(appFolder + QStringLiteral("/icons/Shop.bmp")));
    WriteSettings(SecondRunSettings("North", "24", true));
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    EXPECT_FALSE(InterfaceMissing);
    EXPECT_TRUE(m->icoShop->PictureEmpty());
    EXPECT_FALSE(m->icoExit->PictureEmpty());
}

// The random fact: a facts file that is missing, empty or all blank gives no
// fact box and the start goes on; one usable line is always found.
TEST_F(MainWindowTest, RandomFactEndsForMissingEmptyOrBlankFacts) {
    const QString facts = appFolder + QStringLiteral("/Data/MoonFacts.rec");
    const struct { const char* name; const char* content; bool exists; bool expectFact; } cases[] = {
        {"missing", "", false, false},
        {"empty", "", true, false},
        {"all blank", "\n   \n\n", true, false},
        {"one fact among blanks", "\n\nXYZ\n\n", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(facts);
        if (c.exists) {
            QFile f(facts);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        WriteSettings(SecondRunSettings("North", "24", false));
        randomValue = 0.0;  // draws line 0, which is blank in the last case
        QPointer<TMain> m = Start();
        ASSERT_TRUE(m && !m->Released());
        EXPECT_EQ(static_cast<bool>(m->Factino), c.expectFact);
        if (c.expectFact) {
            EXPECT_EQ(m->FirstFactIndex, 2);
        }
        DestroyAllForms();
        QCoreApplication::processEvents();
    }
}

TEST_F(MainWindowTest, MinimiseToNotificationAreaAndRestore) {
    WriteSettings(SecondRunSettings("North", "24", true));
    trayAvailable = true;
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    m->icoAbout->OnClick();
    ASSERT_TRUE(m->About);
    EXPECT_TRUE(m->About->isVisible());
    m->MinimiseToTray();
    EXPECT_FALSE(m->isVisible());
    EXPECT_FALSE(m->About->isVisible());
    // A right button release only shows the hint.
    m->TrayRightRelease();
    EXPECT_TRUE(BoxShown(QStringLiteral("Left-click the System Tray icon to maximise Orbelline Pro")));
    EXPECT_FALSE(m->isVisible());
    // A left press brings back exactly the windows that were visible.
    m->TrayLeftPress();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m->isVisible());
    EXPECT_TRUE(m->isEnabled());
    EXPECT_TRUE(m->About->isVisible());
    // Not the splash, which was closed at start.
    EXPECT_FALSE(m->Splash);

    // With the live loop stopped (as while the time editor is open), hiding
    // and showing again never brings the splash back.
    m->Timer1.SetEnabled(false);
    m->MinimiseToTray();
    m->TrayLeftPress();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m->isVisible());
    EXPECT_FALSE(m->Splash);
    EXPECT_EQ(FindForm(QStringLiteral("Splash")), nullptr);
}

TEST_F(MainWindowTest, IconBarHintsAndSimpleCommands) {
    WriteSettings(SecondRunSettings("North", "24", true));
    QPointer<TMain> m = Start();
    const struct { TImage* icon; const char* hint; } icons[] = {
        {m->icoPrinter, "Print Calendar for Selected Month"},   {m->icoOptics, "Switch Between Different Optics"},
        {m->icoTable, "Display Tabular Data for Selected Month"}, {m->icoLinks, "Display List of WebLinks "},
        {m->icoClock, "Change the Time"},                       {m->icoReports, "Display Menu of Other Functions"},
        {m->icoExplore, "Call Up Lunar Explorer Screen"},       {m->icoEclipse, "A Lunar Eclipse is Visible This Month"},
        {m->icoShop, "Visit Online Store"},                     {m->icoGLF, "Gloamfield Webpage"},
        {m->icoConfig, "Display Configuration Screen"},         {m->icoHelp, "Call Up Orbelline Pro Help"},
        {m->icoAbout, "Display About Screen"},                  {m->icoMinimise, "Minimise Orbelline Pro to System Tray"},
        {m->icoExit, "Exit Orbelline Pro"},
    };
    for (const auto& i : icons) EXPECT_EQ(i.icon->Hint(), QString::fromLatin1(i.hint));
    // Optics cycle: star diagonal (2) -> refractor with diagonal (3) -> binoculars.
    m->icoOptics->OnClick();
    EXPECT_EQ(m->OpticsState, 3);
    m->icoOptics->OnClick();
    EXPECT_EQ(m->OpticsState, 0);
    // Help page and home page through the URL opener.
    m->icoHelp->OnClick();
    m->icoGLF->OnClick();
    ASSERT_EQ(urls.size(), 2);
    EXPECT_TRUE(urls[0].endsWith(QStringLiteral("/Docs/orbelline.htm")));
    EXPECT_EQ(urls[1], kMakerHomePage);
    // About opens once; asking again brings the open one forward.
    m->icoAbout->OnClick();
    QPointer<TAbout> first = m->About;
    m->icoAbout->OnClick();
    EXPECT_EQ(m->About, first);
    first->Label1->OnClick();
    QCoreApplication::processEvents();
    EXPECT_TRUE(!first || first->Released());
}

// The help page and the maker's page where no browser opens them: a box
// names each address so the user can open it by hand.
TEST_F(MainWindowTest, PagesNoBrowserOpensAreToldWithTheirAddress) {
    WriteSettings(SecondRunSettings("North", "24", true));
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    PlatformServices s;
    s.OpenUrl = OpenUrlOrTell;
    s.LaunchUrl = [](const QUrl&) { return false; };
    ScopedServices noBrowser(s);
    boxes.clear();
    m->icoHelp->OnClick();
    m->icoGLF->OnClick();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].Text.contains(appFolder + QStringLiteral("/Docs/orbelline.htm"))) << boxes[0].Text.toStdString();
    EXPECT_TRUE(boxes[1].Text.contains(kMakerHomePage)) << boxes[1].Text.toStdString();
}

// ---------------------------------------------------------------------------
// How the main window looks, by numbers

// Every spot a user clicks shows something (its area is no flat patch of
// the face), and every label's text stands out from what lies behind it
// (contrast at least 4.5 : 1) and fits its box.
TEST_F(MainWindowTest, EveryClickableSpotShowsAndEveryTextReads) {
    WriteSettings(SecondRunSettings("North", "24", true));
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    m->Timer1Timer();
    QCoreApplication::processEvents();
    const QStringList problems = looks::WindowLookProblems(m, [](QWidget* w) {
        const auto* date = dynamic_cast<TDateLabel*>(w);
        return (date && date->Caption().trimmed().isEmpty()) || w->objectName().endsWith(QStringLiteral("Shadow"));
    });
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();

    // The texts the window draws on its face: the clock line on its band,
    // the libration panel's captions on the panel, the readouts in their
    // value boxes.
    const QImage* face = m->Canvas().Image();
    ASSERT_NE(face, nullptr);
    EXPECT_GE(looks::Contrast(QColor(0, 0, 128), looks::MeanColour(m->imgClockBgnd->Picture(), QRect(100, 4, 300, 16))), 4.5);
    EXPECT_GE(looks::Contrast(QColor(0, 255, 255), looks::MeanColour(*face, QRect(287, 386, 24, 12))), 4.5);
    // The libration panel's captions end before the values (with their
    // signs, 8 pixels left of the degrees) that follow them on their rows.
    const QFontMetrics panelFont(ArialFont(9, false, Qt::white).ToQFont());
    const struct { const char* text; int x, valueX; } captions[] = {
        {"N-S:", 3, 37 - 8}, {"E-W:", 115, 163 - 8}, {"in P.A.:", 115, 163 - 8}, {"Pos.Ang.:", 3, 70 - 8},
        {"CoLong.:", 3, 70 - 8}};
    for (const auto& c : captions)
        EXPECT_LE(c.x + panelFont.horizontalAdvance(QString::fromLatin1(c.text)), c.valueX) << c.text;
    for (const ReadoutWellRec& w : kReadoutWells)
        EXPECT_GE(looks::Contrast(QColor(0, 255, 255), looks::MeanColour(m->imgBackground->Picture(),
                                                                         QRect(w.X, w.Y, w.Width, w.Height))),
                  4.5);
}

// The about window: its close marks show, and the version label stands
// clear of the picture's credits, readable.
TEST_F(MainWindowTest, AboutWindowReads) {
    WriteSettings(SecondRunSettings("North", "24", true));
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    m->icoAbout->OnClick();
    ASSERT_TRUE(m->About);
    QCoreApplication::processEvents();
    const QStringList problems = looks::WindowLookProblems(m->About);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // Nothing of the picture lies under the version label: only its face.
    const QImage picture = m->About->imgAbout->Picture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_LT(looks::GreySpread(picture, m->About->lblVersion->geometry()), 20);
}

// The other windows the main window opens: the month picker, the print
// options, the monthly ephemeris table and the fact box show every
// clickable spot, and
// their captions read and fit.
TEST_F(MainWindowTest, WindowsOfTheMainWindowRead) {
    WriteSettings(SecondRunSettings("North", "24", false));  // with the fact box
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    m->icoTable->OnClick();
    PrintOptions()->Show();
    m->lblSelectedmonth->OnClick();  // last: it closes when another window takes the focus
    QCoreApplication::processEvents();
    for (const char* name : {"MonthList", "PrintOptions", "TimesList", "Factino"}) {
        SCOPED_TRACE(name);
        TSkinForm* f = FindForm(QString::fromLatin1(name));
        ASSERT_NE(f, nullptr);
        const QStringList problems = looks::WindowLookProblems(f);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// A readout redrawn with a shorter text leaves nothing of the longer one,
// and every readout lies inside its value box, also at the widest.
TEST_F(MainWindowTest, ReadoutsClearWhatTheyReplaceAndFitTheirBoxes) {
    WriteSettings(SecondRunSettings("North", "24", true));
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    m->Timer1Timer();
    LiveReadoutRec r = m->LastReadout;
    r.ApogeeDate.Text = "08:12  24 Dec";
    r.Lunation.Text = "-12345";
    r.Illumination.Text = "100.0000%     ";
    m->DrawReadouts(r);
    const QImage* face = m->Canvas().Image();
    ASSERT_NE(face, nullptr);
    const QFontMetrics fm(ArialFont(9, false, Qt::white).ToQFont());
    for (const PlacedText* t : {&r.ApogeeDate, &r.Lunation, &r.Illumination, &r.Distance, &r.ApogeeDistance}) {
        const QRect text(t->X, t->Y, fm.horizontalAdvance(QString::fromStdString(t->Text).trimmed()), fm.height());
        bool inside = false;
        for (const ReadoutWellRec& w : kReadoutWells) inside |= QRect(w.X, w.Y, w.Width, w.Height).contains(text);
        EXPECT_TRUE(inside) << t->Text << " at " << t->X << "," << t->Y << " is wider than its box";
    }
    r.ApogeeDate.Text = "08:12  07 Jan";
    r.Lunation.Text = "1286";
    m->DrawReadouts(r);
    face = m->Canvas().Image();
    const QImage clean = m->imgBackground->Picture();
    // From the end of each shorter text to the next text (or the box's end).
    const struct { const PlacedText* text; int until; } shorter[] = {{&r.ApogeeDate, r.ApogeeDistance.X},
                                                                     {&r.Lunation, 446}};
    for (const auto& [t, until] : shorter) {
        const int end = t->X + fm.horizontalAdvance(QString::fromStdString(t->Text)) + 2;
        ASSERT_LT(end, until);
        int left = 0;
        for (int x = end; x < until; ++x)
            for (int y = t->Y; y < t->Y + 12; ++y) left += face->pixel(x, y) != clean.pixel(x, y);
        EXPECT_EQ(left, 0) << "leftovers after \"" << t->Text << "\"";
    }
}

// Paint events of a window and its controls, as the area they cover.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintedArea() override { qApp->removeEventFilter(this); }
    QRegion Painted;  // in window coordinates

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->window() == window_)
                Painted += static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(window_, QPoint(0, 0)));
        }
        return false;
    }

private:
    QWidget* window_;
};

// What the window shows: the picture its repaints have left on the screen.
QImage OnScreen(QWidget* w) { return w->screen()->grabWindow(w->winId()).toImage(); }

// The idle tick redraws only the readouts whose texts changed and repaints
// only their boxes, panels and the clock line; what the window shows then
// is what a repaint of the whole window shows, tick after tick, also when
// every readout changes at once (a jump of a month) and after the Moon
// panel's captions change between ticks.
TEST_F(MainWindowTest, TicksRepaintOnlyWhatChangedAndShowWhatAWholeRepaintShows) {
    WriteSettings(SecondRunSettings("North", "24", true));
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    m->Timer1.SetEnabled(false);
    m->Timer1Timer();
    QCoreApplication::processEvents();
    const QRect whole = m->rect();
    const auto wholeRepaint = [&] {
        m->repaint();
        QCoreApplication::processEvents();
        return OnScreen(m);
    };
    const struct { const char* what; double step; bool toggleCaptions; } ticks[] = {
        {"a second", 1.0 / 86400, false}, {"another second", 1.0 / 86400, false}, {"a minute", 60.0 / 86400, false},
        {"a month", 31.0, false},         {"a second, new captions", 1.0 / 86400, true},
        {"a second, captions back", 1.0 / 86400, true}};
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.what);
        if (t.toggleCaptions) m->lblLibration->OnClick();
        QCoreApplication::processEvents();
        clockJD += t.step;
        PaintedArea area(m);
        m->Timer1Timer();
        QCoreApplication::processEvents();
        const QImage ticked = OnScreen(m);
        ASSERT_FALSE(ticked.isNull());
        if (t.step < 1.0) {
            // The clock line and a few boxes: far less than the window.
            long pixels = 0;
            for (const QRect& r : area.Painted) pixels += long(r.width()) * r.height();
            EXPECT_GT(pixels, 0);
            EXPECT_LT(pixels, long(whole.width()) * whole.height() / 8);
        }
        EXPECT_TRUE(ticked == wholeRepaint()) << "the partial repaint left another picture";
    }
}

// A part's key changes with its own texts only: a new clock text touches the
// clock line, a new lunation number its own box, a panel value its panel.
TEST(ReadoutParts, AKeyChangesWithItsOwnTextsOnly) {
    LiveReadoutRec r;
    r.Illumination = {370, 120, "45.1234%     "};
    r.Distance = {370, 150, "384400 km  "};
    r.TopoRA = {370, 394, 422, 174, DegreesToDMS(12.5), 1};
    r.TopoDec = {370, 394, 422, 188, DegreesToDMS(-5.25), 0};
    r.Parallax = {370, 394, 422, 202, DegreesToDMS(0.95), 0};
    r.Diameter = {370, 394, 422, 216, DegreesToDMS(0.52), 0};
    r.Age = {PlacedText{370, 134, "05d"}, PlacedText{395, 134, "18h"}, PlacedText{420, 134, "00m"}};
    r.ApogeeDate = {370, 244, "08:12  24 Dec"};
    r.ApogeeDistance = {453, 244, "406000 km"};
    r.PerigeeDate = {370, 258, "01:02  07 Jan"};
    r.PerigeeDistance = {453, 258, "357000 km"};
    r.Lunation = {370, 284, "1286"};
    r.SunPanel = {174, 503, {{10, 34, 62, 3, DegreesToDMS(120.0), 0}}};
    r.MoonPanel = {174, 382, {{10, 34, 62, 4, DegreesToDMS(80.0), 0}}};
    r.LibrationPanel = {284, 384, {{37, 61, 85, 2, DegreesToDMS(3.0), 0}}};
    r.ClockText = "13:30:00  15 March 2026 - Waning Crescent";
    r.SiderealText = "LST: 01:02:03";
    // Every text on the face lies in a value box.
    for (const FaceReadoutRec& f : FaceReadouts(r))
        EXPECT_GE(f.Text ? ReadoutWellAt(f.Text->X, f.Text->Y) : ReadoutWellAt(f.Dms->X, f.Dms->Y), 0);
    const auto before = ReadoutPartKeys(r);
    const auto changed = [&](auto&& change) {
        LiveReadoutRec c = r;
        change(c);
        const auto after = ReadoutPartKeys(c);
        std::vector<TReadoutPart> parts;
        for (int i = 0; i < kReadoutPartCount; ++i)
            if (after[std::size_t(i)] != before[std::size_t(i)]) parts.push_back(static_cast<TReadoutPart>(i));
        return parts;
    };
    using P = std::vector<TReadoutPart>;
    EXPECT_EQ(changed([](LiveReadoutRec&) {}), P{});
    EXPECT_EQ(changed([](LiveReadoutRec& c) { c.ClockText = "13:30:01  15 March 2026 - Waning Crescent"; }),
              P{TReadoutPart::ClockLine});
    EXPECT_EQ(changed([](LiveReadoutRec& c) { c.SiderealText = "LST: 01:02:04"; }), P{TReadoutPart::ClockLine});
    EXPECT_EQ(changed([](LiveReadoutRec& c) { c.Illumination.Text = "45.1235%     "; }), P{TReadoutPart::Well1});
    EXPECT_EQ(changed([](LiveReadoutRec& c) { c.Age[2].Text = "01m"; }), P{TReadoutPart::Well1});
    EXPECT_EQ(changed([](LiveReadoutRec& c) { c.TopoDec.Value.Seconds = "07"; }), P{TReadoutPart::Well2});
    EXPECT_EQ(changed([](LiveReadoutRec& c) { c.TopoRA.Value.Sign = kEnDash; }), P{TReadoutPart::Well2});
    EXPECT_EQ(changed([](LiveReadoutRec& c) { c.PerigeeDistance.Text = "357001 km"; }), P{TReadoutPart::Well3});
    EXPECT_EQ(changed([](LiveReadoutRec& c) { c.Lunation.Text = "1287"; }), P{TReadoutPart::Well4});
    EXPECT_EQ(changed([](LiveReadoutRec& c) { c.SunPanel.Values[0].Value = DegreesToDMS(121.0); }),
              P{TReadoutPart::SunPanel});
    EXPECT_EQ(changed([](LiveReadoutRec& c) { c.MoonPanel.Values[0].Value = DegreesToDMS(81.0); }),
              P{TReadoutPart::MoonPanel});
    EXPECT_EQ(changed([](LiveReadoutRec& c) { c.LibrationPanel.Values[0].Value = DegreesToDMS(-3.0); }),
              P{TReadoutPart::LibrationPanel});
    // A text that moved is a change too.
    EXPECT_EQ(changed([](LiveReadoutRec& c) { c.ApogeeDistance.X = 454; }), P{TReadoutPart::Well3});
}

// ---------------------------------------------------------------------------
// Fact box and facts model

TEST(FactBox, SteppingWrapsAndLayoutFitsTheText) {
    // Ten lines: back from 0 shows 8, on from 8 shows 0.
    EXPECT_EQ(StepFactIndex(0, -1, 10), 8);
    EXPECT_EQ(StepFactIndex(8, +1, 10), 0);
    EXPECT_EQ(StepFactIndex(3, +1, 10), 4);
    // A file of one line or none never gives a negative index.
    EXPECT_EQ(StepFactIndex(0, -1, 1), 0);
    EXPECT_EQ(StepFactIndex(0, +1, 0), 0);
    const FactBoxLayout shortText = LayoutFactBox(100, 72, 16);
    EXPECT_EQ(shortText.Width, 251);
    EXPECT_EQ(shortText.Height, 156);
    EXPECT_EQ(shortText.ButtonTop, 111);
    EXPECT_EQ(shortText.OkLeft, (251 - 75) / 2);
    EXPECT_EQ(shortText.PrevLeft, shortText.OkLeft - 78);
    EXPECT_EQ(shortText.NextLeft, shortText.OkLeft + 78);
    EXPECT_EQ(LayoutFactBox(400, 72, 16).Width, 460);
    EXPECT_EQ(LayoutFactBox(900, 72, 48).Width, 700);
}

TEST(FactBox, PickRandomFactDrawsUntilAUsableLine) {
    const QStringList lines = {QString(), QStringLiteral("a"), QStringLiteral("  "), QStringLiteral("b")};
    std::vector<double> draws = {0.0, 0.99, 0.3};  // line 0 blank, line 4 beyond the end, then line 1
    size_t i = 0;
    EXPECT_EQ(PickRandomFact(lines, [&] { return draws[i++ % draws.size()]; }), 1);
    EXPECT_EQ(PickRandomFact({}, [] { return 0.5; }), -1);
    EXPECT_EQ(PickRandomFact({QString(), QStringLiteral(" ")}, [] { return 0.5; }), -1);
    // A source that never hits a usable line still ends with one.
    EXPECT_EQ(PickRandomFact(lines, [] { return 0.0; }), 1);
}

TEST(FactBox, ShowsTheDescrambledFactAndStepsThroughTheFile) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Data")));
    QFile f(dir.filePath(QStringLiteral("Data/MoonFacts.rec")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const char* fact : {"First fact.", "Second fact.", "Third fact."})
        f.write((ScrambleText(QString::fromLatin1(fact), 32) + QStringLiteral("\n")).toUtf8());
    f.close();
    const orbtest::ScopedProgramState state;
    AppDir = dir.path();
    const QStringList lines = ReadFactLines(FactsFilePath(AppDir));
    ASSERT_EQ(lines.size(), 3);
    TFactino* box = CreateForm<TFactino>();
    box->MoonFactCount = 3;
    box->DisplayModeless(lines[1], 1);
    EXPECT_EQ(box->FactText(), QStringLiteral("Second fact."));
    EXPECT_GE(box->Width(), 251);
    box->StepBy(+1);  // above count - 2 wraps to 0
    EXPECT_EQ(box->FactText(), QStringLiteral("First fact."));
    box->StepBy(-1);  // below 0 becomes count - 2
    EXPECT_EQ(box->FactText(), QStringLiteral("Second fact."));
    box->Close();
    QCoreApplication::processEvents();
}

// Stepping through facts of different lengths keeps the box's size (it only
// grows for a longer fact), so Previous and Next stay under the mouse.
TEST(FactBox, SteppingKeepsTheBoxAndItsButtonsInPlace) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Data")));
    QFile f(dir.filePath(QStringLiteral("Data/MoonFacts.rec")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const char* facts[] = {"Short.",
                           "A much longer fact that needs far more room than the first one does on its line.",
                           "Short again.", "x"};
    for (const char* fact : facts) f.write((ScrambleText(QString::fromLatin1(fact), 32) + QStringLiteral("\n")).toUtf8());
    f.close();
    const orbtest::ScopedProgramState state;
    AppDir = dir.path();
    const QStringList lines = ReadFactLines(FactsFilePath(AppDir));
    TFactino* box = CreateForm<TFactino>();
    box->MoonFactCount = 4;
    box->DisplayModeless(lines[0], 0);
    const int firstWidth = box->Width();
    box->StepBy(+1);  // the long fact: the box grows
    const QRect grown = box->geometry();
    const QPoint next = box->imgNext->mapToGlobal(QPoint(0, 0));
    EXPECT_GT(grown.width(), firstWidth);
    box->StepBy(+1);  // short again: the box keeps its size and place
    EXPECT_EQ(box->FactText(), QStringLiteral("Short again."));
    EXPECT_EQ(box->geometry(), grown);
    EXPECT_EQ(box->imgNext->mapToGlobal(QPoint(0, 0)), next);
    box->Close();
    QCoreApplication::processEvents();
}

TEST(SplashWindow, IsRoundAndCountsTheFacts) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("data")));  // other letter case on disk
    QFile f(dir.filePath(QStringLiteral("data/moonfacts.rec")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a\nb\nc\nd\n");
    f.close();
    const orbtest::ScopedProgramState state;
    AppDir = dir.path();
    MoonFactCount = 0;
    TSplash* s = CreateForm<TSplash>();
    s->Show();
    EXPECT_EQ(MoonFactCount, 4);
    const QRegion mask = s->mask();
    EXPECT_TRUE(mask.contains(QPoint(200, 200)));
    EXPECT_FALSE(mask.contains(QPoint(5, 5)));
    EXPECT_FALSE(mask.contains(QPoint(395, 395)));
    s->Close();
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------
// The real program on a virtual X display.

TEST(ProgramUnderXvfb, StartsAndDrawsTheMainWindow) {
    const QString missing = orbtest::MissingTools({QStringLiteral("xvfb-run")});
    ASSERT_TRUE(missing.isEmpty()) << "not installed: " << missing.toStdString();
    const QString program = RuntimeDir() + QStringLiteral("/orbelline");
    ASSERT_TRUE(QFileInfo::exists(program) && RuntimeDataPresent()) << "program or its data missing in "
                                                                     << RuntimeDir().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Not a first run, so no box waits and no help page opens.
    ASSERT_TRUE(orbtest::WriteHomeSettings(
        home, SecondRunSettings("North", "24", true) + QStringLiteral("[HKEY_ORBEL_LINE]\nMain=0,0\n")));
    // Started from a folder other than its own: every picture and data file
    // is found beside the program all the same.
    orbtest::VirtualDisplay display(home);
    ASSERT_TRUE(display.Error().isEmpty()) << display.Error().toStdString();
    QProcess* p = display.Start(program);
    const QImage shot = display.WaitForScreen([](const QImage& s) { return orbtest::MainWindowLook(s).Drawn(); }, p);
    ASSERT_EQ(p->state(), QProcess::Running) << "the program ended: " << display.Output(p).toStdString();
    ASSERT_FALSE(shot.isNull()) << "the screen could not be read";
    // The window sits at its stored place, the top left corner.
    orbtest::ExpectMainWindowDrawn(shot);
}

// Under a window manager the splash is drawn and seen while the main window
// starts: the screen shows its picture, centred above the main window.
TEST(ProgramUnderXvfb, SplashSeenUnderAWindowManager) {
    const QString missing =
        orbtest::MissingTools({QStringLiteral("xvfb-run"), QStringLiteral("xdotool"), QStringLiteral("openbox")});
    ASSERT_TRUE(missing.isEmpty()) << "not installed: " << missing.toStdString();
    const QString program = RuntimeDir() + QStringLiteral("/orbelline");
    const QImage splash(RuntimeDir() + QStringLiteral("/interface/forms/Splash/Image1.png"));
    ASSERT_TRUE(QFileInfo::exists(program) && !splash.isNull()) << "program or its splash picture missing in "
                                                                 << RuntimeDir().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(orbtest::WriteHomeSettings(home, SecondRunSettings("North", "24", true)));
    orbtest::VirtualDisplay display(home);
    ASSERT_TRUE(display.Error().isEmpty()) << display.Error().toStdString();
    QProcess* wm = display.Start(QStandardPaths::findExecutable(QStringLiteral("openbox")));
    // The window manager is up once it has set up the desktops.
    ASSERT_TRUE(orbtest::WaitFor(
        [&] { return display.Run(QStringLiteral("xdotool"), {QStringLiteral("get_num_desktops")}).has_value(); },
        orbtest::kScreenWaitMs))
        << "the window manager did not start: " << display.Output(wm).toStdString();
    QProcess* p = display.Start(program);
    // The splash's middle (a square inside its round shape) where the
    // screen's middle is, in any look at the screen during the start.
    const QRect middle(120, 120, 160, 160);
    const QPoint at((1024 - 400) / 2, (768 - 400) / 2);
    double best = 1e9;
    int shots = 0;
    orbtest::WaitFor(
        [&] {
            const QImage shot = display.Screenshot();
            if (!shot.isNull()) {
                ++shots;
                double diff = 0;
                for (int y = middle.top(); y <= middle.bottom(); y += 4)
                    for (int x = middle.left(); x <= middle.right(); x += 4) {
                        const QColor a(splash.pixel(x, y)), b(shot.pixel(at.x() + x, at.y() + y));
                        diff += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                std::abs(a.blue() - b.blue());
                    }
                best = std::min(best, diff / (41.0 * 41.0 * 3.0));
            }
            return best < 8.0 || p->state() != QProcess::Running;
        },
        orbtest::kScreenWaitMs);
    ASSERT_GT(shots, 0) << "the screen could not be read";
    EXPECT_LT(best, 8.0) << "the splash was not seen (closest mean difference per channel " << best << ")";
}

}  // namespace
