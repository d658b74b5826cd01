// The explorer window on the build's maps, skin and features database, with
// a fake main window, a temporary settings file and recorded message boxes.
#include "fGlobe.h"

#include "Database.h"
#include "ExplorerWindows.h"
#include "SettingsStore.h"
#include "fConfigData.h"
#include "fGlobals.h"
#include "fMainState.h"
#include "fObserver.h"
#include "explorer_test_support.h"
#include "orb_main_window_fixture.h"
#include "orb_xvfb.h"
#include "orb_qt_events.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

QString RuntimeDir() { return orbtest::ExplorerRuntimeDir(); }

bool RuntimeDataPresent() { return orbtest::ExplorerDataPresent(); }

class ExplorerWindowTest : public orbtest::ExplorerFixture {
protected:
    void SetUp() override {
        ExplorerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ProgramSettings().WriteValue(SettingsKeyName, QStringLiteral("Resolution"), QStringLiteral("2"));
    }

    // How many pixels of the map area are not black.
    static int LitPixels(const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3) n += qGray(img.pixel(x, y)) > 20;
        return n;
    }
};

TEST_F(ExplorerWindowTest, OpensAtBothSizesWithItsPartsInPlace) {
    for (bool large : {false, true}) {
        ConfigData.LE1024 = large;
        InterfaceMissing = false;
        QPointer<TLunarExplorer> e = Open();
        ASSERT_TRUE(e);
        EXPECT_FALSE(InterfaceMissing) << "a skin picture is missing";
        EXPECT_TRUE(explorerOpen);
        EXPECT_EQ(e->Caption(), QStringLiteral("Lunar Explorer"));
        EXPECT_EQ(e->Width(), large ? 1024 : 800);
        EXPECT_EQ(e->Height(), large ? 768 : 600);
        EXPECT_EQ(e->icoExit->Left(), large ? 980 : 756);
        EXPECT_EQ(e->icoGrid->Left(), large ? 725 : 555);
        EXPECT_EQ(e->icoResize->Hint(), large ? QStringLiteral("Switch to 800x600 View") : QStringLiteral("Switch to 1024x768 View"));
        EXPECT_EQ(e->GLSceneViewer1->Width(), large ? 671 : 503);
        EXPECT_TRUE(e->GLSceneViewer1->Visible());
        EXPECT_FALSE(e->Image1->Visible());
        EXPECT_TRUE(e->rdoAllQuads->Checked());
        EXPECT_FALSE(e->imgTop->PictureEmpty());
        EXPECT_EQ(e->imgTop->Picture().width(), large ? 1024 : 800);
        for (TImage* i : {e->icoProjection, e->icoOptics, e->icoFace, e->icoTerminator, e->icoGrid, e->icoLibrationAnim,
                          e->icoLibrationStop, e->icoMinimise, e->icoExit, e->icoResize, e->icoPrint, e->icoLabels,
                          e->icoStdView, e->imgUpDown}) {
            EXPECT_FALSE(i->PictureEmpty()) << i->objectName().toStdString();
            EXPECT_TRUE(QRect(0, 0, e->Width(), e->Height()).contains(i->geometry())) << i->objectName().toStdString();
        }
        // The globe is drawn: a lit disc with its dark side.
        const QImage globe = e->GLSceneViewer1->Picture();
        EXPECT_GT(LitPixels(globe), 3000);
        // The date of the view in the strip over the list.
        EXPECT_EQ(e->lblDate->Caption(), QStringLiteral("00:00:00  19 March 2024"));
        // The knobs start centred: pan in the middle of its travel, zoom at the left.
        EXPECT_NEAR(e->imgLeftRight->Left() - 25, (e->GLSceneViewer1->Width() - 16) / 2.0, 1.5);
        EXPECT_EQ(e->imgZoom->Left(), 25);
        e->icoExitClick();
        QCoreApplication::processEvents();
        EXPECT_FALSE(explorerOpen);
        EXPECT_TRUE(e.isNull() || e->Released());
    }
}

