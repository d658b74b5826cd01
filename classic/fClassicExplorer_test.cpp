// The classic explorer opened from the classic main window: its icons, the
// right-click mode (centring and measuring point after point), the
// libration-diagram icon and the direct print of the map.
#include "ClassicWindows.h"
#include "ExplorerWindows.h"
#include "ToolWindows.h"
#include "fClassicExplorer.h"
#include "fFeatureFiles.h"
#include "fFeaturePanel.h"
#include "fPrint.h"

#include "orb_main_window_fixture.h"
#include "orb_pdf.h"
#include "orb_qt_events.h"

#include <QImage>
#include <QWheelEvent>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// A feature at a signed latitude and longitude (degrees; whole seconds).
FeatureFileRec Feature(const char* name, double latitude, double longitude, double km) {
    const auto block = [](double v, const char* plus, const char* minus) {
        const long seconds = std::lround(std::fabs(v) * 3600.0);
        DmsTextRec b;
        b.Sign = v < 0 ? minus : plus;
        b.Degrees = std::to_string(seconds / 3600);
        b.Minutes = std::to_string(seconds / 60 % 60);
        b.Seconds = std::to_string(seconds % 60);
        return b;
    };
    FeatureFileRec r;
    r.Name = name;
    r.Latitude = block(latitude, "N", "S");
    r.Longitude = block(longitude, "E", "W");
    r.Diameter = km;
    r.Comment = "a comment";
    return r;
}

class ClassicExplorerTest : public orbtest::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        const QString rt = orbtest::RuntimeFolder();
        if (!QFileInfo::exists(rt + QStringLiteral("/bitmaps/MoonNear512.jpg"))) GTEST_FAIL() << "explorer maps missing in " << rt.toStdString() << "/bitmaps";
        for (const char* map : {"MoonNear512.jpg", "MoonFar512.jpg", "NorthPole512.jpg", "SouthPole512.jpg"})
            QFile::copy(rt + QStringLiteral("/bitmaps/") + QString::fromLatin1(map),
                        appFolder + QStringLiteral("/bitmaps/") + QString::fromLatin1(map));
        RegisterToolWindows();
        RegisterExplorerWindows(MainWindowExplorerContext);
        RegisterClassicWindows();
    }
    void TearDown() override {
        ProgramPrinter().setOutputFileName(QString());
        MainWindowFixture::TearDown();
    }

    // The classic main window, then its explorer through the explorer icon.
    TClassicExplorer* OpenExplorer(const QString& extraSettings = QString()) {
        WriteSettings(orbtest::SecondRunSettings("North", "24", true) +
                      QStringLiteral("[HKEY_ORBEL_LINE]\nUseOpenGL=True\n") + extraSettings);
        MainContext ctx = ClassicMainContext(TestContext());
        main = CreateForm<TMain>(ctx);
        SetMainForm(main);
        CreateClassicStartWindows();
        main->Show();
        QCoreApplication::processEvents();
        main->FormActivate();
        orbtest::Click(main->icoExplore, Qt::LeftButton, QPoint(5, 5));
        QCoreApplication::processEvents();
        return dynamic_cast<TClassicExplorer*>(OpenedWindow(TWindowKind::Explorer));
    }

    // A release of a button over the globe at a pixel of the view.
    static void ReleaseOnGlobe(TClassicExplorer* e, Qt::MouseButton b, QPoint at) {
        orbtest::SendMouse(e->GLSceneViewer1, QEvent::MouseButtonPress, b, at);
        orbtest::SendMouse(e->GLSceneViewer1, QEvent::MouseButtonRelease, b, at);
    }

    QPointer<TMain> main;
    ScopedWindowOpeners openers;
};

