#pragma once
// The user's own rows of the features database: picture links, notes and
// features of type "Lunar Property". Every change is one transaction: it is
// written whole or not at all. Rows of the shipped catalogue are never
// changed here, except their picture and notes flags.
//
// Plain functions over an open FeaturesConnection; no widgets.
#include "Database.h"
#include "fDates.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// What a write did.
enum class TWriteOutcome {
    Written,   // the change is stored
    NotFound,  // no row to change: nothing was written
    Refused,   // the change is not allowed (already there, a name in use): nothing was written
    Failed,    // the database failed (conn.lastError()): nothing was written
};

// ---- pictures -----------------------------------------------------------------

// The paths of the pictures linked to a feature, in the order stored.
std::optional<QStringList> FeatureImagePaths(FeaturesConnection& conn, const QString& type, const QString& name);
// Links a picture file to a feature and sets the feature's picture flag, in
// one transaction. Refused when that feature already links that path.
TWriteOutcome LinkFeatureImage(FeaturesConnection& conn, const QString& type, const QString& name,
                               const QString& path);
// Removes that feature's link to the path (other features' links to the
// same file stay) and sets its picture flag from the links left, in one
// transaction. The file stays on disk.
TWriteOutcome UnlinkFeatureImage(FeaturesConnection& conn, const QString& type, const QString& name,
                                 const QString& path);

// The largest picture file a feature picture may be, and the most memory
// its decoded picture may take.
inline constexpr std::int64_t kMaxFeaturePictureBytes = 64LL * 1024 * 1024;
inline constexpr int kMaxFeaturePictureMiB = 256;
// Loads a picture file within those limits; a null picture and the reason
// in *error when it cannot be loaded.
QImage LoadFeaturePicture(const QString& path, QString* error);

// Where a picture of the given size is drawn in the picture area: scaled
// down, keeping its proportions, when it is wider or taller than the area
// (the side that overflows most fills it, the other is centred), else at
// its own size, centred. Sizes are rounded halves to even, centring
// offsets truncated.
QRect FitFeaturePicture(QSize picture, QSize area = QSize(760, 480));

// ---- notes ----------------------------------------------------------------------

// What the notes window shows for a feature.
struct FeatureNotesRec {
    QString Comment;          // the catalogue's comment, plain text ("" when none)
    QString Notes;            // the user's notes: every stored note, newest first, each followed by an empty line
    bool Unreadable = false;  // a stored note could not be descrambled (it shows as kScrambleErrorMarker)
    int Stored = 0;           // how many notes rows are stored
};
std::optional<FeatureNotesRec> ReadFeatureNotes(FeaturesConnection& conn, const QString& type, const QString& name);

// The text to store for the notes box's text: trailing blanks and line
// breaks removed (the empty line shown after a note is not stored again).
QString NotesToStore(const QString& boxText);

// Makes `text` (after NotesToStore) the feature's only notes row, with the
// save time (local Julian Day) and the feature's name as its title, and
// sets the feature's notes flag; empty text removes its notes and clears
// the flag. One transaction.
TWriteOutcome SaveFeatureNotes(FeaturesConnection& conn, const QString& type, const QString& name,
                               const QString& text, double localJD);

// The date stamp put into the notes: "[" + FormatDateTimeText(now) + "] ",
// whole, whatever the length of the month's name in the user's language.
QString NotesDateStamp(const DateTimeRec& now);

// ---- the user's own features --------------------------------------------------

// The entry boxes of the user features window, as typed.
struct UserFeatureBoxesRec {
    QString Name;
    QString LatDeg, LatMin, LatSec, LatDir;     // LatDir "North" or "South"
    QString LongDeg, LongMin, LongSec, LongDir; // LongDir "East" or "West"
    QString Diameter;
    QString Comment;                            // the comment box's text
};

// The boxes a check names.
enum class TUserFeatureBox { Name, LatDeg, LatMin, LatSec, LongDeg, LongMin, LongSec, Diameter };

// A failed check: the message box to show and the box to focus.
struct UserFeatureProblem {
    TUserFeatureBox Box;
    QString Message;
    QString Caption;
};

// The checks of Add and Update, in this order: every box filled, in the
// order of the form (name, latitude degrees, minutes, seconds, longitude
// degrees, minutes, seconds, diameter); every number box a whole number;
// minutes and seconds 0..59; the latitude at most 90 and the longitude at
// most 180 degrees (degrees, minutes and seconds together). nullopt when
// all pass.
std::optional<UserFeatureProblem> CheckUserFeatureBoxes(const UserFeatureBoxesRec& boxes);

// The comment to store: the text trimmed of blanks and line breaks around
// it, every line break made one blank, trimmed again (plain; it is
// scrambled when written).
QString EncodeCommentText(const QString& memoText);

// A user feature as the list shows it: the texts of its list row.
enum UserFeatureColumn : int {
    ufName, ufLatDeg, ufLatMin, ufLatSec, ufLatDir, ufLongDeg, ufLongMin, ufLongSec, ufLongDir,
    ufDiameter, ufType, ufTypeIdx, ufId, ufComment,
    kUserFeatureColumnCount
};
// The user's features, sorted by name, comment descrambled. Appends; false on a failure.
bool ReadUserFeatures(FeaturesConnection& conn, std::vector<QStringList>& rows);

// The row texts the list shows for the boxes (name cut to 80 characters,
// direction letters, comment as EncodeCommentText gives it) with its id.
QStringList UserFeatureRowTexts(const UserFeatureBoxesRec& boxes, std::int64_t id);

// Adds a feature of type "Lunar Property" from checked boxes; its new id,
// or nullopt with *outcome saying why (Refused: another of the user's
// features has that name, which would share its pictures and notes).
std::optional<std::int64_t> AddUserFeature(FeaturesConnection& conn, const UserFeatureBoxesRec& boxes,
                                           TWriteOutcome* outcome = nullptr);
// Changes the user's feature `id` (never a catalogue row) to the checked
// boxes; a new name takes its pictures and notes along. One transaction.
TWriteOutcome UpdateUserFeature(FeaturesConnection& conn, std::int64_t id, const UserFeatureBoxesRec& boxes);
// Deletes the user's feature `id` (never a catalogue row) with its picture
// links and notes, in one transaction.
TWriteOutcome DeleteUserFeature(FeaturesConnection& conn, std::int64_t id);
