#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <vector>

struct SettingsStore::Node {
    QString name;
    std::vector<std::pair<QString, QString>> values;  // in first-written order
    std::vector<std::unique_ptr<Node>> children;      // sorted case-insensitively

    Node* Child(const QString& n) const {
        for (const auto& c : children)
            if (c->name.compare(n, Qt::CaseInsensitive) == 0) return c.get();
        return nullptr;
    }
    Node* AddChild(const QString& n) {
        if (Node* c = Child(n)) return c;
        auto node = std::make_unique<Node>();
        node->name = n;
        auto at = std::lower_bound(children.begin(), children.end(), n,
            [](const std::unique_ptr<Node>& a, const QString& b) {
                return a->name.compare(b, Qt::CaseInsensitive) < 0;
            });
        return children.insert(at, std::move(node))->get();
    }
    bool RemoveChild(const QString& n) {
        auto it = std::find_if(children.begin(), children.end(), [&](const std::unique_ptr<Node>& c) {
            return c->name.compare(n, Qt::CaseInsensitive) == 0;
        });
        if (it == children.end()) return false;
        children.erase(it);
        return true;
    }
    std::pair<QString, QString>* Value(const QString& n) {
        for (auto& v : values)
            if (v.first.compare(n, Qt::CaseInsensitive) == 0) return &v;
        return nullptr;
    }
    void SetValue(const QString& n, const QString& text) {
        if (auto* v = Value(n)) v->second = text;
        else values.emplace_back(n, text);
    }
};

namespace {

// A file larger than this is not a settings file; only its first part is read.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// Deepest key path kept; deeper ones (only a damaged or edited file has
// them) are left out, so walking and freeing the tree stays shallow.
constexpr int kMaxKeyDepth = 512;

QStringList Segments(const QString& path) { return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts); }

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

enum class Field { KeyName, ValueName, Value };

// %XX-escapes what would break the line structure; everything else stays
// as typed so the file reads naturally.
QByteArray Encode(const QString& text, Field field) {
    const QByteArray utf8 = text.toUtf8();
    int lead = 0;
    while (lead < utf8.size() && utf8[lead] == ' ') ++lead;
    int trail = utf8.size();
    while (trail > lead && utf8[trail - 1] == ' ') --trail;
    QByteArray out;
    out.reserve(utf8.size());
    static const char* hex = "0123456789ABCDEF";
    for (int i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        bool escape = c < 0x20 || c == 0x7F || c == '%' || (c == ' ' && (i < lead || i >= trail));
        if (field != Field::Value)
            escape = escape || c == '=' || c == '[' || c == ']' || c == ';' || c == '#';
        if (field == Field::KeyName) escape = escape || c == '\\';
        if (escape) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

QString Decode(const QByteArray& raw) {
    QByteArray out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size() && IsHex(raw[i + 1]) && IsHex(raw[i + 2])) {
            out += static_cast<char>(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2]));
            i += 2;
        } else {
            out += raw[i];
        }
    }
    return QString::fromUtf8(out);
}

QByteArray TrimBlanks(const QByteArray& s) {
    int b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.mid(b, e - b);
}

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

void SettingsStore::Load() {
    root_ = std::make_unique<Node>();
    dirty_ = false;
    QFile file(filePath_);
    if (filePath_.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
    const QByteArray data = file.read(kMaxFileBytes);
    Node* section = nullptr;
    for (const QByteArray& rawLine : data.split('\n')) {
        const QByteArray line = TrimBlanks(rawLine);
        if (line.isEmpty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            section = nullptr;
            if (!line.endsWith(']')) continue;
            QStringList names;
            for (const QByteArray& seg : line.mid(1, line.size() - 2).split('\\')) {
                const QString name = Decode(TrimBlanks(seg));
                if (!name.isEmpty()) names << name;
                if (names.size() > kMaxKeyDepth) break;
            }
            if (names.size() > kMaxKeyDepth) continue;
            Node* node = root_.get();
            for (const QString& name : names) node = node->AddChild(name);
            if (node != root_.get()) section = node;
            continue;
        }
        const int eq = line.indexOf('=');
        if (section == nullptr || eq < 0) continue;
        section->SetValue(Decode(TrimBlanks(line.left(eq))), Decode(TrimBlanks(line.mid(eq + 1))));
    }
}

QString SettingsStore::ToText() const {
    QByteArray out = "; Orbelline Pro settings\n";
    struct Walk {
        static void Go(const Node& n, const QByteArray& prefix, QByteArray& out) {
            for (const auto& c : n.children) {
                const QByteArray path =
                    prefix.isEmpty() ? Encode(c->name, Field::KeyName) : prefix + '\\' + Encode(c->name, Field::KeyName);
                out += '[' + path + "]\n";
                for (const auto& v : c->values)
                    out += Encode(v.first, Field::ValueName) + '=' + Encode(v.second, Field::Value) + '\n';
                Go(*c, path, out);
            }
        }
    };
    Walk::Go(*root_, QByteArray(), out);
    return QString::fromUtf8(out);
}

bool SettingsStore::Save() {
    dirty_ = false;
    if (filePath_.isEmpty()) return lastSaveOk_ = true;
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly)) return lastSaveOk_ = false;
    const QByteArray bytes = ToText().toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return lastSaveOk_ = false;
    }
    return lastSaveOk_ = file.commit();
}

void SettingsStore::Changed() {
    dirty_ = true;
    if (deferDepth_ == 0) Save();
}

bool SettingsStore::LastSaveOk() const { return lastSaveOk_; }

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
    if (segs.isEmpty() || segs.size() > kMaxKeyDepth) return false;
    if (Find(path) != nullptr) return true;
    Node* node = root_.get();
    for (const QString& seg : segs) node = node->AddChild(seg);
    Changed();
    return true;
}

bool SettingsStore::DeleteKey(const QString& path) {
    QStringList segs = Segments(path);
    if (segs.isEmpty()) return false;
    const QString last = segs.takeLast();
    Node* parent = Find(segs.join(QLatin1Char('\\')));
    if (parent == nullptr || !parent->RemoveChild(last)) return false;
    Changed();
    return true;
}

QStringList SettingsStore::SubKeyNames(const QString& path) const {
    QStringList names;
    if (const Node* node = Find(path))
        for (const auto& c : node->children) names << c->name;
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
    node->SetValue(name, value);
    Changed();
    return deferDepth_ > 0 || lastSaveOk_;
}

bool SettingsStore::DeleteValue(const QString& path, const QString& name) {
    Node* node = Find(path);
    if (node == nullptr) return false;
    auto it = std::find_if(node->values.begin(), node->values.end(), [&](const auto& v) {
        return v.first.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it == node->values.end()) return false;
    node->values.erase(it);
    Changed();
    return true;
}

bool SettingsStore::Flush() { return !dirty_ || Save(); }

SettingsStore::DeferSave::DeferSave(SettingsStore& store) : store_(store) { ++store_.deferDepth_; }

SettingsStore::DeferSave::~DeferSave() {
    if (--store_.deferDepth_ == 0 && store_.dirty_) store_.Save();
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
