#include "FeaturesUserCopy.h"

#include "Database.h"
#include "orb_features_fixture.h"
#include "orb_file_size_limit.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

namespace {

QByteArray FileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

int Count(FeaturesConnection& c, const QString& sql, const QVariantList& values = {}) {
    auto q = c.Run(sql, values);
    return q && q->next() ? q->value(0).toInt() : -1;
}

QVariant Value(FeaturesConnection& c, const QString& sql, const QVariantList& values = {}) {
    auto q = c.Run(sql, values);
    return q && q->next() ? q->value(0) : QVariant();
}

class UserCopy : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(install.isValid() && data.isValid());
        shipped = install.filePath(QStringLiteral("FeaturesData.dat"));
        ASSERT_TRUE(orbtest::WriteShippedFeatures(shipped));
    }
    // A rebuilt catalogue in the installation (the file replaced, as a rebuild,
    // reinstall or upgrade does).
    void Reinstall(int edition) {
        ASSERT_TRUE(QFile::remove(shipped));
        ASSERT_TRUE(orbtest::WriteShippedFeatures(shipped, edition));
    }
    QTemporaryDir install, data;
    QString shipped;
};

TEST_F(UserCopy, FirstUseMakesTheCopyAndOnlyReadsTheShippedFile) {
    const QByteArray before = FileHash(shipped);
    const QDateTime modified = QFileInfo(shipped).lastModified();

    const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path());
    ASSERT_TRUE(r.Ok) << r.Error.message.toStdString();
    EXPECT_TRUE(r.Created);
    EXPECT_FALSE(r.Refreshed);
    EXPECT_EQ(r.Path, data.filePath(QStringLiteral("FeaturesData.dat")));

    // The installation is as it was: same bytes, no journal or log beside it.
    EXPECT_EQ(FileHash(shipped), before);
    EXPECT_EQ(QFileInfo(shipped).lastModified(), modified);
    EXPECT_EQ(QDir(install.path()).entryList(QDir::Files), QStringList{QStringLiteral("FeaturesData.dat")});
    // Only the copy in the data folder, no half-made one left.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), QStringList{QStringLiteral("FeaturesData.dat")});

    FeaturesConnection copy(r.Path);
    EXPECT_EQ(Count(copy, "SELECT COUNT(*) FROM features"), 9);
    EXPECT_EQ(Count(copy, "SELECT COUNT(*) FROM Eyepieces"), 2);
    EXPECT_EQ(Value(copy, "PRAGMA journal_mode").toString(), "delete");
    FeaturesConnection original(shipped);
    EXPECT_EQ(ReadCatalogueStamp(copy).value(), ReadCatalogueStamp(original).value());

    const UserFeaturesCopyRec again = PrepareUserFeaturesDatabase(shipped, data.path());
    EXPECT_TRUE(again.Ok);
    EXPECT_FALSE(again.Created);
    EXPECT_FALSE(again.Refreshed);
}

// A copy made by a program without the index of the wide features: a start
// that cannot write it (a full disk) uses the copy as it is, the next one
// adds it; rows and stamp stay as they were.
TEST_F(UserCopy, ACopyWithoutAnIndexGetsItAtAStartThatCanWriteIt) {
    const QString path = PrepareUserFeaturesDatabase(shipped, data.path()).Path;
    const auto indexes = [&path] {
        FeaturesConnection c(path);
        return Count(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'features_wide'");
    };
    ASSERT_EQ(indexes(), 1);
    QString stamp;
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("DROP INDEX features_wide"));
        // No free page left for the index to take.
        ASSERT_TRUE(c.Exec("VACUUM"));
        stamp = ReadCatalogueStamp(c).value();
    }
    ASSERT_EQ(indexes(), 0);
    {
        orbtest::FileSizeLimit full(QFileInfo(path).size());
        ASSERT_TRUE(full.Ok());
        const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path());
        EXPECT_TRUE(r.Ok) << r.Error.message.toStdString();
        EXPECT_EQ(r.Path, path);
        EXPECT_FALSE(r.Refreshed);
    }
    EXPECT_EQ(indexes(), 0);
    const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path());
    EXPECT_TRUE(r.Ok) << r.Error.message.toStdString();
    EXPECT_FALSE(r.Created);
    EXPECT_FALSE(r.Refreshed);
    EXPECT_EQ(indexes(), 1);
    FeaturesConnection c(path);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features"), 9);
    EXPECT_EQ(ReadCatalogueStamp(c).value(), stamp);
    EXPECT_EQ(Value(c, "PRAGMA quick_check").toString(), "ok");
}

TEST_F(UserCopy, UserRowsSurviveANewCatalogueAndItsFlagsFollowThem) {
    const QString path = PrepareUserFeaturesDatabase(shipped, data.path()).Path;
    qint64 userId = 0;
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude, longitude,"
                           " diameter) VALUES ('My Hill', 'My Hill', 'Lunar Property', 21, 1.5, -2.5, 3)"));
        userId = Value(c, "SELECT id FROM features WHERE name = 'My Hill'").toLongLong();
        ASSERT_TRUE(c.Exec("INSERT INTO images (path, featurename, featuretype) VALUES ('/p/cop.jpg', 'Copernicus', 'Craters')"));
        ASSERT_TRUE(c.Exec("UPDATE features SET images = 1 WHERE name = 'Copernicus'"));
        ASSERT_TRUE(c.Exec("INSERT INTO usernotes (JD, title, notes, featurename, featuretype)"
                           " VALUES (2460000.5, 'Tycho', ?, 'Tycho', 'Craters')",
                           {ScrambleText("Bright rays", 10)}));
        ASSERT_TRUE(c.Exec("INSERT INTO Eyepieces (telescope, eyepiece, telescopefl, eyepiecefl, eyepieceappfov, power,"
                           " fov) VALUES ('Mine', 'Mine 20', 10000, 200, 60, 500, 720)"));
    }

    // The same catalogue built again (its comments scrambled afresh): nothing to do.
    Reinstall(1);
    EXPECT_FALSE(PrepareUserFeaturesDatabase(shipped, data.path()).Refreshed);

    // A newer catalogue: its rows come in, the user's stay.
    Reinstall(2);
    const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path());
    ASSERT_TRUE(r.Ok) << r.Error.message.toStdString();
    EXPECT_TRUE(r.Refreshed);
    FeaturesConnection c(r.Path);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE name = 'Plato'"), 1);
    EXPECT_DOUBLE_EQ(Value(c, "SELECT diameter FROM features WHERE name = 'Tycho'").toDouble(), 86.0);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE featuretypeidx <> 21"), 10);
    EXPECT_EQ(Value(c, "SELECT id FROM features WHERE name = 'My Hill' AND featuretypeidx = 21").toLongLong(), userId);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM images"), 1);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM usernotes"), 1);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM Eyepieces"), 3);
    // The new catalogue rows carry the flags of the user's pictures and notes.
    EXPECT_EQ(Count(c, "SELECT images FROM features WHERE name = 'Copernicus'"), 1);
    EXPECT_EQ(Count(c, "SELECT notes FROM features WHERE name = 'Tycho'"), 1);
    EXPECT_EQ(Count(c, "SELECT images + notes FROM features WHERE name = 'Plato'"), 0);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM FeatureType"), 22);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM RuklChart"), 2);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM meteorshowers"), 1);
    FeaturesConnection original(shipped);
    EXPECT_EQ(ReadCatalogueStamp(c).value(), ReadCatalogueStamp(original).value());
    EXPECT_FALSE(PrepareUserFeaturesDatabase(shipped, data.path()).Refreshed);
}

