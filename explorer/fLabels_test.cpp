// Feature labels: which features get one, their colours, the size floor,
// and where they stand over the globe.
#include "fLabels.h"

#include "Database.h"
#include "fFeaturePanel.h"
#include "fObserver.h"
#include "orb_dates_fixture.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

QString DatabasePath() { return QString::fromStdString(orbtest::RuntimeDir()) + QStringLiteral("/Data/FeaturesData.dat"); }

// The Moon for 18 March 2024 23:00 UT seen from 51.5 N 0 E.
MoonDataRec TestMoon() {
    Observer.ObserverLongitude = 0.0;
    Observer.ObserverLatitude = 51.5 * kDeg;
    MoonDataRec m{};
    SunDataRec sun{};
    CalculateMoonData(m, sun, 2460388.5 - 1.0 / 24.0);
    return m;
}

LabelSettingsRec AllOn() {
    LabelSettingsRec s;
    for (int i = 0; i < LabelTypeCount; ++i) {
        s.Show[std::size_t(i)] = true;
        s.Colour[std::size_t(i)] = QColor(10 * i, 255 - 10 * i, 100);
    }
    s.PixelThreshold = 18;
    return s;
}

// Every feature row as the test reads it, for filtering in plain C++.
struct Row {
    int type;
    QString name;
    double lat, lon, diameter;
    bool extended;
};
std::vector<Row> AllRows(FeaturesConnection& conn) {
    std::vector<Row> rows;
    auto q = conn.Run(QStringLiteral("SELECT featuretypeidx, name, latitude, longitude, diameter, extendeddata FROM features"));
    EXPECT_TRUE(q.has_value());
    while (q && q->next())
        rows.push_back({q->value(0).toInt(), q->value(1).toString(), q->value(2).toDouble(), q->value(3).toDouble(),
                        q->value(4).toDouble(), q->value(5).toInt() != 0});
    return rows;
}

class LabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(DatabasePath())) GTEST_FAIL() << "features database missing: " << DatabasePath().toStdString();
        conn = std::make_unique<FeaturesConnection>(DatabasePath());
        ASSERT_TRUE(conn->isOpen());
        q.Settings = AllOn();
        q.Moon = TestMoon();
    }
    orbtest::SavedObserver observer;  // TestMoon places it
    std::unique_ptr<FeaturesConnection> conn;
    LabelQueryRec q;
};

}  // namespace

TEST(LabelSizes, ThresholdFloorAndZoom) {
    // D = pixels x 347000 / (view width x focal length).
    EXPECT_NEAR(LabelMinimumDiameter(18, 503, 100), 18 * 347000.0 / 50300.0, 1e-9);
    // Doubling the focal length halves the smallest labelled diameter.
    EXPECT_NEAR(LabelMinimumDiameter(18, 503, 200), LabelMinimumDiameter(18, 503, 100) / 2.0, 1e-9);
    // A threshold of 0 (or anything under the floor) labels no feature
    // smaller than the floor.
    for (int pixels : {0, 1, kMinLabelPixels - 1})
        EXPECT_DOUBLE_EQ(LabelMinimumDiameter(pixels, 503, 100), LabelMinimumDiameter(kMinLabelPixels, 503, 100));
    EXPECT_GT(LabelMinimumDiameter(kMinLabelPixels + 1, 503, 100), LabelMinimumDiameter(0, 503, 100));
}

TEST(LabelSizes, ColourTableNeverReadPastItsEnds) {
    const LabelSettingsRec s = AllOn();
    EXPECT_FALSE(LabelColourOf(s, 0));
    EXPECT_FALSE(LabelColourOf(s, 23));
    EXPECT_FALSE(LabelColourOf(s, -5));
    EXPECT_EQ(*LabelColourOf(s, 1), s.Colour[0]);
    EXPECT_EQ(*LabelColourOf(s, 22), s.Colour[21]);
    // The font is sized by the view, not by the zoom: 1.6 x 1.1 % of 503 pixels.
    EXPECT_EQ(LabelFontFor(s, 503).pixelSize(), 9);
    EXPECT_EQ(LabelFontFor(s, 671).pixelSize(), 12);
}

