// The Moon view: the optics cycle and its texture, the flat picture's
// shading and flips, and the lit limb of the globe for both hemispheres.
#include "fMoonView.h"

#include <gtest/gtest.h>

#include <QColor>

namespace {

TEST(Optics, CycleAndFlags) {
    const struct {
        int from;
        bool gl;
        int to;
        bool inverted, mirrored;
        MoonTextureKind texture;
    } cases[] = {
        {0, false, 1, true, false, MoonTextureKind::Normal},   {1, false, 2, true, true, MoonTextureKind::Mirrored},
        {2, false, 3, false, true, MoonTextureKind::Mirrored}, {3, false, 0, false, false, MoonTextureKind::Normal},
        {0, true, 1, true, true, MoonTextureKind::Normal},     {1, true, 2, true, false, MoonTextureKind::Mirrored},
        {2, true, 3, false, true, MoonTextureKind::Mirrored},  {3, true, 0, false, false, MoonTextureKind::Normal},
    };
    for (const auto& c : cases) {
        const OpticsViewRec v = NextOptics(c.from, c.gl);
        SCOPED_TRACE(::testing::Message() << "from " << c.from << (c.gl ? " globe" : " flat"));
        EXPECT_EQ(v.State, c.to);
        EXPECT_EQ(v.ViewInverted, c.inverted);
        EXPECT_EQ(v.ViewMirrored, c.mirrored);
        EXPECT_EQ(v.Texture, c.texture);
    }
    // Four steps come back to the start.
    int s = 2;
    for (int i = 0; i < 4; ++i) s = NextOptics(s, true).State;
    EXPECT_EQ(s, 2);
}

TEST(Optics, StoredSetupOneStepBehindArrivesWithItsTexture) {
    for (int stored = -5; stored <= 6; ++stored) {
        const int behind = OpticalSetupFromIndex((stored + 3) % 4);
        const OpticsViewRec v = NextOptics(behind, true);
        EXPECT_EQ(v.State, OpticalSetupFromIndex(stored)) << stored;
        EXPECT_EQ(v.Texture, TextureForOptics(OpticalSetupFromIndex(stored))) << stored;
        EXPECT_GE(v.State, 0);
        EXPECT_LE(v.State, 3);
    }
    EXPECT_STREQ(MoonTextureFileName(TextureForOptics(kOpticsStarDiagonal)), "MoonTextureMirror.jpg");
    EXPECT_STREQ(MoonTextureFileName(TextureForOptics(kOpticsBinoculars)), "MoonTexture.jpg");
}

TEST(Optics, TheRenderersTextureAlwaysFollowsTheState) {
    int loads = 0;
    MoonViewRenderer r([&loads](MoonTextureKind) {
        ++loads;
        QImage map(32, 16, QImage::Format_RGB32);
        map.fill(QColor(200, 200, 200));
        return map;
    });
    MoonViewInputRec in;
    in.Moon.PhaseAngle = 60;
    in.LastPhaseAngle = 61;
    double last = 0;
    // Any order of states, including jumps that skip the steps at which a
    // texture would have been loaded.
    for (int state : {0, 1, 2, 3, 0, 2, 0, 3, 1, 1, 3}) {
        in.OpticsState = state;
        r.Render(in, last);
        EXPECT_EQ(r.LoadedTexture(), TextureForOptics(state)) << state;
        EXPECT_EQ(last, 60.0);
    }
    EXPECT_EQ(loads, r.TextureLoads());
}

TEST(Picture2D, FlipsByOpticsAndHemisphere) {
    const struct {
        int state;
        bool south;
        bool turned, mirrored;
    } cases[] = {
        {0, false, false, false}, {1, false, true, false}, {2, false, true, true}, {3, false, false, true},
        {0, true, true, false},   {1, true, false, false}, {2, true, false, true}, {3, true, true, true},
    };
    for (const auto& c : cases) {
        const PictureFlipRec f = Picture2DFlip(OpticsView(c.state, false), c.south);
        EXPECT_EQ(f.Turned, c.turned) << c.state << " south " << c.south;
        EXPECT_EQ(f.Mirrored, c.mirrored) << c.state << " south " << c.south;
    }
    // The flip itself: a marked corner goes where it should.
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(Qt::black);
    pic.setPixel(0, 0, qRgb(255, 0, 0));
    EXPECT_EQ(FlipPicture2D(pic, {true, false}).pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(FlipPicture2D(pic, {false, true}).pixel(3, 0), qRgb(255, 0, 0));
    EXPECT_EQ(FlipPicture2D(pic, {true, true}).pixel(0, 3), qRgb(255, 0, 0));
}

TEST(Picture2D, ShadingWidths) {
    const struct {
        double illumination;
        int w;
    } cases[] = {{50, 0}, {0, -107}, {100, 106}, {75, 53}, {25, -53}, {99.9, 106}, {0.5, -105}};
    for (const auto& c : cases) {
        const Terminator2DRec g = Terminator2DGeometry(250, 250, c.illumination, 10);
        EXPECT_EQ(g.W, c.w) << c.illumination;
        EXPECT_EQ(g.Cx, 125);
        EXPECT_EQ(g.Y0, 20);
        EXPECT_TRUE(g.Waxing);
    }
    EXPECT_FALSE(Terminator2DGeometry(250, 250, 50, 50).Waxing);
    EXPECT_TRUE(Terminator2DGeometry(250, 250, 50, 49.99).Waxing);
    // Odd sizes round halves to even.
    EXPECT_EQ(Terminator2DGeometry(251, 251, 50, 10).Cx, 126);  // 125.5 -> 126
    EXPECT_EQ(Terminator2DGeometry(249, 249, 50, 10).Y0, 20);   // 19.5 -> 20
    EXPECT_EQ(Terminator2DGeometry(253, 253, 50, 10).Cx, 126);  // 126.5 -> 126
}

QImage White() {
    QImage img(250, 250, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

bool Dark(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(70, 70, 70); }

TEST(Picture2D, DarkSideOfTheShadedPicture) {
    MoonDataRec m;
    m.LibrationDirection = 180;  // dot at the bottom, away from the samples
    const int cy = 20 + 106;     // middle row of the disc
    const struct {
        const char* name;
        double illumination, percent;
        int x;
        bool dark;
    } cases[] = {
        // Half lit while waxing: the left half dark, a line at the centre.
        {"first quarter, left", 50, 25, 125 - 60, true},
        {"first quarter, centre", 50, 25, 125, true},
        {"first quarter, right", 50, 25, 125 + 60, false},
        // Waning half: the right half dark.
        {"last quarter, left", 50, 75, 125 - 60, false},
        {"last quarter, right", 50, 75, 125 + 60, true},
        // Gibbous waxing (75 %): dark only beyond the terminator at 53.
        {"gibbous, near limb", 75, 30, 125 - 90, true},
        {"gibbous, inside terminator", 75, 30, 125 - 30, false},
        // Crescent (25 %): the left half and the right side out to 53.
        {"crescent, left", 25, 10, 125 - 30, true},
        {"crescent, right inside", 25, 10, 125 + 30, true},
        {"crescent, right limb", 25, 10, 125 + 90, false},
        // New: everything dark but a thin edge.
        {"new, right", 0, 1, 125 + 100, true},
    };
    for (const auto& c : cases) {
        m.Illumination = c.illumination;
        const QImage img = DrawTerminator2D(White(), m, c.percent);
        EXPECT_EQ(Dark(img, c.x, cy), c.dark) << c.name;
        // Outside the disc nothing changes.
        EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255)) << c.name;
    }
}

TEST(Picture2D, MirrorImageFlipsInPlace) {
    // A 3 x 2 picture with one marked corner: where the mark ends up.
    const struct {
        bool horizontal, vertical;
        QPoint mark;
    } cases[] = {{false, false, {0, 0}}, {true, false, {2, 0}}, {false, true, {0, 1}}, {true, true, {2, 1}}};
    for (const auto& c : cases) {
        QImage img(3, 2, QImage::Format_RGB32);
        img.fill(Qt::black);
        img.setPixel(0, 0, qRgb(255, 0, 0));
        MirrorImage(img, c.horizontal, c.vertical);
        EXPECT_EQ(img.size(), QSize(3, 2));
        EXPECT_EQ(img.pixel(c.mark), qRgb(255, 0, 0)) << "horizontal " << c.horizontal << " vertical " << c.vertical;
    }
}

TEST(Picture2D, LibrationDot) {
    EXPECT_EQ(LibrationDot2D(250, 250, 0), QPoint(125, 9));     // north: up
    EXPECT_EQ(LibrationDot2D(250, 250, 90), QPoint(9, 125));    // east: left
    EXPECT_EQ(LibrationDot2D(250, 250, 180), QPoint(125, 241));
    MoonDataRec m;
    m.Illumination = 100;
    m.LibrationDirection = 90;
    const QImage img = DrawTerminator2D(White(), m, 50);
    EXPECT_EQ(img.pixel(9, 125), qRgb(255, 255, 0));
}

// ---------------------------------------------------------------------------
// The globe

double Brightness(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)); }

