#include "Database.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

QString ErrorClass(const QSqlError& e) {
    switch (e.type()) {
    case QSqlError::ConnectionError: return QStringLiteral("DatabaseConnectionError");
    case QSqlError::StatementError: return QStringLiteral("DatabaseStatementError");
    case QSqlError::TransactionError: return QStringLiteral("DatabaseTransactionError");
    default: return QStringLiteral("DatabaseError");
    }
}

DatabaseError FromSql(const QSqlError& e) {
    QString msg = e.text().trimmed();
    if (msg.isEmpty())
        msg = QStringLiteral("Unknown database failure");
    return {ErrorClass(e), msg};
}

// Every statement that builds the tables; IF NOT EXISTS keeps existing rows.
// "index" is a reserved word and always quoted.
const char* const kTables[] = {
    "CREATE TABLE IF NOT EXISTS features ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, alphaname TEXT NOT NULL,"
    " featuretype TEXT NOT NULL, featuretypeidx INTEGER NOT NULL, extendeddata INTEGER NOT NULL DEFAULT 0,"
    " latitude REAL, longitude REAL, latdeg TEXT, latmin TEXT, latsec TEXT, latdir TEXT,"
    " longdeg TEXT, longmin TEXT, longsec TEXT, longdir TEXT, diameter REAL,"
    " comment TEXT, images INTEGER NOT NULL DEFAULT 0, notes INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS FeatureType (feature_type TEXT NOT NULL, \"index\" INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS images (path TEXT NOT NULL, featurename TEXT, featuretype TEXT)",
    "CREATE TABLE IF NOT EXISTS usernotes (id INTEGER PRIMARY KEY AUTOINCREMENT, JD REAL, title TEXT,"
    " notes TEXT, featurename TEXT, featuretype TEXT)",
    "CREATE TABLE IF NOT EXISTS RuklChart (name TEXT NOT NULL, chart INTEGER NOT NULL)",
    // Focal lengths, power and field are stored times 10.
    "CREATE TABLE IF NOT EXISTS Eyepieces (telescope TEXT, eyepiece TEXT, telescopefl INTEGER,"
    " eyepiecefl INTEGER, eyepieceappfov INTEGER, power INTEGER, fov INTEGER,"
    " id INTEGER PRIMARY KEY AUTOINCREMENT)",
    // Dates are day x 100 + month.
    "CREATE TABLE IF NOT EXISTS meteorshowers (mth INTEGER, description TEXT, startdate INTEGER,"
    " enddate INTEGER, maxstartdate INTEGER, maxenddate INTEGER, activity INTEGER, url TEXT)",
};

const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS features_type_alpha ON features (featuretypeidx, alphaname)",
    "CREATE INDEX IF NOT EXISTS features_typename_alpha ON features (featuretype, alphaname)",
    // A type's features in order with their places, with or without the
    // extended set, read without reading the rows (the lists of a type).
    "CREATE INDEX IF NOT EXISTS features_typename_places"
    " ON features (featuretype, alphaname, extendeddata, name, latitude, longitude)",
    "CREATE INDEX IF NOT EXISTS features_alpha ON features (alphaname)",
    "CREATE INDEX IF NOT EXISTS features_name ON features (name)",
    "CREATE INDEX IF NOT EXISTS features_latitude ON features (latitude)",
    "CREATE INDEX IF NOT EXISTS features_longitude ON features (longitude)",
    "CREATE INDEX IF NOT EXISTS featuretype_order ON FeatureType (\"index\")",
    "CREATE INDEX IF NOT EXISTS rukl_chart ON RuklChart (chart, name)",
    "CREATE INDEX IF NOT EXISTS images_feature ON images (featurename, featuretype)",
    "CREATE INDEX IF NOT EXISTS usernotes_feature ON usernotes (featurename, featuretype)",
};

// SQLite's result code of a database that another connection has locked.
constexpr int kSqliteBusy = 5;
// A connection's page cache, KiB (SQLite's default is 2000).
constexpr int kFeaturesCacheKiB = 16384;
// Its codes of a file that cannot be trusted any more.
constexpr int kSqliteIoErr = 10, kSqliteCorrupt = 11, kSqliteCantOpen = 14, kSqliteNotADb = 26;

// SQLite's primary result code of a failure; 0 when it gave none.
int ResultCode(const QSqlError& e) {
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xFF : 0;
}

bool IsBusy(const QSqlError& e) { return ResultCode(e) == kSqliteBusy; }

