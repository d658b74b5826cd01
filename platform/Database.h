#pragma once
// The features database: a small layer over an SQLite file
// (Data/FeaturesData.dat beside the program).
//
// The windows share one FeaturesConnection to the file
// (SharedFeaturesConnection), which stays open while any of them holds it,
// so that a window opening finds it open with the file's pages in its
// cache. Every FeaturesConnection has a connection name of its own, and no
// holder closes it for the others. The program's statements and
// transactions all run on the user-interface thread, each change inside
// one call (FeaturesTransaction) that opens no window, so the windows'
// changes never mix on the shared connection. Statements are always prepared with their values bound;
// nothing a user types is ever pasted into SQL text. Connections wait up to
// kBusyTimeoutMs for another writer (the program's other windows, a data
// rebuild, another program) instead of failing at once; beyond a short
// moment the wait shows the hourglass (DatabaseWaitHook).
//
// The file beside the program may sit in a read-only installation: it is
// opened read-only (FeaturesAccess::ReadOnly) and kept in the rollback
// journal mode, which reading needs no write access for.
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
struct sqlite3;

inline constexpr int kBusyTimeoutMs = 5000;
// How long a locked database is waited for before the wait is shown.
inline constexpr int kQuietBusyWaitMs = 100;

// Called with true when a statement starts waiting for a database locked by
// someone else, and with false when the wait ends. The program's default
// shows the hourglass over every window (when there are windows).
using DatabaseWaitHook = std::function<void(bool waiting)>;
// Installs a hook (an empty one restores the default); returns the old one.
DatabaseWaitHook SetDatabaseWaitHook(DatabaseWaitHook hook);

enum class FeaturesAccess {
    ReadWrite,  // the user's own rows
    ReadOnly,   // the shipped catalogue beside the program
};
inline constexpr int kFeaturesSchemaVersion = 1;  // PRAGMA user_version of the file
inline constexpr int kLunarPropertyTypeIdx = 21;  // the user's own features
inline constexpr double kMoonCircumferenceKm = 10920.0;  // for feature radii in degrees

// A feature's radius in degrees of selenographic arc: (diameter / 2) x
// (360 / 10920), the circumference every feature search uses.
inline double FeatureRadiusDegrees(double diameterKm) { return diameterKm / 2.0 * (360.0 / kMoonCircumferenceKm); }

// The features wider than this (km; a few hundred of the catalogue's
// thousands) have an index of their own, features_wide. A search for the
// features whose box reaches a longitude reads the narrower ones through
// the longitude index, within FeatureRadiusDegrees(kWideFeatureKm) of it,
// and these through theirs. Its condition is written into the statements as
// the number itself ("diameter > 150"), since SQLite uses a partial index
// only for a statement that states its condition.
inline constexpr int kWideFeatureKm = 150;

// A failed database step: the failure's class and its message, the two
// parts of the database error box.
struct DatabaseError {
    QString className;  // "DatabaseConnectionError", "DatabaseStatementError", ...
    QString message;
    bool operator==(const DatabaseError&) const = default;
};

// The text of the database error box.
QString DatabaseErrorText(const DatabaseError& e);
inline const QString kDatabaseErrorCaption = QStringLiteral("Orbelline Pro Database Error");

// Shows the database error box (one OK button) over parent.
void ShowDatabaseError(QWidget* parent, const DatabaseError& e);

// A row of FeaturesConnection::Scan, valid during the call it is handed to.
class ScanRow {
public:
    bool IsNull(int column) const;
    // The column as UTF-8 text.
    QByteArrayView Utf8(int column) const;
    // The column as QSqlQuery::value gives it.
    QVariant Value(int column) const;
    // Value(column).toDouble(), without the variant for a number or null.
    double Double(int column) const;

private:
    friend class FeaturesConnection;
    explicit ScanRow(void* statement) : statement_(statement) {}
    ScanRow(const QSqlQuery* query, int columns);
    void* statement_ = nullptr;       // a row of the program's own connection
    const QSqlQuery* query_ = nullptr;  // or one read through Qt
    mutable std::vector<QByteArray> texts_;  // the latter's texts, as asked for
};

// One window's connection to the features database.
class FeaturesConnection {
public:
    // Opens path (":memory:" gives a private in-memory database). When the
    // open fails, isOpen() is false and lastError() says why. A read-only
    // connection never creates the file nor writes to it or beside it; a
    // read-write one overwrites what it deletes (SQLite's secure_delete).
    explicit FeaturesConnection(const QString& path, FeaturesAccess access = FeaturesAccess::ReadWrite,
                                int busyTimeoutMs = kBusyTimeoutMs);
    ~FeaturesConnection();
    FeaturesConnection(const FeaturesConnection&) = delete;
    FeaturesConnection& operator=(const FeaturesConnection&) = delete;

