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
// - Keys are indexed by their case-folded names, so loading and reading stay
//   fast with tens of thousands of keys.
//
// File
// - Every change is saved at once (or at the end of a DeferSave scope).
//   A save changes on disk only what this run changed: holding a lock on
//   the file "settings.ini.lock" beside the settings file, it re-reads the
//   file when another running copy of the program has replaced it since,
//   applies this run's own changes, in order, to what it read, writes the
//   result to "settings.ini.new" and renames that over the old file. So two
//   running copies keep each other's changes, and a crash leaves either the
//   old or the new file, never half. A "settings.ini.new" left by a killed
//   save is removed at the next start.
// - A settings file reached through symbolic links (any number, absolute or
//   relative) is the file at the end of them: the lock, the temporary file
//   and the rename are beside it, and the links stay as they are. A load or
//   a save follows the links once and reads, compares and writes only the
//   file it found, so a link pointed elsewhere during a save never brings
//   one file's settings into another. When the
//   links end nowhere, the file is made at their end if its folder exists;
//   otherwise, or when they go round in a loop, the save fails and no link
//   is replaced.
// - Only changes are changes: writing the text a value already holds in
//   this run records nothing, so it never undoes what another copy saved
//   meanwhile. (A window that writes back its settings writes only those
//   the user changed.)
// - The lock is the operating system's (flock): it ends with its holder,
//   however that ends, so a lock file left by a killed copy, even an empty
//   one, never holds up a save.
// - A save that fails (disk full, folder not writable, another copy holding
//   the lock for kSettingsLockWaitMs, a limit below reached) keeps the
//   changes in memory and tells why (LastSaveError) and whether trying
//   again can help (LastSaveFailure); the next save and Flush try them
//   again. Saved() says whether anything is left unsaved.
// - Loading never fails: a truncated or garbled file yields whatever
//   well-formed keys and values it still holds, or an empty tree.
// - Limits: only the first kSettingsMaxFileBytes of a file are read, and the
//   saved form of what is loaded is kept within that size; keys nested
//   deeper than kSettingsMaxKeyDepth, keys beyond kSettingsMaxKeys and
//   values beyond kSettingsMaxValues are left out. What is left out is told
//   in LoadWarning() and never written back, so whatever a save writes
//   loads back whole (a save that would pass a limit fails instead). A file
//   at every limit loads in a fraction of a second and holds a few times
//   its size in memory.
// - A settings file that exists but cannot be read (permissions, an I/O
//   error, not a regular file: a folder or a named pipe) is never written
//   over: the run keeps its changes in memory only (FileUnreadable(),
//   LoadWarning()). The settings file, its lock and its temporary file are
//   opened only as regular files and never wait on what they find.
//
// Format (one section per key that holds values or has no subkeys, depth
// first; the keys above a section exist through it):
//     ; Orbelline Pro settings
//     [HKEY_ORBEL_LINE]
//     Version=V3.00
//     [Software\Hollowmere\User\Home Location]
//     Latitude=000000 North
// Characters that would break a line or its structure (control characters,
// '%', surrounding spaces, and in names also '=', '[', ']', ';', '#' and the
// backslash of a key name) are written as %XX bytes of their UTF-8 form.
//
// Everything runs on the user-interface thread; the store object itself is
// not locked.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// What the store reads of a file, and the largest file it ever writes.
inline constexpr qint64 kSettingsMaxFileBytes = 16 * 1024 * 1024;
// Deepest key path kept (the program's own keys are at most four deep).
inline constexpr int kSettingsMaxKeyDepth = 32;
// Most keys and values a file holds: the program's own take a few hundred
// values and one key per saved place.
inline constexpr qint64 kSettingsMaxKeys = 65536;
inline constexpr qint64 kSettingsMaxValues = 262144;
// How long a save waits for another running copy's save to end.
inline constexpr int kSettingsLockWaitMs = 5000;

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
    // Re-reads the file, dropping the tree and the unsaved changes in memory.
    void Reload();

    // True when the file exists but could not be read at the last load:
    // nothing is written to it for the rest of the run.
    bool FileUnreadable() const;
    // For the user: why the file could not be read, or what of it was left
    // out (too large, keys nested too deep); empty when it loaded whole.
    const QString& LoadWarning() const;

    // Key operations on absolute paths (from the root of the tree).
    bool KeyExists(const QString& path) const;
    // Creates the key and every missing key above it; true when it exists
    // afterwards. The root itself (an empty path) cannot be created, nor a
    // key deeper than kSettingsMaxKeyDepth.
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
    // missing or, outside a DeferSave scope, the file could not be saved
    // (the value is then still held in memory for this run and saved with
    // the next save that succeeds). Writing the text a value already holds
    // changes nothing.
    bool WriteValue(const QString& path, const QString& name, const QString& value);
    bool DeleteValue(const QString& path, const QString& name);

    // True when the last save reached the disk (true before any save).
    bool LastSaveOk() const;
    // Why the last save failed, for the user ("No space left on device");
    // empty after a save that succeeded.
    const QString& LastSaveError() const;
    // What trying the last failed save again can do.
    enum class SaveFailureKind {
        None,        // the last save succeeded, or none has failed
        Retryable,   // the disk, the folder, a link or the lock (disk full, folder
                     // not writable, another copy holding the lock): a later try
                     // succeeds once that has changed
        Limit,       // the settings would pass a limit: the same changes never
                     // fit; only fewer settings make room
        Unreadable,  // the file could not be read at start: never written this run
    };
    SaveFailureKind LastSaveFailure() const;
    // True when every change of this run is on disk.
    bool Saved() const;
    // The keys whose changes are not on disk yet, each once, in the order
    // of their first change.
    QStringList UnsavedKeys() const;
    // How many changes of this run are not on disk yet: one for each write,
    // creation or deletion that changed something. It grows with every such
    // change until a save succeeds, so a caller tells by it whether its own
    // writes changed anything, whatever earlier saves left unsaved.
    qsizetype UnsavedChangeCount() const;

    // Saves pending changes now, also inside a DeferSave scope (before the
    // program waits on the user, say): the way to try a failed save again.
    // True when nothing is left unsaved.
    bool Flush();

    // Holds back saving while alive; the outermost scope saves once at its
    // end if anything changed. Used where many values are written in a row.
    // Inside a scope a write returns true before anything is saved: an
    // operation that tells the user it is done ends its scope with Commit
    // and tells it only when that gives true.
    class DeferSave {
    public:
        explicit DeferSave(SettingsStore& store);
        ~DeferSave();
        DeferSave(const DeferSave&) = delete;
        DeferSave& operator=(const DeferSave&) = delete;
        // Ends the scope now and saves whatever is unsaved (also inside an
        // outer scope); true when everything is on disk.
        bool Commit();
    private:
        SettingsStore& store_;
        bool ended_ = false;
    };

    // The whole tree as file text (what a save writes).
    QString ToText() const;

    // Reads settings text as the file loader does, without a file: for the
    // fuzz targets and tests of the parser. warning receives what was left
    // out (may be null).
    static std::unique_ptr<SettingsStore> FromText(const QByteArray& text, QString* warning = nullptr);

    // The key tree (opaque outside the store).
    struct Node;

