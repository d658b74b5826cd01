// The classic explorer's readers of the feature data files: terminator band,
// feature under a point, marking by name, labels, and the cache that reads
// a set again only when its file changes.
#include "fExplorerSets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

DmsTextRec Angle(double signedDegrees, bool latitude, int seconds = 0) {
    const double a = std::fabs(signedDegrees);
    const int d = static_cast<int>(std::trunc(a));
    const int m = static_cast<int>(std::nearbyint((a - d) * 60.0));
    DmsTextRec t;
    t.Sign = latitude ? (signedDegrees < 0 ? "S" : "N") : (signedDegrees < 0 ? "W" : "E");
    t.Degrees = std::to_string(d);
    t.Minutes = std::to_string(m);
    t.Seconds = std::to_string(seconds);
    return t;
}

FeatureFileRec Feature(const char* name, double lat, double lon, double diameterKm, int lonSeconds = 0) {
    FeatureFileRec r;
    r.Name = name;
    r.Latitude = Angle(lat, true);
    r.Longitude = Angle(lon, false, lonSeconds);
    r.Diameter = diameterKm;
    return r;
}

class ExplorerSetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath(QStringLiteral("Data")));
    }
    void Write(const char* set, const std::vector<FeatureFileRec>& records) {
        ASSERT_EQ(WriteFeatureFile(dir.path(), QString::fromLatin1(set), records), QString());
    }
    static QStringList Names(const std::vector<SetFeatureRec>& features) {
        QStringList n;
        for (const SetFeatureRec& f : features) n << f.SetName + u'/' + QString::fromUtf8(f.Record.Name.c_str());
        return n;
    }
    QTemporaryDir dir;
    // The explorer's set list: its first item, the sets, its last item.
    const QStringList setList = {QStringLiteral("Terminator Features"), QStringLiteral("Craters"),
                                 QStringLiteral("Lunar 100"), QStringLiteral("Feature Identified")};
};

TEST_F(ExplorerSetsTest, TerminatorBandInSetAndFileOrder) {
    // T = 10 degrees, L = 2 degrees: a feature is on the terminator when its
    // box around longitude - L holds 10. r(30 km) = 0.4945 and r(40 km) =
    // 0.6593 degrees.
    Write("Craters", {Feature("Edge", 0, 12, 0), Feature("Short", 5, 12.5, 30), Feature("Wide", -5, 12.5, 40),
                      Feature("SecondsIgnored", 1, 12, 0, 50), Feature("West", 2, -8, 0)});
    Write("Lunar 100", {Feature("001 Moon", 0, 12, 3476), Feature("002 Earthshine", 0, 12, 3476),
                        Feature("003 Mare Crisium", 17, 12, 500)});
    // The first and last entries are never searched, even when a file has their name.
    Write("Terminator Features", {Feature("Stray", 0, 12, 0)});
    FeatureSetCache sets(dir.path());
    EXPECT_EQ(SearchedSets(setList), (QStringList{QStringLiteral("Craters"), QStringLiteral("Lunar 100")}));
    EXPECT_EQ(Names(TerminatorFeatures(sets, SearchedSets(setList), 10.0, 2.0)),
              (QStringList{QStringLiteral("Craters/Edge"), QStringLiteral("Craters/Wide"),
                           QStringLiteral("Craters/SecondsIgnored"), QStringLiteral("Lunar 100/003 Mare Crisium")}));
    // West is negative: -8 + 18 = 10.
    EXPECT_EQ(Names(TerminatorFeatures(sets, {QStringLiteral("Craters")}, 10.0, -18.0)),
              QStringList{QStringLiteral("Craters/West")});
    EXPECT_NEAR(FeatureRadiusDegrees(30), 15.0 * 360.0 / 10920.0, 1e-15);
}

TEST_F(ExplorerSetsTest, TerminatorGridCarriesTheSetName) {
    Write("Craters", {Feature("Plato", 51.6, -9.4, 101)});
    FeatureSetCache sets(dir.path());
    TStringGrid grid(1, 1);
    FillSetFeatureGrid(grid, TerminatorFeatures(sets, {QStringLiteral("Craters")}, -7.4, -2.0));
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 0), QStringLiteral("Plato"));
    EXPECT_EQ(grid.Cell(4, 0), QStringLiteral("N"));
    EXPECT_EQ(grid.Cell(8, 0), QStringLiteral("W"));
    EXPECT_EQ(grid.Cell(11, 0), QStringLiteral("Craters"));
    EXPECT_TRUE(grid.Cell(0, 1).isEmpty());
    EXPECT_TRUE(grid.Cell(11, 1).isEmpty());
    FillSetFeatureGrid(grid, {});
    EXPECT_EQ(grid.RowCount(), 1);
}