TEST_F(ClassicExplorerTest, HasItsOwnIconsAndNoMenus) {
    QPointer<TClassicExplorer> e = OpenExplorer();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(e->Scene.SphericalProjection);
    EXPECT_TRUE(e->icoRightBtn->Visible());
    EXPECT_TRUE(e->icoLibDiagram->Visible());
    EXPECT_TRUE(e->icoPrint->Visible());
    EXPECT_FALSE(e->icoMenu->Visible());  // the report menu is the main window's only
    EXPECT_FALSE(e->icoStdView->Visible());
    EXPECT_FALSE(e->icoCentre->Visible());
    EXPECT_FALSE(e->icoRightBtn->PictureEmpty());
    EXPECT_EQ(e->icoRightBtn->Hint(), QStringLiteral("Right click on a lunar feature to centre it on the map"));
    EXPECT_EQ(e->icoLibDiagram->Hint(), QStringLiteral("Call Up Lunar Libration screen"));
    // No icon covers another.
    for (TImage* a : {e->icoRightBtn, e->icoLibDiagram})
        for (TImage* b : {e->icoProjection, e->icoOptics, e->icoFace, e->icoTerminator, e->icoLibrationAnim,
                          e->icoGrid, e->icoPrint, e->icoLabels})
            if (b->Visible()) EXPECT_FALSE(a->geometry().intersects(b->geometry())) << b->objectName().toStdString();

    // The libration diagram, the window the classic edition made at start.
    orbtest::Click(e->icoLibDiagram, Qt::LeftButton, QPoint(5, 5));
    TSkinForm* diagram = FindForm(QStringLiteral("LibrationDiagram"));
    ASSERT_NE(diagram, nullptr);
    EXPECT_TRUE(diagram->isVisible());
}