// The labels of the default settings against the same rule applied by the
// test to every row of the database.
TEST_F(LabelsTest, SizeLimitedAndTerminatorLabelsMatchAnIndependentFilter) {
    std::vector<FeatureLabelRec> labels;
    ASSERT_TRUE(ReadFeatureLabels(*conn, q, labels));
    const double D = 18 * 347000.0 / (503 * 100.0);
    const double T = TerminatorLongitude(q.Moon), L = q.Moon.TopoLibrationLong, B = q.Moon.TopoLibrationLat;
    QSet<QString> terminator, sized;
    for (const Row& r : AllRows(*conn)) {
        if (r.extended || r.type < 1 || r.type > 22) continue;
        const double radius = r.diameter / 2.0 * 360.0 / 10920.0;
        const bool whole = r.name.startsWith(QLatin1String("001 ")) || r.name.startsWith(QLatin1String("002 "));
        if (!whole && std::abs(r.lon - L - T) <= radius) terminator << r.name;
        if (r.type <= 21 && r.diameter >= D && r.lon >= -90 + L && r.lon <= 90 + L && r.lat >= -90 + B && r.lat <= 90 + B)
            sized << r.name;
    }
    ASSERT_GT(terminator.size(), 10);
    ASSERT_GT(sized.size(), 100);
    ASSERT_EQ(labels.size(), std::size_t(terminator.size() + sized.size()));
    // The terminator's labels come first, in their own colour; the others in
    // the colour of their type.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const bool onTerminator = i < std::size_t(terminator.size());
        EXPECT_TRUE(onTerminator ? terminator.contains(labels[i].Name) : sized.contains(labels[i].Name))
            << labels[i].Name.toStdString();
        if (onTerminator) EXPECT_EQ(labels[i].ColourIndex, 22);
        else EXPECT_EQ(labels[i].Colour, q.Settings.Colour[std::size_t(labels[i].ColourIndex - 1)]);
    }
}

TEST_F(LabelsTest, FlagsFollowTheFeatureTypesIndex) {
    // Only the craters (type 3): every label is a crater in the craters' colour.
    q.Settings.Show.fill(false);
    q.Settings.Show[2] = true;
    std::vector<FeatureLabelRec> labels;
    ASSERT_TRUE(ReadFeatureLabels(*conn, q, labels));
    ASSERT_FALSE(labels.empty());
    QSet<QString> craters;
    for (const Row& r : AllRows(*conn))
        if (r.type == 3) craters << r.name;
    for (const FeatureLabelRec& l : labels) {
        EXPECT_TRUE(craters.contains(l.Name)) << l.Name.toStdString();
        EXPECT_EQ(l.ColourIndex, 3);
        EXPECT_EQ(l.Colour, q.Settings.Colour[2]);
    }
    // Every flag off: no label at all.
    q.Settings.Show.fill(false);
    labels.clear();
    ASSERT_TRUE(ReadFeatureLabels(*conn, q, labels));
    EXPECT_TRUE(labels.empty());
}

TEST_F(LabelsTest, TerminatorColoursAndTheFarSide) {
    // The terminator flag alone: the features on the terminator, each in
    // its own type's colour, and nothing else.
    q.Settings.Show.fill(false);
    q.Settings.Show[kTerminatorLabelIndex] = true;
    std::vector<FeatureLabelRec> alone;
    ASSERT_TRUE(ReadFeatureLabels(*conn, q, alone));
    ASSERT_FALSE(alone.empty());
    for (const FeatureLabelRec& l : alone) EXPECT_NE(l.ColourIndex, 22) << l.Name.toStdString();
    // With another flag on they take the terminator's colour.
    q.Settings.Show[0] = true;
    std::vector<FeatureLabelRec> withOthers;
    ASSERT_TRUE(ReadFeatureLabels(*conn, q, withOthers));
    ASSERT_GE(withOthers.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(withOthers[i].Name, alone[i].Name);
        EXPECT_EQ(withOthers[i].ColourIndex, 22);
    }
    // The far side has no terminator labels, and its labels lie beyond the
    // limb of the libration in longitude.
    q.Settings = AllOn();
    q.NearSide = false;
    std::vector<FeatureLabelRec> far;
    ASSERT_TRUE(ReadFeatureLabels(*conn, q, far));
    ASSERT_FALSE(far.empty());
    for (const FeatureLabelRec& l : far)
        EXPECT_TRUE(l.Longitude <= -90 + q.Moon.TopoLibrationLong || l.Longitude >= 90 + q.Moon.TopoLibrationLong)
            << l.Name.toStdString();
}