TEST_F(ExplorerWindowTest, ResizeTogglesAndKeepsTheKnobs) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    e->Scene.SetLeftRightPosition(100);
    e->Scene.SetUpDownPosition(400);
    e->UpdateDisplay();
    const int lr = e->Scene.LeftRightSlider.Position, ud = e->Scene.UpDownSlider.Position;
    e->icoResizeClick();
    EXPECT_EQ(e->Width(), 1024);
    EXPECT_EQ(e->GLSceneViewer1->Width(), 671);
    EXPECT_EQ(e->imgTop->Picture().width(), 1024);
    EXPECT_EQ(e->icoResize->Hint(), QStringLiteral("Switch to 800x600 View"));
    e->icoResizeClick();
    EXPECT_EQ(e->Width(), 800);
    EXPECT_NEAR(e->Scene.LeftRightSlider.Position, lr, 1);
    EXPECT_NEAR(e->Scene.UpDownSlider.Position, ud, 1);
    EXPECT_EQ(e->imgLeftRight->Left(), 25 + e->Scene.LeftRightSlider.Offset);
}

// A screen of 1600 x 1000 pixels whose last 40 rows are the desktop's panel.
class ExplorerOnAPanelledScreen : public ExplorerWindowTest {
protected:
    PlatformServices Services() override {
        PlatformServices s = ExplorerWindowTest::Services();
        s.ScreenSize = [] { return QSize(1600, 1000); };
        s.ScreenArea = [](const QPoint&) { return kArea; };
        return s;
    }
    static constexpr QRect kArea{0, 0, 1600, 960};
    static void ExpectOnScreen(TLunarExplorer* e, const char* when) {
        EXPECT_TRUE(kArea.contains(e->geometry())) << when;
        for (TImage* i : {e->icoExit, e->icoMinimise, e->icoResize, e->imgData})
            EXPECT_TRUE(kArea.contains(QRect(e->mapToGlobal(QPoint(0, 0)) + i->pos(), i->size())))
                << when << ": " << i->objectName().toStdString();
    }
};

// Switched to 1024 x 768 where it stood near the screen's bottom-right
// corner, the explorer grows back onto the screen: its close and switch-back
// icons and its list stay in reach. Switched back it stays where it is.
TEST_F(ExplorerOnAPanelledScreen, GrowingNearTheCornerStaysOnTheScreen) {
    ProgramSettings().WriteValue(SettingsKeyName, QStringLiteral("LunarExplorer"), QStringLiteral("790,350"));
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    ASSERT_EQ(e->geometry(), QRect(790, 350, 800, 600));
    e->icoResizeClick();
    EXPECT_EQ(e->geometry(), QRect(1600 - 1024, 960 - 768, 1024, 768));
    ExpectOnScreen(e, "1024 x 768");
    e->icoResizeClick();
    EXPECT_EQ(e->geometry(), QRect(1600 - 1024, 960 - 768, 800, 600));
    ExpectOnScreen(e, "800 x 600 again");
}

