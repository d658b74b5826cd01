#include "FeaturesUserCopy.h"

#include "DatabasePages.h"
#include "DatabaseTransaction.h"
#include "Scramble.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace {

const QString kStampTable = QStringLiteral("CatalogueStamp");
const QString kCopyName = QStringLiteral("FeaturesData.dat");
// A copy being made is written under this name first and renamed when whole.
const QString kPartPrefix = QStringLiteral("FeaturesData.dat.part-");
// SQLite's rollback journal beside a database file.
const QString kJournalSuffix = QStringLiteral("-journal");

// The catalogue's feature columns, as both files hold them (the row id and
// the picture and notes flags are the copy's own).
const QString kFeatureColumns = QStringLiteral(
    "name, alphaname, featuretype, featuretypeidx, extendeddata, latitude, longitude, latdeg, latmin, latsec,"
    " latdir, longdeg, longmin, longsec, longdir, diameter, comment");
const QString kShowerColumns =
    QStringLiteral("mth, description, startdate, enddate, maxstartdate, maxenddate, activity, url");

DatabaseError Failure(const QString& what, const DatabaseError& why) {
    return {why.className.isEmpty() ? QStringLiteral("DatabaseError") : why.className,
            what + (why.message.isEmpty() ? QString() : QStringLiteral(": ") + why.message)};
}

// Adds every row of a query, each row's fields joined, to `rows`; the
// comment field (when commentField >= 0) as plain text.
bool CollectRows(FeaturesConnection& conn, const QString& sql, const QVariantList& values, int fields,
                 int commentField, QStringList& rows) {
    auto q = conn.Run(sql, values);
    if (!q) return false;
    while (q->next()) {
        QStringList f;
        f.reserve(fields);
        for (int i = 0; i < fields; ++i) {
            const QVariant v = q->value(i);
            if (i == commentField) f << DescrambleText(v.toString(), 32);
            else if (v.typeId() == QMetaType::Double) f << QString::number(v.toDouble(), 'g', 17);
            else f << (v.isNull() ? QStringLiteral("\x01") : v.toString());
        }
        rows << f.join(QChar(0x1f));
    }
    return true;
}

