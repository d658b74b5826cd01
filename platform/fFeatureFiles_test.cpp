// The feature data file format: layout, round trip, damaged input, the data
// folder and the set list.
#include "fFeatureFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Builds a record with fixed minutes and seconds, so even a record given only empty texts carries
// 37, 15, 04 and 43. RecordLayout looks for these four texts at their offsets.
FeatureFileRec Rec(std::string_view name, std::string_view latDir, std::string_view latDeg, std::string_view lonDir,
                   std::string_view lonDeg, double diameter, std::string_view comment) {
    FeatureFileRec r;
    r.Name = name;
    r.Latitude.Sign = latDir;
    r.Latitude.Degrees = latDeg;
    r.Latitude.Minutes = "37";
    r.Latitude.Seconds = "15";
    r.Longitude.Sign = lonDir;
    r.Longitude.Degrees = lonDeg;
    r.Longitude.Minutes = "04";
    r.Longitude.Seconds = "43";
    r.Diameter = diameter;
    r.Comment = comment;
    return r;
}

// Uses EXPECT rather than ASSERT, so one run shows each field that differs. The diameter is
// compared exactly, because its bits are stored unchanged and no rounding is allowed for.
void ExpectSame(const FeatureFileRec& a, const FeatureFileRec& b) {
    EXPECT_EQ(a.Name.view(), b.Name.view());
    // Pairs of pointers let one loop body compare both angle blocks without copying them.
    for (auto [x, y] : {std::pair{&a.Latitude, &b.Latitude}, std::pair{&a.Longitude, &b.Longitude}}) {
        EXPECT_EQ(x->Sign.view(), y->Sign.view());
        EXPECT_EQ(x->Degrees.view(), y->Degrees.view());
        EXPECT_EQ(x->Minutes.view(), y->Minutes.view());
        EXPECT_EQ(x->Seconds.view(), y->Seconds.view());
    }
    EXPECT_EQ(a.Diameter, b.Diameter);
    EXPECT_EQ(a.Comment.view(), b.Comment.view());
}

// The span only borrows the vector's memory, so the vector must outlive its use.
std::span<const std::uint8_t> Bytes(const std::vector<std::uint8_t>& v) { return {v.data(), v.size()}; }

// A temporary program folder with an empty Data folder inside.
struct AppFolder {
    // QTemporaryDir deletes the folder and its contents when it goes out of scope, so each test
    // starts from its own empty Data folder.
    QTemporaryDir dir;
    AppFolder() { QDir(dir.path()).mkpath("Data"); }
    QString path() const { return dir.path(); }
    // Joins the path by hand instead of calling FeatureFilePath, so that a mistake there cannot
    // hide itself from the tests.
    QString data(const QString& file) const { return dir.path() + "/Data/" + file; }
    // The file is closed, and so flushed, when f goes out of scope. A failed ASSERT leaves only
    // this function, not the test that called it.
    void Put(const QString& file, const QByteArray& bytes) const {
        QFile f(data(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

}  // namespace

// The offsets are written out as numbers on purpose. A round trip cannot notice a shifted field,
// because encoder and decoder would shift together; this test does.
TEST(FeatureFiles, RecordLayout) {
    // Offsets and sizes of the file layout, checked byte by byte.
    const FeatureFileRec r = Rec("Copernicus", "N", "9", "W", "20", 96.0699, "Nicholas; Polish astronomer.");
    const FeatureFileRecBytes b = EncodeFeatureRecord(r);
    ASSERT_EQ(b.size(), 376u);
    // Each offset is that of the length byte; the text starts one byte later. The zero ranges
    // further down depend on these texts: "Copernicus" fills bytes 0 to 10, so zeros start at 11,
    // and the 28-byte comment ends at 144, so zeros start at 145.
    const struct { std::size_t offset; std::string_view text; } texts[] = {
        {0, "Copernicus"}, {41, "N"}, {44, "9"}, {48, "37"}, {51, "15"},
        {54, "W"}, {57, "20"}, {61, "04"}, {64, "43"}, {116, "Nicholas; Polish astronomer."},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(b[t.offset], t.text.size()) << "length byte at " << t.offset;
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(&b[t.offset + 1]), t.text.size()), t.text)
            << "text at " << t.offset;
    }
    // 96.0699 as a little-endian IEEE double (Python: struct.pack('<d', 96.0699)).
    const std::uint8_t diameter[8] = {0x63, 0x7f, 0xd9, 0x3d, 0x79, 0x04, 0x58, 0x40};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b[72 + i], diameter[i]) << "diameter byte " << i;
    // Padding, reserved bytes and the rest of each field are zero.
    for (const auto& [from, to] : {std::pair{11, 41}, std::pair{67, 72}, std::pair{80, 116}, std::pair{145, 376}})
        for (int i = from; i < to; ++i)
            EXPECT_EQ(b[i], 0) << "byte " << i;
}

