// The explorer's feature tools in the window: labels and their settings,
// atlas charts, the eyepiece and standard views, alternate maps and the
// map menu, and the printouts. The build's maps, skin and features
// database, a fake main window, a temporary settings file and recorded
// message boxes.
#include "fGlobe.h"

#include "Database.h"
#include "ExplorerWindows.h"
#include "SettingsStore.h"
#include "fConfigData.h"
#include "fExplorerPrint.h"
#include "fEyepieceMenu.h"
#include "fFeatureEditing.h"
#include "fFeatureWindows.h"
#include "fFeaturePanel.h"
#include "fFeatureSearch.h"
#include "fListWindow.h"
#include "fGlobals.h"
#include "fLabelSetup.h"
#include "fMapMenu.h"
#include "fObserver.h"
#include "fPrint.h"
#include "explorer_test_support.h"
#include "orb_pdf.h"
#include "orb_qt_events.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

QString RuntimeDir() { return orbtest::ExplorerRuntimeDir(); }

// A page of a PDF as a picture (pdftoppm at the given resolution).
QImage PdfPage(const QString& pdf, int page, int dpi) {
    const QString stem = pdf + QStringLiteral("-page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                         QString::number(page), QStringLiteral("-l"), QString::number(page),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, stem});
    if (!p.waitForFinished(orbtest::kLongWaitMs)) return QImage();
    return QImage(stem + QStringLiteral(".png"));
}

class ExplorerFeaturesTest : public orbtest::ExplorerFixture {
protected:
    void SetUp() override {
        ExplorerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ConfigData.EyepieceColour = RGBColour(0, 0, 80);
        ConfigData.PrintBlackBackground = false;
        ConfigData.LabelFontName = QStringLiteral("Arial");
        ConfigData.LabelFontSize = 1.6;
        ConfigData.LabelFontStyle = 0;
        ConfigData.PixelThreshhold = 18;
        for (int i = 0; i < LabelTypeCount; ++i) {
            ConfigData.ShowLabel[std::size_t(i)] = true;
            ConfigData.LabelColour[std::size_t(i)] = RGBColour(255, 40, 200);
        }
    }

    // A program folder of its own: the build's, with the given extra files
    // in its bitmaps folder.
    void MakeAppFolder(const std::vector<std::pair<QString, QImage>>& extraMaps) {
        appFolder = tmp.filePath(QStringLiteral("app"));
        QDir().mkpath(appFolder + QStringLiteral("/bitmaps"));
        for (const char* sub : {"interface", "icons", "Data"})
            QFile::link(RuntimeDir() + QLatin1Char('/') + QLatin1String(sub), appFolder + QLatin1Char('/') + QLatin1String(sub));
        const QDir maps(RuntimeDir() + QStringLiteral("/bitmaps"));
        for (const QString& f : maps.entryList(QDir::Files))
            QFile::link(maps.filePath(f), appFolder + QStringLiteral("/bitmaps/") + f);
        for (const auto& m : extraMaps) ASSERT_TRUE(m.second.save(appFolder + QStringLiteral("/bitmaps/") + m.first));
    }

    // Sends the printouts to a PDF file.
    QString PrintToPdf(const QString& name) {
        const QString pdf = tmp.filePath(name);
        ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
        ProgramPrinter().setOutputFileName(pdf);
        return pdf;
    }

};

int PixelsOfColour(const QImage& img, const QColor& c, int tolerance = 40) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p(img.pixel(x, y));
            n += std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) <= tolerance;
        }
    return n;
}

}  // namespace

// ---- labels -------------------------------------------------------------------------

TEST_F(ExplorerFeaturesTest, LabelsIconTogglesAndTheSettingsRebuildThem) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    const QColor labelColour(255, 40, 200);
    EXPECT_FALSE(e->LabelsOn);
    EXPECT_EQ(PixelsOfColour(e->GLSceneViewer1->Picture(), labelColour), 0);
    e->icoLabelsMouseUp(mbLeft);
    EXPECT_TRUE(e->LabelsOn);
    EXPECT_GT(e->Labels().size(), 100u);
    EXPECT_GT(PixelsOfColour(e->GLSceneViewer1->Picture(), labelColour), 500);
    // The label of Ptolemaeus (154 km) begins where the globe shows the crater.
    const auto at = e->Scene.ViewPointOf(-9.1605, -1.8373);
    ASSERT_TRUE(at);
    int near = 0;
    const QImage globe = e->GLSceneViewer1->Picture();
    for (int dy = -10; dy <= 2; ++dy)
        for (int dx = 0; dx <= 40; ++dx) {
            const QColor p(globe.pixel(int(at->x()) + dx, int(at->y()) + dy));
            near += std::abs(p.red() - 255) + std::abs(p.green() - 40) + std::abs(p.blue() - 200) <= 60;
        }
    EXPECT_GT(near, 10);

    // The right button opens the settings (here a stand-in that turns every
    // flag off); the labels are made again from them.
    {
        ScopedWindowOpeners openers;
        int opened = 0;
        RegisterWindowOpener(TWindowKind::LabelSetup, [&](const WindowOpenArgs& a) -> TSkinForm* {
            ++opened;
            EXPECT_EQ(a.From, e.data());
            ConfigData.ShowLabel.fill(false);
            return nullptr;
        });
        e->icoLabelsMouseUp(mbRight);
        EXPECT_EQ(opened, 1);
    }
    EXPECT_TRUE(e->LabelsOn);
    EXPECT_EQ(e->Labels().size(), 0u);
    EXPECT_EQ(PixelsOfColour(e->GLSceneViewer1->Picture(), labelColour), 0);
    // Off again: no labels, also after a zoom.
    ConfigData.ShowLabel.fill(true);
    e->icoLabelsMouseUp(mbLeft);
    EXPECT_FALSE(e->LabelsOn);
    EXPECT_EQ(e->Labels().size(), 0u);
    EXPECT_TRUE(log->Messages().empty());
}

// A zoom rebuilds the labels for the new focal length: smaller features
// get one.
TEST_F(ExplorerFeaturesTest, ZoomLabelsSmallerFeatures) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    e->icoLabelsMouseUp(mbLeft);
    const std::size_t before = e->Labels().size();
    e->Scene.SetZoomPosition(46);
    orbtest::SendMouse(e->imgZoom, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(8, 8));
    orbtest::SendMouse(e->imgZoom, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(8, 8));
    EXPECT_GT(e->Scene.CameraFocalLength(), 300);
    EXPECT_GT(e->Labels().size(), before);
}

