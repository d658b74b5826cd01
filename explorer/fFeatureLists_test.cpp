// The features lists' data: the rows of a type on a small fixture and on the
// shipped catalogue, where a row's texts stand, the photo-archive addresses
// as exact strings, and the lunar sunrise and sunset over features against
// an independent computation.
#include "fFeatureLists.h"

#include "FeaturesUserCopy.h"
#include "Scramble.h"
#include "Services.h"
#include "fObserver.h"
#include "orb_default_locale.h"
#include "feature_lists_test_support.h"
#include "orb_dates_fixture.h"
#include "orb_features_fixture.h"

#include <QFile>
#include <QLocale>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <thread>
#include <map>
#include <numbers>

namespace {

class FixtureDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("FeaturesData.dat");
        ASSERT_TRUE(orbtest::WriteShippedFeatures(path));
        conn = std::make_unique<FeaturesConnection>(path);
    }
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<FeaturesConnection> conn;
};

QStringList Names(const std::vector<QStringList>& rows) {
    QStringList n;
    for (const QStringList& r : rows) n << r.value(flName);
    return n;
}

TEST_F(FixtureDatabase, ListOfATypeSortedWithItsTexts) {
    std::vector<QStringList> rows;
    ASSERT_TRUE(orbtest::ReadWholeFeatureList(*conn, "Craters", false, rows));
    // By sort name: "Andel" before "Copernicus"; the extended crater left out.
    EXPECT_EQ(Names(rows), (QStringList{QString::fromUtf8("And\u011bl"), "Copernicus", "D'Arrest", "Tycho"}));
    EXPECT_EQ(rows[0], (QStringList{QString::fromUtf8("And\u011bl"), "10", "24", "51", "S", "12", "23", "01", "E",
                                    "32.9", "Craters", "Karel; Czech astronomer (1884-1947)."}));
    EXPECT_EQ(rows[2].value(flDiameter), "30");

    rows.clear();
    ASSERT_TRUE(orbtest::ReadWholeFeatureList(*conn, "Craters", true, rows));
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2].value(flName), "Copernicus A");

    // Counts per type; a type without features and a name that is no type
    // (put in as a value, never as SQL) give nothing.
    const std::map<QString, std::size_t> counts = {{"Mare", 1}, {"Lunar 100", 2}, {QString::fromUtf8("R\u00fckl Chart"), 1},
                                                   {"Fossa", 0}, {"Craters' OR '1'='1", 0}};
    for (const auto& [type, n] : counts) {
        rows.clear();
        ASSERT_TRUE(orbtest::ReadWholeFeatureList(*conn, type, true, rows)) << type.toStdString();
        EXPECT_EQ(rows.size(), n) << type.toStdString();
    }
    // A feature deleted after the list was opened leaves its row empty, not
    // failed; the others are read as they stand; nothing outside the list.
    FeatureListRows list;
    ASSERT_TRUE(list.Open(*conn, "Craters", false));
    ASSERT_EQ(list.Count(), 4);
    ASSERT_TRUE(conn->Exec("DELETE FROM features WHERE name = 'Copernicus'"));
    EXPECT_EQ(list.Row(1), QStringList());
    EXPECT_EQ(list.Row(3).value(flName), "Tycho");
    EXPECT_EQ(list.Row(4), QStringList());
    EXPECT_EQ(list.Row(-1), QStringList());
    EXPECT_FALSE(list.TakeError());
    // Rows that cannot be read: each different failure told once, in turn.
    FeatureListRows later;
    ASSERT_TRUE(later.Open(*conn, "Craters", false));
    ASSERT_TRUE(conn->Exec("ALTER TABLE features RENAME COLUMN comment TO remark"));
    EXPECT_EQ(later.Row(3), QStringList());  // the last row alone
    EXPECT_EQ(later.Row(2), QStringList());  // the same failure again
    ASSERT_TRUE(conn->Exec("ALTER TABLE features RENAME TO features_away"));
    EXPECT_EQ(later.Row(0), QStringList());  // the two before
    const std::optional<DatabaseError> first = later.TakeError(), second = later.TakeError();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->message.contains("comment")) << first->message.toStdString();
    EXPECT_TRUE(second->message.contains("features")) << second->message.toStdString();
    EXPECT_FALSE(later.TakeError());
    ASSERT_TRUE(conn->Exec("ALTER TABLE features_away RENAME TO features"));
    ASSERT_TRUE(conn->Exec("ALTER TABLE features RENAME COLUMN remark TO comment"));
    // The rows read before a failure stay (the table is gone here).
    rows = {QStringList{"kept"}};
    ASSERT_TRUE(conn->Exec("DROP TABLE features"));
    EXPECT_FALSE(orbtest::ReadWholeFeatureList(*conn, "Craters", true, rows));
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_FALSE(conn->lastError().message.isEmpty());
}

// Texts of every size, against C's printf "%.15g" of the tenth rounded half
// to even (python3: '%.15g' % (round(km * 10) / 10)).
TEST(FeatureLists, DiameterTextsOfEveryMagnitude) {
    const struct { double km; const char* text; } cases[] = {
        {0.04, "0"},       {0.05, "0"},        {0.15, "0.2"},   {0.25, "0.2"},
        {1e-7, "0"},       {-12.34, "-12.3"},  {-3474.8, "-3474.8"},
        {1234.56, "1234.6"}, {123456789012.34, "123456789012.3"},
        {99999999999999.95, "100000000000000"}, {1e15, "1e+15"}};
    for (const auto& c : cases) EXPECT_EQ(DiameterText(c.km), QString::fromLatin1(c.text)) << c.km;
}

