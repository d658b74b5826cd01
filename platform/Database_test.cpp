#include "Database.h"
#include "DatabaseTransaction.h"
#include "Services.h"
#include "orb_file_size_limit.h"

#include <QDir>

#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// The single number a counting statement gives, or -1 when it fails.
int CountOf(FeaturesConnection& c, const QString& sql, const QVariantList& values = {}) {
    auto q = c.Run(sql, values);
    return q && q->next() ? q->value(0).toInt() : -1;
}

// A small fixture: three types, four features, one chart.
void Fill(FeaturesConnection& c) {
    ASSERT_TRUE(CreateFeaturesSchema(c)) << c.lastError().message.toStdString();
    const struct { const char* type; int index; } types[] = {{"Craters", 3}, {"Albedo", 1}, {"Rükl Chart", 22}};
    for (const auto& t : types)
        ASSERT_TRUE(c.Exec("INSERT INTO FeatureType (feature_type, \"index\") VALUES (?, ?)",
                           {QString::fromUtf8(t.type), t.index}));
    const struct { const char* name; double lat, lon, diam; } features[] = {
        {"Copernicus", 9.6209, -20.0786, 96.07},
        {"Copernicus A", 9.5224, -18.9003, 3.22},
        {"Eratosthenes", 14.4747, -11.3186, 58.77},
        {"Robert's; DROP TABLE features; --", 0.0, 0.0, 1.0},
    };
    for (const auto& f : features)
        ASSERT_TRUE(c.Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude, longitude,"
                           " diameter) VALUES (?, ?, 'Craters', 3, ?, ?, ?)",
                           {QString::fromUtf8(f.name), QString::fromUtf8(f.name), f.lat, f.lon, f.diam}));
    for (const char* n : {"Copernicus", "Copernicus A", "Eratosthenes"})
        ASSERT_TRUE(c.Exec("INSERT INTO RuklChart (name, chart) VALUES (?, 31)", {QString::fromUtf8(n)}));
}

TEST(Database, TypeListPointSearchAndChartList) {
    FeaturesConnection c(":memory:");
    ASSERT_TRUE(c.isOpen()) << c.lastError().message.toStdString();
    Fill(c);

    EXPECT_EQ(FeatureTypeList(c).value(), (QStringList{"Albedo", "Craters", QString::fromUtf8("Rükl Chart")}));

    // The point inside both Copernicus and Copernicus A: smallest first.
    const auto hits = FeaturesAtPoint(c, 9.52, -18.90).value();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].name, "Copernicus A");
    EXPECT_EQ(hits[1].name, "Copernicus");
    EXPECT_TRUE(FeaturesAtPoint(c, -60.0, 100.0).value().empty());

    EXPECT_EQ(ChartFeatureNames(c, 31).value(), (QStringList{"Copernicus", "Copernicus A", "Eratosthenes"}));
    EXPECT_TRUE(ChartFeatureNames(c, 64).value().empty());

    // A hostile name went in as a value and comes back as one.
    EXPECT_EQ(CountOf(c, "SELECT COUNT(*) FROM features WHERE name = ?", {"Robert's; DROP TABLE features; --"}), 1);
}

TEST(Database, SchemaIsIdempotentAndVersioned) {
    FeaturesConnection c(":memory:");
    Fill(c);
    ASSERT_TRUE(CreateFeaturesSchema(c));  // a second run keeps the rows
    EXPECT_EQ(CountOf(c, "SELECT COUNT(*) FROM features"), 4);
    auto v = c.Run("PRAGMA user_version");
    ASSERT_TRUE(v && v->next());
    EXPECT_EQ(v->value(0).toInt(), kFeaturesSchemaVersion);
}

TEST(Database, ConnectionsAreSeparateAndFailuresReported) {
    FeaturesConnection a(":memory:"), b(":memory:");
    EXPECT_NE(a.connectionName(), b.connectionName());
    EXPECT_FALSE(a.Exec("SELECT * FROM no_such_table"));
    EXPECT_EQ(a.lastError().className, "DatabaseStatementError");
    EXPECT_FALSE(a.lastError().message.isEmpty());

    FeaturesConnection missing("/nonexistent-folder/FeaturesData.dat");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.lastError().className, "DatabaseConnectionError");
    EXPECT_FALSE(missing.Run("SELECT 1").has_value());
}

