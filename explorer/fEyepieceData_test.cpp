// Telescope and eyepiece arithmetic as a table, the texts of the values, the
// checks before a combination is stored, and the stored combinations.
#include "fEyepieceData.h"

#include "orb_features_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs texts as typed through CalculateEyepiecePower and compares optionals, so std::nullopt in a
// row demands that the value is unset and not merely 0. The row "1", "99" needs both: a power that
// is set to 0 and a true field that is not set.
TEST(EyepiecePower, Table) {
    // power x10 = round(telescope x 100 / round(eyepiece x 10)); field x10 =
    // round(apparent field x 6000 / power x10); rounding halves to even.
    const struct {
        const char *telescope, *eyepiece, *field;
        std::optional<double> power, trueField;
        bool roundsToZero;
    } cases[] = {
        {"1000", "25", "50", 400, 750, false},    // 40x, 75 arcminutes
        {"1200", "9", "52", 1333, 234, false},    // 133.3x, 23.4 arcminutes
        {"600", "12.5", "52", 480, 650, false},   // a focal length with its tenth
        {"1000", "6.4", "", 1562, std::nullopt, false},  // 1562.5 rounds to the even 1562; no field given
        {"1200", "", "52", std::nullopt, std::nullopt, false},  // a focal length missing: nothing
        {"", "9", "52", std::nullopt, std::nullopt, false},
        {"0", "9", "52", std::nullopt, std::nullopt, false},
        {"1000", ".", "52", std::nullopt, std::nullopt, false},
        {"1000", "0.04", "52", std::nullopt, std::nullopt, false},  // rounds to 0 tenths
        {"1", "99", "50", 0, std::nullopt, true},  // 0.101x rounds to 0: no division by it
        {"5", "99", "50", 1, 300000, false},
    };
    for (const auto& c : cases) {
        const EyepiecePowerRec r = CalculateEyepiecePower(c.telescope, c.eyepiece, c.field);
        EXPECT_EQ(r.PowerX10, c.power) << c.telescope << " " << c.eyepiece << " " << c.field;
        EXPECT_EQ(r.TrueFieldX10, c.trueField) << c.telescope << " " << c.eyepiece << " " << c.field;
        EXPECT_EQ(r.PowerRoundsToZero, c.roundsToZero) << c.telescope << " " << c.eyepiece;
    }
    // The inputs are checked apart from the results: 600 mm becomes 6000 tenths and 12.5 mm
    // becomes 125, while the field stays in whole degrees.
    const EyepiecePowerRec r = CalculateEyepiecePower("600", "12.5", "52");
    EXPECT_EQ(r.TelescopeFocalX10, 6000);
    EXPECT_EQ(r.EyepieceFocalX10, 125);
    EXPECT_EQ(r.ApparentFieldDeg, 52);
}

// The two texts differ just where the value is a whole number: 400 tenths read "40" in a panel and
// "40.0" in the list, but 1333 tenths read "133.3" in both.
TEST(EyepiecePower, ValueTexts) {
    const struct { double x10; const char *panel, *list; } cases[] = {
        {400, "40", "40.0"}, {750, "75", "75.0"}, {1333, "133.3", "133.3"}, {234, "23.4", "23.4"}, {5, "0.5", "0.5"}};
    for (const auto& c : cases) {
        EXPECT_EQ(EyepieceValueText(c.x10), QString::fromLatin1(c.panel));
        EXPECT_EQ(EyepieceListValueText(c.x10), QString::fromLatin1(c.list));
    }
}

TEST(EyepiecePower, OnlyWholeCombinationsAreStored) {
    // The names are fixed, so the numbers alone decide whether a problem is reported.
    const auto problem = [](const char* t, const char* e, const char* f) {
        return EyepieceEntryProblem({"Scope", "Ocular", CalculateEyepiecePower(t, e, f)});
    };
    EXPECT_FALSE(problem("1000", "25", "50").has_value());
    EXPECT_TRUE(problem("", "25", "50").has_value());
    EXPECT_TRUE(problem("1000", "25", "").has_value());          // a zero field
    EXPECT_TRUE(problem("1000", "25", "0").has_value());
    EXPECT_TRUE(problem("1", "99", "50").has_value());           // a power that rounds to 0
    EXPECT_EQ(StoredTelescopeName("  "), "<No Telescope Named>");
    EXPECT_EQ(StoredEyepieceName(" 25mm Plossl "), "25mm Plossl");
}

