/*
 * Turns feature records into fixed 376-byte blocks and back, locates a set's file in the data
 * folder and words the outcome for the user. Writing goes from FeatureFilePath through
 * EncodeFeatureRecords into a QSaveFile; reading goes through the same path check and a size limit
 * into ReadFeatureRecords, which gathers sound records and damage side by side for
 * FeatureFileLoadText to describe. Encoder and decoder use the same TextField constants, so a
 * changed offset moves both together and makes files already written unreadable. The functions
 * share no mutable state.
 */
#include "fFeatureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// One text field of the record: where it starts and the most bytes it holds
// (the field is one byte longer, for the length).
struct TextField {
    // Handed out as a bare pointer in FeatureFileDamage::Field, so it has to be a string literal
    // or something else that lives as long as the program.
    const char* name;
    // The field covers offset to offset + maxBytes inclusive: kName takes bytes 0 to 40, so
    // kLatDir starts at 41. maxBytes cannot exceed 255, because the length is a single byte.
    std::size_t offset, maxBytes;
};
constexpr TextField kName{"Name", 0, 40};
constexpr TextField kLatDir{"LatitudeDirection", 41, 2};
constexpr TextField kLatDeg{"LatitudeDegrees", 44, 3};
constexpr TextField kLatMin{"LatitudeMinutes", 48, 2};
constexpr TextField kLatSec{"LatitudeSeconds", 51, 2};
constexpr TextField kLonDir{"LongitudeDirection", 54, 2};
constexpr TextField kLonDeg{"LongitudeDegrees", 57, 3};
constexpr TextField kLonMin{"LongitudeMinutes", 61, 2};
constexpr TextField kLonSec{"LongitudeSeconds", 64, 2};
// The last angle field ends at byte 66 (64 + 1 + 2 - 1); bytes 67 to 71 stay zero and the double
// starts at a multiple of 8.
constexpr std::size_t kDiameterOffset = 72;
constexpr TextField kComment{"Comment", 116, 255};
// 116 + 1 + 255 + 4 = 376. The two checks tie the table to the sizes in the header, so changing
// one without the other stops the build.
static_assert(kComment.offset + 1 + kComment.maxBytes + 4 == kFeatureFileRecSize);
static_assert(kName.maxBytes == kFeatureNameBytes && kComment.maxBytes == kFeatureCommentBytes);

// The longest prefix of s of at most n bytes that ends on a character boundary.
std::string_view CutUtf8(std::string_view s, std::size_t n) {
    // Also guards the loop below: past this point s is longer than n, so s[n] exists.
    if (s.size() <= n)
        return s;
    // s[n] is the first byte to be dropped. If it is a continuation byte (10xxxxxx), the cut would
    // split a character, so n moves back to that character's lead byte. With 254 ASCII bytes, a
    // two-byte letter and n = 255, s[255] is a continuation byte and s[254] a lead byte, so 254
    // bytes remain.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

void PutText(FeatureFileRecBytes& b, const TextField& f, std::string_view text) {
    // After the cut the size is at most f.maxBytes, which keeps the copy inside the field and lets
    // the length fit its byte. Bytes after the text are not touched; their zeros come from the
    // caller's buffer.
    const std::string_view t = CutUtf8(text, f.maxBytes);
    b[f.offset] = static_cast<std::uint8_t>(t.size());
    std::memcpy(b.data() + f.offset + 1, t.data(), t.size());
}

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Number of continuation bytes that must follow the lead byte.
        std::size_t n = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        if (c < 0x80) { ++i; continue; }
        // The narrowed second-byte ranges do the strict part: 0xA0 after E0 and 0x90 after F0 shut
        // out overlong forms, 0x9F after ED shuts out surrogates, and 0x8F after F4 stops at
        // U+10FFFF. Stray continuation bytes, C0, C1 and F5 to FF reach the final else.
        if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if (c == 0xE0) { n = 2; lo = 0xA0; }
        else if (c == 0xED) { n = 2; hi = 0x9F; }
        else if (c >= 0xE1 && c <= 0xEF) n = 2;
        else if (c == 0xF0) { n = 3; lo = 0x90; }
        else if (c >= 0xF1 && c <= 0xF3) n = 3;
        else if (c == 0xF4) { n = 3; hi = 0x8F; }
        else return false;
        // The character needs n + 1 bytes, lead byte included. A lone C3 at the end leaves 1 byte
        // with n = 1 and is refused before s[i + 1] is touched.
        if (s.size() - i <= n)
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if (d < (k == 1 ? lo : 0x80) || d > (k == 1 ? hi : 0xBF))
                return false;
        }
        i += n + 1;
    }
    return true;
}

