/*
 * Reads and writes the pictures, the notes and the user's own features in the database, and checks
 * the entry boxes beforehand. Pictures and notes belong to a feature by name and type, not by id,
 * so renaming or deleting a feature also changes their tables within the same FeaturesTransaction.
 * The writers return before Commit when a step fails and tell the caller through TWriteOutcome
 * whether the change was written, refused, aimed at nothing or failed. Boxes must pass
 * CheckUserFeatureBoxes before they are added or updated, because ValuesOf does not report a text
 * that is no number. Comments are scrambled with 32 and notes with 10, and each must be read back
 * with its own number.
 */
#include "fFeatureEditing.h"

#include "DatabaseTransaction.h"
#include "Scramble.h"
#include "Services.h"
#include "fFeatureLists.h"
#include "fGlobals.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

namespace {

// How many rows a statement's filter finds.
std::optional<int> Count(FeaturesConnection& conn, const QString& sql, const QVariantList& values) {
    // A failed query and a result without a row both give nullopt, so a caller never takes a
    // failure for a count of 0.
    auto q = conn.Run(sql, values);
    if (!q || !q->next()) return std::nullopt;
    return q->value(0).toInt();
}

// Runs a change statement; the rows it changed, or nullopt on a failure.
std::optional<int> Change(FeaturesConnection& conn, const QString& sql, const QVariantList& values) {
    auto q = conn.Run(sql, values);
    if (!q) return std::nullopt;
    // The callers need this number to tell a change that matched no row, which is not an error in
    // SQL, from one that did its work.
    return q->numRowsAffected();
}

// The feature's picture flag from the links it has.
bool SetImagesFlag(FeaturesConnection& conn, const QString& type, const QString& name) {
    // The flag is worked out from the links themselves, so one statement serves both after linking
    // and after unlinking: removing one of two pictures leaves it at 1, removing the last sets it
    // to 0. It must run after the change to images and in the same transaction.
    return conn.Exec(QStringLiteral("UPDATE features SET images = EXISTS (SELECT 1 FROM images WHERE featurename = ?"
                                    " AND featuretype = ?) WHERE name = ? AND featuretype = ?"),
                     {name, type, name, type});
}

// ---- user features ----

constexpr int kMaxFeatureNameLength = 80;

// The spaces go first, so that leading ones don't use up the 80 characters. The check for a name
// in use sees this same form, so " Rim " and "Rim" count as one name.
QString StoredName(const QString& boxText) { return boxText.trimmed().left(kMaxFeatureNameLength); }

// Only the exact negative word gives the negative letter, and any other text gives the positive
// one. ValuesOf decides the sign by the same comparison, so letter and sign agree.
QString DirectionLetter(const QString& panel, const QString& negative, QChar positiveLetter, QChar negativeLetter) {
    return QString(panel == negative ? negativeLetter : positiveLetter);
}

// Turns the three texts into decimal degrees without a sign: 12, 30 and 36 give 12 + 0.5 + 0.01 =
// 12.51. Dividing by 60.0 rather than 60 keeps the fraction. The results of NumberBoxValue are not
// looked at, so the texts must have been checked before.
double Degrees(const QString& d, const QString& m, const QString& s) {
    int dv = 0, mv = 0, sv = 0;
    NumberBoxValue(d, dv);
    NumberBoxValue(m, mv);
    NumberBoxValue(s, sv);
    return dv + mv / 60.0 + sv / 3600.0;
}

// The column values that have to be worked out from the boxes. The degrees, minutes and seconds
// are not here, because they are stored as typed, only trimmed.
struct UserFeatureValues {
    QString Name;
    double Latitude = 0, Longitude = 0;
    int Diameter = 0;
    QString LatDir, LongDir, Comment;  // comment scrambled
};

// Used by both writers and by UserFeatureRowTexts, so the database and the list show the same
// values. The sign is applied to the finished sum: 10 degrees 30 minutes West is -10.5, whereas a
// negative degree part with the minutes added would give -9.5.
UserFeatureValues ValuesOf(const UserFeatureBoxesRec& b) {
    UserFeatureValues v;
    v.Name = StoredName(b.Name);
    v.Latitude = Degrees(b.LatDeg, b.LatMin, b.LatSec);
    if (b.LatDir == QStringLiteral("South")) v.Latitude = -v.Latitude;
    v.Longitude = Degrees(b.LongDeg, b.LongMin, b.LongSec);
    if (b.LongDir == QStringLiteral("West")) v.Longitude = -v.Longitude;
    NumberBoxValue(b.Diameter, v.Diameter);
    v.LatDir = DirectionLetter(b.LatDir, QStringLiteral("South"), QLatin1Char('N'), QLatin1Char('S'));
    v.LongDir = DirectionLetter(b.LongDir, QStringLiteral("West"), QLatin1Char('E'), QLatin1Char('W'));
    // The line breaks are replaced before scrambling, since the scrambled text can no longer be
    // edited.
    v.Comment = ScrambleText(EncodeCommentText(b.Comment), 32);
    return v;
}

// Whether another of the user's features (not `exceptId`) has the name.
std::optional<bool> NameInUse(FeaturesConnection& conn, const QString& name, std::int64_t exceptId) {
    // `exceptId` lets a feature keep its own name on an update. A new feature passes 0, which
    // excludes nothing, as AddUserFeature accepts only ids above 0.
    const auto n = Count(conn,
                         QStringLiteral("SELECT COUNT(*) FROM features WHERE featuretypeidx = ? AND featuretype = ?"
                                        " AND name = ? AND id <> ?"),
                         {kLunarPropertyTypeIdx, kLunarPropertyType, name, qint64(exceptId)});
    if (!n) return std::nullopt;
    return *n > 0;
}

// The name of the user's feature `id`; "" when there is none (or it is a catalogue row).
std::optional<QString> UserFeatureName(FeaturesConnection& conn, std::int64_t id) {
    // The type is part of the filter, so the id of a catalogue row gives "" just as an unknown id
    // does, and the callers answer NotFound for both.
    auto q = conn.Run(QStringLiteral("SELECT name FROM features WHERE id = ? AND featuretypeidx = ? AND featuretype = ?"),
                      {qint64(id), kLunarPropertyTypeIdx, kLunarPropertyType});
    if (!q) return std::nullopt;
    return q->next() ? q->value(0).toString() : QString();
}

}  // namespace

