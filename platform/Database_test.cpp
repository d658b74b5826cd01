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

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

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
    auto q = c.Run("SELECT COUNT(*) FROM features WHERE name = ?", {"Robert's; DROP TABLE features; --"});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 1);
}

TEST(Database, SchemaIsIdempotentAndVersioned) {
    FeaturesConnection c(":memory:");
    Fill(c);
    ASSERT_TRUE(CreateFeaturesSchema(c));  // a second run keeps the rows
    auto q = c.Run("SELECT COUNT(*) FROM features");
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 4);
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
              "Make sure that no other application is using Orbelline Pro's database (e.g. MS Access).");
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
    auto q = c.Run("SELECT COUNT(*) FROM usernotes");
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 0);
    EXPECT_TRUE(c.Exec("INSERT INTO usernotes (JD, title, notes) VALUES (?, ?, ?)", {2460000.5, "Short", "n"}))
        << c.lastError().message.toStdString();
}

}  // namespace
