// The feature search's bounds and statement, and its counts on the shipped
// database checked against statements written out in the test.
#include "fFeatureSearchModel.h"

#include "fFeaturePanel.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

QString DatabasePath() { return QString::fromStdString(orbtest::RuntimeDir()) + QStringLiteral("/Data/FeaturesData.dat"); }

}  // namespace

// Each case holds the boxes before the call, the width of the degrees box, the expected bound and
// the boxes as they must read afterwards. Blank groups stay blank, while one filled box is enough
// to fill the other two with zeros.
TEST(SearchBounds, BoxesFilledAndSigned) {
    const struct { SearchBoxesRec in; int width; std::optional<double> value; SearchBoxesRec shown; } cases[] = {
        {{"", "", "", "North"}, 2, std::nullopt, {"", "", "", "North"}},
        {{" ", "", " ", "South"}, 2, std::nullopt, {" ", "", " ", "South"}},
        {{"30", "", "", "South"}, 2, -30.0, {"30", "00", "00", "South"}},
        {{"", "30", "", "North"}, 2, 0.5, {"00", "30", "00", "North"}},
        {{"", "", "36", "East"}, 3, 0.01, {"000", "00", "36", "East"}},
        {{"120", "15", "00", "West"}, 3, -120.25, {"120", "15", "00", "West"}},
    };
    for (const auto& c : cases) {
        // SearchBound writes the zeros into the boxes it is given, so it works on a copy of the
        // case.
        SearchBoxesRec b = c.in;
        const auto v = SearchBound(b, c.width);
        EXPECT_EQ(v.has_value(), c.value.has_value());
        // The tolerance allows for rounding: 36 / 3600 has no exact binary value.
        if (v) EXPECT_NEAR(*v, *c.value, 1e-12);
        EXPECT_EQ(b.Degrees, c.shown.Degrees);
        EXPECT_EQ(b.Minutes, c.shown.Minutes);
        EXPECT_EQ(b.Seconds, c.shown.Seconds);
    }
    EXPECT_EQ(SearchDiameter(QStringLiteral(" 25 ")), 25.0);
    EXPECT_FALSE(SearchDiameter(QStringLiteral("  ")));
    // From greater than To: exchanged.
    FeatureSearchCriteriaRec c;
    c.LatitudeFrom = 10;
    c.LatitudeTo = -10;
    // Only one longitude bound is given, so there is no pair to compare and it must stay in From.
    c.LongitudeFrom = -5;
    OrderSearchBounds(c);
    EXPECT_EQ(*c.LatitudeFrom, -10);
    EXPECT_EQ(*c.LatitudeTo, 10);
    EXPECT_EQ(*c.LongitudeFrom, -5);
    EXPECT_FALSE(c.LongitudeTo);
}

// Every value, the types too, is a bound parameter: what a user types never
// becomes part of the statement.
TEST(SearchStatement, EveryValueBound) {
    FeatureSearchCriteriaRec c;
    // The second type carries a quote and a comment mark, which would end a quoted literal if the
    // type were pasted into the text. It must turn up only among the values.
    c.Types = {QStringLiteral("Craters"), QStringLiteral("x') OR 1=1 --")};
    c.LatitudeFrom = -30;
    c.DiameterTo = 50;
    const SearchStatementRec s = FeatureSearchStatement(c);
    EXPECT_FALSE(s.Sql.contains(QLatin1String("Craters")));
    EXPECT_FALSE(s.Sql.contains(QLatin1String("OR 1=1")));
    EXPECT_TRUE(s.Sql.contains(QLatin1String("featuretype IN (?, ?)")));
    EXPECT_TRUE(s.Sql.endsWith(QLatin1String("ORDER BY name")));
    // Eight of each here: three fixed exclusions, two types, two bounds and the extended flag.
    EXPECT_EQ(s.Sql.count(QLatin1Char('?')), s.Values.size());
    EXPECT_TRUE(s.Values.contains(QStringLiteral("x') OR 1=1 --")));
    // No type ticked: no statement, an empty result.
    c.Types.clear();
    EXPECT_TRUE(FeatureSearchStatement(c).Sql.isEmpty());
}

