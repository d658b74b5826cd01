// The skin manifest's lines, with and without face labels.
#include "SkinGenerator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

TEST(SkinManifest, LabelsAreReadAndBadOnesRefused) {
    QString error;
    const auto entries = ParseSkinManifest(
        "# comment\n"
        "interface/A.jpg|40x30|background|Title\n"
        "interface/B.jpg|40x30|background||2,3,Age:;10,20,Az., Alt.\n",
        &error);
    ASSERT_EQ(entries.size(), 2u) << error.toStdString();
    EXPECT_TRUE(entries[0].labels.empty());
    ASSERT_EQ(entries[1].labels.size(), 2u);
    EXPECT_EQ(entries[1].labels[0].x, 2);
    EXPECT_EQ(entries[1].labels[0].y, 3);
    EXPECT_EQ(entries[1].labels[0].text, "Age:");
    EXPECT_EQ(entries[1].labels[1].text, "Az., Alt.");  // commas after the position stay in the text

    for (const char* bad : {"interface/C.jpg|40x30|background||2,Age:\n", "interface/C.jpg|40x30|background||x,3,Age:\n",
                            "interface/C.jpg|40x30|background||2,3,\n"}) {
        error.clear();
        EXPECT_TRUE(ParseSkinManifest(bad, &error).empty()) << bad;
        EXPECT_TRUE(error.contains("line 1")) << error.toStdString();
    }
}

// A label is drawn on the face: its area differs from the same face without it.
TEST(SkinManifest, LabelsAreDrawnOnTheFace) {
    SkinEntry plain{"interface/A.jpg", 200, 100, "background", "", {}};
    SkinEntry labelled = plain;
    labelled.labels.push_back({20, 60, "Illumination:"});
    const QImage a = DrawSkinPicture(plain), b = DrawSkinPicture(labelled);
    int changed = 0;
    for (int y = 60; y < 76; ++y)
        for (int x = 20; x < 110; ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++changed;
    EXPECT_GT(changed, 50);
}

// Marks: a value box, a pale band, a captioned button and a glyph button,
// each drawn where it stands; a mark without its size or a button without
// its caption is refused.
TEST(SkinManifest, MarksAreReadAndDrawn) {
    QString error;
    const auto entries = ParseSkinManifest(
        "interface/A.jpg|200x100|background||@10,50,40,20,well;@60,50,40,20,field;"
        "@110,50,40,20,button,Go;@160,50,20,20,glyph:ok;5,5,Age:\n",
        &error);
    ASSERT_EQ(entries.size(), 1u) << error.toStdString();
    ASSERT_EQ(entries[0].marks.size(), 4u);
    ASSERT_EQ(entries[0].labels.size(), 1u);
    EXPECT_EQ(entries[0].marks[2].kind, "button");
    EXPECT_EQ(entries[0].marks[2].text, "Go");
    EXPECT_EQ(entries[0].marks[3].kind, "glyph:ok");
    const QImage img = DrawSkinPicture(entries[0]);
    EXPECT_EQ(img.pixel(30, 60), qRgb(0, 0, 0));          // inside the value box
    EXPECT_GT(qGray(img.pixel(80, 60)), 200);              // the pale band
    for (const char* bad : {"interface/C.jpg|40x30|background||@1,2,3,button\n",
                            "interface/C.jpg|40x30|background||@1,2,3,4,button\n",
                            "interface/C.jpg|40x30|background||@1,2,0,4,well\n",
                            "interface/C.jpg|40x30|background||@1,2,3,4,sparkle\n"}) {
        error.clear();
        EXPECT_TRUE(ParseSkinManifest(bad, &error).empty()) << bad;
    }
}

double Luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The shipped skin, by numbers: every caption of a face reads on it
// (contrast at least 4.5 : 1 against the face beneath) and keeps clear of
// the marks beside it, and every button's caption fits its button at a
// readable size.
TEST(SkinManifest, CaptionsReadAndFit) {
    QFile f(ORB_SKIN_MANIFEST);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString error;
    const auto entries = ParseSkinManifest(QString::fromUtf8(f.readAll()), &error);
    ASSERT_FALSE(entries.empty()) << error.toStdString();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    int captions = 0;
    for (const SkinEntry& e : entries) {
        SkinEntry bare = e;
        bare.labels.clear();
        const QImage face = DrawSkinPicture(bare), drawn = DrawSkinPicture(e);
        for (const SkinEntry::Label& l : e.labels) {
            ++captions;
            const QRect text(l.x, l.y, fm.horizontalAdvance(l.text), fm.height());
            for (const SkinEntry::Mark& m : e.marks)
                EXPECT_FALSE(text.intersects(QRect(m.x, m.y, m.width, m.height)))
                    << e.path.toStdString() << ": \"" << l.text.toStdString() << "\" runs into a mark at " << m.x << "," << m.y;
            // The caption's own colour (its brightest changed pixel) against
            // the mean of the face beneath it.
            double faceSum = 0, ink = 0;
            int n = 0;
            for (int y = text.top(); y <= text.bottom() && y < face.height(); ++y)
                for (int x = text.left(); x <= text.right() && x < face.width(); ++x) {
                    const double lf = Luminance(face.pixel(x, y));
                    faceSum += lf;
                    ++n;
                    if (drawn.pixel(x, y) != face.pixel(x, y)) ink = std::max(ink, Luminance(drawn.pixel(x, y)));
                }
            ASSERT_GT(n, 0);
            const double bg = faceSum / n;
            const double contrast = (std::max(ink, bg) + 0.05) / (std::min(ink, bg) + 0.05);
            EXPECT_GE(contrast, 4.5) << e.path.toStdString() << ": \"" << l.text.toStdString() << "\"";
        }
        auto fits = [&](const QString& caption, int width, int height) {
            if (caption.isEmpty()) return;
            const int size = FittingCaptionPixelSize(caption, width, height, 16);
            QFont bold(QStringLiteral("Liberation Sans"));
            bold.setPixelSize(size);
            bold.setBold(true);
            EXPECT_GE(size, 9) << e.path.toStdString() << ": \"" << caption.toStdString() << "\" too small to read";
            EXPECT_LE(QFontMetrics(bold).horizontalAdvance(caption), width)
                << e.path.toStdString() << ": \"" << caption.toStdString() << "\" wider than its button";
        };
        if (e.style == QLatin1String("button")) fits(e.caption, e.width, e.height);
        for (const SkinEntry::Mark& m : e.marks)
            if (m.kind == QLatin1String("button")) fits(m.text, m.width, m.height);
    }
    EXPECT_GT(captions, 10);
}

}  // namespace

namespace {

// The explorer's pointer: a clear picture but for the ring and the cross,
// white over a dark outline, the point itself left clear.
TEST(SkinManifest, TargetCursorIsARingedCrossOnAClearGround) {
    const QImage img = DrawSkinPicture(SkinEntry{"interface/cursors/Target.png", 32, 32, "cursor:target", "", {}});
    ASSERT_TRUE(img.hasAlphaChannel());
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(31, 31)), 0);
    EXPECT_EQ(qAlpha(img.pixel(15, 15)), 0);  // the point under the hot spot stays visible
    int white = 0, dark = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb p = img.pixel(x, y);
            if (qAlpha(p) < 200) continue;
            if (qGray(p) > 200) ++white;
            else if (qGray(p) < 60) ++dark;
        }
    EXPECT_GT(white, 40);
    EXPECT_GT(dark, 60);
}

}  // namespace