    bool isOpen() const { return open_; }
    // False once the connection can no longer be trusted, so that nobody is
    // handed it again (SharedFeaturesConnection): it failed to open or was
    // closed, a statement found the file damaged, not a database or
    // unreadable (an input/output error), or the file at its path is no
    // longer the one it opened (removed, or replaced by a fresh copy).
    bool Sound() const;
    const DatabaseError& lastError() const { return error_; }
    // SQLite's primary result code of the last failure (11 a damaged file,
    // 26 not a database file, 5 locked, ...); 0 when it gave none.
    int lastResultCode() const { return code_; }
    // Puts back a failure that a later clean-up step (a rollback) must not
    // hide.
    void RestoreLastError(const DatabaseError& e, int resultCode) {
        error_ = e;
        code_ = resultCode;
    }
    QSqlDatabase database() const;
    const QString& connectionName() const { return name_; }

    // Prepares sql (with ? placeholders), binds values in order and runs it.
    // nullopt on failure, with lastError() set.
    std::optional<QSqlQuery> Run(const QString& sql, const QVariantList& values = {});

    // Runs a statement for its effect; false on failure (lastError() set).
    bool Exec(const QString& sql, const QVariantList& values = {});

    // Runs a query as Run does and hands each row to onRow as SQLite holds
    // it, without the copy of every value that a QSqlQuery makes: for the
    // long lists. False when the statement or any step fails (lastError()
    // set; the rows before the failure have been handed on).
    //
    // The rows are read through a read-only connection of the program's own
    // to the same file (libsqlite3, opened at the first Scan), never through
    // the handle of Qt's driver, which may be another copy of SQLite. That
    // connection sees what has been committed. Through Qt's connection
    // instead, value by value: inside a FeaturesTransaction on this
    // connection (whose rows are not committed yet), for a database that is
    // not a file (":memory:"), when the file at the path is no longer the
    // one this connection opened, and when a change another program left
    // unfinished must first be rolled back, which a reader cannot do.
    bool Scan(const QString& sql, const QVariantList& values, const std::function<void(const ScanRow&)>& onRow);

private:
    friend class FeaturesTransaction;
    // The read-only connection to the file this connection opened; null
    // when it cannot be had (lastError() untouched).
    sqlite3* Reader();
    bool ScanThroughQt(const QString& sql, const QVariantList& values,
                       const std::function<void(const ScanRow&)>& onRow);
    bool SameFile() const;

    QString name_;
    int busyTimeoutMs_ = kBusyTimeoutMs;
    bool open_ = false;
    DatabaseError error_;
    int code_ = 0;
    // The file opened (device and inode), when it is a file.
    QString path_;
    bool haveFile_ = false;
    unsigned long long device_ = 0, inode_ = 0;
    sqlite3* reader_ = nullptr;
    int transactions_ = 0;  // FeaturesTransactions open on this connection
};

// The connection the windows of this thread share to the file at `path`
// with this access: the open one when a holder still has it and it is
// sound (Sound()), else a new one. A connection that failed to open is not
// shared (the next asker tries again), nor is an in-memory database
// (":memory:", private to its opener). A holder keeps its connection as long
// as it likes; one that is no longer sound is only never handed out again.
std::shared_ptr<FeaturesConnection> SharedFeaturesConnection(const QString& path,
                                                             FeaturesAccess access = FeaturesAccess::ReadWrite);

// Creates every table and index of the features database that is missing
// and sets the schema version. Existing rows are left alone. False on
// failure (conn.lastError()).
bool CreateFeaturesSchema(FeaturesConnection& conn);
// Creates the indexes alone (those missing from a file an earlier program
// made); the tables must exist. False on failure (conn.lastError()).
bool CreateFeaturesIndexes(FeaturesConnection& conn);

// Lists the later windows run (and the tests use as a check of the file).

// Feature type names in display order.
std::optional<QStringList> FeatureTypeList(FeaturesConnection& conn);

// One row of a point search.
struct FeatureAtPoint {
    QString name, featureType;
    double latitude = 0, longitude = 0, diameter = 0;  // degrees, degrees, km
};

// Features whose box of half-size r = diameter/2 x 360/10920 degrees holds
// the point (bounds included), smallest first, then by name.
std::optional<std::vector<FeatureAtPoint>> FeaturesAtPoint(FeaturesConnection& conn,
                                                           double latitudeDeg, double longitudeDeg);

// Names (alphaname) of the features of atlas chart `chart` (1..76), sorted.
std::optional<QStringList> ChartFeatureNames(FeaturesConnection& conn, int chart);
