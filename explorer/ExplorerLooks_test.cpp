// How the explorer and its menus and windows look, by numbers, on the
// build's maps, skin and features database: both window sizes, each list
// of the panel, an identified feature, labels, the eyepiece view, an atlas
// chart, the map, print and eyepiece menus, the label settings and the
// feature search with its results.
//
// ORB_LOOKS_DIR=<folder> keeps a picture of every window there, to look at.
#include "fGlobe.h"

#include "Database.h"
#include "ExplorerWindows.h"
#include "SettingsStore.h"
#include "fConfigData.h"
#include "fExplorerPrintMenu.h"
#include "fEyepieceMenu.h"
#include "fFeatureEditing.h"
#include "fFeaturePanel.h"
#include "fFeatureSearch.h"
#include "fFeatureSearchModel.h"
#include "fGlobals.h"
#include "fLabelSetup.h"
#include "fListWindow.h"
#include "fMain.h"
#include "fMapMenu.h"
#include "fObserver.h"
#include "explorer_test_support.h"
#include "looks_test_support.h"
#include "orb_qt_events.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineF>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

QString RuntimeDir() { return orbtest::ExplorerRuntimeDir(); }

class ExplorerLooksTest : public orbtest::ExplorerFixture {
protected:
    void SetUp() override {
        ExplorerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ConfigData.EyepieceColour = RGBColour(0, 0, 80);
        ConfigData.LabelFontName = QStringLiteral("Arial");
        ConfigData.LabelFontSize = 1.6;
        ConfigData.LabelFontStyle = 0;
        ConfigData.PixelThreshhold = 18;
        for (int i = 0; i < LabelTypeCount; ++i) {
            ConfigData.ShowLabel[std::size_t(i)] = true;
            ConfigData.LabelColour[std::size_t(i)] = RGBColour(255, 255, 0);
        }
        // 30 September 2026 (the longest month name), a southern observer.
        ObserveAt(2461313.5, 600, -33.9, 151.2);
        RegisterExplorerWindows([this] { return Context(); });
    }