// Opened from a stored position off the screen, or at 1024 x 768 from one
// that fits only the smaller size, it lies wholly on the screen.
TEST_F(ExplorerOnAPanelledScreen, StoredPositionOffTheScreenOpensOnIt) {
    struct Case { const char* stored; bool large; QPoint want; } const cases[] = {
        {"1500,950", false, {800, 360}},
        {"-300,-20", false, {0, 0}},
        {"790,350", true, {576, 192}},
        {"5000,5000", true, {576, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ConfigData.LE1024 = c.large;
        ProgramSettings().WriteValue(SettingsKeyName, QStringLiteral("LunarExplorer"), QString::fromLatin1(c.stored));
        QPointer<TLunarExplorer> e = Open();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->pos(), c.want);
        ExpectOnScreen(e, c.stored);
        e->icoExitClick();
        QCoreApplication::processEvents();
        orbtest::FlushDeletes();
    }
}

// The map memory that cannot be had: the explorer steps down one resolution
// and says so, and stores the lower resolution.
TEST_F(ExplorerWindowTest, FallsBackToALowerResolution) {
    const QString first = QStringLiteral(
        "Your PC does not have enough resources to use maps at the currently selected resolution.\r\n\r\n"
        "Orbelline Pro will now be set to use the next lowest resolution.");
    const QString last = QStringLiteral(
        "Your PC does not have enough resources to display the Lunar Explorer screen, even at the lowest map "
        "resolution possible.");
    ConfigData.Resolution = 3;
    largestMap = 1024;
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    ASSERT_EQ(log->Messages().size(), 1u);
    EXPECT_EQ(log->Messages()[0].Text, first);
    EXPECT_EQ(ConfigData.Resolution, 2);
    EXPECT_EQ(ProgramSettings().ReadValue(SettingsKeyName, QStringLiteral("Resolution")), QStringLiteral("2"));
    EXPECT_EQ(e->Scene.WorkingMap().width(), 1024);
    EXPECT_TRUE(e->Scene.MapFileName.endsWith(QLatin1String("MoonNear1024.jpg")));
    e->Close();
    QCoreApplication::processEvents();

    // At the lowest resolution (or a value that gives the smallest maps
    // already) both boxes show, nothing is stored and the window stays up
    // without a map.
    for (int resolution : {1, 4}) {
        log->Clear();
        ConfigData.Resolution = resolution;
        ProgramSettings().WriteValue(SettingsKeyName, QStringLiteral("Resolution"), QString::number(resolution));
        largestMap = 256;
        e = Open();
        ASSERT_TRUE(e);
        ASSERT_EQ(log->Messages().size(), 2u) << resolution;
        EXPECT_EQ(log->Messages()[0].Text, first);
        EXPECT_EQ(log->Messages()[1].Text, last);
        EXPECT_EQ(ConfigData.Resolution, resolution);
        EXPECT_EQ(ProgramSettings().ReadValue(SettingsKeyName, QStringLiteral("Resolution")), QString::number(resolution));
        EXPECT_FALSE(e->Scene.HasMap());
        EXPECT_TRUE(e->Visible());
        e->Close();
        QCoreApplication::processEvents();
    }
}

TEST_F(ExplorerWindowTest, MarksFeaturesByNameAndType) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    // The same name with a type it does not have marks nothing.
    EXPECT_FALSE(e->DisplayFeatureOnMap(QStringLiteral("Landing Sites"), QStringLiteral("Copernicus")));
    EXPECT_FALSE(e->Scene.Marked().has_value());
    ASSERT_TRUE(e->DisplayFeatureOnMap(QStringLiteral("Craters"), QStringLiteral("Copernicus")));
    // The mark of the database's Copernicus (IAU: 9.62 N, 20.08 W, 96 km) on
    // the 1024 map, as the formula gives it.
    const MarkGeometryRec g = e->Scene.MarkRect();
    EXPECT_EQ(g.Left, 386);
    EXPECT_EQ(g.Top, 446);
    EXPECT_EQ(g.Right, 409);
    EXPECT_EQ(g.Bottom, 469);
    // The globe shows the ring round the point the projection gives.
    const auto at = e->Scene.ViewPointOf(9.6209, -20.0786);
    ASSERT_TRUE(at.has_value());
    const QImage globe = e->GLSceneViewer1->Picture();
    int red = 0;
    for (int dy = -12; dy <= 12; ++dy)
        for (int dx = -12; dx <= 12; ++dx) {
            const QColor c(globe.pixel(int(at->x()) + dx, int(at->y()) + dy));
            red += c.red() > c.green() + 40 && c.red() > c.blue() + 40;  // the ring, lit or in the night
        }
    EXPECT_GT(red, 10);
    // A far-side crater brings the far side round first.
    ASSERT_TRUE(e->DisplayFeatureOnMap(QStringLiteral("Craters"), QStringLiteral("Tsiolkovskiy")));
    EXPECT_FALSE(e->Scene.NearSideShown);
    EXPECT_TRUE(e->Scene.MapFileName.endsWith(QLatin1String("MoonFar1024.jpg")));
    // A landing site: a cross of twice the size.
    ASSERT_TRUE(e->DisplayFeatureOnMap(QStringLiteral("Landing Sites"), QStringLiteral("Apollo 11")));
    EXPECT_TRUE(e->Scene.NearSideShown);
    EXPECT_TRUE(e->Scene.MarkRect().Cross);
    EXPECT_EQ(e->Scene.MarkRect().Left, 637);
    // A crater by the south pole on the south pole's map.
    e->SelectView(ExplorerView::SouthPole);
    ASSERT_TRUE(e->DisplayFeatureOnMap(QStringLiteral("Craters"), QStringLiteral("Shackleton")));
    EXPECT_TRUE(e->Scene.PoleViewShown);
    EXPECT_LT(e->Scene.MarkRect().Right - e->Scene.MarkRect().Left, 40);
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(ExplorerWindowTest, DatabaseFailureShowsItsBox) {
    database = tmp.filePath(QStringLiteral("empty.dat"));  // no tables
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    // The terminator list at showing finds no table either.
    ASSERT_EQ(log->Messages().size(), 1u);
    EXPECT_EQ(log->Messages()[0].Caption, kDatabaseErrorCaption);
    log->Clear();
    EXPECT_FALSE(e->DisplayFeatureOnMap(QStringLiteral("Craters"), QStringLiteral("Copernicus")));
    ASSERT_EQ(log->Messages().size(), 1u);
    EXPECT_EQ(log->Messages()[0].Caption, kDatabaseErrorCaption);
}

// The animation's frames and their label show the same instant; the run
// ends by itself after the month's last frame.
TEST_F(ExplorerWindowTest, LibrationAnimationOverTheMonth) {
    timeOffset = 0.25;  // the main window shows six hours later than its clock
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    e->icoLibrationAnimClick();
    ASSERT_TRUE(e->AnimationRunning());
    EXPECT_FALSE(e->rdoNPole->isEnabled());
    EXPECT_FALSE(e->icoLibrationAnim->Enabled());
    EXPECT_TRUE(e->icoLibrationStop->Enabled());
    e->Timer2Timer();
    // Frame 1: 1 March 2024 00:00 local (zone +1 h), both in the label and
    // in the Moon the globe shows.
    DateTimeRec first{};
    first.Day = 1;
    first.Month = 3;
    first.Year = 2024;
    first.JD = JulianDayFromDate(first);
    EXPECT_EQ(e->lblDate->Caption(), QString::fromStdString(FormatDateTimeText(first)));
    MoonDataRec expected{};
    SunDataRec sun{};
    CalculateMoonData(expected, sun, first.JD - 60 / 1440.0);
    EXPECT_DOUBLE_EQ(e->Scene.ExplorerMoonData.TopoLibrationLong, expected.TopoLibrationLong);
    int ticks = 1;
    while (e->AnimationRunning() && ticks < 400) {
        e->Timer2Timer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 31 * 8 + 1);
    EXPECT_TRUE(e->lblDate->Caption().contains(QLatin1String("April")));
    // A long date still fits its strip.
    DateTimeRec september{};
    september.Day = 30;
    september.Month = 9;
    september.Year = 2024;
    september.Hour = 12;
    september.JD = JulianDayFromDate(september);
    Observer.SelectedDate = september;
    e->NewDateDisplayUpdate();
    EXPECT_TRUE(e->lblDate->Caption().contains(QLatin1String("September")));
    EXPECT_LE(QFontMetrics(e->lblDate->Font().ToQFont()).horizontalAdvance(e->lblDate->Caption()), e->lblDate->Width());
    EXPECT_TRUE(e->rdoNPole->isEnabled());
    EXPECT_TRUE(e->icoLibrationAnim->Enabled());
}

TEST_F(ExplorerWindowTest, DateUpdatesOnlyAfterTheMainWindow) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    const double before = e->Scene.ExplorerMoonData.TopoLibrationLong;
    SunDataRec sun{};
    CalculateMoonData(moon, sun, Observer.SelectedDate.JD + 7.0);  // the user picked another day
    const double jd = Observer.SelectedDate.JD + 7.0;
    Observer.SelectedDate = DateFromJulianDay(jd);
    Observer.SelectedDate.JD = jd;
    mainHasFocus = false;  // back from another window: nothing changes
    e->FormDeactivate();
    e->FormActivate();
    EXPECT_DOUBLE_EQ(e->Scene.ExplorerMoonData.TopoLibrationLong, before);
    mainHasFocus = true;  // back from the main window: that day's Moon
    e->FormDeactivate();
    e->FormActivate();
    EXPECT_DOUBLE_EQ(e->Scene.ExplorerMoonData.TopoLibrationLong, moon.TopoLibrationLong);
    EXPECT_EQ(e->lblDate->Caption(), QStringLiteral("00:00:00  26 March 2024"));
    // A change of location to the north clears the southern view.
    e->Scene.SetSouthernView(true);
    e->FormActivate();
    EXPECT_FALSE(e->Scene.SouthernView);
}