// Reads one text field of a whole record; false (with the damage) when it is unsound.
template <std::size_t N>
bool GetText(const std::uint8_t* rec, std::size_t index, const TextField& f, ShortString<N>& out,
             std::vector<FeatureFileDamage>& damage) {
    static_assert(N >= 2);
    const std::size_t len = rec[f.offset];
    // Must come before the view is built: f.maxBytes keeps the read inside the record, and N keeps
    // the text within what out can hold.
    if (len > f.maxBytes || len > N) {
        damage.push_back({FeatureFileFault::TextPastField, index, f.name, len});
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(rec + f.offset + 1), len);
    // Checked before the assignment, so a refused text leaves out as it was.
    if (!IsUtf8(text)) {
        damage.push_back({FeatureFileFault::TextNotUtf8, index, f.name, len});
        return false;
    }
    out = text;
    return true;
}

// Shifting instead of copying memory puts the lowest byte first whatever the machine's byte order.
// 1.0 has the bits 0x3FF0000000000000 and is stored as six zero bytes, F0, 3F.
void PutDouble(FeatureFileRecBytes& b, std::size_t offset, double v) {
    auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i, bits >>= 8)
        b[offset + i] = static_cast<std::uint8_t>(bits & 0xFF);
}

// Starts at the last byte, so that it is shifted up into the top of the value. NaN and infinity
// pass through here; ReadFeatureRecords rejects them.
double GetDouble(const std::uint8_t* rec, std::size_t offset) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | rec[offset + i];
    return std::bit_cast<double>(bits);
}

// Gives a fragment without a full stop, for FeatureFileLoadText to join. Records are counted from
// 0 in the damage list but from 1 in the text.
QString FaultText(const FeatureFileDamage& d) {
    const QString field = QString::fromLatin1(d.Field);
    switch (d.Fault) {
    case FeatureFileFault::PartialRecord:
        return QStringLiteral("its last %1 bytes do not make a whole record").arg(d.Value);
    case FeatureFileFault::TextPastField:
        return QStringLiteral("record %1: the %2 length %3 is past its field").arg(d.Record + 1).arg(field).arg(d.Value);
    case FeatureFileFault::TextNotUtf8:
        return QStringLiteral("record %1: the %2 text is not readable").arg(d.Record + 1).arg(field);
    case FeatureFileFault::DiameterNotFinite:
        return QStringLiteral("record %1: the diameter is not a number").arg(d.Record + 1);
    }
    return {};
}

}  // namespace

FeatureFileRecBytes EncodeFeatureRecord(const FeatureFileRec& r) {
    // The braces zero the whole array. The padding, the reserved bytes and the tail of each text
    // field are not written below and rely on this.
    FeatureFileRecBytes b{};
    PutText(b, kName, r.Name);
    PutText(b, kLatDir, r.Latitude.Sign);
    PutText(b, kLatDeg, r.Latitude.Degrees);
    PutText(b, kLatMin, r.Latitude.Minutes);
    PutText(b, kLatSec, r.Latitude.Seconds);
    PutText(b, kLonDir, r.Longitude.Sign);
    PutText(b, kLonDeg, r.Longitude.Degrees);
    PutText(b, kLonMin, r.Longitude.Minutes);
    PutText(b, kLonSec, r.Longitude.Seconds);
    PutDouble(b, kDiameterOffset, r.Diameter);
    PutText(b, kComment, r.Comment);
    return b;
}