    // Saves the window's picture where ORB_LOOKS_DIR asks (to look at it).
    static void Keep(QWidget* w, const QString& name) {
        const QString dir = qEnvironmentVariable("ORB_LOOKS_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    ScopedWindowOpeners openers;
};

int IndexOfItem(TComboBox* box, const QString& item) { return static_cast<int>(box->Items().indexOf(item)); }

void Choose(TLunarExplorer* e, const QString& item) {
    const int i = IndexOfItem(e->cmbDataSet, item);
    ASSERT_GE(i, 0) << item.toStdString();
    e->cmbDataSet->SetItemIndex(i);
    e->cmbDataSetClick();
}

// Every fault the checks find in the window as it is now, under a heading.
std::string Faults(QWidget* w) {
    QStringList all = looks::WindowLookProblems(w);
    all << looks::TextOverlaps(w, 4) << looks::OverlappingSpots(w) << looks::DropDownProblems(w);
    return all.join(QLatin1Char('\n')).toStdString();
}

using Pieces = std::vector<looks::TextPieceRec>;

// The columns of a row of the explorer's list panel, as DrawFeatureList
// places them (the list's degree signs and " km" drawn with their numbers,
// the diameter moved right of the longitude's direction where it needs to).
std::vector<Pieces> PanelRowColumns(const TStringGrid& g, int row, int latitudeShift, const QFontMetrics& fm) {
    const PanelListColumnsRec& c = kPanelListColumns;
    const int d = latitudeShift;
    const QString diameter = g.Cell(fcDiameter, row) + QStringLiteral(" km");
    const int diameterRight =
        std::max(c.DiameterRight, c.LongDir + fm.horizontalAdvance(g.Cell(fcLongDir, row)) + 4 + fm.horizontalAdvance(diameter));
    return {{{c.Name, false, g.Cell(fcName, row)}},
            {{c.LatDeg + d, false, g.Cell(fcLatDeg, row) + QStringLiteral("\u00b0")},
             {c.LatMin + d, false, g.Cell(fcLatMin, row) + QStringLiteral("'")},
             {c.LatSec + d, false, g.Cell(fcLatSec, row) + QStringLiteral("\"")},
             {c.LatDir + d, false, g.Cell(fcLatDir, row)}},
            {{c.LongDegRight, true, g.Cell(fcLongDeg, row) + QStringLiteral("\u00b0")},
             {c.LongMin, false, g.Cell(fcLongMin, row) + QStringLiteral("'")},
             {c.LongSec, false, g.Cell(fcLongSec, row) + QStringLiteral("\"")},
             {c.LongDir, false, g.Cell(fcLongDir, row)}},
            {{diameterRight, true, diameter}},
            {{c.Comment, false, QStringLiteral("x")}}};
}

// The columns of a feature search result row, as the window places them.
std::vector<Pieces> SearchRowColumns(const TStringGrid& g, int row) {
    const SearchResultColumnsRec& c = kSearchResultColumns;
    return {{{c.Type, false, g.Cell(fcType, row)}},
            {{c.Name, false, g.Cell(fcName, row)}},
            {{c.LatDeg, false, g.Cell(fcLatDeg, row) + QStringLiteral("\u00b0")},
             {c.LatMin, false, g.Cell(fcLatMin, row) + QStringLiteral("'")},
             {c.LatSec, false, g.Cell(fcLatSec, row) + QStringLiteral("\"")},
             {c.LatDir, false, g.Cell(fcLatDir, row)}},
            {{c.LongDegRight, true, g.Cell(fcLongDeg, row)},
             {c.LongDegRight, false, QStringLiteral("\u00b0")},
             {c.LongMin, false, g.Cell(fcLongMin, row) + QStringLiteral("'")},
             {c.LongSec, false, g.Cell(fcLongSec, row) + QStringLiteral("\"")},
             {c.LongDir, false, g.Cell(fcLongDir, row)}},
            {{c.DiameterRight, true, g.Cell(fcDiameter, row)}, {c.DiameterRight, false, QStringLiteral(" km")}},
            {{c.Comment, false, QStringLiteral("x")}}};
}

}  // namespace

// The explorer at both sizes: its readouts, the chart it shows, the date
// strip, the panel's lists and the identified feature all read and stand
// clear of one another; every spot shows something.
TEST_F(ExplorerLooksTest, ExplorerReadsAtBothSizes) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "1024 x 768" : "800 x 600");
        if (large) e->icoResizeClick();
        ASSERT_EQ(e->Width(), large ? 1024 : 800);
        const QString size = large ? QStringLiteral("large_") : QStringLiteral("small_");
        Choose(e, kTerminatorFeaturesItem);
        Keep(e, size + QStringLiteral("terminator"));
        EXPECT_EQ(Faults(e), "");

        // An atlas chart chosen from its list, a distance measured, the
        // pointer over the Moon: every readout line and the chart's name
        // above the date strip.
        Choose(e, kChartListItem);
        e->ScrollBar1->SetPosition(20);
        e->ListMouseUp(mbLeft, 40, 10 * e->Layout.ListRowHeight + 5);
        ASSERT_EQ(e->RuklChartNumber, 31);
        e->MeasuringDistance = true;
        e->PointerMovedTo(200, 200);
        e->GetDistanceMeasurement(mbLeft);
        e->PointerMovedTo(300, 350);
        e->GetDistanceMeasurement(mbLeft);
        ASSERT_TRUE(e->lblRuklChart->isVisibleTo(e));
        ASSERT_FALSE(e->lblDistance->Caption().isEmpty());
        Keep(e, size + QStringLiteral("chart"));
        EXPECT_EQ(Faults(e), "");
        // The longest readings (a distance across the disc, a place far
        // south and west) stay left of the view buttons beside them.
        e->lblDistance->SetCaption(DistanceText(5458.8));  // half the Moon's circumference
        e->lblMoonLat->SetCaption(ReadoutText(-89.9, true));
        e->lblMoonLong->SetCaption(ReadoutText(-179.9, false));
        e->lblFromEW->SetCaption(ReadoutText(-179.9, false));
        e->lblToEW->SetCaption(ReadoutText(-179.9, false));
        for (QWidget* w : e->findChildren<QWidget*>()) {
            const auto* l = dynamic_cast<const TLabel*>(w);
            if (!l || !w->isVisibleTo(e) || l->Caption().isEmpty() || w == e->lblDate || w == e->lblTitle) continue;
            const QRect text = looks::LabelTextRect(e, l);
            for (TRadioButton* r : {e->rdoAllQuads, e->rdoNWQuad, e->rdoNEQuad, e->rdoSEQuad, e->rdoSWQuad, e->rdoNPole,
                                    e->rdoSPole}) {
                const QRect button(r->mapTo(e, QPoint(0, 0)), r->size());
                EXPECT_FALSE(text.intersects(button)) << l->Caption().toStdString() << " runs under "
                                                      << r->Caption().toStdString();
            }
        }
        EXPECT_LE(e->lblRuklChart->geometry().bottom(), e->lblDate->geometry().top());

        // The drop-down's list open: its items read on its ground.
        e->cmbDataSet->showPopup();
        QCoreApplication::processEvents();
        {
            QAbstractItemView* view = e->cmbDataSet->view();
            ASSERT_TRUE(view->isVisible());
            const QImage list = view->viewport()->grab().toImage();
            Keep(view->viewport(), size + QStringLiteral("dropdown"));
            const QRect second = view->visualRect(view->model()->index(1, 0));
            const QColor ground = looks::MeanColour(list, QRect(list.width() - 6, second.top(), 4, second.height()));
            EXPECT_GE(looks::Contrast(ground, QColor(0, 255, 255)), 4.5) << ground.name().toStdString();
            // Its text is drawn: the item's row is no flat patch.
            EXPECT_GE(looks::GreySpread(list, second), 60);
        }
        e->cmbDataSet->hidePopup();

        e->PointerLatitude = 9.7;  // Copernicus
        e->PointerLongitude = -20.0;
        e->IdentifySelectedFeature();
        Keep(e, size + QStringLiteral("identified"));
        EXPECT_EQ(Faults(e), "");

        e->icoLabelsMouseUp(mbLeft);
        Keep(e, size + QStringLiteral("labels"));
        e->icoLabelsMouseUp(mbLeft);
        e->SetEyepieceView(true, *EyepieceFactor(600, 25, 52));
        Keep(e, size + QStringLiteral("eyepiece"));
        EXPECT_EQ(Faults(e), "");
        e->icoStdViewClick();
        e->icoProjectionClick();
        Keep(e, size + QStringLiteral("flat"));
        EXPECT_EQ(Faults(e), "");
        e->icoProjectionClick();
        e->SelectView(ExplorerView::SouthPole);
        Keep(e, size + QStringLiteral("southpole"));
        EXPECT_EQ(Faults(e), "");
        e->SelectView(ExplorerView::AllQuadrants);
    }
    EXPECT_TRUE(log->Messages().empty());
}