// Rows whose type index lies outside the colour table get no label.
TEST(LabelRows, TypeIndexOutsideTheTableGetsNoLabel) {
    FeaturesConnection conn(QStringLiteral(":memory:"));
    ASSERT_TRUE(CreateFeaturesSchema(conn));
    const struct { const char* name; int type; } rows[] = {{"Zero", 0}, {"Big", 99}, {"Negative", -3}, {"Fine", 3}};
    for (const auto& r : rows)
        ASSERT_TRUE(conn.Exec(QStringLiteral("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude,"
                                             " longitude, diameter) VALUES (?, ?, 'Craters', ?, 0, 0, 500)"),
                              {QString::fromLatin1(r.name), QString::fromLatin1(r.name), r.type}));
    LabelQueryRec q;
    q.Settings = AllOn();
    // The terminator through longitude 0 as well: the rows are on it.
    q.Moon.BrightLimbAngle = 270.0;
    q.Moon.PhaseAngle = 90.0;
    std::vector<FeatureLabelRec> labels;
    ASSERT_TRUE(ReadFeatureLabels(conn, q, labels));
    ASSERT_EQ(labels.size(), 2u);  // "Fine" on the terminator and by its size
    for (const FeatureLabelRec& l : labels) EXPECT_EQ(l.Name, QStringLiteral("Fine"));
}

// The labels stand where an orthographic view of the Moon from the
// sub-Earth point puts their features (written out here on its own), and
// turn with the optics.
TEST(LabelPlacement, AtTheProjectedPointsOfTheFeatures) {
    struct Feature { const char* name; double lat, lon; };
    const std::vector<FeatureLabelRec> rows = {
        {QStringLiteral("Copernicus"), 9.6209, -20.0786, 96, 3, Qt::white},
        {QStringLiteral("Tycho"), -43.2958, -11.2153, 85, 3, Qt::white},
        {QStringLiteral("Langrenus"), -8.8624, 61.0399, 132, 3, Qt::white},
        {QStringLiteral("Far"), 10.0, 150.0, 100, 3, Qt::white},
    };
    const LabelSprites sprites(rows, LabelFontFor(AllOn(), 503));
    const struct { double L0, B0; bool turned, mirrored; } views[] = {
        {0, 0, false, false}, {6.25, -6.79, false, false}, {-5.2, 2.9, true, false}, {3.0, 4.0, false, true}};
    for (const auto& v : views) {
        GlobeViewParams p;
        p.width = p.height = 503;
        p.centreX = p.centreY = 251.5;
        p.radiusPx = 0.48 * 503;
        p.librationLongitude = v.L0;
        p.librationLatitude = v.B0;
        p.turned = v.turned;
        p.mirrored = v.mirrored;
        const auto points = LabelPoints(p, sprites);
        ASSERT_EQ(points.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double phi = rows[i].Latitude * kDeg, dl = (rows[i].Longitude - v.L0) * kDeg, b0 = v.B0 * kDeg;
            const double depth = std::sin(b0) * std::sin(phi) + std::cos(b0) * std::cos(phi) * std::cos(dl);
            if (depth < 0) {
                EXPECT_FALSE(points[i]) << rows[i].Name.toStdString() << " is on the hidden side";
                continue;
            }
            double x = p.radiusPx * std::cos(phi) * std::sin(dl);
            double y = p.radiusPx * (std::cos(b0) * std::sin(phi) - std::sin(b0) * std::cos(phi) * std::cos(dl));
            if (v.turned) {
                x = -x;
                y = -y;
            }
            if (v.mirrored) x = -x;
            ASSERT_TRUE(points[i]) << rows[i].Name.toStdString();
            EXPECT_NEAR(points[i]->x(), p.centreX + x, 0.01) << rows[i].Name.toStdString();
            EXPECT_NEAR(points[i]->y(), p.centreY - y, 0.01) << rows[i].Name.toStdString();
        }
    }
}