TEST_F(UserCopy, DigestCountsTheCatalogueOnly) {
    QTemporaryDir other;
    const QString second = other.filePath("Other.dat");
    ASSERT_TRUE(orbtest::WriteShippedFeatures(second));
    FeaturesConnection a(shipped), b(second);
    const QString digest = CatalogueDigest(a).value();
    EXPECT_EQ(digest.size(), 64);
    // Comments scrambled differently, rows in another order: the same catalogue.
    ASSERT_TRUE(b.Exec("UPDATE features SET comment = ? WHERE name = 'Tycho'",
                       {ScrambleText("Tycho Brahe; Danish astronomer (1546-1601).", 32)}));
    EXPECT_EQ(CatalogueDigest(b).value(), digest);
    // The user's rows and the flags do not count.
    ASSERT_TRUE(b.Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx) VALUES ('x', 'x', 'Lunar Property', 21)"));
    ASSERT_TRUE(b.Exec("UPDATE features SET images = 1, notes = 1"));
    EXPECT_EQ(CatalogueDigest(b).value(), digest);
    // A changed place does.
    ASSERT_TRUE(b.Exec("UPDATE features SET latitude = 9.6210 WHERE name = 'Copernicus'"));
    EXPECT_NE(CatalogueDigest(b).value(), digest);
}

TEST_F(UserCopy, AFailedRefreshLeavesTheCopyAsItWas) {
    const QString path = PrepareUserFeaturesDatabase(shipped, data.path()).Path;
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx) VALUES ('Mine', 'Mine', 'Lunar Property', 21)"));
    }
    const QByteArray before = FileHash(path);
    // A newer catalogue whose last table cannot be copied: the refresh stops
    // half-way, after the features were already replaced.
    Reinstall(2);
    {
        FeaturesConnection s(shipped);
        ASSERT_TRUE(s.Exec("DROP TABLE meteorshowers"));
    }
    const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path());
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Refreshed);
    EXPECT_EQ(r.Path, path);  // still the user's copy, with its old catalogue
    EXPECT_FALSE(r.Error.message.isEmpty());
    EXPECT_EQ(FileHash(path), before);
    FeaturesConnection c(path);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE name = 'Plato'"), 0);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE name = 'Mine'"), 1);
}

TEST_F(UserCopy, ACopyThatCannotBeUsedIsLeftAlone) {
    // Locked by another program for longer than the wait: the shipped file
    // serves, the user's file is not touched, nothing is set aside.
    const QString path = PrepareUserFeaturesDatabase(shipped, data.path()).Path;
    const QByteArray before = FileHash(path);
    UserFeaturesCopyRec r;
    {
        FeaturesConnection other(path);
        ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
        r = PrepareUserFeaturesDatabase(shipped, data.path());
        other.Exec("ROLLBACK");
    }
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Path, shipped);
    EXPECT_TRUE(r.Error.message.contains(path)) << r.Error.message.toStdString();
    EXPECT_TRUE(r.SetAsidePath.isEmpty());
    EXPECT_TRUE(r.Notice.isEmpty());
    EXPECT_EQ(FileHash(path), before);
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), QStringList{QStringLiteral("FeaturesData.dat")});

    // No data folder at all.
    r = PrepareUserFeaturesDatabase(shipped, QString());
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Path, shipped);

    // Written by a newer program: used as it is, never refreshed.
    QTemporaryDir newer;
    const QString copy = PrepareUserFeaturesDatabase(shipped, newer.path()).Path;
    {
        FeaturesConnection c(copy);
        ASSERT_TRUE(c.Exec("PRAGMA user_version = 99"));
    }
    Reinstall(2);
    r = PrepareUserFeaturesDatabase(shipped, newer.path());
    EXPECT_TRUE(r.Ok);
    EXPECT_FALSE(r.Refreshed);
    EXPECT_EQ(r.Path, copy);
}

// ---- a damaged copy ------------------------------------------------------------------

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The comment that marks the user's feature number n.
QString Marker(int n) { return QStringLiteral("Entry %1 of mine").arg(n, 4, 10, QLatin1Char('0')); }

constexpr int kUserFeatures = 200;

// The user's own rows in a copy: kUserFeatures features (each about 250
// bytes, so they fill some fifteen pages), a picture link, a note and an
// eyepiece combination (the shipped file has two more).
void AddUserRows(const QString& path) {
    FeaturesConnection c(path);
    ASSERT_TRUE(c.Exec("BEGIN"));
    for (int n = 0; n < kUserFeatures; ++n)
        ASSERT_TRUE(c.Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude, longitude,"
                           " diameter, comment) VALUES (?, ?, 'Lunar Property', 21, ?, ?, 3, ?)",
                           {QStringLiteral("My Hill %1").arg(n), QStringLiteral("My Hill %1").arg(n), n * 0.1, -n * 0.1,
                            Marker(n) + QString(200, u'.')}))
            << c.lastError().message.toStdString();
    ASSERT_TRUE(c.Exec("INSERT INTO images (path, featurename, featuretype) VALUES ('/p/cop.jpg', 'Copernicus', 'Craters')"));
    ASSERT_TRUE(c.Exec("INSERT INTO usernotes (JD, title, notes, featurename, featuretype)"
                       " VALUES (2460000.5, 'Tycho', 'Bright rays', 'Tycho', 'Craters')"));
    ASSERT_TRUE(c.Exec("INSERT INTO Eyepieces (telescope, eyepiece, telescopefl, eyepiecefl, eyepieceappfov, power,"
                       " fov) VALUES ('Mine', 'Mine 20', 10000, 200, 60, 500, 720)"));
    ASSERT_TRUE(c.Exec("COMMIT"));
}

QStringList DamagedFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("FeaturesData-damaged-*")}, QDir::Files);
}

// The start after a damaged copy was set aside: the fresh copy is sound and
// stays; nothing more is set aside.
void ExpectSoundFromNowOn(const QString& shipped, const QString& folder) {
    const QStringList damaged = DamagedFiles(folder);
    const UserFeaturesCopyRec again = PrepareUserFeaturesDatabase(shipped, folder);
    EXPECT_TRUE(again.Ok) << again.Error.message.toStdString();
    EXPECT_TRUE(again.Notice.isEmpty());
    EXPECT_FALSE(again.Created);
    EXPECT_EQ(DamagedFiles(folder), damaged);
    FeaturesConnection c(again.Path);
    EXPECT_TRUE(c.Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx) VALUES ('New', 'New', 'Lunar Property', 21)"))
        << c.lastError().message.toStdString();
}

const QDateTime kStart(QDate(2025, 1, 31), QTime(21, 45, 0));

