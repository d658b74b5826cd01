/*
 * Checks the catalogue from its small conversions up to the finished database file. The first
 * tests call the angle, type, chart and parser functions directly with hand-made input. The later
 * ones write a database into a temporary folder, change it through a FeaturesConnection as a user
 * would, run BuildFeaturesDatabase and read the result back with SQL. Setup connections live in
 * inner blocks, so they are closed before the build opens the same path. No state passes from one
 * test to another.
 */
#include "FeatureCatalogue.h"

#include "Database.h"
#include "Scramble.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(FeatureCatalogue, DegreeMinuteSecondTexts) {
    struct Case { double value; bool latitude; const char* deg; const char* min; const char* sec; const char* dir; };
    const Case cases[] = {
        {9.6209, true, "9", "37", "15", "N"},
        {-43.2958, true, "43", "17", "45", "S"},
        {-20.0786, false, "20", "04", "43", "W"},
        {59.1037, false, "59", "06", "13", "E"},
        {59.99999, false, "60", "00", "00", "E"},      // seconds carry into minutes and degrees
        {-0.00001, true, "0", "00", "00", "N"},        // rounds to zero: no "S" for nothing
        {0.5 / 3600.0, true, "0", "00", "00", "N"},    // half a second goes to the even neighbour
        {1.5 / 3600.0, true, "0", "00", "02", "N"},
        {-179.5, false, "179", "30", "00", "W"},
    };
    for (const Case& c : cases) {
        // The flag picks the function because the two differ only in the direction letters they
        // return; the sign of the value shows in dir alone, never in deg.
        const DmsTexts t = c.latitude ? LatitudeTexts(c.value) : LongitudeTexts(c.value);
        EXPECT_EQ(t.deg, c.deg) << c.value;
        EXPECT_EQ(t.min, c.min) << c.value;
        EXPECT_EQ(t.sec, c.sec) << c.value;
        EXPECT_EQ(t.dir, c.dir) << c.value;
    }
}

// Folding takes off whole turns: 339.9214 - 360 = -20.0786, and 540 - 360 = 180. The far meridian
// is expected as +180, not -180, so one place does not end up with two longitudes.
TEST(FeatureCatalogue, LongitudesAndTypes) {
    const struct { double in, out; } lon[] = {{0, 0}, {339.9214, -20.0786}, {180, 180}, {-148.62, -148.62}, {540, 180}, {359.999, -0.001}};
    for (const auto& c : lon)
        EXPECT_NEAR(SignedLongitude(c.in), c.out, 1e-9) << c.in;
    // The index is turned back into its label, so the code table and the name table are checked
    // against each other and not just against a number.
    EXPECT_EQ(FeatureTypeName(TypeForIauCode("AA")->featureTypeIdx), "Craters");
    EXPECT_FALSE(TypeForIauCode("AA")->extended);
    EXPECT_TRUE(TypeForIauCode("SF")->extended);
    EXPECT_EQ(FeatureTypeName(TypeForIauCode("ME")->featureTypeIdx), "Mare");
    EXPECT_EQ(FeatureTypeName(TypeForIauCode("PA")->featureTypeIdx), "Pallus");
    EXPECT_FALSE(TypeForIauCode("XX").has_value());
    EXPECT_EQ(FeatureTypeName(21), "Lunar Property");
    EXPECT_EQ(FeatureTypeName(22), QString::fromUtf8("Rükl Chart"));
}

