// The skin manifest's lines, with and without face labels.
#include "SkinGenerator.h"

#include <gtest/gtest.h>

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

}  // namespace
