// Checks of the runtime data the build writes beside the programs.
#include "Database.h"
#include "FeatureCatalogue.h"
#include "MoonSphere.h"
#include "Scramble.h"
#include "SkinGenerator.h"
#include "orb_test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The runtime folder from the test environment, else the one this build writes.
QString Runtime(const QString& rel) {
    QString dir = QString::fromStdString(orbtest::RuntimeDir());
    if (dir.isEmpty())
        dir = QStringLiteral(ORB_TEST_RUNTIME_DIR);
    return QDir(dir).filePath(rel);
}

TEST(RuntimeData, FeaturesWhereTheNomenclaturePutsThem) {
    // Source: IAU lunar nomenclature as packaged in Debian's stellarium-data
    // 0.22.2 (latitude, east longitude 0..360); the texts are those values in
    // whole seconds of arc, worked out by hand.
    const struct { const char* name; double lat, lon360; const char* texts[8]; } cases[] = {
        {"Copernicus", 9.6209, 339.9214, {"9", "37", "15", "N", "20", "04", "43", "W"}},
        {"Tycho", -43.2958, 348.7847, {"43", "17", "45", "S", "11", "12", "55", "W"}},
        {"Plato", 51.6192, 350.6175, {"51", "37", "09", "N", "9", "22", "57", "W"}},
        {"Mare Crisium", 16.1774, 59.1037, {"16", "10", "39", "N", "59", "06", "13", "E"}},
    };
    constexpr double tolDeg = 1e-6;
    FeaturesConnection c(Runtime("Data/FeaturesData.dat"));
    ASSERT_TRUE(c.isOpen()) << c.lastError().message.toStdString();
    for (const auto& k : cases) {
        auto q = c.Run("SELECT latitude, longitude, latdeg, latmin, latsec, latdir, longdeg, longmin, longsec, longdir"
                       " FROM features WHERE name = ? AND featuretypeidx <> 9", {QString::fromUtf8(k.name)});
        ASSERT_TRUE(q && q->next()) << k.name;
        const double lon = k.lon360 > 180 ? k.lon360 - 360 : k.lon360;
        EXPECT_NEAR(q->value(0).toDouble(), k.lat, tolDeg) << k.name;
        EXPECT_NEAR(q->value(1).toDouble(), lon, tolDeg) << k.name;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(q->value(2 + i).toString(), k.texts[i]) << k.name << " column " << 2 + i;
    }
    // The origin of the name comes back from the scrambled comment.
    auto q = c.Run("SELECT comment FROM features WHERE name = ? AND featuretype = ?", {"Copernicus", "Craters"});
    ASSERT_TRUE(q && q->next());
    EXPECT_TRUE(DescrambleText(q->value(0).toString(), 32).contains("Polish astronomer"));
}

TEST(RuntimeData, ShippedListsAndCharts) {
    // Opened as the program opens it: read-only, in the rollback journal mode.
    FeaturesConnection c(Runtime("Data/FeaturesData.dat"), FeaturesAccess::ReadOnly);
    auto mode = c.Run("PRAGMA journal_mode");
    ASSERT_TRUE(mode && mode->next());
    EXPECT_EQ(mode->value(0).toString(), "delete");
    mode.reset();
    const QStringList types = FeatureTypeList(c).value();
    ASSERT_EQ(types.size(), kFeatureTypeCount);
    for (int i = 1; i <= kFeatureTypeCount; ++i)
        EXPECT_EQ(types[i - 1], FeatureTypeName(i));

    auto lunar = c.Run("SELECT name FROM features WHERE featuretype = ? ORDER BY alphaname", {"Lunar 100"});
    QStringList names;
    while (lunar && lunar->next()) names << lunar->value(0).toString();
    ASSERT_EQ(names.size(), 100);
    EXPECT_EQ(names[0], "001 Moon");
    EXPECT_EQ(names[1], "002 Earthshine");
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(names[i].left(4), QStringLiteral("%1 ").arg(i + 1, 3, 10, QLatin1Char('0'))) << names[i].toStdString();

    EXPECT_TRUE(ChartFeatureNames(c, 31).value().contains("Copernicus"));
    EXPECT_TRUE(ChartFeatureNames(c, 64).value().contains("Tycho"));
    auto charts = c.Run("SELECT COUNT(*) FROM features WHERE featuretype = ? AND latitude IS NULL",
                        {QString::fromUtf8("Rükl Chart")});
    ASSERT_TRUE(charts && charts->next());
    EXPECT_EQ(charts->value(0).toInt(), 76);

    // The point search finds the crater at its centre, the smallest feature first.
    const auto hits = FeaturesAtPoint(c, 9.6209, -20.0786).value();
    ASSERT_FALSE(hits.empty());
    bool found = false;
    for (const auto& h : hits) found = found || h.name == "Copernicus";
    EXPECT_TRUE(found);
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_LE(hits[i - 1].diameter, hits[i].diameter);
}

double MeanGrey(const QImage& img, QPointF at) {
    double sum = 0;
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx, ++n)
            sum += qGray(img.pixel(int(at.x()) + dx, int(at.y()) + dy));
    return sum / n;
}