TEST(Globe, LitLimbAtTheQuartersForBothHemispheres) {
    MoonViewRenderer r([](MoonTextureKind) {
        QImage map(64, 32, QImage::Format_RGB32);
        map.fill(QColor(200, 200, 200));
        return map;
    });
    const struct {
        const char* name;
        double last;  // previous phase angle: above 90 while waxing
        int optics;
        bool south;
        bool rightLit;
    } cases[] = {
        {"first quarter, north", 91, kOpticsBinoculars, false, true},
        {"first quarter, south", 91, kOpticsBinoculars, true, false},
        {"last quarter, north", 89, kOpticsBinoculars, false, false},
        {"last quarter, south", 89, kOpticsBinoculars, true, true},
        {"first quarter, north, telescope", 91, kOpticsTelescope, false, false},
        {"first quarter, north, star diagonal", 91, kOpticsStarDiagonal, false, true},
        {"first quarter, north, refractor with diagonal", 91, kOpticsRefractorWithDiagonal, false, false},
        {"first quarter, south, telescope", 91, kOpticsTelescope, true, true},
    };
    for (const auto& c : cases) {
        MoonViewInputRec in;
        in.Moon.PhaseAngle = 90;
        in.Moon.Illumination = 50;
        in.Moon.LibrationDirection = 0;
        in.LastPhaseAngle = c.last;
        in.OpticsState = c.optics;
        in.Southern = c.south;
        double last = 0;
        const QImage img = r.Render(in, last);
        ASSERT_EQ(img.size(), QSize(250, 250));
        const double right = Brightness(img, 125 + 70, 125), left = Brightness(img, 125 - 70, 125);
        if (c.rightLit) {
            EXPECT_GT(right, 100) << c.name;
            EXPECT_LT(left, 10) << c.name;
        } else {
            EXPECT_GT(left, 100) << c.name;
            EXPECT_LT(right, 10) << c.name;
        }
        EXPECT_LT(Brightness(img, 3, 3), 1) << c.name;  // black outside the disc
    }
}