// ---- pictures -----------------------------------------------------------------

std::optional<QStringList> FeatureImagePaths(FeaturesConnection& conn, const QString& type, const QString& name) {
    // An empty list means the feature has no pictures; nullopt means the query failed.
    auto q = conn.Run(QStringLiteral("SELECT path FROM images WHERE featurename = ? AND featuretype = ? ORDER BY rowid"),
                      {name, type});
    if (!q) return std::nullopt;
    QStringList paths;
    while (q->next()) paths << q->value(0).toString();
    return paths;
}

// The same path can be linked to a feature only once; a second attempt is refused. The test, the
// new link and the picture flag share one transaction, so that no link is stored without its flag.
TWriteOutcome LinkFeatureImage(FeaturesConnection& conn, const QString& type, const QString& name,
                               const QString& path) {
    FeaturesTransaction t(conn);
    if (!t.Began()) return TWriteOutcome::Failed;
    const auto linked = Count(
        conn, QStringLiteral("SELECT COUNT(*) FROM images WHERE path = ? AND featurename = ? AND featuretype = ?"),
        {path, name, type});
    if (!linked) return TWriteOutcome::Failed;
    if (*linked > 0) return TWriteOutcome::Refused;
    // The steps are joined by || so that the first failure skips the rest, and Commit is reached
    // only when the link and the flag are both written.
    if (!conn.Exec(QStringLiteral("INSERT INTO images (path, featurename, featuretype) VALUES (?, ?, ?)"),
                   {path, name, type})
        || !SetImagesFlag(conn, type, name) || !t.Commit())
        return TWriteOutcome::Failed;
    return TWriteOutcome::Written;
}