// Binds one value as the driver binds it.
int Bind(sqlite3_stmt* st, int index, const QVariant& v) {
    if (v.isNull()) return sqlite3_bind_null(st, index);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob(st, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// The hourglass, pushed over whatever cursor shows and taken off again, when
// the program has windows on this thread.
void ShowWaitCursor(bool waiting) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return;
    if (waiting) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else QGuiApplication::restoreOverrideCursor();
}

DatabaseWaitHook& WaitHook() {
    static DatabaseWaitHook hook = ShowWaitCursor;
    return hook;
}

// Runs attempt and, while it fails because someone else has the file
// locked (busy()), again until the connection's wait runs out, with the
// wait shown. A statement that failed busy has had no effect, so running
// it again is safe.
template <typename Attempt, typename Busy>
bool RetryWhileBusy(int busyTimeoutMs, Attempt attempt, Busy busy) {
    bool done = attempt();
    if (done || !busy() || busyTimeoutMs <= kQuietBusyWaitMs) return done;
    const DatabaseWaitHook hook = WaitHook();
    if (hook) hook(true);
    QElapsedTimer waited;
    waited.start();
    while (!done && busy() && waited.elapsed() + kQuietBusyWaitMs < busyTimeoutMs) {
        QThread::msleep(20);
        done = attempt();
    }
    if (hook) hook(false);
    return done;
}

// The first column of every row as text; none when the query failed.
std::optional<QStringList> FirstColumnTexts(std::optional<QSqlQuery> q) {
    if (!q)
        return std::nullopt;
    QStringList out;
    while (q->next())
        out << q->value(0).toString();
    return out;
}

}  // namespace

DatabaseWaitHook SetDatabaseWaitHook(DatabaseWaitHook hook) {
    DatabaseWaitHook old = WaitHook();
    WaitHook() = hook ? std::move(hook) : DatabaseWaitHook(ShowWaitCursor);
    return old;
}

QString DatabaseErrorText(const DatabaseError& e) {
    return QStringLiteral("Exception: ") + e.className + QStringLiteral("\r\nException Message: ") + e.message
         + QStringLiteral("\r\n\nMake sure that no other program is using Orbelline Pro's database.");
}