TEST(Globe, SunlitSideAtFullBrightnessUpToTheTerminator) {
    // The light is 20 times full strength: a point of the lit side shows the
    // texture's own brightness unless the Sun stands within asin(1/20), about
    // 2.9 degrees, of its horizon. Uniform map of grey 200; first quarter.
    MoonViewRenderer r([](MoonTextureKind) {
        QImage map(64, 32, QImage::Format_RGB32);
        map.fill(QColor(200, 200, 200));
        return map;
    });
    MoonViewInputRec in;
    in.Moon.PhaseAngle = 90;
    in.Moon.LibrationDirection = 180;
    in.LastPhaseAngle = 91;  // waxing: lit on the right
    double last = 0;
    const QImage img = r.Render(in, last);
    const double tolGrey = 2;
    // Columns right of the centre; the Sun's altitude there is asin(dx / 106.5).
    for (const int dx : {10, 30, 60, 100}) {
        const double got = qGray(img.pixel(125 + dx, 125));
        EXPECT_NEAR(got, 200, tolGrey) << "column +" << dx << " expected 200 got " << got;
    }
    EXPECT_LT(qGray(img.pixel(125 - 10, 125)), 10);  // the dark side stays dark
}

TEST(Globe, SamePhaseAngleTwiceKeepsTheLitSide) {
    // Without an earlier drawing: straight from the viewer.
    const LightDirectionRec l = MoonLightDirection(90, 90);
    EXPECT_EQ(l.X, 0.0);
    EXPECT_EQ(l.Z, 1.0);
    // With one: its side.
    EXPECT_NEAR(MoonLightDirection(90, 90, 1).X, 1.0, 1e-12);
    EXPECT_NEAR(MoonLightDirection(90, 90, -1).X, -1.0, 1e-12);
    // A redraw at the same instant (an optics click between two ticks) keeps
    // a first quarter lit on the right instead of showing a full disc.
    MoonViewRenderer r([](MoonTextureKind) {
        QImage map(64, 32, QImage::Format_RGB32);
        map.fill(QColor(200, 200, 200));
        return map;
    });
    MoonViewInputRec in;
    in.Moon.PhaseAngle = 90;
    in.Moon.LibrationDirection = 180;
    in.LastPhaseAngle = 90.01;
    double last = 0;
    r.Render(in, last);
    in.LastPhaseAngle = last;  // 90: the same phase angle again
    const QImage again = r.Render(in, last);
    EXPECT_GT(qGray(again.pixel(125 + 70, 125)), 100);
    EXPECT_LT(qGray(again.pixel(125 - 70, 125)), 10);
    // The first drawing of a renderer at an unchanged phase angle: the side
    // of the bright limb (position angle 270 waxing, 90 waning).
    for (const double limb : {270.0, 90.0}) {
        MoonViewRenderer fresh([](MoonTextureKind) {
            QImage map(64, 32, QImage::Format_RGB32);
            map.fill(QColor(200, 200, 200));
            return map;
        });
        in.Moon.BrightLimbAngle = limb;
        in.LastPhaseAngle = 90;
        const QImage first = fresh.Render(in, last);
        const bool rightLit = limb > 180;
        EXPECT_EQ(qGray(first.pixel(125 + 70, 125)) > 100, rightLit) << limb;
        EXPECT_EQ(qGray(first.pixel(125 - 70, 125)) > 100, !rightLit) << limb;
    }
    const LightDirectionRec waxing = MoonLightDirection(90, 100);
    EXPECT_NEAR(waxing.X, 1.0, 1e-12);
    const LightDirectionRec waning = MoonLightDirection(90, 80);
    EXPECT_NEAR(waning.X, -1.0, 1e-12);
}