// Removes the link and brings the flag up to date; the picture file itself is not touched. When no
// link matched, the function returns before the flag is written.
TWriteOutcome UnlinkFeatureImage(FeaturesConnection& conn, const QString& type, const QString& name,
                                 const QString& path) {
    FeaturesTransaction t(conn);
    if (!t.Began()) return TWriteOutcome::Failed;
    const auto removed = Change(
        conn, QStringLiteral("DELETE FROM images WHERE path = ? AND featurename = ? AND featuretype = ?"),
        {path, name, type});
    if (!removed) return TWriteOutcome::Failed;
    if (*removed == 0) return TWriteOutcome::NotFound;
    if (!SetImagesFlag(conn, type, name) || !t.Commit()) return TWriteOutcome::Failed;
    return TWriteOutcome::Written;
}

// Gives a null image on failure and explains it in `error`, which may be null. The tests go from
// cheap to costly: whether it is a file, its size on disk, and only then the decoding.
QImage LoadFeaturePicture(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (error) *error = QStringLiteral("The picture file was not found: ") + path;
        return {};
    }
    if (info.size() > kMaxFeaturePictureBytes) {
        if (error)
            *error = QStringLiteral("The picture file is too large to show (more than %1 MB): %2")
                         .arg(kMaxFeaturePictureBytes / (1024 * 1024))
                         .arg(path);
        return {};
    }
    QImageReader reader(path);
    // The format is taken from the file's content, so a PNG file named .jpg can still be read.
    reader.setDecideFormatFromContent(true);
    // A small file can unpack to a huge picture, which the size test above cannot see. This limits
    // the memory for the decoded image; beyond it the read fails and gives a null image. It is a
    // static setting of QImageReader, so it holds for other readers too.
    reader.setAllocationLimit(kMaxFeaturePictureMiB);
    QImage picture = reader.read();
    if (picture.isNull() && error)
        *error = QStringLiteral("The picture cannot be read (") + reader.errorString() + QStringLiteral("): ") + path;
    return picture;
}

// Gives the rectangle, centred in the area, where the picture is drawn in its own proportions. A
// picture that fits keeps its size and is never enlarged: 100 x 50 in 500 x 400 lies at (200,
// 175). An empty picture or area gives an empty rectangle, which also keeps the divisions below
// from dividing by zero.
QRect FitFeaturePicture(QSize picture, QSize area) {
    const int w = picture.width(), h = picture.height();
    const int aw = area.width(), ah = area.height();
    if (w <= 0 || h <= 0 || aw <= 0 || ah <= 0) return {};
    if (w > aw || h > ah) {
        // The larger ratio decides which side fills the area. 1000 x 2000 in 500 x 400 gives 2 and
        // 5, so the height fills it: the width becomes 1000 * 400 / 2000 = 200, at x = 150.
        const double rw = double(w) / aw, rh = double(h) / ah;
        if (rh > rw) {
            const int dw = static_cast<int>(std::nearbyint(double(w) * ah / h));
            return QRect((aw - dw) / 2, 0, dw, ah);
        }
        // Here the width fills the area: 2000 x 1000 in 500 x 400 gives ratios 4 and 2.5, so the
        // height becomes 500 * 1000 / 2000 = 250, at y = 75.
        const int dh = static_cast<int>(std::nearbyint(double(aw) * h / w));
        return QRect(0, (ah - dh) / 2, aw, dh);
    }
    return QRect((aw - w) / 2, (ah - h) / 2, w, h);
}

// ---- notes ----------------------------------------------------------------------