// The panel's lists, the identification, the marks and the labels read the
// data files; the main window's tick renews the terminator list.
TEST_F(ClassicExplorerTest, ReadsItsFeaturesFromTheDataFiles) {
    ASSERT_EQ(WriteFeatureFile(appFolder, QStringLiteral("Craters"), {Feature("Plato", 51.6, -9.4, 101)}), QString());
    ASSERT_EQ(WriteFeatureFile(appFolder, QStringLiteral("Lunar 100"),
                               {Feature("001 Moon", 0, 0, 3474.8), Feature("014 Plato", 51.6, -9.4, 1)}),
              QString());
    ASSERT_EQ(WriteFeatureFile(appFolder, QStringLiteral("Mare"),
                               {Feature("Small", 10, 20, 1), Feature("Mare Imbrium", 32.8, -15.6, 1145.53)}),
              QString());
    QPointer<TClassicExplorer> e = OpenExplorer();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->SetList, (QStringList{kTerminatorFeaturesItem, QStringLiteral("Craters"), QStringLiteral("Lunar 100"),
                                       QStringLiteral("Mare"), kFeatureIdentifiedItem}));
    const QStringList items = e->cmbDataSet->Items();
    EXPECT_EQ(items.size(), 5);
    EXPECT_FALSE(items.contains(kNoChartItem));
    EXPECT_EQ(items.front(), kTerminatorFeaturesItem);
    EXPECT_EQ(items.back(), kFeatureIdentifiedItem);

    // A crater on the terminator of the explorer's Moon, another beside it
    // (the files change under the open window; the sets are read again).
    const TerminatorBandRec band = TerminatorBand(e->Scene.ExplorerMoonData, false);
    const double onTerminator = std::remainder(band.T + band.L, 360.0);
    ASSERT_EQ(WriteFeatureFile(appFolder, QStringLiteral("Craters"),
                               {Feature("Edge", 0, onTerminator, 4), Feature("Big", 10, 20, 600),
                                Feature("Aside", 0, onTerminator + 3, 4)}),
              QString());
    const auto names = [&] {
        QStringList n;
        for (int r = 0; r + 1 < e->StringGrid1.RowCount(); ++r) n << e->StringGrid1.Cell(fcName, r);
        return n;
    };
    e->UpdateTerminatorFeatures();
    EXPECT_TRUE(names().contains(QStringLiteral("Edge")));
    EXPECT_FALSE(names().contains(QStringLiteral("Aside")));
    EXPECT_FALSE(names().contains(QStringLiteral("001 Moon")));  // the whole Moon is on no terminator
    const int edge = int(names().indexOf(QStringLiteral("Edge")));
    EXPECT_EQ(e->StringGrid1.Cell(fcType, edge), QStringLiteral("Craters"));
    EXPECT_EQ(e->StringGrid1.Cell(fcImages, edge), QStringLiteral("0"));

    // The main window's tick renews the list while it is chosen.
    e->StringGrid1.SetRowCount(1);
    main->Timer1Timer();
    EXPECT_TRUE(names().contains(QStringLiteral("Edge")));

    // A set's list, in file order; the tick leaves it alone.
    const int mare = int(std::find_if(items.begin(), items.end(),
                                      [](const QString& i) { return FeatureSetType(i) == QStringLiteral("Mare"); }) -
                         items.begin());
    ASSERT_LT(mare, items.size());
    e->cmbDataSet->SetItemIndex(mare);
    e->cmbDataSetClick();
    ASSERT_EQ(names(), (QStringList{QStringLiteral("Small"), QStringLiteral("Mare Imbrium")}));
    main->Timer1Timer();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Small"), QStringLiteral("Mare Imbrium")}));
    EXPECT_EQ(e->StringGrid1.Cell(fcDiameter, 1), QStringLiteral("1145.5"));  // the column's tenth

    // No wheel scrolling.
    e->StringGrid1.SetRowCount(60);
    e->InitialiseScrollBars();
    ASSERT_GT(e->ScrollBar1->Max(), 0);
    for (int i = 0; i < 4; ++i) {
        QWheelEvent wheel(QPointF(600, 300), e->mapToGlobal(QPointF(600, 300)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(e, &wheel);
    }
    EXPECT_EQ(e->ScrollBar1->Position(), 0);
    e->cmbDataSetClick();

    // A right click on a row: the photo archive's search for its name, no
    // feature menu (a "Lunar 100" entry's name without its number); a left
    // click marks the feature.
    const int R = e->Layout.ListRowHeight;
    e->ListMouseUp(mbRight, 20, R / 2);
    ASSERT_FALSE(urls.isEmpty());
    EXPECT_EQ(urls.back(), PhotoArchiveNameSearch(QStringLiteral("Small")));
    EXPECT_FALSE(OpenedWindow(TWindowKind::FeatureMenu));
    {
        const int lunar100 = int(items.indexOf(QStringLiteral("Lunar 100 Features")));
        ASSERT_GE(lunar100, 0) << items.join(", ").toStdString();
        e->cmbDataSet->SetItemIndex(lunar100);
        e->cmbDataSetClick();
        ASSERT_EQ(e->StringGrid1.Cell(fcName, 1), QStringLiteral("014 Plato"));
        e->ListMouseUp(mbRight, 20, R + R / 2);
        EXPECT_EQ(urls.back(), PhotoArchiveNameSearch(QStringLiteral("Plato")));
        e->cmbDataSet->SetItemIndex(mare);
        e->cmbDataSetClick();
    }
    e->ListMouseUp(mbLeft, 20, R + R / 2);
    ASSERT_TRUE(e->Scene.Marked());
    EXPECT_EQ(e->Scene.Marked()->Name, QStringLiteral("Mare Imbrium"));
    EXPECT_EQ(e->Scene.Marked()->Type, QStringLiteral("Mare"));
    EXPECT_NEAR(e->Scene.Marked()->Longitude, -15.6, 1e-9);

    // The smallest feature under the pointer, of every searched set.
    e->PointerLatitude = 10;
    e->PointerLongitude = 20;
    e->IdentifySelectedFeature();
    EXPECT_EQ(e->IdentifiedFeature.Name, QStringLiteral("Small"));
    EXPECT_EQ(e->IdentifiedFeature.FeatureType, QStringLiteral("Mare"));
    EXPECT_EQ(e->cmbDataSet->Text(), kFeatureIdentifiedItem);

    // Labels: set k of the list follows label flag k - 1, and only features
    // large enough on the screen get one (those of 1 and 4 km never do).
    const auto labels = [&](std::initializer_list<int> flags) {
        ConfigData.ShowLabel.fill(false);
        for (int f : flags) ConfigData.ShowLabel[std::size_t(f)] = true;
        e->LabelsOn = false;
        e->icoLabelsMouseUp(mbLeft);
        return e->Labels().size();
    };
    EXPECT_EQ(labels({}), 0u);
    EXPECT_EQ(labels({0}), 1u);        // Big
    EXPECT_EQ(labels({2}), 1u);        // Mare Imbrium
    EXPECT_EQ(labels({0, 1, 2}), 2u);  // the whole Moon of the Lunar 100 has none
    EXPECT_EQ(labels({3, 20, 21}), 0u);
    EXPECT_TRUE(boxes.empty());
}

// The list is wider than its panel at 800 x 600 (its latitude column
// stands at the panel's right edge): its horizontal scroll bar shows along
// the panel's foot, also after a feature was identified, and brings the
// whole latitude column into the panel.
TEST_F(ClassicExplorerTest, ListScrollsAcrossToItsColumns) {
    ASSERT_EQ(WriteFeatureFile(appFolder, QStringLiteral("Craters"), {Feature("Plato", 51.6, -9.4, 101)}), QString());
    QPointer<TClassicExplorer> e = OpenExplorer();
    ASSERT_TRUE(e);
    ASSERT_EQ(e->Width(), 800);
    const QRect panel = e->imgData->geometry();
    const auto barShown = [&] {
        const QRect bar = e->ScrollBar2->geometry();
        return e->ScrollBar2->isVisibleTo(e) && bar.left() <= panel.left() + 1 && bar.right() >= panel.right() - 1
            && bar.bottom() <= panel.bottom() + 1 && bar.height() >= 12;
    };
    EXPECT_TRUE(barShown());
    e->PointerLatitude = 51.6;
    e->PointerLongitude = -9.4;
    e->IdentifySelectedFeature();
    ASSERT_EQ(e->IdentifiedFeature.Name, QStringLiteral("Plato"));
    EXPECT_FALSE(e->ScrollBar2->isVisibleTo(e));
    const int craters = int(e->cmbDataSet->Items().indexOf(QStringLiteral("Craters")));
    ASSERT_GE(craters, 0);
    e->cmbDataSet->SetItemIndex(craters);
    e->cmbDataSetClick();
    EXPECT_TRUE(barShown());
    // The row's latitude column (degrees right-aligned on 210, direction at
    // 268) inside the panel once scrolled by a page step or two.
    const QFontMetrics fm(PanelFont(1.0, Qt::white).ToQFont());
    const int right = kPanelListColumns.LatDir + fm.horizontalAdvance(QStringLiteral("N"));
    int scrolled = 0;
    while (right - scrolled > panel.width() - 2 && scrolled < e->ScrollBar2->Max()) {
        e->ScrollBar2->triggerAction(QAbstractSlider::SliderPageStepAdd);
        scrolled = e->ScrollBar2->Position();
    }
    EXPECT_LE(scrolled, 100);
    EXPECT_GE(kPanelListColumns.LatDeg - fm.horizontalAdvance(QStringLiteral("51\u00b0")) - scrolled, 0);
}

TEST_F(ClassicExplorerTest, ADamagedSetIsToldOnce) {
    ASSERT_EQ(WriteFeatureFile(appFolder, QStringLiteral("Craters"), {Feature("Plato", 51.6, -9.4, 101)}), QString());
    ASSERT_EQ(WriteFeatureFile(appFolder, QStringLiteral("Mare"), {Feature("Small", 10, 20, 1)}), QString());
    {
        QFile f(appFolder + QStringLiteral("/Data/Craters.dat"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("cut");
    }
    QPointer<TClassicExplorer> e = OpenExplorer();
    ASSERT_TRUE(e);
    for (int i = 0; i < 3; ++i) main->Timer1Timer();
    e->UpdateTerminatorFeatures();
    int told = 0;
    for (const auto& b : boxes) told += b.Text.contains(QStringLiteral("\"Craters\""));
    EXPECT_EQ(told, 1);
    // Its sound records are still searched.
    e->PointerLatitude = 51.6;
    e->PointerLongitude = -9.4;
    e->IdentifySelectedFeature();
    EXPECT_EQ(e->IdentifiedFeature.Name, QStringLiteral("Plato"));
}

TEST_F(ClassicExplorerTest, RightClickCentresOnTheGlobe) {
    QPointer<TClassicExplorer> e = OpenExplorer();
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->RightClickCentres);
    const int V = e->Layout.ViewSize;
    const int x0 = e->Scene.LeftRightSlider.Position, y0 = e->Scene.UpDownSlider.Position;
    ReleaseOnGlobe(e, Qt::RightButton, QPoint(V / 2 + 60, V / 2 - 41));
    // Zoom 0: one slider step per pixel from the centre.
    EXPECT_EQ(e->Scene.LeftRightSlider.Position, x0 + CentreStepAcross(V / 2 + 60, V, 0.0));
    EXPECT_EQ(e->Scene.UpDownSlider.Position, y0 + CentreStepDown(V / 2 - 41, V, 0.0));
    EXPECT_NE(e->Scene.LeftRightSlider.Position, x0);
    // Nothing measured.
    EXPECT_FALSE(e->lblDistance->Visible());
    EXPECT_FALSE(e->Chain.From);
}

TEST_F(ClassicExplorerTest, RightClicksMeasureFromPointToPoint) {
    QPointer<TClassicExplorer> e = OpenExplorer();
    ASSERT_TRUE(e);
    e->icoRightBtnClick();
    ASSERT_FALSE(e->RightClickCentres);
    EXPECT_EQ(e->icoRightBtn->Hint(),
              QStringLiteral("Right click on two lunar features to measure the distance between them"));
    EXPECT_EQ(e->icoRightBtn->Picture(), e->icoMeasure->Picture());
    const int c = e->Layout.ViewSize / 2;
    const QPoint a(c - 100, c), b(c + 100, c), d(c, c - 150);
    const auto at = [&](QPoint p) { return *e->Scene.PointAt(p.x() + 0.5, p.y() + 0.5); };
    const auto km = [&](QPoint p, QPoint q) {
        return DistanceText(GreatCircleKm(at(p).latitude, at(p).longitude, at(q).latitude, at(q).longitude));
    };

    ReleaseOnGlobe(e, Qt::RightButton, a);
    EXPECT_TRUE(e->lblFromNS->Visible());
    EXPECT_EQ(e->lblFromEW->Caption(), ReadoutText(at(a).longitude, false));
    EXPECT_TRUE(e->lblDistance->Caption().isEmpty());
    // Off the Moon: no point, the first one stays.
    ReleaseOnGlobe(e, Qt::RightButton, QPoint(1, 1));
    EXPECT_TRUE(e->lblToNS->Caption().isEmpty());
    ReleaseOnGlobe(e, Qt::RightButton, b);
    EXPECT_EQ(e->lblDistance->Caption(), km(a, b));
    // A left click hides the readout and changes nothing.
    ReleaseOnGlobe(e, Qt::LeftButton, d);
    EXPECT_FALSE(e->lblDistance->Visible());
    EXPECT_EQ(*e->Chain.To, QPointF(at(b).longitude, at(b).latitude));
    // The third point measures from the second.
    ReleaseOnGlobe(e, Qt::RightButton, d);
    EXPECT_TRUE(e->lblDistance->Visible());
    EXPECT_EQ(e->lblFromNS->Caption(), ReadoutText(at(b).latitude, true));
    EXPECT_EQ(e->lblDistance->Caption(), km(b, d));
    ASSERT_TRUE(e->lblDistance->Caption().startsWith(QStringLiteral("Dist.: ")));
    const QPointF dPoint(at(d).longitude, at(d).latitude);

    // A spell of centring between: measuring goes on from the last point.
    e->icoRightBtnClick();
    ASSERT_TRUE(e->RightClickCentres);
    ReleaseOnGlobe(e, Qt::RightButton, QPoint(c + 20, c + 20));
    e->icoRightBtnClick();
    ASSERT_FALSE(e->RightClickCentres);
    ASSERT_TRUE(e->Chain.To);
    EXPECT_EQ(*e->Chain.To, dPoint);
    // (The view has moved: the point under a pixel is the new view's.)
    const QPoint f(c + 60, c + 30);
    const LatLon fp = at(f);
    const LatLon dp{e->Chain.To->y(), e->Chain.To->x()};
    ReleaseOnGlobe(e, Qt::RightButton, f);
    EXPECT_EQ(e->lblFromNS->Caption(), ReadoutText(dp.latitude, true));
    EXPECT_EQ(e->lblDistance->Caption(),
              DistanceText(GreatCircleKm(dp.latitude, dp.longitude, fp.latitude, fp.longitude)));
}

TEST_F(ClassicExplorerTest, TheFlatMapAlwaysMeasures) {
    // A crater at the map's centre and another east of it.
    ASSERT_EQ(WriteFeatureFile(appFolder, QStringLiteral("Craters"),
                               {Feature("Centre", 0, 0, 60), Feature("East", 0, 32, 60)}),
              QString());
    QPointer<TClassicExplorer> e = OpenExplorer();
    ASSERT_TRUE(e);
    e->icoProjectionClick();
    ASSERT_FALSE(e->Scene.SphericalProjection);
    EXPECT_FALSE(e->RightClickCentres);
    e->icoRightBtnClick();  // does nothing on the flat map
    EXPECT_FALSE(e->RightClickCentres);
    const int V = e->Layout.ViewSize;
    const QPoint centre(e->Layout.ViewLeft + V / 2, e->Layout.ViewTop + V / 2);
    // Each right click measures, then identifies the feature under it.
    orbtest::SendMouse(e, QEvent::MouseButtonRelease, Qt::RightButton, centre);
    EXPECT_TRUE(e->lblFromNS->Visible());
    EXPECT_EQ(e->cmbDataSet->Text(), kFeatureIdentifiedItem);
    EXPECT_EQ(e->IdentifiedFeature.Name, QStringLiteral("Centre"));
    orbtest::SendMouse(e, QEvent::MouseButtonRelease, Qt::RightButton, centre + QPoint(90, 0));
    EXPECT_TRUE(e->lblDistance->Visible());
    EXPECT_TRUE(e->lblDistance->Caption().startsWith(QStringLiteral("Dist.: "))) << e->lblDistance->Caption().toStdString();
    EXPECT_EQ(e->IdentifiedFeature.Name, QStringLiteral("East"));
    // A left click identifies without measuring.
    orbtest::SendMouse(e, QEvent::MouseButtonRelease, Qt::LeftButton, centre);
    EXPECT_FALSE(e->lblDistance->Visible());
    EXPECT_EQ(e->IdentifiedFeature.Name, QStringLiteral("Centre"));
    // The projection's change of the right-click mode keeps the chain.
    const QPointF last = *e->Chain.To;
    e->icoProjectionClick();
    EXPECT_TRUE(e->RightClickCentres);
    ASSERT_TRUE(e->Chain.To);
    EXPECT_EQ(*e->Chain.To, last);
}

// The page's picture rendered back from the PDF file.
QImage PdfPage(const QString& pdf, const QString& stem) {
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), pdf, stem});
    if (!p.waitForFinished(orbtest::kLongWaitMs)) return QImage();
    return QImage(stem + QStringLiteral(".png"));
}