std::vector<std::uint8_t> EncodeFeatureRecords(const std::vector<FeatureFileRec>& records) {
    std::vector<std::uint8_t> out;
    out.reserve(records.size() * kFeatureFileRecSize);
    for (const FeatureFileRec& r : records) {
        const FeatureFileRecBytes b = EncodeFeatureRecord(r);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

FeatureFileContents ReadFeatureRecords(std::span<const std::uint8_t> bytes) {
    FeatureFileContents c;
    // Rounds down: 1129 bytes give 3 whole records, and the odd byte is reported after the loop.
    const std::size_t whole = bytes.size() / kFeatureFileRecSize;
    c.Records.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i) {
        const std::uint8_t* rec = bytes.data() + i * kFeatureFileRecSize;
        FeatureFileRec r;
        // The && chain stops at the first bad field, so a record adds at most one damage entry.
        // FeatureFileLoadText relies on that when it counts entries as records.
        const bool ok = GetText(rec, i, kName, r.Name, c.Damage)
                     && GetText(rec, i, kLatDir, r.Latitude.Sign, c.Damage)
                     && GetText(rec, i, kLatDeg, r.Latitude.Degrees, c.Damage)
                     && GetText(rec, i, kLatMin, r.Latitude.Minutes, c.Damage)
                     && GetText(rec, i, kLatSec, r.Latitude.Seconds, c.Damage)
                     && GetText(rec, i, kLonDir, r.Longitude.Sign, c.Damage)
                     && GetText(rec, i, kLonDeg, r.Longitude.Degrees, c.Damage)
                     && GetText(rec, i, kLonMin, r.Longitude.Minutes, c.Damage)
                     && GetText(rec, i, kLonSec, r.Longitude.Seconds, c.Damage)
                     && GetText(rec, i, kComment, r.Comment, c.Damage);
        // Skipping is enough to recover, since the next record's position depends only on i.
        if (!ok)
            continue;
        r.Diameter = GetDouble(rec, kDiameterOffset);
        if (!std::isfinite(r.Diameter)) {
            c.Damage.push_back({FeatureFileFault::DiameterNotFinite, i, "Diameter", 0});
            continue;
        }
        c.Records.push_back(r);
    }
    // The index is that of the cut record: 381 bytes give Record 1 and Value 5. This entry comes
    // last in the list.
    if (const std::size_t rest = bytes.size() % kFeatureFileRecSize)
        c.Damage.push_back({FeatureFileFault::PartialRecord, whole, "", rest});
    return c;
}

QString FeatureDataFolder(const QString& appDir) {
    if (appDir.isEmpty() || QDir::isRelativePath(appDir))
        return {};
    // cleanPath removes a doubled or trailing slash and works on the text alone, so the folder
    // need not exist.
    return QDir::cleanPath(QDir(appDir).filePath(QStringLiteral("Data")));
}

bool IsValidSetName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar ch : name)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') || ch.unicode() < 0x20
            || ch.unicode() == 0x7F)
            return false;
    return true;
}

QString FeatureFilePath(const QString& appDir, const QString& setName) {
    const QString folder = FeatureDataFolder(appDir);
    if (folder.isEmpty() || !IsValidSetName(setName))
        return {};
    // Plain joining relies on the name check above. The comparison that follows is between
    // absolute paths, and the folder is already absolute.
    const QString path = folder + QLatin1Char('/') + setName + QStringLiteral(".dat");
    // Defence in depth: the file must sit directly in the data folder.
    if (QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath())
        return {};
    return path;
}

FeatureFileLoad ReadFeatureFile(const QString& appDir, const QString& setName) {
    FeatureFileLoad load;
    load.Path = FeatureFilePath(appDir, setName);
    if (load.Path.isEmpty()) {
        load.Status = FeatureFileStatus::RefusedName;
        return load;
    }
    const QFileInfo info(load.Path);
    if (!info.exists()) {
        load.Status = FeatureFileStatus::Missing;
        return load;
    }
    QFile f(load.Path);
    // The folder test comes first, so a folder named like a set file is never opened.
    if (info.isDir() || !f.open(QIODevice::ReadOnly)) {
        load.Status = FeatureFileStatus::Unreadable;
        return load;
    }
    // One byte more than the limit tells a file that is too large (or grows).
    const QByteArray data = f.read(qint64(kMaxFeatureFileBytes) + 1);
    // read() returns just the bytes it got, so without this check a failed read would pass for an
    // empty or cut file.
    if (f.error() != QFileDevice::NoError) {
        load.Status = FeatureFileStatus::Unreadable;
        return load;
    }
    // A file of exactly 67108864 bytes is still accepted.
    if (std::size_t(data.size()) > kMaxFeatureFileBytes) {
        load.Status = FeatureFileStatus::TooLarge;
        return load;
    }
    load.Status = FeatureFileStatus::Read;
    load.Contents = ReadFeatureRecords(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())));
    return load;
}