std::optional<FeatureNotesRec> ReadFeatureNotes(FeaturesConnection& conn, const QString& type, const QString& name) {
    // Collects the feature's comment and its notes. A feature without a row in features only
    // leaves the comment empty; its notes are still read.
    FeatureNotesRec r;
    {
        // The inner block ends this query before the next one starts.
        auto q = conn.Run(QStringLiteral("SELECT comment FROM features WHERE name = ? AND featuretype = ? LIMIT 1"),
                          {name, type});
        if (!q) return std::nullopt;
        if (q->next()) r.Comment = DescrambleText(q->value(0).toString(), 32);
    }
    auto q = conn.Run(QStringLiteral("SELECT notes FROM usernotes WHERE featurename = ? AND featuretype = ?"
                                     " ORDER BY JD DESC, id DESC"),
                      {name, type});
    if (!q) return std::nullopt;
    QStringList lines;
    while (q->next()) {
        const QString note = DescrambleText(q->value(0).toString(), 10);
        // A note that cannot be descrambled doesn't stop the reading. The marker goes into the
        // text in its place, and Unreadable lets the caller know before the text is saved over the
        // stored notes.
        if (note == kScrambleErrorMarker) r.Unreadable = true;
        // The empty entry puts a blank line between notes: "A" and "B" become "A\n\nB\n".
        // NotesToStore drops the line break left at the end.
        lines << note << QString();
        ++r.Stored;
    }
    r.Notes = lines.join(QLatin1Char('\n'));
    return r;
}

// Only the end is trimmed, so an indented first line stays. A text of nothing but white space
// becomes empty, which SaveFeatureNotes stores as no notes.
QString NotesToStore(const QString& boxText) {
    QString t = boxText;
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    return t;
}

// Replaces all stored notes of the feature by this one text, so several older notes become a
// single row dated `localJD`. An empty text just removes them. The old rows are deleted in the
// same transaction as the insert, so the deletion is not committed without the new text.
TWriteOutcome SaveFeatureNotes(FeaturesConnection& conn, const QString& type, const QString& name,
                               const QString& text, double localJD) {
    const QString notes = NotesToStore(text);
    FeaturesTransaction t(conn);
    if (!t.Began()
        || !conn.Exec(QStringLiteral("DELETE FROM usernotes WHERE featurename = ? AND featuretype = ?"), {name, type}))
        return TWriteOutcome::Failed;
    if (!notes.isEmpty()
        && !conn.Exec(QStringLiteral("INSERT INTO usernotes (JD, title, notes, featurename, featuretype)"
                                     " VALUES (?, ?, ?, ?, ?)"),
                      {localJD, name, ScrambleText(notes, 10), name, type}))
        return TWriteOutcome::Failed;
    // The flag in features follows the text just stored: 1 with notes, 0 without.
    if (!conn.Exec(QStringLiteral("UPDATE features SET notes = ? WHERE name = ? AND featuretype = ?"),
                   {notes.isEmpty() ? 0 : 1, name, type})
        || !t.Commit())
        return TWriteOutcome::Failed;
    return TWriteOutcome::Written;
}

QString NotesDateStamp(const DateTimeRec& now) {
    return QStringLiteral("[") + QString::fromStdString(FormatDateTimeText(now)) + QStringLiteral("] ");
}

// ---- the user's own features --------------------------------------------------