TEST(FeatureCatalogue, AtlasChartFrames) {
    // Corner and odd frames of the 76-chart scheme.
    EXPECT_DOUBLE_EQ(RuklChartFrame(1).cx, -0.269825);
    EXPECT_DOUBLE_EQ(RuklChartFrame(1).cy, 0.42);
    EXPECT_DOUBLE_EQ(RuklChartFrame(1).w, 0.09755);
    EXPECT_DOUBLE_EQ(RuklChartFrame(76).cx, 0.2658);
    EXPECT_DOUBLE_EQ(RuklChartFrame(76).cy, -0.42);
    EXPECT_DOUBLE_EQ(RuklChartFrame(76).w, 0.10305);
    // Charts 25 and 26 have consecutive numbers but centres 0.01 apart in height, so a frame's
    // centre cannot be worked out from one row spacing alone.
    EXPECT_DOUBLE_EQ(RuklChartFrame(26).cy, 0.19);
    EXPECT_DOUBLE_EQ(RuklChartFrame(25).cy, 0.18);
    EXPECT_DOUBLE_EQ(RuklChartFrame(38).cx, 0.43525);
    EXPECT_DOUBLE_EQ(RuklChartFrame(61).cx, -0.362475);
    for (int n = 1; n <= 76; ++n)
        EXPECT_DOUBLE_EQ(RuklChartFrame(n).h, 0.12) << "chart " << n;

    // Chart numbers of well-known craters in the published atlas.
    const struct { const char* name; double lat, lon, diameter; int chart; } known[] = {
        {"Copernicus", 9.6209, -20.0786, 96.07, 31},
        {"Tycho", -43.2958, -11.2153, 85.29, 64},
    };
    for (const auto& k : known) {
        const auto charts = ChartsForFeature(k.lat, k.lon, k.diameter);
        // The whole list is compared, so a crater that also spilled into a neighbouring chart
        // would fail here, as would one whose disc missed its chart.
        EXPECT_EQ(charts, std::vector<int>{k.chart}) << k.name;
    }
    EXPECT_TRUE(ChartsForFeature(0, 180, 50).empty()) << "far side";
}

// The sample mixes one foreign body, two good Moon rows and six bad ones. The Copernicus row ends
// in a carriage return and the Stöfler row has no context string, and both must still parse.
TEST(FeatureCatalogue, ParsesNomenclatureRows) {
    const QString text = QStringLiteral(
        "# header\n"
        "# TRANSLATORS: (Mars); not the Moon.\n"
        "Mars\t1\t_(\"Olympus\",\"mons\")\tMO\t18.0\t226.0\t600\n"
        "# TRANSLATORS: (Moon); Nicholas; Polish astronomer (1473-1543).\n"
        "Moon\t1296\t_(\"Copernicus\",\"crater\")\tAA\t9.620900\t339.921400\t96.0699\r\n"
        "Moon\t99\t_(\"Broken\",\"crater\")\tAA\tnorth\t10\t5\n"
        "Moon\t5736\t_(\"Stöfler\")\tAA\t-41.241600\t5.926500\t129.874\n"
        // Numbers that are not finite, and a size below nothing.
        "Moon\t7001\t_(\"Nowhere\",\"crater\")\tAA\tnan\t10.0\t5\n"
        "Moon\t7002\t_(\"Everywhere\",\"crater\")\tAA\t10.0\tinf\t5\n"
        "Moon\t7003\t_(\"Boundless\",\"crater\")\tAA\t10.0\t20.0\t-inf\n"
        "Moon\t7004\t_(\"Overflow\",\"crater\")\tAA\t1e999\t20.0\t5\n"
        "Moon\t7005\t_(\"Hollow\",\"crater\")\tAA\t10.0\t20.0\t-3\n");
    int skipped = 0, notFinite = 0;
    const auto rows = ParseNomenclature(text, &skipped, &notFinite);
    ASSERT_EQ(rows.size(), 2u);
    // The six are Broken, Nowhere, Everywhere, Boundless, Overflow and Hollow; the Mars row is
    // passed over without being counted.
    EXPECT_EQ(skipped, 6);
    // Only nan, inf, -inf and 1e999 count here. The word "north" is no number at all and -3 is
    // finite, so those two rows appear in skipped alone.
    EXPECT_EQ(notFinite, 4);
    EXPECT_EQ(rows[0].iauId, 1296);
    EXPECT_EQ(rows[0].name, "Copernicus");
    EXPECT_EQ(rows[0].code, "AA");
    EXPECT_DOUBLE_EQ(rows[0].longitude, 339.9214);
    // The origin itself contains a semicolon, so only the one after the body's name may act as a
    // separator.
    EXPECT_EQ(rows[0].origin, "Nicholas; Polish astronomer (1473-1543).");
    EXPECT_EQ(rows[1].name, QString::fromUtf8("Stöfler"));
    // An origin belongs to the row right after its comment line. Stöfler has no such line, so it
    // must not inherit the text meant for Copernicus.
    EXPECT_TRUE(rows[1].origin.isEmpty());
}

