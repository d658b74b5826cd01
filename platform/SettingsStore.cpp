#include "SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtGlobal>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct SettingsStore::Node {
    QString name;
    std::vector<std::pair<QString, QString>> values;  // in first-written order
    // Case-folded name -> position, built once a key holds many values (a
    // key holds a handful; below that a scan is cheaper than an index).
    std::unique_ptr<QHash<QString, qsizetype>> valueIndex;
    static constexpr std::size_t kIndexFrom = 16;
    std::map<QString, std::unique_ptr<Node>> children;  // by case-folded name
    bool counted = false;  // the loader has counted this key's section against the size limit

    // Plain ASCII names (nearly all) are folded here, the rest by Qt.
    static QString Fold(const QString& n) {
        const char16_t* const p = reinterpret_cast<const char16_t*>(n.utf16());
        bool upper = false;
        for (qsizetype i = 0; i < n.size(); ++i) {
            if (p[i] >= 0x80) return n.toCaseFolded();
            upper |= p[i] >= u'A' && p[i] <= u'Z';
        }
        if (!upper) return n;
        QString folded(n.size(), Qt::Uninitialized);
        char16_t* const q = reinterpret_cast<char16_t*>(folded.data());
        for (qsizetype i = 0; i < n.size(); ++i) q[i] = p[i] >= u'A' && p[i] <= u'Z' ? char16_t(p[i] + 32) : p[i];
        return folded;
    }

    // Lookups by a name already case-folded, then by a name as spelled. A
    // saved file lists a key's subkeys in order, so a name past the last
    // one is new and goes at the end without a search: loading a file of
    // tens of thousands of places does not wander the tree for each one.
    bool PastLastChild(const QString& folded) const {
        return children.empty() || children.rbegin()->first < folded;
    }
    Node* ChildFolded(const QString& folded) const {
        if (PastLastChild(folded)) return nullptr;
        const auto it = children.find(folded);
        return it == children.end() ? nullptr : it->second.get();
    }
    Node* AddChildFolded(const QString& folded, const QString& n) {
        auto it = children.end();
        if (PastLastChild(folded)) {
            it = children.emplace_hint(children.end(), folded, nullptr);
        } else {
            bool added = false;
            std::tie(it, added) = children.try_emplace(folded);
            if (!added) return it->second.get();
        }
        it->second = std::make_unique<Node>();
        it->second->name = n;
        return it->second.get();
    }
    qsizetype ValuePosition(const QString& n) const {
        if (valueIndex) {
            const auto it = valueIndex->constFind(Fold(n));
            return it == valueIndex->cend() ? -1 : *it;
        }
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i].first.compare(n, Qt::CaseInsensitive) == 0) return qsizetype(i);
        return -1;
    }
    void IndexValues() {
        valueIndex = std::make_unique<QHash<QString, qsizetype>>();
        valueIndex->reserve(qsizetype(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) valueIndex->insert(Fold(values[i].first), qsizetype(i));
    }
    std::pair<QString, QString>* Value(const QString& n) {
        const qsizetype at = ValuePosition(n);
        return at < 0 ? nullptr : &values[std::size_t(at)];
    }
    void SetValue(const QString& n, const QString& text) {
        if (auto* v = Value(n)) {
            v->second = text;
            return;
        }
        AddValue(n, text);
    }
    // A value the key does not hold yet.
    void AddValue(const QString& n, const QString& text) {
        if (values.empty()) values.reserve(4);
        values.emplace_back(n, text);
        if (valueIndex) valueIndex->insert(Fold(n), qsizetype(values.size()) - 1);
        else if (values.size() > kIndexFrom) IndexValues();
    }
    Node* Child(const QString& n) const { return ChildFolded(Fold(n)); }
    Node* AddChild(const QString& n) { return AddChildFolded(Fold(n), n); }
    bool RemoveChild(const QString& n) { return children.erase(Fold(n)) > 0; }
    bool RemoveValue(const QString& n) {
        const qsizetype at = ValuePosition(n);
        if (at < 0) return false;
        values.erase(values.begin() + at);
        if (valueIndex) IndexValues();
        return true;
    }
};

namespace {

const QByteArray kHeading = "; Orbelline Pro settings\n";

QStringList Segments(const QString& path) { return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts); }

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

