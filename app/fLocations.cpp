/*
 * Keeps saved observing places in the settings store, turning a place's separate boxes into
 * fixed-width texts and back. Reading, writing and deleting first pass the name through the same
 * check and only then build a key path from it. The text builders and the reader share one column
 * layout, so a change to either must be matched in the other. Names are not trimmed here; callers
 * do that beforehand.
 */
#include "fLocations.h"

#include "fConfigData.h"

namespace {

const QString kInvalidNameCaption = QStringLiteral("Orbelline Pro: Invalid Location Name");

// Zeros go in front of the trimmed text, so "5" at width 3 becomes "005" and an empty box becomes
// "000". Longer text comes back whole and would shift the columns ReadLocation cuts by, so boxes
// must not exceed their width.
QString PadLeft(const QString& text, int width) {
    const QString t = text.trimmed();
    return t.size() >= width ? t : QString(width - t.size(), QLatin1Char('0')) + t;
}

// The empty-name text can be blank because only the presence of a problem matters here, not its
// message.
bool Acceptable(const QString& name) { return !LocationNameProblem(name, QString()).has_value(); }

QString PlacePath(const QString& name) { return LocationsKeyName + QLatin1Char('\\') + name; }

QString Quoted(const QString& name, const char* tail) {
    return QLatin1Char('"') + name + QLatin1Char('"') + QLatin1String(tail);
}

}  // namespace

QStringList LocationNames(const SettingsStore& store) { return store.SubKeyNames(LocationsKeyName); }

std::optional<QString> StoredLocationName(const SettingsStore& store, const QString& name) {
    for (const QString& n : LocationNames(store))
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
    return std::nullopt;
}

std::optional<LocationMessage> LocationNameProblem(const QString& trimmedName, const QString& emptyText) {
    if (trimmedName.isEmpty())
        return LocationMessage{emptyText, QStringLiteral("Orbelline Pro: Missing Information")};
    // A backslash separates key levels, so a name holding one would address a deeper key.
    if (trimmedName.contains(QLatin1Char('\\')) || trimmedName.contains(QLatin1Char('/')))
        return LocationMessage{QStringLiteral("A location name cannot contain the characters \\ or /."),
                               kInvalidNameCaption};
    // The line and paragraph separators have Unicode categories of their own, so the two category
    // tests would miss them.
    for (QChar c : trimmedName)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return LocationMessage{QStringLiteral("A location name cannot contain control characters."),
                                   kInvalidNameCaption};
    // The size counts UTF-16 units, so a character outside the basic plane uses two of the 64.
    if (trimmedName.size() > kLocationNameMax)
        return LocationMessage{QStringLiteral("A location name can be at most %1 characters long.").arg(kLocationNameMax),
                               kInvalidNameCaption};
    return std::nullopt;
}

QString LatitudeText(const LocationRec& r) {
    return PadLeft(r.LatDeg, 2) + PadLeft(r.LatMin, 2) + PadLeft(r.LatSec, 2) + QLatin1Char(' ') + r.LatDir;
}

QString LongitudeText(const LocationRec& r) {
    return PadLeft(r.LongDeg, 3) + PadLeft(r.LongMin, 2) + PadLeft(r.LongSec, 2) + QLatin1Char(' ') + r.LongDir;
}

bool ReadLocation(const SettingsStore& store, const QString& name, LocationRec& r) {
    if (!Acceptable(name) || !store.KeyExists(PlacePath(name))) return false;
    const QString path = PlacePath(name);
    // Six digits, a space and a five-letter direction make 12 characters; longitude has one more
    // degree digit.
    const QString lat = store.ReadValue(path, QStringLiteral("Latitude")).left(12);
    const QString lon = store.ReadValue(path, QStringLiteral("Longitude")).left(13);
    // Cutting past the end of a short or missing value gives empty boxes, not a failure.
    r.LatDeg = lat.mid(0, 2);
    r.LatMin = lat.mid(2, 2);
    r.LatSec = lat.mid(4, 2);
    // Index 6 is the space, so the direction starts at 7.
    r.LatDir = lat.mid(7, 5);
    r.LongDeg = lon.mid(0, 3);
    r.LongMin = lon.mid(3, 2);
    r.LongSec = lon.mid(5, 2);
    r.LongDir = lon.mid(8, 5);
    std::int32_t zone = 0;
    if (TryParseSettingInt(store.ReadValue(path, QStringLiteral("TimeZone")), zone) && zone >= 0 && zone <= 48)
        r.TimeZone = zone;
    // Only the exact text "True" turns it on; a missing value reads as off.
    r.DST = store.ReadValue(path, QStringLiteral("DST")) == QStringLiteral("True");
    return true;
}

bool WriteLocation(SettingsStore& store, const QString& name, const LocationRec& r, bool create) {
    if (!Acceptable(name)) return false;
    const QString path = PlacePath(name);
    // The place and its four values reach the disk together.
    SettingsStore::DeferSave batch(store);
    // An existing key is overwritten whatever `create` says.
    if (!store.KeyExists(path) && !(create && store.CreateKey(path))) return false;
    bool ok = store.WriteValue(path, QStringLiteral("Latitude"), LatitudeText(r));
    // The write stands left of `&& ok` so that it still runs after an earlier one failed.
    ok = store.WriteValue(path, QStringLiteral("Longitude"), LongitudeText(r)) && ok;
    ok = store.WriteValue(path, QStringLiteral("Timezone"), QString::number(r.TimeZone)) && ok;
    ok = store.WriteValue(path, QStringLiteral("DST"), SettingBoolText(r.DST)) && ok;
    return ok;
}

bool DeleteLocation(SettingsStore& store, const QString& name) {
    if (!Acceptable(name)) return false;
    return store.DeleteKey(PlacePath(name));
}

LocationRec BlankLocation() {
    LocationRec r;
    r.LatDeg = r.LatMin = r.LatSec = QStringLiteral("00");
    r.LatDir = QStringLiteral("North");
    r.LongDeg = QStringLiteral("000");
    r.LongMin = r.LongSec = QStringLiteral("00");
    r.LongDir = QStringLiteral("East");
    r.TimeZone = 24;
    r.DST = false;
    return r;
}

QString LocationAddedText(const QString& name) { return Quoted(name, " Location Added."); }
QString LocationUpdatedText(const QString& name) { return Quoted(name, " Location Updated."); }
QString LocationDeletedText(const QString& name) { return Quoted(name, " Location Deleted."); }
