// The classic edition's feature data files: written from the catalogue and
// read back, both from a small fixture and as the build writes them.
#include "ClassicFeatureFiles.h"
#include "Database.h"
#include "Scramble.h"
#include "orb_test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <zlib.h>

namespace {

QString Text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The 20 set names in label order.
QStringList SetNames() {
    QStringList n;
    for (int i = 1; i < kLunarPropertyTypeIdx; ++i) n << FeatureTypeName(i);
    return n;
}

QStringList ListedSets(const QString& appDir) {
    QStringList sets;
    for (const QString& f : FeatureDataFileNames(appDir)) sets << FeatureSetName(f);
    return sets;
}

std::vector<FeatureFileRec> ReadSet(const QString& appDir, const QString& set) {
    const FeatureFileLoad load = ReadFeatureFile(appDir, set);
    EXPECT_EQ(load.Status, FeatureFileStatus::Read) << set.toStdString();
    EXPECT_FALSE(load.Contents.Damaged()) << FeatureFileLoadText(set, load).toStdString();
    return load.Contents.Records;
}

}  // namespace

TEST(ClassicFeatureFiles, EverySetIsWrittenAndReadBack) {
    // A handful of nomenclature rows: types the program lists, the extended
    // sets (satellite craters, landing-site names) and a code it does not list.
    const std::vector<NomenclatureRow> rows = {
        {1296, "Copernicus", "AA", 9.6209, 339.9214, 96.0699, "Nicholas; Polish astronomer (1473-1543)."},
        {5736, QString::fromUtf8("Stöfler"), "AA", -41.2416, 5.9265, 129.874, "Johann; German astronomer."},
        {1, "Abbot", "AA", 5.6, 54.8, 10.4, ""},
        {1297, "Copernicus A", "SF", 9.5, 339.1, 3.0, ""},
        {9000, "Ann", "LF", 26.1, 3.6, 0.0, "Astronaut-named feature."},
        {2, "Mare Crisium", "ME", 16.1774, 59.1037, 555.92, ""},
        {3, "Rima Hyginus", "RI", 7.8, 6.3, 203.0, ""},
        {4, "Vallis Alpes", "VA", 48.5, 3.2, 166.0, ""},
        {5, "Some Terra", "TE", 1.0, 1.0, 1.0, ""},
        {6, QString::fromUtf8("Daniński"), "AA", -7.2, 24.5, 0.6, ""},
    };
    QStringList missing;
    const auto features = ShippedFeatures(rows, &missing);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Data"));
    ClassicFileStats st;
    ASSERT_EQ(WriteClassicFeatureFiles(dir.path(), features, &st), "");
    EXPECT_EQ(st.files, 20);
    EXPECT_EQ(st.commentsCut, 0);

    // The sets list in label order, an empty file for a type without features.
    EXPECT_EQ(ListedSets(dir.path()), SetNames());
    EXPECT_EQ(QFileInfo(dir.path() + "/Data/Fossa.dat").size(), 0);

    const std::vector<FeatureFileRec> craters = ReadSet(dir.path(), "Craters");
    QStringList names;
    for (const FeatureFileRec& r : craters) names << Text(r.Name);
    // By the name without accents; no satellite craters.
    EXPECT_EQ(names, QStringList({"Abbot", "Copernicus", QString::fromUtf8("Daniński"), QString::fromUtf8("Stöfler")}));
    const FeatureFileRec& cop = craters[1];
    // Texts worked out by hand from the nomenclature's 9.6209 N, 339.9214 E.
    EXPECT_EQ(cop.Latitude.Sign.view(), "N");
    EXPECT_EQ(cop.Latitude.Degrees.view(), "9");
    EXPECT_EQ(cop.Latitude.Minutes.view(), "37");
    EXPECT_EQ(cop.Latitude.Seconds.view(), "15");
    EXPECT_EQ(cop.Longitude.Sign.view(), "W");
    EXPECT_EQ(cop.Longitude.Degrees.view(), "20");
    EXPECT_EQ(cop.Longitude.Minutes.view(), "04");
    EXPECT_EQ(cop.Longitude.Seconds.view(), "43");
    EXPECT_DOUBLE_EQ(cop.Diameter, 96.0699);
    EXPECT_EQ(cop.Comment.view(), "Nicholas; Polish astronomer (1473-1543).");
    EXPECT_EQ(craters[0].Comment.view(), "") << "no origin in the catalogue: an empty comment";

    // The catalogue's own sets, and no extended landing-site names.
    const struct { const char* set; std::size_t count; } counts[] = {
        {"Mare", 1}, {"Rima", 1}, {"Vallis", 1}, {"Landing Sites", 22}, {"Lunar Probes", 8}, {"Domes", 12},
        // The whole Moon and earthshine, and the five sights the fixture holds
        // (Mare Crisium, Copernicus, Stöfler, Vallis Alpes, Rima Hyginus).
        {"Lunar 100", 2 + 5},
        {"Albedo", 0}, {"Oceanus", 0},
    };
    for (const auto& c : counts)
        EXPECT_EQ(ReadSet(dir.path(), c.set).size(), c.count) << c.set;
    const auto lunar = ReadSet(dir.path(), "Lunar 100");
    EXPECT_EQ(lunar[0].Name.view(), "001 Moon");
    EXPECT_EQ(lunar[1].Name.view(), "002 Earthshine");
}