TEST(RuntimeData, FullMoonShowsDarkMareAndBrightTycho) {
    QImageReader reader(Runtime("bitmaps/MoonTexture.jpg"));
    const MoonSphere sphere(reader.read());
    ASSERT_FALSE(sphere.isNull()) << reader.errorString().toStdString();
    MoonSphereParams p;
    p.width = p.height = 400;
    p.sunLongitude = 0;  // full moon
    const QImage img = sphere.Render(p);
    const auto crisium = MoonSphere::Project(p, 16.1774, 59.1037);
    const auto tycho = MoonSphere::Project(p, -43.2958, -11.2153);
    ASSERT_TRUE(crisium && tycho);
    const double greyCrisium = MeanGrey(img, *crisium), greyTycho = MeanGrey(img, *tycho);
    EXPECT_LT(greyCrisium, 90) << "Mare Crisium at " << crisium->x() << "," << crisium->y();
    EXPECT_GT(greyTycho, 140) << "Tycho at " << tycho->x() << "," << tycho->y();
    EXPECT_GT(greyTycho, greyCrisium + 60);
}

// Mean grey of the left and right thirds of a phase picture's middle band.
std::pair<double, double> Halves(const QImage& img) {
    double left = 0, right = 0;
    int n = 0;
    for (int y = img.height() * 2 / 5; y < img.height() * 3 / 5; ++y)
        for (int x = 0; x < img.width() / 3; ++x, ++n) {
            left += qGray(img.pixel(x + img.width() / 8, y));
            right += qGray(img.pixel(img.width() - 1 - x - img.width() / 8, y));
        }
    return {left / n, right / n};
}

TEST(RuntimeData, PhasePicturesLitOnTheExpectedSide) {
    // The pictures are drawn for a northern observer: first quarter lit on
    // the right, last quarter on the left. (The southern view, turned by 180
    // degrees, is the renderer's position angle, tested with the renderer.)
    const struct { const char* file; bool rightLit; } cases[] = {
        {"bitmaps/forms/Main/imgFirstQuarter.png", true},
        {"bitmaps/forms/Main/imgLastQuarter.png", false},
        {"bitmaps/forms/Main/ImageList1_2.png", true},
        {"bitmaps/forms/Main/ImageList1_6.png", false},
        {"bitmaps/DVFQ.bmp", true},
        {"bitmaps/DVLQ.bmp", false},
    };
    for (const auto& c : cases) {
        const QImage img(Runtime(c.file));
        ASSERT_FALSE(img.isNull()) << c.file;
        const auto [left, right] = Halves(img);
        if (c.rightLit)
            EXPECT_GT(right, left + 25) << c.file << " left " << left << " right " << right;
        else
            EXPECT_GT(left, right + 25) << c.file << " left " << left << " right " << right;
    }
}