// A file that keeps its texts in UTF-16 (the program makes none, but SQLite
// allows it) gives the very rows the program's own UTF-8 file gives.
TEST_F(FixtureDatabase, ListsTheSameFromAFileInUtf16) {
    const QString other = dir.filePath("Utf16.dat");
    {
        FeaturesConnection c(other);
        ASSERT_TRUE(c.Exec("PRAGMA encoding = 'UTF-16le'"));
        ASSERT_TRUE(CreateFeaturesSchema(c));
        auto q = conn->Run("SELECT * FROM features");
        ASSERT_TRUE(q);
        while (q->next()) {
            const QSqlRecord r = q->record();
            QStringList names, marks;
            QVariantList values;
            for (int i = 0; i < r.count(); ++i) {
                names << r.fieldName(i);
                marks << "?";
                values << r.value(i);
            }
            ASSERT_TRUE(c.Exec("INSERT INTO features (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")", values))
                << c.lastError().message.toStdString();
        }
        auto e = c.Run("PRAGMA encoding");
        ASSERT_TRUE(e && e->next());
        ASSERT_EQ(e->value(0).toString(), "UTF-16le");
    }
    FeaturesConnection utf16(other);
    for (const QString type : {"Craters", "Mare", "Lunar 100", "R\u00fckl Chart"})
        for (bool extended : {false, true}) {
            std::vector<QStringList> a, b;
            ASSERT_TRUE(orbtest::ReadWholeFeatureList(*conn, type, extended, a));
            ASSERT_TRUE(orbtest::ReadWholeFeatureList(utf16, type, extended, b));
            EXPECT_EQ(a, b) << type.toStdString();
            if (extended) {
                EXPECT_FALSE(a.empty()) << type.toStdString();
            }
        }
}

TEST(FeatureLists, DiameterTexts) {
    const struct { QVariant km; const char* text; } cases[] = {
        {96.0699, "96.1"}, {93.0, "93"}, {0.0, "0"}, {12.55, "12.6"}, {3474.8, "3474.8"}, {QVariant(5), "5"},
        {QVariant(QStringLiteral("n/a")), "n/a"}};
    for (const auto& c : cases) EXPECT_EQ(DiameterText(c.km), QString::fromLatin1(c.text)) << c.text;
}

TEST(FeatureLists, RowTextsStandAtTheirColumns) {
    const QStringList row = {"Tycho", "43", "17", "45", "S", "11", "12", "55", "W", "85.3", "Craters", "Bright rays"};
    const auto t = FeatureRowTexts(row, flComment, 0);
    ASSERT_EQ(t.size(), 13u);
    const struct { int x; bool right; const char* text; } want[] = {
        {10, false, "Tycho"},  {295, true, "11"},      {295, false, "\u00b0"}, {302, false, "12'"},  {320, false, "55\""},
        {340, false, "W"},     {190, false, "43\u00b0"}, {210, false, "17'"},  {228, false, "45\""}, {248, false, "S"},
        {391, true, "85.3"},   {391, false, " km"},    {415, false, "Bright rays"}};
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].X, want[i].x) << i;
        EXPECT_EQ(t[i].RightEdge, want[i].right) << i;
        EXPECT_EQ(t[i].Text, QString::fromUtf8(want[i].text)) << i;
    }
    EXPECT_EQ(t[0].Colour, QColor(255, 255, 176));
    EXPECT_EQ(t[1].Colour, QColor(255, 255, 230));
    EXPECT_EQ(t[10].Colour, QColor(255, 255, 255));
    EXPECT_EQ(t[12].Colour, QColor(0, 245, 255));

    // Scrolled 120 pixels: every text moves left with the row.
    const auto scrolled = FeatureRowTexts(row, flComment, -120);
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(scrolled[i].X, t[i].X - 120);

    // An atlas chart shows its name and comment only; the user's list shows
    // every row's place.
    const QStringList chart = {"Chart 31", "", "", "", "", "", "", "", "", "0", QString::fromUtf8("R\u00fckl Chart"), "Around Copernicus"};
    const auto c = FeatureRowTexts(chart, flComment, 0);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[1].Text, "Around Copernicus");
    EXPECT_EQ(FeatureRowTexts(chart, flComment, 0, false).size(), 13u);

    // A row without texts (a feature deleted since the list opened) shows
    // nothing, not the signs of an empty place.
    EXPECT_TRUE(FeatureRowTexts(QStringList(), flComment, 0).empty());
    EXPECT_TRUE(FeatureRowTexts(QStringList(), flComment, -120, false).empty());
}

