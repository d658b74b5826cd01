#pragma once
// The classic edition's feature data files: one file per feature set (a
// feature type such as "Craters" or "Mare"), named set name + ".dat", in the
// folder Data beside the program (AppDir/Data, never the current folder).
//
// A file is a plain sequence of fixed 376-byte records (FeatureFileRec) with
// no header. A text field is one length byte followed by the text, in a field
// one byte longer than its longest text; numbers are little-endian.
//
//   offset size  field
//        0   41  Name               at most 40 bytes
//       41    3  latitude direction "N" or "S" (south negative)
//       44    4  latitude degrees   at most 3 digits
//       48    3  latitude minutes   2 digits
//       51    3  latitude seconds   2 digits
//       54    3  longitude direction "E" or "W" (west negative)
//       57    4  longitude degrees
//       61    3  longitude minutes
//       64    3  longitude seconds
//       67    5  padding
//       72    8  Diameter           IEEE 754 double, kilometres
//       80   36  reserved
//      116  256  Comment            at most 255 bytes, plain text
//      372    4  padding
//
// Text encoding: UTF-8, and the length bytes count bytes, not characters.
// The IAU lunar nomenclature needs letters such as "ć", "ř" and "ö" side by
// side, which no single-byte code page holds together; every one of its names
// fits the 40-byte field (the longest takes 30 bytes; the "Lunar 100" set
// puts a three-digit number and a blank in front of its names). A
// comment longer than 255 bytes is cut at a character boundary. Bytes after
// a text, the padding and the reserved bytes are written as zeros and never
// read.
//
// The reader takes any bytes: a file whose size is not a whole number of
// records, a length byte past its field, a text that is not UTF-8 or a
// diameter that is not a finite number is read as far as it is sound and
// the damage is reported; nothing is ever read past the end of the buffer.
#include "fDates.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr std::size_t kFeatureFileRecSize = 376;
inline constexpr std::size_t kFeatureNameBytes = 40;
inline constexpr std::size_t kFeatureCommentBytes = 255;
// Longest set name the lists use; longer names are cut to it.
inline constexpr int kFeatureSetNameChars = 20;
// A feature file is read whole; a larger file is refused unread (the whole
// IAU nomenclature takes under 4 MB).
inline constexpr std::size_t kMaxFeatureFileBytes = 64u << 20;

// One feature as a data file stores it.
struct FeatureFileRec {
    ShortString<kFeatureNameBytes> Name;
    DmsTextRec Latitude;   // Sign holds the direction "N" or "S"
    DmsTextRec Longitude;  // Sign holds the direction "E" or "W"
    double Diameter = 0;   // km
    ShortString<kFeatureCommentBytes> Comment;
};

using FeatureFileRecBytes = std::array<std::uint8_t, kFeatureFileRecSize>;

// The record's 376 bytes. A direction text longer than its 2-byte field is
// cut at a character boundary; every other field fits by its type.
FeatureFileRecBytes EncodeFeatureRecord(const FeatureFileRec& Record);
// The bytes of a whole file.
std::vector<std::uint8_t> EncodeFeatureRecords(const std::vector<FeatureFileRec>& Records);

// What is wrong with a file or with one of its records.
enum class FeatureFileFault {
    PartialRecord,      // the file ends inside a record (its size is not a whole number of records)
    TextPastField,      // a length byte says more than its field holds
    TextNotUtf8,        // a text is not well-formed UTF-8
    DiameterNotFinite,  // the diameter is NaN or infinite
};

struct FeatureFileDamage {
    FeatureFileFault Fault;
    std::size_t Record = 0;     // index of the record (PartialRecord: of the cut record)
    const char* Field = "";     // "Name", "LatitudeDegrees", ... ("" for PartialRecord)
    std::size_t Value = 0;      // the length byte (TextPastField), the left-over bytes (PartialRecord)
};

// What a buffer holds: every sound record in file order, and one entry per
// damaged record (its first fault) plus one for a cut last record. A damaged
// record is left out, as its fields can no longer be trusted.
struct FeatureFileContents {
    std::vector<FeatureFileRec> Records;
    std::vector<FeatureFileDamage> Damage;
    bool Damaged() const { return !Damage.empty(); }
};

// Reads the records of a feature file held in memory. Any bytes are accepted.
FeatureFileContents ReadFeatureRecords(std::span<const std::uint8_t> Bytes);

// ---- files --------------------------------------------------------------

// The feature data folder AppDir/Data; "" when AppDir is not an absolute
// path (a relative one would mean the current folder).
QString FeatureDataFolder(const QString& AppDir);

// A set name names a file inside the data folder: it is not empty and holds
// no path separator, no drive colon and no control character, and is not "."
// or "..".
bool IsValidSetName(const QString& SetName);

// Path of the set's file; "" when the folder or the name is refused.
QString FeatureFilePath(const QString& AppDir, const QString& SetName);

enum class FeatureFileStatus {
    Read,           // the file was read (Contents tells whether it was damaged)
    Missing,        // no such file
    Unreadable,     // it exists but cannot be opened or read (or is a folder)
    TooLarge,       // larger than kMaxFeatureFileBytes, left unread
    RefusedName,    // the set name or AppDir was refused; nothing was opened
};

struct FeatureFileLoad {
    FeatureFileStatus Status = FeatureFileStatus::Missing;
    QString Path;   // the file looked at ("" when refused)
    FeatureFileContents Contents;
};

// Reads the file of a set from AppDir/Data.
FeatureFileLoad ReadFeatureFile(const QString& AppDir, const QString& SetName);

// Writes the set's file (replacing it in one step); "" on success, else what
// went wrong. The data folder must exist.
QString WriteFeatureFile(const QString& AppDir, const QString& SetName, const std::vector<FeatureFileRec>& Records);

// A line for the user when a load needs one: the damage of a file that was
// read, or why it was refused or could not be read; "" for a sound file or a
// missing one (a missing set is simply empty).
QString FeatureFileLoadText(const QString& SetName, const FeatureFileLoad& Load);

// ---- the set list -----------------------------------------------------------

// The file names of AppDir/Data that end in ".dat" in any letter case, in
// alphabetical order without regard to case, without the landing-site file
// "Landing.dat" and the main program's database "FeaturesData.dat" (in any
// letter case). Empty when the folder is refused or missing.
QStringList FeatureDataFileNames(const QString& AppDir);

// A set name from a listed file name: the text before the first ".dat"
// (lower case only), so "Craters.DAT" gives "".
QString FeatureSetName(const QString& FileName);

// ---- angles -----------------------------------------------------------------

// The signed decimal angle of an angle block: degrees + minutes / 60 (+
// seconds / 3600 when WithSeconds), negated for "S" or "W". Nothing when a
// number text is not a whole number.
std::optional<double> FeatureFileAngle(const DmsTextRec& Angle, bool WithSeconds = true);