TEST_F(UserCopy, ACopyWithADamagedPageIsSetAsideAndItsReadableRowsKept) {
    const QString path = PrepareUserFeaturesDatabase(shipped, data.path()).Path;
    AddUserRows(path);
    // One page in the middle of the user's features destroyed; which of
    // them it held is told by their comments' bytes.
    QByteArray bytes = FileBytes(path);
    const int pageSize = [&] {
        FeaturesConnection c(path);
        return Count(c, "PRAGMA page_size");
    }();
    ASSERT_GT(pageSize, 0);
    const qsizetype page = bytes.indexOf(Marker(kUserFeatures / 2).toUtf8()) / pageSize;
    ASSERT_GT(page, 0);
    std::set<int> lost;
    for (int n = 0; n < kUserFeatures; ++n)
        if (bytes.indexOf(Marker(n).toUtf8()) / pageSize == page) lost.insert(n);
    ASSERT_FALSE(lost.empty());
    ASSERT_LT(lost.size(), std::size_t(kUserFeatures / 4));
    bytes.replace(page * pageSize, pageSize, QByteArray(pageSize, char(0xA5)));
    WriteBytes(path, bytes);

    const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path(), kStart);
    ASSERT_TRUE(r.Ok) << r.Error.message.toStdString();
    EXPECT_TRUE(r.Created);
    EXPECT_EQ(r.Path, path);
    // Kept, byte for byte, under a dated name beside it.
    EXPECT_EQ(r.SetAsidePath, data.filePath("FeaturesData-damaged-20250131-214500.dat"));
    EXPECT_EQ(FileBytes(r.SetAsidePath), bytes);
    // The user is told where it is and what came back.
    const int saved = kUserFeatures - int(lost.size());
    EXPECT_TRUE(r.Notice.contains(QDir::toNativeSeparators(r.SetAsidePath))) << r.Notice.toStdString();
    for (const QString& part : {QStringLiteral("it is damaged"), QStringLiteral("%1 features").arg(saved),
                                QStringLiteral("1 picture link"), QStringLiteral("1 note"),
                                QStringLiteral("3 eyepiece combinations"), QStringLiteral("could not be read")})
        EXPECT_TRUE(r.Notice.contains(part)) << part.toStdString() << " in " << r.Notice.toStdString();

    // The fresh copy: the whole catalogue and every readable row of the user.
    FeaturesConnection c(path);
    EXPECT_EQ(Value(c, "PRAGMA quick_check").toString(), "ok");
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE featuretypeidx <> 21"), 9);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE featuretypeidx = 21"), saved);
    for (int n = 0; n < kUserFeatures; ++n)
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE comment = ?", {Marker(n) + QString(200, u'.')}),
                  lost.count(n) ? 0 : 1)
            << n;
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM images"), 1);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM usernotes"), 1);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM Eyepieces"), 3);
    EXPECT_EQ(Count(c, "SELECT images FROM features WHERE name = 'Copernicus'"), 1);
    EXPECT_EQ(Count(c, "SELECT notes FROM features WHERE name = 'Tycho'"), 1);
    FeaturesConnection original(shipped);
    EXPECT_EQ(ReadCatalogueStamp(c).value(), ReadCatalogueStamp(original).value());

    ExpectSoundFromNowOn(shipped, data.path());
}

TEST_F(UserCopy, ACopyOfTheWrongFormIsSetAsideAndItsUserRowsKept) {
    struct Case {
        const char* name;
        const char* change;  // made to a copy holding the user's rows
        const char* problem;
        int features, eyepieces;
    };
    const Case cases[] = {
        {"a column missing", "DROP INDEX features_wide; ALTER TABLE features DROP COLUMN diameter",
         "its table features has no column diameter", kUserFeatures, 3},
        {"a table missing", "DROP TABLE images", "it has no table images", kUserFeatures, 3},
        {"a table of other columns", "DROP TABLE Eyepieces; CREATE TABLE Eyepieces (make TEXT, model TEXT)",
         "its table Eyepieces has no column telescope", kUserFeatures, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QTemporaryDir folder;
        const QString path = PrepareUserFeaturesDatabase(shipped, folder.path()).Path;
        AddUserRows(path);
        {
            FeaturesConnection c(path);
            for (const QString& sql : QString::fromLatin1(k.change).split(QStringLiteral("; ")))
                ASSERT_TRUE(c.Exec(sql)) << c.lastError().message.toStdString();
        }
        const QByteArray before = FileBytes(path);
        const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, folder.path(), kStart);
        ASSERT_TRUE(r.Ok) << r.Error.message.toStdString();
        EXPECT_EQ(r.Path, path);
        EXPECT_EQ(FileBytes(r.SetAsidePath), before);
        EXPECT_TRUE(r.Notice.contains(QString::fromLatin1(k.problem))) << r.Notice.toStdString();
        FeaturesConnection c(path);
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE featuretypeidx = 21"), k.features);
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM Eyepieces"), k.eyepieces);
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM usernotes"), 1);
        ExpectSoundFromNowOn(shipped, folder.path());
    }

    // Not a database at all: kept, and a fresh copy made with nothing of it.
    const QString path = data.filePath("FeaturesData.dat");
    WriteBytes(path, QByteArray(4096, 'x'));
    const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path(), kStart);
    ASSERT_TRUE(r.Ok) << r.Error.message.toStdString();
    EXPECT_EQ(FileBytes(r.SetAsidePath), QByteArray(4096, 'x'));
    EXPECT_TRUE(r.Notice.contains("it is not a database file")) << r.Notice.toStdString();
    EXPECT_TRUE(r.Notice.contains("None of your own entries could be read")) << r.Notice.toStdString();
    FeaturesConnection c(path);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features"), 9);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM Eyepieces"), 2);
}

TEST_F(UserCopy, ANewerProgramsCopyWithoutWhatThisOneNeedsIsLeftAlone) {
    const QString path = PrepareUserFeaturesDatabase(shipped, data.path()).Path;
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("ALTER TABLE features DROP COLUMN latdeg"));
        ASSERT_TRUE(c.Exec("PRAGMA user_version = 99"));
    }
    const QByteArray before = FileBytes(path);
    const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path(), kStart);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Path, shipped);
    EXPECT_TRUE(r.Error.message.contains("newer")) << r.Error.message.toStdString();
    EXPECT_TRUE(r.SetAsidePath.isEmpty());
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_TRUE(DamagedFiles(data.path()).isEmpty());
}

TEST_F(UserCopy, AFullDiskLeavesTheDamagedCopyInPlaceForTheNextStart) {
    const QString path = PrepareUserFeaturesDatabase(shipped, data.path()).Path;
    AddUserRows(path);
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("DROP TABLE images"));
    }
    const QByteArray before = FileBytes(path);
    UserFeaturesCopyRec r;
    {
        // No room for the fresh copy.
        orbtest::FileSizeLimit full(4096);
        ASSERT_TRUE(full.Ok());
        r = PrepareUserFeaturesDatabase(shipped, data.path(), kStart);
    }
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Path, shipped);
    EXPECT_FALSE(r.Error.message.isEmpty());
    EXPECT_TRUE(r.Notice.isEmpty());
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_TRUE(DamagedFiles(data.path()).isEmpty());
    EXPECT_TRUE(QDir(data.path()).entryList({QStringLiteral("*.part-*")}, QDir::Files).isEmpty());

    // Room again: set aside and made afresh.
    r = PrepareUserFeaturesDatabase(shipped, data.path(), kStart);
    ASSERT_TRUE(r.Ok) << r.Error.message.toStdString();
    EXPECT_EQ(FileBytes(r.SetAsidePath), before);
    FeaturesConnection c(path);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE featuretypeidx = 21"), kUserFeatures);
}