// Opening draws the globe once: the activation that follows the showing
// finds it drawn. Later activations draw afresh (coming back from the main
// window with the main window's Moon), and the first one draws what it
// changes itself.
TEST_F(ExplorerWindowTest, OpeningDrawsTheGlobeOnce) {
    const auto frame = [](const TLunarExplorer* e) { return e->GLSceneViewer1->Picture().cacheKey(); };
    // The platform's activation, where it gives one, else the test's own.
    const auto activated = [](TLunarExplorer* e) {
        QCoreApplication::processEvents();
        if (QApplication::activeWindow() != e) e->FormActivate();
    };
    QPointer<TLunarExplorer> e = CreateForm<TLunarExplorer>(Context());
    e->Show();
    const qint64 shown = frame(e);
    EXPECT_GT(LitPixels(e->GLSceneViewer1->Picture()), 3000);
    activated(e);
    EXPECT_EQ(frame(e), shown) << "the globe was drawn again on activation";
    // Back from another window.
    e->FormDeactivate();
    e->FormActivate();
    const qint64 again = frame(e);
    EXPECT_NE(again, shown);
    // Back from the main window after another day was picked.
    const double before = e->Scene.ExplorerMoonData.TopoLibrationLong;
    ObserveAt(Observer.SelectedDate.JD + 7.0, 60, 51.5, 0.0);
    mainHasFocus = true;
    e->FormDeactivate();
    e->FormActivate();
    EXPECT_NE(frame(e), again);
    EXPECT_NE(e->Scene.ExplorerMoonData.TopoLibrationLong, before);
    e->icoExitClick();
    orbtest::FlushDeletes();

    // The globe switched off in the settings between the showing and its
    // activation: the flat map takes its place.
    mainHasFocus = false;
    e = CreateForm<TLunarExplorer>(Context());
    e->Show();
    ConfigData.UseOpenGL = false;
    activated(e);
    EXPECT_FALSE(e->Scene.SphericalProjection);
    EXPECT_TRUE(e->Image1->Visible());
    EXPECT_FALSE(e->GLSceneViewer1->Visible());
}