QString WriteFeatureFile(const QString& appDir, const QString& setName, const std::vector<FeatureFileRec>& records) {
    const QString path = FeatureFilePath(appDir, setName);
    // The two-argument arg() fills both markers in one pass, so a "%2" inside the set name is not
    // expanded.
    if (path.isEmpty())
        return QStringLiteral("the feature set name \"%1\" or the folder \"%2\" is refused").arg(setName, appDir);
    const std::vector<std::uint8_t> bytes = EncodeFeatureRecords(records);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). Returning
    // before that leaves an existing set file unchanged.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
    if (f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())
        || !f.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
    return {};
}

QString FeatureFileLoadText(const QString& setName, const FeatureFileLoad& load) {
    const QString file = QStringLiteral("The feature file of \"%1\"").arg(setName);
    switch (load.Status) {
    case FeatureFileStatus::Missing:
        return {};
    case FeatureFileStatus::RefusedName:
        return QStringLiteral("\"%1\" is not a feature set name that can be read.").arg(setName);
    case FeatureFileStatus::Unreadable:
        return file + QStringLiteral(" cannot be read.");
    case FeatureFileStatus::TooLarge:
        return file + QStringLiteral(" is too large to be a feature file and was not read.");
    case FeatureFileStatus::Read:
        break;
    }
    const auto& damage = load.Contents.Damage;
    if (damage.empty())
        return {};
    std::size_t badRecords = 0;
    const FeatureFileDamage* partial = nullptr;
    const FeatureFileDamage* firstBad = nullptr;
    // Only the first damaged record is described and the others are just counted. The pointers
    // refer into load, which outlives them.
    for (const FeatureFileDamage& d : damage) {
        if (d.Fault == FeatureFileFault::PartialRecord) {
            partial = &d;
        } else {
            ++badRecords;
            if (!firstBad)
                firstBad = &d;
        }
    }
    QStringList parts;
    if (badRecords)
        parts << QStringLiteral("%1 damaged record%2 left out (%3)")
                     .arg(badRecords)
                     .arg(badRecords == 1 ? "" : "s")
                     .arg(FaultText(*firstBad));
    if (partial)
        parts << FaultText(*partial);
    return file + QStringLiteral(" is damaged: ") + parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QStringList FeatureDataFileNames(const QString& appDir) {
    const QString folder = FeatureDataFolder(appDir);
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.dat")});
    dir.setFilter(QDir::Files);  // without QDir::CaseSensitive the mask matches any letter case
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QString& n : dir.entryList()) {
        const QString upper = n.toUpper();
        if (upper == QLatin1String("LANDING.DAT") || upper == QLatin1String("FEATURESDATA.DAT"))
            continue;
        names << n;
    }
    return names;
}

QString FeatureSetName(const QString& fileName) {
    // The search is case-sensitive, unlike the listing's mask, so a listed "Mare.DAT" yields "".
    const qsizetype at = fileName.indexOf(QLatin1String(".dat"));
    return at < 0 ? QString() : fileName.left(at);
}

std::optional<double> FeatureFileAngle(const DmsTextRec& a, bool withSeconds) {
    // Blanks around the number are ignored and "04" reads as 4; an empty text or "5.5" gives
    // nothing.
    auto number = [](std::string_view s) -> std::optional<int> {
        bool ok = false;
        const int v = QString::fromUtf8(s.data(), qsizetype(s.size())).trimmed().toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    };
    const auto deg = number(a.Degrees), min = number(a.Minutes), sec = number(a.Seconds);
    if (!deg || !min || (withSeconds && !sec))
        return std::nullopt;
    // sec is dereferenced only when withSeconds is set, which the check above has covered. For S
    // 43 17 45 this is 43 + 0.28333 + 0.0125 = 43.29583, negated below.
    double v = *deg + *min / 60.0 + (withSeconds ? *sec / 3600.0 : 0.0);
    if (a.Sign == "S" || a.Sign == "W")
        v = -v;
    return v;
}