TEST_F(ClassicExplorerTest, PrintIconPrintsTheMapDirectlyOnOnePage) {
    for (const bool black : {true, false}) {
        SCOPED_TRACE(black ? "black background" : "white background");
        QPointer<TClassicExplorer> e =
            OpenExplorer(black ? QString() : QStringLiteral("[HKEY_ORBEL_LINE]\nPrintBlackBackground=False\n"));
        ASSERT_TRUE(e);
        const QString pdf = tmp.filePath(black ? QStringLiteral("black.pdf") : QStringLiteral("white.pdf"));
        ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
        ProgramPrinter().setPageSize(QPageSize(QPageSize::A4));
        ProgramPrinter().setOutputFileName(pdf);
        PlatformServices s;
        s.PrintDialog = [](QPrinter&) { return true; };
        ScopedServices confirm(s);
        e->icoPrintClick();
        EXPECT_EQ(orbtest::PdfInfo(pdf).Pages, 1);
        EXPECT_TRUE(orbtest::PdfText(pdf).contains(QStringLiteral("Printed by Orbelline Pro V1.70")));
        const QImage page = PdfPage(pdf, tmp.filePath(black ? QStringLiteral("black") : QStringLiteral("white")));
        ASSERT_FALSE(page.isNull());
        // The square of the page's width at the top holds the globe on its
        // background (a corner of the square, inside the page's margin, is
        // off the disc); below it the page is blank down to the footer.
        const int w = page.width();
        const QColor corner(page.pixel(w / 10, w / 10));
        EXPECT_EQ(qGray(corner.rgb()) < 40, black) << qGray(corner.rgb());
        // The disc: across the middle of the square most pixels differ from
        // the background (its night side too, dimmed but not black).
        int disc = 0;
        for (int x = w / 4; x < 3 * w / 4; ++x) disc += std::abs(qGray(page.pixel(x, w / 2)) - qGray(corner.rgb())) > 15;
        EXPECT_GT(disc, w / 4) << "no Moon in the square";
        for (int y = w + 4; y < page.height() * 9 / 10; y += 3) EXPECT_GT(qGray(page.pixel(w / 2, y)), 240) << y;
        DestroyAllForms();
        SetMainForm(nullptr);
        orbtest::FlushDeletes();
    }
    // Cancelled: nothing printed.
    QPointer<TClassicExplorer> e = OpenExplorer();
    ASSERT_TRUE(e);
    const QString pdf = tmp.filePath(QStringLiteral("none.pdf"));
    ProgramPrinter().setOutputFileName(pdf);
    PlatformServices s;
    s.PrintDialog = [](QPrinter&) { return false; };
    ScopedServices cancel(s);
    e->icoPrintClick();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(ClassicExplorerTest, FlatMapPrintsTheViewsPartOfTheMapAtItsResolution) {
    QPointer<TClassicExplorer> e = OpenExplorer();
    ASSERT_TRUE(e);
    e->icoProjectionClick();
    const QImage view = e->Scene.FlatViewPicture();
    const QImage print = e->PrintPicture();
    // At zoom 0 the view shows the whole map: the print is the working map
    // (here 512 pixels) as the view shows it.
    ASSERT_EQ(print.size(), e->Scene.WorkingMap().size());
    const QImage scaled = print.scaled(view.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    long diff = 0;
    for (int y = 0; y < view.height(); y += 7)
        for (int x = 0; x < view.width(); x += 7) diff += std::abs(qGray(view.pixel(x, y)) - qGray(scaled.pixel(x, y)));
    const long samples = long(view.height() / 7 + 1) * (view.width() / 7 + 1);
    EXPECT_LT(diff / samples, 12);
}

}  // namespace