bool TableExists(FeaturesConnection& conn, const QString& table, bool& exists) {
    auto q = conn.Run(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    if (!q || !q->next()) return false;
    exists = q->value(0).toInt() > 0;
    return true;
}

std::optional<int> SchemaVersion(FeaturesConnection& conn) {
    auto q = conn.Run(QStringLiteral("PRAGMA user_version"));
    if (!q || !q->next()) return std::nullopt;
    return q->value(0).toInt();
}

// The shipped file, opened for reading only: SQLite then never writes to it
// or beside it (no journal, not even the rollback of one left by a crash).
std::unique_ptr<FeaturesConnection> OpenShipped(const QString& path) {
    return std::make_unique<FeaturesConnection>(path, FeaturesAccess::ReadOnly);
}

// The catalogue's stamp of the shipped file: its stored stamp, or its
// digest when an older builder wrote none.
std::optional<QString> ShippedStamp(FeaturesConnection& shipped) {
    auto stamp = ReadCatalogueStamp(shipped);
    if (!stamp) return std::nullopt;
    if (!stamp->isEmpty()) return stamp;
    return CatalogueDigest(shipped);
}

// Removes the copies (and their journals) left half made by programs that
// are gone, killed while making one. Each is named after the process that
// makes it; one whose process still runs is being made now and stays. A
// process of another user counts as running (kill() then answers EPERM).
void RemoveStaleParts(const QDir& folder) {
    for (const QFileInfo& f : folder.entryInfoList({kPartPrefix + QLatin1Char('*')}, QDir::Files)) {
        QString pid = f.fileName().mid(kPartPrefix.size());
        if (pid.endsWith(kJournalSuffix)) pid.chop(kJournalSuffix.size());
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (!number || id <= 0 || id > std::numeric_limits<pid_t>::max() || pid != QString::number(id)) continue;
        if (::kill(pid_t(id), 0) == 0 || errno != ESRCH) continue;
        QFile::remove(f.filePath());
    }
}

// The user's rows read back from a damaged copy.
struct Salvage {
    int features = 0, images = 0, notes = 0, eyepieces = 0;
    bool complete = true;  // false when some part of a table could not be read
};

// A damaged copy and its write-ahead log (which may not exist).
struct DamagedCopy {
    QString path, log;
};

bool SalvageUserRows(const DamagedCopy& from, FeaturesConnection& to, Salvage& saved, DatabaseError* error);

// A copy of the shipped file at `part`, stamped, with the user's rows of
// the damaged copy `salvageFrom` when given; false with *error set and no
// file left.
bool BuildPart(FeaturesConnection& shipped, const QString& part, const DamagedCopy* salvageFrom, Salvage* saved,
               DatabaseError* error) {
    QFile::remove(part);
    // A consistent snapshot of the shipped file, written without touching it.
    if (!shipped.Exec(QStringLiteral("VACUUM INTO ?"), {part})) {
        *error = Failure(QStringLiteral("Copying the features database into ") + part, shipped.lastError());
        QFile::remove(part);
        return false;
    }
    bool ok = false;
    {
        FeaturesConnection copy(part);
        ok = copy.isOpen() && copy.Exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        DatabaseError salvageError;
        if (ok) {
            FeaturesTransaction t(copy);
            ok = t.Began() && CreateFeaturesSchema(copy);
            auto stamp = ok ? ReadCatalogueStamp(copy) : std::nullopt;
            if (ok && stamp && stamp->isEmpty()) stamp = CatalogueDigest(copy);
            ok = ok && stamp && WriteCatalogueStamp(copy, *stamp);
            if (ok && salvageFrom && !SalvageUserRows(*salvageFrom, copy, *saved, &salvageError)) {
                *error = salvageError;
                ok = false;
            }
            ok = ok && t.Commit();
        }
        if (!ok && salvageError.message.isEmpty())
            *error = Failure(QStringLiteral("Preparing the copy ") + part, copy.lastError());
    }
    if (!ok) QFile::remove(part);
    return ok;
}

QString PartPath(const QString& target) {
    return target + QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
}

// Makes the copy at `target` from the shipped file; false with *error set.
bool MakeCopy(FeaturesConnection& shipped, const QString& target, DatabaseError* error) {
    const QString part = PartPath(target);
    if (!BuildPart(shipped, part, nullptr, nullptr, error)) return false;
    // Another running copy of the program may have made it meanwhile: its
    // copy is kept.
    if (!QFile::rename(part, target)) QFile::remove(part);
    if (!QFileInfo::exists(target)) {
        *error = {QStringLiteral("DatabaseConnectionError"), QStringLiteral("Cannot create ") + target};
        return false;
    }
    return true;
}

// Copies every row of a query on the shipped file into the copy with one
// prepared statement of `columns` placeholders.
bool CopyRows(FeaturesConnection& shipped, FeaturesConnection& copy, const QString& select,
              const QVariantList& values, const QString& insert, int columns, DatabaseError* error) {
    auto rows = shipped.Run(select, values);
    if (!rows) {
        *error = shipped.lastError();
        return false;
    }
    QSqlQuery q(copy.database());
    if (!q.prepare(insert)) {
        *error = {QStringLiteral("DatabaseStatementError"), q.lastError().text()};
        return false;
    }
    while (rows->next()) {
        for (int i = 0; i < columns; ++i) q.bindValue(i, rows->value(i));
        if (!q.exec()) {
            *error = {QStringLiteral("DatabaseStatementError"), q.lastError().text()};
            return false;
        }
    }
    if (rows->lastError().isValid()) {
        *error = {QStringLiteral("DatabaseStatementError"), rows->lastError().text()};
        return false;
    }
    return true;
}

// Replaces the copy's catalogue rows by the shipped file's, in one
// transaction. `shippedStamp` is the stamp the copy gets.
bool RefreshCatalogue(FeaturesConnection& copy, FeaturesConnection& shipped, const QString& shippedStamp,
                      bool& refreshed, DatabaseError* error) {
    const auto fail = [&](const DatabaseError& why) {
        *error = Failure(QStringLiteral("Bringing the catalogue of the user's features database up to date"), why);
        return false;
    };
    FeaturesTransaction t(copy);
    if (!t.Began()) return fail(copy.lastError());
    // Another running copy of the program may have refreshed it already.
    const auto current = ReadCatalogueStamp(copy);
    if (!current) return fail(copy.lastError());
    if (*current == shippedStamp) return t.Commit() || fail(copy.lastError());

    const QVariantList user = {kLunarPropertyTypeIdx};
    if (!CreateFeaturesSchema(copy) || !copy.Exec(QStringLiteral("DELETE FROM features WHERE featuretypeidx <> ?"), user)
        || !copy.Exec(QStringLiteral("DELETE FROM FeatureType")) || !copy.Exec(QStringLiteral("DELETE FROM RuklChart"))
        || !copy.Exec(QStringLiteral("DELETE FROM meteorshowers")))
        return fail(copy.lastError());
    DatabaseError why;
    const auto placeholders = [](int n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); };
    if (!CopyRows(shipped, copy,
                  QStringLiteral("SELECT %1 FROM features WHERE featuretypeidx <> ? ORDER BY id").arg(kFeatureColumns), user,
                  QStringLiteral("INSERT INTO features (%1) VALUES (%2)").arg(kFeatureColumns, placeholders(17)), 17, &why)
        || !CopyRows(shipped, copy, QStringLiteral("SELECT feature_type, \"index\" FROM FeatureType"), {},
                     QStringLiteral("INSERT INTO FeatureType (feature_type, \"index\") VALUES (?, ?)"), 2, &why)
        || !CopyRows(shipped, copy, QStringLiteral("SELECT name, chart FROM RuklChart"), {},
                     QStringLiteral("INSERT INTO RuklChart (name, chart) VALUES (?, ?)"), 2, &why)
        || !CopyRows(shipped, copy, QStringLiteral("SELECT %1 FROM meteorshowers").arg(kShowerColumns), {},
                     QStringLiteral("INSERT INTO meteorshowers (%1) VALUES (%2)").arg(kShowerColumns, placeholders(8)), 8,
                     &why))
        return fail(why);
    // The new rows' flags from the user's picture links and notes.
    if (!copy.Exec(QStringLiteral("UPDATE features SET"
                                  " images = EXISTS (SELECT 1 FROM images i WHERE i.featurename = features.name"
                                  " AND i.featuretype = features.featuretype),"
                                  " notes = EXISTS (SELECT 1 FROM usernotes u WHERE u.featurename = features.name"
                                  " AND u.featuretype = features.featuretype)"
                                  " WHERE featuretypeidx <> ?"),
                   user)
        || !WriteCatalogueStamp(copy, shippedStamp) || !t.Commit())
        return fail(copy.lastError());
    refreshed = true;
    return true;
}

// ---- the copy's health ------------------------------------------------------------

// SQLite's result codes of a file that is damaged or is no database at all
// (as against one that is locked, unreadable or on a failing disk, which
// says nothing about the file itself).
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;
// A row the schema refuses (a NOT NULL column without a value, ...).
constexpr int kSqliteConstraint = 19;

enum class CopyHealth {
    Sound,
    Damaged,     // set aside and made afresh
    Unreadable,  // left as it is; the shipped file serves
    Unfit,       // a newer program's copy without what this one needs: left as it is
};