enum class Field { KeyName, ValueName, Value };

bool NeedsEscape(char16_t c, Field field) {
    if (c < 0x20 || c == 0x7F || c == '%') return true;
    if (field != Field::Value && (c == '=' || c == '[' || c == ']' || c == ';' || c == '#')) return true;
    return field == Field::KeyName && c == '\\';
}

// %XX-escapes what would break the line structure; everything else stays
// as typed so the file reads naturally. With out null only the length of
// the encoded form is counted. Text that needs no escape (nearly every
// setting) is taken over whole.
qsizetype EncodeInto(const QString& text, Field field, QByteArray* out) {
    const char16_t* const p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    bool plain = n == 0 || (p[0] != u' ' && p[n - 1] != u' ');
    for (qsizetype i = 0; plain && i < n; ++i) plain = p[i] < 0x80 && !NeedsEscape(p[i], field);
    if (plain) {
        if (out) {
            const qsizetype at = out->size();
            out->resize(at + n);
            char* const to = out->data() + at;
            for (qsizetype i = 0; i < n; ++i) to[i] = char(p[i]);
        }
        return n;
    }
    static const char* hex = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    qsizetype lead = 0, trail = utf8.size();
    while (lead < trail && utf8[lead] == ' ') ++lead;
    while (trail > lead && utf8[trail - 1] == ' ') --trail;
    qsizetype length = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const bool escape = (c < 0x80 && NeedsEscape(c, field)) || (c == ' ' && (i < lead || i >= trail));
        length += escape ? 3 : 1;
        if (!out) continue;
        if (escape) {
            out->append('%');
            out->append(hex[c >> 4]);
            out->append(hex[c & 15]);
        } else {
            out->append(char(c));
        }
    }
    return length;
}

QByteArray Encode(const QString& text, Field field) {
    QByteArray out;
    EncodeInto(text, field, &out);
    return out;
}

qsizetype EncodedLength(const QString& text, Field field) { return EncodeInto(text, field, nullptr); }

// The bytes a value line takes in the file ("name=text\n").
qsizetype ValueLineLength(const QString& name, const QString& text) {
    return EncodedLength(name, Field::ValueName) + 1 + EncodedLength(text, Field::Value) + 1;
}

QString Decode(QByteArrayView raw) {
    if (!raw.contains('%')) return QString::fromUtf8(raw);
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size() && IsHex(raw[i + 1]) && IsHex(raw[i + 2])) {
            out += static_cast<char>(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2]));
            i += 2;
        } else {
            out += raw[i];
        }
    }
    return QString::fromUtf8(out);
}

QByteArrayView TrimBlanks(QByteArrayView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.sliced(b, e - b);
}

QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }

// The system's text for an error number ("No space left on device").
QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The file a save replaces: the settings path with every symbolic link on
// the way followed to its end, so that a settings file kept elsewhere and
// linked in, through any number of links, stays where it is, and every
// running copy, whichever way it reaches the file, takes the same lock
// beside it.
struct LinkEnd {
    QString path;         // the file itself, or where a missing one is made
    bool linked = false;  // reached through at least one link
    QString error;        // why the links cannot be followed (a loop, say)
};

LinkEnd FollowLinks(const QString& path) {
    // The kernel's own limit on the links met in resolving one path (Linux
    // MAXSYMLINKS).
    constexpr int kMostLinks = 40;
    LinkEnd end{QFileInfo(path).absoluteFilePath(), false, {}};
    for (int links = 0;; ++links) {
        const QByteArray name = QFile::encodeName(end.path);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0) {
            // Missing (or below something that is no folder): the save
            // makes it, or says why it cannot.
            if (errno != ENOENT && errno != ENOTDIR) end.error = SystemError(errno);
            return end;
        }
        if (!S_ISLNK(st.st_mode)) return end;
        if (links == kMostLinks) {
            end.error = SystemError(ELOOP);
            return end;
        }
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 255) + 1, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::readlink(name.constData(), target.data(), std::size_t(target.size()));
            if (n < 0) {
                end.error = SystemError(errno);
                return end;
            }
            if (n < target.size()) {
                target.truncate(n);
                break;
            }
            target.resize(2 * target.size());  // the link grew meanwhile
        }
        QString next = QFile::decodeName(target);
        if (QDir::isRelativePath(next)) next = QFileInfo(end.path).absolutePath() + u'/' + next;
        // Its folder as the kernel reaches it, through ".." and linked
        // folders (a textual clean-up of "dir/../" would differ).
        const QFileInfo nextInfo(next);
        char real[PATH_MAX];
        if (::realpath(QFile::encodeName(nextInfo.path()).constData(), real) != nullptr)
            next = QFile::decodeName(QByteArray(real)) + u'/' + nextInfo.fileName();
        end.path = next;
        end.linked = true;
    }
}