TEST_F(UserCopy, AStartKilledHalfWayIsFinishedByTheNext) {
    const QString path = PrepareUserFeaturesDatabase(shipped, data.path()).Path;
    AddUserRows(path);
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("DROP TABLE usernotes"));
    }
    // Killed after naming the damaged copy, before the fresh one took its
    // place: a second name for it, and a half-made fresh copy of a program
    // long gone.
    const QString named = data.filePath("FeaturesData-damaged-20250130-080000.dat");
    std::filesystem::create_hard_link(path.toStdString(), named.toStdString());
    WriteBytes(path + ".part-999999", "half made");
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile part(path + ".part-999999");
        ASSERT_TRUE(part.open(QIODevice::ReadWrite));
        ASSERT_TRUE(part.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QByteArray before = FileBytes(path);
    const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path(), kStart);
    ASSERT_TRUE(r.Ok) << r.Error.message.toStdString();
    EXPECT_EQ(r.SetAsidePath, named);  // the name it already had, not a second one
    EXPECT_EQ(DamagedFiles(data.path()), QStringList{QFileInfo(named).fileName()});
    EXPECT_EQ(FileBytes(named), before);
    EXPECT_FALSE(QFile::exists(path + ".part-999999"));
    FeaturesConnection c(path);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE featuretypeidx = 21"), kUserFeatures);
}

TEST_F(UserCopy, TwoProgramsStartingAtOnceSetTheCopyAsideOnce) {
    const QString path = PrepareUserFeaturesDatabase(shipped, data.path()).Path;
    AddUserRows(path);
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("ALTER TABLE Eyepieces DROP COLUMN fov"));
    }
    UserFeaturesCopyRec a, b;
    {
        std::thread first([&] { a = PrepareUserFeaturesDatabase(shipped, data.path(), kStart); });
        std::thread second([&] { b = PrepareUserFeaturesDatabase(shipped, data.path(), kStart); });
        first.join();
        second.join();
    }
    EXPECT_TRUE(a.Ok) << a.Error.message.toStdString();
    EXPECT_TRUE(b.Ok) << b.Error.message.toStdString();
    EXPECT_EQ(a.Path, path);
    EXPECT_EQ(b.Path, path);
    // One of them set it aside and told its user; the other found the fresh copy.
    EXPECT_EQ(int(a.Notice.isEmpty()) + int(b.Notice.isEmpty()), 1);
    EXPECT_EQ(DamagedFiles(data.path()).size(), 1);
    FeaturesConnection c(path);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE featuretypeidx = 21"), kUserFeatures);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM Eyepieces"), 3);
}

// ---- damage anywhere in the features table -------------------------------------------

// A copy of small pages (512 bytes, two features on a leaf) whose features
// table is a tree of three levels: catalogue rows before (100), between (100)
// and after (20) two groups of 20 of the user's own features, one of them
// long enough to need overflow pages; and the user's picture links, notes and an eyepiece
// combination. Which page holds what comes from SQLite's own dbstat table
// and from the rows' markers in the pages' bytes.
class SmallPagesCopy : public UserCopy {
protected:
    static constexpr int kOwn = 40;
    static constexpr int kPageSize = 512;
    static constexpr int kLong = 27;  // the user's entry with overflow pages

    static QString Comment(int n) { return n == kLong ? Marker(n).repeated(90) : Marker(n) + QString(120, u'.'); }
    static QString CatalogueMarker(int n) { return QStringLiteral("Catalogue %1 row").arg(n, 4, 10, QLatin1Char('0')); }

    void SetUp() override {
        UserCopy::SetUp();
        path = PrepareUserFeaturesDatabase(shipped, data.path()).Path;
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("BEGIN"));
        int catalogue = 0, mine = 0;
        const auto addCatalogue = [&](int rows) {
            for (int i = 0; i < rows; ++i, ++catalogue)
                ASSERT_TRUE(c.Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude,"
                                   " longitude, diameter, comment) VALUES (?, ?, 'Craters', 3, 1, 2, 3, ?)",
                                   {QStringLiteral("Crater %1").arg(catalogue), QStringLiteral("Crater %1").arg(catalogue),
                                    CatalogueMarker(catalogue) + QString(120, u'.')}));
        };
        const auto addOwn = [&](int rows) {
            for (int i = 0; i < rows; ++i, ++mine)
                ASSERT_TRUE(c.Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude,"
                                   " longitude, diameter, comment) VALUES (?, ?, 'Lunar Property', 21, ?, ?, 3, ?)",
                                   {QStringLiteral("My Hill %1").arg(mine), QStringLiteral("My Hill %1").arg(mine),
                                    mine * 0.5, -mine * 0.25, Comment(mine)}));
        };
        addCatalogue(100);
        addOwn(20);
        addCatalogue(100);
        addOwn(20);
        addCatalogue(20);
        ASSERT_EQ(mine, kOwn);
        for (const char* feature : {"Copernicus", "Tycho"}) {
            ASSERT_TRUE(c.Exec("INSERT INTO images (path, featurename, featuretype) VALUES (?, ?, 'Craters')",
                               {QStringLiteral("/p/%1.jpg").arg(feature), QString::fromLatin1(feature)}));
            ASSERT_TRUE(c.Exec("INSERT INTO usernotes (JD, title, notes, featurename, featuretype)"
                               " VALUES (2460000.5, ?, 'Seen', ?, 'Craters')",
                               {QString::fromLatin1(feature), QString::fromLatin1(feature)}));
        }
        ASSERT_TRUE(c.Exec("INSERT INTO Eyepieces (telescope, eyepiece, telescopefl, eyepiecefl, eyepieceappfov, power,"
                           " fov) VALUES ('Mine', 'Mine 20', 10000, 200, 60, 500, 720)"));
        ASSERT_TRUE(c.Exec("COMMIT"));
        ASSERT_TRUE(c.Exec(QStringLiteral("PRAGMA page_size = %1").arg(kPageSize)));
        ASSERT_TRUE(c.Exec("VACUUM"));
        ASSERT_EQ(Count(c, "PRAGMA page_size"), kPageSize);
        auto q = c.Run("SELECT pageno, pagetype, path FROM dbstat WHERE name = 'features' ORDER BY pageno");
        ASSERT_TRUE(q);
        while (q->next()) pages.push_back({q->value(0).toInt(), q->value(1).toString(), q->value(2).toString()});
        auto rows = c.Run("SELECT id, name, latitude, longitude, comment FROM features WHERE featuretypeidx = 21");
        ASSERT_TRUE(rows);
        while (rows->next())
            own[rows->value(0).toLongLong()] = {rows->value(1), rows->value(2), rows->value(3), rows->value(4)};
        ASSERT_EQ(own.size(), std::size_t(kOwn));
        intact = FileBytes(path);
    }

    QByteArray Page(int page) const { return intact.mid(qsizetype(page - 1) * kPageSize, kPageSize); }

    // The first page of the table of this kind (and path, when given) holding `text`.
    int Find(const QString& type, const QString& text = {}, const QString& path = {}) const {
        for (const PageRec& p : pages)
            if (p.type == type && (path.isEmpty() || p.path == path) && (text.isEmpty() || Page(p.page).contains(text.toUtf8())))
                return p.page;
        return 0;
    }

    struct PageRec {
        int page;
        QString type, path;  // dbstat's: "internal", "leaf" or "overflow"; "/" for the root
    };
    QString path;
    QByteArray intact;
    std::vector<PageRec> pages;
    std::map<qint64, QVariantList> own;  // the user's features by id: name, latitude, longitude, comment
};