TEST(Database, ErrorBoxText) {
    EXPECT_EQ(DatabaseErrorText({"DatabaseStatementError", "no such table: x"}),
              "Exception: DatabaseStatementError\r\nException Message: no such table: x\r\n\n"
              "Make sure that no other program is using Orbelline Pro's database.");
    EXPECT_EQ(kDatabaseErrorCaption, "Orbelline Pro Database Error");

    // The box goes through the replaceable services.
    ScopedMessageLog log;
    ShowDatabaseError(nullptr, {"DatabaseConnectionError", "unable to open database file"});
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].Caption, "Orbelline Pro Database Error");
    EXPECT_TRUE(log.Messages()[0].Text.startsWith("Exception: DatabaseConnectionError\r\n"));
}

// ---- a database locked by someone else ----------------------------------------

// Holds an exclusive lock on the file from another thread (as another
// program would) until Release() or its end.
class LockHolder {
public:
    explicit LockHolder(const QString& path)
        : thread_([this, path] {
              FeaturesConnection other(path);
              locked_ = other.Exec("BEGIN EXCLUSIVE");
              std::unique_lock<std::mutex> lock(mutex_);
              ready_ = true;
              changed_.notify_all();
              changed_.wait(lock, [this] { return released_; });
              lock.unlock();
              other.Exec("COMMIT");
          }) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return ready_; });
    }
    ~LockHolder() {
        Release();
        thread_.join();
    }
    bool Locked() const { return locked_; }
    void Release() {
        const std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false, released_ = false;
    std::atomic<bool> locked_{false};
    std::thread thread_;
};

class DatabaseBusy : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath("FeaturesData.dat");
        FeaturesConnection c(path);
        ASSERT_TRUE(CreateFeaturesSchema(c));
        // Record the waits, and what the program's own indication shows.
        previous = SetDatabaseWaitHook([this](bool waiting) {
            if (waiting && onWaitStart) onWaitStart();
            if (!waiting) waitCursor = QGuiApplication::overrideCursor() &&
                                       QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            previous(waiting);
            waits.push_back(waiting);
        });
    }
    void TearDown() override { SetDatabaseWaitHook(previous); }
    QTemporaryDir dir;
    QString path;
    DatabaseWaitHook previous;
    std::vector<bool> waits;
    bool waitCursor = false;
    std::function<void()> onWaitStart;
};