TEST(FeatureLists, PhotoArchiveAddressesAreEncoded) {
    // Any regional settings: numbers are written the C way.
    const orbtest::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    const QString byName = QStringLiteral("https://www.lpi.usra.edu/research/lunar_orbiter/bin/rslt_nam.html?");
    const QString byArea = QStringLiteral("https://www.lpi.usra.edu/research/lunar_orbiter/bin/srch_crd.shtml?");
    const struct { const char* type; const char* name; double lat, lon; const char* query; } cases[] = {
        {"Craters", "Copernicus", 9.6209, -20.0786, "Copernicus%7C0"},
        {"Craters", "D'Arrest", 2.2648, 14.6041, "D%27Arrest%7C0"},
        {"Craters", "And\u011bl", -10.4141, 12.3835, "And%C4%9Bl%7C0"},
        {"Craters", "Angstr\u00f6m", 29.8957, -41.6674, "Angstr%C3%B6m%7C0"},
        {"Mare", "Mare Imbrium", 32.8, -15.6, "Mare%20Imbrium%7C0"},
        {"Craters", "a&b=c#d?e/f%", 0, 0, "a%26b%3Dc%23d%3Fe%2Ff%25%7C0"},
        {"Lunar 100", "007 Copernicus", 9.6209, -20.0786, "Copernicus%7C0"},
        {"Lunar 100", "001 Moon", 0, 0, "Moon%7C0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeatureWebAddress(QString::fromUtf8(c.type), QString::fromUtf8(c.name), c.lat, c.lon),
                  byName + QString::fromLatin1(c.query))
            << c.name;
    // The user's own features: the box 0.25 degrees around the place.
    EXPECT_EQ(FeatureWebAddress("Lunar Property", "Pat's Hill", 10, -20),
              byArea + "9.75%7C10.25%7C-20.25%7C-19.75%7C0");
    EXPECT_EQ(FeatureWebAddress("Lunar Property", "x", 0.1, 0.25), byArea + "-0.15%7C0.35%7C0%7C0.5%7C0");
    EXPECT_EQ(FeatureWebAddress("Lunar Property", "x", -89.123456, 179.9),
              byArea + "-89.373456%7C-88.873456%7C179.65%7C180.15%7C0");
    // The name the archive knows: a "Lunar 100" entry's without its number
    // (a name there without one as it stands); every other type's whole.
    const struct { const char* type; const char* name; const char* known; } names[] = {
        {"Lunar 100", "003 Mare Crisium", "Mare Crisium"}, {"Lunar 100", "097 Mons Rümker", "Mons Rümker"},
        {"Lunar 100", "Mare Crisium", "Mare Crisium"},     {"Lunar 100", "12 Tycho", "12 Tycho"},
        {"Lunar 100", "003 ", "003 "},                     {"Craters", "003 Mare Crisium", "003 Mare Crisium"},
        {"Lunar Property", "001 Home", "001 Home"},
    };
    for (const auto& n : names)
        EXPECT_EQ(PhotoArchiveFeatureName(QString::fromUtf8(n.type), QString::fromUtf8(n.name)), QString::fromUtf8(n.known))
            << n.name;
    EXPECT_EQ(PhotoArchiveNameSearch("007 Copernicus"), byName + "007%20Copernicus%7C0");
}

TEST(FeatureLists, OnlyWebAddressesAreOpened) {
    std::vector<QString> opened;
    PlatformServices fake;
    fake.OpenUrl = [&](const QString& u) { opened.push_back(u); };
    ScopedServices scope(fake);
    EXPECT_TRUE(OpenWebAddress("https://www.lpi.usra.edu/research/lunar_orbiter/bin/rslt_nam.html?Tycho%7C0"));
    EXPECT_TRUE(OpenWebAddress("http://example.org/a"));
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/x", "/usr/bin/xterm",
                            "https://", "mailto:a@b.c"})
        EXPECT_FALSE(OpenWebAddress(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(opened.size(), 2u);
}

// ---- lunar sunrise and sunset ---------------------------------------------------

TEST(FeatureRiseSet, StartsOnTheFirstOfTheSelectedMonthAtTheSelectedTime) {
    const DateTimeRec selected = orbtest::Date(2025, 3, 31, 14, 5);
    const DateTimeRec start = RiseSetStartDate(selected);
    EXPECT_EQ(start.Day, 1);
    EXPECT_EQ(start.Month, 3);
    EXPECT_EQ(start.Year, 2025);
    EXPECT_EQ(start.Hour, 14);
    EXPECT_EQ(start.Minute, 5);
    EXPECT_DOUBLE_EQ(start.JD, selected.JD - 30.0);
}

// Reference events, computed independently of the program's ephemeris:
// the Sun's direction seen from the Moon from python3-ephem 4.1.4's
// astrometric geocentric places of the Sun and the Moon (J2000), turned into
// the Moon's body frame by the IAU rotation model (WGCCRE 2009, mean Earth
// frame; it gives Meeus's example 53.a, l0 67.89 b0 1.46, to 0.01 deg), with
// Delta T 69 s. The Sun's altitude over a point is asin(sun . normal); the
// first rising and the first setting zero crossing after the start were
// found on an hourly grid and bisected to under a second, then put into
// local time by the zone (minutes east, summer time included). JDs are
// local. (python3-ephem's own Moon().colong differs from this by up to
// 0.3 deg, some 40 minutes of sunrise, so it was not used directly.)
struct RiseSetCase {
    const char* name;
    double lat, lon;
    int year, month, day, hour, minute;  // the start, local
    int zoneMinutes;
    double sunriseJD, sunsetJD;
};
constexpr RiseSetCase kRiseSetCases[] = {
    {"Copernicus", 9.6209, -20.0786, 2025, 3, 1, 21, 0, 60, 2460743.31507, 2460758.11248},
    {"Tycho", -43.2958, -11.2153, 2025, 3, 1, 21, 0, 60, 2460742.56178, 2460757.37302},
    {"Plato", 51.6192, -9.3825, 2025, 3, 1, 21, 0, 60, 2460742.46125, 2460757.24655},
    {"Petavius", -25.3914, 60.7776, 2025, 3, 1, 21, 0, 60, 2460736.65781, 2460751.46881},
    {"Grimaldi", -5.375, -68.363, 2025, 3, 1, 21, 0, 60, 2460747.28240, 2460762.06422},
    {"D'Arrest", 2.2648, 14.6041, 2025, 3, 1, 21, 0, 60, 2460740.46342, 2460755.26418},
    {"Copernicus", 9.6209, -20.0786, 2024, 7, 1, 14, 5, -240, 2460506.66853, 2460521.46004},
    {"Tycho", -43.2958, -11.2153, 2024, 7, 1, 14, 5, -240, 2460506.08245, 2460520.61290},
    {"Plato", 51.6192, -9.3825, 2024, 7, 1, 14, 5, -240, 2460505.65554, 2460520.70580},
    {"Petavius", -25.3914, 60.7776, 2024, 7, 1, 14, 5, -240, 2460500.13958, 2460514.76315},
    {"Grimaldi", -5.375, -68.363, 2024, 7, 1, 14, 5, -240, 2460510.65835, 2460495.91674},
    {"D'Arrest", 2.2648, 14.6041, 2024, 7, 1, 14, 5, -240, 2460503.84705, 2460518.60815},
    {"Copernicus", 9.6209, -20.0786, 2026, 12, 1, 0, 30, 330, 2461393.00366, 2461378.18649},
    {"Tycho", -43.2958, -11.2153, 2026, 12, 1, 0, 30, 330, 2461392.15273, 2461377.59193},
    {"Plato", 51.6192, -9.3825, 2026, 12, 1, 0, 30, 330, 2461392.24332, 2461377.17613},
    {"Petavius", -25.3914, 60.7776, 2026, 12, 1, 0, 30, 330, 2461386.28675, 2461401.20249},
    {"Grimaldi", -5.375, -68.363, 2026, 12, 1, 0, 30, 330, 2461396.95395, 2461382.18096},
    {"D'Arrest", 2.2648, 14.6041, 2026, 12, 1, 0, 30, 330, 2461390.13746, 2461404.95858},
};

class FeatureRiseSetTest : public ::testing::Test {
protected:
    void TearDown() override { Observer = saved; }
    ObserverStateRec saved = Observer;
};

TEST_F(FeatureRiseSetTest, AgreesWithAnIndependentComputation) {
    constexpr double tolMinutes = 30.0;
    double worst = 0.0;
    for (const RiseSetCase& c : kRiseSetCases) {
        // A later day of the month: the table still counts from the first.
        const DateTimeRec selected = orbtest::Date(c.year, c.month, 28, c.hour, c.minute);
        Observer.SelectedDate = selected;
        // The zone split into standard and summer time as the main window keeps it.
        Observer.TZMinutes = c.zoneMinutes == -240 ? -300 : c.zoneMinutes;
        Observer.DSTMinutes = c.zoneMinutes == -240 ? 60 : 0;
        const auto rows = FeatureRiseSetRows({{QString::fromLatin1(c.name), c.lat, c.lon}}, RiseSetStartDate(selected));
        ASSERT_EQ(rows.size(), 1u);
        const FeatureRiseSetRec& r = rows[0];
        ASSERT_NE(r.Sunrise, kNoEventText) << c.name;
        ASSERT_NE(r.Sunset, kNoEventText) << c.name;
        const double riseErr = (r.SunriseTime.JD - c.sunriseJD) * 1440.0;
        const double setErr = (r.SunsetTime.JD - c.sunsetJD) * 1440.0;
        EXPECT_LE(std::abs(riseErr), tolMinutes) << c.name << " " << c.year << "-" << c.month << " sunrise, expected "
                                                 << c.sunriseJD << " got " << r.SunriseTime.JD;
        EXPECT_LE(std::abs(setErr), tolMinutes) << c.name << " " << c.year << "-" << c.month << " sunset, expected "
                                                << c.sunsetJD << " got " << r.SunsetTime.JD;
        worst = std::max({worst, std::abs(riseErr), std::abs(setErr)});
        // The texts are those of the events.
        EXPECT_EQ(r.Sunrise, QString::fromStdString(FormatDateTimeText(r.SunriseTime)));
    }
    std::printf("worst difference from the reference: %.1f minutes\n", worst);
}

TEST_F(FeatureRiseSetTest, TheInterpolatedSunAgreesWithTheEphemeris) {
    constexpr double tolDeg = 1e-5;
    const double centre = 2460736.5;
    SunSelenographicTable table(centre);
    double worstColong = 0.0, worstLat = 0.0;
    for (int i = 0; i < 400; ++i) {
        // Spread over the table and beyond its ends, off the sample grid.
        const double jd = centre - 80.0 + i * 0.4377;
        const SunSelenographicRec a = table.At(jd), b = SunSelenographicAt(jd);
        worstColong = std::max(worstColong, std::abs(std::remainder(a.Colongitude - b.Colongitude, 360.0)));
        worstLat = std::max(worstLat, std::abs(a.Latitude - b.Latitude) * 180.0 / std::numbers::pi);
        EXPECT_GE(a.Colongitude, 0.0);
        EXPECT_LT(a.Colongitude, 360.0);
    }
    EXPECT_LT(worstColong, tolDeg);
    EXPECT_LT(worstLat, tolDeg);
    EXPECT_LT(table.Samples(), 2048);

    // The search over the table finds the events the ephemeris itself gives.
    Observer.TZMinutes = 60;
    Observer.DSTMinutes = 0;
    const DateTimeRec start = orbtest::Date(2025, 3, 1, 21);
    for (const RiseSetCase& c : kRiseSetCases) {
        DateTimeRec rise, set;
        FeatureSunriseSunsetAfter(rise, set, start.JD, start.JD, c.lon, c.lat);
        const auto rows = FeatureRiseSetRows({{"x", c.lat, c.lon}}, start);
        EXPECT_NEAR(rows[0].SunriseTime.JD, JulianDayFromDate(rise), 2.0 / 86400) << c.name;
        EXPECT_NEAR(rows[0].SunsetTime.JD, JulianDayFromDate(set), 2.0 / 86400) << c.name;
    }
}

TEST_F(FeatureRiseSetTest, NoEventShowsStarsAndTextsAreShortened) {
    Observer.TZMinutes = 0;
    Observer.DSTMinutes = 0;
    const DateTimeRec start = orbtest::Date(2025, 3, 1);
    const auto rows = FeatureRiseSetRows(
        {{"Beyond the pole", 95.0, 0.0}, {"Nowhere", std::nan(""), 0.0}, {"Pole", 90.0, 0.0}}, start);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        const FeatureRiseSetRec& r = rows[i];
        EXPECT_EQ(r.Sunrise, kNoEventText);
        EXPECT_EQ(r.Sunset, kNoEventText);
        EXPECT_EQ(r.SunriseTime.Day, 0);
    }
    // At the pole itself the Sun rises and sets with the seasons of the
    // Moon's sky (python3-ephem: 16 March and 11 September 2025).
    EXPECT_EQ(rows[2].Sunrise.mid(10), QStringLiteral("16 March 2025"));
    EXPECT_EQ(rows[2].Sunset.mid(10), QStringLiteral("11 September 2025"));
    EXPECT_EQ(RiseSetShownText("14:36:12  08 December 2026"), "14:36  08 December 2026");
    EXPECT_EQ(RiseSetShownText(kNoEventText), kNoEventText);
}