std::optional<UserFeatureProblem> CheckUserFeatureBoxes(const UserFeatureBoxesRec& b) {
    using B = TUserFeatureBox;
    // One row for each box, with a pointer into `b`, which outlives the table. The order matters
    // twice: it decides which problem is reported first, and the number boxes are found by their
    // position after the name.
    struct Required { B box; const QString* text; const char* message; const char* caption; };
    // In the order of the form: the name, then the latitude, longitude and
    // diameter boxes from left to right.
    const Required required[] = {
        {B::Name, &b.Name, "Please enter a name for the feature.", "Missing Feature Name"},
        {B::LatDeg, &b.LatDeg, "Please enter Latitude Degrees for the feature.", "Missing Latitude Degrees"},
        {B::LatMin, &b.LatMin, "Please enter Latitude Minutes for the feature.", "Missing Latitude Minutes"},
        {B::LatSec, &b.LatSec, "Please enter Latitude Seconds for the feature.", "Missing Latitude Seconds"},
        {B::LongDeg, &b.LongDeg, "Please enter Longitude Degrees for the feature).", "Missing Longitude Degrees"},
        {B::LongMin, &b.LongMin, "Please enter Longitude Minutes for the feature.", "Missing Longitude Minutes"},
        {B::LongSec, &b.LongSec, "Please enter Longitude Seconds for the feature.", "Missing Longitude Seconds"},
        {B::Diameter, &b.Diameter, "Please enter a diameter for the feature (this can be 0 [zero]).", "Missing Diameter"},
    };
    // All boxes are tested for blanks before any number is read, so a blank diameter is reported
    // ahead of letters in the latitude.
    for (const Required& r : required)
        if (r.text->trimmed().isEmpty())
            return UserFeatureProblem{r.box, QString::fromLatin1(r.message),
                                      QStringLiteral("Orbelline Pro Error - ") + QString::fromLatin1(r.caption)};

    // Every number box holds a whole number (the application's general error
    // report); v[0..6] are the seven number boxes after the name.
    int v[7] = {};
    for (int i = 0; i < 7; ++i) {
        // The + 1 skips the name: v[0] to v[2] are the latitude, v[3] to v[5] the longitude and
        // v[6] the diameter.
        const Required& r = required[i + 1];
        if (!NumberBoxValue(*r.text, v[i]))
            return UserFeatureProblem{r.box, QStringLiteral("'") + r.text->trimmed()
                                                 + QStringLiteral("' is not a valid whole number."),
                                      ApplicationTitle()};
    }
    // The ranges the boxes' own checks give when they are left.
    const auto degrees = [](B box, int max) {
        return UserFeatureProblem{box, QStringLiteral("Degrees must be between 0 and %1!").arg(max),
                                  box == B::LongDeg ? QStringLiteral("Orbelline Pro Warning: Invalid Longitude")
                                                    : QStringLiteral("Orbelline Pro Warning: Invalid Latitude")};
    };
    const auto sixty = [](B box, bool minutes) {
        return minutes ? UserFeatureProblem{box, QStringLiteral("Minutes must be between 0 and 59!"),
                                            QStringLiteral("Orbelline Pro Warning: Invalid Minutes")}
                       : UserFeatureProblem{box, QStringLiteral("Seconds must be between 0 and 59!"),
                                            QStringLiteral("Orbelline Pro Warning: Invalid Seconds")};
    };
    // The parts are tested from left to right and the first one out of range is reported. The
    // diameter has no test here; any whole number will do.
    if (v[0] > 90) return degrees(B::LatDeg, 90);
    if (v[1] > 59) return sixty(B::LatMin, true);
    if (v[2] > 59) return sixty(B::LatSec, false);
    if (v[3] > 180) return degrees(B::LongDeg, 180);
    if (v[4] > 59) return sixty(B::LongMin, true);
    if (v[5] > 59) return sixty(B::LongSec, false);
    // The whole angle: 90 degrees 59 minutes is no latitude.
    if (v[0] * 3600 + v[1] * 60 + v[2] > 90 * 3600)
        return UserFeatureProblem{B::LatDeg, QStringLiteral("The latitude cannot be more than 90 degrees."),
                                  QStringLiteral("Orbelline Pro Warning: Invalid Latitude")};
    // Compared in whole seconds, so no rounding is involved: 180 degrees exactly is 648000 and
    // passes, one second more is refused.
    if (v[3] * 3600 + v[4] * 60 + v[5] > 180 * 3600)
        return UserFeatureProblem{B::LongDeg, QStringLiteral("The longitude cannot be more than 180 degrees."),
                                  QStringLiteral("Orbelline Pro Warning: Invalid Longitude")};
    return std::nullopt;
}

QString EncodeCommentText(const QString& memoText) {
    QString t = memoText.trimmed();
    // The pair \r\n stands first in the pattern, so that such a line break becomes one space and
    // not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    t.replace(lineBreak, QStringLiteral(" "));
    return t.trimmed();
}