// Every list of the panel's drop-down, with the extended set: each row's
// name, latitude, longitude and diameter (up to the Moon's own 3474.8 km)
// end clear of the next column, at both window sizes.
TEST_F(ExplorerLooksTest, PanelListsFitTheirColumns) {
    ConfigData.UseExtendedData = true;
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    const QFontMetrics fm(PanelFont(1.0, Qt::white).ToQFont());
    const int shifts[] = {PanelLayoutFor(800, 1.0).LatitudeShift, PanelLayoutFor(1024, 1.0).LatitudeShift};
    QStringList problems;
    int rows = 0;
    for (const QString& item : e->cmbDataSet->Items()) {
        if (item == kFeatureIdentifiedItem) continue;
        Choose(e, item);
        for (int r = 0; r + 1 < e->StringGrid1.RowCount(); ++r, ++rows) {
            if (e->StringGrid1.Cell(fcType, r) == QStringLiteral("R\u00fckl Chart")) continue;
            for (const int shift : shifts)
                for (const QString& p : looks::RowColumnProblems(PanelRowColumns(e->StringGrid1, r, shift, fm), fm))
                    problems << item + QStringLiteral(": ") + p;
        }
    }
    EXPECT_GT(rows, 5000);
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " rows, first:\n"
                                    << problems.mid(0, 20).join(QLatin1Char('\n')).toStdString();
}