// The table as its window lists it: each row's texts, made when the row is
// asked for, are those of the whole table's row (the event texts, then the
// two as shown), in any order of asking; and where they stand when drawn.
TEST_F(FeatureRiseSetTest, ListRowsAreTheTableRowsMadeWhenAskedFor) {
    Observer.TZMinutes = 60;
    Observer.DSTMinutes = 0;
    const DateTimeRec start = orbtest::Date(2025, 3, 1, 21);
    const std::vector<FeaturePlaceRec> places = {{QStringLiteral("Copernicus"), 9.62, -20.08},
                                                 {QStringLiteral("Nowhere"), std::nan(""), 0.0},
                                                 {QStringLiteral("Tycho"), -43.3, -11.22},
                                                 {QStringLiteral("Pole"), 90.0, 0.0}};
    const std::vector<FeatureRiseSetRec> whole = FeatureRiseSetRows(places, start);
    RiseSetListRows rows(places, FeatureRiseSetEvents(places, start));
    ASSERT_EQ(rows.Count(), 4);
    for (int e : {3, 0, 2, 1, 0}) {
        const FeatureRiseSetRec& r = whole[static_cast<std::size_t>(e)];
        EXPECT_EQ(rows.Row(e), (QStringList{r.Name, r.Sunrise, r.Sunset, RiseSetShownText(r.Sunrise),
                                            RiseSetShownText(r.Sunset)}))
            << e;
    }
    EXPECT_EQ(rows.Row(1).value(rsSunrise), kNoEventText);
    EXPECT_NE(rows.Row(0).value(rsSunrise), kNoEventText);
    EXPECT_EQ(rows.Row(-1), QStringList());
    EXPECT_EQ(rows.Row(4), QStringList());

    const std::vector<RowTextRec> t = RiseSetRowTexts(rows.Row(0));
    ASSERT_EQ(t.size(), 3u);
    const struct { int x; int column; QColor colour; int maxWidth; } want[] = {
        {10, rsName, QColor(255, 255, 176), kRiseSetNameWidth},
        {250, rsSunriseShown, QColor(0, 255, 255), 0},
        {430, rsSunsetShown, QColor(255, 255, 255), 0}};
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].X, want[i].x) << i;
        EXPECT_FALSE(t[i].RightEdge) << i;
        EXPECT_EQ(t[i].Text, rows.Row(0)[want[i].column]) << i;
        EXPECT_EQ(t[i].Colour, want[i].colour) << i;
        EXPECT_EQ(t[i].MaxWidth, want[i].maxWidth) << i;
    }
    EXPECT_TRUE(RiseSetRowTexts(QStringList()).empty());
}