// The label values of the record into the settings key, as the load step
// leaves them.
static void StoreLabelSettings(SettingsStore& store) {
    SettingsKey key(store);
    ASSERT_TRUE(key.OpenKey(SettingsKeyName, true));
    key.WriteString(QStringLiteral("LabelFontName"), ConfigData.LabelFontName);
    key.WriteString(QStringLiteral("LabelFontSize"), QString::number(int(std::nearbyint(ConfigData.LabelFontSize * 10))));
    key.WriteString(QStringLiteral("LabelFontStyle"), QString::number(ConfigData.LabelFontStyle));
    key.WriteString(QStringLiteral("PixelThreshhold"), QString::number(ConfigData.PixelThreshhold));
    for (int i = 0; i < LabelTypeCount; ++i) {
        key.WriteString(LabelValueName(QStringLiteral("LabelColour"), i), QString::number(ConfigData.LabelColour[std::size_t(i)]));
        key.WriteString(LabelValueName(QStringLiteral("ShowLabel"), i), SettingBoolText(ConfigData.ShowLabel[std::size_t(i)]));
    }
}

TEST_F(ExplorerFeaturesTest, LabelSettingsWindowEditsAndStoresTheSettings) {
    ConfigData.ShowLabel[3] = false;
    ConfigData.LabelColour[5] = RGBColour(9, 8, 7);
    StoreLabelSettings(ProgramSettings());
    QPointer<TLabelSetup> w = CreateForm<TLabelSetup>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Width(), 480);
    EXPECT_EQ(w->Height(), 437);
    EXPECT_FALSE(w->imgTitle->PictureEmpty());
    EXPECT_FALSE(w->imgTickAll->PictureEmpty());
    EXPECT_EQ(w->lblColour[0]->Caption(), QStringLiteral("Albedo Label Colour"));
    EXPECT_EQ(w->lblColour[21]->Caption(), QStringLiteral("Terminator Label Colour"));
    EXPECT_EQ(w->chkColour[11]->pos(), QPoint(250, 181));  // the second column's first row
    EXPECT_EQ(w->pnlColour[10]->pos(), QPoint(48, 177 + 220));
    EXPECT_FALSE(w->chkColour[3]->Checked());
    EXPECT_TRUE(w->chkColour[4]->Checked());
    EXPECT_EQ(w->pnlColour[5]->Color(), QColor(9, 8, 7));
    EXPECT_EQ(w->pnlFontSize->Caption(), QStringLiteral("16"));
    EXPECT_EQ(w->pnlFontStyle->Caption(), QStringLiteral("Regular"));
    EXPECT_EQ(w->txtFeaturePixels->Text(), QStringLiteral("18"));

    w->TickAllCheckboxes(false);
    for (bool on : ConfigData.ShowLabel) EXPECT_FALSE(on);
    orbtest::Click(w->imgTickAll, Qt::LeftButton, QPoint(5, 5));
    for (bool on : ConfigData.ShowLabel) EXPECT_TRUE(on);
    orbtest::Click(w->chkColour[2], Qt::LeftButton, QPoint(6, 6));
    EXPECT_FALSE(ConfigData.ShowLabel[2]);

    PlatformServices dialogs;
    dialogs.ColourDialog = [](const QColor& initial) {
        EXPECT_EQ(initial, QColor(9, 8, 7));
        return std::optional<QColor>(QColor(1, 2, 3));
    };
    QFont chosen(QStringLiteral("Liberation Serif"));
    chosen.setPointSize(20);
    chosen.setBold(true);
    std::vector<int> initialSizes;
    dialogs.FontDialog = [&](const QFont& initial) {
        initialSizes.push_back(initial.pointSize());
        return std::optional<QFont>(chosen);
    };
    {
        ScopedServices scope(dialogs);
        orbtest::Click(w->pnlColour[5], Qt::LeftButton, QPoint(5, 5));
        orbtest::Click(w->Button1, Qt::LeftButton, QPoint(5, 5));
    }
    EXPECT_EQ(ConfigData.LabelColour[5], RGBColour(1, 2, 3));
    EXPECT_EQ(w->pnlColour[5]->Color(), QColor(1, 2, 3));
    EXPECT_EQ(initialSizes, std::vector<int>{16});
    EXPECT_EQ(w->pnlFontName->Caption(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(w->pnlFontStyle->Caption(), QStringLiteral("Bold"));
    EXPECT_EQ(w->pnlFontSize->Caption(), QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(ConfigData.LabelFontSize, 2.0);
    EXPECT_EQ(ConfigData.LabelFontStyle, 1);
    // An underlined font: kept for this run, the stored style unchanged.
    chosen.setBold(false);
    chosen.setUnderline(true);
    dialogs.ColourDialog = {};
    {
        ScopedServices scope(dialogs);
        w->Button1Click();
    }
    EXPECT_EQ(w->pnlFontStyle->Caption(), QStringLiteral("Bold"));
    EXPECT_EQ(ConfigData.LabelFontStyle, 4);
    // The size threshold takes digits only.
    w->txtFeaturePixels->SetText(QString());
    w->txtFeaturePixels->setFocus();
    orbtest::Type(w->txtFeaturePixels, QStringLiteral("x7"));
    EXPECT_EQ(w->txtFeaturePixels->Text(), QStringLiteral("7"));
    EXPECT_EQ(ConfigData.PixelThreshhold, 7);

    w->Close();
    QCoreApplication::processEvents();
    auto stored = [](const char* name) { return ProgramSettings().ReadValue(SettingsKeyName, QString::fromLatin1(name)); };
    EXPECT_EQ(stored("LabelFontName"), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(stored("LabelFontSize"), QStringLiteral("20"));
    EXPECT_EQ(stored("LabelFontStyle"), QStringLiteral("1"));
    EXPECT_EQ(stored("PixelThreshhold"), QStringLiteral("7"));
    EXPECT_EQ(stored("LabelColourF"), QStringLiteral("197121"));
    EXPECT_EQ(stored("ShowLabelC"), QStringLiteral("False"));
    EXPECT_EQ(stored("ShowLabelV"), QStringLiteral("True"));
}

// Copy B, started later, turns a label type off and closes its label
// settings; copy A, started earlier, changes the smallest labelled feature
// in its own and closes them: the file holds both. The same with the
// classic edition started first.
TEST_F(ExplorerFeaturesTest, LabelSettingsOfTwoCopiesKeepEachOthersChanges) {
    struct Case {
        const char* what;
        TEdition a;
    };
    const ConfigDataRec atStart = ConfigData;
    int n = 0;
    for (const Case& c : {Case{"two main programs", TEdition::Pro}, Case{"the classic edition started first", TEdition::Classic}}) {
        SCOPED_TRACE(c.what);
        const QString path = tmp.filePath(QStringLiteral("two-copies-%1.ini").arg(n++));
        {
            SettingsStore first(path);
            StoreLabelSettings(first);
        }
        SettingsStore a(path);
        SettingsStore b(path);
        const auto closeWith = [&](SettingsStore& copy, TEdition edition, const std::function<void(TLabelSetup&)>& change) {
            SetProgramEdition(edition);
            ConfigData = atStart;  // the copy's record from its start
            QPointer<TLabelSetup> w = CreateForm<TLabelSetup>(copy);
            ASSERT_TRUE(w);
            change(*w);
            w->Close();
            orbtest::FlushDeletes();
            SetProgramEdition(TEdition::Pro);
        };
        closeWith(b, TEdition::Pro, [](TLabelSetup& w) { w.chkColour[3]->SetChecked(false); });
        closeWith(a, c.a, [](TLabelSetup& w) { w.txtFeaturePixels->SetText(QStringLiteral("25")); });
        const SettingsStore later(path);
        EXPECT_EQ(later.ReadValue(SettingsKeyName, "ShowLabelD"), QStringLiteral("False"));
        EXPECT_EQ(later.ReadValue(SettingsKeyName, "PixelThreshhold"), QStringLiteral("25"));
        EXPECT_EQ(later.ReadValue(SettingsKeyName, "ShowLabelA"), QStringLiteral("True"));
    }
    EXPECT_TRUE(log->Messages().empty());
    ConfigData = atStart;
}

// ---- charts, eyepiece view, standard view ------------------------------------------------

TEST_F(ExplorerFeaturesTest, AtlasChartThenEyepieceThenStandardView) {
    ConfigData.ShowParallacticAngle = true;
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    e->SelectView(ExplorerView::NorthEast);
    e->DisplayRuklChart(31);
    EXPECT_EQ(e->RuklChartNumber, 31);
    EXPECT_TRUE(e->rdoAllQuads->Checked());
    EXPECT_DOUBLE_EQ(e->Scene.ParallacticRoll, 0.0);
    EXPECT_DOUBLE_EQ(e->Scene.ExplorerMoonData.TopoLibrationLat, -0.45);
    EXPECT_DOUBLE_EQ(e->Scene.ExplorerMoonData.TopoLibrationLong, 0.0);
    // The frame in yellow, the view outside it dimmed.
    const QImage globe = e->GLSceneViewer1->Picture();
    const ChartOverlayRec c = ChartOverlay(e->Scene.GlobeParams(), 31);
    const QPoint edge(int(c.Frame.left()), int(c.Frame.center().y()));
    const QColor frame(globe.pixel(edge));
    EXPECT_GT(frame.red(), 150);
    EXPECT_GT(frame.green(), 150);
    EXPECT_LT(frame.blue(), 60);
    // Copernicus (9.6 N, 20.1 W) lies in chart 31.
    const auto copernicus = e->Scene.ViewPointOf(9.6209, -20.0786);
    ASSERT_TRUE(copernicus);
    EXPECT_TRUE(c.Frame.contains(*copernicus));

    // The eyepiece view hides the chart and shows the field.
    const double factor = *EyepieceFactor(1200, 9, 66);
    e->SetEyepieceView(true, factor);
    EXPECT_TRUE(e->Scene.EyepieceViewOn);
    const QImage field = e->GLSceneViewer1->Picture();
    EXPECT_EQ(QColor(field.pixel(2, 2)), QColor(Qt::black));
    EXPECT_EQ(PixelsOfColour(field, QColor(204, 204, 0), 10), 0);
    EXPECT_NEAR(e->Scene.CameraFocalLength(), EyepieceFocalLength(factor, e->Scene.ExplorerMoonData.Semidiameter), 1e-9);

    // The standard view: the main window's Moon, no eyepiece, no chart,
    // the parallactic angle as set.
    e->icoStdViewClick();
    EXPECT_FALSE(e->Scene.EyepieceViewOn);
    EXPECT_EQ(e->Scene.CameraFocalLength(), 100);
    EXPECT_FALSE(e->ChartShown());
    EXPECT_DOUBLE_EQ(e->Scene.ExplorerMoonData.TopoLibrationLong, moon.TopoLibrationLong);
    EXPECT_DOUBLE_EQ(e->Scene.ParallacticRoll, moon.ParallacticAngle);
    EXPECT_EQ(PixelsOfColour(e->GLSceneViewer1->Picture(), QColor(204, 204, 0), 10), 0);
    EXPECT_TRUE(log->Messages().empty());
}

// With the eyepiece's sky colour inside the field and the ring outside.
TEST_F(ExplorerFeaturesTest, EyepieceFieldColours) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    e->SetEyepieceView(true, *EyepieceFactor(600, 25, 52));  // a small Moon in a wide field
    const QImage field = e->GLSceneViewer1->Picture();
    const int V = field.width();
    EXPECT_EQ(QColor(field.pixel(V / 2, V / 2 - int(0.4 * V))), QColor(0, 0, 80));
    EXPECT_EQ(QColor(field.pixel(V / 2, V / 2 - int(0.49 * V))), QColor(Qt::black));
    e->SetEyepieceView(false, 100);
    EXPECT_EQ(QColor(e->GLSceneViewer1->Picture().pixel(2, 2)), QColor(Qt::black));
}

// ---- alternate maps ----------------------------------------------------------------

// No hydrogen, iron, potassium, gravity or 750 nm map is installed with the
// program: their rows are greyed with a hint.
TEST_F(ExplorerFeaturesTest, MapMenuGreysTheMapsThatAreNotInstalled) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    QPointer<TMapMenu> menu = CreateForm<TMapMenu>();
    menu->Display(100, 100);
    EXPECT_TRUE(menu->RowAvailable(amStandard));
    for (int i = amHydrogen; i <= amClementine750; ++i) {
        EXPECT_FALSE(menu->RowAvailable(i)) << i;
        EXPECT_TRUE(menu->Rows[std::size_t(i)]->Hint().contains(QLatin1String("not installed"))) << i;
    }
    EXPECT_TRUE(menu->Rows[1]->Visible());
    menu->RowClick(amIron);
    EXPECT_EQ(e->AlternateMapType, 0);
    EXPECT_FALSE(menu->Released());
    EXPECT_FALSE(InterfaceMissing);
}

// With a hydrogen map and its key beside the program, the row works: the
// globe takes the map, the key stands at the view's right edge, the side
// switch looks for the map of the other side, the standard view returns.
TEST_F(ExplorerFeaturesTest, MapMenuShowsAnInstalledMapWithItsKey) {
    QImage map(256, 256, QImage::Format_RGB32);
    map.fill(QColor(230, 30, 30));
    QImage key(60, 180, QImage::Format_RGB32);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 60; ++x) key.setPixel(x, y, qRgb(y, 0, 255 - y));
    MakeAppFolder({{QStringLiteral("MoonNear1024Hydrogen.jpg"), map}, {QStringLiteral("MoonHydrogenMapKey.jpg"), key}});
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    const QImage before = e->GLSceneViewer1->Picture();
    QPointer<TMapMenu> menu = CreateForm<TMapMenu>();
    menu->Display(100, 100);
    EXPECT_TRUE(menu->RowAvailable(amHydrogen));
    EXPECT_FALSE(menu->RowAvailable(amIron));
    menu->RowClick(amHydrogen);
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu.isNull() || menu->Released());
    EXPECT_EQ(e->AlternateMapType, amHydrogen);
    EXPECT_TRUE(e->Scene.MapFileName.endsWith(QLatin1String("MoonNear1024Hydrogen.jpg")));
    const QImage after = e->GLSceneViewer1->Picture();
    const QColor centreBefore(before.pixel(251, 251)), centreAfter(after.pixel(251, 251));
    EXPECT_GT(centreAfter.red(), centreAfter.green() + 40) << "the hydrogen map on the globe";
    EXPECT_LT(std::abs(centreBefore.red() - centreBefore.green()), 30);
    EXPECT_TRUE(e->pnlMapKey->isVisibleTo(e));
    EXPECT_EQ(e->pnlMapKey->size(), QSize(60, 180));
    EXPECT_EQ(e->pnlMapKey->geometry().right() + 1, e->GLSceneViewer1->geometry().right() + 1);
    EXPECT_EQ(e->imgMapKey->Picture().size(), key.size());

    // The far side has no hydrogen map here: the standard far map, no key.
    e->icoFaceClick();
    EXPECT_TRUE(e->Scene.MapFileName.endsWith(QLatin1String("MoonFar1024.jpg")));
    EXPECT_FALSE(e->pnlMapKey->isVisibleTo(e));
    e->icoFaceClick();
    EXPECT_TRUE(e->Scene.MapFileName.endsWith(QLatin1String("MoonNear1024Hydrogen.jpg")));
    EXPECT_TRUE(e->pnlMapKey->isVisibleTo(e));
    e->icoStdViewClick();
    EXPECT_EQ(e->AlternateMapType, 0);
    EXPECT_TRUE(e->Scene.MapFileName.endsWith(QLatin1String("MoonNear1024.jpg")));
    EXPECT_FALSE(e->pnlMapKey->isVisibleTo(e));
    EXPECT_TRUE(log->Messages().empty());
}