// Sends records through the encoder and the reader in memory and expects the same texts and
// diameters in the same order, with no damage reported.
TEST(FeatureFiles, RecordsComeBackAsWritten) {
    // Names of the IAU nomenclature outside ASCII, the longest names, empty texts.
    const std::string fortyBytes = std::string(38, 'x') + "\xC3\xB6";  // ends in a two-byte letter
    // This comment and the 40-byte name fill their fields to the last byte, the largest case that
    // must come back without a cut.
    const std::string longComment = std::string(253, 'c') + "\xC4\x87";  // exactly 255 bytes
    // Some literals are split after a hex escape because the escape would otherwise swallow
    // following letters that are hex digits, such as the "f" of "fler" or the "e" of "ezn".
    const std::vector<FeatureFileRec> records = {
        Rec("Copernicus", "N", "9", "W", "20", 96.0699, "Nicholas; Polish astronomer (1473-1543)."),
        Rec("St\xC3\xB6" "fler", "S", "41", "E", "5", 129.874, ""),
        Rec("Bellinsgauzen (Bellingshausen)", "S", "60", "W", "164", 63.4, "Russian navigator."),
        Rec("Dani\xC5\x84" "ski", "N", "0", "E", "180", 0.0, ""),  // "ń"
        Rec("003 Mare Crisium", "N", "16", "E", "59", 555.92, longComment),
        Rec(fortyBytes, "S", "90", "W", "179", 1e-3, "\xC5\x98" "ezn\xC3\xAD"),
        Rec("", "", "", "", "", 0.0, ""),
    };
    const std::vector<std::uint8_t> bytes = EncodeFeatureRecords(records);
    ASSERT_EQ(bytes.size(), records.size() * 376);
    const FeatureFileContents back = ReadFeatureRecords(Bytes(bytes));
    EXPECT_FALSE(back.Damaged());
    // An ASSERT, because the loop below indexes both vectors by the same i.
    ASSERT_EQ(back.Records.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSame(back.Records[i], records[i]);
    }
    // The comparison above would not notice a text already shortened when Rec stored it, since
    // both sides would be equally short. Checking the full lengths of records 5 and 4 closes that
    // gap.
    EXPECT_EQ(back.Records[5].Name.size(), 40u);
    EXPECT_EQ(back.Records[4].Comment.size(), 255u);
}

// Covers two places where a text is cut: on assignment to the record's own string, and in the
// encoder when the file's field is smaller than that string.
TEST(FeatureFiles, TextsAreCutOnACharacterBoundary) {
    // 254 ASCII bytes and a two-byte letter: the letter does not fit and goes whole.
    FeatureFileRec r = Rec("Cut", "N", "1", "E", "1", 1, std::string(254, 'a') + "\xC3\xA9");
    // The text has 256 bytes and the comment holds 255. Keeping 255 would leave half a letter, so
    // 254 remain before anything is encoded.
    EXPECT_EQ(r.Comment.size(), 254u);
    // A direction too long for its two bytes loses its whole last character.
    r.Latitude.Sign = "N\xE2\x80\x93";
    const FeatureFileRecBytes b = EncodeFeatureRecord(r);
    EXPECT_EQ(b[41], 1);
    EXPECT_EQ(b[116], 254);
    // Reading the bytes back shows that the shortened texts are still well-formed, as the reader
    // would otherwise leave the record out.
    const FeatureFileContents back = ReadFeatureRecords(b);
    ASSERT_EQ(back.Records.size(), 1u);
    EXPECT_EQ(back.Records[0].Latitude.Sign.view(), "N");
    EXPECT_EQ(back.Records[0].Comment.view(), std::string(254, 'a'));
}