// Count of rows for a statement with bound values.
int Count(FeaturesConnection& c, const QString& sql, const QVariantList& v = {}) {
    auto q = c.Run(sql, v);
    // Gives the first column of the first row, or -1 if the statement fails or returns nothing,
    // which keeps a failure apart from a true count of 0.
    return q && q->next() ? q->value(0).toInt() : -1;
}

// Builds once, adds user data, then builds again over the same file with changed rows. Catalogue
// rows must follow the new input while everything the user entered stays as it was.
TEST(FeatureCatalogue, RebuildKeepsTheUsersRows) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("FeaturesData.dat");
    std::vector<NomenclatureRow> rows = {
        {1296, "Copernicus", "AA", 9.6209, 339.9214, 96.0699, "Nicholas; Polish astronomer (1473-1543)."},
        {6163, "Tycho", "AA", -43.2958, 348.7847, 85.2938, "Tycho Brahe; Danish astronomer."},
    };
    CatalogueStats st;
    ASSERT_EQ(BuildFeaturesDatabase(path, rows, &st), "");
    EXPECT_EQ(st.missingLunar100, 96);  // the fixture holds only two of the sights

    int userId = 0;
    int exampleEyepieces = 0;
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, extendeddata, latitude,"
                           " longitude, diameter, comment, images, notes) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, 0, 0)",
                           {"My Dome", "My Dome", "Lunar Property", kLunarPropertyTypeIdx, 12.5, -30.25, 8.0,
                            ScrambleText("seen 2026-03-01", 32)}));
        // The id is remembered because the row must survive in place; deleting it and inserting a
        // copy would pass a check by name but change the id.
        userId = Count(c, "SELECT id FROM features WHERE name = ?", {"My Dome"});
        // Pictures and notes point to a feature by name and type text, not by id, so the link
        // still holds after the catalogue rows are rebuilt.
        ASSERT_TRUE(c.Exec("INSERT INTO images (path, featurename, featuretype) VALUES (?, ?, ?)",
                           {"/home/u/copernicus.jpg", "Copernicus", "Craters"}));
        ASSERT_TRUE(c.Exec("INSERT INTO usernotes (JD, title, notes, featurename, featuretype) VALUES (?, ?, ?, ?, ?)",
                           {2461000.5, "Tycho rays", ScrambleText("bright", 10), "Tycho", "Craters"}));
        exampleEyepieces = Count(c, "SELECT COUNT(*) FROM Eyepieces");
        EXPECT_GT(exampleEyepieces, 0);
        ASSERT_TRUE(c.Exec("DELETE FROM Eyepieces WHERE id = (SELECT MIN(id) FROM Eyepieces)"));  // the user's choice
        // One example was deleted and one row is added, so the total is again exampleEyepieces. If
        // the second build restored the deleted example, the later count would be one too high.
        ASSERT_TRUE(c.Exec("INSERT INTO Eyepieces (telescope, eyepiece, telescopefl, eyepiecefl, eyepieceappfov, power,"
                           " fov) VALUES (?, ?, ?, ?, ?, ?, ?)", {"My scope", "My eyepiece", 9000, 200, 60, 450, 80}));
    }

    // A newer catalogue: Copernicus measured again, one more feature.
    rows[0].diameter = 93.0;
    rows.push_back({4757, "Plato", "AA", 51.6192, 350.6175, 100.684, ""});
    ASSERT_EQ(BuildFeaturesDatabase(path, rows, &st), "");

    FeaturesConnection c(path);
    EXPECT_EQ(Count(c, "SELECT id FROM features WHERE name = ? AND featuretypeidx = ?", {"My Dome", kLunarPropertyTypeIdx}),
              userId);
    auto comment = c.Run("SELECT comment FROM features WHERE name = ?", {"My Dome"});
    ASSERT_TRUE(comment && comment->next());
    EXPECT_EQ(DescrambleText(comment->value(0).toString(), 32), "seen 2026-03-01");
    // Nothing in the test sets this flag. It can only be 1 because the build looked up Copernicus
    // in the images table; Plato, with no note, must stay at 0 in its own flag below.
    EXPECT_EQ(Count(c, "SELECT images FROM features WHERE name = ? AND featuretype = ?", {"Copernicus", "Craters"}), 1);
    EXPECT_EQ(Count(c, "SELECT notes FROM features WHERE name = ? AND featuretype = ?", {"Tycho", "Craters"}), 1);
    EXPECT_EQ(Count(c, "SELECT notes FROM features WHERE name = ?", {"Plato"}), 0);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM images"), 1);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM usernotes"), 1);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM Eyepieces"), exampleEyepieces);  // examples not written again
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM Eyepieces WHERE telescope = ?", {"My scope"}), 1);
    // The cast drops the fraction: a stale 96.0699 would give 96, while the new 93.0 gives 93.
    EXPECT_EQ(Count(c, "SELECT CAST(diameter AS INTEGER) FROM features WHERE name = ?", {"Copernicus"}), 93);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE name = ?", {"Plato"}), 1);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE name = ?", {"Copernicus"}), 1);  // no duplicates
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM FeatureType"), kFeatureTypeCount);
    EXPECT_EQ(Count(c, "PRAGMA user_version"), kFeaturesSchemaVersion);
}