TEST_F(DatabaseBusy, WaitForAShortLockShowsTheHourglassAndSucceeds) {
    FeaturesConnection c(path, FeaturesAccess::ReadWrite, 5000);
    LockHolder other(path);
    ASSERT_TRUE(other.Locked());
    // The other program lets go once the connection has begun to wait, so
    // only a connection that waits and tries again succeeds.
    onWaitStart = [&] { other.Release(); };
    EXPECT_TRUE(c.Exec("INSERT INTO RuklChart (name, chart) VALUES (?, ?)", {"Copernicus", 31}))
        << c.lastError().message.toStdString();
    EXPECT_EQ(waits, (std::vector<bool>{true, false}));
    EXPECT_TRUE(waitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // taken off again
}

TEST_F(DatabaseBusy, LockBeyondTheTimeoutFailsAfterIt) {
    FeaturesConnection c(path, FeaturesAccess::ReadOnly, 500);
    LockHolder other(path);  // held until the end of the test
    ASSERT_TRUE(other.Locked());
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(c.Run("SELECT COUNT(*) FROM features").has_value());
    // It gives up by itself at its timeout: the lock would have kept it
    // waiting for ever.
    EXPECT_GE(t.elapsed(), 400);
    EXPECT_LT(t.elapsed(), 5000) << "waited far beyond its timeout";
    EXPECT_FALSE(c.lastError().message.isEmpty());
    EXPECT_EQ(waits, (std::vector<bool>{true, false}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DatabaseBusy, UnlockedDatabaseNeverShowsAWait) {
    FeaturesConnection c(path);
    EXPECT_TRUE(c.Exec("INSERT INTO RuklChart (name, chart) VALUES (?, ?)", {"Tycho", 64}));
    EXPECT_TRUE(waits.empty());
}

// ---- rows read straight from SQLite ------------------------------------------

// Scan hands every row as the driver's own query gives it: texts in any
// script, numbers, nothing and bytes, with the values bound as Run binds them,
// from a file (read through the program's own connection) as from memory
// (read through Qt's).
TEST(DatabaseScan, RowsAsTheDriverGivesThem) {
    QTemporaryDir dir;
    for (const QString& path : {QStringLiteral(":memory:"), dir.filePath("FeaturesData.dat")}) {
        SCOPED_TRACE(path.toStdString());
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("CREATE TABLE t (k INTEGER, a, b)"));
        const QVariantList rows[] = {
            {1, QString::fromUtf8("Rükl 31"), 96.07},
            {2, QStringLiteral("Robert's; DROP TABLE t; --"), QVariant()},
            {3, qint64(1) << 40, QByteArray("\x00\xff\x01", 3)},
            {4, QString(), -0.25},
            {5, QString::fromUtf8("\u6708 \U0001F311"), true},
        };
        for (const QVariantList& r : rows) ASSERT_TRUE(c.Exec("INSERT INTO t VALUES (?, ?, ?)", r));
        for (const auto& [sql, values] : std::vector<std::pair<QString, QVariantList>>{
                 {"SELECT k, a, b FROM t ORDER BY k", {}},
                 {"SELECT k, a, b FROM t WHERE a = ? OR b = ? OR k = ? ORDER BY k",
                  {QString::fromUtf8("Rükl 31"), -0.25, qint64(3)}},
                 {"SELECT k, a, b FROM t WHERE a = ? OR b = ?", {QByteArray("\x00\xff\x01", 3), QVariant()}},
                 {"SELECT k, a, b FROM t WHERE k > 9", {}},
             }) {
            auto q = c.Run(sql, values);
            ASSERT_TRUE(q) << c.lastError().message.toStdString();
            std::vector<QVariantList> expected;
            while (q->next()) expected.push_back({q->value(0), q->value(1), q->value(2)});
            std::vector<QVariantList> got;
            std::vector<QByteArrayList> texts;
            std::vector<std::array<double, 3>> numbers;
            ASSERT_TRUE(c.Scan(sql, values, [&](const ScanRow& row) {
                got.push_back({row.Value(0), row.Value(1), row.Value(2)});
                numbers.push_back({row.Double(0), row.Double(1), row.Double(2)});
                texts.push_back({row.Utf8(0).toByteArray(), row.Utf8(1).toByteArray(), row.Utf8(2).toByteArray()});
                for (int col = 0; col < 3; ++col) EXPECT_EQ(row.IsNull(col), row.Value(col).isNull());
            })) << c.lastError().message.toStdString();
            ASSERT_EQ(got.size(), expected.size()) << sql.toStdString();
            for (std::size_t i = 0; i < got.size(); ++i)
                for (int col = 0; col < 3; ++col) {
                    const QVariant& e = expected[i][col];
                    EXPECT_EQ(got[i][col], e) << sql.toStdString() << " row " << i << " column " << col;
                    EXPECT_EQ(got[i][col].typeId(), e.typeId())
                        << sql.toStdString() << " row " << i << " column " << col;
                    EXPECT_EQ(numbers[i][static_cast<std::size_t>(col)], e.toDouble())
                        << sql.toStdString() << " row " << i << " column " << col;
                    if (e.typeId() == QMetaType::QString) {
                        EXPECT_EQ(texts[i][col], e.toString().toUtf8());
                    }
                    if (e.typeId() == QMetaType::QByteArray) {
                        EXPECT_EQ(texts[i][col], e.toByteArray());
                    }
                }
        }
        // Nothing was dropped on the way.
        EXPECT_EQ(CountOf(c, "SELECT COUNT(*) FROM t"), 5);
    }
}

// What a list reads is what the connection's own changes and other
// programs' have made of the file: a change is seen inside its transaction
// and after its commit, never after its rollback; a change of another
// connection once committed. The rows are read without ever writing: a
// statement that would write fails and changes nothing.
TEST(DatabaseScan, SeesWhatWasWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FeaturesData.dat");
    FeaturesConnection c(path);
    ASSERT_TRUE(c.Exec("CREATE TABLE t (k INTEGER PRIMARY KEY, a TEXT)"));
    ASSERT_TRUE(c.Exec("INSERT INTO t VALUES (1, 'one')"));
    const auto keys = [&c] {
        std::vector<int> k;
        EXPECT_TRUE(c.Scan("SELECT k FROM t ORDER BY k", {}, [&k](const ScanRow& row) {
            k.push_back(row.Value(0).toInt());
        })) << c.lastError().message.toStdString();
        return k;
    };
    EXPECT_EQ(keys(), (std::vector<int>{1}));
    {
        FeaturesTransaction tx(c);
        ASSERT_TRUE(tx.Began());
        ASSERT_TRUE(c.Exec("INSERT INTO t VALUES (2, 'two')"));
        EXPECT_EQ(keys(), (std::vector<int>{1, 2}));
        ASSERT_TRUE(tx.Commit());
        EXPECT_EQ(keys(), (std::vector<int>{1, 2}));
    }
    EXPECT_EQ(keys(), (std::vector<int>{1, 2}));
    {
        FeaturesTransaction tx(c);
        ASSERT_TRUE(c.Exec("DELETE FROM t WHERE k = 1"));
        ASSERT_TRUE(c.Exec("INSERT INTO t VALUES (3, 'three')"));
        EXPECT_EQ(keys(), (std::vector<int>{2, 3}));
    }  // rolled back
    EXPECT_EQ(keys(), (std::vector<int>{1, 2}));
    {
        FeaturesConnection other(path);
        ASSERT_TRUE(other.Exec("UPDATE t SET k = 4 WHERE k = 2"));
    }
    EXPECT_EQ(keys(), (std::vector<int>{1, 4}));

    EXPECT_FALSE(c.Scan("DELETE FROM t", {}, [](const ScanRow&) {}));
    EXPECT_EQ(c.lastResultCode(), 8);  // SQLITE_READONLY
    EXPECT_EQ(keys(), (std::vector<int>{1, 4}));
    EXPECT_TRUE(c.Sound());
}

// A list reads the file its connection opened, as the connection's other
// statements do, even once a fresh copy has taken its place (the
// connection is then no longer handed out).
TEST(DatabaseScan, ReadsTheFileItsConnectionOpened) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FeaturesData.dat"), fresh = dir.filePath("fresh.dat");
    for (const auto& [file, name] : {std::pair{path, "kept"}, std::pair{fresh, "fresh"}}) {
        FeaturesConnection w(file);
        ASSERT_TRUE(w.Exec("CREATE TABLE t (a TEXT)"));
        ASSERT_TRUE(w.Exec("INSERT INTO t VALUES (?)", {QString::fromLatin1(name)}));
    }
    FeaturesConnection c(path);
    ASSERT_TRUE(c.Exec("SELECT 1"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(fresh, path));
    EXPECT_FALSE(c.Sound());
    QStringList names;
    EXPECT_TRUE(c.Scan("SELECT a FROM t", {}, [&names](const ScanRow& row) {
        names << QString::fromUtf8(row.Utf8(0));
    })) << c.lastError().message.toStdString();
    EXPECT_EQ(names, QStringList{"kept"});
}

// A change another program left unfinished while the list's connection
// was open (its hot journal beside the file) is rolled back before the
// rows are read, as the connection's other statements would: the list
// shows the rows as they were before the change.
TEST(DatabaseScan, ChangeLeftUnfinishedIsRolledBackFirst) {
    QTemporaryDir dir;
    const QString live = dir.filePath("live.dat"), path = dir.filePath("FeaturesData.dat");
    constexpr int kRows = 400;
    FeaturesConnection writer(live);
    ASSERT_TRUE(writer.Exec("CREATE TABLE t (k INTEGER PRIMARY KEY, a TEXT)"));
    {
        FeaturesTransaction tx(writer);
        for (int k = 1; k <= kRows; ++k)
            ASSERT_TRUE(writer.Exec("INSERT INTO t VALUES (?, ?)", {k, QString(200, QLatin1Char('a'))}));
        ASSERT_TRUE(tx.Commit());
    }
    ASSERT_TRUE(QFile::copy(live, path));
    FeaturesConnection c(path);
    const auto read = [&c](int& rows, int& changed) {
        rows = changed = 0;
        return c.Scan("SELECT a FROM t", {}, [&](const ScanRow& row) {
            ++rows;
            if (row.Utf8(0).startsWith('b')) ++changed;
        });
    };
    int rows = 0, changed = 0;
    ASSERT_TRUE(read(rows, changed)) << c.lastError().message.toStdString();
    ASSERT_EQ(rows, kRows);
    // A change midway: with a cache of a few pages its pages reach the file
    // before the commit, the originals kept in the journal. The file and the
    // journal as they are then are what a program that stopped there leaves
    // behind.
    ASSERT_TRUE(writer.Exec("PRAGMA cache_size = 2"));
    {
        FeaturesTransaction tx(writer);
        ASSERT_TRUE(writer.Exec("UPDATE t SET a = ?", {QString(200, QLatin1Char('b'))}));
        const auto contents = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray midway = contents(live), journal = contents(live + "-journal");
        ASSERT_FALSE(journal.isEmpty());
        QFile over(path), left(path + "-journal");
        ASSERT_TRUE(over.open(QIODevice::WriteOnly | QIODevice::Truncate));  // the same file, rewritten
        ASSERT_EQ(over.write(midway), midway.size());
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        ASSERT_EQ(left.write(journal), journal.size());
    }
    ASSERT_TRUE(c.Sound());
    EXPECT_TRUE(read(rows, changed)) << c.lastError().message.toStdString();
    EXPECT_EQ(rows, kRows);
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(QFile::exists(path + "-journal"));
}

// A statement that cannot run, a closed connection and a page that cannot
// be read partway through the rows each fail with the reason; the rows
// before the damage have been handed on, and a connection that met the
// damage is not handed out again.
TEST(DatabaseScan, FailuresAreReported) {
    FeaturesConnection mem(":memory:");
    int count = 0;
    EXPECT_FALSE(mem.Scan("SELECT x FROM nowhere", {}, [&](const ScanRow&) { ++count; }));
    EXPECT_EQ(mem.lastError().className, "DatabaseStatementError");
    EXPECT_TRUE(mem.lastError().message.contains("nowhere")) << mem.lastError().message.toStdString();
    mem.database().close();
    EXPECT_FALSE(mem.Scan("SELECT 1", {}, [&](const ScanRow&) { ++count; }));
    EXPECT_EQ(count, 0);

    QTemporaryDir dir;
    const QString path = dir.filePath("FeaturesData.dat");
    constexpr int kRows = 2000, kPageSize = 1024;
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec(QStringLiteral("PRAGMA page_size = %1").arg(kPageSize)));
        ASSERT_TRUE(c.Exec("CREATE TABLE t (k INTEGER PRIMARY KEY, a TEXT)"));
        FeaturesTransaction tx(c);
        for (int k = 1; k <= kRows; ++k)
            ASSERT_TRUE(c.Exec("INSERT INTO t VALUES (?, ?)", {k, QString(100, QLatin1Char('a' + k % 26))}));
        ASSERT_TRUE(tx.Commit());
    }
    // A leaf page in the middle of the table made unreadable.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pages = f.size() / kPageSize;
        ASSERT_GT(pages, 100);
        ASSERT_TRUE(f.seek((pages / 2 - 1) * kPageSize));
        ASSERT_EQ(f.write(QByteArray(kPageSize, '\xff')), kPageSize);
    }
    auto conn = SharedFeaturesConnection(path);
    ASSERT_TRUE(conn->Sound());
    int last = 0;
    EXPECT_FALSE(conn->Scan("SELECT k FROM t ORDER BY k", {}, [&](const ScanRow& row) {
        last = row.Value(0).toInt();
    }));
    EXPECT_GT(last, 0);
    EXPECT_LT(last, kRows);
    EXPECT_EQ(conn->lastResultCode(), 11);
    EXPECT_EQ(conn->lastError().className, "DatabaseStatementError");
    EXPECT_FALSE(conn->Sound());
    EXPECT_NE(SharedFeaturesConnection(path).get(), conn.get());
}