// Damages one thing at a time in a sound three-record file, then changes the file's size. The
// sound neighbours must survive in each case.
TEST(FeatureFiles, DamagedRecordsAreLeftOutAndReported) {
    const std::vector<FeatureFileRec> good = {
        Rec("Plato", "N", "51", "W", "9", 100.684, "Greek philosopher."),
        Rec("Tycho", "S", "43", "W", "11", 85.2938, "Danish astronomer."),
        Rec("Kepler", "N", "8", "W", "38", 29.4898, ""),
    };
    const std::vector<std::uint8_t> file = EncodeFeatureRecords(good);
    // Every text field's length byte one past its field and at its largest
    // (the comment's 255 always fits).
    const struct { std::size_t offset, max; const char* field; } fields[] = {
        {0, 40, "Name"}, {41, 2, "LatitudeDirection"}, {44, 3, "LatitudeDegrees"}, {48, 2, "LatitudeMinutes"},
        {51, 2, "LatitudeSeconds"}, {54, 2, "LongitudeDirection"}, {57, 3, "LongitudeDegrees"},
        {61, 2, "LongitudeMinutes"}, {64, 2, "LongitudeSeconds"},
    };
    // Each case starts from a fresh copy of the file, so exactly one damage entry can be expected.
    for (const auto& f : fields) {
        // One past the field is the smallest length that must be refused, and 255 the largest a
        // length byte can hold. For the name these are 41 and 255.
        for (const std::size_t len : {f.max + 1, std::size_t(255)}) {
            std::vector<std::uint8_t> bad = file;
            // Record 1 starts at byte 376. Damaging the middle record shows that the reader
            // carries on at the right place afterwards.
            bad[376 + f.offset] = std::uint8_t(len);  // the second record
            const FeatureFileContents c = ReadFeatureRecords(Bytes(bad));
            // Must stop the test on failure, since the next lines index both records.
            ASSERT_EQ(c.Records.size(), 2u) << f.field;
            EXPECT_EQ(c.Records[0].Name.view(), "Plato");
            EXPECT_EQ(c.Records[1].Name.view(), "Kepler");
            ASSERT_EQ(c.Damage.size(), 1u) << f.field;
            EXPECT_EQ(c.Damage[0].Fault, FeatureFileFault::TextPastField);
            EXPECT_EQ(c.Damage[0].Record, 1u);
            // Field is a C string, so its content is compared and not its address.
            EXPECT_STREQ(c.Damage[0].Field, f.field);
            EXPECT_EQ(c.Damage[0].Value, len);
        }
    }
    // A text that is not UTF-8, a diameter that is no number.
    {
        std::vector<std::uint8_t> bad = file;
        // Byte 0 is the name's length, so byte 1 is the "P" of "Plato". C3 calls for a
        // continuation byte, and "l" (0x6C) is not one.
        bad[1] = 0xC3;  // a lead byte followed by "l"
        std::vector<std::uint8_t> nan = file;
        // Eight FF bytes set the whole exponent and a non-zero fraction, which is a NaN. The
        // offset is that of the third record's diameter, 2 * 376 + 72 = 824.
        for (int i = 0; i < 8; ++i) nan[376 * 2 + 72 + i] = 0xFF;
        const FeatureFileContents a = ReadFeatureRecords(Bytes(bad)), b = ReadFeatureRecords(Bytes(nan));
        ASSERT_EQ(a.Damage.size(), 1u);
        EXPECT_EQ(a.Damage[0].Fault, FeatureFileFault::TextNotUtf8);
        EXPECT_EQ(a.Records.size(), 2u);
        ASSERT_EQ(b.Damage.size(), 1u);
        EXPECT_EQ(b.Damage[0].Fault, FeatureFileFault::DiameterNotFinite);
        EXPECT_EQ(b.Damage[0].Record, 2u);
        EXPECT_EQ(b.Records.size(), 2u);
    }
    // Wrong sizes: cut short, one byte over, empty.
    const struct { std::size_t size, records; bool partial; } sizes[] = {
        {0, 0, false}, {1, 0, true}, {375, 0, true}, {376, 1, false}, {376 * 3 - 1, 2, true}, {376 * 3 + 1, 3, true},
    };
    // The records themselves are sound, so damage may appear only when bytes are left over. 1127
    // bytes give 2 records and 375 left-over bytes; 1129 give 3 records and 1.
    for (const auto& s : sizes) {
        std::vector<std::uint8_t> bytes = file;
        // Cuts the file or lengthens it with zeros, depending on the size.
        bytes.resize(s.size, 0);
        const FeatureFileContents c = ReadFeatureRecords(Bytes(bytes));
        EXPECT_EQ(c.Records.size(), s.records) << s.size << " bytes";
        EXPECT_EQ(c.Damaged(), s.partial) << s.size << " bytes";
        if (s.partial) {
            // The cut record's entry is added after the loop over whole records, so it is the last
            // one.
            EXPECT_EQ(c.Damage.back().Fault, FeatureFileFault::PartialRecord);
            EXPECT_EQ(c.Damage.back().Value, s.size % 376);
        }
    }
}