FeaturesConnection::FeaturesConnection(const QString& path, FeaturesAccess access, int busyTimeoutMs)
    : busyTimeoutMs_(busyTimeoutMs) {
    static std::atomic<unsigned> counter{0};
    name_ = QStringLiteral("orb-features-%1").arg(++counter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    // SQLite itself waits only a moment; longer waits are Run's, with the
    // hourglass showing.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(std::min(busyTimeoutMs, kQuietBusyWaitMs));
    if (access == FeaturesAccess::ReadOnly) options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        error_ = FromSql(db.lastError());
        code_ = ResultCode(db.lastError());
        if (error_.className == QStringLiteral("DatabaseError"))
            error_.className = QStringLiteral("DatabaseConnectionError");
        return;
    }
    open_ = true;
    // The page cache holds the whole catalogue (a few MiB) once read, so the
    // windows sharing the connection read their lists from memory.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kFeaturesCacheKiB));
    // What the user deletes is overwritten with zeros, so that no reading of
    // the file's pages (a damaged copy's salvage) can bring it back.
    if (access == FeaturesAccess::ReadWrite) QSqlQuery(db).exec(QStringLiteral("PRAGMA secure_delete = ON"));
    struct stat st {};
    if (!path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file:")) &&
        ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        path_ = path;
        haveFile_ = true;
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
}

bool FeaturesConnection::Sound() const {
    if (!open_ || !database().isOpen()) return false;
    switch (code_) {
    case kSqliteIoErr:
    case kSqliteCorrupt:
    case kSqliteCantOpen:
    case kSqliteNotADb:
        return false;
    default:
        break;
    }
    return !haveFile_ || SameFile();
}

FeaturesConnection::~FeaturesConnection() {
    sqlite3_close_v2(reader_);
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase FeaturesConnection::database() const {
    return QSqlDatabase::database(name_, false);
}

std::optional<QSqlQuery> FeaturesConnection::Run(const QString& sql, const QVariantList& values) {
    if (!open_) {
        error_ = {QStringLiteral("DatabaseConnectionError"), QStringLiteral("The features database is not open")};
        return std::nullopt;
    }
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // Preparing reads the schema, so a locked file can already stop it.
    const bool done = RetryWhileBusy(
        busyTimeoutMs_,
        [&] {
            if (!q.prepare(sql)) return false;
            for (const QVariant& v : values)
                q.addBindValue(v);
            return q.exec();
        },
        [&] { return IsBusy(q.lastError()); });
    if (!done) {
        error_ = FromSql(q.lastError());
        code_ = ResultCode(q.lastError());
        return std::nullopt;
    }
    return q;
}

bool FeaturesConnection::Exec(const QString& sql, const QVariantList& values) {
    return Run(sql, values).has_value();
}

bool FeaturesConnection::SameFile() const {
    struct stat st {};
    return haveFile_ && ::stat(QFile::encodeName(path_).constData(), &st) == 0 && st.st_dev == device_ &&
           st.st_ino == inode_;
}

sqlite3* FeaturesConnection::Reader() {
    if (reader_ != nullptr || !haveFile_) return reader_;
    // Opened only while the path still names the file Qt's connection has
    // open, so that both read the same file.
    if (!SameFile()) return nullptr;
    sqlite3* db = nullptr;
    // Used on this connection's thread alone (SharedFeaturesConnection), as
    // Qt's is: without SQLite's locking of every call.
    if (sqlite3_open_v2(QFile::encodeName(path_).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        !SameFile()) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    // As Qt's connection: SQLite waits only a moment, longer waits are
    // Scan's; the whole catalogue fits its page cache.
    sqlite3_busy_timeout(db, std::min(busyTimeoutMs_, kQuietBusyWaitMs));
    const QByteArray cache = QByteArrayLiteral("PRAGMA cache_size = -") + QByteArray::number(kFeaturesCacheKiB);
    sqlite3_exec(db, cache.constData(), nullptr, nullptr, nullptr);
    reader_ = db;
    return reader_;
}

bool FeaturesConnection::Scan(const QString& sql, const QVariantList& values,
                              const std::function<void(const ScanRow&)>& onRow) {
    if (!open_ || !database().isOpen()) {
        error_ = {QStringLiteral("DatabaseConnectionError"), QStringLiteral("The features database is not open")};
        return false;
    }
    sqlite3* const db = transactions_ > 0 ? nullptr : Reader();
    if (db == nullptr) return ScanThroughQt(sql, values, onRow);
    const QByteArray text = sql.toUtf8();
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(nullptr, &sqlite3_finalize);
    int rc = SQLITE_OK;
    // As in Run: preparing and the first step may find the file locked.
    const bool started = RetryWhileBusy(
        busyTimeoutMs_,
        [&] {
            sqlite3_stmt* st = nullptr;
            statement.reset();
            rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr);
            statement.reset(st);
            if (rc != SQLITE_OK) return false;
            for (int i = 0; i < values.size() && rc == SQLITE_OK; ++i)
                rc = Bind(st, i + 1, values[i]);
            if (rc != SQLITE_OK) return false;
            rc = sqlite3_step(st);
            return rc == SQLITE_ROW || rc == SQLITE_DONE;
        },
        [&] { return (rc & 0xFF) == SQLITE_BUSY; });
    // A hot journal (a change cut short) is rolled back by Qt's connection
    // on its first read; a read-only connection cannot.
    if (!started && sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK) {
        statement.reset();
        return ScanThroughQt(sql, values, onRow);
    }
    while (started && rc == SQLITE_ROW) {
        onRow(ScanRow(statement.get()));
        rc = sqlite3_step(statement.get());
    }
    if (rc != SQLITE_DONE) {
        // Worded as the driver words a failed step.
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        error_ = {QStringLiteral("DatabaseStatementError"),
                  (why.isEmpty() ? QString() : why + QLatin1Char(' ')) + QStringLiteral("Unable to fetch row")};
        code_ = rc & 0xFF;
        return false;
    }
    return true;
}

bool FeaturesConnection::ScanThroughQt(const QString& sql, const QVariantList& values,
                                       const std::function<void(const ScanRow&)>& onRow) {
    std::optional<QSqlQuery> q = Run(sql, values);
    if (!q) return false;
    const int columns = q->record().count();
    while (q->next()) onRow(ScanRow(&*q, columns));
    if (q->lastError().isValid()) {
        error_ = FromSql(q->lastError());
        code_ = ResultCode(q->lastError());
        return false;
    }
    return true;
}

ScanRow::ScanRow(const QSqlQuery* query, int columns) : query_(query), texts_(std::size_t(std::max(columns, 0))) {}

bool ScanRow::IsNull(int column) const {
    if (query_) return query_->isNull(column);
    return sqlite3_column_type(static_cast<sqlite3_stmt*>(statement_), column) == SQLITE_NULL;
}

QByteArrayView ScanRow::Utf8(int column) const {
    if (query_) {
        if (column < 0 || std::size_t(column) >= texts_.size()) return {};
        const QVariant v = query_->value(column);
        QByteArray& text = texts_[std::size_t(column)];
        text = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        return text;
    }
    auto* st = static_cast<sqlite3_stmt*>(statement_);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(st, column)) : QByteArrayView();
}

QVariant ScanRow::Value(int column) const {
    if (query_) return query_->value(column);
    auto* st = static_cast<sqlite3_stmt*>(statement_);
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(st, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, column));
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(st, column)));
    }
    default: return QVariant(QString::fromUtf8(Utf8(column)));
    }
}