TEST_F(ExplorerWindowTest, PointerReadoutsAndDistance) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    const auto copernicus = e->Scene.ViewPointOf(9.6209, -20.0786);
    const auto tycho = e->Scene.ViewPointOf(-43.2958, -11.2153);
    ASSERT_TRUE(copernicus && tycho);
    e->PointerMovedTo(int(copernicus->x()), int(copernicus->y()));
    EXPECT_NEAR(e->PointerLatitude, 9.62, 0.3);
    EXPECT_NEAR(e->PointerLongitude, -20.08, 0.3);
    EXPECT_TRUE(e->lblMoonLat->Caption().endsWith(QLatin1String(" N")));
    EXPECT_TRUE(e->lblMoonLong->Caption().endsWith(QLatin1String(" W")));
    EXPECT_EQ(e->GLSceneViewer1->Cursor(), 1);
    e->MeasuringDistance = true;
    e->GetDistanceMeasurement(mbLeft);
    EXPECT_TRUE(e->lblFromNS->Visible());
    e->PointerMovedTo(int(tycho->x()), int(tycho->y()));
    e->GetDistanceMeasurement(mbLeft);
    // About 1620 km between the two craters (haversine on 1734.4 km).
    const QString d = e->lblDistance->Caption();
    ASSERT_TRUE(d.startsWith(QLatin1String("Dist.: "))) << d.toStdString();
    EXPECT_NEAR(d.mid(7, d.size() - 10).toDouble(), 1620.4, 15.0) << d.toStdString();
    // Off the disc the readout is emptied.
    e->PointerMovedTo(2, 2);
    EXPECT_TRUE(e->lblMoonLat->Caption().isEmpty());
    EXPECT_EQ(e->GLSceneViewer1->Cursor(), int(crDefault));
}

TEST_F(ExplorerWindowTest, FlatMapAndViewButtons) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    e->icoProjectionClick();
    EXPECT_FALSE(e->Scene.SphericalProjection);
    EXPECT_TRUE(e->Image1->Visible());
    EXPECT_FALSE(e->GLSceneViewer1->Visible());
    EXPECT_FALSE(e->rdoNPole->isEnabled());
    EXPECT_FALSE(e->icoLibrationAnim->Visible());
    EXPECT_GT(LitPixels(e->Image1->Picture()), 20000);  // the whole square is map
    e->rdoNEQuad->SetChecked(true);  // as a click does
    EXPECT_EQ(e->Scene.View, ExplorerView::NorthEast);
    e->icoGridClick();
    EXPECT_TRUE(e->Scene.GridOn);
    e->icoProjectionClick();
    EXPECT_TRUE(e->Scene.SphericalProjection);
    EXPECT_TRUE(e->rdoNEQuad->Checked());
    e->rdoNPole->SetChecked(true);
    EXPECT_TRUE(e->Scene.PoleViewShown);
    EXPECT_FALSE(e->icoFace->Enabled());
    EXPECT_FALSE(e->icoOptics->Enabled());
    e->rdoAllQuads->SetChecked(true);
    EXPECT_FALSE(e->Scene.PoleViewShown);
    EXPECT_TRUE(e->icoFace->Enabled());
}

