// The explorer's feature panel as plain functions: the terminator band,
// the lists of the feature sets, the feature under a point, the panel's
// texts and the view a listed feature is shown in.
#include "fFeaturePanel.h"

#include "Database.h"
#include "fObserver.h"
#include "orb_dates_fixture.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

QString DatabasePath() { return QString::fromStdString(orbtest::RuntimeDir()) + QStringLiteral("/Data/FeaturesData.dat"); }

MoonDataRec MoonAt(double utJD) {
    Observer.ObserverLongitude = 0.0;
    Observer.ObserverLatitude = 51.5 * kDeg;
    MoonDataRec m{};
    SunDataRec sun{};
    CalculateMoonData(m, sun, utJD);
    return m;
}

class FeaturePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(DatabasePath())) GTEST_FAIL() << "features database missing: " << DatabasePath().toStdString();
        conn = std::make_unique<FeaturesConnection>(DatabasePath());
        ASSERT_TRUE(conn->isOpen());
    }
    int Count(const QString& sql, const QVariantList& values = {}) {
        auto q = conn->Run(sql, values);
        EXPECT_TRUE(q && q->next());
        return q ? q->value(0).toInt() : -1;
    }
    orbtest::SavedObserver observer;  // MoonAt places it
    std::unique_ptr<FeaturesConnection> conn;
};

}  // namespace

TEST(TerminatorBand, LongitudeFromTheBrightLimbAndThePhaseAngle) {
    const struct { double chi, i, T; } cases[] = {
        {270, 90, 0},      // first quarter: the morning terminator on the central meridian
        {270, 180, 90},    // new: at the east limb
        {270, 0, -90},     // full
        {90, 90, 0},       // last quarter: the evening terminator
        {90, 30, 60},      // waning gibbous
        {180, 57, -90},    // s = 0 (bright limb exactly at 180): -90
        {300, 120, 30},    // a waxing crescent
    };
    for (const auto& c : cases) {
        MoonDataRec m{};
        m.BrightLimbAngle = c.chi;
        m.PhaseAngle = c.i;
        EXPECT_DOUBLE_EQ(TerminatorLongitude(m), c.T) << c.chi << " " << c.i;
    }
    EXPECT_DOUBLE_EQ(FeatureRadiusDegrees(10920.0 / 180.0), 1.0);  // 60.67 km: a degree either way
}

// The features on the terminator at 18 March 2024 23:00 UT. python3-ephem
// (4.1.4) gives the Sun's selenographic colongitude then as 14.4489
// degrees: a waxing Moon whose morning terminator runs along longitude
// -14.45. The engine's colongitude agrees within 0.2 degree (the
// colongitude moves that much in 24 minutes); the list holds exactly the
// features whose box reaches the band about T + L (checked with a query of
// the test's own), and every one of them lies within its radius and the
// band's offset from the colongitude's terminator.
TEST_F(FeaturePanelTest, TerminatorFeaturesAtAKnownInstant) {
    const MoonDataRec moon = MoonAt(2460388.5 - 1.0 / 24.0);
    const double colongitude = 14.4489;  // python3-ephem, ephem.Moon().colong
    ASSERT_NEAR(moon.Colongitude, colongitude, 0.2);
    const TerminatorBandRec band = TerminatorBand(moon, false);
    const double centre = band.T + band.L;
    const double terminator = -moon.Colongitude;  // the morning terminator of a waxing Moon
    ASSERT_LT(std::abs(centre - terminator), 2.0) << "the band follows the Sun's colongitude";

    std::vector<QStringList> rows;
    ASSERT_TRUE(ReadTerminatorFeatures(*conn, band, rows));
    ASSERT_GT(rows.size(), 10u);
    // An independent statement of the same band.
    auto q = conn->Run(QStringLiteral("SELECT name FROM features WHERE extendeddata = 0 AND name NOT LIKE '001 %'"
                                      " AND name NOT LIKE '002 %' AND abs(longitude - ?) <= diameter * 180.0 / 10920.0"
                                      " ORDER BY name, diameter"),
                       {centre});
    ASSERT_TRUE(q);
    QStringList expected;
    while (q->next()) expected << q->value(0).toString();
    QStringList listed;
    for (const QStringList& r : rows) {
        listed << r[fcName];
        const double radius = FeatureRadiusDegrees(r[fcDiameter].toDouble());
        EXPECT_LE(std::abs(r[fcLongitude].toDouble() - terminator), radius + std::abs(centre - terminator) + 0.1)
            << r[fcName].toStdString();
        EXPECT_EQ(r.size(), kExplorerListColumnCount);
    }
    EXPECT_EQ(listed, expected);
    // The whole-Moon rows are never on it, however large they are.
    for (const QString& n : listed) {
        EXPECT_FALSE(n.startsWith(QLatin1String("001 ")));
        EXPECT_FALSE(n.startsWith(QLatin1String("002 ")));
    }
    // The extended set adds rows only when asked for.
    std::vector<QStringList> extended;
    ASSERT_TRUE(ReadTerminatorFeatures(*conn, TerminatorBand(moon, true), extended));
    EXPECT_GT(extended.size(), rows.size());
}