TEST_F(SmallPagesCopy, EveryOwnFeatureOnAnIntactPageIsKeptWhereverTheDamageIs) {
    ASSERT_GE(std::count_if(pages.begin(), pages.end(), [](const PageRec& p) { return p.type == "internal"; }), 3);
    struct Case {
        const char* name;
        int page;
    };
    // Damaged catalogue rows some 90 rows past the user's rows before them
    // (or the table's start).
    const Case cases[] = {
        {"a leaf of catalogue rows between the user's", Find("leaf", CatalogueMarker(190))},
        {"a leaf of catalogue rows before the user's", Find("leaf", CatalogueMarker(90))},
        {"the last leaf", Find("leaf", CatalogueMarker(219))},
        {"the table's root", Find("internal", {}, QStringLiteral("/"))},
        {"an interior page", [&] {
             for (const PageRec& p : pages)
                 if (p.type == "internal" && p.path != "/") return p.page;
             return 0;
         }()},
        {"a leaf of the user's", Find("leaf", Marker(5))},
        {"the leaf of the user's long entry", Find("leaf", Marker(kLong))},
        {"an overflow page of the user's long entry", Find("overflow", Marker(kLong))},
        {"the first page of the file", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_GT(k.page, 0);
        QTemporaryDir folder;
        const QString copy = UserFeaturesDatabasePath(folder.path());
        QByteArray bytes = intact;
        bytes.replace(qsizetype(k.page - 1) * kPageSize, kPageSize, QByteArray(kPageSize, char(0xA5)));
        WriteBytes(copy, bytes);
        // The user's features whose bytes were on the damaged page are lost; no other.
        std::set<qint64> lost;
        for (const auto& [id, row] : own)
            if (Page(k.page).contains(row[3].toString().left(Marker(0).size()).toUtf8())) lost.insert(id);

        const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, folder.path(), kStart);
        ASSERT_TRUE(r.Ok) << r.Error.message.toStdString();
        EXPECT_EQ(FileBytes(r.SetAsidePath), bytes);
        const int kept = kOwn - int(lost.size());
        EXPECT_TRUE(r.Notice.contains(QStringLiteral("your own entries: %1 features, 2 picture links, 2 notes and 3 "
                                                     "eyepiece combinations.").arg(kept)))
            << r.Notice.toStdString();
        EXPECT_TRUE(r.Notice.contains(QDir::toNativeSeparators(r.SetAsidePath))) << r.Notice.toStdString();
        FeaturesConnection c(copy);
        EXPECT_EQ(Value(c, "PRAGMA quick_check").toString(), "ok");
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE featuretypeidx = 21"), kept);
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE featuretypeidx <> 21"), 9);
        for (const auto& [id, row] : own) {
            auto q = c.Run("SELECT name, latitude, longitude, comment FROM features WHERE id = ? AND featuretypeidx = 21",
                           {id});
            ASSERT_TRUE(q);
            if (lost.count(id)) {
                EXPECT_FALSE(q->next()) << "row " << id << " was on the damaged page";
                continue;
            }
            ASSERT_TRUE(q->next()) << "row " << id << " lost";
            for (int i = 0; i < 4; ++i) EXPECT_EQ(q->value(i), row[i]) << "row " << id << " field " << i;
        }
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM images"), 2);
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM usernotes"), 2);
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM Eyepieces"), 3);
        EXPECT_EQ(Count(c, "SELECT images + notes FROM features WHERE name = 'Tycho'"), 2);
    }
}

// ---- damage that SQLite reads past without a word -----------------------------------

void Put16(QByteArray& b, qsizetype at, int v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

void Put32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}

quint32 Get32(const QByteArray& b, qsizetype at) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | uchar(b[at + i]);
    return v;
}

// A copy of pages of 4096 bytes from a catalogue of some size (the shipped
// file with 200 more craters and 300 more atlas-chart rows) with the user's
// own rows: 60 features (every tenth with a comment of 8 to 20 KB, on
// overflow pages), 60 picture links (long paths, so that the links' root is
// an interior page), 60 notes and 60 eyepiece combinations, written last.
// Each of the user's rows carries a marker in a column that no index holds,
// so that the pages holding any part of it are known from their bytes;
// which page is what comes from SQLite's own dbstat table.
class UserRowsCopy : public UserCopy {
protected:
    static constexpr int kOwn = 60;
    static constexpr int kPageSize = 4096;
    static constexpr int kCatalogueFeatures = 9 + 200;

    static QString FeatureMarker(int n) { return QStringLiteral("Feature %1 of mine;").arg(n, 4, 10, QLatin1Char('0')); }
    static QString LinkMarker(int n) { return QStringLiteral("/link-%1-of-mine").arg(n, 4, 10, QLatin1Char('0')); }
    static QString NoteMarker(int n) { return QStringLiteral("Note %1 of mine").arg(n, 4, 10, QLatin1Char('0')); }
    static QString EyepieceMarker(int n) { return QStringLiteral("Scope %1 of mine").arg(n, 4, 10, QLatin1Char('0')); }
    static bool IsLong(int n) { return n % 10 == 4; }
    static QString Comment(int n) {
        return IsLong(n) ? FeatureMarker(n).repeated((8000 + 200 * n) / int(FeatureMarker(n).size()))
                         : FeatureMarker(n) + QString(80, u'-');
    }