// A long list is shared out among the cores: every row is the one the same
// place gives alone, in the places' order (the poles and a place without a
// position among them), and progress is told on the calling thread, rising
// to the whole count.
TEST_F(FeatureRiseSetTest, ALongListGivesEveryRowAsThePlaceAlone) {
    Observer.TZMinutes = -300;
    Observer.DSTMinutes = 60;
    const DateTimeRec start = orbtest::Date(2026, 7, 1, 21);
    std::vector<FeaturePlaceRec> places;
    for (int i = 0; i < 1500; ++i)
        places.push_back({QStringLiteral("P%1").arg(i), (i * 37 % 181) - 90.0, (i * 53 % 360) - 180.0});
    places[700] = {QStringLiteral("Nowhere"), std::nan(""), 0.0};
    places[701] = {QStringLiteral("Pole"), -90.0, 0.0};
    std::vector<int> told;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    const auto rows = FeatureRiseSetRows(places, start, [&](int done) {
        told.push_back(done);
        elsewhere |= std::this_thread::get_id() != caller;
    });
    ASSERT_EQ(rows.size(), places.size());
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), 1500);
    EXPECT_FALSE(elsewhere);
    for (std::size_t i = 0; i < places.size(); i += 7) {
        const auto alone = FeatureRiseSetRows({places[i]}, start);
        EXPECT_EQ(rows[i].Name, places[i].Name);
        EXPECT_EQ(rows[i].Sunrise, alone[0].Sunrise) << i;
        EXPECT_EQ(rows[i].Sunset, alone[0].Sunset) << i;
        EXPECT_EQ(rows[i].SunriseTime.JD, alone[0].SunriseTime.JD) << i;
    }
    EXPECT_EQ(rows[700].Sunrise, kNoEventText);
}

