// The classic explorer opened from the classic main window: its icons, the
// right-click mode (centring and measuring point after point), the
// libration-diagram icon and the direct print of the map.
#include "ClassicWindows.h"
#include "ExplorerWindows.h"
#include "ToolWindows.h"
#include "fClassicExplorer.h"
#include "fPrint.h"

#include "orb_main_window_fixture.h"
#include "orb_pdf.h"
#include "orb_qt_events.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class ClassicExplorerTest : public orbtest::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (IsSkipped()) return;
        const QString rt = orbtest::RuntimeFolder();
        if (!QFileInfo::exists(rt + QStringLiteral("/bitmaps/MoonNear512.jpg"))) GTEST_SKIP() << "no explorer maps";
        for (const char* map : {"MoonNear512.jpg", "MoonFar512.jpg", "NorthPole512.jpg", "SouthPole512.jpg"})
            QFile::copy(rt + QStringLiteral("/bitmaps/") + QString::fromLatin1(map),
                        appFolder + QStringLiteral("/bitmaps/") + QString::fromLatin1(map));
        RegisterToolWindows();
        RegisterExplorerWindows();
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
        MainContext ctx = TestContext();
        ctx.Edition = TEdition::Classic;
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

    // Back to centring and to measuring again: a new chain.
    e->icoRightBtnClick();
    e->icoRightBtnClick();
    EXPECT_FALSE(e->Chain.From);
}

TEST_F(ClassicExplorerTest, TheFlatMapAlwaysMeasures) {
    QPointer<TClassicExplorer> e = OpenExplorer();
    ASSERT_TRUE(e);
    e->icoProjectionClick();
    ASSERT_FALSE(e->Scene.SphericalProjection);
    EXPECT_FALSE(e->RightClickCentres);
    e->icoRightBtnClick();  // does nothing on the flat map
    EXPECT_FALSE(e->RightClickCentres);
    const int V = e->Layout.ViewSize;
    const QPoint centre(e->Layout.ViewLeft + V / 2, e->Layout.ViewTop + V / 2);
    orbtest::SendMouse(e, QEvent::MouseButtonRelease, Qt::RightButton, centre);
    orbtest::SendMouse(e, QEvent::MouseButtonRelease, Qt::RightButton, centre + QPoint(90, 0));
    EXPECT_TRUE(e->lblDistance->Visible());
    EXPECT_TRUE(e->lblDistance->Caption().startsWith(QStringLiteral("Dist.: "))) << e->lblDistance->Caption().toStdString();
    e->icoProjectionClick();
    EXPECT_TRUE(e->RightClickCentres);
    EXPECT_FALSE(e->Chain.From);
}

// The page's picture rendered back from the PDF file.
QImage PdfPage(const QString& pdf, const QString& stem) {
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), pdf, stem});
    if (!p.waitForFinished(60000)) return QImage();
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