    void SetUp() override {
        UserCopy::SetUp();
        {
            FeaturesConnection s(shipped);
            ASSERT_TRUE(s.Exec("BEGIN"));
            for (int i = 0; i < 300; ++i)
                ASSERT_TRUE(s.Exec("INSERT INTO RuklChart (name, chart) VALUES (?, ?)",
                                   {QStringLiteral("Crater %1").arg(i), 1 + i % 76}));
            for (int i = 0; i < 200; ++i)
                ASSERT_TRUE(s.Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude,"
                                   " longitude, diameter, comment) VALUES (?, ?, 'Craters', 3, ?, ?, 20, ?)",
                                   {QStringLiteral("Crater %1").arg(i), QStringLiteral("Crater %1").arg(i), i * 0.25,
                                    i * -0.5, ScrambleText(QStringLiteral("A crater of the catalogue."), 32)}));
            const auto digest = CatalogueDigest(s);
            ASSERT_TRUE(digest && WriteCatalogueStamp(s, *digest) && s.Exec("COMMIT"));
        }
        path = PrepareUserFeaturesDatabase(shipped, data.path()).Path;
        {
            FeaturesConnection c(path);
            ASSERT_EQ(Count(c, "PRAGMA page_size"), kPageSize);
            AddOwnRows(c);
        }
        Describe();
    }

    static void AddOwnRows(FeaturesConnection& c) {
        ASSERT_TRUE(c.Exec("BEGIN"));
        for (int n = 0; n < kOwn; ++n)
            ASSERT_TRUE(c.Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude, longitude,"
                               " diameter, comment) VALUES (?, ?, 'Lunar Property', 21, ?, ?, 3, ?)",
                               {QStringLiteral("My Hill %1").arg(n), QStringLiteral("My Hill %1").arg(n), n * 0.5,
                                -n * 0.25, Comment(n)}));
        for (int n = 0; n < kOwn; ++n) {
            ASSERT_TRUE(c.Exec("INSERT INTO images (path, featurename, featuretype) VALUES (?, 'Copernicus', 'Craters')",
                               {QStringLiteral("/home/me/Pictures/Moon/%1").arg(QString(100, u'p')) + LinkMarker(n)}));
            ASSERT_TRUE(c.Exec("INSERT INTO usernotes (JD, title, notes, featurename, featuretype)"
                               " VALUES (?, ?, 'Seen well', 'Tycho', 'Craters')",
                               {2460000.5 + n, NoteMarker(n)}));
        }
        for (int n = 0; n < kOwn; ++n)
            ASSERT_TRUE(c.Exec("INSERT INTO Eyepieces (telescope, eyepiece, telescopefl, eyepiecefl, eyepieceappfov,"
                               " power, fov) VALUES (?, ?, ?, 200, 60, 500, 720)",
                               {EyepieceMarker(n), QStringLiteral("Mine 20 %1").arg(QString(80, u'e')), 10000 + n}));
        ASSERT_TRUE(c.Exec("COMMIT"));
    }

    // The copy's rows and pages as they are now.
    void Describe() {
        FeaturesConnection c(path);
        own.clear();
        for (const char* sql :
             {"SELECT 'F', id, name, latitude, longitude, comment FROM features WHERE featuretypeidx = 21",
              "SELECT 'I', rowid, path, featurename, featuretype FROM images",
              "SELECT 'N', id, JD, title, notes, featurename, featuretype FROM usernotes",
              "SELECT 'E', id, telescope, eyepiece, telescopefl, eyepiecefl, eyepieceappfov, power, fov FROM Eyepieces"}) {
            auto q = c.Run(QString::fromLatin1(sql));
            ASSERT_TRUE(q);
            while (q->next()) {
                QVariantList row;
                for (int i = 2; i < q->record().count(); ++i) row << q->value(i);
                own[q->value(0).toString()][q->value(1).toLongLong()] = row;
            }
        }
        pages.clear();
        auto q = c.Run("SELECT pageno, name, pagetype, path FROM dbstat ORDER BY pageno");
        ASSERT_TRUE(q);
        while (q->next())
            pages[q->value(0).toInt()] = {q->value(1).toString(), q->value(2).toString(), q->value(3).toString()};
        intact = FileBytes(path);
    }

    QByteArray Page(const QByteArray& bytes, int page) const { return bytes.mid(qsizetype(page - 1) * kPageSize, kPageSize); }

    // The first page of this table (and kind and path, when given).
    int Find(const QString& table, const QString& type = {}, const QString& treePath = {}) const {
        for (const auto& [page, p] : pages)
            if (p.table == table && (type.isEmpty() || p.type == type) && (treePath.isEmpty() || p.path == treePath))
                return page;
        return 0;
    }

    // The ids of the user's rows of each table ("F", "I", "N", "E") with any
    // part on one of these pages of `bytes`, by the markers in their bytes.
    std::map<QString, std::set<qint64>> On(const QByteArray& bytes, const std::set<int>& damaged) const {
        std::map<QString, std::set<qint64>> out;
        for (const int page : damaged)
            for (int n = 0; n < kOwn; ++n) {
                const QByteArray p = Page(bytes, page);
                if (p.contains(FeatureMarker(n).toUtf8())) out["F"].insert(IdOf("F", 3, FeatureMarker(n)));
                if (p.contains(LinkMarker(n).toUtf8())) out["I"].insert(IdOf("I", 0, LinkMarker(n)));
                if (p.contains(NoteMarker(n).toUtf8())) out["N"].insert(IdOf("N", 1, NoteMarker(n)));
                if (p.contains(EyepieceMarker(n).toUtf8())) out["E"].insert(IdOf("E", 0, EyepieceMarker(n)));
            }
        return out;
    }
    qint64 IdOf(const QString& table, int field, const QString& marker) const {
        for (const auto& [id, row] : own.at(table))
            if (row[field].toString().contains(marker)) return id;
        return 0;
    }

    // A start with `bytes` as the user's copy: the copy is kept as it is,
    // and the fresh one holds the user's rows of each table but those
    // `lost`, each as it was, and nothing else the user did not write; the
    // notice counts them, and says that part of the copy could not be read
    // when `told`.
    void ExpectKept(const QByteArray& bytes, std::map<QString, std::set<qint64>> lost, bool told) {
        QTemporaryDir folder;
        const QString copy = UserFeaturesDatabasePath(folder.path());
        WriteBytes(copy, bytes);
        const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, folder.path(), kStart);
        ASSERT_TRUE(r.Ok) << r.Error.message.toStdString();
        EXPECT_EQ(FileBytes(r.SetAsidePath), bytes);
        FeaturesConnection c(copy);
        EXPECT_EQ(Value(c, "PRAGMA quick_check").toString(), "ok");
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE featuretypeidx <> 21"), kCatalogueFeatures);
        const std::pair<const char*, const char*> tables[] = {
            {"F", "SELECT id, name, latitude, longitude, comment FROM features WHERE featuretypeidx = 21"},
            {"I", "SELECT rowid, path, featurename, featuretype FROM images"},
            {"N", "SELECT id, JD, title, notes, featurename, featuretype FROM usernotes"},
            {"E", "SELECT id, telescope, eyepiece, telescopefl, eyepiecefl, eyepieceappfov, power, fov FROM Eyepieces"},
        };
        std::map<QString, int> kept;
        for (const auto& [table, sql] : tables) {
            SCOPED_TRACE(table);
            auto q = c.Run(QString::fromLatin1(sql));
            ASSERT_TRUE(q);
            std::set<qint64> got;
            while (q->next()) {
                QVariantList row;
                for (int i = 1; i < q->record().count(); ++i) row << q->value(i);
                // Picture links have no id of their own: matched by their values.
                qint64 id = q->value(0).toLongLong();
                if (QString::fromLatin1(table) == "I")
                    for (const auto& [ownId, ownRow] : own.at(table))
                        if (ownRow == row) id = ownId;
                const auto mine = own.at(table).find(id);
                if (mine == own.at(table).end() || mine->second != row) {
                    ADD_FAILURE() << "a row the user did not write: "
                                  << QVariant(row).toStringList().join("|").left(200).toStdString();
                    continue;
                }
                got.insert(id);
            }
            std::set<qint64> want;
            for (const auto& [id, row] : own.at(table))
                if (!lost[table].count(id)) want.insert(id);
            EXPECT_EQ(got, want);
            kept[table] = int(got.size());
        }
        const QString counts = QStringLiteral("your own entries: %1 features, %2 picture links, %3 notes and ")
                                   .arg(kept["F"])
                                   .arg(kept["I"])
                                   .arg(kept["N"]);
        EXPECT_TRUE(r.Notice.contains(counts)) << r.Notice.toStdString();
        EXPECT_EQ(r.Notice.contains(QStringLiteral("could not be read")), told) << r.Notice.toStdString();
        ExpectSoundFromNowOn(shipped, folder.path());
    }

    struct PageRec {
        QString table, type, path;  // dbstat's name, "internal", "leaf" or "overflow", "/" for a root
    };
    QString path;
    QByteArray intact;
    std::map<int, PageRec> pages;
    std::map<QString, std::map<qint64, QVariantList>> own;  // the user's rows of each table by id
};