TEST_F(DatabaseBusy, ScanWaitsForAShortLockAndFailsBeyondTheTimeout) {
    {
        FeaturesConnection c(path, FeaturesAccess::ReadOnly, 5000);
        LockHolder other(path);
        ASSERT_TRUE(other.Locked());
        onWaitStart = [&] { other.Release(); };
        EXPECT_TRUE(c.Scan("SELECT COUNT(*) FROM features", {}, [](const ScanRow&) {}))
            << c.lastError().message.toStdString();
        EXPECT_EQ(waits, (std::vector<bool>{true, false}));
    }
    waits.clear();
    onWaitStart = nullptr;
    FeaturesConnection c(path, FeaturesAccess::ReadOnly, 500);
    LockHolder other(path);
    ASSERT_TRUE(other.Locked());
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(c.Scan("SELECT COUNT(*) FROM features", {}, [](const ScanRow&) {}));
    EXPECT_GE(t.elapsed(), 400);
    EXPECT_LT(t.elapsed(), 5000) << "waited far beyond its timeout";
    EXPECT_EQ(c.lastResultCode(), 5);
    EXPECT_EQ(waits, (std::vector<bool>{true, false}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- the shipped file, read-only -------------------------------------------------

TEST(Database, ReadOnlyConnectionReadsAndNeverWrites) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FeaturesData.dat");
    {
        FeaturesConnection c(path);
        Fill(c);
    }
    FeaturesConnection ro(path, FeaturesAccess::ReadOnly);
    ASSERT_TRUE(ro.isOpen());
    EXPECT_EQ(FeatureTypeList(ro).value().size(), 3);
    EXPECT_FALSE(ro.Exec("DELETE FROM features"));
    EXPECT_TRUE(ro.lastError().message.contains("readonly", Qt::CaseInsensitive)) << ro.lastError().message.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"FeaturesData.dat"});

    // A missing file is not created by a read-only open.
    FeaturesConnection missing(dir.filePath("Other.dat"), FeaturesAccess::ReadOnly);
    EXPECT_FALSE(missing.isOpen() && missing.Run("SELECT 1").has_value());
    EXPECT_FALSE(QFile::exists(dir.filePath("Other.dat")));
}