// Adds to `rows` without clearing it. The columns must be selected in the order of the uf
// constants, because these serve both as query columns and as places in the row.
bool ReadUserFeatures(FeaturesConnection& conn, std::vector<QStringList>& rows) {
    auto q = conn.Run(QStringLiteral("SELECT name, latdeg, latmin, latsec, latdir, longdeg, longmin, longsec, longdir,"
                                     " diameter, featuretype, featuretypeidx, id, comment FROM features"
                                     " WHERE featuretypeidx = ? ORDER BY alphaname ASC"),
                      {kLunarPropertyTypeIdx});
    if (!q) return false;
    while (q->next()) {
        QStringList r;
        r.reserve(kUserFeatureColumnCount);
        // Stops before the comment, the last column, which has to be descrambled before it is
        // added.
        for (int c = 0; c < ufComment; ++c) r << q->value(c).toString();
        r[ufDiameter] = DiameterText(q->value(ufDiameter));
        r << DescrambleText(q->value(ufComment).toString(), 32);
        rows.push_back(std::move(r));
    }
    return true;
}

// Builds the row that ReadUserFeatures would give for these boxes, in the same order of 14
// columns, so the window can show a change without reading again. The comment is the plain text,
// not the scrambled v.Comment. The diameter is written from its number, while the angle parts stay
// as typed.
QStringList UserFeatureRowTexts(const UserFeatureBoxesRec& b, std::int64_t id) {
    const UserFeatureValues v = ValuesOf(b);
    QStringList r;
    r << v.Name << b.LatDeg.trimmed() << b.LatMin.trimmed() << b.LatSec.trimmed() << v.LatDir << b.LongDeg.trimmed()
      << b.LongMin.trimmed() << b.LongSec.trimmed() << v.LongDir << QString::number(v.Diameter) << kLunarPropertyType
      << QString::number(kLunarPropertyTypeIdx) << QString::number(id) << EncodeCommentText(b.Comment);
    return r;
}

// Gives the new feature's id, or nullopt with the reason in `outcome`, which may be null. The name
// test and the insert share one transaction.
std::optional<std::int64_t> AddUserFeature(FeaturesConnection& conn, const UserFeatureBoxesRec& b,
                                           TWriteOutcome* outcome) {
    // Records the reason and gives the empty result, so that each failing exit below is a single
    // statement.
    const auto say = [&](TWriteOutcome o) {
        if (outcome) *outcome = o;
        return std::nullopt;
    };
    const UserFeatureValues v = ValuesOf(b);
    FeaturesTransaction t(conn);
    if (!t.Began()) return say(TWriteOutcome::Failed);
    const auto inUse = NameInUse(conn, v.Name, 0);
    if (!inUse) return say(TWriteOutcome::Failed);
    if (*inUse) return say(TWriteOutcome::Refused);
    // The position is stored twice: as signed degrees and as the typed parts with their letters,
    // from which the boxes are filled again. A new feature starts with its images and notes flags
    // at 0.
    auto q = conn.Run(QStringLiteral("INSERT INTO features (featuretypeidx, featuretype, extendeddata, alphaname, name,"
                                     " latitude, longitude, latdeg, latmin, latsec, latdir, longdeg, longmin, longsec,"
                                     " longdir, diameter, comment, images, notes)"
                                     " VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                      {kLunarPropertyTypeIdx, kLunarPropertyType, v.Name, v.Name, v.Latitude, v.Longitude,
                       b.LatDeg.trimmed(), b.LatMin.trimmed(), b.LatSec.trimmed(), v.LatDir, b.LongDeg.trimmed(),
                       b.LongMin.trimmed(), b.LongSec.trimmed(), v.LongDir, v.Diameter, v.Comment});
    if (!q) return say(TWriteOutcome::Failed);
    bool ok = false;
    // The id has to be read while the query still exists; the query is then released before the
    // commit.
    const qint64 id = q->lastInsertId().toLongLong(&ok);
    q.reset();
    if (!ok || id <= 0 || !t.Commit()) return say(TWriteOutcome::Failed);
    if (outcome) *outcome = TWriteOutcome::Written;
    return id;
}