// A page number that SQLite follows to a wrong page without an error, the
// header's page size wrong, a long comment's last page garbled, the file
// cut short: every row of the user's on an intact page is kept, none the
// user did not write is saved, and the notice says whether anything could
// not be read.
TEST_F(UserRowsCopy, DamageThatSqliteReadsPastKeepsOnlyWhatThePagesHold) {
    const int featuresRoot = Find("features", "internal", "/"), linksRoot = Find("images", "internal", "/");
    ASSERT_TRUE(featuresRoot && linksRoot);
    const auto isTable = [&](quint32 page, const QString& table) {
        return pages.count(int(page)) && pages.at(int(page)).table == table && pages.at(int(page)).type != "overflow";
    };
    const QStringList tables = {"features", "FeatureType", "images", "usernotes", "RuklChart", "Eyepieces",
                                "meteorshowers", "CatalogueStamp", "sqlite_sequence"};
    // The place of a child page number of an interior page (its right
    // child, or its cells' children), and one bit of it flipped so that it
    // lands on a page of `onto`: SQLite reads that page's rows as the
    // table's, and misses the child's, without an error.
    struct Flip {
        qsizetype at = 0;
        quint32 to = 0;
    };
    const auto flip = [&](int page, bool right, const QStringList& onto) {
        const qsizetype start = qsizetype(page - 1) * kPageSize;
        std::vector<qsizetype> children = {start + 8};
        if (!right)
            for (int i = 0; i < ((uchar(intact[start + 3]) << 8) | uchar(intact[start + 4])); ++i)
                children.push_back(start + ((uchar(intact[start + 12 + 2 * i]) << 8) | uchar(intact[start + 13 + 2 * i])));
        for (const qsizetype at : right ? children : std::vector<qsizetype>(children.begin() + 1, children.end()))
            for (int bit = 0; bit < 16; ++bit) {
                const quint32 to = Get32(intact, at) ^ (1u << bit);
                for (const QString& table : onto)
                    if (isTable(to, table) && to != Get32(intact, at)) return Flip{at, to};
            }
        return Flip{};
    };
    const Flip featuresOnFeatures = flip(featuresRoot, false, {"features"});
    QStringList others = tables;
    others.removeAll("features");
    const Flip featuresRightOnOther = flip(featuresRoot, true, others);
    others = tables;
    others.removeAll("images");
    const Flip linksOnOther = flip(linksRoot, false, others);
    ASSERT_TRUE(featuresOnFeatures.to && featuresRightOnOther.to && linksOnOther.to);
    const qsizetype linksRight = qsizetype(linksRoot - 1) * kPageSize + 8;
    // The long comments' last overflow pages.
    std::vector<int> lastOverflow;
    for (const auto& [page, p] : pages)
        if (p.table == "features" && p.type == "overflow" && Get32(intact, qsizetype(page - 1) * kPageSize) == 0)
            lastOverflow.push_back(page);
    ASSERT_GE(lastOverflow.size(), 6u);
    const int lastPage = int(intact.size() / kPageSize);
    ASSERT_EQ(pages.at(lastPage).table, "Eyepieces");
    // The eyepiece combinations' root named in the schema: a leaf of craters.
    QByteArray eyepiecesOnCraters;
    {
        QTemporaryDir folder;
        const QString copy = folder.filePath("copy.dat");
        WriteBytes(copy, intact);
        {
            FeaturesConnection c(copy);
            ASSERT_TRUE(c.Exec("PRAGMA writable_schema = ON"));
            ASSERT_TRUE(c.Exec("UPDATE sqlite_master SET rootpage = ? WHERE name = 'Eyepieces'",
                               {Find("features", "leaf")}));
        }
        eyepiecesOnCraters = FileBytes(copy);
    }
    std::mt19937 random(38);
    const auto garbled = [&](int page) {
        QByteArray b = intact;
        for (int i = 0; i < kPageSize; ++i) b[qsizetype(page - 1) * kPageSize + i] = char(random());
        return b;
    };
    const auto with32 = [&](qsizetype at, quint32 v) {
        QByteArray b = intact;
        Put32(b, at, v);
        return b;
    };
    const auto with16 = [&](qsizetype at, int v) {
        QByteArray b = intact;
        Put16(b, at, v);
        return b;
    };
    struct Case {
        std::string name;
        QByteArray bytes;
        std::set<int> damaged;  // pages whose rows are lost
        bool told;
    };
    std::vector<Case> cases = {
        {"a child of the features' root one bit off, on features",
         with32(featuresOnFeatures.at, featuresOnFeatures.to), {}, true},
        {"the features' root right child one bit off, on " + pages.at(int(featuresRightOnOther.to)).table.toStdString(),
         with32(featuresRightOnOther.at, featuresRightOnOther.to), {}, true},
        {"a child of the links' root one bit off, on " + pages.at(int(linksOnOther.to)).table.toStdString(),
         with32(linksOnOther.at, linksOnOther.to), {}, true},
        {"the links' root right child on atlas-chart rows", with32(linksRight, quint32(Find("RuklChart", "leaf"))), {}, true},
        {"the eyepieces' root on a leaf of craters", eyepiecesOnCraters, {}, true},
        {"the header's page size 1024", with16(16, 1024), {}, false},
        {"the header's page size 16384", with16(16, 16384), {}, false},
        {"cut in the middle of its last page", intact.left(intact.size() - kPageSize / 2), {lastPage}, true},
    };
    for (const int page : {lastOverflow.front(), lastOverflow.back()})
        cases.push_back({"a long comment's last page garbled (" + std::to_string(page) + ")", garbled(page), {page}, true});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ExpectKept(k.bytes, On(intact, k.damaged), k.told);
    }
}