// ---- a change that cannot be written ----------------------------------------------

TEST(DatabaseTransaction, AFailedCommitIsReportedWithItsOwnError) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FeaturesData.dat");
    {
        FeaturesConnection c(path);
        Fill(c);
    }
    FeaturesConnection c(path);
    ASSERT_TRUE(c.isOpen());
    DatabaseError commitError;
    {
        FeaturesTransaction t(c);
        ASSERT_TRUE(t.Began());
        // A note large enough to need new pages at the end of the file,
        // which the commit cannot write on a full disk. SQLite then rolls
        // the transaction back itself.
        ASSERT_TRUE(c.Exec("INSERT INTO usernotes (JD, title, notes) VALUES (?, ?, ?)",
                           {2460000.5, "Long", QString(200000, u'n')}));
        orbtest::FileSizeLimit full(QFileInfo(path).size());
        ASSERT_TRUE(full.Ok());
        EXPECT_FALSE(t.Commit());
        commitError = c.lastError();
    }
    // After the transaction's own end the error is still the commit's, not
    // that of the rollback that found nothing left to roll back.
    EXPECT_FALSE(commitError.message.isEmpty());
    EXPECT_EQ(c.lastError().message.toStdString(), commitError.message.toStdString());
    EXPECT_FALSE(c.lastError().message.contains("no transaction is active")) << c.lastError().message.toStdString();
    EXPECT_TRUE(c.lastError().message.contains("disk", Qt::CaseInsensitive)) << c.lastError().message.toStdString();
    // Nothing was written, and the connection goes on working.
    EXPECT_EQ(CountOf(c, "SELECT COUNT(*) FROM usernotes"), 0);
    EXPECT_TRUE(c.Exec("INSERT INTO usernotes (JD, title, notes) VALUES (?, ?, ?)", {2460000.5, "Short", "n"}))
        << c.lastError().message.toStdString();
}