// Rewrites a user feature and carries its pictures and notes along when the name changes. An
// unknown id or a catalogue row gives NotFound, and a name held by another user feature gives
// Refused, both before anything is written.
TWriteOutcome UpdateUserFeature(FeaturesConnection& conn, std::int64_t id, const UserFeatureBoxesRec& b) {
    const UserFeatureValues v = ValuesOf(b);
    FeaturesTransaction t(conn);
    if (!t.Began()) return TWriteOutcome::Failed;
    // The old name must be read before the update below overwrites it, as it is the only key to
    // the feature's pictures and notes.
    const auto oldName = UserFeatureName(conn, id);
    if (!oldName) return TWriteOutcome::Failed;
    if (oldName->isEmpty()) return TWriteOutcome::NotFound;
    const auto inUse = NameInUse(conn, v.Name, id);
    if (!inUse) return TWriteOutcome::Failed;
    if (*inUse) return TWriteOutcome::Refused;
    const auto changed = Change(
        conn,
        QStringLiteral("UPDATE features SET name = ?, alphaname = ?, latitude = ?, longitude = ?, latdeg = ?, latmin = ?,"
                       " latsec = ?, latdir = ?, longdeg = ?, longmin = ?, longsec = ?, longdir = ?, diameter = ?,"
                       " comment = ? WHERE id = ? AND featuretypeidx = ? AND featuretype = ?"),
        {v.Name, v.Name, v.Latitude, v.Longitude, b.LatDeg.trimmed(), b.LatMin.trimmed(), b.LatSec.trimmed(), v.LatDir,
         b.LongDeg.trimmed(), b.LongMin.trimmed(), b.LongSec.trimmed(), v.LongDir, v.Diameter, v.Comment, qint64(id),
         kLunarPropertyTypeIdx, kLunarPropertyType});
    if (!changed) return TWriteOutcome::Failed;
    if (*changed != 1) return TWriteOutcome::NotFound;
    // Pictures and notes are kept by name: they follow a renamed feature.
    if (*oldName != v.Name) {
        // One list of values serves both statements, since both take the new name, the old name
        // and the type in this order.
        const QVariantList move = {v.Name, *oldName, kLunarPropertyType};
        if (!conn.Exec(QStringLiteral("UPDATE images SET featurename = ? WHERE featurename = ? AND featuretype = ?"), move)
            || !conn.Exec(QStringLiteral("UPDATE usernotes SET featurename = ? WHERE featurename = ? AND featuretype = ?"),
                          move))
            return TWriteOutcome::Failed;
    }
    return t.Commit() ? TWriteOutcome::Written : TWriteOutcome::Failed;
}

// Deletes the feature with its picture links and notes. The name is read first, because the links
// and notes can be found only by it.
TWriteOutcome DeleteUserFeature(FeaturesConnection& conn, std::int64_t id) {
    FeaturesTransaction t(conn);
    if (!t.Began()) return TWriteOutcome::Failed;
    const auto name = UserFeatureName(conn, id);
    if (!name) return TWriteOutcome::Failed;
    if (name->isEmpty()) return TWriteOutcome::NotFound;
    const QVariantList feature = {*name, kLunarPropertyType};
    if (!conn.Exec(QStringLiteral("DELETE FROM images WHERE featurename = ? AND featuretype = ?"), feature)
        || !conn.Exec(QStringLiteral("DELETE FROM usernotes WHERE featurename = ? AND featuretype = ?"), feature))
        return TWriteOutcome::Failed;
    const auto removed = Change(conn, QStringLiteral("DELETE FROM features WHERE id = ? AND featuretypeidx = ? AND featuretype = ?"),
                                {qint64(id), kLunarPropertyTypeIdx, kLunarPropertyType});
    if (!removed) return TWriteOutcome::Failed;
    // Returns without Commit, so the links and notes deleted above are not committed when the
    // feature's own row was not removed.
    if (*removed != 1) return TWriteOutcome::NotFound;
    return t.Commit() ? TWriteOutcome::Written : TWriteOutcome::Failed;
}