// The knobs dragged with the mouse pan and zoom the view; on the flat map
// the window's own mouse moves give the readout.
TEST_F(ExplorerWindowTest, KnobDragsAndFlatReadout) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    const int before = e->Scene.LeftRightSlider.Position;
    const QImage first = e->GLSceneViewer1->Picture();
    orbtest::SendMouse(e->imgLeftRight, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(8, 8));
    orbtest::SendMouse(e->imgLeftRight, QEvent::MouseMove, Qt::LeftButton, QPoint(58, 8));
    orbtest::SendMouse(e->imgLeftRight, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(58, 8));
    EXPECT_EQ(e->Scene.LeftRightSlider.Position, before + 50);
    EXPECT_EQ(e->imgLeftRight->Left(), 25 + e->Scene.LeftRightSlider.Position);
    EXPECT_NE(e->GLSceneViewer1->Picture(), first);
    orbtest::SendMouse(e->imgZoom, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(8, 8));
    orbtest::SendMouse(e->imgZoom, QEvent::MouseMove, Qt::LeftButton, QPoint(1000, 8));  // past the right end
    orbtest::SendMouse(e->imgZoom, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(1000, 8));
    EXPECT_EQ(e->Scene.FocalLength(), 700);
    EXPECT_EQ(e->imgZoom->Left(), 25 + e->GLSceneViewer1->Width() - 16);
    // The flat map at zoom 0: the centre of the map area reads 0 N 0 E.
    e->icoProjectionClick();
    orbtest::MoveMouse(e, QPoint(25 + 251, 72 + 251));
    EXPECT_EQ(e->lblMoonLat->Caption(), QStringLiteral("0 N"));
    EXPECT_EQ(e->lblMoonLong->Caption(), QStringLiteral("0 E"));
    EXPECT_EQ(e->Cursor(), 1);
    orbtest::MoveMouse(e, QPoint(700, 400));  // over the list: not the map
    EXPECT_EQ(e->Cursor(), int(crDefault));
}

// "Return to Standard View" shows the whole disc again, centred and at the
// zoom knob's left end, from a pan, a zoom or a quadrant, on the globe and
// on the flat map.
TEST_F(ExplorerWindowTest, StandardViewIsCentred) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    const SliderRec centredX = e->Scene.LeftRightSlider, centredY = e->Scene.UpDownSlider;
    const QImage standard = e->GLSceneViewer1->Picture();
    const auto panAndZoom = [&] {
        orbtest::SendMouse(e->imgZoom, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(8, 8));
        orbtest::SendMouse(e->imgZoom, QEvent::MouseMove, Qt::LeftButton, QPoint(108, 8));
        orbtest::SendMouse(e->imgZoom, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(108, 8));
        for (TImage* knob : {e->imgLeftRight, e->imgUpDown}) {
            orbtest::SendMouse(knob, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(8, 8));
            orbtest::SendMouse(knob, QEvent::MouseMove, Qt::LeftButton, QPoint(68, 68));
            orbtest::SendMouse(knob, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(68, 68));
        }
    };
    const auto expectStandard = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(e->Scene.View, ExplorerView::AllQuadrants);
        EXPECT_TRUE(e->rdoAllQuads->Checked());
        EXPECT_EQ(e->Scene.ZoomSlider.Position, e->Scene.ZoomSlider.Min);
        EXPECT_EQ(e->imgZoom->Left(), 25);
        EXPECT_EQ(e->Scene.LeftRightSlider.Position, centredX.Position);
        EXPECT_EQ(e->Scene.UpDownSlider.Position, centredY.Position);
        EXPECT_EQ(e->imgLeftRight->Left(), 25 + centredX.Offset);
        EXPECT_EQ(e->imgUpDown->Top(), 72 + centredY.Offset);
    };
    panAndZoom();
    ASSERT_NE(e->Scene.LeftRightSlider.Position, centredX.Position);
    ASSERT_GT(e->Scene.FocalLength(), 100);
    e->icoStdViewClick();
    expectStandard("globe, panned and zoomed");
    EXPECT_EQ(e->GLSceneViewer1->Picture(), standard);
    e->SelectView(ExplorerView::SouthWest);
    e->icoStdViewClick();
    expectStandard("globe, a quadrant");
    EXPECT_EQ(e->GLSceneViewer1->Picture(), standard);
    e->SelectView(ExplorerView::NorthPole);
    e->icoStdViewClick();
    expectStandard("globe, a pole");
    EXPECT_FALSE(e->Scene.PoleViewShown);
    EXPECT_EQ(e->GLSceneViewer1->Picture(), standard);

    e->icoProjectionClick();
    ASSERT_FALSE(e->Scene.SphericalProjection);
    const QImage flat = e->Image1->Picture();
    e->SelectView(ExplorerView::NorthEast);
    panAndZoom();
    ASSERT_NE(e->Image1->Picture(), flat);
    e->icoStdViewClick();
    EXPECT_EQ(e->Scene.View, ExplorerView::AllQuadrants);
    EXPECT_EQ(e->Scene.FlatZoom, 0.0);
    EXPECT_EQ(e->Image1->Picture(), flat);
    EXPECT_TRUE(log->Messages().empty());
}