// ---- the connection the windows share ---------------------------------------------

// The windows asking for the same file with the same access get the one open
// connection while any of them holds it; another access, another file, an
// in-memory database or a connection that failed to open are never shared.
TEST(SharedConnection, OneConnectionPerFileAndAccessWhileHeld) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FeaturesData.dat");
    {
        FeaturesConnection c(path);
        Fill(c);
    }
    auto explorer = SharedFeaturesConnection(path);
    ASSERT_TRUE(explorer->isOpen());
    auto list = SharedFeaturesConnection(QDir(dir.path()).filePath("./FeaturesData.dat"));
    EXPECT_EQ(list.get(), explorer.get());
    const auto readOnly = SharedFeaturesConnection(path, FeaturesAccess::ReadOnly);
    EXPECT_NE(readOnly.get(), explorer.get());
    EXPECT_EQ(SharedFeaturesConnection(path, FeaturesAccess::ReadOnly).get(), readOnly.get());
    EXPECT_NE(SharedFeaturesConnection(":memory:").get(), SharedFeaturesConnection(":memory:").get());

    // One window closing leaves it open for the other; when nobody holds
    // it any more, the next asker opens a new one.
    const QString name = explorer->connectionName();
    explorer.reset();
    EXPECT_EQ(SharedFeaturesConnection(path)->connectionName(), name);
    list.reset();
    EXPECT_NE(SharedFeaturesConnection(path)->connectionName(), name);

    // A failed open is not kept: once the file is there, it opens.
    const QString later = dir.filePath("sub/Later.dat");
    const auto failed = SharedFeaturesConnection(later, FeaturesAccess::ReadOnly);
    EXPECT_FALSE(failed->isOpen() && failed->Run("SELECT 1").has_value());
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    ASSERT_TRUE(QFile::copy(path, later));
    const auto opened = SharedFeaturesConnection(later, FeaturesAccess::ReadOnly);
    ASSERT_TRUE(opened->isOpen());
    EXPECT_EQ(FeatureTypeList(*opened).value().size(), 3);
}