TEST(ClassicFeatureFiles, LongTextsAndNames) {
    CatalogueFeature f;
    f.name = "Plato";
    f.featureTypeIdx = 3;
    // 250 ASCII bytes, then three two-byte letters: the comment is cut after the second.
    f.comment = QString(250, 'a') + QString::fromUtf8("ččč");
    const auto r = ClassicFeatureRecord(f);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Comment.size(), 254u);
    EXPECT_EQ(Text(r->Comment), QString(250, 'a') + QString::fromUtf8("čč"));

    f.name = QString(39, 'x') + QString::fromUtf8("ř");  // 41 bytes
    EXPECT_FALSE(ClassicFeatureRecord(f));
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Data");
    f.comment.clear();
    const QString error = WriteClassicFeatureFiles(dir.path(), {f});
    EXPECT_TRUE(error.contains("does not fit")) << error.toStdString();
    f.name = QString(38, 'x') + QString::fromUtf8("ř");  // exactly 40 bytes
    EXPECT_EQ(WriteClassicFeatureFiles(dir.path(), {f}), "");
    EXPECT_EQ(Text(ReadSet(dir.path(), "Craters").at(0).Name), f.name);
}

// ---- the files the build writes ---------------------------------------------

namespace {

QString RuntimeDir() {
    const QString dir = QString::fromStdString(orbtest::RuntimeDir());
    return dir.isEmpty() ? QStringLiteral(ORB_TEST_RUNTIME_DIR) : dir;
}

// Rows per IAU descriptor code, counted straight from the nomenclature file's
// "Moon" lines (tab-separated, the code in the fourth column).
std::map<QString, int> CodeCounts() {
    std::map<QString, int> counts;
    gzFile f = gzopen(ORB_TEST_NOMENCLATURE, "rb");
    if (!f) return counts;
    QByteArray text;
    char buf[1 << 16];
    int n = 0;
    while ((n = gzread(f, buf, sizeof buf)) > 0) text.append(buf, n);
    gzclose(f);
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("Moon\t")) continue;
        const QList<QByteArray> cols = line.split('\t');
        if (cols.size() >= 4) ++counts[QString::fromLatin1(cols[3])];
    }
    return counts;
}

}  // namespace

TEST(ClassicFeatureFiles, BuiltFilesMatchTheCatalogue) {
    const QString app = RuntimeDir();
    ASSERT_EQ(ListedSets(app), SetNames()) << "the build writes one file per set, listed in label order";

    // Sets that hold nomenclature rows only: their sizes against the file.
    const std::map<QString, int> codes = CodeCounts();
    ASSERT_GT(codes.at("AA"), 1000);
    const struct { const char* set; const char* code; } iau[] = {
        {"Albedo", "AL"}, {"Catena", "CA"}, {"Craters", "AA"}, {"Dorsum", "DO"}, {"Fossa", "FO"},
        {"Lacus", "LC"}, {"Mare", "ME"}, {"Mons", "MO"}, {"Oceanus", "OC"}, {"Pallus", "PA"},
        {"Planitia", "PL"}, {"Promontorium", "PR"}, {"Rima", "RI"}, {"Rupes", "RU"}, {"Sinus", "SI"},
        {"Vallis", "VA"},
    };
    for (const auto& s : iau) {
        const auto it = codes.find(s.code);
        EXPECT_EQ(ReadSet(app, s.set).size(), std::size_t(it == codes.end() ? 0 : it->second)) << s.set;
    }
    EXPECT_EQ(ReadSet(app, "Lunar 100").size(), 100u);

    // Every set against the features database the same build writes: the
    // same features without the extended set, in its list order, with the
    // same texts, diameter and comment.
    FeaturesConnection c(app + "/Data/FeaturesData.dat");
    ASSERT_TRUE(c.isOpen());
    for (const QString& set : SetNames()) {
        SCOPED_TRACE(set.toStdString());
        const std::vector<FeatureFileRec> records = ReadSet(app, set);
        auto q = c.Run("SELECT name, latdeg, latmin, latsec, latdir, longdeg, longmin, longsec, longdir, diameter,"
                       " comment FROM features WHERE featuretype = ? AND extendeddata = 0 ORDER BY alphaname, id",
                       {set});
        ASSERT_TRUE(q);
        std::size_t i = 0;
        for (; q->next(); ++i) {
            ASSERT_LT(i, records.size());
            const FeatureFileRec& r = records[i];
            EXPECT_EQ(Text(r.Name), q->value(0).toString());
            const std::string_view texts[8] = {r.Latitude.Degrees, r.Latitude.Minutes, r.Latitude.Seconds,
                                               r.Latitude.Sign, r.Longitude.Degrees, r.Longitude.Minutes,
                                               r.Longitude.Seconds, r.Longitude.Sign};
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(Text(texts[k]), q->value(1 + k).toString()) << q->value(0).toString().toStdString();
            EXPECT_EQ(r.Diameter, q->value(9).toDouble());
            EXPECT_EQ(Text(r.Comment), DescrambleText(q->value(10).toString(), 32));
        }
        EXPECT_EQ(i, records.size());
    }
}