// The zoom knob's hint names the configuration's resolution setting where
// the map has no more detail to show: at Low Resolution always (its 512
// pixel map is as large as the view), at Medium once zoomed in, at High
// never; the box beside the print icon says it is the print scale.
TEST_F(ExplorerWindowTest, ZoomHintNamesTheResolutionSetting) {
    const QString plain = QStringLiteral("Move Left/Right to zoom map in/out");
    const auto zoomTo = [](TLunarExplorer* e, int x) {
        orbtest::SendMouse(e->imgZoom, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(8, 8));
        orbtest::SendMouse(e->imgZoom, QEvent::MouseMove, Qt::LeftButton, QPoint(x, 8));
        orbtest::SendMouse(e->imgZoom, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(x, 8));
    };
    const QString limited = QStringLiteral("\nThe map shows no more detail at %1: choose High Resolution Graphics in the "
                                           "Configuration window to zoom in further.");
    for (const bool globe : {true, false}) {
        SCOPED_TRACE(globe ? "globe" : "flat map");
        ConfigData.Resolution = 1;
        QPointer<TLunarExplorer> e = Open();
        ASSERT_TRUE(e);
        if (!globe) e->icoProjectionClick();
        EXPECT_EQ(e->imgZoom->Hint(), plain + limited.arg(QStringLiteral("Low Resolution Graphics")));
        EXPECT_EQ(e->ComboBox1->Hint(),
                  QStringLiteral("Print scale: the size of the printed map, as a share of the page's width"));
        e->Close();
        orbtest::FlushDeletes();

        ConfigData.Resolution = 2;
        e = Open();
        ASSERT_TRUE(e);
        if (!globe) e->icoProjectionClick();
        EXPECT_EQ(e->imgZoom->Hint(), plain);
        zoomTo(e, 1000);  // the right end
        EXPECT_EQ(e->imgZoom->Hint(), plain + limited.arg(QStringLiteral("Medium Resolution Graphics")));
        zoomTo(e, -1000);
        EXPECT_EQ(e->imgZoom->Hint(), plain);
        e->Close();
        orbtest::FlushDeletes();

        ConfigData.Resolution = 3;
        e = Open();
        ASSERT_TRUE(e);
        if (!globe) e->icoProjectionClick();
        zoomTo(e, 1000);
        EXPECT_EQ(e->imgZoom->Hint(), plain);
        e->Close();
        orbtest::FlushDeletes();
    }
}

// The explorer's menu icon opens the report menu through the window
// openers, as the explorer's caller; without an opener it stays hidden.
TEST_F(ExplorerWindowTest, MenuIconOpensTheReportMenu) {
    ScopedWindowOpeners scope;
    UnregisterWindowOpener(TWindowKind::ReportMenu);
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->icoMenu->Visible());
    e->Close();
    QCoreApplication::processEvents();
    WindowOpenArgs asked;
    int opened = 0;
    RegisterWindowOpener(TWindowKind::ReportMenu, [&](const WindowOpenArgs& a) -> TSkinForm* {
        asked = a;
        ++opened;
        return nullptr;
    });
    e = Open();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->icoMenu->Visible());
    e->icoMenuClick();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(asked.Caller, QStringLiteral("LunarExplorer"));
    EXPECT_EQ(asked.Position, QPoint(e->Left() + e->icoMenu->Left(), e->Top() + 48));
    // The print menu and the label settings likewise.
    EXPECT_FALSE(e->icoPrint->Visible());
    RegisterWindowOpener(TWindowKind::ExplorerPrintMenu, [&](const WindowOpenArgs& a) -> TSkinForm* {
        asked = a;
        ++opened;
        return nullptr;
    });
    e->FormActivate();
    EXPECT_TRUE(e->icoPrint->Visible());
    e->icoPrintClick();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(asked.Position, QPoint(e->Left() + e->icoPrint->Left(), e->Top() + 48));
    // The program's registration opens the explorer itself as one window.
    RegisterExplorerWindows([this] { return Context(); });
    EXPECT_TRUE(CanOpenWindow(TWindowKind::Explorer));
}