struct CopyCheck {
    CopyHealth health = CopyHealth::Sound;
    QString problem;      // for the user, when not sound
    DatabaseError error;  // when unreadable
};

// Every table of the schema with its columns, read from the schema built in
// memory, so that the check can never disagree with CreateFeaturesSchema.
const std::vector<std::pair<QString, QStringList>>& SchemaColumns() {
    static const std::vector<std::pair<QString, QStringList>> tables = [] {
        std::vector<std::pair<QString, QStringList>> out;
        FeaturesConnection schema(QStringLiteral(":memory:"));
        if (!CreateFeaturesSchema(schema)) return out;
        auto q = schema.Run(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
        while (q && q->next()) out.push_back({q->value(0).toString(), {}});
        for (auto& [table, columns] : out) {
            auto c = schema.Run(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
            while (c && c->next()) columns << c->value(0).toString();
        }
        return out;
    }();
    return tables;
}

// The names of a table's columns (empty for a missing table), lower-cased
// (SQLite's names ignore letter case); nullopt when they cannot be read.
std::optional<QStringList> ColumnsOf(FeaturesConnection& conn, const QString& table) {
    auto q = conn.Run(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    if (!q) return std::nullopt;
    QStringList names;
    while (q->next()) names << q->value(0).toString().toLower();
    return names;
}

CopyCheck CheckCopy(const QString& path) {
    // Read-write, so that a change cut short by a crash is rolled back first,
    // as any use of the copy would.
    FeaturesConnection copy(path);
    const auto byCode = [](int code, const DatabaseError& error) -> CopyCheck {
        if (code == kSqliteCorrupt) return {CopyHealth::Damaged, QStringLiteral("it is damaged"), error};
        if (code == kSqliteNotADatabase) return {CopyHealth::Damaged, QStringLiteral("it is not a database file"), error};
        return {CopyHealth::Unreadable, error.message, error};
    };
    const auto failed = [&] { return byCode(copy.lastResultCode(), copy.lastError()); };
    if (!copy.isOpen()) return failed();
    QStringList findings;
    {
        auto q = copy.Run(QStringLiteral("PRAGMA quick_check"));
        if (!q) return failed();
        while (q->next()) findings << q->value(0).toString();
        if (q->lastError().isValid())
            return byCode(q->lastError().nativeErrorCode().toInt() & 0xFF,
                          {QStringLiteral("DatabaseStatementError"), q->lastError().text()});
    }
    // "ok", or a line for each fault found.
    if (findings != QStringList{QStringLiteral("ok")}) return {CopyHealth::Damaged, QStringLiteral("it is damaged"), {}};
    const auto version = SchemaVersion(copy);
    if (!version) return failed();
    QString problem;
    for (const auto& [table, columns] : SchemaColumns()) {
        const auto have = ColumnsOf(copy, table);
        if (!have) return failed();
        if (have->isEmpty()) problem = QStringLiteral("it has no table %1").arg(table);
        for (const QString& c : columns)
            if (problem.isEmpty() && !have->isEmpty() && !have->contains(c.toLower()))
                problem = QStringLiteral("its table %1 has no column %2").arg(table, c);
        if (!problem.isEmpty()) break;
    }
    if (problem.isEmpty()) return {};
    return {*version > kFeaturesSchemaVersion ? CopyHealth::Unfit : CopyHealth::Damaged, problem, {}};
}

// ---- reading the user's rows back -----------------------------------------------

bool IsDamageCode(int code) { return code == kSqliteCorrupt || code == kSqliteNotADatabase; }

// The rows read back from one table of a damaged copy, by row id, so that
// a row found both by SQLite and on the file's pages is taken once.
struct ReadRows {
    std::map<qint64, QVariantList> rows;
    bool complete = true;  // every row of the table was read
    bool damaged = false;  // SQLite met damage on the way
};

// Which rows of a table are the user's: all, or those whose `column`
// holds `value`.
struct RowFilter {
    QString column;
    qint64 value = 0;
};

// Reads the rows of `table` that `filter` keeps through SQLite, in the
// order of their row ids, from a file that may be damaged: past a part that
// cannot be read it seeks on to the next row that can be, so that only the
// rows on damaged pages are missed. Every row is looked at, kept or not, so
// that the damage is sought where the reading stopped. The table is
// scanned without its indexes, which may be damaged themselves. `columns`
// missing from the table read as NULL (and make the reading incomplete).
ReadRows ReadThroughSql(FeaturesConnection& from, const QString& table, const QStringList& columns,
                        const RowFilter& filter) {
    ReadRows out;
    const auto have = ColumnsOf(from, table);
    if (!have || have->isEmpty()) {
        out.complete = false;
        out.damaged = !have && IsDamageCode(from.lastResultCode());
        return out;
    }
    QStringList select;
    for (const QString& c : columns) {
        const bool there = have->contains(c.toLower());
        select << (there ? c : QStringLiteral("NULL"));
        if (!there) out.complete = false;
    }
    // Table and column names are this program's own; values are bound.
    QString keep = QStringLiteral("1");
    QVariantList keepValues;
    if (!filter.column.isEmpty()) {
        keep = (have->contains(filter.column.toLower()) ? filter.column : QStringLiteral("NULL")) + QStringLiteral(" = ?");
        keepValues << filter.value;
    }
    const QString rowsSql = QStringLiteral("SELECT rowid, %1, %2 FROM %3 NOT INDEXED WHERE rowid >= ? ORDER BY rowid")
                                .arg(keep, select.join(QStringLiteral(", ")), table);
    const QString probeSql = QStringLiteral("SELECT rowid FROM %1 NOT INDEXED WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(table);
    // Whether reading from row id `from` on works (with rows or without).
    const auto readableFrom = [&](qint64 rowId) {
        auto q = from.Run(probeSql, {rowId});
        if (!q) return false;
        q->next();
        return !q->lastError().isValid();
    };
    constexpr qint64 kLastRowId = std::numeric_limits<qint64>::max();
    constexpr int kMostDamagedParts = 64;
    qint64 next = std::numeric_limits<qint64>::min();  // the first row id still to read
    for (int damaged = 0;; ++damaged) {
        QVariantList values = keepValues;
        values << next;
        int code = 0;
        if (auto q = from.Run(rowsSql, values)) {
            while (q->next()) {
                const qint64 rowId = q->value(0).toLongLong();
                if (q->value(1).toLongLong() == 1) {
                    QVariantList row;
                    for (int i = 2; i < columns.size() + 2; ++i) row << q->value(i);
                    out.rows.emplace(rowId, std::move(row));
                }
                if (rowId == kLastRowId) return out;
                next = rowId + 1;
            }
            if (!q->lastError().isValid()) return out;
            code = q->lastError().nativeErrorCode().toInt() & 0xFF;
        } else {
            code = from.lastResultCode();
        }
        out.complete = false;
        // Only damage is read past; any other failure ends the table.
        if (!IsDamageCode(code)) return out;
        out.damaged = true;
        if (damaged == kMostDamagedParts) return out;
        // The damaged part holds the row ids from `next`: double the step
        // until the reading works again, then halve the gap to where it
        // starts working.
        quint64 bad = 0, good = 1;
        const quint64 room = quint64(kLastRowId) - quint64(next);  // row ids left after `next`
        while (!readableFrom(qint64(quint64(next) + good))) {
            bad = good;
            if (good > room / 2) return out;
            good *= 2;
        }
        while (good - bad > 1) {
            const quint64 mid = bad + (good - bad) / 2;
            (readableFrom(qint64(quint64(next) + mid)) ? good : bad) = mid;
        }
        next = qint64(quint64(next) + good);
    }
}

// A table's shape for reading it from the file's pages, from the schema of
// `conn`; nullopt when that cannot be read or has no such table.
std::optional<PageTableRec> ShapeOf(FeaturesConnection& conn, const QString& table) {
    auto q = conn.Run(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"), {table});
    if (!q) return std::nullopt;
    PageTableRec shape{table.toStdString(), {}};
    int keys = 0;
    std::optional<std::size_t> integerKey;
    while (q->next()) {
        const QString type = q->value(1).toString();
        shape.columns.push_back({q->value(0).toString().toStdString(), AffinityOfDeclaredType(type.toStdString()),
                                 q->value(2).toInt() != 0, false});
        if (q->value(3).toInt() > 0) ++keys;
        // Only a key declared exactly INTEGER stands for the row id.
        if (q->value(3).toInt() == 1 && type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            integerKey = shape.columns.size() - 1;
    }
    if (q->lastError().isValid() || shape.columns.empty()) return std::nullopt;
    if (keys == 1 && integerKey) shape.columns[*integerKey].rowId = true;
    return shape;
}

// The names of the tables of `conn`; empty when its schema cannot be read.
QStringList TablesOf(FeaturesConnection& conn) {
    QStringList names;
    auto q = conn.Run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (q && q->next()) names << q->value(0).toString();
    return q && !q->lastError().isValid() ? names : QStringList();
}

// The shapes of every table this program's copy holds (with SQLite's own
// table of AUTOINCREMENT counters and the catalogue stamp).
const std::vector<PageTableRec>& ProgramShapes() {
    static const std::vector<PageTableRec> shapes = [] {
        std::vector<PageTableRec> out;
        FeaturesConnection schema(QStringLiteral(":memory:"));
        if (!CreateFeaturesSchema(schema) || !WriteCatalogueStamp(schema, QStringLiteral("-"))) return out;
        for (const QString& table : TablesOf(schema))
            if (auto shape = ShapeOf(schema, table)) out.push_back(std::move(*shape));
        return out;
    }();
    return shapes;
}

// The rows of every table read from the pages of a damaged copy.
struct PageRows {
    std::vector<PageTableRec> shapes;
    PageScanRec scan;
};

// Files beyond this size are not read page by page (a features database
// is a few megabytes; SQLite keeps its lock page at 1 GiB).
constexpr qint64 kMostPageScanned = qint64(1) << 30;

std::span<const std::uint8_t> Bytes(const QByteArray& b) {
    return {reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())};
}

// Reads a damaged copy's tables from its pages, with the transactions its
// write-ahead log holds: each table in the shape that the copy's own schema
// gives, as far as that can be read, else in this program's shape.
std::optional<PageRows> ReadPages(const DamagedCopy& copy, FeaturesConnection& from) {
    QFile file(copy.path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMostPageScanned) return std::nullopt;
    const QByteArray bytes = file.readAll();
    std::optional<std::vector<std::uint8_t>> withLog;
    QFile log(copy.log);
    if (log.open(QIODevice::ReadOnly) && log.size() <= kMostPageScanned)
        withLog = WithCommittedLog(Bytes(bytes), Bytes(log.readAll()));
    PageRows out;
    std::set<QString> named;
    for (const PageTableRec& program : ProgramShapes()) {
        const QString table = QString::fromStdString(program.name);
        named.insert(table.toLower());
        auto own = ShapeOf(from, table);
        out.shapes.push_back(own ? std::move(*own) : program);
    }
    // Tables of a newer program too, so that their pages are told apart.
    for (const QString& table : TablesOf(from))
        if (named.insert(table.toLower()).second)
            if (auto shape = ShapeOf(from, table)) out.shapes.push_back(std::move(*shape));
    out.scan = ReadTablesFromPages(withLog ? std::span<const std::uint8_t>(*withLog) : Bytes(bytes), out.shapes);
    return out;
}

QVariant ToVariant(const PageValueRec& v, PageTextEncoding encoding) {
    switch (v.kind) {
        case PageValueRec::Kind::Null: return {};
        case PageValueRec::Kind::Integer: return qlonglong(v.integer);
        case PageValueRec::Kind::Real: return v.real;
        case PageValueRec::Kind::Blob: return QByteArray(v.bytes.data(), qsizetype(v.bytes.size()));
        case PageValueRec::Kind::Text: break;
    }
    if (encoding == PageTextEncoding::Utf8) return QString::fromUtf8(v.bytes.data(), qsizetype(v.bytes.size()));
    // UTF-16 in the file's byte order.
    const bool big = encoding == PageTextEncoding::Utf16be;
    QString text;
    for (std::size_t i = 0; i + 1 < v.bytes.size(); i += 2) {
        const auto hi = static_cast<unsigned char>(v.bytes[big ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(v.bytes[big ? i + 1 : i]);
        text += QChar(char16_t(hi << 8 | lo));
    }
    return text;
}

// The rows of `table` that `filter` keeps, read from the pages: complete
// when the pages gave the whole table with every one of `columns`.
ReadRows PageRowsOf(const PageRows& pages, const QString& table, const QStringList& columns, const RowFilter& filter) {
    ReadRows read;
    read.complete = false;
    const auto& shapes = pages.shapes;
    const auto at = std::find_if(shapes.begin(), shapes.end(), [&](const PageTableRec& s) {
        return QString::fromStdString(s.name).compare(table, Qt::CaseInsensitive) == 0;
    });
    if (at == shapes.end()) return read;
    const PageTableRec& shape = *at;
    const PageTableRowsRec& found = pages.scan.tables[std::size_t(at - shapes.begin())];
    const auto indexOf = [&](const QString& column) {
        for (std::size_t i = 0; i < shape.columns.size(); ++i)
            if (QString::fromStdString(shape.columns[i].name).compare(column, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    };
    std::vector<int> from;
    bool allColumns = true;
    for (const QString& c : columns) {
        from.push_back(indexOf(c));
        allColumns = allColumns && from.back() >= 0;
    }
    const int keep = filter.column.isEmpty() ? -1 : indexOf(filter.column);
    if (!filter.column.isEmpty() && keep < 0) return read;
    for (const PageRowRec& row : found.rows) {
        if (keep >= 0) {
            const PageValueRec& v = row.values[std::size_t(keep)];
            const bool kept = (v.kind == PageValueRec::Kind::Integer && v.integer == filter.value)
                              || (v.kind == PageValueRec::Kind::Real && v.real == double(filter.value));
            if (!kept) continue;
        }
        QVariantList values;
        for (const int i : from) values << (i < 0 ? QVariant() : ToVariant(row.values[std::size_t(i)], pages.scan.encoding));
        read.rows.emplace(row.rowId, std::move(values));
    }
    read.complete = found.complete && allColumns;
    return read;
}

// A field as text, the same whichever table or storage class holds it
// (NULL apart); a scrambled comment as its plain text.
QString FieldText(const QVariant& v, bool scrambled) {
    if (v.isNull()) return QStringLiteral("\x01");
    if (scrambled) return DescrambleText(v.toString(), 32);
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

// A row's fields as one text, trailing NULLs left off, so that a record of
// one table read as a row of another (where it lacks the trailing columns)
// gives the same text. `scrambledField` is the comment's place (or -1).
QString RowText(const QVariantList& fields, int scrambledField) {
    QStringList f;
    for (int i = 0; i < fields.size(); ++i) f << FieldText(fields[i], i == scrambledField);
    while (!f.isEmpty() && f.last() == QStringLiteral("\x01")) f.removeLast();
    return f.join(QChar(0x1f));
}

// The rows of the catalogue of a features database, as RowText gives them:
// every row of every catalogue table, each table's columns in its order
// (the features' own row id and flags apart).
std::optional<std::set<QString>> CatalogueRowTexts(FeaturesConnection& conn) {
    std::set<QString> out;
    const auto add = [&](const QString& sql, const QVariantList& values, int fields, int scrambledField) {
        auto q = conn.Run(sql, values);
        if (!q) return false;
        while (q->next()) {
            QVariantList row;
            for (int i = 0; i < fields; ++i) row << q->value(i);
            out.insert(RowText(row, scrambledField));
        }
        return !q->lastError().isValid();
    };
    if (!add(QStringLiteral("SELECT %1 FROM features WHERE featuretypeidx <> ?").arg(kFeatureColumns),
             {kLunarPropertyTypeIdx}, 17, 16)
        || !add(QStringLiteral("SELECT feature_type, \"index\" FROM FeatureType"), {}, 2, -1)
        || !add(QStringLiteral("SELECT name, chart FROM RuklChart"), {}, 2, -1)
        || !add(QStringLiteral("SELECT %1 FROM meteorshowers").arg(kShowerColumns), {}, 8, -1))
        return std::nullopt;
    return out;
}

// Writes rows into `table` of `to`; a first column "id" keeps its value
// when that id is free there. Counts the rows written; a row that cannot be
// written (a value the schema refuses) makes the salvage incomplete.
bool WriteRows(FeaturesConnection& to, const QString& table, const QStringList& columns, const ReadRows& read,
               int& written, bool& complete, DatabaseError* error) {
    QStringList values;
    for (const QString& c : columns)
        values << (c == u"id" ? QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE id = ?) THEN NULL ELSE ? END").arg(table)
                              : QStringLiteral("?"));
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    for (const auto& [rowId, row] : read.rows) {
        QVariantList bound;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i] == u"id") bound << row[i];
            bound << row[i];
        }
        if (to.Exec(sql, bound)) ++written;
        else if (to.lastResultCode() == kSqliteConstraint) complete = false;  // that row is lost, the rest goes on
        else {
            *error = to.lastError();
            return false;
        }
    }
    if (!read.complete) complete = false;
    return true;
}

// Whether every field of a row but its id is empty (NULL, or empty text).
bool Empty(const QVariantList& row, const QStringList& columns) {
    for (int i = 0; i < row.size(); ++i)
        if (columns[i] != u"id" && !row[i].isNull() && !row[i].toString().isEmpty()) return false;
    return true;
}

// Copies the user's rows of a damaged copy into a fresh one (inside its
// transaction): the features of the user's type, picture links, notes and
// eyepiece combinations; then the picture and notes flags of every feature
// from the links and notes. Neither SQLite's reading of a damaged file nor
// its header is trusted: a wrong page number in it can lead SQLite to
// another table's rows, or past the user's, without an error. The rows are
// those the file's own pages hold (DatabasePages.h); a row SQLite gives that
// the pages do not hold is not kept, and makes the salvage incomplete. A
// row equal to a row of the catalogue, or with every field empty, is never
// taken for the user's. The fresh copy's own eyepiece combinations give way
// to the user's when any of those could be read.
bool SalvageUserRows(const DamagedCopy& damaged, FeaturesConnection& to, Salvage& saved, DatabaseError* error) {
    struct UserTable {
        QString table;
        QStringList columns;
        RowFilter filter;
        int& count;
        ReadRows read;
    };
    UserTable tables[] = {
        {QStringLiteral("features"), (QStringLiteral("id, ") + kFeatureColumns).split(QStringLiteral(", ")),
         {QStringLiteral("featuretypeidx"), kLunarPropertyTypeIdx}, saved.features, {}},
        {QStringLiteral("images"),
         {QStringLiteral("path"), QStringLiteral("featurename"), QStringLiteral("featuretype")}, {}, saved.images, {}},
        {QStringLiteral("usernotes"),
         {QStringLiteral("id"), QStringLiteral("JD"), QStringLiteral("title"), QStringLiteral("notes"),
          QStringLiteral("featurename"), QStringLiteral("featuretype")},
         {}, saved.notes, {}},
        {QStringLiteral("Eyepieces"),
         {QStringLiteral("id"), QStringLiteral("telescope"), QStringLiteral("eyepiece"), QStringLiteral("telescopefl"),
          QStringLiteral("eyepiecefl"), QStringLiteral("eyepieceappfov"), QStringLiteral("power"), QStringLiteral("fov")},
         {}, saved.eyepieces, {}},
    };
    {
        FeaturesConnection from(damaged.path, FeaturesAccess::ReadOnly);
        const auto pages = ReadPages(damaged, from);
        for (UserTable& t : tables) {
            t.read = pages ? PageRowsOf(*pages, t.table, t.columns, t.filter) : ReadRows{{}, false, false};
            const ReadRows bySql = ReadThroughSql(from, t.table, t.columns, t.filter);
            for (const auto& [rowId, row] : bySql.rows)
                if (!t.read.rows.count(rowId)) t.read.complete = false;
        }
    }
    const auto catalogue = CatalogueRowTexts(to);
    if (!catalogue) {
        *error = to.lastError();
        return false;
    }
    for (UserTable& t : tables) {
        const bool feature = t.table == u"features";
        for (auto row = t.read.rows.begin(); row != t.read.rows.end();) {
            // The fields the catalogue has too: the features' all but the id
            // (its comment scrambled), every other table's all but its id.
            QVariantList fields;
            for (int i = 0; i < t.columns.size(); ++i)
                if (t.columns[i] != u"id") fields << row->second[i];
            if (Empty(row->second, t.columns) || catalogue->count(RowText(fields, feature ? 16 : -1))) {
                row = t.read.rows.erase(row);
                t.read.complete = false;
            } else {
                ++row;
            }
        }
    }
    const ReadRows& eyepieces = tables[3].read;
    if ((eyepieces.complete || !eyepieces.rows.empty()) && !to.Exec(QStringLiteral("DELETE FROM Eyepieces"))) {
        *error = to.lastError();
        return false;
    }
    for (UserTable& t : tables)
        if (!WriteRows(to, t.table, t.columns, t.read, t.count, saved.complete, error)) return false;
    if (!to.Exec(QStringLiteral("UPDATE features SET"
                                " images = EXISTS (SELECT 1 FROM images i WHERE i.featurename = features.name"
                                " AND i.featuretype = features.featuretype),"
                                " notes = EXISTS (SELECT 1 FROM usernotes u WHERE u.featurename = features.name"
                                " AND u.featuretype = features.featuretype)"))) {
        *error = to.lastError();
        return false;
    }
    return true;
}

// ---- setting a damaged copy aside ---------------------------------------------------

// The system's lock on a file beside the copy, held while a program sets the
// copy aside. It ends with the program that holds it, however that ends, so
// a program killed half-way never holds up the next one. The file itself
// stays (removing it could let two programs lock two different files).
class RepairLock {
public:
    explicit RepairLock(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                     0600)) {}
    ~RepairLock() {
        if (fd_ >= 0) ::close(fd_);  // lets go of the lock
    }
    RepairLock(const RepairLock&) = delete;
    RepairLock& operator=(const RepairLock&) = delete;
    bool Take(int timeoutMs) {
        if (fd_ < 0) return false;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() > timeoutMs) return false;
            QThread::msleep(20);
        }
    }

private:
    int fd_;
};

const QString kSetAsidePrefix = QStringLiteral("FeaturesData-damaged-");

// The dated name a damaged copy is kept under; the name an earlier start
// already gave it when it was killed before the fresh copy took its place.
QString SetAsideName(const QString& folder, const QString& target, const QDateTime& when) {
    for (const QFileInfo& f : QDir(folder).entryInfoList({kSetAsidePrefix + QStringLiteral("*.dat")}, QDir::Files)) {
        std::error_code ec;
        if (std::filesystem::equivalent(f.filePath().toStdString(), target.toStdString(), ec)) return f.filePath();
    }
    const QString base = QDir(folder).filePath(kSetAsidePrefix + when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString name = base + QStringLiteral(".dat");
    for (int n = 2; QFileInfo::exists(name); ++n) name = base + QStringLiteral("-%1.dat").arg(n);
    return name;
}

QString CountText(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString SetAsideNotice(const QString& problem, const QString& aside, const Salvage& saved) {
    QString text = QStringLiteral("Your features database could not be used (%1).\r\n\r\n"
                                  "It has been kept, unchanged, as\r\n%2\r\n\r\n")
                       .arg(problem, QDir::toNativeSeparators(aside));
    if (saved.features + saved.images + saved.notes + saved.eyepieces == 0 && !saved.complete)
        return text + QStringLiteral("and a new one made. None of your own entries could be read from it; they may "
                                     "still be in the kept file.");
    text += QStringLiteral("and a new one made, holding what could still be read of your own entries: %1, %2, %3 and "
                           "%4.")
                .arg(CountText(saved.features, "feature", "features"),
                     CountText(saved.images, "picture link", "picture links"), CountText(saved.notes, "note", "notes"),
                     CountText(saved.eyepieces, "eyepiece combination", "eyepiece combinations"));
    if (!saved.complete)
        text += QStringLiteral("\r\n\r\nPart of the kept file could not be read; whatever of your entries is missing "
                               "from the new one is still in it.");
    return text;
}

// The files SQLite keeps beside a database: its write-ahead log and the
// log's index, or its rollback journal. They belong to the file they lie
// beside; SQLite would apply them to whatever file takes its name.
const QString kCompanionSuffixes[] = {QStringLiteral("-wal"), QStringLiteral("-shm"), kJournalSuffix};

bool Exists(const QString& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path.toStdString(), ec));
}

// Moves the companions of the database at `from` beside `to`; false when
// one cannot be moved (those moved already are moved back).
bool MoveCompanions(const QString& from, const QString& to) {
    std::vector<QString> moved;
    for (const QString& suffix : kCompanionSuffixes) {
        if (!Exists(from + suffix)) continue;
        std::error_code ec;
        std::filesystem::rename((from + suffix).toStdString(), (to + suffix).toStdString(), ec);
        if (ec) {
            for (const QString& back : moved)
                std::filesystem::rename((to + back).toStdString(), (from + back).toStdString(), ec);
            return false;
        }
        moved.push_back(suffix);
    }
    return true;
}

// Makes a fresh copy with the user's rows of the damaged one at `target`,
// keeps the damaged one under a dated name (a second name for the same file,
// or a copy of it where the folder cannot hold two names) with its
// companions beside it, and puts the fresh one in its place in one rename.
bool SetAsideAndRebuild(FeaturesConnection& shipped, const QString& folder, const QString& target,
                        const QString& problem, const QDateTime& when, UserFeaturesCopyRec& r) {
    const QString part = PartPath(target);
    const QString aside = SetAsideName(folder, target, when);
    std::error_code ec;
    // Its log is beside it, or beside its kept name already when a start
    // was killed half-way.
    DamagedCopy damaged{target, target + QStringLiteral("-wal")};
    if (!Exists(damaged.log) && std::filesystem::equivalent(aside.toStdString(), target.toStdString(), ec))
        damaged.log = aside + QStringLiteral("-wal");
    Salvage saved;
    if (!BuildPart(shipped, part, &damaged, &saved, &r.Error)) return false;
    if (!std::filesystem::equivalent(aside.toStdString(), target.toStdString(), ec)) {
        std::filesystem::create_hard_link(target.toStdString(), aside.toStdString(), ec);
        if (ec && !QFile::copy(target, aside)) {
            QFile::remove(aside);
            QFile::remove(part);
            r.Error = {QStringLiteral("DatabaseConnectionError"),
                       QStringLiteral("The damaged features database %1 could not be kept as %2").arg(target, aside)};
            return false;
        }
    }
    if (!MoveCompanions(target, aside)) {
        QFile::remove(part);
        r.Error = {QStringLiteral("DatabaseConnectionError"),
                   QStringLiteral("The log or journal of the damaged features database %1 could not be kept beside %2")
                       .arg(target, aside)};
        return false;
    }
    std::filesystem::rename(part.toStdString(), target.toStdString(), ec);
    if (ec) {
        MoveCompanions(aside, target);
        QFile::remove(part);
        r.Error = {QStringLiteral("DatabaseConnectionError"),
                   QStringLiteral("Cannot replace %1: %2").arg(target, QString::fromStdString(ec.message()))};
        return false;
    }
    r.Created = true;
    r.SetAsidePath = aside;
    r.Notice = SetAsideNotice(problem, aside, saved);
    return true;
}

}  // namespace

std::optional<QString> CatalogueDigest(FeaturesConnection& conn) {
    QStringList rows;
    const QVariantList user = {kLunarPropertyTypeIdx};
    if (!CollectRows(conn, QStringLiteral("SELECT %1 FROM features WHERE featuretypeidx <> ?").arg(kFeatureColumns), user,
                     17, 16, rows))
        return std::nullopt;
    // Rows in a fixed order, whatever order the file keeps them in.
    std::sort(rows.begin(), rows.end());
    QStringList others;
    if (!CollectRows(conn, QStringLiteral("SELECT 'T', feature_type, \"index\" FROM FeatureType"), {}, 3, -1, others)
        || !CollectRows(conn, QStringLiteral("SELECT 'R', name, chart FROM RuklChart"), {}, 3, -1, others)
        || !CollectRows(conn, QStringLiteral("SELECT 'M', %1 FROM meteorshowers").arg(kShowerColumns), {}, 9, -1, others))
        return std::nullopt;
    std::sort(others.begin(), others.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QStringList* list : {&rows, &others})
        for (const QString& r : *list) {
            hash.addData(r.toUtf8());
            hash.addData(QByteArrayView("\x1e", 1));
        }
    return QString::fromLatin1(hash.result().toHex());
}

std::optional<QString> ReadCatalogueStamp(FeaturesConnection& conn) {
    bool exists = false;
    if (!TableExists(conn, kStampTable, exists)) return std::nullopt;
    if (!exists) return QString();
    auto q = conn.Run(QStringLiteral("SELECT digest FROM CatalogueStamp LIMIT 1"));
    if (!q) return std::nullopt;
    return q->next() ? q->value(0).toString() : QString();
}

bool WriteCatalogueStamp(FeaturesConnection& conn, const QString& digest) {
    return conn.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS CatalogueStamp (digest TEXT NOT NULL)"))
           && conn.Exec(QStringLiteral("DELETE FROM CatalogueStamp"))
           && conn.Exec(QStringLiteral("INSERT INTO CatalogueStamp (digest) VALUES (?)"), {digest});
}

QString UserFeaturesDatabasePath(const QString& userFolder) {
    return userFolder.isEmpty() ? QString() : QDir(userFolder).filePath(kCopyName);
}

UserFeaturesCopyRec PrepareUserFeaturesDatabase(const QString& shippedPath, const QString& userFolder,
                                                const QDateTime& now) {
    UserFeaturesCopyRec r;
    r.Path = shippedPath;
    const QString target = UserFeaturesDatabasePath(userFolder);
    if (target.isEmpty()) {
        r.Error = {QStringLiteral("DatabaseConnectionError"),
                   QStringLiteral("There is no folder for the user's data, so the user's features cannot be kept")};
        return r;
    }
    RemoveStaleParts(QDir(userFolder));
    const bool haveShipped = QFileInfo(shippedPath).isFile();
    std::unique_ptr<FeaturesConnection> shipped;
    if (haveShipped) shipped = OpenShipped(shippedPath);
    const bool shippedOpen = shipped && shipped->isOpen();

    if (!QFileInfo::exists(target)) {
        if (!shippedOpen) {
            r.Error = shipped ? Failure(QStringLiteral("Opening ") + shippedPath, shipped->lastError())
                              : DatabaseError{QStringLiteral("DatabaseConnectionError"),
                                              QStringLiteral("The features database was not found: ") + shippedPath};
            return r;
        }
        if (!MakeCopy(*shipped, target, &r.Error)) return r;
        r.Created = true;
    }

    CopyCheck check = CheckCopy(target);
    if (check.health == CopyHealth::Damaged) {
        const auto cannot = [&](const QString& why) {
            r.Error = {QStringLiteral("DatabaseConnectionError"),
                       QStringLiteral("The user's features database %1 cannot be used (%2), and %3").arg(target, check.problem, why)};
            return r;
        };
        if (!shippedOpen) return cannot(QStringLiteral("without the features database beside the program it cannot be made afresh"));
        // One program at a time; one that finds the lock taken waits for it,
        // then finds the copy made afresh.
        RepairLock lock(target + QStringLiteral(".lock"));
        if (!lock.Take(2 * kBusyTimeoutMs))
            return cannot(QStringLiteral("another copy of the program is still repairing it"));
        check = CheckCopy(target);
        if (check.health == CopyHealth::Damaged) {
            if (!SetAsideAndRebuild(*shipped, userFolder, target, check.problem,
                                    now.isValid() ? now : QDateTime::currentDateTime(), r))
                return r;
            check = CheckCopy(target);
        }
    }
    if (check.health != CopyHealth::Sound) {
        // Left for the user to rescue; the shipped file serves meanwhile.
        r.Path = shippedPath;
        r.Error = check.health == CopyHealth::Unfit
                      ? DatabaseError{QStringLiteral("DatabaseConnectionError"),
                                      QStringLiteral("The user's features database %1 was written by a newer version of "
                                                     "the program and cannot be used by this one: %2")
                                          .arg(target, check.problem)}
                      : Failure(QStringLiteral("The user's features database cannot be read (") + target + QLatin1Char(')'),
                                check.error);
        return r;
    }

    FeaturesConnection copy(target);
    const auto version = copy.isOpen() ? SchemaVersion(copy) : std::nullopt;
    const auto copyStamp = version ? ReadCatalogueStamp(copy) : std::nullopt;
    if (!copyStamp) {
        r.Error = Failure(QStringLiteral("The user's features database cannot be read (") + target + QLatin1Char(')'),
                          copy.lastError());
        return r;
    }
    r.Path = target;
    r.Ok = true;
    // A copy an earlier program made lacks the indexes added since; without
    // one (a full disk) it is only read more slowly.
    CreateFeaturesIndexes(copy);
    // Written by a newer program, or nothing to refresh from: used as it is.
    if (*version > kFeaturesSchemaVersion || !shippedOpen) return r;
    const auto shippedStamp = ShippedStamp(*shipped);
    if (!shippedStamp) {
        r.Error = Failure(QStringLiteral("Reading ") + shippedPath, shipped->lastError());
        r.Ok = false;
        return r;
    }
    if (*copyStamp == *shippedStamp && *version == kFeaturesSchemaVersion) return r;
    if (!RefreshCatalogue(copy, *shipped, *shippedStamp, r.Refreshed, &r.Error)) r.Ok = false;
    return r;
}
