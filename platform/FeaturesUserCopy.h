#pragma once
// The user's own copy of the features database.
//
// The features database beside the program (Data/FeaturesData.dat) is the
// shipped catalogue: it may sit in a read-only installation and is replaced
// by every rebuild, reinstall or upgrade, so the program only ever reads it.
// The user's rows (their own features of type "Lunar Property", picture
// links, notes and eyepiece combinations) live in a copy of it in the user's
// data folder, made from the shipped file on first use. Whenever the shipped
// catalogue differs from the one the copy holds, the copy's catalogue rows
// (every feature not of the user's type, the feature types, the atlas chart
// lists and the meteor showers) are replaced by the shipped ones in one
// transaction; the user's rows stay, and the picture and notes flags of the
// new catalogue rows are worked out again from the user's links and notes.
//
// Which catalogue a file holds is told by a stamp: a digest of its
// catalogue rows kept in the table CatalogueStamp. The data builder writes
// it into the shipped file; the copy keeps the stamp of the catalogue it
// was last filled from.
//
//   const UserFeaturesCopyRec copy = PrepareUserFeaturesDatabase(shipped, UserDataFolder(), Services().Now());
//   FeaturesConnectionString = copy.Path;   // the copy, or the shipped file when none could be made
//   if (!copy.Notice.isEmpty()) ShowMessageBox(copy.Notice, ...);
//   if (!copy.Ok) ShowDatabaseError(nullptr, copy.Error);
#include "Database.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The digest (hexadecimal SHA-256) of the catalogue rows of a features
// database: the features not of the user's type (comments as plain text, so
// that the random scrambling does not count), the feature types, the chart
// lists and the meteor showers. Row ids, picture and notes flags and the
// user's rows do not count. nullopt when the file cannot be read.
std::optional<QString> CatalogueDigest(FeaturesConnection& conn);

// The stamp kept in the file: empty text when it has none; nullopt when the
// file cannot be read.
std::optional<QString> ReadCatalogueStamp(FeaturesConnection& conn);
// Writes the stamp (creating its table when missing). Run it inside the
// transaction that changed the catalogue.
bool WriteCatalogueStamp(FeaturesConnection& conn, const QString& digest);

// The user's copy in a data folder.
QString UserFeaturesDatabasePath(const QString& userFolder);

struct UserFeaturesCopyRec {
    QString Path;            // the database the windows use
    bool Ok = false;         // Path is the user's copy, up to date as far as the shipped file allows
    bool Created = false;    // the copy was made now
    bool Refreshed = false;  // its catalogue rows were replaced now
    DatabaseError Error;     // why Ok is false
    QString SetAsidePath;    // where a damaged copy was kept (empty when none was)
    QString Notice;          // what the user is told about it (empty when nothing happened)
};

// Makes the user's copy when it is missing and brings its catalogue up to
// date with the shipped file (see above). The shipped file is only read.
//
// Each start checks the copy: SQLite's quick check of every page, and the
// tables and columns of the schema. A copy that fails (damaged pages, not a
// database, a table or column missing) is set aside, never deleted: it gets
// a dated name in the same folder ("FeaturesData-damaged-20250131-214500.dat",
// from `now`, the computer's clock when not given), and its write-ahead log,
// the log's index and its journal go with it (SQLite would apply them to
// whatever file takes its name). A fresh copy is made from the shipped file
// in its place with every one of the user's rows that sits on an intact page
// of the damaged one, read from its pages (with its log's committed
// transactions), since neither SQLite's reading of a damaged file nor its
// header can be trusted (see DatabasePages.h): no row that a freelist page
// holds (deleted), that equals a row of the catalogue, or whose every field
// is empty is taken for the user's. Notice says so, with the counts, and
// says whether any part of the copy could not be read (a row SQLite gives
// that the pages do not confirm counts as such). One program at a time sets
// a copy aside (a lock file beside it), and the fresh copy takes the old
// one's place in a single rename, so there is always a copy under its name;
// what the user deletes from it is overwritten (secure_delete, set by every
// read-write FeaturesConnection). A program killed half-way leaves the old
// copy in place, set aside at the next start, and its half-made copy,
// removed at the next start (as every one left by a program that has ended).
//
// When no copy can be used (no data folder; a copy that cannot be read for
// another reason, such as a lock or a failing disk, or cannot be rebuilt,
// for instance on a full disk: it is left as it is) Path is the shipped file
// and Ok is false. A copy written by a newer program (a higher schema
// version) is used as it is when it passes the checks; when it lacks a table
// or column this program needs, the shipped file serves and the copy is left
// alone.
UserFeaturesCopyRec PrepareUserFeaturesDatabase(const QString& shippedPath, const QString& userFolder,
                                                const QDateTime& now = QDateTime());