// The report menu offers the map sub-menu beside the explorer, except in a
// pole view.
TEST_F(ExplorerFeaturesTest, ReportMenuOffersTheMapsExceptInAPoleView) {
    ScopedWindowOpeners openers;
    RegisterExplorerWindows([this] { return Context(); });
    // The report menu shows a row exactly when its window can open.
    auto hasMaps = [] {
        WindowOpenArgs a;
        a.Caller = QStringLiteral("LunarExplorer");
        return CanOpenWindow(TWindowKind::MapMenu, a);
    };
    EXPECT_FALSE(hasMaps()) << "no explorer open";
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    EXPECT_TRUE(hasMaps());
    e->SelectView(ExplorerView::NorthPole);
    EXPECT_FALSE(hasMaps());
    e->SelectView(ExplorerView::AllQuadrants);
    EXPECT_TRUE(hasMaps());
}

// ---- map printout --------------------------------------------------------------------

TEST_F(ExplorerFeaturesTest, MapPrintoutScaledIntoTheTopLeftSquare) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    e->ComboBox1->SetItemIndex(3);  // 25 %
    const QString pdf = PrintToPdf(QStringLiteral("map.pdf"));
    PlatformServices confirm;
    confirm.PrintDialog = [](QPrinter&) { return true; };
    {
        ScopedServices scope(confirm);
        e->PrintCurrentMap();
    }
    const orbtest::PdfInfoRec info = orbtest::PdfInfo(pdf);
    ASSERT_EQ(info.Pages, 1);
    EXPECT_LT(info.Width, info.Height) << "portrait";
    EXPECT_TRUE(orbtest::PdfText(pdf).contains(QLatin1String("Printed by Orbelline Pro")));
    const QImage page = PdfPage(pdf, 1, 40);
    ASSERT_FALSE(page.isNull());
    const int W = page.width();
    // The Moon inside the square a quarter of the page wide; white beyond it.
    auto dark = [&page](const QRect& r) {
        int n = 0, all = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x, ++all) n += qGray(page.pixel(x, y)) < 200;
        return double(n) / all;
    };
    EXPECT_GT(dark(QRect(W / 16, W / 16, W / 8, W / 8)), 0.2);
    EXPECT_LT(dark(QRect(W * 3 / 10, W / 16, W / 2, W / 2)), 0.01);
    EXPECT_LT(dark(QRect(W / 16, W * 3 / 10, W / 8, W / 2)), 0.01);

    // Cancelling the dialog prints nothing.
    QFile::remove(pdf);
    PlatformServices cancel;
    cancel.PrintDialog = [](QPrinter&) { return false; };
    {
        ScopedServices scope(cancel);
        e->PrintCurrentMap();
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// The flat map prints its view cut from the map at the map's resolution,
// turned as the optics show it.
TEST_F(ExplorerFeaturesTest, FlatMapPrintsAtTheMapsResolution) {
    ConfigData.LEOpticalSetup = 1;  // a telescope: turned through 180 degrees
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    e->icoProjectionClick();
    ASSERT_FALSE(e->Scene.SphericalProjection);
    const QImage picture = e->PrintPicture(Qt::white);
    ASSERT_EQ(picture.size(), QSize(1024, 1024));
    const QImage& map = e->Scene.WorkingMap();
    for (const QPoint& p : {QPoint(100, 200), QPoint(700, 300), QPoint(512, 900)})
        EXPECT_EQ(picture.pixel(p), map.pixel(1023 - p.x(), 1023 - p.y()));
}

// ---- the feature list panel ----------------------------------------------------------

namespace {

int IndexOfItem(TComboBox* c, const QString& text) { return int(c->Items().indexOf(text)); }

void Choose(TLunarExplorer* e, const QString& item) {
    const int i = IndexOfItem(e->cmbDataSet, item);
    ASSERT_GE(i, 0) << item.toStdString();
    e->cmbDataSet->SetItemIndex(i);
    e->cmbDataSetClick();
}

// Where a grid row is clicked on the panel (its middle).
int RowY(TLunarExplorer* e, int row) { return (row - e->ScrollBar1->Position()) * e->Layout.ListRowHeight + 5; }

}  // namespace

TEST_F(ExplorerFeaturesTest, PanelTerminatorListOnTheTimer) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    FeaturesConnection conn(database);
    const QStringList types = *FeatureTypeList(conn);
    ASSERT_EQ(e->cmbDataSet->ItemCount(), types.size() + 3);
    EXPECT_EQ(e->cmbDataSet->Text(), QStringLiteral("Terminator Features"));
    EXPECT_TRUE(e->Timer1.Enabled());
    EXPECT_EQ(e->Timer1.Interval(), 30000);
    std::vector<QStringList> expected;
    ASSERT_TRUE(ReadTerminatorFeatures(conn, TerminatorBand(moon, false), expected));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(e->StringGrid1.RowCount(), int(expected.size()) + 1);
    EXPECT_EQ(e->StringGrid1.Cell(fcName, 0), expected.front()[fcName]);
    EXPECT_EQ(e->ListShownRows, std::min(e->Layout.ListPageRows, int(expected.size())));
    // Three days on: the next tick lists the features on the new terminator.
    SunDataRec sun{};
    CalculateMoonData(e->Scene.ExplorerMoonData, sun, Observer.SelectedDate.JD + 3.0);
    const QString before = e->StringGrid1.Cell(fcName, 0);
    e->Timer1.OnTimer();
    std::vector<QStringList> later;
    ASSERT_TRUE(ReadTerminatorFeatures(conn, TerminatorBand(e->Scene.ExplorerMoonData, false), later));
    EXPECT_EQ(e->StringGrid1.RowCount(), int(later.size()) + 1);
    EXPECT_NE(e->StringGrid1.Cell(fcName, 0), before);
    // The wheel moves the list a row on every second turn of it.
    const int max = e->ScrollBar1->Max();
    if (max >= 1) {
        orbtest::Wheel(e, QPoint(600, 400), -120);
        EXPECT_EQ(e->ScrollBar1->Position(), 1);
        orbtest::Wheel(e, QPoint(600, 400), -120);
        EXPECT_EQ(e->ScrollBar1->Position(), 1);
        orbtest::Wheel(e, QPoint(600, 400), 120);
        EXPECT_EQ(e->ScrollBar1->Position(), 0);
    }
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(ExplorerFeaturesTest, PanelTypeAndChartListsMarkAndShowCharts) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    Choose(e, QStringLiteral("Mare Features"));
    EXPECT_FALSE(e->Timer1.Enabled());
    EXPECT_EQ(e->StringGrid1.RowCount(), 22 + 1);
    EXPECT_EQ(e->ListedTitle(), QStringLiteral("Mare Features"));
    // A left click marks the row's feature on the map.
    const QString name = e->StringGrid1.Cell(fcName, 3);
    e->ListMouseUp(mbLeft, 40, RowY(e, 3));
    EXPECT_EQ(e->SelectedListRow, 3);
    ASSERT_TRUE(e->Scene.Marked().has_value());
    EXPECT_EQ(e->Scene.Marked()->Name, name);
    EXPECT_EQ(e->Scene.Marked()->Type, QStringLiteral("Mare"));

    // The chart list: chart 31 chosen from its row.
    Choose(e, QStringLiteral("R\u00fckl Chart"));
    EXPECT_EQ(e->StringGrid1.RowCount(), 76 + 1);
    e->ScrollBar1->SetPosition(20);
    e->ListMouseUp(mbLeft, 40, RowY(e, 30));
    EXPECT_EQ(e->RuklChartNumber, 31);
    EXPECT_TRUE(e->ChartShown());
    EXPECT_EQ(e->lblRuklChart->Caption(), QStringLiteral("R\u00fckl Chart: 31"));
    const int chartItem = e->cmbDataSet->ItemCount() - 2;
    EXPECT_EQ(e->cmbDataSet->Items()[chartItem], QStringLiteral("R\u00fckl Chart 31 Features"));
    Choose(e, QStringLiteral("R\u00fckl Chart 31 Features"));
    EXPECT_EQ(e->StringGrid1.RowCount(), 61 + 1);
    // A chart's feature marked from its list: its own type is used.
    e->ListMouseUp(mbLeft, 40, RowY(e, 0));
    ASSERT_TRUE(e->Scene.Marked().has_value());
    EXPECT_EQ(e->Scene.Marked()->Name, e->StringGrid1.Cell(fcName, 0));
    // The standard view ends the chart: its list is empty again.
    e->icoStdViewClick();
    EXPECT_FALSE(e->ChartShown());
    EXPECT_EQ(e->cmbDataSet->Items()[chartItem], QStringLiteral("R\u00fckl Chart Features - No Chart Selected"));
    EXPECT_EQ(e->cmbDataSet->ItemIndex(), chartItem);
    EXPECT_EQ(e->StringGrid1.RowCount(), 1);
    // The terminator list again: its timer runs.
    Choose(e, QStringLiteral("Terminator Features"));
    EXPECT_TRUE(e->Timer1.Enabled());
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(ExplorerFeaturesTest, PanelIdentifiesTheFeatureUnderThePointer) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    Choose(e, QStringLiteral("Mare Features"));
    e->ListMouseUp(mbLeft, 40, RowY(e, 2));
    const auto marked = e->Scene.Marked();
    // Copernicus, not its "Lunar 100" twin.
    e->PointerLatitude = 9.7;
    e->PointerLongitude = -20.0;
    e->IdentifySelectedFeature();
    EXPECT_EQ(e->IdentifiedFeature.Name, QStringLiteral("Copernicus"));
    EXPECT_EQ(e->IdentifiedFeature.FeatureType, QStringLiteral("Craters"));
    EXPECT_EQ(e->cmbDataSet->Text(), QStringLiteral("Feature Identified"));
    EXPECT_FALSE(e->Timer1.Enabled());
    EXPECT_FALSE(e->ScrollBar1->isVisibleTo(e));
    EXPECT_EQ(e->ListShownRows, 0);
    // The panel shows it: the name in white bold at the top.
    const QImage panel = e->imgData->Picture();
    int white = 0;
    for (int y = 0; y < e->Layout.ListRowHeight; ++y)
        for (int x = 0; x < panel.width(); ++x) white += qGray(panel.pixel(x, y)) > 200;
    EXPECT_GT(white, 20);
    // Left clicks on the panel do nothing meanwhile; the grid keeps its list.
    e->ListMouseUp(mbLeft, 40, 5);
    EXPECT_EQ(e->Scene.Marked()->Name, marked->Name);
    EXPECT_EQ(e->StringGrid1.RowCount(), 22 + 1);
    // On the flat map a release on the map identifies too.
    e->icoProjectionClick();
    const auto at = e->Scene.ViewPointOf(-43.3, -11.2);  // Tycho
    ASSERT_TRUE(at);
    orbtest::Click(e, Qt::LeftButton, QPoint(e->Layout.ViewLeft + int(at->x()), e->Layout.ViewTop + int(at->y())));
    EXPECT_EQ(e->IdentifiedFeature.Name, QStringLiteral("Tycho"));
    EXPECT_TRUE(log->Messages().empty());
}