private:
    // One change of this run, replayed onto the file's current tree at save.
    struct Change {
        enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
        QStringList path;
        QString name, text;
    };
    // What identifies one version of the file on disk.
    struct FileStamp {
        bool exists = false;
        unsigned long long device = 0, inode = 0;
        long long size = 0, modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    // What a load left out of a file.
    struct LeftOut {
        bool cut = false;    // the file is larger than kSettingsMaxFileBytes
        int deepKeys = 0;    // sections nested deeper than kSettingsMaxKeyDepth
        int overSize = 0;    // sections and values beyond the size limit
        int manyKeys = 0;    // sections that would pass kSettingsMaxKeys
        int manyValues = 0;  // values beyond kSettingsMaxValues
    };
    // How many keys (the root not counted) and values a tree holds.
    struct TreeSize {
        qint64 keys = 0, values = 0;
    };
    static FileStamp StampOf(const QString& path);
    static void Apply(Node& root, const Change& change);
    // Builds a tree from file text, noting what it left out.
    static std::unique_ptr<Node> Parse(const QByteArray& data, LeftOut& leftOut);
    // Reads and parses the file at path (the end of the links; a link found
    // there is not followed): nullptr when it exists but cannot be read
    // (*error says why); an empty tree when it is missing. *stamp receives
    // the version read.
    static std::unique_ptr<Node> ReadFile(const QString& path, QString* error, LeftOut& leftOut, FileStamp* stamp);
    static QString WarningText(const QString& path, const LeftOut& leftOut);
    QByteArray SavedBytes(TreeSize* size = nullptr) const;

    Node* Find(const QString& path) const;
    void Record(Change change);
    bool Save();
    bool SaveFailed(SaveFailureKind kind, const QString& why);
    void Load();

    QString filePath_;
    std::unique_ptr<Node> root_;
    std::vector<Change> journal_;  // this run's changes not yet on disk
    FileStamp synced_;             // the file as last read or written
    QString loadWarning_;
    int deferDepth_ = 0;
    bool dirty_ = false;
    bool lastSaveOk_ = true;
    QString saveError_;
    SaveFailureKind failure_ = SaveFailureKind::None;
    bool unreadable_ = false;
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