TEST_F(ExplorerSetsTest, PointFindsTheSmallestCoveringFeatureFirstAmongEquals) {
    Write("Craters", {Feature("Big", 10, 20, 300), Feature("Small", 10.5, 20, 60), Feature("SmallToo", 10.5, 20.25, 60)});
    Write("Lunar 100", {Feature("004 Same Size Later", 10.5, 20, 60)});
    FeatureSetCache sets(dir.path());
    const QStringList searched = SearchedSets(setList);
    auto hit = FeatureAtPoint(sets, searched, 10.5, 20.1);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Record.Name.str(), "Small");
    // Only the big one covers a point 4 degrees away from the small ones.
    hit = FeatureAtPoint(sets, searched, 13.0, 22.0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Record.Name.str(), "Big");
    // The box's bound belongs to it.
    const double r = FeatureRadiusDegrees(300);
    hit = FeatureAtPoint(sets, searched, 10.0 + r, 20.0 - r);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Record.Name.str(), "Big");
    EXPECT_FALSE(FeatureAtPoint(sets, searched, 10.0 + r + 1e-9, 20.0));
    EXPECT_FALSE(FeatureAtPoint(sets, searched, -40.0, 100.0));
}

TEST_F(ExplorerSetsTest, MarkingTakesTheExactName) {
    Write("Craters", {Feature("Plato", 51.6, -9.4, 101), Feature("plato", 0, 0, 1), Feature("Plato A", 1, 1, 1),
                      Feature("Plato", -10, 10, 5)});
    FeatureSetCache sets(dir.path());
    const auto marked = FeaturesNamed(sets, QStringLiteral("Craters"), QStringLiteral("Plato"));
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_DOUBLE_EQ(marked[0].Diameter, 101);
    EXPECT_DOUBLE_EQ(marked[1].Diameter, 5);
    EXPECT_TRUE(FeaturesNamed(sets, QStringLiteral("Mare"), QStringLiteral("Plato")).empty());
}

TEST_F(ExplorerSetsTest, LabelsFollowTheFlagsTheSideAndTheSize) {
    // View 347 pixels wide, focal length 10: a feature of D km is D / 100
    // pixels, so 1900 km clears a threshold of 18 pixels and 1700 km does not.
    Write("Craters", {Feature("Near", 0, 80, 1900), Feature("Limb", 0, 95, 1900), Feature("Tiny", 0, 0, 1700),
                      Feature("Pole", 89, 10, 1900)});
    Write("Lunar 100", {Feature("005 Listed", 0, 10, 5000)});
    FeatureSetCache sets(dir.path());
    LabelViewRec view;
    view.L = 5.0;
    view.B = -2.0;
    view.ViewWidth = 347;
    view.FocalLength = 10.0;
    view.PixelThreshold = 18;
    const auto onlyFirst = [](int flag) { return flag == 0; };
    // |95 - 5| = 90 is still the near side; |89 - (-2)| = 91 is out of reach.
    EXPECT_EQ(Names(LabelledFeatures(sets, setList, onlyFirst, view)),
              (QStringList{QStringLiteral("Craters/Near"), QStringLiteral("Craters/Limb")}));
    view.NearSide = false;
    EXPECT_EQ(Names(LabelledFeatures(sets, setList, onlyFirst, view)), QStringList{QStringLiteral("Craters/Limb")});
    view.NearSide = true;
    EXPECT_EQ(Names(LabelledFeatures(sets, setList, [](int flag) { return flag == 1; }, view)),
              QStringList{QStringLiteral("Lunar 100/005 Listed")});
    EXPECT_TRUE(LabelledFeatures(sets, setList, [](int) { return false; }, view).empty());
    // Doubling the focal length halves the smallest labelled diameter.
    view.FocalLength = 20.0;
    EXPECT_TRUE(Names(LabelledFeatures(sets, setList, onlyFirst, view)).contains(QStringLiteral("Craters/Tiny")));
    view.ViewWidth = 0;  // no view yet: no labels, no division
    EXPECT_TRUE(LabelledFeatures(sets, setList, onlyFirst, view).empty());
}

TEST_F(ExplorerSetsTest, CacheReadsASetAgainOnlyWhenItsFileChanges) {
    Write("Craters", {Feature("Plato", 51.6, -9.4, 101)});
    FeatureSetCache sets(dir.path());
    EXPECT_EQ(sets.Load(QStringLiteral("Craters")).Contents.Records.size(), 1u);
    EXPECT_EQ(sets.Load(QStringLiteral("Craters")).Contents.Records.size(), 1u);
    EXPECT_EQ(sets.Readings(), 1);
    Write("Craters", {Feature("Plato", 51.6, -9.4, 101), Feature("Archimedes", 29.7, -4.0, 81)});
    EXPECT_EQ(sets.Load(QStringLiteral("Craters")).Contents.Records.size(), 2u);
    EXPECT_EQ(sets.Readings(), 2);
    // A missing set is empty and says nothing; a damaged one is read as far
    // as it is sound and reported once.
    EXPECT_TRUE(sets.Load(QStringLiteral("Mare")).Contents.Records.empty());
    EXPECT_TRUE(sets.TakeProblems().isEmpty());
    {
        QFile f(dir.filePath(QStringLiteral("Data/Craters.dat")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("cut short");
    }
    EXPECT_EQ(sets.Load(QStringLiteral("Craters")).Contents.Records.size(), 2u);
    EXPECT_EQ(sets.Load(QStringLiteral("Craters")).Contents.Records.size(), 2u);
    const QStringList problems = sets.TakeProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("Craters"))) << problems[0].toStdString();
    EXPECT_TRUE(sets.TakeProblems().isEmpty());
}

}  // namespace