QString TempPathFor(const QString& path) { return path + QStringLiteral(".new"); }
QString LockPathFor(const QString& path) { return path + QStringLiteral(".lock"); }

// Writes all of bytes to fd; false with errno set when that fails.
bool WriteAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Writes bytes to path + ".new", flushes them to the disk and renames the
// file over path. On failure the old file is untouched, no temporary file
// is left and *why says what went wrong.
bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* why) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = QFile::encodeName(TempPathFor(path));
    ::unlink(temp.constData());  // a leftover of a save that failed, whatever it is
    // Created anew and never through a link, so it is the regular file this
    // save made.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        *why = SystemError(errno);
        return false;
    }
    struct stat old {};
    if (::stat(target.constData(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    bool ok = WriteAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        *why = SystemError(error);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The lock one save at a time holds: flock() on the lock file. The kernel
// drops it when its holder ends, however it ends, so a lock file left by a
// killed copy (empty or not) is taken over at once and only a running
// copy's save makes another wait. The holder removes the file before it
// lets go; a waiter that gets the lock of a removed file tries again on the
// file that is there now.
class SaveLock {
public:
    SaveLock() = default;
    ~SaveLock() { Release(); }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Waits up to waitMs for the lock; false, with *why when given, when
    // another copy held it all that time or the lock file cannot be had.
    bool Acquire(const QString& path, int waitMs, QString* why) {
        path_ = QFile::encodeName(path);
        QElapsedTimer waited;
        waited.start();
        const auto fail = [why](const QString& text) {
            if (why) *why = text;
            return false;
        };
        const QString busy = QStringLiteral("another running copy of the program kept the settings file locked for "
                                            "more than %1 seconds")
                                 .arg(waitMs / 1000);
        for (;;) {
            const int fd = ::open(path_.constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0) return fail(SystemError(errno));
            struct stat held {};
            if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
                ::close(fd);
                return fail(QStringLiteral("%1 is not a regular file").arg(QDir::toNativeSeparators(path)));
            }
            for (;;) {
                if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
                const int error = errno;
                if (error == EINTR) continue;
                if (error != EWOULDBLOCK || waited.elapsed() >= waitMs) {
                    ::close(fd);
                    return fail(error == EWOULDBLOCK ? busy : SystemError(error));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            struct stat now {};
            if (::stat(path_.constData(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
                fd_ = fd;
                return true;
            }
            ::close(fd);
            if (waited.elapsed() >= waitMs) return fail(busy);
        }
    }

    void Release() {
        if (fd_ < 0) return;
        ::unlink(path_.constData());
        ::close(fd_);
        fd_ = -1;
    }

private:
    QByteArray path_;
    int fd_ = -1;
};

}  // namespace

SettingsStore::SettingsStore(const QString& filePath) : filePath_(filePath), root_(std::make_unique<Node>()) {
    Load();
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::DefaultFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Orbelline/settings.ini");
}

void SettingsStore::SetFilePath(const QString& filePath) {
    filePath_ = filePath;
    Load();
}

const QString& SettingsStore::FilePath() const { return filePath_; }

void SettingsStore::Reload() { Load(); }

bool SettingsStore::FileUnreadable() const { return unreadable_; }

const QString& SettingsStore::LoadWarning() const { return loadWarning_; }

SettingsStore::FileStamp SettingsStore::StampOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    FileStamp s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

std::unique_ptr<SettingsStore::Node> SettingsStore::Parse(const QByteArray& data, LeftOut& leftOut) {
    auto root = std::make_unique<Node>();
    // Every section and value is counted at the size it will be saved with,
    // so that the saved form of what loads is never larger than the limit.
    qint64 total = kHeading.size();
    TreeSize size;
    Node* section = nullptr;
    const QByteArrayView all(data);
    // The raw names of the section path and the keys they name; the
    // previous section's are kept, since neighbouring sections share most of
    // their path and need not decode it again.
    std::vector<QByteArrayView> raw, previousRaw;
    std::vector<Node*> chain, previousChain;
    QStringList names, folded;  // decoded names of the path's keys that do not exist yet
    // Value names and short texts recur from key to key ("Latitude",
    // "False"): one copy of each is shared, a fifth less memory for a file
    // of many saved places.
    QSet<QString> common;
    const auto oneCopy = [&common](QString text) {
        constexpr qsizetype kLongest = 8, kMostKept = 4096;
        if (text.size() > kLongest) return text;
        const auto it = common.constFind(text);
        if (it != common.cend()) return *it;
        if (common.size() < kMostKept) common.insert(text);
        return text;
    };
    qsizetype from = 0;
    while (from < all.size()) {
        qsizetype end = all.indexOf('\n', from);
        if (end < 0) end = all.size();
        const QByteArrayView line = TrimBlanks(all.sliced(from, end - from));
        from = end + 1;
        if (line.isEmpty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            section = nullptr;
            if (!line.endsWith(']')) continue;
            raw.clear();
            const QByteArrayView inner = line.sliced(1, line.size() - 2);
            for (qsizetype at = 0; at <= inner.size() && raw.size() <= std::size_t(kSettingsMaxKeyDepth);) {
                qsizetype cut = inner.indexOf('\\', at);
                if (cut < 0) cut = inner.size();
                const QByteArrayView name = TrimBlanks(inner.sliced(at, cut - at));
                at = cut + 1;
                if (!name.isEmpty()) raw.push_back(name);  // a non-empty name decodes to a non-empty one
            }
            if (raw.size() > std::size_t(kSettingsMaxKeyDepth)) {
                ++leftOut.deepKeys;
                continue;
            }
            if (raw.empty()) continue;
            // The part of the path that exists already keeps its spelling.
            chain.clear();
            while (chain.size() < raw.size() && chain.size() < previousChain.size() &&
                   raw[chain.size()] == previousRaw[chain.size()])
                chain.push_back(previousChain[chain.size()]);
            const std::size_t shared = chain.size();
            names.clear();
            folded.clear();
            // Down the keys that exist; the names of the new ones are decoded
            // only when they fit within the key limit.
            Node* node = chain.empty() ? root.get() : chain.back();
            for (std::size_t i = shared; i < raw.size() && node; ++i) {
                names << Decode(raw[i]);
                folded << Node::Fold(names.back());
                node = node->ChildFolded(folded.back());
                if (node) chain.push_back(node);
            }
            const std::size_t existing = chain.size();
            if (existing == raw.size() && chain.back()->counted) {
                section = chain.back();
            } else if (size.keys + qint64(raw.size() - existing) > kSettingsMaxKeys) {
                ++leftOut.manyKeys;
                continue;
            } else {
                for (std::size_t i = shared + std::size_t(names.size()); i < raw.size(); ++i) {
                    names << Decode(raw[i]);
                    folded << Node::Fold(names.back());
                }
                qint64 cost = 2 + qint64(raw.size());  // "[", "]\n" and the separators
                for (std::size_t i = 0; i < raw.size(); ++i)
                    cost += EncodedLength(i < existing ? chain[i]->name : names[qsizetype(i - shared)], Field::KeyName);
                if (total + cost > kSettingsMaxFileBytes) {
                    ++leftOut.overSize;
                } else {
                    total += cost;
                    size.keys += qint64(raw.size() - existing);
                    node = chain.empty() ? root.get() : chain.back();
                    for (std::size_t i = existing; i < raw.size(); ++i) {
                        node = node->AddChildFolded(folded[qsizetype(i - shared)], names[qsizetype(i - shared)]);
                        chain.push_back(node);
                    }
                    node->counted = true;
                    section = node;
                }
            }
            previousRaw = raw;
            previousChain = chain;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (section == nullptr || eq < 0) continue;
        // Past the limit every value line is left out unread (a line that
        // would only have replaced an earlier value too).
        if (size.values >= kSettingsMaxValues) {
            ++leftOut.manyValues;
            continue;
        }
        const QString name = oneCopy(Decode(TrimBlanks(line.first(eq))));
        auto* old = section->Value(name);
        const QString text = oneCopy(Decode(TrimBlanks(line.sliced(eq + 1))));
        const qint64 before = old ? ValueLineLength(old->first, old->second) : 0;
        const qint64 after = ValueLineLength(old ? old->first : name, text);
        if (total - before + after > kSettingsMaxFileBytes) {
            ++leftOut.overSize;
            continue;
        }
        total += after - before;
        if (old) {
            old->second = text;
        } else {
            ++size.values;
            section->AddValue(name, text);
        }
    }
    return root;
}

std::unique_ptr<SettingsStore::Node> SettingsStore::ReadFile(const QString& path, QString* error, LeftOut& leftOut,
                                                             FileStamp* stamp) {
    if (stamp) *stamp = {};
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return std::unique_ptr<Node>();
    };
    if (path.isEmpty()) return std::make_unique<Node>();
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened, and opened without waiting: a named
    // pipe or a device there must not hold up the program.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::make_unique<Node>();
        return fail(SystemError(errno));
    }
    if (S_ISDIR(st.st_mode)) return fail(QStringLiteral("it is a folder"));
    if (!S_ISREG(st.st_mode)) return fail(QStringLiteral("it is not a regular file"));
    // The callers pass the file the links end in: a link put there since is
    // not followed to yet another file.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(SystemError(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("it is not a regular file"));
    }
    QByteArray data(qsizetype(std::min<qint64>(st.st_size, kSettingsMaxFileBytes) + 1), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < kSettingsMaxFileBytes + 1) {
        if (got == data.size()) data.resize(std::min<qsizetype>(2 * data.size(), kSettingsMaxFileBytes + 1));
        const ssize_t n = ::read(fd, data.data() + got, std::size_t(data.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            return fail(SystemError(e));
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    data.truncate(got);
    if (stamp) {
        stamp->exists = true;
        stamp->device = st.st_dev;
        stamp->inode = st.st_ino;
        stamp->size = st.st_size;
        stamp->modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    if (data.size() > kSettingsMaxFileBytes) {
        // Only whole lines within the limit.
        leftOut.cut = true;
        data.truncate(data.lastIndexOf('\n', kSettingsMaxFileBytes - 1) + 1);
    }
    return Parse(data, leftOut);
}

QString SettingsStore::WarningText(const QString& path, const LeftOut& leftOut) {
    QStringList parts;
    if (leftOut.cut)
        parts << QStringLiteral("The file is larger than %1 MB; only its first %1 MB were read.")
                     .arg(kSettingsMaxFileBytes / (1024 * 1024));
    if (leftOut.deepKeys > 0)
        parts << QStringLiteral("%1 of its keys are nested deeper than %2 levels and were left out.")
                     .arg(leftOut.deepKeys)
                     .arg(kSettingsMaxKeyDepth);
    if (leftOut.overSize > 0)
        parts << QStringLiteral("%1 of its entries did not fit within the size limit and were left out.")
                     .arg(leftOut.overSize);
    if (leftOut.manyKeys > 0)
        parts << QStringLiteral("%1 of its sections would have made more than %2 keys and were left out.")
                     .arg(leftOut.manyKeys)
                     .arg(kSettingsMaxKeys);
    if (leftOut.manyValues > 0)
        parts << QStringLiteral("%1 of its values are beyond the first %2 and were left out.")
                     .arg(leftOut.manyValues)
                     .arg(kSettingsMaxValues);
    if (parts.isEmpty()) return {};
    return QStringLiteral("Part of the settings file %1 could not be read: ").arg(ShownPath(path)) +
           parts.join(QLatin1Char(' ')) +
           QStringLiteral(" The settings that were read are kept; the rest will not be saved again.");
}

void SettingsStore::Load() {
    root_ = std::make_unique<Node>();
    journal_.clear();
    dirty_ = false;
    lastSaveOk_ = true;
    saveError_.clear();
    failure_ = SaveFailureKind::None;
    unreadable_ = false;
    loadWarning_.clear();
    synced_ = {};
    if (filePath_.isEmpty()) return;

    // A save that was killed half-way left its temporary file; no other copy
    // is saving while the lock can be had.
    const LinkEnd target = FollowLinks(filePath_);
    if (target.error.isEmpty() && QFileInfo::exists(TempPathFor(target.path))) {
        SaveLock lock;
        if (lock.Acquire(LockPathFor(target.path), 0, nullptr))
            ::unlink(QFile::encodeName(TempPathFor(target.path)).constData());
    }

    // Read where the links end now: a link changed after this does not
    // make the file read another than the file looked at above.
    FileStamp stamp;
    QString error;
    LeftOut leftOut;
    std::unique_ptr<Node> tree = ReadFile(target.error.isEmpty() ? target.path : filePath_, &error, leftOut, &stamp);
    if (!tree) {
        unreadable_ = true;
        loadWarning_ = QStringLiteral("The settings file %1 could not be read (%2). Orbelline Pro runs with its "
                                      "default settings this time and leaves the file as it is: changes made now "
                                      "are not saved.")
                           .arg(ShownPath(filePath_), error);
        qWarning("%s", qPrintable(loadWarning_));
        return;
    }
    root_ = std::move(tree);
    synced_ = stamp;
    loadWarning_ = WarningText(filePath_, leftOut);
    if (!loadWarning_.isEmpty()) qWarning("%s", qPrintable(loadWarning_));
}

std::unique_ptr<SettingsStore> SettingsStore::FromText(const QByteArray& text, QString* warning) {
    auto store = std::make_unique<SettingsStore>(QString());
    LeftOut leftOut;
    QByteArray data = text;
    if (data.size() > kSettingsMaxFileBytes) {
        leftOut.cut = true;
        data.truncate(data.lastIndexOf('\n', kSettingsMaxFileBytes - 1) + 1);
    }
    store->root_ = Parse(data, leftOut);
    store->loadWarning_ = WarningText(QStringLiteral("(text)"), leftOut);
    if (warning) *warning = store->loadWarning_;
    return store;
}

QByteArray SettingsStore::SavedBytes(TreeSize* size) const {
    QByteArray out = kHeading;
    TreeSize counted;
    struct Walk {
        static void Go(const Node& n, const QByteArray& prefix, QByteArray& out, TreeSize& counted) {
            for (const auto& [folded, c] : n.children) {
                ++counted.keys;
                counted.values += qint64(c->values.size());
                const QByteArray path =
                    prefix.isEmpty() ? Encode(c->name, Field::KeyName) : prefix + '\\' + Encode(c->name, Field::KeyName);
                // A key with subkeys and no values exists through its
                // subkeys' sections.
                if (!c->values.empty() || c->children.empty()) {
                    out += '[';
                    out += path;
                    out += "]\n";
                    for (const auto& v : c->values) {
                        EncodeInto(v.first, Field::ValueName, &out);
                        out += '=';
                        EncodeInto(v.second, Field::Value, &out);
                        out += '\n';
                    }
                }
                Go(*c, path, out, counted);
            }
        }
    };
    Walk::Go(*root_, QByteArray(), out, counted);
    if (size) *size = counted;
    return out;
}

QString SettingsStore::ToText() const { return QString::fromUtf8(SavedBytes()); }

void SettingsStore::Apply(Node& root, const Change& change) {
    Node* node = &root;
    const bool create = change.kind == Change::CreateKey || change.kind == Change::SetValue;
    const qsizetype walk = change.kind == Change::DeleteKey ? change.path.size() - 1 : change.path.size();
    for (qsizetype i = 0; i < walk && node; ++i)
        node = create ? node->AddChild(change.path[i]) : node->Child(change.path[i]);
    if (node == nullptr) return;
    switch (change.kind) {
        case Change::CreateKey: break;
        case Change::DeleteKey: node->RemoveChild(change.path.back()); break;
        case Change::SetValue: node->SetValue(change.name, change.text); break;
        case Change::DeleteValue: node->RemoveValue(change.name); break;
    }
}

void SettingsStore::Record(Change change) {
    Apply(*root_, change);
    journal_.push_back(std::move(change));
    dirty_ = true;
    if (deferDepth_ == 0) Save();
}

bool SettingsStore::SaveFailed(SaveFailureKind kind, const QString& why) {
    saveError_ = why;
    failure_ = kind;
    lastSaveOk_ = false;
    return false;
}

bool SettingsStore::Save() {
    if (filePath_.isEmpty()) {
        journal_.clear();
        dirty_ = false;
        saveError_.clear();
        failure_ = SaveFailureKind::None;
        return lastSaveOk_ = true;
    }
    // Never write over a file that could not be read.
    if (unreadable_)
        return SaveFailed(SaveFailureKind::Unreadable, QStringLiteral("the file could not be read when the program "
                                                                      "started, so it is left as it is"));

    constexpr SaveFailureKind passing = SaveFailureKind::Retryable;
    const LinkEnd target = FollowLinks(filePath_);
    if (!target.error.isEmpty())
        return SaveFailed(passing, QStringLiteral("its symbolic link cannot be followed: %1").arg(target.error));
    const QString folder = QFileInfo(target.path).absolutePath();
    // The program makes its own folder; a folder that a link points into is
    // the user's to make (it may be a drive not mounted yet).
    if (!target.linked) QDir().mkpath(folder);
    else if (!QFileInfo(folder).isDir())
        return SaveFailed(passing, QStringLiteral("it is a symbolic link to %1, whose folder does not exist")
                                       .arg(ShownPath(target.path)));
    SaveLock lock;
    QString why;
    if (!lock.Acquire(LockPathFor(target.path), kSettingsLockWaitMs, &why)) return SaveFailed(passing, why);

    // Another copy saved since this one last read or wrote the file: its
    // tree, with this run's changes on top, is what goes back. Every step
    // takes the file the links led to above, never the links again: a link
    // pointed elsewhere meanwhile must not bring another file's settings
    // into this one.
    const FileStamp now = StampOf(target.path);
    if (now.exists && !(now == synced_)) {
        LeftOut leftOut;
        FileStamp read;
        std::unique_ptr<Node> disk = ReadFile(target.path, &why, leftOut, &read);
        if (!disk) return SaveFailed(passing, QStringLiteral("the file could not be read again (%1)").arg(why));
        for (const Change& c : journal_) Apply(*disk, c);
        root_ = std::move(disk);
        synced_ = read;
    }
    TreeSize size;
    const QByteArray bytes = SavedBytes(&size);
    // The same changes never fit: only fewer settings (or another copy's
    // removals, read at the next save) make room.
    constexpr SaveFailureKind limit = SaveFailureKind::Limit;
    if (bytes.size() > kSettingsMaxFileBytes)
        return SaveFailed(limit,
                          QStringLiteral("the settings would take more than %1 MB").arg(kSettingsMaxFileBytes >> 20));
    if (size.keys > kSettingsMaxKeys)
        return SaveFailed(limit, QStringLiteral("the settings would hold more than %1 keys").arg(kSettingsMaxKeys));
    if (size.values > kSettingsMaxValues)
        return SaveFailed(limit, QStringLiteral("the settings would hold more than %1 values").arg(kSettingsMaxValues));
    if (!ReplaceFile(target.path, bytes, &why)) return SaveFailed(passing, why);
    synced_ = StampOf(target.path);
    journal_.clear();
    dirty_ = false;
    saveError_.clear();
    failure_ = SaveFailureKind::None;
    return lastSaveOk_ = true;
}

bool SettingsStore::LastSaveOk() const { return lastSaveOk_; }

const QString& SettingsStore::LastSaveError() const { return saveError_; }

SettingsStore::SaveFailureKind SettingsStore::LastSaveFailure() const { return failure_; }

bool SettingsStore::Saved() const { return !dirty_; }

QStringList SettingsStore::UnsavedKeys() const {
    QStringList keys;
    QSet<QString> seen;
    for (const Change& c : journal_) {
        const QString key = c.path.join(QLatin1Char('\\'));
        if (!seen.contains(Node::Fold(key))) {
            seen.insert(Node::Fold(key));
            keys << key;
        }
    }
    return keys;
}

qsizetype SettingsStore::UnsavedChangeCount() const { return qsizetype(journal_.size()); }

SettingsStore::Node* SettingsStore::Find(const QString& path) const {
    Node* node = root_.get();
    for (const QString& seg : Segments(path)) {
        node = node->Child(seg);
        if (node == nullptr) return nullptr;
    }
    return node;
}

bool SettingsStore::KeyExists(const QString& path) const { return Find(path) != nullptr; }

bool SettingsStore::CreateKey(const QString& path) {
    const QStringList segs = Segments(path);
    if (segs.isEmpty() || segs.size() > kSettingsMaxKeyDepth) return false;
    if (Find(path) != nullptr) return true;
    Record({Change::CreateKey, segs, {}, {}});
    return true;
}

bool SettingsStore::DeleteKey(const QString& path) {
    const QStringList segs = Segments(path);
    if (segs.isEmpty() || Find(path) == nullptr) return false;
    Record({Change::DeleteKey, segs, {}, {}});
    return true;
}

QStringList SettingsStore::SubKeyNames(const QString& path) const {
    QStringList names;
    if (const Node* node = Find(path))
        for (const auto& [folded, c] : node->children) names << c->name;
    return names;
}

QStringList SettingsStore::ValueNames(const QString& path) const {
    QStringList names;
    if (const Node* node = Find(path))
        for (const auto& v : node->values) names << v.first;
    return names;
}

bool SettingsStore::ValueExists(const QString& path, const QString& name) const {
    Node* node = Find(path);
    return node != nullptr && node != root_.get() && node->Value(name) != nullptr;
}

QString SettingsStore::ReadValue(const QString& path, const QString& name) const {
    Node* node = Find(path);
    if (node == nullptr) return QString();
    const auto* v = node->Value(name);
    return v ? v->second : QString();
}

bool SettingsStore::WriteValue(const QString& path, const QString& name, const QString& value) {
    Node* node = Find(path);
    if (node == nullptr || node == root_.get()) return false;
    // The text the value holds already: nothing to record, and nothing to
    // replay over what another copy may have saved meanwhile.
    const auto* v = node->Value(name);
    if (!v || v->second != value) Record({Change::SetValue, Segments(path), name, value});
    return deferDepth_ > 0 || !dirty_;
}

bool SettingsStore::DeleteValue(const QString& path, const QString& name) {
    Node* node = Find(path);
    if (node == nullptr || node->Value(name) == nullptr) return false;
    Record({Change::DeleteValue, Segments(path), name, {}});
    return true;
}

bool SettingsStore::Flush() { return !dirty_ || Save(); }

SettingsStore::DeferSave::DeferSave(SettingsStore& store) : store_(store) { ++store_.deferDepth_; }

SettingsStore::DeferSave::~DeferSave() {
    if (!ended_ && --store_.deferDepth_ == 0 && store_.dirty_) store_.Save();
}

bool SettingsStore::DeferSave::Commit() {
    if (!ended_) {
        ended_ = true;
        --store_.deferDepth_;
    }
    return store_.Flush();
}

SettingsStore& ProgramSettings() {
    static SettingsStore store(SettingsStore::DefaultFilePath());
    return store;
}

// ---------------------------------------------------------------------------

SettingsKey::SettingsKey(SettingsStore& store) : store_(store) {}

QString SettingsKey::Resolve(const QString& path) const {
    const bool absolute = path.startsWith(QLatin1Char('\\')) || !open_;
    QStringList segs = absolute ? QStringList() : Segments(current_);
    segs += Segments(path);
    return segs.join(QLatin1Char('\\'));
}

bool SettingsKey::OpenKey(const QString& path, bool canCreate) {
    const QString full = Resolve(path);
    if (!store_.KeyExists(full) && !(canCreate && store_.CreateKey(full))) return false;
    current_ = full;
    open_ = true;
    return true;
}

void SettingsKey::CloseKey() {
    current_.clear();
    open_ = false;
}

bool SettingsKey::KeyExists(const QString& path) const { return store_.KeyExists(Resolve(path)); }

bool SettingsKey::DeleteKey(const QString& path) { return store_.DeleteKey(Resolve(path)); }

QStringList SettingsKey::GetKeyNames() const { return open_ ? store_.SubKeyNames(current_) : QStringList(); }

QStringList SettingsKey::GetValueNames() const { return open_ ? store_.ValueNames(current_) : QStringList(); }

bool SettingsKey::ValueExists(const QString& name) const { return open_ && store_.ValueExists(current_, name); }

QString SettingsKey::ReadString(const QString& name) const {
    return open_ ? store_.ReadValue(current_, name) : QString();
}

bool SettingsKey::WriteString(const QString& name, const QString& value) {
    return open_ && store_.WriteValue(current_, name, value);
}

bool SettingsKey::DeleteValue(const QString& name) { return open_ && store_.DeleteValue(current_, name); }
