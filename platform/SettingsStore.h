#pragma once
// The program's settings store: a tree of keys holding string values, kept in
// one human-readable text file under the user's configuration folder
// ($XDG_CONFIG_HOME/Orbelline/settings.ini, or ~/.config/Orbelline/...).
//
// Model
// - A key path is a list of key names separated by backslashes, such as
//   "HKEY_ORBEL_LINE" or "Software\\Hollowmere\\User\\Home Location".
//   Empty segments are ignored, so a leading or trailing backslash is harmless.
// - Key names and value names are matched without regard to letter case:
//   "UseExtendeddata" and "UseExtendedData" name the same value. A key or
//   value keeps the spelling it was first created with.
// - Every value is a string; reading a missing value gives an empty text.
// - Subkeys are listed in case-insensitive alphabetical order; values keep
//   the order in which they were first written.
//
// File
// - Every change is saved at once (or at the end of a DeferSave scope), by
//   writing a temporary file beside the real one and renaming it over the
//   old file, so a crash leaves either the old or the new file, never half.
// - Loading never fails: an unreadable, truncated or garbled file yields
//   whatever well-formed keys and values it still holds, or an empty tree.
//
// Format (one section per key, depth first):
//     ; Orbelline Pro settings
//     [HKEY_ORBEL_LINE]
//     Version=V3.00
//     [Software\Hollowmere\User\Home Location]
//     Latitude=000000 North
// Characters that would break a line or its structure (control characters,
// '%', surrounding spaces, and in names also '=', '[', ']', ';', '#' and the
// backslash of a key name) are written as %XX bytes of their UTF-8 form.
//
// Everything runs on the user-interface thread; the store is not locked.
#include <QString>
#include <QStringList>

#include <memory>

class SettingsStore {
public:
    // A store backed by the given file; the file is read now (a missing or
    // damaged file gives an empty or partial tree) and written on changes.
    explicit SettingsStore(const QString& filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $XDG_CONFIG_HOME/Orbelline/settings.ini, with ~/.config when
    // XDG_CONFIG_HOME is unset or empty.
    static QString DefaultFilePath();

    // Switches to another file and reads it (used by tests and by the
    // program's start-up before anything is read).
    void SetFilePath(const QString& filePath);
    const QString& FilePath() const;
    // Re-reads the file, dropping the tree in memory.
    void Reload();

    // Key operations on absolute paths (from the root of the tree).
    bool KeyExists(const QString& path) const;
    // Creates the key and every missing key above it; true when it exists
    // afterwards. The root itself (an empty path) cannot be created.
    bool CreateKey(const QString& path);
    // Deletes the key with every subkey and value; false when it is missing.
    bool DeleteKey(const QString& path);
    // Names of the key's direct subkeys (empty when the key is missing).
    QStringList SubKeyNames(const QString& path) const;
    QStringList ValueNames(const QString& path) const;

    bool ValueExists(const QString& path, const QString& name) const;
    // The value's text; empty when the key or the value is missing.
    QString ReadValue(const QString& path, const QString& name) const;
    // Writes into an existing key (never creates one). False when the key is
    // missing or the file could not be saved (the value is then still held
    // in memory for this run).
    bool WriteValue(const QString& path, const QString& name, const QString& value);
    bool DeleteValue(const QString& path, const QString& name);

    // True when the last save reached the disk (true before any save).
    bool LastSaveOk() const;

    // Saves pending changes now, also inside a DeferSave scope (before the
    // program waits on the user, say). True when nothing is left unsaved.
    bool Flush();

    // Holds back saving while alive; the outermost scope saves once at its
    // end if anything changed. Used where many values are written in a row.
    class DeferSave {
    public:
        explicit DeferSave(SettingsStore& store);
        ~DeferSave();
        DeferSave(const DeferSave&) = delete;
        DeferSave& operator=(const DeferSave&) = delete;
    private:
        SettingsStore& store_;
    };

    // The whole tree as file text (what Save writes).
    QString ToText() const;

private:
    struct Node;
    Node* Find(const QString& path) const;
    void Changed();
    bool Save();
    void Load();

    QString filePath_;
    std::unique_ptr<Node> root_;
    int deferDepth_ = 0;
    bool dirty_ = false;
    bool lastSaveOk_ = true;
};

// The store of the running program, at SettingsStore::DefaultFilePath()
// when first used.
SettingsStore& ProgramSettings();

// A cursor on one key of a store, in the manner of a registry handle: open a
// key, read and write its values, close it. Paths that begin with a backslash
// are absolute; other paths are taken below the open key (or from the root
// when no key is open).
class SettingsKey {
public:
    explicit SettingsKey(SettingsStore& store = ProgramSettings());

    // Opens the key; with canCreate the key (and the keys above it) are
    // created when missing. Without it, a missing key is not opened, nothing
    // is written, and the previously open key stays open.
    bool OpenKey(const QString& path, bool canCreate);
    void CloseKey();
    bool IsOpen() const { return open_; }
    // Absolute path of the open key ("" when none is open).
    const QString& CurrentPath() const { return current_; }

    bool KeyExists(const QString& path) const;
    // Deletes the key and everything below it; false when it does not exist.
    bool DeleteKey(const QString& path);
    // Subkey names of the open key (empty when no key is open).
    QStringList GetKeyNames() const;
    QStringList GetValueNames() const;

    bool ValueExists(const QString& name) const;
    // Missing value (or no open key): empty text.
    QString ReadString(const QString& name) const;
    // False when no key is open or the file could not be saved.
    bool WriteString(const QString& name, const QString& value);
    bool DeleteValue(const QString& name);

    SettingsStore& Store() const { return store_; }

private:
    QString Resolve(const QString& path) const;

    SettingsStore& store_;
    QString current_;
    bool open_ = false;
};

