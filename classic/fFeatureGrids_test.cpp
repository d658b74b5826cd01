// Feature lists loaded from the data files into a window's grid.
#include "fFeatureGrids.h"

#include "Services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

namespace {

// The angle records take the direction first, while a grid row has it after the seconds. The four
// parts differ from one another in each angle, so a swapped column shows up in a comparison.
FeatureFileRec Rec(std::string_view name, double diameter = 10.0, std::string_view comment = "") {
    FeatureFileRec r;
    r.Name = name;
    r.Latitude = {"S", "43", "17", "45"};
    r.Longitude = {"W", "11", "12", "55"};
    r.Diameter = diameter;
    r.Comment = comment;
    return r;
}

// The lambda holds its own copy of the locale, because the parameter is gone by the time the
// service is called.
PlatformServices WithLocale(const QLocale& l) {
    PlatformServices s;
    s.Locale = [l] { return l; };
    return s;
}

// A temporary program folder that is deleted with the object. Data is made up front because a
// QFile opened for writing does not create missing folders.
struct AppFolder {
    QTemporaryDir dir;
    AppFolder() { QDir(dir.path()).mkpath("Data"); }
    QString path() const { return dir.path(); }
};

// Leaves out the last row, so a grid with nothing loaded compares equal to an empty list.
QStringList Names(const TStringGrid& g) {
    QStringList n;
    for (int r = 0; r + 1 < g.RowCount(); ++r) n << g.Cell(0, r);
    return n;
}

// The grid must have at least one row. Every column is looked at, including those beyond the
// eleven of a feature.
void ExpectLastRowEmpty(const TStringGrid& g) {
    for (int c = 0; c < g.ColCount(); ++c)
        EXPECT_EQ(g.Cell(c, g.RowCount() - 1), "") << "column " << c;
}

}  // namespace