// ---- the list printout -----------------------------------------------------------------

namespace {

TStringGrid ListGrid(int rows, const QString& comment = QString()) {
    TStringGrid g(kExplorerListColumnCount, rows + 1);
    for (int r = 0; r < rows; ++r) {
        g.SetCell(fcName, r, QStringLiteral("Feature %1").arg(r + 1, 2, 10, QLatin1Char('0')));
        g.SetCell(fcLatDeg, r, QStringLiteral("12"));
        g.SetCell(fcLatMin, r, QStringLiteral("34"));
        g.SetCell(fcLatSec, r, QStringLiteral("56"));
        g.SetCell(fcLatDir, r, QStringLiteral("N"));
        g.SetCell(fcLongDeg, r, QStringLiteral("7"));
        g.SetCell(fcLongMin, r, QStringLiteral("08"));
        g.SetCell(fcLongSec, r, QStringLiteral("09"));
        g.SetCell(fcLongDir, r, QStringLiteral("W"));
        g.SetCell(fcDiameter, r, QStringLiteral("42.5"));
        g.SetCell(fcComment, r, comment);
        g.SetCell(fcImages, r, QStringLiteral("0"));
        g.SetCell(fcNotes, r, QStringLiteral("0"));
        g.SetCell(fcType, r, QStringLiteral("Craters"));
    }
    return g;
}

}  // namespace