// A connection that can no longer be trusted is never handed out again,
// while the windows that hold it keep it: one closed, one that found its
// file not a database, one whose file another copy of the program set
// aside and replaced with a fresh one (the new asker reads the new file).
TEST(SharedConnection, ABrokenConnectionIsNotHandedOutAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FeaturesData.dat");
    {
        FeaturesConnection c(path);
        Fill(c);
    }
    auto closed = SharedFeaturesConnection(path);
    ASSERT_TRUE(closed->Sound());
    closed->database().close();
    EXPECT_FALSE(closed->Sound());
    auto fresh = SharedFeaturesConnection(path);
    EXPECT_NE(fresh.get(), closed.get());
    ASSERT_TRUE(fresh->Sound());
    EXPECT_EQ(SharedFeaturesConnection(path).get(), fresh.get());

    // Replaced under it: the old file set aside, a fresh copy in its place.
    const QString aside = dir.filePath("FeaturesData-damaged.dat");
    ASSERT_TRUE(QFile::rename(path, aside));
    ASSERT_TRUE(QFile::copy(aside, path));
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("INSERT INTO usernotes (title, featurename) VALUES ('new file', 'Tycho')"));
    }
    EXPECT_FALSE(fresh->Sound());
    auto replaced = SharedFeaturesConnection(path);
    ASSERT_NE(replaced.get(), fresh.get());
    EXPECT_EQ(CountOf(*replaced, "SELECT COUNT(*) FROM usernotes"), 1);
    // The holder of the old one still reads its own (set-aside) file.
    EXPECT_EQ(CountOf(*fresh, "SELECT COUNT(*) FROM usernotes"), 0);

    // Not a database: the first statement finds out.
    const QString junk = dir.filePath("Junk.dat");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    auto notDb = SharedFeaturesConnection(junk);
    EXPECT_FALSE(notDb->Run("SELECT COUNT(*) FROM features").has_value());
    EXPECT_FALSE(notDb->Sound());
    EXPECT_NE(SharedFeaturesConnection(junk).get(), notDb.get());
}

