#include "FeaturesUserCopy.h"

#include "DatabaseTransaction.h"
#include "Scramble.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kStampTable = QStringLiteral("CatalogueStamp");
const QString kCopyName = QStringLiteral("FeaturesData.dat");
// A copy being made is written under this name first and renamed when whole.
const QString kPartPrefix = QStringLiteral("FeaturesData.dat.part-");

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

// Removes copies that were left half made (a crash while copying) some time ago.
void RemoveStaleParts(const QDir& folder) {
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-600);
    for (const QFileInfo& f : folder.entryInfoList({kPartPrefix + QLatin1Char('*')}, QDir::Files))
        if (f.lastModified().toUTC() < old) QFile::remove(f.filePath());
}

// Makes the copy at `target` from the shipped file; false with *error set.
bool MakeCopy(FeaturesConnection& shipped, const QString& target, DatabaseError* error) {
    const QString part = target + QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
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
        if (ok) {
            FeaturesTransaction t(copy);
            ok = t.Began() && CreateFeaturesSchema(copy);
            auto stamp = ok ? ReadCatalogueStamp(copy) : std::nullopt;
            if (ok && stamp && stamp->isEmpty()) stamp = CatalogueDigest(copy);
            ok = ok && stamp && WriteCatalogueStamp(copy, *stamp) && t.Commit();
        }
        if (!ok) *error = Failure(QStringLiteral("Preparing the copy ") + part, copy.lastError());
    }
    if (!ok) {
        QFile::remove(part);
        return false;
    }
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

UserFeaturesCopyRec PrepareUserFeaturesDatabase(const QString& shippedPath, const QString& userFolder) {
    UserFeaturesCopyRec r;
    r.Path = shippedPath;
    const QString target = UserFeaturesDatabasePath(userFolder);
    if (target.isEmpty()) {
        r.Error = {QStringLiteral("DatabaseConnectionError"),
                   QStringLiteral("There is no folder for the user's data, so the user's features cannot be kept")};
        return r;
    }
    const bool haveShipped = QFileInfo(shippedPath).isFile();
    std::unique_ptr<FeaturesConnection> shipped;
    if (haveShipped) shipped = OpenShipped(shippedPath);

    if (!QFileInfo::exists(target)) {
        if (!shipped || !shipped->isOpen()) {
            r.Error = shipped ? Failure(QStringLiteral("Opening ") + shippedPath, shipped->lastError())
                              : DatabaseError{QStringLiteral("DatabaseConnectionError"),
                                              QStringLiteral("The features database was not found: ") + shippedPath};
            return r;
        }
        RemoveStaleParts(QDir(userFolder));
        if (!MakeCopy(*shipped, target, &r.Error)) return r;
        r.Created = true;
    }

    FeaturesConnection copy(target);
    const auto version = copy.isOpen() ? SchemaVersion(copy) : std::nullopt;
    const auto copyStamp = version ? ReadCatalogueStamp(copy) : std::nullopt;
    if (!copyStamp) {
        // A damaged copy is left for the user to rescue; the shipped file serves meanwhile.
        r.Error = Failure(QStringLiteral("The user's features database cannot be read (") + target + QLatin1Char(')'),
                          copy.lastError());
        return r;
    }
    r.Path = target;
    r.Ok = true;
    // Written by a newer program, or nothing to refresh from: used as it is.
    if (*version > kFeaturesSchemaVersion || !shipped || !shipped->isOpen()) return r;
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