TEST_F(ExplorerFeaturesTest, ListPrintoutTitlesPagesAndCuts) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    PlatformServices confirm;
    confirm.PrintDialog = [](QPrinter&) { return true; };
    ScopedServices scope(confirm);

    // The panel's list, titled after what it lists.
    Choose(e, QStringLiteral("Mare Features"));
    const QString mare = PrintToPdf(QStringLiteral("mare.pdf"));
    e->PrintListedFeatures();
    orbtest::PdfInfoRec info = orbtest::PdfInfo(mare);
    ASSERT_EQ(info.Pages, 1);
    EXPECT_GT(info.Width, info.Height) << "landscape";
    QString text = orbtest::PdfText(mare);
    EXPECT_TRUE(text.contains(QLatin1String("Mare Features: 19 March 2024, 00:00"))) << text.left(300).toStdString();
    for (const char* caption : {"Feature Name", "Latitude", "Longitude", "Diameter", "Comment/Notes"})
        EXPECT_TRUE(text.contains(QLatin1String(caption))) << caption;
    EXPECT_TRUE(text.contains(e->StringGrid1.Cell(fcName, 0)));
    EXPECT_TRUE(text.contains(QLatin1String("Printed by Orbelline Pro")));

    // 32 one-line rows fill a page; the 33rd begins the next with the
    // title and the column heads again.
    const QString full = PrintToPdf(QStringLiteral("full.pdf"));
    e->PrintFeaturesList(QStringLiteral("Test Features: "), ListGrid(33));
    info = orbtest::PdfInfo(full);
    ASSERT_EQ(info.Pages, 2);
    const QString page1 = orbtest::PdfText(full, 1), page2 = orbtest::PdfText(full, 2);
    EXPECT_TRUE(page1.contains(QLatin1String("Feature 32")));
    EXPECT_FALSE(page1.contains(QLatin1String("Feature 33")));
    EXPECT_TRUE(page2.contains(QLatin1String("Feature 33")));
    EXPECT_TRUE(page2.contains(QLatin1String("Test Features: 19 March 2024, 00:00")));
    EXPECT_TRUE(page2.contains(QLatin1String("Comment/Notes")));
    EXPECT_TRUE(page1.contains(QStringLiteral("12\u00b0 34' 56\" N")));

    // Cancelling prints nothing.
    QFile::remove(full);
    PlatformServices cancel;
    cancel.PrintDialog = [](QPrinter&) { return false; };
    {
        ScopedServices no(cancel);
        e->PrintFeaturesList(QStringLiteral("Test Features: "), ListGrid(3));
    }
    EXPECT_FALSE(QFileInfo::exists(full));
}