// A place is labelled once: a "Lunar 100" entry gives way to its catalogue
// twin at the same spot whichever comes first, the whole Moon and the
// earthshine get no label, the same feature read twice (on the terminator
// and by its size) keeps its first label, and neighbours a little apart
// keep both.
TEST(LabelPlaces, EachPlaceOnceWithItsCatalogueName) {
    const auto label = [](const char* name, double lat, double lon, int colour) {
        FeatureLabelRec l;
        l.Name = QString::fromUtf8(name);
        l.Latitude = lat;
        l.Longitude = lon;
        l.ColourIndex = colour;
        return l;
    };
    struct Case {
        const char* what;
        std::vector<FeatureLabelRec> in;
        std::vector<std::pair<const char*, int>> kept;  // name and colour index, in order
    };
    const Case cases[] = {
        {"numbered twin after",
         {label("Tycho", -43.3, -11.2, 3), label("029 Tycho", -43.3, -11.2, 9)},
         {{"Tycho", 3}}},
        {"numbered twin first",
         {label("006 Mare Imbrium", 32.8, -15.6, 9), label("Copernicus", 9.6, -20.1, 3),
          label("Mare Imbrium", 32.8, -15.6, 11)},
         {{"Mare Imbrium", 11}, {"Copernicus", 3}}},
        {"within the tolerance",
         {label("012 Plato", 51.6, -9.4, 9), label("Plato", 51.6 + 0.009, -9.4 - 0.009, 3)},
         {{"Plato", 3}}},
        {"the whole Moon and the earthshine",
         {label("001 Moon", 0, 0, 9), label("002 Earthshine", 0, 0, 9), label("Sinus Medii", 2.4, 1.7, 19)},
         {{"Sinus Medii", 19}}},
        {"terminator and size",
         {label("Tycho", -43.3, -11.2, 22), label("Tycho", -43.3, -11.2, 3)},
         {{"Tycho", 22}}},
        {"two numbered entries",
         {label("040 Gassendi", -17.5, -40.1, 9), label("041 Gassendi", -17.5, -40.1, 9)},
         {{"040 Gassendi", 9}}},
        {"neighbours apart",
         {label("Arago Alpha", 7.6, 21.4, 4), label("Arago Beta", 7.6, 21.42, 4), label("Near", 7.62, 21.4, 4)},
         {{"Arago Alpha", 4}, {"Arago Beta", 4}, {"Near", 4}}},
        {"across the date line of the far side",
         {label("East", 10, 179.995, 3), label("West", 10, -179.995, 3)},
         {{"East", 3}}},
        {"a name that only looks numbered",
         {label("1 Small", 0, 40, 3), label("12A Crater", 0, 40, 3)},
         {{"1 Small", 3}}},
    };
    for (const Case& c : cases) {
        std::vector<FeatureLabelRec> labels = c.in;
        LabelEachPlaceOnce(labels);
        ASSERT_EQ(labels.size(), c.kept.size()) << c.what;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].Name, QString::fromUtf8(c.kept[i].first)) << c.what;
            EXPECT_EQ(labels[i].ColourIndex, c.kept[i].second) << c.what;
        }
    }

    // Where the view draws them: features apart on the Moon that the view
    // draws within two pixels (a rille system and its crater, neighbours
    // foreshortened at the limb) share one spot and keep the first label, a
    // catalogue name before a numbered one; three pixels apart both stay;
    // labels on the hidden side are told apart by their places only.
    std::vector<FeatureLabelRec> labels = {label("Pitatus", -29.8, -13.5, 3), label("Rimae Pitatus", -29.6, -13.9, 17),
                                           label("064 Pitatus", -29.8, -13.5, 9), label("Jansky", 8.5, 89.5, 3),
                                           label("Neper", 8.8, 84.5, 3), label("Far A", 10, 170, 3),
                                           label("Far B", 10, 170.5, 3)};
    const std::vector<std::optional<QPointF>> spots = {QPointF(100, 200),     QPointF(101.5, 201.9), QPointF(100, 200),
                                                       QPointF(400.2, 150.0), QPointF(403.3, 150.5), std::nullopt,
                                                       std::nullopt};
    LabelEachPlaceOnce(labels, spots);
    QStringList names;
    for (const FeatureLabelRec& l : labels) names << l.Name;
    EXPECT_EQ(names, (QStringList{"Pitatus", "Jansky", "Neper", "Far A", "Far B"}));
    // A numbered entry first at the spot gives way to a catalogue name
    // drawn there.
    labels = {label("064 Pitatus", -29.8, -13.5, 9), label("Rimae Pitatus", -29.6, -13.9, 17)};
    LabelEachPlaceOnce(labels, {QPointF(100, 200), QPointF(100.5, 200.5)});
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].Name, QStringLiteral("Rimae Pitatus"));
}