TEST(FeatureFiles, AnyBytesAreReadSafely) {
    // A fixed-seed sweep over random buffers and over valid files with random
    // bytes changed, cut or lengthened. The reader must never read outside
    // the buffer (the sanitizers watch) and must account for every record.
    std::mt19937 rng(20240521);
    const std::vector<std::uint8_t> valid = EncodeFeatureRecords({
        Rec("Aristarchus", "N", "23", "W", "47", 40.0, "Greek astronomer."),
        Rec("Gassendi", "S", "17", "W", "40", 111.6, "French astronomer."),
        Rec("Schickard", "S", "44", "W", "54", 212.0, "German astronomer."),
    });
    auto check = [](const std::vector<std::uint8_t>& bytes) {
        // An exact copy, so that a read past its end lands outside the allocation.
        std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
        exact.shrink_to_fit();
        const FeatureFileContents c = ReadFeatureRecords(Bytes(exact));
        // Each whole record must end up either in Records or as exactly one damage entry, and
        // left-over bytes must add exactly one more. That holds whatever the bytes are.
        std::size_t damagedRecords = 0;
        for (const FeatureFileDamage& d : c.Damage)
            if (d.Fault != FeatureFileFault::PartialRecord) ++damagedRecords;
        ASSERT_EQ(c.Records.size() + damagedRecords, exact.size() / 376);
        ASSERT_EQ(c.Damage.size() - damagedRecords, exact.size() % 376 ? 1u : 0u);
        for (const FeatureFileRec& r : c.Records) {
            // An independent check of the UTF-8 test: Qt replaces malformed sequences while
            // decoding, so a text that was wrongly accepted would not encode back to the same
            // bytes.
            ASSERT_TRUE(QString::fromUtf8(r.Name.c_str(), qsizetype(r.Name.size())).toUtf8()
                        == QByteArray(r.Name.c_str(), qsizetype(r.Name.size())));
            ASSERT_TRUE(std::isfinite(r.Diameter));
        }
    };
    for (int i = 0; i < 3000; ++i) {
        std::vector<std::uint8_t> bytes;
        // The three kinds take turns, 1000 rounds each.
        switch (i % 3) {
        case 0:  // pure noise of any size up to four records
            // Up to 1514 bytes, so there can be four whole records and a cut fifth one.
            bytes.resize(std::uniform_int_distribution<std::size_t>(0, 4 * 376 + 10)(rng));
            for (auto& b : bytes) b = std::uint8_t(rng());
            break;
        case 1: {  // a valid file with a few bytes changed
            bytes = valid;
            const int n = std::uniform_int_distribution<int>(1, 8)(rng);
            // The same byte may be hit twice or get its old value again, so the file may still be
            // sound. The check depends only on the counts and allows for that.
            for (int k = 0; k < n; ++k)
                bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng)] = std::uint8_t(rng());
            break;
        }
        default:  // a valid file cut or lengthened anywhere
            bytes = valid;
            // Up to 400 bytes are added, all with the same random value, which is enough for a
            // whole fourth record.
            bytes.resize(std::uniform_int_distribution<std::size_t>(0, valid.size() + 400)(rng), std::uint8_t(rng()));
            break;
        }
        SCOPED_TRACE(i);
        check(bytes);
        // A failed ASSERT in the lambda returns only from the lambda. Without this line the loop
        // would go on and report further rounds.
        if (HasFatalFailure()) return;
    }
}