// A row whose comment is longer than a page is cut at the page's foot: no
// text or band runs into the footer.
TEST(ListPrintout, RowTallerThanThePageIsCut) {
    const orbtest::ScopedProgramState state;  // the page layout the printout sets
    QStringList words;
    for (int i = 0; i < 2500; ++i) words << QStringLiteral("word%1").arg(i);
    const TStringGrid grid = ListGrid(2, words.join(QLatin1Char(' ')));
    const std::vector<PrintedFeatureRec> rows = FeatureListPrintRows(grid, {});
    ASSERT_EQ(rows.size(), 2u);
    const PrintTableRec table = FeatureListTable(QStringLiteral("Cut: "), rows);
    QImage page(1100, 850, QImage::Format_RGB32);
    page.fill(Qt::white);
    TCanvas canvas(&page);
    int pages = 1;
    std::vector<QImage> printed;
    const int count = PrintTablePages(canvas, table, [&] {
        printed.push_back(page.copy());
        page.fill(Qt::white);
        ++pages;
    });
    printed.push_back(page.copy());
    EXPECT_EQ(count, 2);  // each tall row on a page of its own
    for (const QImage& p : printed) {
        // Below the page frame's foot (height - the footer reserve) and above
        // the footer's text.
        const int frameFoot = p.height() - PrintFooterReserve;
        const int footerTop = p.height() - PrintFooterReserve / 2 - 2;
        ASSERT_GT(footerTop - frameFoot, 3);
        for (int y = frameFoot; y < footerTop; ++y)
            for (int x = 5; x < p.width() - 5; ++x)
                ASSERT_GT(qGray(p.pixel(x, y)), 200) << "ink at " << x << "," << y << " between the rows' foot and the footer";
    }
}

// A user's feature may have an 80-character name: on the printed list it is
// cut inside its column and never runs into the latitude.
TEST(ListPrintout, LongNameStaysInItsColumn) {
    const orbtest::ScopedProgramState state;  // the page layout the printout sets
    TStringGrid grid = ListGrid(1);
    grid.SetCell(fcName, 0, QString(80, QLatin1Char('W')));
    grid.SetCell(fcType, 0, kRuklChartType);  // no place texts: the name alone on its row
    const PrintTableRec table = FeatureListTable(QStringLiteral("Cut: "), FeatureListPrintRows(grid, {}));
    QImage page(1100, 850, QImage::Format_RGB32);
    page.fill(Qt::white);
    TCanvas canvas(&page);
    ASSERT_EQ(PrintTablePages(canvas, table, [] {}), 1);
    const int nameLeft = 11, latitudeLeft = 220, commentLeft = 517;  // 10, 200 and 470 thousandths of 1100
    auto ink = [&page](int x, int y) { return qGray(page.pixel(x, y)) < 100; };
    int nameRows = 0;
    for (int y = 0; y < page.height(); ++y) {
        bool name = false;
        for (int x = nameLeft; x < nameLeft + 60 && !name; ++x) name = ink(x, y);
        // Between the column heads and the page frame's foot, a row with the name's ink.
        if (!name || y < PrintHeaderHeight + 20 || y >= page.height() - PrintFooterReserve - 2) continue;
        ++nameRows;
        for (int x = latitudeLeft - 4; x < commentLeft; ++x)
            ASSERT_FALSE(ink(x, y)) << "the name runs on at " << x << "," << y;
    }
    EXPECT_GT(nameRows, 3);
}

// ---- the feature search window -------------------------------------------------------