double ScanRow::Double(int column) const {
    if (!query_) {
        auto* st = static_cast<sqlite3_stmt*>(statement_);
        switch (sqlite3_column_type(st, column)) {
        case SQLITE_INTEGER: return double(qint64(sqlite3_column_int64(st, column)));
        case SQLITE_FLOAT: return sqlite3_column_double(st, column);
        case SQLITE_NULL: return 0.0;
        default: break;
        }
    }
    return Value(column).toDouble();
}

namespace {

struct SharedKey {
    QString file;
    FeaturesAccess access;
    QThread* thread;
    bool operator==(const SharedKey&) const = default;
};

struct SharedConnections {
    std::mutex mutex;
    std::vector<std::pair<SharedKey, std::weak_ptr<FeaturesConnection>>> open;
};

SharedConnections& Shared() {
    static SharedConnections shared;
    return shared;
}

}  // namespace

std::shared_ptr<FeaturesConnection> SharedFeaturesConnection(const QString& path, FeaturesAccess access) {
    if (path.isEmpty() || path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file:")))
        return std::make_shared<FeaturesConnection>(path, access);
    const SharedKey key{QFileInfo(path).absoluteFilePath(), access, QThread::currentThread()};
    SharedConnections& shared = Shared();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    // Connections nobody holds any more, and those no longer sound, are
    // gone from the list (their holders keep them until they let go).
    std::erase_if(shared.open, [&key](const auto& e) {
        if (e.first != key) return e.second.expired();
        const auto conn = e.second.lock();
        return !conn || !conn->Sound();
    });
    for (const auto& [k, weak] : shared.open)
        if (k == key)
            if (auto conn = weak.lock()) return conn;
    auto conn = std::make_shared<FeaturesConnection>(path, access);
    if (conn->isOpen()) shared.open.emplace_back(key, conn);
    return conn;
}

bool CreateFeaturesIndexes(FeaturesConnection& conn) {
    for (const char* sql : kIndexes)
        if (!conn.Exec(QString::fromLatin1(sql)))
            return false;
    // Only the features wider than kWideFeatureKm: a few hundred, which a search
    // by longitude cannot narrow down.
    return conn.Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS features_wide ON features (diameter)"
                                    " WHERE diameter > %1")
                         .arg(kWideFeatureKm));
}

bool CreateFeaturesSchema(FeaturesConnection& conn) {
    for (const char* sql : kTables)
        if (!conn.Exec(QString::fromLatin1(sql)))
            return false;
    if (!CreateFeaturesIndexes(conn))
        return false;
    // A pragma takes no bound values; the version is our own constant.
    return conn.Exec(QStringLiteral("PRAGMA user_version = %1").arg(kFeaturesSchemaVersion));
}

std::optional<QStringList> FeatureTypeList(FeaturesConnection& conn) {
    return FirstColumnTexts(conn.Run(QStringLiteral("SELECT feature_type FROM FeatureType ORDER BY \"index\" ASC")));
}

std::optional<std::vector<FeatureAtPoint>> FeaturesAtPoint(FeaturesConnection& conn, double latitudeDeg,
                                                           double longitudeDeg) {
    const double k = 360.0 / kMoonCircumferenceKm;  // degrees of arc per km
    auto q = conn.Run(QStringLiteral(
        "SELECT name, featuretype, latitude, longitude, diameter FROM features"
        " WHERE ? BETWEEN latitude - diameter / 2 * ? AND latitude + diameter / 2 * ?"
        " AND ? BETWEEN longitude - diameter / 2 * ? AND longitude + diameter / 2 * ?"
        " ORDER BY diameter, name"),
        {latitudeDeg, k, k, longitudeDeg, k, k});
    if (!q)
        return std::nullopt;
    std::vector<FeatureAtPoint> out;
    while (q->next())
        out.push_back({q->value(0).toString(), q->value(1).toString(), q->value(2).toDouble(),
                       q->value(3).toDouble(), q->value(4).toDouble()});
    return out;
}

std::optional<QStringList> ChartFeatureNames(FeaturesConnection& conn, int chart) {
    return FirstColumnTexts(conn.Run(QStringLiteral(
        "SELECT alphaname FROM features WHERE alphaname IN (SELECT name FROM RuklChart WHERE chart = ?)"
        " ORDER BY alphaname ASC"),
        {chart}));
}