// Any feature identified on the panel, at either window size: its name
// fits across the panel, and its comment, sunrise, sunset and marks fit
// above the panel's foot (the panel has no scroll bar of its own).
TEST_F(ExplorerLooksTest, IdentifiedFeatureFitsThePanel) {
    FeaturesConnection conn(database);
    std::vector<QStringList> rows;
    ASSERT_TRUE(ReadFeatureListRows(conn, FeatureListSelect(), {}, rows));
    ASSERT_GT(rows.size(), 5000u);
    const QFontMetrics name(PanelFont(1.0, Qt::white, true).ToQFont()), text(PanelFont(1.0, Qt::white).ToQFont());
    QStringList problems;
    for (const int width : {800, 1024}) {
        const ExplorerLayoutRec l = ExplorerLayout(width);
        const PanelLayoutRec p = PanelLayoutFor(width, 1.0);
        for (const QStringList& r : rows) {
            if (name.horizontalAdvance(r[fcName]) > l.imgData.width() - 4)
                problems << QStringLiteral("%1: the name is wider than the panel at %2").arg(r[fcName]).arg(width);
            const int lines = int(WrapPanelText(r[fcComment], l.imgData.width() - 10,
                                                [&text](const QString& t) { return text.horizontalAdvance(t); })
                                      .size());
            // The comment from line 5, the sunrise and sunset 3 and 4 lines
            // after it, the marks (10 pixels high) 6 lines after.
            const int bottom = (5 + lines + 6) * p.RowHeight + 10;
            if (bottom > l.imgData.height())
                problems << QStringLiteral("%1: %2 comment lines run to %3 of %4 at %5")
                                .arg(r[fcName]).arg(lines).arg(bottom).arg(l.imgData.height()).arg(width);
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << ", first:\n" << problems.mid(0, 20).join('\n').toStdString();
}

// The map, print and eyepiece menus and the label settings: every row and
// caption reads, every colour swatch shows as a box.
TEST_F(ExplorerLooksTest, MenusAndLabelSettingsRead) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    QPointer<TMapMenu> maps = CreateForm<TMapMenu>();
    maps->Display(100, 100);
    Keep(maps, QStringLiteral("mapmenu"));
    EXPECT_EQ(Faults(maps), "");
    // The maps not installed are greyed, yet their names read (the rows'
    // text, left of the row's bare right end, against the row's face).
    for (int i = amHydrogen; i <= amClementine750; ++i) {
        ASSERT_FALSE(maps->RowAvailable(i));
        const QImage row = maps->Rows[std::size_t(i)]->Picture();
        ASSERT_FALSE(row.isNull()) << i;
        EXPECT_GE(looks::TextContrastIn(row, QRect(0, 2, row.width(), row.height() - 4)), 4.5) << i;
        EXPECT_NE(row, maps->Rows[0]->Picture());
    }
    QPointer<TExplorerPrintMenu> print = CreateForm<TExplorerPrintMenu>();
    print->Display(100, 100, e);
    Keep(print, QStringLiteral("printmenu"));
    EXPECT_EQ(Faults(print), "");
    QPointer<TEyepieceMenu> eyepieces = CreateForm<TEyepieceMenu>();
    eyepieces->Display(QPoint(300, 300), e);
    Keep(eyepieces, QStringLiteral("eyepiecemenu"));
    EXPECT_EQ(Faults(eyepieces), "");

    // Opened near the screen's corner, the menus stay on it whole; the
    // eyepiece menu still knows the point clicked.
    const QRect screen(QPoint(0, 0), QSize(1600, 1200));
    eyepieces->Close();
    eyepieces = CreateForm<TEyepieceMenu>();
    eyepieces->Display(QPoint(1590, 1190), e);
    EXPECT_TRUE(screen.contains(eyepieces->geometry()));
    EXPECT_EQ(eyepieces->ClickedAt, QPoint(1590, 1190));
    print->Close();
    print = CreateForm<TExplorerPrintMenu>();
    print->Display(1590, 10, e);
    EXPECT_TRUE(screen.contains(print->geometry()));

    // A colour close to the face's own grey still shows as a swatch.
    ConfigData.LabelColour[3] = RGBColour(180, 180, 180);
    QPointer<TLabelSetup> setup = CreateForm<TLabelSetup>();
    setup->PlaceOver(e);
    setup->Show();
    QCoreApplication::processEvents();
    Keep(setup, QStringLiteral("labelsetup"));
    EXPECT_EQ(Faults(setup), "");
    setup->Close();
}

// The feature search and its results over every feature: the criteria
// read, and each result's type, name, place and diameter end clear of the
// next column.
TEST_F(ExplorerLooksTest, FeatureSearchResultsFitTheirColumns) {
    ConfigData.UseExtendedData = true;
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    QPointer<TFeatureSearch> search = CreateForm<TFeatureSearch>();
    search->Show();
    QCoreApplication::processEvents();
    Keep(search, QStringLiteral("search"));
    EXPECT_EQ(Faults(search), "");
    search->imgSearchClick();
    const TStringGrid& g = search->List->Grid;
    ASSERT_GT(g.RowCount(), 5000);
    Keep(search, QStringLiteral("search_results"));
    EXPECT_EQ(Faults(search), "");
    const QFontMetrics fm(search->List->Font.ToQFont());
    QStringList problems;
    for (int r = 0; r + 1 < g.RowCount(); ++r) problems << looks::RowColumnProblems(SearchRowColumns(g, r), fm);
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " rows, first:\n"
                                    << problems.mid(0, 20).join(QLatin1Char('\n')).toStdString();
}

// The labels of the default settings (every type and the terminator on,
// 18 pixels, the standard view) over the whole near side at three dates:
// no place has two labels (no two labels start within two pixels of each
// other, no "Lunar 100" entry beside its catalogue twin), and the whole
// Moon and the earthshine have none.
TEST_F(ExplorerLooksTest, LabelsNameEachPlaceOnce) {
    // The fixture's label settings are the first run's: every flag on, 18
    // pixels, font size 1.6.
    ASSERT_EQ(std::count(ConfigData.ShowLabel.begin(), ConfigData.ShowLabel.end(), true), LabelTypeCount);
    ASSERT_EQ(ConfigData.PixelThreshhold, 18);
    const double dates[] = {2460388.5, 2460409.5, 2460483.5};  // 19 March, 9 April, 22 June 2024
    for (const double jd : dates) {
        SCOPED_TRACE(jd);
        ObserveAt(jd, 60, 51.5, 0.0);
        QPointer<TLunarExplorer> e = Open();
        ASSERT_TRUE(e);
        e->icoLabelsMouseUp(mbLeft);
        ASSERT_TRUE(e->LabelsOn);
        const std::vector<FeatureLabelRec>& rows = e->LabelRows();
        const auto points = LabelPoints(e->Scene.GlobeParams(), e->Labels());
        ASSERT_EQ(points.size(), rows.size());
        QStringList problems;
        QMap<QString, QString> places;  // a place's name without a "Lunar 100" number
        int shown = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QString name = rows[i].Name;
            if (name.startsWith(QLatin1String("001 ")) || name.startsWith(QLatin1String("002 ")))
                problems << name + QStringLiteral(" is labelled");
            QString place = name;
            place.remove(QRegularExpression(QStringLiteral("^[0-9]{3} ")));
            if (places.contains(place)) problems << name + QStringLiteral(" beside ") + places[place];
            places[place] = name;
            if (!points[i]) continue;
            ++shown;
            for (std::size_t k = 0; k < i; ++k)
                if (points[k] && QLineF(*points[i], *points[k]).length() < 2.0)
                    problems << name + QStringLiteral(" on ") + rows[k].Name;
        }
        EXPECT_GT(shown, 100);
        EXPECT_TRUE(problems.isEmpty()) << problems.size() << ":\n" << problems.join(QLatin1Char('\n')).toStdString();
        Keep(e, QStringLiteral("labels_%1").arg(jd));
        e->Close();
        orbtest::FlushDeletes();
    }
}