// Counts on the shipped database for a few sets of bounds, against
// statements written out here.
TEST(SearchCounts, OnTheShippedDatabase) {
    // A missing database fails the test instead of skipping it, and GTEST_FAIL returns before the
    // connection is tried.
    if (!QFileInfo::exists(DatabasePath())) GTEST_FAIL() << "features database missing: " << DatabasePath().toStdString();
    FeaturesConnection conn(DatabasePath());
    ASSERT_TRUE(conn.isOpen());
    const auto types = FeatureTypeList(conn);
    ASSERT_TRUE(types);
    QStringList all = *types;
    all.removeAll(QStringLiteral("R\u00fckl Chart"));
    // Counts with a statement written independently of FeatureSearchStatement, so an error there
    // is not repeated here. The exclusions are spelled out because each case adds only its own
    // conditions. It gives -1 when no query comes back, which no row count can equal.
    auto count = [&conn](const QString& where) {
        auto q = conn.Run(QStringLiteral("SELECT count(*) FROM features WHERE name <> '001 Moon' AND name <> '002 Earthshine'"
                                         " AND featuretype <> 'R\u00fckl Chart' AND ") + where);
        EXPECT_TRUE(q && q->next());
        return q ? q->value(0).toInt() : -1;
    };
    struct Case {
        const char* what;
        QStringList types;
        std::optional<double> latFrom, latTo, longFrom, longTo, diamFrom, diamTo;
        bool extended;
        const char* where;
    };
    // Each where must select the same rows as the optional bounds beside it. The crater case
    // leaves out latitude <= 90, which no latitude exceeds, and 0 = 1 stands for the empty result
    // when no type is ticked.
    const Case cases[] = {
        {"every type, no bound", all, {}, {}, {}, {}, {}, {}, false, "extendeddata = 0"},
        {"the extended set too", all, {}, {}, {}, {}, {}, {}, true, "1 = 1"},
        {"south of 30 S", all, {}, -30.0, {}, {}, {}, {}, false, "extendeddata = 0 AND latitude <= -30"},
        {"10 S to 10 N", all, -10.0, 10.0, {}, {}, {}, {}, false, "extendeddata = 0 AND latitude BETWEEN -10 AND 10"},
        {"craters 20-50 km in the north-west", {QStringLiteral("Craters")}, 0.0, 90.0, -90.0, 0.0, 20.0, 50.0, false,
         "extendeddata = 0 AND featuretype = 'Craters' AND latitude >= 0 AND longitude BETWEEN -90 AND 0"
         " AND diameter BETWEEN 20 AND 50"},
        {"maria and landing sites east of 30 E", {QStringLiteral("Mare"), QStringLiteral("Landing Sites")}, {}, {}, 30.0, {},
         {}, {}, true, "featuretype IN ('Mare', 'Landing Sites') AND longitude >= 30"},
        {"nothing ticked", {}, {}, {}, {}, {}, {}, {}, false, "0 = 1"},
    };
    for (const Case& c : cases) {
        FeatureSearchCriteriaRec r;
        r.Types = c.types;
        r.LatitudeFrom = c.latFrom;
        r.LatitudeTo = c.latTo;
        r.LongitudeFrom = c.longFrom;
        r.LongitudeTo = c.longTo;
        r.DiameterFrom = c.diamFrom;
        r.DiameterTo = c.diamTo;
        r.UseExtendedData = c.extended;
        std::vector<QStringList> rows;
        ASSERT_TRUE(ReadFeatureSearch(conn, r, rows)) << c.what;
        const int expected = count(QString::fromUtf8(c.where));
        EXPECT_EQ(int(rows.size()), expected) << c.what;
        // Two zeros would also agree, so the cases with all types must find more than 50 features.
        if (c.types.size() == all.size()) EXPECT_GT(expected, 50) << c.what;
        // By name.
        for (std::size_t i = 1; i < rows.size(); ++i)
            ASSERT_LE(rows[i - 1][fcName], rows[i][fcName]) << c.what;
    }
}