// ---------------------------------------------------------------------------
// The real program on a virtual X display: the main window's explorer icon
// opens the explorer over it.

// The explorer lying over the main window at the screen's top left corner:
// the pale date strip above its feature list, and the globe filling most of
// the square map area (the main window has neither there).
struct ExplorerLookRec {
    int StripPixels = 0;
    int DiscPixels = 0;
    bool Shown() const { return StripPixels > 1500 && DiscPixels > 35000; }
};

ExplorerLookRec ExplorerLook(const QImage& img) {
    ExplorerLookRec r;
    if (img.width() < 800 || img.height() < 600) return r;
    for (int y = 212; y < 228; ++y)
        for (int x = 550; x < 770; ++x) {
            const QColor c(img.pixel(x, y));
            r.StripPixels += c.red() > 140 && c.green() > 150 && c.blue() > 170;
        }
    for (int y = 72; y < 575; y += 2)
        for (int x = 25; x < 528; x += 2) r.DiscPixels += qGray(img.pixel(x, y)) > 30;
    return r;
}

TEST(ProgramUnderXvfb, MainWindowOpensTheExplorer) {
    const QString missing =
        orbtest::MissingTools({QStringLiteral("xvfb-run"), QStringLiteral("xdotool")});
    ASSERT_TRUE(missing.isEmpty()) << "not installed: " << missing.toStdString();
    const QString program = RuntimeDir() + QStringLiteral("/orbelline");
    ASSERT_TRUE(QFileInfo::exists(program) && RuntimeDataPresent()) << "program or its data missing in "
                                                                     << RuntimeDir().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Not a first run (no box waits), the main window at the top left, the
    // globe with the 1024 maps.
    ASSERT_TRUE(orbtest::WriteHomeSettings(
        home, orbtest::SecondRunSettings("North", "24", true) +
                  QStringLiteral("[HKEY_ORBEL_LINE]\nMain=0,0\nUseOpenGL=True\nResolution=2\nLE1024=False\n")));
    orbtest::VirtualDisplay display(home);
    ASSERT_TRUE(display.Error().isEmpty()) << display.Error().toStdString();
    QProcess* p = display.Start(program);
    // The main window takes clicks once it is drawn and its splash (a
    // window of 400 x 400) has gone.
    const QSize splash(400, 400);
    QImage shot = display.WaitForScreen(
        [&](const QImage& s) { return orbtest::MainWindowLook(s).Drawn() && !display.ShowsWindowOfSize(p, splash); },
        p);
    ASSERT_EQ(p->state(), QProcess::Running) << "the program ended: " << display.Output(p).toStdString();
    ASSERT_TRUE(orbtest::MainWindowLook(shot).Drawn()) << "no main window drawn";
    ASSERT_FALSE(display.ShowsWindowOfSize(p, splash)) << "the splash stays";
    // The explorer icon of the main window stands at (234, 10), 32 pixels square.
    ASSERT_TRUE(display.Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("250"),
                                                        QStringLiteral("26"), QStringLiteral("click"), QStringLiteral("1")}));
    shot = display.WaitForScreen([](const QImage& s) { return ExplorerLook(s).Shown(); }, p);
    ASSERT_EQ(p->state(), QProcess::Running) << "the program ended: " << display.Output(p).toStdString();
    ASSERT_FALSE(shot.isNull()) << "the screen could not be read";
    const ExplorerLookRec look = ExplorerLook(shot);
    EXPECT_GT(look.StripPixels, 1500) << "no date strip: the explorer did not open";
    EXPECT_GT(look.DiscPixels, 35000) << "no globe drawn in the map area";
}

}  // namespace