// Windows on one connection keep their own work apart: a window reading
// through a list while another commits or rolls back a change reads its
// rows to the end; a change rolled back leaves nothing and the next change
// of another window starts cleanly; a committed change is seen by every
// window at once.
TEST(SharedConnection, EachWindowsQueriesAndTransactionsStayRight) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FeaturesData.dat");
    {
        FeaturesConnection c(path);
        Fill(c);
    }
    auto list = SharedFeaturesConnection(path);
    auto notes = SharedFeaturesConnection(path);
    auto editor = SharedFeaturesConnection(path);
    ASSERT_EQ(list.get(), editor.get());

    auto rows = list->Run("SELECT name FROM features ORDER BY name");
    ASSERT_TRUE(rows && rows->next());
    QStringList read{rows->value(0).toString()};

    {  // a change that fails halfway is rolled back whole
        FeaturesTransaction t(*editor);
        ASSERT_TRUE(t.Began()) << editor->lastError().message.toStdString();
        ASSERT_TRUE(editor->Exec("INSERT INTO usernotes (title, featurename) VALUES ('half', 'Copernicus')"));
        EXPECT_FALSE(editor->Exec("INSERT INTO no_such_table VALUES (1)"));
    }
    ASSERT_TRUE(rows->next());
    read << rows->value(0).toString();
    {
        FeaturesTransaction t(*notes);
        ASSERT_TRUE(t.Began()) << notes->lastError().message.toStdString();
        ASSERT_TRUE(notes->Exec("INSERT INTO usernotes (title, featurename) VALUES ('kept', 'Tycho')"));
        ASSERT_TRUE(t.Commit()) << notes->lastError().message.toStdString();
    }
    while (rows->next()) read << rows->value(0).toString();
    EXPECT_EQ(read, (QStringList{"Copernicus", "Copernicus A", "Eratosthenes", "Robert's; DROP TABLE features; --"}));
    rows.reset();

    auto q = editor->Run("SELECT title FROM usernotes ORDER BY id");
    QStringList titles;
    while (q && q->next()) titles << q->value(0).toString();
    EXPECT_EQ(titles, QStringList{"kept"});
    q.reset();

    // And what was committed is in the file for another program.
    FeaturesConnection other(path, FeaturesAccess::ReadOnly);
    EXPECT_EQ(CountOf(other, "SELECT COUNT(*) FROM usernotes"), 1);
}

// The shared connection, idle between the windows' statements, holds no
// lock: another copy of the program writes the file meanwhile at once.
TEST(SharedConnection, AnIdleSharedConnectionLetsAnotherCopyWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FeaturesData.dat");
    {
        FeaturesConnection c(path);
        Fill(c);
    }
    auto shared = SharedFeaturesConnection(path);
    ASSERT_TRUE(FeatureTypeList(*shared).has_value());
    ASSERT_TRUE(FeaturesAtPoint(*shared, 9.52, -18.90).has_value());
    auto one = shared->Run("SELECT name FROM features ORDER BY name");  // one row read, then dropped
    ASSERT_TRUE(one && one->next());
    one.reset();
    FeaturesConnection otherCopy(path, FeaturesAccess::ReadWrite, 0);
    FeaturesTransaction t(otherCopy);
    ASSERT_TRUE(t.Began()) << otherCopy.lastError().message.toStdString();
    ASSERT_TRUE(otherCopy.Exec("INSERT INTO RuklChart (name, chart) VALUES ('Tycho', 64)"));
    EXPECT_TRUE(t.Commit()) << otherCopy.lastError().message.toStdString();
}

}  // namespace