// The side the Moon's waxing or waning gives wins over a previous drawing
// made at another time (the shown time set back by hours while waxing gives
// a larger phase angle than the drawing before it).
TEST(Globe, KnownWaxingSideWinsOverThePreviousDrawing) {
    EXPECT_EQ(MoonWaxingSide(49.9), 1);
    EXPECT_EQ(MoonWaxingSide(50.0), -1);
    const struct { const char* name; int side; double last; bool rightLit; } cases[] = {
        {"waxing, previous drawing hours later", 1, 80, true},
        {"waning, previous drawing hours earlier", -1, 100, false},
        {"waxing, no previous drawing", 1, 90, true},
    };
    for (const auto& c : cases) {
        MoonViewRenderer r([](MoonTextureKind) {
            QImage map(64, 32, QImage::Format_RGB32);
            map.fill(QColor(200, 200, 200));
            return map;
        });
        MoonViewInputRec in;
        in.Moon.PhaseAngle = 90;
        in.Moon.LibrationDirection = 180;
        in.LastPhaseAngle = c.last;
        in.WaxingSide = c.side;
        double last = 0;
        const QImage img = r.Render(in, last);
        EXPECT_EQ(qGray(img.pixel(125 + 70, 125)) > 100, c.rightLit) << c.name;
        EXPECT_EQ(qGray(img.pixel(125 - 70, 125)) > 100, !c.rightLit) << c.name;
    }
}

TEST(Globe, LibrationDotAndTilt) {
    MoonViewInputRec in;
    in.Moon.LibrationDirection = 90;  // east: left for the naked eye
    const double r = 106.5 * 0.6 / 0.55;
    QPointF p = LibrationDot3D(in);
    EXPECT_NEAR(p.x(), 125 - r, 1e-9);
    EXPECT_NEAR(p.y(), 125, 1e-9);
    in.OpticsState = kOpticsRefractorWithDiagonal;  // mirrored: right
    p = LibrationDot3D(in);
    EXPECT_NEAR(p.x(), 125 + r, 1e-9);
    in.OpticsState = kOpticsTelescope;  // turned: right
    p = LibrationDot3D(in);
    EXPECT_NEAR(p.x(), 125 + r, 1e-9);
    EXPECT_NEAR(p.y(), 125, 1e-9);
    // The camera's turn: none without the parallactic angle, 180 degrees
    // south or inverted (not both), atan(sin q) with it.
    EXPECT_NEAR(CameraTurnDegrees(false, false, false, 40), 0, 1e-12);
    EXPECT_NEAR(std::fabs(CameraTurnDegrees(true, false, false, 40)), 180, 1e-12);
    EXPECT_NEAR(CameraTurnDegrees(true, true, false, 40), 0, 1e-12);
    EXPECT_NEAR(CameraTurnDegrees(false, false, true, 30), -std::atan(0.5) * 180 / M_PI, 1e-9);
}

}  // namespace
