#include "SettingsStore.h"

#include "orb_test_env.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "orb_file_size_limit.h"
#include "orb_qt_events.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The lock of another running copy's save, as that copy takes it: flock()
// on the lock file, which the holder removes before letting go.
class OtherCopysLock {
public:
    explicit OtherCopysLock(const QString& path) : path_(QFile::encodeName(path)) {
        fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~OtherCopysLock() {
        if (fd_ < 0) return;
        ::unlink(path_.constData());
        ::close(fd_);
    }
    bool Held() const { return held_; }

private:
    QByteArray path_;
    int fd_ = -1;
    bool held_ = false;
};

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
    {
        const orbtest::ScopedEnv config("XDG_CONFIG_HOME", dir.path().toUtf8().constData());
        EXPECT_EQ(SettingsStore::DefaultFilePath(), dir.path() + "/Orbelline/settings.ini");
    }
    const orbtest::ScopedEnv empty("XDG_CONFIG_HOME", "");
    EXPECT_EQ(SettingsStore::DefaultFilePath(), QDir::homePath() + "/.config/Orbelline/settings.ini");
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

// ---- limits: whatever a save writes loads back whole -------------------------

// A settings file of saved places in the store's own form, with `places`
// places, each with four values and, when noteBytes > 0, a note of that
// many bytes.
QByteArray PlacesFile(int places, int first = 0, int noteBytes = 0) {
    QByteArray out = "; Orbelline Pro settings\n[HKEY_ORBEL_LINE]\nVersion=V3.00\n";
    const QByteArray note = noteBytes > 0 ? "Note=" + QByteArray(noteBytes, 'n') + "\n" : QByteArray();
    for (int i = first; i < first + places; ++i) {
        out += "[Software\\Hollowmere\\User\\Place " + QByteArray::number(i) + "]\n";
        out += "Latitude=" + QByteArray::number(100000 + i % 900000) + " North\n";
        out += "Longitude=" + QByteArray::number(1000000 + i) + " West\nTimezone=24\nDST=False\n" + note;
    }
    return out;
}

TEST_F(SettingsStoreTest, FilesNearTheSizeLimitSurviveLoadSaveLoad) {
    // One file just under the limit, one just over it: the first loads whole,
    // the second loses only its tail (with a warning); either way what a
    // save writes is within the limit and loads back exactly.
    // Places with long notes keep the number of entries (and the test's
    // time) small; the limit is on bytes.
    constexpr int kNote = 2000;
    const int placeBytes = int(PlacesFile(1, 100000, kNote).size() - PlacesFile(0).size());
    const int fitting = int((kSettingsMaxFileBytes - PlacesFile(0).size()) / placeBytes);
    struct Case {
        const char* what;
        int places;
        bool warned;
    };
    for (const Case& c : {Case{"just under the limit", fitting - 1, false}, Case{"just over the limit", fitting + 2, true}}) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = PlacesFile(c.places, 100000, kNote);  // fixed-width numbers: every place the same size
        ASSERT_EQ(bytes.size() > kSettingsMaxFileBytes, c.warned);
        WriteFile(bytes);
        {
            SettingsStore store(Path());
            EXPECT_EQ(store.LoadWarning().isEmpty(), !c.warned) << store.LoadWarning().toStdString();
            const QStringList places = store.SubKeyNames("Software\\Hollowmere\\User");
            if (c.warned) {
                EXPECT_LT(places.size(), c.places);
                EXPECT_GE(places.size(), c.places - 3);
            } else {
                EXPECT_EQ(places.size(), c.places);
            }
            EXPECT_EQ(store.ReadValue("Software\\Hollowmere\\User\\Place 100007", "Longitude"), "1100007 West");
            // A save: only what loaded goes back, and it fits. (A change
            // that would make the file larger than the limit is not saved.)
            ASSERT_TRUE(store.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.01"));
        }
        const QByteArray saved = FileBytes();
        EXPECT_LE(saved.size(), kSettingsMaxFileBytes);
        // Loaded again and saved again, it is the same file.
        SettingsStore reread(Path());
        EXPECT_TRUE(reread.LoadWarning().isEmpty()) << reread.LoadWarning().toStdString();
        ASSERT_TRUE(reread.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.01"));
        EXPECT_TRUE(FileBytes() == saved);
    }
}

TEST_F(SettingsStoreTest, KeysNearTheDepthLimitSurviveLoadSaveLoad) {
    // A path of long names as deep as allowed, and one level deeper. The
    // deeper one is left out with a warning; the saved form holds the kept
    // key's path once, not once per level.
    auto path = [](int depth) {
        QByteArray p;
        for (int i = 0; i < depth; ++i) p += (i ? "\\" : "") + QByteArray(2000, char('a' + i % 26));
        return p;
    };
    const QByteArray kept = path(kSettingsMaxKeyDepth);
    const QByteArray deeper = path(kSettingsMaxKeyDepth + 1);
    WriteFile("[" + kept + "]\nX=1\n[" + deeper + "]\nY=2\n[HKEY_ORBEL_LINE]\nVersion=V3.00\n");
    QString first;
    {
        SettingsStore store(Path());
        EXPECT_TRUE(store.LoadWarning().contains("nested deeper than 32 levels")) << store.LoadWarning().toStdString();
        EXPECT_EQ(store.ReadValue(QString::fromLatin1(kept), "X"), "1");
        EXPECT_FALSE(store.KeyExists(QString::fromLatin1(deeper)));
        EXPECT_FALSE(store.CreateKey(QString::fromLatin1(deeper)));
        ASSERT_TRUE(store.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.01"));  // a change: the store saves
        first = store.ToText();
    }
    EXPECT_LT(FileBytes().size(), 2 * kept.size());
    SettingsStore reread(Path());
    EXPECT_TRUE(reread.LoadWarning().isEmpty());
    EXPECT_EQ(reread.ToText(), first);
    EXPECT_EQ(reread.ReadValue(QString::fromLatin1(kept), "X"), "1");
}

TEST_F(SettingsStoreTest, EscapedFormIsCountedAgainstTheLimit) {
    // Raw bytes that the file form escapes grow threefold when saved; the
    // loader counts them at their saved size, so a save still fits.
    QByteArray bytes = "[HKEY_ORBEL_LINE]\nVersion=V3.00\n[K]\n";
    const QByteArray raw(1 << 20, '\x01');  // a control byte: saved as %01
    for (int i = 0; i < int(kSettingsMaxFileBytes / raw.size() / 2); ++i)
        bytes += "v" + QByteArray::number(i) + "=" + raw + "\n";
    WriteFile(bytes);
    QString first;
    {
        SettingsStore store(Path());
        EXPECT_FALSE(store.LoadWarning().isEmpty());
        EXPECT_GT(store.ValueNames("K").size(), 3);
        EXPECT_LT(store.ValueNames("K").size(), int(kSettingsMaxFileBytes / raw.size() / 2));
        ASSERT_TRUE(store.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.01"));  // a change: the store saves
        first = store.ToText();
    }
    EXPECT_LE(FileBytes().size(), kSettingsMaxFileBytes);
    SettingsStore reread(Path());
    EXPECT_EQ(reread.ToText(), first);
}

TEST_F(SettingsStoreTest, TensOfThousandsOfPlacesLoadAndListInOrder) {
    WriteFile(PlacesFile(40000));
    SettingsStore store(Path());
    const QStringList places = store.SubKeyNames("software\\HOLLOWMERE\\user");
    ASSERT_EQ(places.size(), 40000);
    EXPECT_EQ(places.first(), "Place 0");
    EXPECT_EQ(places[1], "Place 1");
    EXPECT_EQ(places[2], "Place 10");  // case-insensitive alphabetical order
    EXPECT_EQ(store.ReadValue("Software\\Hollowmere\\User\\place 39999", "dst"), "False");
    EXPECT_TRUE(store.DeleteKey("Software\\Hollowmere\\User\\Place 20000"));
    EXPECT_EQ(store.SubKeyNames("Software\\Hollowmere\\User").size(), 39999);
}

// ---- a file that cannot be read is never written over --------------------------

TEST_F(SettingsStoreTest, UnreadableFileIsToldAndNeverOverwritten) {
    struct Case {
        const char* what;
        bool asFolder;
    };
    for (const Case& c : {Case{"a folder at the settings path", true}, Case{"a file without read permission", false}}) {
        SCOPED_TRACE(c.what);
        if (!c.asFolder && geteuid() == 0) continue;  // permissions do not stop the superuser
        QDir(dir.path() + "/Orbelline").removeRecursively();
        if (c.asFolder) {
            ASSERT_TRUE(QDir().mkpath(Path()));
        } else {
            WriteFile("[HKEY_ORBEL_LINE]\nVersion=V3.00\nLatDeg=51\n");
            ASSERT_TRUE(QFile::setPermissions(Path(), QFileDevice::WriteOwner));
        }
        SettingsStore store(Path());
        EXPECT_TRUE(store.FileUnreadable());
        EXPECT_TRUE(store.LoadWarning().contains("could not be read")) << store.LoadWarning().toStdString();
        // Defaults in memory for the run; the file stays as it was.
        EXPECT_TRUE(store.CreateKey("HKEY_ORBEL_LINE"));
        EXPECT_FALSE(store.WriteValue("HKEY_ORBEL_LINE", "LatDeg", "00"));
        EXPECT_EQ(store.ReadValue("HKEY_ORBEL_LINE", "LatDeg"), "00");
        EXPECT_FALSE(store.Flush());
        EXPECT_EQ(QFileInfo(Path()).isDir(), c.asFolder);
        if (!c.asFolder) {
            QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            EXPECT_EQ(FileBytes(), "[HKEY_ORBEL_LINE]\nVersion=V3.00\nLatDeg=51\n");
        }
        EXPECT_FALSE(QFile::exists(Path() + ".new"));
    }
}

// ---- two running copies -----------------------------------------------------------

TEST_F(SettingsStoreTest, TwoRunningCopiesKeepEachOthersChanges) {
    WriteFile("[HKEY_ORBEL_LINE]\nVersion=V3.00\nMain=1,1\nLatDeg=10\nOld=x\n"
              "[Software\\Hollowmere\\User\\Home Location]\nTimezone=24\n");
    SettingsStore first(Path()), second(Path());

    // The first copy adds a place; the second then saves a window position
    // from its older picture of the file.
    SettingsKey place(first);
    ASSERT_TRUE(place.OpenKey("Software\\Hollowmere\\User\\Harbour", true));
    ASSERT_TRUE(place.WriteString("Timezone", "26"));
    ASSERT_TRUE(second.WriteValue("HKEY_ORBEL_LINE", "Main", "300,200"));
    // Both copies change other values, and one removes a value and a place.
    ASSERT_TRUE(first.WriteValue("HKEY_ORBEL_LINE", "LatDeg", "33"));
    ASSERT_TRUE(second.DeleteValue("HKEY_ORBEL_LINE", "Old"));
    ASSERT_TRUE(second.DeleteKey("Software\\Hollowmere\\User\\Home Location"));
    // The same value in both: the later save wins.
    ASSERT_TRUE(first.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.01"));
    ASSERT_TRUE(second.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.02"));

    SettingsStore later(Path());
    EXPECT_EQ(later.ReadValue("Software\\Hollowmere\\User\\Harbour", "Timezone"), "26");
    EXPECT_EQ(later.ReadValue("HKEY_ORBEL_LINE", "Main"), "300,200");
    EXPECT_EQ(later.ReadValue("HKEY_ORBEL_LINE", "LatDeg"), "33");
    EXPECT_FALSE(later.ValueExists("HKEY_ORBEL_LINE", "Old"));
    EXPECT_EQ(later.SubKeyNames("Software\\Hollowmere\\User"), QStringList{"Harbour"});
    EXPECT_EQ(later.ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.02");
    // A copy that saved sees what the other copy had saved before it.
    EXPECT_EQ(second.ReadValue("Software\\Hollowmere\\User\\Harbour", "Timezone"), "26");
    EXPECT_EQ(second.ReadValue("HKEY_ORBEL_LINE", "LatDeg"), "33");
}

TEST_F(SettingsStoreTest, SaveWaitsForAnotherCopysSaveToEnd) {
    SettingsStore store(Path());
    ASSERT_TRUE(store.CreateKey("HKEY_ORBEL_LINE"));
    // Another copy holds the lock for a moment (from another thread, as a
    // second process would).
    std::atomic<bool> locked{false}, ending{false};
    std::thread other([&] {
        OtherCopysLock lock(Path() + ".lock");
        ASSERT_TRUE(lock.Held());
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its save takes a moment
        ending = true;  // the lock goes at the end of the scope, after this
    });
    while (!locked) std::this_thread::yield();
    EXPECT_TRUE(store.WriteValue("HKEY_ORBEL_LINE", "Main", "5,5"));
    EXPECT_TRUE(ending) << "saved while the other copy held the lock";
    other.join();
    EXPECT_EQ(SettingsStore(Path()).ReadValue("HKEY_ORBEL_LINE", "Main"), "5,5");
    EXPECT_FALSE(QFile::exists(Path() + ".lock"));
}

TEST_F(SettingsStoreTest, TemporaryFileOfAKilledSaveGoesAtTheNextStart) {
    WriteFile("[HKEY_ORBEL_LINE]\nVersion=V3.00\n");
    {
        QFile leftover(Path() + ".new");
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("[HKEY_ORBEL_LINE]\nVers");
    }
    {
        // Not while another copy is saving: that file may be its own.
        OtherCopysLock busy(Path() + ".lock");
        ASSERT_TRUE(busy.Held());
        SettingsStore store(Path());
        EXPECT_TRUE(QFile::exists(Path() + ".new"));
    }
    SettingsStore store(Path());
    EXPECT_FALSE(QFile::exists(Path() + ".new"));
    EXPECT_EQ(store.ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.00");
    EXPECT_EQ(QDir(dir.path() + "/Orbelline").entryList(QDir::Files), QStringList{"settings.ini"});
}

// ---- only changes are changes --------------------------------------------------

TEST_F(SettingsStoreTest, WritingWhatAValueHoldsLeavesAnotherCopysChange) {
    // Copy A starts, then copy B; B turns extended data on and saves. A then
    // writes back the value as it read it at its start, beside a change of
    // its own: B's change stays.
    WriteFile("[HKEY_ORBEL_LINE]\nUseExtendeddata=False\nDaylightSavings=False\n");
    SettingsStore a(Path());
    SettingsStore b(Path());
    ASSERT_TRUE(b.WriteValue("HKEY_ORBEL_LINE", "UseExtendedData", "True"));
    {
        SettingsStore::DeferSave batch(a);
        EXPECT_TRUE(a.WriteValue("HKEY_ORBEL_LINE", "UseExtendedData", "False"));
        EXPECT_TRUE(a.WriteValue("HKEY_ORBEL_LINE", "DaylightSavings", "True"));
        EXPECT_TRUE(batch.Commit());
    }
    const SettingsStore later(Path());
    EXPECT_EQ(later.ReadValue("HKEY_ORBEL_LINE", "UseExtendedData"), "True");
    EXPECT_EQ(later.ReadValue("HKEY_ORBEL_LINE", "DaylightSavings"), "True");
    // And a write of an unchanged value alone does not touch the file.
    const QByteArray before = FileBytes();
    const QDateTime modified = QFileInfo(Path()).lastModified();
    EXPECT_TRUE(a.WriteValue("HKEY_ORBEL_LINE", "DaylightSavings", "True"));
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(QFileInfo(Path()).lastModified(), modified);
}

// ---- a save that fails ------------------------------------------------------------

TEST_F(SettingsStoreTest, FailedSaveIsToldKeptAndTriedAgain) {
    // Fixtures that refuse the save for the superuser too.
    struct Case {
        const char* what;
        std::function<QString()> setUp;                // gives the settings path
        const char* why;                               // in LastSaveError()
        SettingsStore::SaveFailureKind kind;           // whether the same save may succeed later
        std::function<void(SettingsStore&)> mend;      // what the user does about it
    };
    const QString blocker = dir.path() + "/config";
    std::optional<orbtest::FileSizeLimit> full;
    const Case cases[] = {
        {"the configuration folder's path runs through a file",
         [&] {
             QFile f(blocker);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             return blocker + "/Orbelline/settings.ini";
         },
         "Not a directory", SettingsStore::SaveFailureKind::Retryable,
         [&](SettingsStore&) { QFile::remove(blocker); }},
        {"a full disk",
         [&] {
             WriteFile("[HKEY_ORBEL_LINE]\nVersion=V3.00\n");
             full.emplace(40);  // the file as it is, not one byte more
             EXPECT_TRUE(full->Ok());
             return Path();
         },
         "File too large", SettingsStore::SaveFailureKind::Retryable,
         [&](SettingsStore&) { full.reset(); }},
        {"a file at the size limit",
         [&] {
             // One long note that leaves less room than the new place needs.
             WriteFile("[HKEY_ORBEL_LINE]\nNote=" + QByteArray(kSettingsMaxFileBytes - 80, 'n') + "\n");
             return Path();
         },
         "more than 16 MB", SettingsStore::SaveFailureKind::Limit,
         [](SettingsStore& store) { EXPECT_TRUE(store.WriteValue("HKEY_ORBEL_LINE", "Note", "short")); }},
    };
    const QString harbour = "Software\\Hollowmere\\User\\Harbour";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.setUp();
        const QByteArray onDisk = QFile::exists(path) ? FileBytes() : QByteArray();
        SettingsStore store(path);
        {
            SettingsStore::DeferSave batch(store);
            EXPECT_TRUE(store.CreateKey(harbour));
            // Inside the block a write cannot know; the block's end does.
            EXPECT_TRUE(store.WriteValue(harbour, "Timezone", "26"));
            EXPECT_FALSE(batch.Commit());
        }
        EXPECT_FALSE(store.Saved());
        EXPECT_FALSE(store.LastSaveOk());
        EXPECT_TRUE(store.LastSaveError().contains(c.why)) << store.LastSaveError().toStdString();
        EXPECT_EQ(store.LastSaveFailure(), c.kind);
        EXPECT_EQ(store.UnsavedKeys(), QStringList{harbour});
        // A write on its own says so at once; the place stays for the run.
        EXPECT_FALSE(store.WriteValue(harbour, "DST", "False"));
        EXPECT_EQ(store.ReadValue(harbour, "Timezone"), "26");
        if (QFile::exists(path)) EXPECT_TRUE(FileBytes() == onDisk);
        EXPECT_FALSE(QFile::exists(path + ".new"));

        // Mended, the next save (at the latest the one at exit) writes all.
        c.mend(store);
        EXPECT_TRUE(store.Flush());
        EXPECT_TRUE(store.Saved());
        EXPECT_TRUE(store.LastSaveError().isEmpty());
        EXPECT_EQ(store.LastSaveFailure(), SettingsStore::SaveFailureKind::None);
        EXPECT_TRUE(store.UnsavedKeys().isEmpty());
        const SettingsStore later(path);
        EXPECT_EQ(later.ReadValue(harbour, "Timezone"), "26");
        EXPECT_EQ(later.ReadValue(harbour, "DST"), "False");
        QDir(dir.path() + "/Orbelline").removeRecursively();
        QDir(blocker).removeRecursively();
    }
}

// ---- the lock --------------------------------------------------------------------

TEST_F(SettingsStoreTest, ALockWhoseHolderIsGoneHoldsNothingUp) {
    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const QString lockPath = Path() + ".lock";
    const Case cases[] = {
        // A copy killed after making the lock file and before writing in it.
        {"an empty lock file", [&] {
             QFile f(lockPath);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
         }},
        {"the lock file of a copy killed while it held the lock", [&] {
             const QByteArray name = QFile::encodeName(lockPath);
             int ready[2];
             ASSERT_EQ(::pipe(ready), 0);
             const pid_t child = ::fork();
             ASSERT_GE(child, 0);
             if (child == 0) {
                 const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0644);
                 const bool held = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
                 const char b = held ? 'y' : 'n';
                 (void)!::write(ready[1], &b, 1);
                 for (;;) ::pause();
             }
             char b = 0;
             EXPECT_EQ(::read(ready[0], &b, 1), 1);
             EXPECT_EQ(b, 'y');
             ::kill(child, SIGKILL);
             ::waitpid(child, nullptr, 0);
             ::close(ready[0]);
             ::close(ready[1]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("[HKEY_ORBEL_LINE]\nVersion=V3.00\n");
        c.leave();
        ASSERT_TRUE(QFile::exists(lockPath));
        SettingsStore store(Path());
        EXPECT_TRUE(store.WriteValue("HKEY_ORBEL_LINE", "Main", "5,5")) << store.LastSaveError().toStdString();
        EXPECT_EQ(SettingsStore(Path()).ReadValue("HKEY_ORBEL_LINE", "Main"), "5,5");
        EXPECT_FALSE(QFile::exists(lockPath));
    }
}

// ---- limits on keys and values -------------------------------------------------------

TEST_F(SettingsStoreTest, KeysAndValuesBeyondTheirLimitsAreLeftOutWithAWarning) {
    // Files far below the byte limit that would each pass a count limit:
    // every line a path of new keys as deep as allowed, and one key with
    // more values than a file may hold.
    QByteArray tail;
    for (int d = 1; d < kSettingsMaxKeyDepth; ++d) tail += "\\a";
    QByteArray deep = "[HKEY_ORBEL_LINE]\nVersion=V3.00\n";
    for (qint64 i = 0; i < kSettingsMaxKeys / kSettingsMaxKeyDepth + 10; ++i)
        deep += "[" + QByteArray::number(i, 36) + tail + "]\n";
    QByteArray values = "[HKEY_ORBEL_LINE]\nVersion=V3.00\n[K]\n";
    for (qint64 i = 0; i < kSettingsMaxValues + 10; ++i) values += QByteArray::number(i, 36) + "=\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* warning;
        std::function<void(SettingsStore&)> pass;  // a change beyond the limit
        const char* refusal;
    };
    const Case cases[] = {
        {"many deep keys under unique names", deep, "would have made more than 65536 keys",
         [&](SettingsStore& store) { store.CreateKey("new" + QString::fromLatin1(tail)); }, "more than 65536 keys"},
        {"many values under one key", values, "beyond the first 262144",
         [](SettingsStore& store) { store.WriteValue("K", "extra", "1"); }, "more than 262144 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.bytes);
        QString saved;
        {
            SettingsStore store(Path());
            EXPECT_TRUE(store.LoadWarning().contains(c.warning)) << store.LoadWarning().toStdString();
            EXPECT_EQ(store.ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.00");
            // What loaded is saved whole; a change that would pass the limit
            // is not saved.
            ASSERT_TRUE(store.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.01"));
            saved = store.ToText();
            c.pass(store);
            EXPECT_FALSE(store.Saved());
            EXPECT_TRUE(store.LastSaveError().contains(c.refusal)) << store.LastSaveError().toStdString();
        }
        SettingsStore reread(Path());
        EXPECT_TRUE(reread.LoadWarning().isEmpty()) << reread.LoadWarning().toStdString();
        EXPECT_EQ(reread.ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.01");
        EXPECT_EQ(reread.ToText(), saved);
    }
}

// ---- symbolic links ---------------------------------------------------------------

// The text a symbolic link holds ("" when path is no link).
QByteArray LinkText(const QString& path) {
    char buf[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
    return n < 0 ? QByteArray() : QByteArray(buf, n);
}

void MakeLink(const QString& text, const QString& at) {
    QDir().mkpath(QFileInfo(at).absolutePath());
    ASSERT_EQ(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

// Settings kept elsewhere and linked in, through one link or a chain of
// them, absolute or relative: every save goes to the file at the end of the
// links, beside it, and leaves every link as it was.
TEST_F(SettingsStoreTest, SavesGoThroughEveryLinkToTheRealFile) {
    struct Link {
        const char* at;    // below the test folder
        QString text;      // what the link holds; "@" stands for the test folder
    };
    struct Case {
        const char* what;
        std::vector<Link> links;  // the first is the settings path
        const char* real;         // the file at their end
    };
    const Case cases[] = {
        {"one link", {{"Orbelline/settings.ini", "@/real/settings.ini"}}, "real/settings.ini"},
        {"two links",
         {{"Orbelline/settings.ini", "@/mid/settings.ini"}, {"mid/settings.ini", "@/real/settings.ini"}},
         "real/settings.ini"},
        {"two relative links",
         {{"Orbelline/settings.ini", "../mid/settings.ini"}, {"mid/settings.ini", "../real/settings.ini"}},
         "real/settings.ini"},
        // ".." after a linked folder is the parent of the folder it links
        // to, as the system reads it: deep/, not the test folder.
        {"a relative link through a linked folder",
         {{"Orbelline/settings.ini", "../alias/../settings.ini"}, {"alias", "@/deep/inner"}},
         "deep/settings.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString top = dir.path() + "/" + c.what;
        QDir().mkpath(top + "/deep/inner");
        const QString real = top + "/" + c.real;
        QDir().mkpath(QFileInfo(real).absolutePath());
        {
            QFile f(real);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[HKEY_ORBEL_LINE]\nVersion=V3.00\n");
        }
        for (const Link& l : c.links) MakeLink(QString(l.text).replace("@", top), top + "/" + l.at);
        const QString path = top + "/" + c.links[0].at;
        {
            // A save killed half-way left its temporary file beside the
            // real file: the next start removes it there.
            QFile leftover(real + ".new");
            ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        }
        SettingsStore store(path);
        EXPECT_FALSE(QFile::exists(real + ".new"));
        EXPECT_EQ(store.ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.00");
        // Twice: the first save must leave the way to the file as it was.
        ASSERT_TRUE(store.WriteValue("HKEY_ORBEL_LINE", "Main", "1,1")) << store.LastSaveError().toStdString();
        ASSERT_TRUE(store.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.01")) << store.LastSaveError().toStdString();
        for (const Link& l : c.links)
            EXPECT_EQ(LinkText(top + "/" + l.at), QFile::encodeName(QString(l.text).replace("@", top))) << l.at;
        const SettingsStore atTheEnd(real);
        EXPECT_EQ(atTheEnd.ReadValue("HKEY_ORBEL_LINE", "Main"), "1,1");
        EXPECT_EQ(atTheEnd.ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.01");
        EXPECT_EQ(SettingsStore(path).ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.01");
        // Nothing is left beside the real file or the links.
        EXPECT_EQ(QDir(QFileInfo(real).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"settings.ini"});
        EXPECT_EQ(QDir(top + "/Orbelline").entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"settings.ini"});
    }
}

// Links that end nowhere or go round: a link is never replaced by a file.
// A chain that ends in a folder that exists makes the file there; one whose
// folder is missing (a drive not mounted, say) fails until the folder is
// there, without making it; a loop is a file that cannot be read.
TEST_F(SettingsStoreTest, LinksThatEndNowhereOrLoopAreNeverReplaced) {
    const QString top = dir.path();
    const QString path = Path();
    QDir().mkpath(top + "/real");
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> links;  // text, at
        QString end;                                     // where the file is made; "" for none
        SettingsStore::SaveFailureKind failure;          // of the first save
        std::function<void()> mend;                      // after which a save succeeds
    };
    const Case cases[] = {
        {"a chain ending in a folder that exists",
         {{top + "/mid/settings.ini", path}, {top + "/real/settings.ini", top + "/mid/settings.ini"}},
         top + "/real/settings.ini", SettingsStore::SaveFailureKind::None, {}},
        {"a link into a folder that is missing",
         {{top + "/gone/settings.ini", path}},
         top + "/gone/settings.ini", SettingsStore::SaveFailureKind::Retryable,
         [&] { QDir().mkpath(top + "/gone"); }},
        {"a loop", {{top + "/loop.ini", path}, {path, top + "/loop.ini"}}, "",
         SettingsStore::SaveFailureKind::Unreadable, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(top + "/Orbelline").removeRecursively();
        QDir(top + "/mid").removeRecursively();
        QFile::remove(top + "/loop.ini");
        for (const auto& [text, at] : c.links) MakeLink(text, at);
        SettingsStore store(path);
        EXPECT_EQ(store.FileUnreadable(), c.failure == SettingsStore::SaveFailureKind::Unreadable);
        store.CreateKey("HKEY_ORBEL_LINE");
        const bool saved = store.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.00");
        EXPECT_EQ(saved, c.failure == SettingsStore::SaveFailureKind::None) << store.LastSaveError().toStdString();
        EXPECT_EQ(store.LastSaveFailure(), c.failure) << store.LastSaveError().toStdString();
        if (c.failure == SettingsStore::SaveFailureKind::Retryable) {
            EXPECT_TRUE(store.LastSaveError().contains("whose folder does not exist"))
                << store.LastSaveError().toStdString();
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(c.end).absolutePath()));
        }
        for (const auto& [text, at] : c.links) EXPECT_EQ(LinkText(at), QFile::encodeName(text)) << at.toStdString();
        if (c.mend) {
            c.mend();
            EXPECT_TRUE(store.Flush()) << store.LastSaveError().toStdString();
        }
        if (!c.end.isEmpty()) {
            EXPECT_EQ(SettingsStore(c.end).ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.00");
            EXPECT_EQ(SettingsStore(path).ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.00");
        }
        for (const auto& [text, at] : c.links) EXPECT_EQ(LinkText(at), QFile::encodeName(text)) << at.toStdString();
    }
}

// How many of this process's open files are `path`.
int OpenCount(const QString& path) {
    const QByteArray wanted = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    int n = 0;
    const QDir fds("/proc/self/fd");
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        n += !wanted.isEmpty() && LinkText("/proc/self/fd/" + fd) == wanted;
    return n;
}

// One copy reaches the file through two links, the other by its own path:
// both take the same lock beside the real file, so the first waits for the
// second's save, and each keeps the other's changes.
TEST_F(SettingsStoreTest, CopiesReachingTheFileThroughLinksOrNotShareItsLock) {
    const QString real = dir.path() + "/real/settings.ini";
    QDir().mkpath(dir.path() + "/real");
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[HKEY_ORBEL_LINE]\nVersion=V3.00\n");
    }
    MakeLink(dir.path() + "/real/settings.ini", dir.path() + "/mid/settings.ini");
    MakeLink(dir.path() + "/mid/settings.ini", Path());
    SettingsStore linked(Path()), direct(real);
    std::future<bool> save;
    {
        // The direct copy's save holds the lock (as it would from its own
        // process) while the linked copy saves.
        OtherCopysLock held(real + ".lock");
        ASSERT_TRUE(held.Held());
        save = std::async(std::launch::async, [&] { return linked.WriteValue("HKEY_ORBEL_LINE", "Main", "7,7"); });
        ASSERT_TRUE(orbtest::WaitFor([&] {
            return OpenCount(real + ".lock") == 2 ||
                   save.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }));
        EXPECT_NE(save.wait_for(std::chrono::seconds(0)), std::future_status::ready)
            << "saved past the other copy's lock";
    }
    EXPECT_TRUE(save.get()) << linked.LastSaveError().toStdString();
    ASSERT_TRUE(direct.WriteValue("HKEY_ORBEL_LINE", "LatDeg", "51"));
    ASSERT_TRUE(linked.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.01"));
    const SettingsStore later(real);
    EXPECT_EQ(later.ReadValue("HKEY_ORBEL_LINE", "Main"), "7,7");
    EXPECT_EQ(later.ReadValue("HKEY_ORBEL_LINE", "LatDeg"), "51");
    EXPECT_EQ(later.ReadValue("HKEY_ORBEL_LINE", "Version"), "V3.01");
    EXPECT_EQ(LinkText(Path()), QFile::encodeName(dir.path() + "/mid/settings.ini"));
    EXPECT_EQ(LinkText(dir.path() + "/mid/settings.ini"), QFile::encodeName(real));
}

// The link is pointed at another settings file while a save waits for the
// lock (after it has followed the link): that save compares, reads and
// writes only the file it found, so neither file takes the other's
// settings; the next save goes where the link now ends.
TEST_F(SettingsStoreTest, ALinkPointedElsewhereDuringASaveMixesNoFiles) {
    const QString first = dir.path() + "/first/settings.ini", second = dir.path() + "/second/settings.ini";
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    write(first, "[HKEY_ORBEL_LINE]\nVersion=V3.00\nPlace=First\n");
    write(second, "[HKEY_ORBEL_LINE]\nVersion=V3.00\nPlace=Second\nSecondOnly=1\n");
    MakeLink(first, Path());
    SettingsStore store(Path());
    ASSERT_EQ(store.ReadValue("HKEY_ORBEL_LINE", "Place"), "First");
    const QByteArray secondBefore = bytesOf(second);

    std::future<bool> save;
    {
        OtherCopysLock held(first + ".lock");
        ASSERT_TRUE(held.Held());
        save = std::async(std::launch::async, [&] { return store.WriteValue("HKEY_ORBEL_LINE", "Main", "7,7"); });
        // The save has followed the link to the first file and waits for its lock.
        ASSERT_TRUE(orbtest::WaitFor([&] {
            return OpenCount(first + ".lock") == 2 ||
                   save.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }));
        ASSERT_NE(save.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        // Pointed at the second file in one step, as a user's tool would.
        MakeLink(second, Path() + ".swap");
        ASSERT_EQ(::rename(QFile::encodeName(Path() + ".swap").constData(), QFile::encodeName(Path()).constData()), 0);
    }
    ASSERT_TRUE(save.get()) << store.LastSaveError().toStdString();
    EXPECT_EQ(bytesOf(first), "; Orbelline Pro settings\n[HKEY_ORBEL_LINE]\nVersion=V3.00\nPlace=First\nMain=7,7\n");
    EXPECT_EQ(bytesOf(second), secondBefore);
    EXPECT_EQ(LinkText(Path()), QFile::encodeName(second));

    ASSERT_TRUE(store.WriteValue("HKEY_ORBEL_LINE", "Later", "1")) << store.LastSaveError().toStdString();
    const SettingsStore atSecond(second);
    EXPECT_EQ(atSecond.ReadValue("HKEY_ORBEL_LINE", "Place"), "Second");
    EXPECT_EQ(atSecond.ReadValue("HKEY_ORBEL_LINE", "SecondOnly"), "1");
    EXPECT_EQ(atSecond.ReadValue("HKEY_ORBEL_LINE", "Later"), "1");
    EXPECT_FALSE(atSecond.ValueExists("HKEY_ORBEL_LINE", "Main"));
    EXPECT_EQ(SettingsStore(first).ReadValue("HKEY_ORBEL_LINE", "Place"), "First");
}

// ---- named pipes ------------------------------------------------------------------

// Runs `work` and fails when it is still waiting after a generous time; a
// wait on the pipe at `fifo` is then ended by opening its other end.
void WithoutWaitingOn(const QString& fifo, const std::function<void()>& work) {
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return done.get();
    ADD_FAILURE() << "waited on the named pipe " << fifo.toStdString();
    const QByteArray name = QFile::encodeName(fifo);
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        if (reader >= 0) ::close(reader);
    }
}

TEST_F(SettingsStoreTest, NamedPipesAreNeverOpened) {
    struct Case {
        const char* what;
        const char* suffix;    // of the pipe's name beside settings.ini
        bool loads;            // the settings file is read
        bool saves;            // a save succeeds
    };
    const Case cases[] = {
        {"the settings file", "", false, false},
        {"its lock file", ".lock", true, false},
        {"its temporary file", ".new", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir.path() + "/Orbelline").removeRecursively();
        if (*c.suffix) WriteFile("[HKEY_ORBEL_LINE]\nVersion=V3.00\n");
        QDir().mkpath(dir.path() + "/Orbelline");
        const QString fifo = Path() + c.suffix;
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        WithoutWaitingOn(fifo, [&] {
            SettingsStore store(Path());
            EXPECT_EQ(store.FileUnreadable(), !c.loads);
            if (!c.loads) EXPECT_TRUE(store.LoadWarning().contains("not a regular file")) << store.LoadWarning().toStdString();
            store.CreateKey("HKEY_ORBEL_LINE");
            EXPECT_EQ(store.WriteValue("HKEY_ORBEL_LINE", "Version", "V3.01"), c.saves)
                << store.LastSaveError().toStdString();
            if (!c.saves) EXPECT_FALSE(store.LastSaveError().isEmpty());
        });
        // The pipe at the settings path is never replaced by a file.
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(Path()).constData(), &st), 0);
        EXPECT_EQ(S_ISFIFO(st.st_mode), !c.loads);
    }
}

}  // namespace