TEST_F(ExplorerFeaturesTest, FeatureSearchWindowFindsMarksPrintsAndClosesWithTheExplorer) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    QPointer<TFeatureSearch> w = CreateForm<TFeatureSearch>();
    ASSERT_TRUE(w);
    w->Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Caption(), QStringLiteral("Feature Search"));
    EXPECT_EQ(w->Width(), 800);
    EXPECT_EQ(w->Height(), 430);
    for (TImage* i : {w->imgTop, w->imgLeft, w->imgRight, w->imgBottom, w->imgSearch, w->icoPrinter})
        EXPECT_FALSE(i->PictureEmpty()) << i->objectName().toStdString();
    EXPECT_EQ(w->chklstFeatures->ItemCount(), e->FeatureTypes().size() - 1);  // every type but the atlas charts
    EXPECT_EQ(w->chklstFeatures->CheckedItems().size(), w->chklstFeatures->ItemCount());
    EXPECT_EQ(w->pNSDirectionFrom->Caption(), QStringLiteral("North"));
    EXPECT_EQ(w->pEWDirectionTo->Caption(), QStringLiteral("West"));
    FeaturesConnection conn(database);
    auto count = [&conn](const char* where) {
        auto q = conn.Run(QStringLiteral("SELECT count(*) FROM features WHERE extendeddata = 0 AND featuretypeidx <> 22"
                                         " AND name NOT IN ('001 Moon', '002 Earthshine') AND ") + QString::fromLatin1(where));
        return q && q->next() ? q->value(0).toInt() : -1;
    };

    // Only "To" given, 30 degrees south: features south of 30 S; the blank
    // boxes show what was filled in.
    w->txtLatDegTo->SetText(QStringLiteral("30"));
    w->NSSpinButtonTo->ClickDown();
    EXPECT_EQ(w->pNSDirectionTo->Caption(), QStringLiteral("South"));
    orbtest::Click(w->imgSearch, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(w->List->EntryCount(), count("latitude <= -30"));
    EXPECT_EQ(w->txtLatMinTo->Text(), QStringLiteral("00"));
    EXPECT_EQ(w->txtLatSecTo->Text(), QStringLiteral("00"));
    // From 10 N to 10 S: exchanged.
    w->txtLatDegFrom->SetText(QStringLiteral("10"));
    w->txtLatDegTo->SetText(QStringLiteral("10"));
    w->imgSearchClick();
    EXPECT_EQ(w->List->EntryCount(), count("latitude BETWEEN -10 AND 10"));
    // With a diameter range and only the craters ticked.
    w->lblUntickAll->OnClick();
    w->chklstFeatures->SetChecked(int(w->chklstFeatures->CheckedItems().size()), false);
    for (int i = 0; i < w->chklstFeatures->ItemCount(); ++i)
        if (w->chklstFeatures->ItemText(i) == QLatin1String("Craters")) w->chklstFeatures->SetChecked(i, true);
    w->txtDiameterFrom->SetText(QStringLiteral("50"));
    w->txtDiameterTo->SetText(QStringLiteral(" 80"));
    w->imgSearchClick();
    const int craters = count("featuretype = 'Craters' AND latitude BETWEEN -10 AND 10 AND diameter BETWEEN 50 AND 80");
    ASSERT_GT(craters, 5);
    EXPECT_EQ(w->List->EntryCount(), craters);
    for (int i = 1; i < w->List->EntryCount(); ++i)
        EXPECT_LE(w->List->Grid.Cell(fcName, i - 1), w->List->Grid.Cell(fcName, i));

    // A left click on a result marks it on the explorer's map.
    const QString name = w->List->Grid.Cell(fcName, 1);
    orbtest::Click(w->List->Picture, Qt::LeftButton, QPoint(50, 18 + 5));
    ASSERT_TRUE(e->Scene.Marked().has_value());
    EXPECT_EQ(e->Scene.Marked()->Name, name);

    // A longitude box left with 5 shows 005.
    w->txtLongDegFrom->SetText(QStringLiteral("5"));
    w->txtLongDegFrom->OnExit();
    EXPECT_EQ(w->txtLongDegFrom->Text(), QStringLiteral("005"));

    // Printing the results through the explorer.
    const QString pdf = PrintToPdf(QStringLiteral("search.pdf"));
    {
        PlatformServices confirm;
        confirm.PrintDialog = [](QPrinter&) { return true; };
        ScopedServices scope(confirm);
        orbtest::Click(w->icoPrinter, Qt::LeftButton, QPoint(5, 5));
    }
    const QString text = orbtest::PdfText(pdf);
    EXPECT_TRUE(text.contains(QLatin1String("Features Search Results: 19 March 2024, 00:00")));
    EXPECT_TRUE(text.contains(name));

    // Nothing ticked: an empty list.
    w->lblUntickAll->OnClick();
    w->imgSearchClick();
    EXPECT_EQ(w->List->EntryCount(), 0);
    EXPECT_EQ(w->List->ScrollBar->Max(), 0);
    EXPECT_TRUE(log->Messages().empty());

    // The explorer's closing closes the search.
    e->Close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isNull() || w->Released() || !w->isVisible());
}

// ---- the feature menu, the flags, the notes in the printout, the eyepiece menu ---------

// The feature menu is always given the feature itself (name and type),
// never a row of a list whose flags the pictures and notes windows would
// then change.
TEST_F(ExplorerFeaturesTest, FeatureMenuGetsTheFeatureItselfFromEveryList) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    ScopedWindowOpeners openers;
    std::vector<WindowOpenArgs> opened;
    RegisterWindowOpener(TWindowKind::FeatureMenu, [&](const WindowOpenArgs& a) -> TSkinForm* {
        opened.push_back(a);
        return nullptr;
    });
    // A row of a type list, with the right and the middle button.
    Choose(e, QStringLiteral("Mare Features"));
    e->ListMouseUp(mbRight, 40, RowY(e, 4));
    e->ListMouseUp(mbMiddle, 40, RowY(e, 4));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].Name, e->StringGrid1.Cell(fcName, 4));
    EXPECT_EQ(opened[0].Type, QStringLiteral("Mare"));
    EXPECT_EQ(opened[0].Index, -1);
    EXPECT_DOUBLE_EQ(opened[0].Latitude, e->StringGrid1.Cell(fcLatitude, 4).toDouble());
    EXPECT_DOUBLE_EQ(opened[0].Longitude, e->StringGrid1.Cell(fcLongitude, 4).toDouble());
    EXPECT_EQ(e->SelectedListRow, 32000) << "no row selected by the right button";
    // The identified feature: its own name and place, not row 0 of the list.
    e->PointerLatitude = 9.7;
    e->PointerLongitude = -20.0;
    e->IdentifySelectedFeature();
    e->ListMouseUp(mbRight, 40, 5);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].Name, QStringLiteral("Copernicus"));
    EXPECT_EQ(opened[2].Type, QStringLiteral("Craters"));
    EXPECT_EQ(opened[2].Index, -1);
    EXPECT_NEAR(opened[2].Latitude, 9.6209, 1.0 / 3600);
    EXPECT_NEAR(opened[2].Longitude, -20.0786, 1.0 / 3600);
    // A result of the feature search.
    QPointer<TFeatureSearch> w = CreateForm<TFeatureSearch>();
    w->Show();
    w->txtLatDegFrom->SetText(QStringLiteral("45"));
    w->imgSearchClick();
    ASSERT_GT(w->List->EntryCount(), 2);
    orbtest::Click(w->List->Picture, Qt::RightButton, QPoint(50, 2 * 18 + 5));
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[3].Name, w->List->Grid.Cell(fcName, 2));
    EXPECT_EQ(opened[3].Type, w->List->Grid.Cell(fcType, 2));
    EXPECT_EQ(opened[3].Index, -1);
}

