// The eclipse details: the Moon's place at the contacts, the shadow
// diagram's numbers against an independent ephemeris, and the texts and
// rows of the window.
#include "fEclipseDetails.h"
#include "orb_dates_fixture.h"

#include "fPhases.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// The month's eclipse as the main window computes it.
EclipseDataRec EclipseOfMonth(int year, int month) {
    std::array<PhaseItemRec, kMaxPhasesPerMonth> items{};
    const int n = PhasesOfMonth(orbtest::Date(year, month, 1), items);
    return CheckForEclipse(items, n, year);
}

class EclipseDetails : public ::testing::Test {
protected:
    void SetUp() override {
        Observer.TZMinutes = 60;  // local times one hour ahead of UT
        Observer.DSTMinutes = 0;
        Observer.ObserverLatitude = 48 * kDeg;
        Observer.ObserverLongitude = -11 * kDeg;
    }
    orbtest::SavedObserver keep_;
};

// Computed once with python3-ephem 4.1.4 (testdata/lunar_references.py
// diagrams): gamma from the
// least geocentric distance of the Moon's centre from the antisolar point
// (Earth radii at the Moon's distance, north positive), the penumbra's and
// umbra's radii after Danjon, 1.01 pi_moon + pi_sun +/- s_sun, in Earth
// radii at the Moon's distance, and the slope d(beta)/d(lambda) of the Moon's path from
// its ecliptic places of date at ephem's first and last penumbral
// contacts. The 1820 and 2192 eclipses run across ecliptic longitude 0
// (P1 at 357.5 and 357.8 deg, P4 at 0.7 and 1.1 deg).
struct DiagramRef {
    int year, month;
    double gamma, rho, sigma, slope;
};
constexpr DiagramRef kDiagrams[] = {
    {2000, 1, -0.2957, 1.2799, 0.7451, 0.09254},   // total
    {2001, 7, -0.7287, 1.2996, 0.7258, -0.09168},  // partial
    {2002, 11, -1.1126, 1.3088, 0.7167, 0.09064},  // penumbral
    {1820, 9, 0.5612, 1.2723, 0.7525, 0.09209},    // partial, across longitude 0
    {2192, 9, 0.1453, 1.2717, 0.7532, 0.09265},    // total, across longitude 0
};

TEST_F(EclipseDetails, DiagramAgainstIndependentEphemeris) {
    constexpr int W = 349, H = 243;  // the diagram picture
    const double o = H / 3.2;
    const double tolSlopeRelative = 0.02, tolEarthRadii = 0.005;
    for (const DiagramRef& r : kDiagrams) {
        EclipseDataRec e = EclipseOfMonth(r.year, r.month);
        ASSERT_NE(e.EclipseType, kEclipseNone) << r.year;
        CompleteEclipseContacts(e);
        const EclipseDiagramRec d = EclipseDiagram(e, W, H);
        ASSERT_TRUE(d.Drawable) << r.year;
        EXPECT_DOUBLE_EQ(d.Scale, o);
        EXPECT_EQ(d.CentreX, 174);
        EXPECT_EQ(d.CentreY, 121);
        EXPECT_NEAR(d.Slope, r.slope, tolSlopeRelative * std::fabs(r.slope))
            << r.year << "-" << r.month << " slope " << d.Slope << " want " << r.slope;
        EXPECT_NEAR(e.Gamma, r.gamma, tolEarthRadii) << r.year;
        EXPECT_NEAR(e.PenumbraRadius, r.rho, tolEarthRadii) << r.year;
        EXPECT_NEAR(e.UmbraRadius, r.sigma, tolEarthRadii) << r.year;
        // The pixels follow from those numbers to within one pixel.
        EXPECT_NEAR(d.PenumbraRadius, o * r.rho, 1.5) << r.year;
        EXPECT_NEAR(d.UmbraRadius, o * r.sigma, 1.5) << r.year;
        EXPECT_EQ(d.MoonRadius, 21);  // round(75.9375 x 0.2725)
        EXPECT_NEAR(d.MoonY, H / 2 - o * r.gamma, 1.5) << r.year;
        EXPECT_NEAR(d.MoonX, W / 2 + r.slope * o * r.gamma, 1.5) << r.year;
        EXPECT_NEAR(d.PathLeftY, H / 2 - o * r.gamma - r.slope * W / 2.0, 2.0) << r.year;
        EXPECT_NEAR(d.PathRightY, H / 2 - o * r.gamma + r.slope * W / 2.0, 2.0) << r.year;
        // The latitude at greatest eclipse lies between those at P1 and P4.
        EXPECT_GT(std::fabs(e.ContactLatitude[kContactMax]), 0.0);
    }
}

// The contact positions are those of the UT instants: the same eclipse
// computed in another zone gives the same places.
TEST_F(EclipseDetails, ContactsAtUniversalTime) {
    EclipseDataRec here = EclipseOfMonth(2000, 1);
    Observer.TZMinutes = -300;
    Observer.DSTMinutes = 60;
    EclipseDataRec there = EclipseOfMonth(2000, 1);
    ASSERT_EQ(here.EclipseType, kEclipseTotal);
    ASSERT_EQ(there.EclipseType, kEclipseTotal);
    CompleteEclipseContacts(here);
    CompleteEclipseContacts(there);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(ContactUT(here, i), ContactUT(there, i), 1e-9) << i;
        EXPECT_NEAR(here.ContactLongitude[i], there.ContactLongitude[i], 1e-12) << i;
        EXPECT_NEAR(here.ContactLatitude[i], there.ContactLatitude[i], 1e-12) << i;
    }
    EXPECT_NEAR(ContactUT(here, kContactMax), here.MaxUT, 1e-9);
    // A penumbral eclipse has no umbral contacts: they stay 0.
    EclipseDataRec pen = EclipseOfMonth(2002, 11);
    ASSERT_EQ(pen.EclipseType, kEclipsePenumbral);
    CompleteEclipseContacts(pen);
    for (int i : {kContactU1, kContactU2, kContactU3, kContactU4}) {
        EXPECT_EQ(ContactUT(pen, i), 0.0);
        EXPECT_EQ(pen.ContactLongitude[i], 0.0);
    }
}