// The shipped file is read from a folder that may be read-only: it must not
// be left in write-ahead-log mode, whose readers need write access beside it.
TEST(FeatureCatalogue, BuiltFileIsReadableWithoutWriteAccess) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FeaturesData.dat");
    {
        // A file an earlier build left with a write-ahead log.
        FeaturesConnection c(path);
        ASSERT_TRUE(CreateFeaturesSchema(c));
        auto q = c.Run("PRAGMA journal_mode = WAL");
        ASSERT_TRUE(q && q->next());
        ASSERT_EQ(q->value(0).toString(), "wal");
    }
    ASSERT_EQ(BuildFeaturesDatabase(path, {{1296, "Copernicus", "AA", 9.6209, 339.9214, 96.0699, ""}}), "");
    {
        FeaturesConnection c(path, FeaturesAccess::ReadOnly);
        auto q = c.Run("PRAGMA journal_mode");
        ASSERT_TRUE(q && q->next());
        EXPECT_EQ(q->value(0).toString(), "delete");
    }
    // No log or shared-memory file may remain beside the database, as a read-only folder could not
    // take a new one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"FeaturesData.dat"});
    // A folder nobody may write to (permissions do not hold back the superuser).
    if (geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        {
            FeaturesConnection c(path, FeaturesAccess::ReadOnly);
            ASSERT_TRUE(c.isOpen()) << c.lastError().message.toStdString();
            // Opening alone may not touch the contents, so a real query is run to show that
            // reading works.
            EXPECT_EQ(FeatureTypeList(c).value().size(), kFeatureTypeCount) << c.lastError().message.toStdString();
        }
        // Write permission is given back so that QTemporaryDir can delete the folder when the test
        // ends.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST(FeatureCatalogue, NewerFileIsLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FeaturesData.dat");
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec(QStringLiteral("PRAGMA user_version = %1").arg(kFeaturesSchemaVersion + 1)));
    }
    const QString err = BuildFeaturesDatabase(path, {{1296, "Copernicus", "AA", 9.6, 339.9, 96.0, ""}});
    EXPECT_TRUE(err.contains("newer")) << err.toStdString();
}

}  // namespace