// Rows the user deleted on a SQLite that leaves deleted content in place
// (the upstream default): with page 1 lost, the header no longer says where
// the freelist is, and none of the 250 deleted features comes back.
TEST_F(UserRowsCopy, RowsDeletedNeverComeBackWhenPageOneIsLost) {
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("BEGIN"));
        for (int n = kOwn; n < 300; ++n)
            ASSERT_TRUE(c.Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, comment)"
                               " VALUES (?, ?, 'Lunar Property', 21, ?)",
                               {QStringLiteral("My Hill %1").arg(n), QStringLiteral("My Hill %1").arg(n), Comment(n)}));
        ASSERT_TRUE(c.Exec("COMMIT"));
        ASSERT_TRUE(c.Exec("PRAGMA secure_delete = OFF"));
        ASSERT_TRUE(c.Exec("DELETE FROM features WHERE featuretypeidx = 21 AND (id - (SELECT MIN(id) FROM features"
                           " WHERE featuretypeidx = 21)) % 6 <> 0"));
        ASSERT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE featuretypeidx = 21"), 50);
        ASSERT_GT(Count(c, "PRAGMA freelist_count"), 10);
    }
    Describe();
    int deletedThere = 0;
    for (int n = 0; n < 300; ++n) deletedThere += n % 6 != 0 && intact.contains(FeatureMarker(n).toUtf8());
    ASSERT_GT(deletedThere, 150);  // most deleted rows are still in the file
    QByteArray bytes = intact;
    bytes.replace(0, kPageSize, QByteArray(kPageSize, '\0'));
    ExpectKept(bytes, {}, true);
}

// A copy whose pages keep 32 bytes at their end (SQLite's room for a
// checksum or a cipher's nonce): with page 1 lost, the reserved bytes are
// found from the pages, and the features whose comments run over overflow
// pages are kept with the rest.
TEST_F(UserRowsCopy, ReservedBytesAreFoundWhenPageOneIsLost) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        int reserve = 32;
        EXPECT_EQ(sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    Describe();
    ASSERT_EQ(int(uchar(intact[20])), 32);
    QByteArray bytes = intact;
    bytes.replace(0, kPageSize, QByteArray(kPageSize, '\0'));
    ExpectKept(bytes, {}, true);
}

// A copy switched to WAL mode by another program that holds it open, its
// last changes only in its log, and a page of the catalogue damaged: the
// rows of the log are kept, the log and its index go with the kept file
// (which reads with them as the copy did), never to the fresh copy, and the
// next start finds the fresh copy sound with every row.
TEST_F(UserRowsCopy, ACopyInWalModeHeldOpenKeepsItsLogWithIt) {
    auto other = std::make_unique<FeaturesConnection>(path);
    ASSERT_EQ(Value(*other, "PRAGMA journal_mode = WAL").toString(), "wal");
    ASSERT_TRUE(other->Exec("PRAGMA wal_autocheckpoint = 0"));
    ASSERT_TRUE(other->Exec("UPDATE usernotes SET notes = 'Seen again' WHERE id % 2 = 0"));
    ASSERT_TRUE(other->Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, comment)"
                            " VALUES ('Late Hill', 'Late Hill', 'Lunar Property', 21, 'Written last')"));
    Describe();
    const QByteArray log = FileBytes(path + "-wal");
    ASSERT_GT(log.size(), 32);
    // A leaf of catalogue craters garbled in the file itself.
    int craters = 0;
    for (const auto& [page, p] : pages)
        if (!craters && p.table == "features" && p.type == "leaf" && Page(intact, page).contains("Crater 10"))
            craters = page;
    ASSERT_GT(craters, 0);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(qint64(craters - 1) * kPageSize));
        ASSERT_EQ(f.write(QByteArray(kPageSize, char(0xA5))), kPageSize);
    }
    const QByteArray damaged = FileBytes(path);

    const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path(), kStart);
    ASSERT_TRUE(r.Ok) << r.Error.message.toStdString();
    EXPECT_EQ(FileBytes(r.SetAsidePath), damaged);
    EXPECT_EQ(FileBytes(r.SetAsidePath + "-wal"), log);
    EXPECT_TRUE(QFile::exists(r.SetAsidePath + "-shm"));
    EXPECT_FALSE(QFile::exists(path + "-wal"));
    EXPECT_FALSE(QFile::exists(path + "-shm"));
    {
        FeaturesConnection kept(r.SetAsidePath, FeaturesAccess::ReadOnly);
        EXPECT_EQ(Count(kept, "SELECT COUNT(*) FROM features WHERE featuretypeidx = 21"), kOwn + 1);
        EXPECT_EQ(Count(kept, "SELECT COUNT(*) FROM usernotes WHERE notes = 'Seen again'"), kOwn / 2);
    }
    // `added` features of the user's since.
    const auto expectAll = [&](int added) {
        FeaturesConnection c(path);
        EXPECT_EQ(Value(c, "PRAGMA quick_check").toString(), "ok");
        EXPECT_EQ(Value(c, "PRAGMA journal_mode").toString(), "delete");
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE featuretypeidx = 21"), kOwn + 1 + added);
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM features WHERE comment = 'Written last'"), 1);
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM usernotes WHERE notes = 'Seen again'"), kOwn / 2);
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM images"), kOwn);
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM Eyepieces"), kOwn + 2);
    };
    expectAll(0);
    // The other program goes on with the old copy, then ends.
    EXPECT_TRUE(other->Exec("INSERT INTO usernotes (title) VALUES ('After the repair')"));
    other.reset();
    EXPECT_FALSE(QFile::exists(path + "-wal"));
    ExpectSoundFromNowOn(shipped, data.path());  // and adds a feature
    expectAll(1);
}

TEST_F(UserCopy, WhatTheUserDeletesIsOverwritten) {
    const QString path = PrepareUserFeaturesDatabase(shipped, data.path()).Path;
    {
        FeaturesConnection c(path);
        EXPECT_EQ(Count(c, "PRAGMA secure_delete"), 1);
        ASSERT_TRUE(c.Exec("INSERT INTO usernotes (title, notes) VALUES ('Gone', ?)",
                           {QStringLiteral("A note deleted at once. ").repeated(50)}));
        ASSERT_TRUE(c.Exec("DELETE FROM usernotes WHERE title = 'Gone'"));
    }
    EXPECT_FALSE(FileBytes(path).contains("A note deleted at once."));
}

// ---- copies left half made -----------------------------------------------------------

TEST_F(UserCopy, HalfMadeCopiesOfProgramsThatAreGoneAreRemovedAtEveryStart) {
    const QString path = PrepareUserFeaturesDatabase(shipped, data.path()).Path;
    const QByteArray before = FileBytes(path);
    // A program that has ended, and one that runs (this one).
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(ended.waitForStarted(orbtest::kLongWaitMs));
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(orbtest::kLongWaitMs));
    const qint64 running = QCoreApplication::applicationPid();
    const QStringList goneFiles = {path + QStringLiteral(".part-%1").arg(gone),
                                   path + QStringLiteral(".part-%1-journal").arg(gone)};
    const QStringList keptFiles = {path + QStringLiteral(".part-%1").arg(running),
                                   path + QStringLiteral(".part-%1-journal").arg(running),
                                   path + QStringLiteral(".part-notanumber"), path + QStringLiteral(".lock")};
    for (const QString& f : goneFiles + keptFiles) WriteBytes(f, QByteArray(4096, 'p'));

    // A sound copy: nothing else happens at this start.
    const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path(), kStart);
    ASSERT_TRUE(r.Ok) << r.Error.message.toStdString();
    EXPECT_FALSE(r.Created);
    EXPECT_TRUE(r.Notice.isEmpty());
    EXPECT_EQ(FileBytes(path), before);
    for (const QString& f : goneFiles) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    for (const QString& f : keptFiles) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
}

}  // namespace