// The cases stand on both sides of each switch of form: 0.00001 is still fixed and 0.0000015 is
// not, fifteen whole digits are still fixed and 1E15 is not.
TEST(FeatureLists, DiameterAsGeneralDecimalText) {
    // The general number format: up to 15 significant digits, trailing zeros
    // dropped, fixed from 0.00001 up to 15 whole digits, else "mantissa E
    // exponent" (the values as printf's %.15g rounds them).
    const struct { double km; const char* text; } cases[] = {
        {0.0, "0"},
        {96.0699, "96.0699"},
        {3474.8, "3474.8"},
        {0.1 + 0.2, "0.3"},  // 0.30000000000000004 to 15 digits
        {1.0 / 3.0, "0.333333333333333"},
        {100.0, "100"},
        {0.00001, "0.00001"},
        {0.0000015, "1.5E-6"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {2.5e20, "2.5E20"},
        {-12.5, "-12.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeatureDiameterText(c.km, "."), c.text) << c.km;
    // The separator is put in separately by the fixed and the exponent form, so both are tried
    // with a comma.
    EXPECT_EQ(FeatureDiameterText(96.0699, ","), "96,0699");
    EXPECT_EQ(FeatureDiameterText(1.5e-6, ","), "1,5E-6");
}

TEST(FeatureLists, RowsCarryElevenColumnsAndEndWithAnEmptyRow) {
    ScopedServices locale(WithLocale(QLocale(QLocale::German, QLocale::Germany)));
    TStringGrid grid(12, 1);
    // The grid's single row counts as its empty last row, so the first record must overwrite this
    // text.
    grid.SetCell(0, 0, "stale");
    AddFeatureGridRow(grid, Rec("Tycho", 85.2938, "Danish astronomer."));
    AddFeatureGridRow(grid, Rec("Crater with no size", 0.0));
    // The first record fills row 0 and adds row 1, the second fills row 1 and adds row 2, which
    // stays empty.
    ASSERT_EQ(grid.RowCount(), 3);
    const QStringList tycho = {"Tycho", "43", "17", "45", "S", "11", "12", "55", "W", "85,2938", "Danish astronomer."};
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(grid.Cell(c, 0), tycho[c]) << "column " << c;
    EXPECT_EQ(grid.Cell(9, 1), "0");
    EXPECT_EQ(grid.Cell(11, 0), "") << "the explorer's set column is its own";
    ExpectLastRowEmpty(grid);

    // A grid with too few columns is widened before the row is written; otherwise the direction
    // and the comment would have no cell.
    TStringGrid narrow(3, 1);
    AddFeatureGridRow(narrow, Rec("Plato"));
    EXPECT_EQ(narrow.ColCount(), 11);
    EXPECT_EQ(narrow.Cell(10, 0), "");
    EXPECT_EQ(narrow.Cell(4, 0), "S");
}

// One file is loaded for two calling windows, and then names that lead to no file. The names, the
// row count and the empty last row are compared in every case, so a failed load must still leave a
// usable grid.
TEST(FeatureLists, LoadingASet) {
    ScopedServices locale(WithLocale(QLocale::c()));
    AppFolder app;
    ASSERT_EQ(WriteFeatureFile(app.path(), "Lunar 100",
                               {Rec("001 Moon", 3474.8), Rec("002 Earthshine", 0), Rec("003 Mare Crisium", 555.9),
                                Rec("004 Mare Tranquillitatis"), Rec("Unnumbered"), Rec("0x5 Odd")}),
              "");
    ASSERT_EQ(WriteFeatureFile(app.path(), "Craters", {Rec("Plato"), Rec("Tycho")}), "");

    const QStringList all = {"001 Moon", "002 Earthshine", "003 Mare Crisium", "004 Mare Tranquillitatis",
                             "Unnumbered", "0x5 Odd"};
    // The two texts without a decimal number in front stay in the list, because the filter drops
    // an entry only when its number can be read.
    const QStringList places = {"003 Mare Crisium", "004 Mare Tranquillitatis", "Unnumbered", "0x5 Odd"};
    const struct { const char *set, *form; QStringList names; } cases[] = {
        {"Lunar 100", "FeaturesDB", all},
        {"Lunar 100", "Features", places},  // the rise and set window leaves out the whole Moon
        {"Craters", "Features", {"Plato", "Tycho"}},
        {"Craters and a name far too long to be one", "FeaturesDB", {}},  // cut to 20 characters: no such set
        {"Mare", "FeaturesDB", {}},                                        // no file
        {"../Data/Craters", "FeaturesDB", {}},                            // refused
    };
    for (const auto& c : cases) {
        TStringGrid grid(11, 40);
        // Forty rows of old text, more than any case loads, show whether a load removes what the
        // grid held before.
        for (int r = 0; r < 40; ++r) grid.SetCell(0, r, "stale");
        const FeatureFileLoad load = LoadFeatureDataFile(grid, c.set, c.form, app.path());
        EXPECT_EQ(Names(grid), c.names) << c.set << " for " << c.form;
        EXPECT_EQ(grid.RowCount(), c.names.size() + 1) << c.set;
        ExpectLastRowEmpty(grid);
        // A refused name and a missing file both give an empty grid; the status tells the refusal
        // apart.
        if (QString(c.set).startsWith("..")) {
            EXPECT_EQ(load.Status, FeatureFileStatus::RefusedName);
        }
    }
    // A fresh grid for the diameter column, which the loop above does not look at. With the C
    // locale the separator is a point.
    TStringGrid grid(11, 1);
    LoadFeatureDataFile(grid, "Lunar 100", "FeaturesDB", app.path());
    EXPECT_EQ(grid.Cell(9, 0), "3474.8");
    EXPECT_EQ(grid.Cell(9, 1), "0");
}

// Two of three records are spoiled in different ways, one by a bad length inside it and one by the
// end of the file. The load must keep the sound record and count both faults.
TEST(FeatureLists, DamagedSetShowsItsSoundRows) {
    AppFolder app;
    std::vector<std::uint8_t> bytes = EncodeFeatureRecords({Rec("Plato"), Rec("Tycho"), Rec("Kepler")});
    // 376 steps over Plato's record and 44 leads to the field within Tycho's.
    bytes[376 + 44] = 200;  // Tycho's latitude degrees: a length past its field
    bytes.resize(bytes.size() - 10);  // and Kepler cut short
    QFile f(app.path() + "/Data/Craters.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    // Closing writes out what QFile still buffers, so the load below sees the whole content.
    f.close();
    TStringGrid grid(11, 1);
    const FeatureFileLoad load = LoadFeatureDataFile(grid, "Craters", "FeaturesDB", app.path());
    // Kepler is missing because its last 10 bytes are, even though the rest of its record is in
    // the file.
    EXPECT_EQ(Names(grid), QStringList({"Plato"}));
    EXPECT_EQ(load.Contents.Damage.size(), 2u);
    EXPECT_TRUE(FeatureFileLoadText("Craters", load).contains("damaged"));
}