// The pictures and notes windows tell the explorer when a feature's flags
// change: every list row of that feature (name and type) follows, and no
// other.
TEST_F(ExplorerFeaturesTest, FlagsFollowTheFeatureNotTheRow) {
    // Opened as the program opens it: the feature windows tell only an
    // explorer that the openers know.
    ScopedWindowOpeners openers;
    RegisterSingleWindowOpener(
        TWindowKind::Explorer, [this] { return static_cast<TSkinForm*>(CreateForm<TLunarExplorer>(Context())); },
        [](TSkinForm* w, const WindowOpenArgs&) { w->Show(); });
    QPointer<TLunarExplorer> e = dynamic_cast<TLunarExplorer*>(OpenWindow(TWindowKind::Explorer));
    ASSERT_TRUE(e);
    Choose(e, QStringLiteral("Mare Features"));
    QPointer<TFeatureSearch> w = CreateForm<TFeatureSearch>();
    w->Show();
    w->imgSearchClick();
    const QString name = e->StringGrid1.Cell(fcName, 5);
    TellFeatureFlag(0, QStringLiteral("Mare"), name, TFeatureFlag::Notes, true);
    EXPECT_EQ(e->StringGrid1.Cell(fcNotes, 5), QStringLiteral("1"));
    EXPECT_EQ(e->StringGrid1.Cell(fcNotes, 0), QStringLiteral("0")) << "row 0 is another feature";
    int inSearch = 0;
    for (int r = 0; r + 1 < w->List->Grid.RowCount(); ++r)
        if (w->List->Grid.Cell(fcName, r) == name) {
            EXPECT_EQ(w->List->Grid.Cell(fcNotes, r), QStringLiteral("1"));
            ++inSearch;
        }
    EXPECT_EQ(inSearch, 1);
    // The same name of another type is not touched.
    TellFeatureFlag(5, QStringLiteral("Craters"), name, TFeatureFlag::Images, true);
    EXPECT_EQ(e->StringGrid1.Cell(fcImages, 5), QStringLiteral("0"));
    // Closed, the explorer no longer listens.
    e->Close();
    QCoreApplication::processEvents();
    TellFeatureFlag(5, QStringLiteral("Mare"), name, TFeatureFlag::Images, true);
}

// The user's notes are in the list printout, read before the print job.
TEST_F(ExplorerFeaturesTest, ListPrintoutCarriesTheObservingNotes) {
    {
        FeaturesConnection conn(database);
        ASSERT_EQ(SaveFeatureNotes(conn, QStringLiteral("Mare"), QStringLiteral("Mare Crisium"),
                                   QStringLiteral("Seen at dawn,\r\nsharp and grey."), 2460388.5),
                  TWriteOutcome::Written);
    }
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    Choose(e, QStringLiteral("Mare Features"));
    int crisium = -1;
    for (int r = 0; r + 1 < e->StringGrid1.RowCount(); ++r)
        if (e->StringGrid1.Cell(fcName, r) == QLatin1String("Mare Crisium")) crisium = r;
    ASSERT_GE(crisium, 0);
    EXPECT_EQ(e->StringGrid1.Cell(fcNotes, crisium), QStringLiteral("1"));
    const QString pdf = PrintToPdf(QStringLiteral("notes.pdf"));
    int dialogs = 0;
    PlatformServices confirm;
    confirm.PrintDialog = [&](QPrinter&) {
        ++dialogs;
        return true;
    };
    {
        ScopedServices scope(confirm);
        e->PrintListedFeatures();
    }
    EXPECT_EQ(dialogs, 1);
    const QString text = orbtest::PdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QLatin1String("Observing Notes: Seen at dawn, sharp and grey."))) << text.toStdString();
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(ExplorerFeaturesTest, EyepieceMenuCentresMeasuresAndShowsTheCombinations) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    FeaturesConnection conn(database);
    const auto combos = ReadEyepieceCombinations(conn);
    ASSERT_TRUE(combos);
    ASSERT_FALSE(combos->empty());
    QPointer<TEyepieceMenu> menu = CreateForm<TEyepieceMenu>();
    menu->Display(QPoint(300, 300), e);
    ASSERT_EQ(menu->MenuRows.size(), combos->size() + 4);
    EXPECT_EQ(menu->Height(), int(combos->size() + 1) * 22 + 68);
    EXPECT_EQ(menu->MenuRows[2]->Top(), 46);
    EXPECT_EQ(menu->RowKind(menu->MenuRows[2]), TMenuRowKind::Heading);
    EXPECT_EQ(menu->MenuRows[0]->Hint(), QStringLiteral("Center map on point just click on"));
    EXPECT_EQ(menu->MenuRows[4]->Hint(), QStringLiteral("Click on Telescope/Eyepiece combination to emulate view"));
    for (std::size_t i = 1; i < menu->Combinations.size(); ++i)
        EXPECT_LE(menu->Combinations[i - 1].Text, menu->Combinations[i].Text);
    // A combination: the eyepiece view at its factor.
    const EyepieceMenuRowRec c = menu->Combinations[1];
    menu->RowClick(5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu.isNull() || menu->Released());
    ASSERT_TRUE(e->Scene.EyepieceViewOn);
    EXPECT_NEAR(e->Scene.CameraFocalLength(),
                EyepieceFocalLength(*EyepieceFactor(c.TelescopeFocal, c.EyepieceFocal, c.ApparentField),
                                    e->Scene.ExplorerMoonData.Semidiameter),
                1e-9);
    // "No Eyepiece" ends it.
    menu = CreateForm<TEyepieceMenu>();
    menu->Display(QPoint(300, 300), e);
    menu->RowClick(3);
    EXPECT_FALSE(e->Scene.EyepieceViewOn);
    // "Measure Distance": the next two left clicks measure.
    menu = CreateForm<TEyepieceMenu>();
    menu->Display(QPoint(300, 300), e);
    menu->RowClick(1);
    EXPECT_TRUE(e->MeasuringDistance);
    // "Center": the point where the menu was opened comes to the middle.
    menu = CreateForm<TEyepieceMenu>();
    const QPoint view = e->GLSceneViewer1->mapToGlobal(QPoint(0, 0));
    menu->Display(view + QPoint(400, 200), e);
    const auto before = e->Scene.PointAt(400.5, 200.5);
    menu->RowClick(0);
    const auto after = e->Scene.PointAt(e->Scene.ViewSize() / 2.0, e->Scene.ViewSize() / 2.0);
    ASSERT_TRUE(before && after);
    // (The pan moves by slider steps, a little shorter than view pixels.)
    EXPECT_NEAR(after->latitude, before->latitude, 2.0);
    EXPECT_NEAR(after->longitude, before->longitude, 2.0);
    // With no stored combination: four rows, 90 pixels.
    ASSERT_TRUE(conn.Exec(QStringLiteral("DELETE FROM Eyepieces")));
    menu = CreateForm<TEyepieceMenu>();
    menu->Display(QPoint(300, 300), e);
    EXPECT_EQ(menu->MenuRows.size(), 4u);
    EXPECT_EQ(menu->Height(), 90);
    EXPECT_TRUE(log->Messages().empty());
}