// A user's feature with a name of 80 characters in the panel's list: the
// name is cut with an ellipsis before the latitude column at both window
// sizes, and is whole in the row's hint and the identified feature's.
TEST_F(ExplorerLooksTest, LongNameStaysInItsColumn) {
    QString name = QStringLiteral("My Western Meadow Observing Site by the Old Mill Wall, ");
    while (name.size() < 80) name += QLatin1Char('W');
    {
        FeaturesConnection conn(database);
        UserFeatureBoxesRec b{name, "12", "0", "0", "North", "30", "0", "0", "East", "5", "A comment"};
        ASSERT_TRUE(AddUserFeature(conn, b));
    }
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "1024 x 768" : "800 x 600");
        if (large) e->icoResizeClick();
        Choose(e, kLunarPropertyType);
        int row = -1;
        for (int r = 0; r + 1 < e->StringGrid1.RowCount(); ++r)
            if (e->StringGrid1.Cell(fcName, r) == name) row = r;
        ASSERT_GE(row, 0);
        ASSERT_LT(row, e->ListShownRows);
        Keep(e, large ? QStringLiteral("large_longname") : QStringLiteral("small_longname"));
        const PanelLayoutRec layout = PanelLayoutFor(e->Width(), 1.0);
        const int R = layout.RowHeight;
        const int latitude = kPanelListColumns.LatDeg + layout.LatitudeShift;
        const QImage panel = e->imgData->Picture();
        const QRgb band = panel.pixel(latitude - 1, row * R + 1);
        for (int y = row * R + 1; y < (row + 1) * R - 1; ++y)
            for (int x = latitude - 7; x < latitude; ++x)
                ASSERT_EQ(panel.pixel(x, y), band) << "the name runs to " << x << ", " << y;
        orbtest::MoveMouse(e->imgData, QPoint(60, row * R + R / 2));
        EXPECT_EQ(e->imgData->Hint(), name);
        orbtest::MoveMouse(e->imgData, QPoint(60, (row + 1) * R + R / 2));
        EXPECT_TRUE(e->imgData->Hint().isEmpty());
        EXPECT_EQ(PanelRowHint(e->StringGrid1, row, layout), name);
        // Identified on the map: the name cut to the panel, whole in the hint.
        e->PointerLatitude = 12.0;
        e->PointerLongitude = 30.0;
        e->IdentifySelectedFeature();
        ASSERT_EQ(e->IdentifiedFeature.Name, name);
        Keep(e, large ? QStringLiteral("large_longname_identified") : QStringLiteral("small_longname_identified"));
        EXPECT_EQ(Faults(e), "");
        orbtest::MoveMouse(e->imgData, QPoint(60, 5));
        EXPECT_EQ(e->imgData->Hint(), name);
    }

    // The feature search's results.
    QPointer<TFeatureSearch> search = CreateForm<TFeatureSearch>();
    search->Show();
    QCoreApplication::processEvents();
    search->imgSearchClick();
    TListView& list = *search->List;
    int entry = -1;
    for (int r = 0; r < list.EntryCount(); ++r)
        if (list.Grid.Cell(fcName, r) == name) entry = r;
    ASSERT_GE(entry, 0);
    list.ScrollBar->SetPosition(std::min(entry, list.ScrollBar->Max()));
    list.Redraw();
    Keep(search, QStringLiteral("search_longname"));
    const SearchResultColumnsRec& col = kSearchResultColumns;
    const int top = (entry - list.ScrollPosition()) * list.RowHeight;
    const QImage picture = list.Picture->Picture();
    const QRgb band = picture.pixel(col.LatDeg - 1, top + 2);
    for (int y = top + 2; y < top + list.RowHeight - 2; ++y)
        for (int x = col.Name + kSearchResultNameWidth + 1; x < col.LatDeg; ++x)
            ASSERT_EQ(picture.pixel(x, y), band) << "the name runs to " << x << ", " << y;
    EXPECT_EQ(list.HintOf(entry), name);
}