// The Sun table's interpolation written plainly, for one thread: Lagrange's
// cubic through the ephemeris at the four grid instants round jd (the
// colongitude unwrapped round the second of them with std::remainder, the
// result brought into 0..360 with std::fmod), the ephemeris itself beyond
// the grid.
class PlainSunTable : public SunSelenographicSource {
public:
    explicit PlainSunTable(double origin) : origin_(origin) {}
    SunSelenographicRec At(double jd) override {
        using Table = SunSelenographicTable;
        const double t = (jd - origin_) / Table::kStepDays;
        if (!std::isfinite(t) || t < 1.0 || t >= Table::kCount - 2) return SunSelenographicAt(jd);
        const int i = static_cast<int>(std::floor(t));
        const double u = t - i;
        const double w[4] = {-u * (u - 1) * (u - 2) / 6, (u + 1) * (u - 1) * (u - 2) / 2,
                             -(u + 1) * u * (u - 2) / 2, (u + 1) * u * (u - 1) / 6};
        const double c0 = Sample(i).Colongitude;
        double c = 0.0, b = 0.0;
        for (int k = 0; k < 4; ++k) {
            c += w[k] * (c0 + std::remainder(Sample(i - 1 + k).Colongitude - c0, 360.0));
            b += w[k] * Sample(i - 1 + k).Latitude;
        }
        c = std::fmod(c, 360.0);
        if (c < 0.0) c += 360.0;
        return {c, b};
    }

private:
    const SunSelenographicRec& Sample(int i) {
        const auto [at, fresh] = samples_.try_emplace(i);
        if (fresh) at->second = SunSelenographicAt(origin_ + i * SunSelenographicTable::kStepDays);
        return at->second;
    }
    double origin_;
    std::map<int, SunSelenographicRec> samples_;
};

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Every crater of the extended catalogue, worked out on all cores over one
// shared table of the Sun, has bit for bit the sunrise and sunset that one
// thread works out for it alone with the interpolation written plainly: the
// shared samples and the table's own arithmetic change no time. The table's
// places themselves agree bit for bit over a year of instants.
TEST_F(FeatureRiseSetTest, EveryCraterAsOneThreadWorksItOutPlainly) {
    FeaturesConnection conn(orbtest::ShippedFeaturesDatabase(), FeaturesAccess::ReadOnly);
    std::vector<FeaturePlaceRec> places;
    ASSERT_TRUE(ReadFeaturePlaces(conn, QStringLiteral("Craters"), true, places));
    ASSERT_GE(places.size(), 8650u);
    const struct {
        int zoneMinutes, summerMinutes, year, month, hour;
    } starts[] = {{60, 0, 2026, 3, 20}, {-300, 60, 2031, 7, 6}};
    for (const auto& s : starts) {
        Observer.TZMinutes = s.zoneMinutes;
        Observer.DSTMinutes = s.summerMinutes;
        const DateTimeRec start = orbtest::Date(s.year, s.month, 1, s.hour);

        SunSelenographicTable table(start.JD);
        PlainSunTable plain(table.Origin());
        int differentPlaces = 0;
        for (int k = 0; k < 40000; ++k) {
            // Off the grid, from before the table's first sample to past its last.
            const double jd = table.Origin() - 2.0 + k * 0.0066173;
            const SunSelenographicRec a = table.At(jd), b = plain.At(jd);
            if (Bits(a.Colongitude) != Bits(b.Colongitude) || Bits(a.Latitude) != Bits(b.Latitude)) {
                if (++differentPlaces <= 3)
                    ADD_FAILURE() << "JD " << jd << ": table " << a.Colongitude << " " << a.Latitude << ", plainly "
                                  << b.Colongitude << " " << b.Latitude;
            }
        }
        EXPECT_EQ(differentPlaces, 0);

        const std::vector<FeatureSunEventsRec> rows = FeatureRiseSetEvents(places, start);
        ASSERT_EQ(rows.size(), places.size());
        int differentRows = 0, found = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
            DateTimeRec rise, set;
            const FeatureSunEventsFound alone = FeatureSunriseSunsetAfter(
                rise, set, start.JD, start.JD, places[i].Longitude, places[i].Latitude, &plain);
            if (alone.Sunrise) rise.JD = JulianDayFromDate(rise);
            if (alone.Sunset) set.JD = JulianDayFromDate(set);
            found += alone.Sunrise + alone.Sunset;
            const FeatureSunEventsRec& r = rows[i];
            const auto same = [](const DateTimeRec& x, const DateTimeRec& y) {
                return x == y && Bits(x.JD) == Bits(y.JD) && Bits(x.Reserved) == Bits(y.Reserved);
            };
            if (r.SunriseFound != alone.Sunrise || r.SunsetFound != alone.Sunset || !same(r.Sunrise, rise) ||
                !same(r.Sunset, set)) {
                if (++differentRows <= 3)
                    ADD_FAILURE() << places[i].Name.toStdString() << " (" << s.year << "-" << s.month
                                  << "): table " << FormatDateTimeText(r.Sunrise) << " / "
                                  << FormatDateTimeText(r.Sunset) << ", alone " << FormatDateTimeText(rise) << " / "
                                  << FormatDateTimeText(set);
            }
        }
        EXPECT_EQ(differentRows, 0) << s.year << "-" << s.month;
        // Nearly every crater has both events (none is within the poles' long days).
        EXPECT_GT(found, static_cast<int>(2 * places.size() - 20));
    }
}

