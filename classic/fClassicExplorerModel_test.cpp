// The classic explorer's right-click arithmetic, its measuring chain and the
// photo atlas's search address.
#include "fClassicExplorerModel.h"
#include "fFeatureWindows.h"  // the explorer's feature lists

#include <QUrl>
#include <gtest/gtest.h>

namespace {

TEST(PhotoAtlasSearch, NamesAreEncodedIntoTheQueryOnly) {
    EXPECT_EQ(PhotoArchiveNameSearch(QStringLiteral("Plato")),
              QStringLiteral("https://www.lpi.usra.edu/research/lunar_orbiter/bin/rslt_nam.html?Plato%7C0"));
    EXPECT_EQ(PhotoArchiveNameSearch(QStringLiteral("Mons Rümker")),
              QStringLiteral("https://www.lpi.usra.edu/research/lunar_orbiter/bin/rslt_nam.html?Mons%20R%C3%BCmker%7C0"));
    // Whatever a name holds, the address keeps its scheme, host and path.
    for (const QString name : {QStringLiteral("a/../../x?y=1#z"), QStringLiteral("@evil.example"),
                               QStringLiteral("x&y|z"), QStringLiteral("%7C1"), QStringLiteral("\r\nHost: x")}) {
        const QUrl url(PhotoArchiveNameSearch(name), QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << name.toStdString();
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_EQ(url.host(), QStringLiteral("www.lpi.usra.edu"));
        EXPECT_EQ(url.path(), QStringLiteral("/research/lunar_orbiter/bin/rslt_nam.html"));
        EXPECT_FALSE(url.hasFragment());
        EXPECT_EQ(QUrl::fromPercentEncoding(url.query(QUrl::FullyEncoded).toLatin1()), name + QStringLiteral("|0"));
    }
}

TEST(RightClickCentring, StepsShrinkWithTheZoomAndRoundHalvesToEven) {
    struct Case {
        int pos, size;
        double zoom;
        int across, down;
    };
    const Case cases[] = {
        {250, 500, 0.0, 0, 0},        // the centre stays
        {400, 500, 0.0, 150, 150},    // zoom 0: one pixel, one step
        {400, 500, 1.5, 19, 19},      // 150 / 8 = 18.75
        {100, 500, 1.5, -19, -19},
        {253, 501, 0.0, 2, 3},        // across 253 - 250.5 = 2.5 -> 2; down 253 - 250 = 3
        {12, 0, 0.75, 3, 3},          // 12 / 4.5 = 2.67
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CentreStepAcross(c.pos, c.size, c.zoom), c.across) << c.pos << " " << c.size << " " << c.zoom;
        EXPECT_EQ(CentreStepDown(c.pos, c.size, c.zoom), c.down) << c.pos << " " << c.size << " " << c.zoom;
    }
}

TEST(RightClickMeasuring, ThreeClicksGiveTwoDistancesAndUnknownPointsAddNothing) {
    MeasureChainRec chain;
    const QPointF a(0, 0), b(90, 0), c(90, 45);
    EXPECT_FALSE(chain.Add(a));
    EXPECT_FALSE(chain.Add(std::nullopt));  // off the Moon: nothing
    EXPECT_FALSE(chain.To);
    EXPECT_TRUE(chain.Add(b));
    EXPECT_EQ(*chain.From, a);
    EXPECT_EQ(*chain.To, b);
    EXPECT_TRUE(chain.Add(c));  // measures on from the second point
    EXPECT_EQ(*chain.From, b);
    EXPECT_EQ(*chain.To, c);
    EXPECT_TRUE(chain.Add(std::nullopt));  // still showing the last distance
    EXPECT_EQ(*chain.From, b);
    chain.Reset();
    EXPECT_FALSE(chain.Add(c));
    EXPECT_EQ(*chain.From, c);
    EXPECT_FALSE(chain.To);
}

}  // namespace