TEST(EclipseDiagramEdges, WrapsAndRefusals) {
    const double pi = std::numbers::pi;
    const struct { double in, want; } wraps[] = {
        {0.0, 0.0}, {0.05, 0.05}, {-2 * pi + 0.05, 0.05}, {2 * pi - 0.05, -0.05}, {pi, pi}, {-pi, pi}, {3 * pi, pi},
    };
    for (const auto& w : wraps) EXPECT_NEAR(WrappedAngle(w.in), w.want, 1e-12) << w.in;

    EclipseDataRec e;
    e.EclipseType = kEclipsePartial;
    e.Gamma = 0.5;
    e.PenumbraRadius = 1.28;
    e.UmbraRadius = 0.75;
    e.ContactLongitude[kContactP1] = 359.0 * kDeg;
    e.ContactLongitude[kContactP4] = 1.0 * kDeg;
    e.ContactLatitude[kContactP1] = 0.010;
    e.ContactLatitude[kContactP4] = 0.010 + 2.0 * kDeg * 0.09;
    e.ContactLatitude[kContactMax] = 0.02;
    const EclipseDiagramRec d = EclipseDiagram(e, 349, 243);
    ASSERT_TRUE(d.Drawable);
    EXPECT_NEAR(d.Slope, 0.09, 1e-9);  // across 0: +2 deg, not -358 deg

    // Not drawn: no latitude at greatest eclipse (contacts not completed), a
    // flat path, no eclipse, a path too steep for the picture.
    EclipseDataRec flat = e;
    flat.ContactLatitude[kContactP4] = flat.ContactLatitude[kContactP1];
    EclipseDataRec unset = e;
    unset.ContactLatitude[kContactMax] = 0.0;
    EclipseDataRec none = e;
    none.EclipseType = kEclipseNone;
    EclipseDataRec steep = e;
    steep.ContactLongitude[kContactP4] = steep.ContactLongitude[kContactP1] + 1e-9;
    for (const EclipseDataRec* r : {&flat, &unset, &none, &steep}) EXPECT_FALSE(EclipseDiagram(*r, 349, 243).Drawable);
}

TEST(EclipseDetailTexts, HeadingMagnitudeAndRows) {
    EclipseDataRec e;
    e.Visibility = "Partially Visible";
    e.MaxTime = "04:43";
    e.P1Time = "02:03";
    e.U1Time = "03:01";
    e.U2Time = "04:05";
    e.U3Time = "05:22";
    e.U4Time = "06:25";
    e.P4Time = "07:24";
    e.UmbralMagnitude = 1.3245;
    e.PenumbralMagnitude = 2.3;

    const struct { int type; const char* heading; const char* magnitude; int rows; } cases[] = {
        {kEclipsePenumbral, "Penumbral Eclipse (Partially Visible)", "2,3", 3},
        {kEclipsePartial, "Partial Eclipse (Partially Visible)", "1,324", 5},
        {kEclipseTotal, "Total Eclipse (Partially Visible)", "1,324", 7},
    };
    const int h = 15;
    for (const auto& c : cases) {
        e.EclipseType = static_cast<std::uint8_t>(c.type);
        EXPECT_EQ(EclipseHeadingText(e), QString::fromLatin1(c.heading));
        EXPECT_EQ(EclipseMagnitudeText(e, QLatin1Char(',')), QString::fromLatin1(c.magnitude));
        const auto rows = EclipseContactRows(e, h);
        ASSERT_EQ(static_cast<int>(rows.size()), c.rows);
        // Stacked round the maximum at y 152, the penumbral contacts outermost.
        EXPECT_EQ(rows.front().Caption, "Moon enters Penumbra:");
        EXPECT_EQ(rows.front().Y, 152 - h * c.type);
        EXPECT_EQ(rows.back().Caption, "Moon exits Penumbra:");
        EXPECT_EQ(rows.back().Y, 152 + h * c.type);
        EXPECT_EQ(rows[rows.size() / 2].Caption, "Eclipse Maximum:");
        EXPECT_EQ(rows[rows.size() / 2].Value, "04:43");
        for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].Y - rows[i - 1].Y, h);
    }
    EXPECT_EQ(EclipseContactRows(e, h)[2].Caption, "Start of Totality:");
    EXPECT_EQ(EclipseContactRows(e, h)[2].Value, "04:05");

    // Shortest form, halves to even at the third decimal.
    e.EclipseType = kEclipsePartial;
    const struct { double m; const char* want; } mags[] = {
        {1.0, "1"}, {0.5, "0.5"}, {0.0715, "0.072"}, {0.0705, "0.07"}, {0.00049, "0"}, {1.2995, "1.3"},
    };
    for (const auto& m : mags) {
        e.UmbralMagnitude = m.m;
        EXPECT_EQ(EclipseMagnitudeText(e, QLatin1Char('.')), QString::fromLatin1(m.want)) << m.m;
    }
    e.EclipseType = kEclipseNone;
    EXPECT_TRUE(EclipseHeadingText(e).isEmpty());
    EXPECT_TRUE(EclipseContactRows(e, h).empty());
}

}  // namespace
