#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path() const { return dir.path() + "/Orbelline/settings.ini"; }
    void WriteFile(const QByteArray& bytes) {
        QDir().mkpath(dir.path() + "/Orbelline");
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray FileBytes() {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(SettingsStoreTest, DefaultPathFollowsXdgConfigHome) {
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_EQ(SettingsStore::DefaultFilePath(), dir.path() + "/Orbelline/settings.ini");
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(SettingsStore::DefaultFilePath(), QDir::homePath() + "/.config/Orbelline/settings.ini");
    qputenv("XDG_CONFIG_HOME", old);
}

TEST_F(SettingsStoreTest, NamesMatchWithoutRegardToCaseAndKeepFirstSpelling) {
    SettingsStore store(Path());
    SettingsKey key(store);
    ASSERT_TRUE(key.OpenKey("HKEY_ORBEL_LINE", true));
    EXPECT_TRUE(key.WriteString("UseExtendeddata", "False"));
    EXPECT_TRUE(key.ValueExists("USEEXTENDEDDATA"));
    EXPECT_EQ(key.ReadString("UseExtendedData"), "False");
    EXPECT_TRUE(key.WriteString("UseExtendedData", "True"));
    EXPECT_EQ(key.GetValueNames(), QStringList{"UseExtendeddata"});
    EXPECT_EQ(key.ReadString("useextendeddata"), "True");

    SettingsKey other(store);
    EXPECT_TRUE(other.OpenKey("hkey_orbel_line", false));
    EXPECT_EQ(other.ReadString("UseExtendedData"), "True");
    EXPECT_EQ(other.ReadString("Missing"), "");
    EXPECT_FALSE(other.ValueExists("Missing"));
}

TEST_F(SettingsStoreTest, OpenWithoutCreateOfMissingKeyFailsAndWritesNothing) {
    SettingsStore store(Path());
    SettingsKey key(store);
    EXPECT_FALSE(key.OpenKey("HKEY_ORBEL_LINE", false));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.WriteString("Main", "10,20"));
    EXPECT_FALSE(store.KeyExists("HKEY_ORBEL_LINE"));
    EXPECT_FALSE(QFile::exists(Path()));

    // A failed open keeps the key that was open before.
    ASSERT_TRUE(key.OpenKey("\\Software\\Hollowmere\\User", true));
    EXPECT_FALSE(key.OpenKey("\\Software\\Nothing", false));
    EXPECT_EQ(key.CurrentPath(), "Software\\Hollowmere\\User");
}

TEST_F(SettingsStoreTest, RelativeAndAbsolutePaths) {
    SettingsStore store(Path());
    SettingsKey key(store);
    ASSERT_TRUE(key.OpenKey("Software\\Hollowmere\\User\\", true));
    ASSERT_TRUE(key.OpenKey("Home Location", true));  // below the open key
    EXPECT_EQ(key.CurrentPath(), "Software\\Hollowmere\\User\\Home Location");
    EXPECT_TRUE(key.WriteString("Timezone", "24"));
    EXPECT_TRUE(key.OpenKey("\\Software\\Hollowmere", false));  // absolute
    EXPECT_EQ(key.GetKeyNames(), QStringList{"User"});
    EXPECT_EQ(store.ReadValue("SOFTWARE\\hollowmere\\user\\home location", "TimeZone"), "24");
}

TEST_F(SettingsStoreTest, SubkeysListAlphabeticallyAndDeleteIsRecursive) {
    SettingsStore store(Path());
    SettingsKey key(store);
    ASSERT_TRUE(key.OpenKey("Software\\Hollowmere\\User", true));
    for (const char* name : {"zeta", "Alpha", "beta"}) {
        SettingsKey place(store);
        ASSERT_TRUE(place.OpenKey(QString("Software\\Hollowmere\\User\\") + name, true));
        place.WriteString("DST", "False");
    }
    EXPECT_EQ(key.GetKeyNames(), (QStringList{"Alpha", "beta", "zeta"}));

    EXPECT_TRUE(key.DeleteKey("BETA"));
    EXPECT_FALSE(key.DeleteKey("beta"));
    EXPECT_EQ(key.GetKeyNames(), (QStringList{"Alpha", "zeta"}));

    EXPECT_TRUE(store.DeleteKey("Software\\Hollowmere"));
    EXPECT_FALSE(store.KeyExists("Software\\Hollowmere\\User\\Alpha"));
    EXPECT_TRUE(store.KeyExists("Software"));
    EXPECT_TRUE(store.SubKeyNames("Software").isEmpty());

    SettingsStore reread(Path());
    EXPECT_FALSE(reread.KeyExists("Software\\Hollowmere"));
    EXPECT_TRUE(reread.KeyExists("Software"));  // an empty key is kept
}

TEST_F(SettingsStoreTest, AwkwardTextsSurviveTheFile) {
    const QString texts[] = {
        "", " leading and trailing ", "a=b;c#d[e]", "100%", "line\nbreak\r\ttab", "C:\\path\\x",
        QString::fromUtf8("Mare Crisium \xC3\xA9\xE2\x80\x94\xF0\x9F\x8C\x95"), "65,535",
    };
    {
        SettingsStore store(Path());
        SettingsKey key(store);
        ASSERT_TRUE(key.OpenKey("K", true));
        int i = 0;
        for (const QString& t : texts) {
            ASSERT_TRUE(key.WriteString(QString("v%1").arg(i), t));
            ASSERT_TRUE(key.WriteString(t.isEmpty() ? QString("empty") : t, "name"));
            ++i;
        }
        ASSERT_TRUE(key.OpenKey("\\Odd [key] = ; name\\ spaced ", true));
        key.WriteString("x", "1");
    }
    SettingsStore reread(Path());
    SettingsKey key(reread);
    ASSERT_TRUE(key.OpenKey("K", false));
    int i = 0;
    for (const QString& t : texts) {
        EXPECT_EQ(key.ReadString(QString("v%1").arg(i)), t) << "value " << i;
        EXPECT_EQ(key.ReadString(t.isEmpty() ? QString("empty") : t), "name") << "name " << i;
        ++i;
    }
    EXPECT_EQ(reread.ReadValue("Odd [key] = ; name\\ spaced ", "x"), "1");
    // Plain values stay readable in the file.
    EXPECT_TRUE(FileBytes().contains("v7=65,535\n"));
    EXPECT_TRUE(FileBytes().contains("[K]\n"));
}

TEST_F(SettingsStoreTest, DamagedFilesLoadWhatTheyCan) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QString expectVersion;  // "" = key missing or value missing
        bool expectKey;
    };
    const Case cases[] = {
        {"empty file", "", "", false},
        {"binary garbage", QByteArray("\x00\xff\xfe[\x01\x02]\n==\n\x80\x81", 14), "", false},
        {"truncated in the middle of a value",
         "[HKEY_ORBEL_LINE]\nVersion=V3.00\nTimeZo", "V3.00", true},
        {"truncated header", "[HKEY_ORBEL_LINE]\nVersion=V2.63\n[Software\\Holl", "V2.63", true},
        {"values before any section are ignored", "Version=V1\n[HKEY_ORBEL_LINE]\n", "", true},
        {"hand edit with spaces, CRLF and comments",
         "  ; comment\r\n # other\r\n[ HKEY_ORBEL_LINE ]\r\n  Version =  V3.00  \r\nno equals sign\r\n", "V3.00",
         true},
        {"bad escapes are kept literally", "[HKEY_ORBEL_LINE]\nVersion=%G1%4", "%G1%4", true},
        {"empty section name", "[]\nVersion=V3.00\n[\\\\]\nVersion=V3.00\n", "", false},
    };
    for (const Case& c : cases) {
        WriteFile(c.bytes);
        SettingsStore store(Path());
        EXPECT_EQ(store.KeyExists("HKEY_ORBEL_LINE"), c.expectKey) << c.what;
        EXPECT_EQ(store.ReadValue("HKEY_ORBEL_LINE", "Version"), c.expectVersion) << c.what;
        // Writing afterwards gives a clean file again.
        ASSERT_TRUE(store.CreateKey("HKEY_ORBEL_LINE")) << c.what;
        ASSERT_TRUE(store.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.00")) << c.what;
        SettingsStore reread(Path());
        EXPECT_EQ(reread.ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.00") << c.what;
    }
}

TEST_F(SettingsStoreTest, AbsurdlyDeepKeysInAnEditedFileDoNotCrash) {
    // A key path hundreds of thousands of names deep: reading, writing back
    // and releasing the tree must not exhaust the stack.
    QByteArray deep = "[";
    for (int i = 0; i < 300000; ++i) deep += "k\\";
    deep += "]\nX=1\n[HKEY_ORBEL_LINE]\nVersion=V3.00\n";
    WriteFile(deep);
    {
        SettingsStore store(Path());
        EXPECT_EQ(store.ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.00");
        EXPECT_TRUE(store.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.01"));
    }
    SettingsStore reread(Path());
    EXPECT_EQ(reread.ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.01");
}

TEST_F(SettingsStoreTest, UnreadableOrUnwritableLocationDoesNotCrash) {
    // The settings path is a folder: nothing loads and saving fails, but the
    // values written stay in memory for the run.
    QDir().mkpath(Path());
    SettingsStore store(Path());
    EXPECT_FALSE(store.KeyExists("HKEY_ORBEL_LINE"));
    EXPECT_TRUE(store.CreateKey("HKEY_ORBEL_LINE"));
    EXPECT_FALSE(store.LastSaveOk());
    EXPECT_FALSE(store.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.00"));
    EXPECT_EQ(store.ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.00");
}

TEST_F(SettingsStoreTest, SavesReplaceTheFileWholeAndDeferSavesOnce) {
    SettingsStore store(Path());
    {
        SettingsStore::DeferSave hold(store);
        store.CreateKey("HKEY_ORBEL_LINE");
        store.WriteValue("HKEY_ORBEL_LINE", "A", "1");
        EXPECT_FALSE(QFile::exists(Path()));  // nothing on disk yet
        {
            SettingsStore::DeferSave inner(store);
            store.WriteValue("HKEY_ORBEL_LINE", "B", "2");
        }
        EXPECT_FALSE(QFile::exists(Path()));
    }
    EXPECT_TRUE(QFile::exists(Path()));
    EXPECT_EQ(FileBytes(), store.ToText().toUtf8());
    // No temporary files are left beside the settings file.
    EXPECT_EQ(QDir(dir.path() + "/Orbelline").entryList(QDir::Files), QStringList{"settings.ini"});

    SettingsStore reread(Path());
    EXPECT_EQ(reread.ReadValue("HKEY_ORBEL_LINE", "b"), "2");
}

}  // namespace
