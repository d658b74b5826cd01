#include "FeaturesUserCopy.h"

#include "Database.h"
#include "orb_features_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    // Damaged: the shipped file serves, the user's file is not touched.
    const QString path = data.filePath("FeaturesData.dat");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QByteArray before = FileHash(path);
    UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path());
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Path, shipped);
    EXPECT_TRUE(r.Error.message.contains(path)) << r.Error.message.toStdString();
    EXPECT_EQ(FileHash(path), before);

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

}  // namespace