TEST_F(FixtureDatabase, PlacesOfAType) {
    std::vector<FeaturePlaceRec> places;
    ASSERT_TRUE(ReadFeaturePlaces(*conn, "Craters", false, places));
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[3].Name, "Tycho");
    EXPECT_DOUBLE_EQ(places[3].Latitude, -43.2958);
    EXPECT_DOUBLE_EQ(places[3].Longitude, -11.2153);

    // An atlas chart is a page, not a place: the catalogue gives it no
    // latitude or longitude, and no sunrise or sunset is made up for it.
    ASSERT_TRUE(conn->Exec(QString::fromUtf8("UPDATE features SET latitude = NULL, longitude = NULL"
                                             " WHERE featuretype = 'R\u00fckl Chart'")));
    std::vector<FeaturePlaceRec> charts;
    ASSERT_TRUE(ReadFeaturePlaces(*conn, QString::fromUtf8("R\u00fckl Chart"), false, charts));
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_TRUE(std::isnan(charts[0].Latitude));
    EXPECT_TRUE(std::isnan(charts[0].Longitude));
    orbtest::SavedObserver keep;
    const auto rows = FeatureRiseSetRows(charts, orbtest::Date(2026, 12, 1));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Sunrise, kNoEventText);
    EXPECT_EQ(rows[0].Sunset, kNoEventText);
}

// ---- the shipped catalogue -------------------------------------------------------

// Every list of the shipped catalogue, with and without the extended set,
// holds what the plain statement of it reads (its texts as the driver gives
// them), row for row.
TEST(ShippedCatalogue, ListsHoldWhatThePlainStatementReads) {
    FeaturesConnection c(orbtest::ShippedFeaturesDatabase());
    const QStringList types = FeatureTypeList(c).value();
    for (const QString& type : types)
        for (bool extended : {false, true}) {
            std::vector<QStringList> listed;
            ASSERT_TRUE(orbtest::ReadWholeFeatureList(c, type, extended, listed));
            auto q = c.Run(QStringLiteral("SELECT name, latdeg, latmin, latsec, latdir, longdeg, longmin, longsec, longdir,"
                                          " diameter, featuretype, comment FROM features WHERE featuretype = ?"
                                          " AND (? <> 0 OR extendeddata = 0) ORDER BY alphaname ASC"),
                           {type, extended ? 1 : 0});
            ASSERT_TRUE(q);
            std::size_t i = 0;
            for (; q->next(); ++i) {
                QStringList plain;
                for (int col = 0; col < 12; ++col) plain << q->value(col).toString();
                plain[flDiameter] = DiameterText(q->value(flDiameter));
                plain[flComment] = DescrambleText(plain[flComment], 32);
                ASSERT_LT(i, listed.size()) << type.toStdString();
                ASSERT_EQ(listed[i], plain) << type.toStdString() << " row " << i;
            }
            EXPECT_EQ(listed.size(), i) << type.toStdString();
        }
}