// Works on path text alone; none of these folders needs to exist.
TEST(FeatureFiles, DataFolderAndSetNames) {
    EXPECT_EQ(FeatureDataFolder("/opt/orbelline"), "/opt/orbelline/Data");
    EXPECT_EQ(FeatureDataFolder("/opt/orbelline/"), "/opt/orbelline/Data");  // the classic edition's form
    EXPECT_EQ(FeatureDataFolder(""), "") << "never the current folder";
    EXPECT_EQ(FeatureDataFolder("bin"), "") << "never below the current folder";

    // Only the exact names "." and ".." are special. "..." is accepted because with ".dat" added
    // it is an ordinary file name.
    for (const char* ok : {"Craters", "Lunar 100", "Landing Sites", "...", "Mare.old"})
        EXPECT_TRUE(IsValidSetName(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"", ".", "..", "../Craters", "Data/Craters", "..\\Craters", "/etc/passwd", "C:Craters",
                            "Cra\nters", "Cra\x7Fters"})
        EXPECT_FALSE(IsValidSetName(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(FeatureFilePath("/opt/orbelline", "Lunar 100"), "/opt/orbelline/Data/Lunar 100.dat");
    // This path is refused for its set name, the next one for its relative program folder.
    EXPECT_EQ(FeatureFilePath("/opt/orbelline", "../Craters"), "");
    EXPECT_EQ(FeatureFilePath("opt", "Craters"), "");
}

// Goes through the real file system: a round trip, refused names, a misleading current folder, a
// folder in place of a file and an oversized file.
TEST(FeatureFiles, FilesAreWrittenAndReadInTheDataFolderOnly) {
    AppFolder app;
    const std::vector<FeatureFileRec> records = {Rec("Plato", "N", "51", "W", "9", 100.684, "")};
    ASSERT_EQ(WriteFeatureFile(app.path(), "Craters", records), "");
    EXPECT_TRUE(QFile::exists(app.data("Craters.dat")));
    // One record and nothing else: the file has no header or trailer.
    EXPECT_EQ(QFileInfo(app.data("Craters.dat")).size(), 376);

    FeatureFileLoad load = ReadFeatureFile(app.path(), "Craters");
    EXPECT_EQ(load.Status, FeatureFileStatus::Read);
    ASSERT_EQ(load.Contents.Records.size(), 1u);
    ExpectSame(load.Contents.Records[0], records[0]);
    EXPECT_EQ(FeatureFileLoadText("Craters", load), "");

    // Names that would leave the folder are refused, for writing and reading.
    EXPECT_NE(WriteFeatureFile(app.path(), "../Escaped", records), "");
    EXPECT_FALSE(QFile::exists(app.path() + "/Escaped.dat"));
    // This path leads back to the file just written, so the refusal can only come from the name
    // and not from a missing file.
    load = ReadFeatureFile(app.path(), "../Data/Craters");
    EXPECT_EQ(load.Status, FeatureFileStatus::RefusedName);
    EXPECT_TRUE(load.Contents.Records.empty());
    EXPECT_NE(FeatureFileLoadText("../Data/Craters", load), "");

    // A set file in the current folder's Data is not the program's.
    QTemporaryDir cwd;
    QDir(cwd.path()).mkpath("Data");
    // Puts a sound Mare set where a lookup from the current folder would find it, while the
    // program's own Data folder has none.
    QFile::copy(app.data("Craters.dat"), cwd.path() + "/Data/Mare.dat");
    // The current folder belongs to the whole process, so it is saved here and restored before the
    // results are checked.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    load = ReadFeatureFile(app.path(), "Mare");
    // An empty program folder must be refused rather than taken as the current one, where the file
    // does exist.
    const FeatureFileLoad relative = ReadFeatureFile("", "Mare");
    QDir::setCurrent(saved);
    EXPECT_EQ(load.Status, FeatureFileStatus::Missing);
    EXPECT_EQ(FeatureFileLoadText("Mare", load), "") << "a missing set is simply empty";
    EXPECT_EQ(relative.Status, FeatureFileStatus::RefusedName);

    // A folder in place of the file; a file too large to be a feature file.
    QDir(app.path()).mkpath("Data/Folder.dat");
    EXPECT_EQ(ReadFeatureFile(app.path(), "Folder").Status, FeatureFileStatus::Unreadable);
    {
        // The inner block closes the file before it is read again below.
        QFile big(app.data("Big.dat"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64(kMaxFeatureFileBytes) + 376));  // sparse: costs no disk
    }
    load = ReadFeatureFile(app.path(), "Big");
    EXPECT_EQ(load.Status, FeatureFileStatus::TooLarge);
    EXPECT_TRUE(load.Contents.Records.empty());
    EXPECT_NE(FeatureFileLoadText("Big", load), "");
}

// Runs damage of both kinds from disk to the finished sentence and compares the full wording.
TEST(FeatureFiles, DamageIsToldInOneLine) {
    AppFolder app;
    std::vector<std::uint8_t> bytes = EncodeFeatureRecords(
        {Rec("Plato", "N", "51", "W", "9", 100.684, ""), Rec("Tycho", "S", "43", "W", "11", 85.3, "")});
    // Byte 376 is the length byte of the second record's name; 99 is more than the 40 bytes the
    // field holds.
    bytes[376] = 99;                             // the second name's length is past its field
    // The file now has 757 bytes: two whole records and 5 left over.
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});  // and five stray bytes at the end
    app.Put("Craters.dat", QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    const FeatureFileLoad load = ReadFeatureFile(app.path(), "Craters");
    ASSERT_EQ(load.Status, FeatureFileStatus::Read);
    EXPECT_EQ(load.Contents.Records.size(), 1u);
    // The record at index 1 is called "record 2" for the user, and the cut end is named after the
    // damaged records.
    EXPECT_EQ(FeatureFileLoadText("Craters", load),
              "The feature file of \"Craters\" is damaged: 1 damaged record left out (record 2: the Name length 99 is "
              "past its field); its last 5 bytes do not make a whole record.");
}

TEST(FeatureFiles, SetListFromTheDataFolder) {
    AppFolder app;
    // Mixes letter cases, the two excluded files, another extension and a name with ".dat" in the
    // middle. The files are empty because the listing looks only at names.
    for (const char* f : {"Craters.dat", "albedo.dat", "Landing.dat", "landing.DAT", "Mare.DAT", "FeaturesData.dat",
                          "MoonFacts.rec", "Lunar 100.dat", "notes.dat.txt"})
        app.Put(QString::fromUtf8(f), {});
    // A folder that matches the mask must not be listed as a set.
    QDir(app.path()).mkpath("Data/Sub.dat");
    const QStringList names = FeatureDataFileNames(app.path());
    // "albedo" comes before "Craters" only when case is ignored; by character code the capital
    // letter would come first.
    EXPECT_EQ(names, QStringList({"albedo.dat", "Craters.dat", "Lunar 100.dat", "Mare.DAT"}));
    QStringList sets;
    for (const QString& n : names) sets << FeatureSetName(n);
    // "Mare.DAT" is listed but gives an empty set name, because FeatureSetName looks for
    // lower-case ".dat" only.
    EXPECT_EQ(sets, QStringList({"albedo", "Craters", "Lunar 100", ""}));
    EXPECT_EQ(FeatureSetName("x.dat.dat"), "x");
    EXPECT_TRUE(FeatureDataFileNames(app.path() + "/nowhere").isEmpty());
    EXPECT_TRUE(FeatureDataFileNames("").isEmpty());
}

// Expected values are spelled out as sums, with and without seconds. value() throws when there is
// no angle, which fails the test.
TEST(FeatureFiles, SignedAngles) {
    const struct { const char *dir, *deg, *min, *sec; double withSec, withoutSec; } cases[] = {
        {"N", "9", "37", "15", 9 + 37 / 60.0 + 15 / 3600.0, 9 + 37 / 60.0},
        {"S", "43", "17", "45", -(43 + 17 / 60.0 + 45 / 3600.0), -(43 + 17 / 60.0)},
        {"W", "179", "59", "59", -(179 + 59 / 60.0 + 59 / 3600.0), -(179 + 59 / 60.0)},
        {"E", "0", "00", "00", 0.0, 0.0},
    };
    for (const auto& c : cases) {
        DmsTextRec a;
        a.Sign = c.dir; a.Degrees = c.deg; a.Minutes = c.min; a.Seconds = c.sec;
        EXPECT_DOUBLE_EQ(FeatureFileAngle(a).value(), c.withSec) << c.dir << c.deg;
        EXPECT_DOUBLE_EQ(FeatureFileAngle(a, false).value(), c.withoutSec) << c.dir << c.deg;
    }
    DmsTextRec bad;
    bad.Sign = "N"; bad.Degrees = "x"; bad.Minutes = "00"; bad.Seconds = "00";
    EXPECT_FALSE(FeatureFileAngle(bad));
    // The degrees are made valid again, so the empty seconds are the only reason left for refusing
    // the angle.
    bad.Degrees = "5"; bad.Seconds = "";
    EXPECT_FALSE(FeatureFileAngle(bad));
    EXPECT_DOUBLE_EQ(FeatureFileAngle(bad, false).value(), 5.0) << "seconds unused";
}