// The band read through the indexes: no step of the statement reads the
// whole table, and the rows are those of the band's plain statement, which
// looks at every row, in the same order: for terminators across the whole
// disc, librations either way, with and without the extended set, on the
// shipped catalogue and on features placed right at the edges of what the
// indexes are asked for.
TEST_F(FeaturePanelTest, TerminatorBandThroughTheIndexesGivesThePlainBandsRows) {
    const double k = 360.0 / kMoonCircumferenceKm;
    const QString order = QStringLiteral(" ORDER BY name, diameter");
    const QString plain =
        FeatureListSelect() +
        QStringLiteral(" WHERE longitude - ? - diameter / 2.0 * ? <= ? AND ? <= longitude - ? + diameter / 2.0 * ?"
                       " AND substr(name, 1, 4) NOT IN ('001 ', '002 ') AND (? <> 0 OR extendeddata = 0)") +
        order;
    double widest = 0.0;
    const auto compare = [&](FeaturesConnection& c, const TerminatorBandRec& band) {
        std::vector<QStringList> indexed, expected;
        ASSERT_TRUE(ReadTerminatorFeatures(c, band, indexed)) << c.lastError().message.toStdString();
        ASSERT_TRUE(ReadFeatureListRows(c, plain, {band.L, k, band.T, band.T, band.L, k, band.UseExtended ? 1 : 0},
                                        expected));
        EXPECT_EQ(indexed, expected) << "T " << band.T << ", L " << band.L << ", extended " << band.UseExtended;
        for (const QStringList& r : indexed) widest = std::max(widest, r[fcDiameter].toDouble());
    };

    auto plan = conn->Run(QStringLiteral("EXPLAIN QUERY PLAN ") + FeatureListSelect() + QStringLiteral(" WHERE ") +
                              TerminatorBandCondition() + order,
                          TerminatorBandValues({-40.0, 3.0, true}));
    ASSERT_TRUE(plan) << conn->lastError().message.toStdString();
    QStringList steps;
    while (plan->next()) steps << plan->value(3).toString();  // id, parent, notused, detail
    const QString all = steps.join(QStringLiteral(" | "));
    for (const QString& step : steps) EXPECT_FALSE(step.startsWith(QLatin1String("SCAN features"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("SEARCH features USING INDEX features_longitude"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("SEARCH features USING INDEX features_wide"))) << all.toStdString();

    for (double T = -90.0; T <= 90.0; T += 7.5)
        for (double L : {-7.9, 0.0, 6.4})
            for (bool extended : {false, true}) compare(*conn, {T, L, extended});
    EXPECT_GT(widest, kWideFeatureKm) << "no wide feature was on any of the terminators";

    // Features whose boxes end just at, just short of and just beyond the
    // band's longitude, on either side of the width that divides the
    // indexes, and rows without a diameter or a longitude.
    FeaturesConnection edges(QStringLiteral(":memory:"));
    ASSERT_TRUE(CreateFeaturesSchema(edges));
    const TerminatorBandRec band{-20.0, 3.5, true};
    const double centre = band.T + band.L;
    int n = 0;
    const auto add = [&](const QVariant& longitude, const QVariant& diameter) {
        const QString name = QStringLiteral("F%1").arg(n++, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(edges.Exec(QStringLiteral("INSERT INTO features (name, alphaname, featuretype, featuretypeidx,"
                                              " latitude, longitude, diameter) VALUES (?, ?, 'Craters', 1, 0, ?, ?)"),
                               {name, name, longitude, diameter}));
    };
    for (double d : {0.0, 10.0, kWideFeatureKm - 1e-6, double(kWideFeatureKm), kWideFeatureKm + 1e-6, 400.0, 3000.0})
        for (double side : {-1.0, 1.0})
            for (double beyond : {-1e-9, -1e-12, 0.0, 1e-12, 1e-9})
                add(centre + side * (FeatureRadiusDegrees(d) + beyond), d);
    add(QVariant(), 40.0);
    add(centre, QVariant());
    for (double shift : {0.0, 1e-12, -1e-9}) compare(edges, {band.T + shift, band.L, true});
}

TEST_F(FeaturePanelTest, FeatureSetItemsAndTheirLists) {
    const auto types = FeatureTypeList(*conn);
    ASSERT_TRUE(types);
    const QStringList items = FeatureSetItems(*types);
    ASSERT_EQ(items.size(), types->size() + 3);
    EXPECT_EQ(items.front(), QStringLiteral("Terminator Features"));
    EXPECT_EQ(items.back(), QStringLiteral("Feature Identified"));
    EXPECT_EQ(items[items.size() - 2], QStringLiteral("R\u00fckl Chart Features - No Chart Selected"));
    EXPECT_TRUE(items.contains(QStringLiteral("Craters")));
    EXPECT_TRUE(items.contains(QStringLiteral("Domes")));
    EXPECT_TRUE(items.contains(QStringLiteral("Landing Sites")));
    EXPECT_TRUE(items.contains(QStringLiteral("Lunar Probes")));
    EXPECT_TRUE(items.contains(QStringLiteral("Lunar Property")));
    EXPECT_TRUE(items.contains(QStringLiteral("R\u00fckl Chart")));
    EXPECT_TRUE(items.contains(QStringLiteral("Mare Features")));
    EXPECT_TRUE(items.contains(QStringLiteral("Lunar 100 Features")));
    EXPECT_EQ(FeatureSetItems(*types, 31)[items.size() - 2], QStringLiteral("R\u00fckl Chart 31 Features"));

    const struct { QString item; int chart; QString countSql; } sets[] = {
        {QStringLiteral("Craters"), 0, QStringLiteral("SELECT count(*) FROM features WHERE featuretype = 'Craters' AND extendeddata = 0")},
        {QStringLiteral("Mare Features"), 0, QStringLiteral("SELECT count(*) FROM features WHERE featuretype = 'Mare'")},
        {QStringLiteral("R\u00fckl Chart"), 0, QStringLiteral("SELECT count(*) FROM features WHERE featuretypeidx = 22")},
        {QStringLiteral("R\u00fckl Chart 31 Features"), 31,
         QStringLiteral("SELECT count(*) FROM features f JOIN RuklChart c ON c.name = f.alphaname AND c.chart = 31")},
        {QStringLiteral("R\u00fckl Chart Features - No Chart Selected"), 0, QStringLiteral("SELECT 0")},
        {QStringLiteral("Feature Identified"), 0, QStringLiteral("SELECT 0")},
    };
    for (const auto& s : sets) {
        std::vector<QStringList> rows;
        ASSERT_TRUE(ReadFeatureSet(*conn, s.item, s.chart, false, rows)) << s.item.toStdString();
        EXPECT_EQ(int(rows.size()), Count(s.countSql)) << s.item.toStdString();
    }
    // Lists go by the sort name; the chart rows carry no place.
    std::vector<QStringList> charts;
    ASSERT_TRUE(ReadFeatureSet(*conn, QStringLiteral("R\u00fckl Chart"), 0, false, charts));
    EXPECT_EQ(charts.front()[fcName], QStringLiteral("Chart 01"));
    EXPECT_EQ(charts.back()[fcName], QStringLiteral("Chart 76"));
    EXPECT_TRUE(charts.front()[fcLatDeg].isEmpty());
    // A type name is bound, never pasted into the statement.
    std::vector<QStringList> none;
    EXPECT_TRUE(ReadFeatureSet(*conn, QStringLiteral("x' OR '1'='1 Features"), 0, true, none));
    EXPECT_TRUE(none.empty());
}

// Copernicus and its "Lunar 100" twin share place and size: a click on it
// identifies the crater itself.
TEST_F(FeaturePanelTest, IdentificationPrefersTheCatalogueRowToItsTwin) {
    const auto f = SearchForFeature(*conn, 9.6209, -20.0786);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Name, QStringLiteral("Copernicus"));
    EXPECT_EQ(f->FeatureType, QStringLiteral("Craters"));
    EXPECT_EQ(std::string(f->Latitude.Sign.c_str()), "N");
    EXPECT_EQ(std::string(f->Longitude.Sign.c_str()), "W");
    EXPECT_NEAR(DmsRecordToDegrees(f->Latitude), 9.6209, 1.0 / 3600.0);
    EXPECT_NEAR(DmsRecordToDegrees(f->Longitude), -20.0786, 1.0 / 3600.0);
    EXPECT_NEAR(f->Diameter, 96.07, 0.05);
}

TEST(FeatureAtPoint, SmallestFirstEdgesIncludedAndNamesBreakTies) {
    FeaturesConnection conn(QStringLiteral(":memory:"));
    ASSERT_TRUE(CreateFeaturesSchema(conn));
    const struct { const char* name; const char* type; double lat, lon, d; } rows[] = {
        {"Big", "Craters", 10, 10, 200},     {"Small", "Craters", 10, 10, 20},   {"Zeta", "Craters", -30, 40, 30},
        {"Alpha", "Craters", -30, 40, 30},   {"003 Alpha", "Lunar 100", -30, 40, 30},
    };
    for (const auto& r : rows)
        ASSERT_TRUE(conn.Exec(QStringLiteral("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude,"
                                             " longitude, diameter, latdir, longdir) VALUES (?, ?, ?, 3, ?, ?, ?, 'N', 'E')"),
                              {QString::fromLatin1(r.name), QString::fromLatin1(r.name), QString::fromLatin1(r.type), r.lat,
                               r.lon, r.d}));
    EXPECT_EQ(SearchForFeature(conn, 10, 10)->Name, QStringLiteral("Small"));
    // On the edge of the small one's box (radius 20 / 2 x 360 / 10920 degrees).
    const double r = FeatureRadiusDegrees(20);
    EXPECT_EQ(SearchForFeature(conn, 10 + r, 10)->Name, QStringLiteral("Small"));
    EXPECT_EQ(SearchForFeature(conn, 10 + r + 0.01, 10)->Name, QStringLiteral("Big"));
    // Equal diameters: the catalogue row before the "Lunar 100", then by name.
    EXPECT_EQ(SearchForFeature(conn, -30, 40)->Name, QStringLiteral("Alpha"));
    EXPECT_FALSE(SearchForFeature(conn, 60, -100).has_value());
    // A failed query finds nothing and says so.
    FeaturesConnection empty(QStringLiteral(":memory:"));
    bool failed = false;
    EXPECT_FALSE(SearchForFeature(empty, 0, 0, &failed).has_value());
    EXPECT_TRUE(failed);
}

// Lines stay narrower than the panel; a word longer than the line is
// broken instead of running off the panel.
TEST(PanelText, CommentsBrokenToThePanelsWidth) {
    const auto width = [](const QString& t) { return int(t.size()) * 7; };  // 7 pixels a character
    const struct { QString text; int max; QStringList lines; } cases[] = {
        {QString(), 100, {QString()}},
        {QStringLiteral("Named from nearby crater."), 200, {QStringLiteral("Named from nearby crater.")}},
        {QStringLiteral("Named from nearby crater."), 100, {QStringLiteral("Named from"), QStringLiteral("nearby crater.")}},
        {QStringLiteral("A Supercalifragilisticexpialidocious crater"), 100,
         {QStringLiteral("A"), QStringLiteral("Supercalifragi"), QStringLiteral("listicexpialid"),
          QStringLiteral("ocious crater")}},
    };
    for (const auto& c : cases) {
        const QStringList lines = WrapPanelText(c.text, c.max, width);
        EXPECT_EQ(lines, c.lines) << c.text.toStdString();
        for (const QString& l : lines) EXPECT_LT(width(l), c.max) << l.toStdString();
    }
    DateTimeRec none{};
    EXPECT_EQ(PanelEventText(none), QStringLiteral("*****"));
    DateTimeRec rise{};
    rise.Day = 20;
    rise.Month = 3;
    rise.Year = 2024;
    rise.Hour = 6;
    rise.Minute = 41;
    rise.Second = 59;
    EXPECT_EQ(PanelEventText(rise), QStringLiteral("06:41  20 March 2024"));
}

TEST(ListMarking, ViewChosenForAListedFeature) {
    using V = ExplorerView;
    const struct { int a, b; V from; bool near, globe; V to; } cases[] = {
        {20, -30, V::SouthEast, true, true, V::NorthWest},
        {20, 30, V::NorthWest, true, true, V::NorthEast},
        {-20, -30, V::NorthWest, true, true, V::SouthWest},
        {0, 0, V::NorthWest, true, true, V::SouthEast},      // the last condition that holds wins
        {0, -40, V::NorthEast, true, true, V::SouthWest},
        {10, 150, V::NorthWest, true, true, V::AllQuadrants},  // on the far side while the near side shows
        {10, 150, V::SouthWest, false, true, V::NorthEast},
        {10, -30, V::AllQuadrants, true, true, V::AllQuadrants},
        {75, 10, V::AllQuadrants, true, true, V::NorthPole},
        {-80, 10, V::NorthWest, true, true, V::SouthPole},
        {75, 10, V::NorthWest, true, false, V::NorthEast},     // no pole views on the flat map
        {5, 5, V::NorthPole, true, true, V::NorthEast},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuadrantForFeature(c.a, c.b, c.from, c.near, c.globe), c.to) << c.a << "," << c.b;
}

namespace {

// The panel drawn with one row, its texts given by column.
QImage PanelWithRow(const std::map<int, QString>& cells, bool latitudeRight = false) {
    TStringGrid grid(kExplorerListColumnCount, 2);
    for (const auto& [column, text] : cells) grid.SetCell(column, 0, text);
    QImage panel(520, 64, QImage::Format_RGB32);
    PanelLayoutRec layout = PanelLayoutFor(800, 1.0);
    layout.LatitudeDegreesRight = latitudeRight;
    DrawFeatureList(panel, grid, 0, 0, -1, layout, PanelIconsRec{});
    return panel;
}

// The leftmost and rightmost columns with a lit pixel in the first row
// between x0 and x1 (-1 when none).
std::pair<int, int> InkSpan(const QImage& panel, int x0, int x1) {
    int first = -1, last = -1;
    for (int x = x0; x < x1; ++x)
        for (int y = 0; y < 16; ++y)
            if (qGray(panel.pixel(x, y)) > 60) {
                if (first < 0) first = x;
                last = x;
            }
    return {first, last};
}

TEST(PanelList, WideDiametersStayClearOfTheLongitudesDirection) {
    const QImage letter = PanelWithRow({{fcLongDir, QStringLiteral("W")}});
    const auto [from, to] = InkSpan(letter, 345, 380);
    ASSERT_GE(from, 350);
    for (const char* km : {"5", "100.7", "1145.5"}) {
        const QImage row = PanelWithRow({{fcLongDir, QStringLiteral("W")}, {fcDiameter, QString::fromLatin1(km)}});
        // The letter's columns are as the letter alone left them.
        EXPECT_EQ(row.copy(from, 0, to - from + 1, 16), letter.copy(from, 0, to - from + 1, 16)) << km;
        // The diameter still ends at 400 where it has room.
        if (std::string_view(km) == "5") EXPECT_LE(InkSpan(row, 380, 440).second, 400);
    }
}

TEST(PanelList, LatitudeDegreesEndAtOnePlaceWhenRightAligned) {
    int ends[2] = {};
    for (int i = 0; i < 2; ++i) {
        const QImage row = PanelWithRow({{fcLatDeg, i == 0 ? QStringLiteral("5") : QStringLiteral("45")}}, true);
        ends[i] = InkSpan(row, 150, 228).second;
    }
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_LE(ends[0], 210);
    EXPECT_GT(ends[0], 200);
    // Left-aligned, they begin at 210.
    EXPECT_GE(InkSpan(PanelWithRow({{fcLatDeg, QStringLiteral("45")}}), 150, 228).first, 210);
}

}  // namespace