// The steps build on each other: a database with two combinations gains a third, which is changed
// and then deleted by the id that adding it returned. The row counts use ASSERT where elements are
// read next, so a wrong count ends the test before a missing element is touched.
TEST(EyepieceCombinations, AddUpdateDeleteAndRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FeaturesData.dat");
    ASSERT_TRUE(orbtest::WriteShippedFeatures(path));
    FeaturesConnection c(path);

    auto combos = ReadEyepieceCombinations(c).value();
    ASSERT_EQ(combos.size(), 2u);
    EXPECT_EQ(combos[0].Telescope, "150mm Reflector");  // ordered by telescope name
    EXPECT_DOUBLE_EQ(combos[0].EyepieceFocal, 9.0);
    EXPECT_DOUBLE_EQ(combos[0].Power, 133.3);
    EXPECT_DOUBLE_EQ(combos[0].TrueField, 29.7);

    // 4000 x 10 / 125 = 320 tenths, a power of 32.0, and 52 x 6000 / 320 = 975 tenths, a field of
    // 97.5 arcminutes. The spaces around one name and the empty other one test the trimming and
    // the placeholder.
    const EyepieceEntryRec entry{" Travel scope ", "", CalculateEyepiecePower("400", "12.5", "52")};
    const auto id = AddEyepieceCombination(c, entry);
    ASSERT_TRUE(id.has_value()) << c.lastError().message.toStdString();
    combos = ReadEyepieceCombinations(c).value();
    ASSERT_EQ(combos.size(), 3u);
    EXPECT_EQ(combos[2].Telescope, "Travel scope");
    EXPECT_EQ(combos[2].Eyepiece, "<No Eyepiece Named>");
    EXPECT_DOUBLE_EQ(combos[2].EyepieceFocal, 12.5);
    EXPECT_DOUBLE_EQ(combos[2].Power, 32.0);
    EXPECT_DOUBLE_EQ(combos[2].TrueField, 97.5);
    EXPECT_EQ(combos[2].Id, *id);

    // Nothing is stored from an entry that is not whole.
    EXPECT_FALSE(AddEyepieceCombination(c, {"x", "y", CalculateEyepiecePower("1", "99", "50")}).has_value());
    // The entry refused by EyepieceEntryProblem must leave the row count as it was.
    EXPECT_EQ(ReadEyepieceCombinations(c).value().size(), 3u);

    bool found = false;
    ASSERT_TRUE(UpdateEyepieceCombination(c, *id, {"Travel scope", "9mm", CalculateEyepiecePower("400", "9", "52")}, &found));
    EXPECT_TRUE(found);
    // 4000 x 10 / 90 = 444.4 rounds to 444 tenths. The combination is still the last row, because
    // the sort begins with the telescope name and that has not changed.
    EXPECT_DOUBLE_EQ(ReadEyepieceCombinations(c).value()[2].Power, 44.4);
    // No row has this id, so the UPDATE runs without changing one and `found` goes from true to
    // false.
    EXPECT_FALSE(UpdateEyepieceCombination(c, 999, entry, &found));
    EXPECT_FALSE(found);

    const auto telescopes = ReadTelescopes(c).value();
    ASSERT_EQ(telescopes.size(), 3u);
    EXPECT_DOUBLE_EQ(telescopes[2].FocalLength, 400.0);
    const auto eyepieces = ReadEyepieces(c).value();
    ASSERT_EQ(eyepieces.size(), 3u);
    // Names sort as text, so "25mm Plossl" comes before "9mm" although its number is larger.
    EXPECT_EQ(eyepieces[0].Name, "25mm Plossl");
    EXPECT_EQ(eyepieces[0].ApparentField, 52);

    ASSERT_TRUE(DeleteEyepieceCombination(c, *id, &found));
    EXPECT_EQ(ReadEyepieceCombinations(c).value().size(), 2u);
    // The row is already gone, so a second delete must fail with `found` false and not look like a
    // database error.
    EXPECT_FALSE(DeleteEyepieceCombination(c, *id, &found));
    EXPECT_FALSE(found);
}

}  // namespace