// The sunlit limb of a crescent is as bright as the full Moon's there:
// across a band of the lit limb (within 25 degrees of the point nearest the
// Sun, between two fractions of the disc's radius inside the crescent) each
// crescent picture's mean grey against that of its full Moon picture: the
// Tidepost's thin crescents (6 % of the lunation from new, 23 degrees from
// the Sun, lit beyond 0.92 of the radius), the main window's waxing
// crescent icon and the daily view printout's crescents (45 degrees).
TEST(RuntimeData, CrescentLimbAsBrightAsTheFullMoon) {
    const struct { const char* crescent; const char* full; bool rightLit; double inner, outer; } cases[] = {
        {"tidepost_pictures/northernmoon3.png", "tidepost_pictures/northernmoon20.png", true, 0.95, 0.985},
        {"tidepost_pictures/southernmoon3.png", "tidepost_pictures/southernmoon20.png", false, 0.95, 0.985},
        {"tidepost_pictures/northernmoon37.png", "tidepost_pictures/northernmoon20.png", false, 0.95, 0.985},
        {"bitmaps/forms/Main/ImageList1_1.png", "bitmaps/forms/Main/ImageList1_4.png", true, 0.75, 0.9},
        {"bitmaps/DVWaxCres.bmp", "bitmaps/DVFM.bmp", true, 0.8, 0.92},
        {"bitmaps/DVWaneCres.bmp", "bitmaps/DVFM.bmp", false, 0.8, 0.92},
    };
    const auto limbGrey = [](const QImage& img, bool rightLit, double inner, double outer) {
        const double c = img.width() / 2.0, r = img.width() / 2.0 - 1.0;
        double sum = 0;
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const double dx = (x + 0.5 - c) * (rightLit ? 1 : -1), dy = y + 0.5 - c;
                const double d = std::hypot(dx, dy) / r;
                if (d < inner || d > outer || std::abs(std::atan2(dy, dx)) > 25.0 * M_PI / 180.0) continue;
                sum += qGray(img.pixel(x, y));
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    for (const auto& k : cases) {
        const QImage crescent(Runtime(k.crescent)), full(Runtime(k.full));
        ASSERT_FALSE(crescent.isNull()) << k.crescent;
        ASSERT_FALSE(full.isNull()) << k.full;
        const double lit = limbGrey(crescent, k.rightLit, k.inner, k.outer);
        const double bright = limbGrey(full, k.rightLit, k.inner, k.outer);
        EXPECT_GT(bright, 60) << k.full;
        EXPECT_GE(lit, 0.9 * bright) << k.crescent << ": " << lit << " against " << bright << " at full";
    }
}

TEST(RuntimeData, EverySkinPictureExistsWithItsSize) {
    QFile f(ORB_SKIN_MANIFEST);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString error;
    const auto entries = ParseSkinManifest(QString::fromUtf8(f.readAll()), &error);
    ASSERT_FALSE(entries.empty()) << error.toStdString();
    EXPECT_TRUE(CaseCollisions(entries).isEmpty()) << CaseCollisions(entries).join(", ").toStdString();
    for (const SkinEntry& e : entries) {
        QImageReader r(Runtime(e.path));
        const QImage img = r.read();
        ASSERT_FALSE(img.isNull()) << e.path.toStdString() << ": " << r.errorString().toStdString();
        EXPECT_EQ(img.size(), QSize(e.width, e.height)) << e.path.toStdString();
    }
    // Sizes the windows give their pictures (the picture fills its image).
    const struct { const char* path; QSize size; } stated[] = {
        {"bitmaps/DVSun.bmp", {150, 150}},          // the daily view's printer Sun
        {"bitmaps/DVNM.bmp", {100, 100}},           // the daily view's printed phases
        {"bitmaps/DVWaxCres.bmp", {100, 100}},
        {"bitmaps/DVFQ.bmp", {100, 100}},
        {"bitmaps/DVWaxGib.bmp", {100, 100}},
        {"bitmaps/DVFM.bmp", {100, 100}},
        {"bitmaps/DVWaneGib.bmp", {100, 100}},
        {"bitmaps/DVLQ.bmp", {100, 100}},
        {"bitmaps/DVWaneCres.bmp", {100, 100}},
        {"interface/MNTop.jpg", {800, 69}},
        {"interface/MNBottom.jpg", {800, 54}},
        {"interface/NNTop.jpg", {350, 70}},
        {"interface/NNBottom.jpg", {350, 24}},
        {"interface/ConfigurationTop.jpg", {532, 41}},
        {"interface/EclipseDetails.jpg", {630, 350}},
        {"interface/DateInfo.jpg", {350, 190}},
        {"interface/LunarData.jpg", {480, 500}},
    };
    for (const auto& s : stated)
        EXPECT_EQ(QImageReader(Runtime(s.path)).size(), s.size) << s.path;
    // Nothing in the picture folders differs from another name only in case.
    for (const char* folder : {"interface", "icons", "bitmaps"}) {
        QSet<QString> seen;
        for (QDirIterator it(Runtime(folder), QDir::Files); it.hasNext();) {
            const QString name = QFileInfo(it.next()).fileName().toLower();
            EXPECT_FALSE(seen.contains(name)) << folder << "/" << name.toStdString();
            seen.insert(name);
        }
    }
}

// The printout's pictures lie on white (the AND copy leaves white as the
// paper), so their corners are white.
TEST(RuntimeData, PrintedPicturesOnWhite) {
    for (const char* file : {"bitmaps/DVSun.bmp", "bitmaps/DVNM.bmp", "bitmaps/DVFM.bmp"}) {
        const QImage img(Runtime(file));
        ASSERT_FALSE(img.isNull()) << file;
        EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::white)) << file;
        EXPECT_EQ(img.pixelColor(img.width() - 1, img.height() - 1), QColor(Qt::white)) << file;
        EXPECT_LT(qGray(img.pixel(img.width() / 2, img.height() / 2)), 250) << file << ": something printed at the centre";
    }
}

TEST(RuntimeData, MapsFactsHelpAndIcon) {
    for (const char* name : {"MoonNear", "MoonFar", "NorthPole", "SouthPole"})
        for (const int size : {512, 1024, 2048}) {
            const QString rel = QStringLiteral("bitmaps/%1%2.jpg").arg(name).arg(size);
            EXPECT_EQ(QImageReader(Runtime(rel)).size(), QSize(size, size)) << rel.toStdString();
        }
    EXPECT_EQ(QImageReader(Runtime("bitmaps/MoonTextureMirror.jpg")).size(), QSize(2048, 1024));
    EXPECT_EQ(QImageReader(Runtime("bitmaps/forms/Main/imgMoonOriginal.png")).size(), QSize(250, 250));

    QFile facts(Runtime("Data/MoonFacts.rec"));
    ASSERT_TRUE(facts.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(facts.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_GE(lines.size(), 40);
    for (const QString& l : lines) {
        const QString fact = DescrambleText(l, 32);
        EXPECT_NE(fact, kScrambleErrorMarker) << l.toStdString();
        EXPECT_GT(fact.size(), 20);
    }
    EXPECT_TRUE(QFile::exists(Runtime("Docs/orbelline.htm")));
    EXPECT_FALSE(QImageReader(Runtime("OrbellinePro.ico")).read().isNull());
}

}  // namespace