// A page of the table damaged in the middle of the file: the lists whose
// rows stand on it tell the database's reason instead of passing them over,
// their other rows are read as before, and every other list is read whole.
TEST(ShippedCatalogue, ADamagedPageFailsOnlyTheRowsOnIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FeaturesData.dat");
    ASSERT_TRUE(QFile::copy(orbtest::ShippedFeaturesDatabase(), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    std::map<QString, std::vector<QStringList>> whole;
    QStringList types;
    int pageSize = 0;
    qint64 root = 0;
    {
        FeaturesConnection c(path);
        types = FeatureTypeList(c).value();
        for (const QString& type : types) ASSERT_TRUE(orbtest::ReadWholeFeatureList(c, type, true, whole[type]));
        auto q = c.Run("PRAGMA page_size");
        ASSERT_TRUE(q && q->next());
        pageSize = q->value(0).toInt();
        auto r = c.Run("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = 'features'");
        ASSERT_TRUE(r && r->next());
        root = r->value(0).toLongLong();
    }
    // The features table's middle leaf page, found by walking its tree from
    // the root: interior pages (type 5) hold 4-byte child page numbers at the
    // cell offsets after their 12-byte header, and the right-most child at
    // offset 8; leaves are type 13. Page numbers count from 1.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const auto u8 = [&](qint64 at) { return static_cast<unsigned char>(bytes[at]); };
    const auto u16 = [&](qint64 at) { return (u8(at) << 8) | u8(at + 1); };
    const auto u32 = [&](qint64 at) { return (qint64{u16(at)} << 16) | u16(at + 2); };
    std::vector<qint64> leaves;  // file indexes (page number − 1), in key order
    std::vector<qint64> walk{root};
    while (!walk.empty()) {
        const qint64 page = walk.back();
        walk.pop_back();
        ASSERT_GE(page, 1);
        ASSERT_LE(page * pageSize, bytes.size());
        const qint64 at = (page - 1) * pageSize, header = page == 1 ? at + 100 : at;
        if (u8(header) == 13) {
            leaves.push_back(page - 1);
            continue;
        }
        ASSERT_EQ(u8(header), 5) << "page " << page;
        walk.push_back(u32(header + 8));  // visited last: pushed first
        for (int i = u16(header + 3) - 1; i >= 0; --i) walk.push_back(u32(at + u16(header + 12 + 2 * i)));
    }
    ASSERT_GT(leaves.size(), 100u);
    const qint64 damaged = leaves[leaves.size() / 2];
    bytes.replace(damaged * pageSize, pageSize, QByteArray(pageSize, '\xff'));
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();

    FeaturesConnection c(path);
    int unread = 0;
    for (const QString& type : types) {
        FeatureListRows rows;
        ASSERT_TRUE(rows.Open(c, type, true)) << type.toStdString();
        ASSERT_EQ(rows.Count(), static_cast<int>(whole[type].size())) << type.toStdString();
        int empty = 0;
        for (int e = 0; e < rows.Count(); ++e) {
            const QStringList& r = rows.Row(e);
            if (r.isEmpty()) ++empty;
            else EXPECT_EQ(r, whole[type][static_cast<std::size_t>(e)]) << type.toStdString() << " row " << e;
        }
        const std::optional<DatabaseError> error = rows.TakeError();
        EXPECT_EQ(error.has_value(), empty > 0) << type.toStdString();
        if (error) {
            EXPECT_FALSE(error->message.isEmpty());
            EXPECT_FALSE(rows.TakeError()) << "told once";
        }
        unread += empty;
    }
    // One page's rows, a few dozen at most.
    EXPECT_GE(unread, 1);
    EXPECT_LE(unread, 60);
}

TEST(ShippedCatalogue, ListsHoldEveryFeatureOfTheirType) {
    FeaturesConnection c(orbtest::ShippedFeaturesDatabase());
    // The stamp the users' copies compare with.
    EXPECT_EQ(ReadCatalogueStamp(c).value_or("none"), CatalogueDigest(c).value_or("?"));
    const QStringList types = FeatureTypeList(c).value();
    ASSERT_EQ(types.size(), 22);
    int total = 0;
    for (const QString& type : types) {
        std::vector<QStringList> all, basic;
        ASSERT_TRUE(orbtest::ReadWholeFeatureList(c, type, true, all));
        ASSERT_TRUE(orbtest::ReadWholeFeatureList(c, type, false, basic));
        auto q = c.Run("SELECT COUNT(*), SUM(extendeddata = 0) FROM features WHERE featuretype = ?", {type});
        ASSERT_TRUE(q && q->next());
        EXPECT_EQ(static_cast<int>(all.size()), q->value(0).toInt()) << type.toStdString();
        EXPECT_EQ(static_cast<int>(basic.size()), q->value(1).toInt()) << type.toStdString();
        for (std::size_t i = 1; i < all.size(); ++i) ASSERT_EQ(all[i].size(), kFeatureListColumnCount);
        total += static_cast<int>(all.size());
    }
    EXPECT_GT(total, 9000);
    std::vector<QStringList> craters;
    ASSERT_TRUE(orbtest::ReadWholeFeatureList(c, "Craters", true, craters));
    EXPECT_EQ(craters.size(), 8650u);
    // Names with an apostrophe and with letters beyond ASCII come back whole,
    // their comments readable.
    int named = 0;
    for (const QStringList& r : craters) {
        if (r[flName] == "D'Arrest" || r[flName] == QString::fromUtf8("Angstr\u00f6m")) {
            ++named;
            EXPECT_FALSE(r[flComment].isEmpty());
            EXPECT_NE(r[flComment], kScrambleErrorMarker);
        }
    }
    EXPECT_EQ(named, 2);
}

}  // namespace
