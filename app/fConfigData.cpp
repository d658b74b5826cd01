#include "fConfigData.h"

#include "Pictures.h"
#include "Services.h"

#include <QDir>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <limits>

ConfigDataRec ConfigData;

const QString FirstRunInformationText = QStringLiteral(
    "Since this is your first time running Orbelline Pro, the first thing you should do is set up your "
    "location details on the Configuration screen. Without specifying this information, Orbelline Pro's "
    "calculations will not be correct for your location.\n\n"
    "You should also read the Help file (which will start up automatically) before using Orbelline Pro as it "
    "will help you get the most out of the program.");

const QString TimeZoneDamagedText =
    QStringLiteral("\r\nYour Timezone setting was damaged. Please reset it in Orbelline's Configuration screen.");

QString LabelValueName(const QString& field, int i) { return field + QChar(u'A' + i); }

bool TryParseSettingInt(const QString& text, std::int32_t& value) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
    if (i == t.size()) return false;
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
        if (v > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return false;
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool SettingTextIsTrue(const QString& text) { return text == QLatin1String("True"); }

QString SettingBoolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString SettingIntText(std::int64_t value) { return QString::number(value); }

QString CutToCapacity(const QString& text, int capacity) {
    if (text.size() <= capacity) return text;
    int n = capacity;
    if (n > 0 && text[n - 1].isHighSurrogate()) --n;
    return text.left(n);
}

bool ParseConfigVersion(const QString& text, int& number) {
    const QString first5 = text.left(5);
    if (first5.size() < 5) return false;
    const QString digits = QString(first5[1]) + first5.mid(3, 2);
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return false;
    number = digits.toInt();
    return true;
}

bool ClassicUnknownSetting(const QString& name) {
    for (const char* unknown : ClassicUnknownSettings)
        if (name.compare(QLatin1String(unknown), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool EditionKnowsSetting(TEdition edition, const QString& name) {
    return edition != TEdition::Classic || !ClassicUnknownSetting(name);
}

namespace {

// A stored version below this (V2.63) belongs to a settings layout that is
// no longer read; its key and the saved places are removed.
constexpr int OldestKeptVersion = 263;

// Written when an existing key lacks them (only an empty text counts as missing).
struct NamedText {
    const char* name;
    const char* text;
};
constexpr NamedText MissingValueDefaults[] = {
    {"UseOpenGL", "False"},      {"ShowEarthshine", "True"},       {"Resolution", "1"},
    {"LE1024", "False"},         {"DisableFactinos", "False"},     {"PrintBlackBackground", "True"},
    {"UseExtendedData", "True"}, {"LookForUpgrade", "False"},
};

constexpr ColourValue IdentifyColourDefault = 65535;                       // yellow
constexpr ColourValue LargestColour = 0xFFFFFF;                            // 8 bits each of red, green, blue
constexpr ColourValue EyepieceColourFirstRun = RGBColour(0, 0, 32);
constexpr ColourValue EyepieceColourRepair = RGBColour(32, 32, 32);
constexpr ColourValue LabelColourDefault = RGBColour(255, 255, 192);

// Entries of the feature-type list that FeatureIdx indexes (21 feature
// types and the atlas charts).
constexpr int FeatureTypeCount = 22;

// Reads and repairs the values of the open settings key.
class Reader {
public:
    explicit Reader(SettingsKey& key) : key_(key) {}

    QString Text(const char* name, int capacity) { return CutToCapacity(key_.ReadString(name), capacity); }
    bool Bool(const char* name) { return SettingTextIsTrue(key_.ReadString(name)); }

    // A whole number; one that does not convert, or lies outside lo..hi,
    // is replaced by `repair` and written back.
    std::int32_t Int(const QString& name, std::int32_t repair, std::int64_t lo = std::numeric_limits<std::int32_t>::min(),
                     std::int64_t hi = std::numeric_limits<std::int32_t>::max()) {
        std::int32_t v = 0;
        if (TryParseSettingInt(key_.ReadString(name), v) && v >= lo && v <= hi) return v;
        key_.WriteString(name, SettingIntText(repair));
        return repair;
    }

    // A degree, minute or second text of the observer's place: whole
    // digits up to `maximum`, else `repair`, written back. (A sign, a
    // fraction or a number beyond the range would place the observer off
    // the Earth.)
    QString Angle(const char* name, int capacity, int maximum, const char* repair) {
        const QString text = Text(name, capacity);
        if (DigitsValue(text) <= maximum) return text;
        key_.WriteString(name, QString::fromLatin1(repair));
        return QString::fromLatin1(repair);
    }
    // Minutes and seconds must be zero at the largest degree (90 N, 180 W).
    void ZeroAtMaximum(const QString& degrees, int maximum, QString& minutes, const char* minutesName,
                       QString& seconds, const char* secondsName) {
        if (DigitsValue(degrees) != maximum) return;
        for (auto [text, name] : {std::pair{&minutes, minutesName}, std::pair{&seconds, secondsName}}) {
            if (DigitsValue(*text) == 0) continue;
            *text = QStringLiteral("00");
            key_.WriteString(name, *text);
        }
    }
    // The value of a text of whole digits (spaces around allowed), or a
    // number above every range when it is anything else.
    static int DigitsValue(const QString& text) {
        const QString t = text.trimmed();
        if (t.isEmpty()) return std::numeric_limits<int>::max();
        int v = 0;
        for (const QChar c : t) {
            if (c < u'0' || c > u'9' || v > 100000) return std::numeric_limits<int>::max();
            v = v * 10 + (c.unicode() - u'0');
        }
        return v;
    }

    SettingsKey& key_;
};

void WriteFirstRunValues(SettingsKey& key, TEdition edition) {
    const NamedText values[] = {
        {"Version", "V3.00"},
        {"LatDeg", "00"},
        {"LatMin", "00"},
        {"LatSec", "00"},
        {"LongDeg", "000"},
        {"LongMin", "00"},
        {"LongSec", "00"},
        {"LatDir", "North"},
        {"LongDir", "West"},
        {"Location", ""},
        {"DayOrder", "0"},
        {"DateLayoutIdx", "0"},
        {"DateFormat", "dd/mm/yyyy"},
        {"DaylightSavings", "False"},
        {"TimeZone", "24"},
        {"FeatureIdx", "2"},
        {"PhaseDensity", "75"},
        {"PhasePrintout", "3"},
        {"PrintDailyPhases", "True"},
        {"PrintMajorPhases", "True"},
        {"PrintLunarTimes", "True"},
        {"PrintSunTimes", "True"},
        {"PrinterType", "Laser"},
        {"UseOpenGL", "True"},
        {"Resolution", "1"},
        {"IdentifyColour", "65535"},
        {"EyepieceColour", nullptr},  // RGB(0,0,32), below
        {"OpticalSetup", "0"},
        {"LEOpticalSetup", "0"},
        {"LE1024", "False"},
        {"DisableFactinos", "False"},
        {"PrintBlackBackground", "True"},
        {"UseExtendeddata", "False"},
        {"LookForUpgrade", "False"},
        {"EyepieceInfoUpdated", "True"},
        {"ShowParallacticAngle", "False"},
    };
    for (const NamedText& v : values)
        if (EditionKnowsSetting(edition, QLatin1String(v.name)))
            key.WriteString(v.name, v.text ? QString::fromLatin1(v.text) : SettingIntText(EyepieceColourFirstRun));
}

}  // namespace

void LoadConfigData(SettingsStore& store, ConfigLoadHooks& hooks, const QString& appDir, ConfigDataRec& record,
                    TEdition edition) {
    const auto knows = [edition](const char* name) { return EditionKnowsSetting(edition, QLatin1String(name)); };
    // The whole step reaches the disk as one file replacement.
    SettingsStore::DeferSave hold(store);
    record = ConfigDataRec{};
    SettingsKey key(store);
    // A file that could not be read at all is told of now: the start goes
    // on with the defaults. What was left out of a file read in part is
    // told at the end, in one box with what the start could not save.
    const bool unreadable = store.FileUnreadable();
    if (unreadable) hooks.ShowSettingsWarning(store.LoadWarning());

    // 1. A key left by an old version goes, with every saved place. Only a
    //    version that reads as a number counts: a damaged or missing text
    //    must never cost the user the saved places.
    if (store.KeyExists(SettingsKeyName)) {
        int version = 0;
        if (ParseConfigVersion(store.ReadValue(SettingsKeyName, QStringLiteral("Version")), version) &&
            version < OldestKeptVersion) {
            store.DeleteKey(SettingsKeyName);
            store.DeleteKey(MakerKeyName);
        }
    }

    if (key.OpenKey(SettingsKeyName, false)) {
        // 2. Values added by later versions.
        for (const NamedText& v : MissingValueDefaults)
            if (knows(v.name) && key.ReadString(v.name).isEmpty()) key.WriteString(v.name, v.text);
    } else {
        // 3. First run.
        key.OpenKey(SettingsKeyName, true);
        WriteFirstRunValues(key, edition);
        const QSize screen = hooks.ScreenSize();
        const QSize window = hooks.MainWindowSize();
        const int left = (screen.width() - window.width()) / 2;
        const int top = (screen.height() - window.height()) / 2;
        hooks.MoveMainWindow(left, top);
        key.WriteString(QStringLiteral("Main"), SettingIntText(left) + u',' + SettingIntText(top));
        // The box waits for the user: what the first run wrote reaches the
        // disk before it, so a program ended there is not a first run again.
        store.Flush();
        if (!unreadable) {
            hooks.ShowFirstRunInformation(FirstRunInformationText);
            QString dir = appDir;
            if (!dir.endsWith(u'/')) dir += u'/';
            hooks.OpenHelpPage(dir + QStringLiteral("Docs/orbelline.htm"));
        }
    }

    // 4. The saved places, with the default one.
    if (!store.KeyExists(LocationsKeyName)) {
        SettingsKey place(store);
        place.OpenKey(LocationsKeyName + u'\\' + HomeLocationName, true);
        place.WriteString(QStringLiteral("Latitude"), QStringLiteral("000000 North"));
        place.WriteString(QStringLiteral("Longitude"), QStringLiteral("0000000 West"));
        place.WriteString(QStringLiteral("Timezone"), QStringLiteral("24"));
        place.WriteString(QStringLiteral("DST"), QStringLiteral("False"));
        key.WriteString(QStringLiteral("Location"), HomeLocationName);
    }

    // 5. Read, in the record's order.
    Reader r(key);
    ConfigDataRec& c = record;
    c.Version = r.Text("Version", ConfigDataRec::VersionCap);
    c.LatDeg = r.Angle("LatDeg", ConfigDataRec::LatDegCap, 90, "00");
    c.LatMin = r.Angle("LatMin", ConfigDataRec::LatMinCap, 59, "00");
    c.LatSec = r.Angle("LatSec", ConfigDataRec::LatSecCap, 59, "00");
    r.ZeroAtMaximum(c.LatDeg, 90, c.LatMin, "LatMin", c.LatSec, "LatSec");
    c.LatDir = r.Text("LatDir", ConfigDataRec::LatDirCap);
    c.LongDeg = r.Angle("LongDeg", ConfigDataRec::LongDegCap, 180, "000");
    c.LongMin = r.Angle("LongMin", ConfigDataRec::LongMinCap, 59, "00");
    c.LongSec = r.Angle("LongSec", ConfigDataRec::LongSecCap, 59, "00");
    r.ZeroAtMaximum(c.LongDeg, 180, c.LongMin, "LongMin", c.LongSec, "LongSec");
    c.LongDir = r.Text("LongDir", ConfigDataRec::LongDirCap);
    c.Location = r.Text("Location", ConfigDataRec::LocationCap);
    // These index tables of seven weekdays and two date layouts.
    c.DayOrder = static_cast<std::uint8_t>(r.Int("DayOrder", 0, 0, 6));
    c.DateLayoutIdx = static_cast<std::uint8_t>(r.Int("DateLayoutIdx", 0, 0, 1));
    c.DateFormat = r.Text("DateFormat", ConfigDataRec::DateFormatCap);
    c.DaylightSavings = r.Bool("DaylightSavings");
    {
        // 49 zones; an empty, unreadable or out-of-range index is damaged.
        const QString text = CutToCapacity(key.ReadString(QStringLiteral("TimeZone")), 5);
        std::int32_t zone = 0;
        if (TryParseSettingInt(text, zone) && zone >= 0 && zone <= 48) {
            c.TimeZone = zone;
        } else {
            key.WriteString(QStringLiteral("TimeZone"), QStringLiteral("24"));
            hooks.ShowTimeZoneWarning(TimeZoneDamagedText);
            c.TimeZone = 24;
        }
    }
    c.PhaseDensity = static_cast<std::uint8_t>(r.Int("PhaseDensity", 75, 0, 100));
    c.PrintDailyPhases = r.Bool("PrintDailyPhases");
    c.PrintMajorPhases = r.Bool("PrintMajorPhases");
    c.PrintLunarTimes = r.Bool("PrintLunarTimes");
    c.PrintSunTimes = r.Bool("PrintSunTimes");
    c.PrinterType = r.Text("PrinterType", ConfigDataRec::PrinterTypeCap);
    if (c.PrinterType.trimmed().isEmpty()) {
        c.PrinterType = QStringLiteral("Laser");
        key.WriteString(QStringLiteral("PrinterType"), c.PrinterType);
    }
    c.FeatureIdx = r.Int("FeatureIdx", 2, 0, FeatureTypeCount - 1);  // an index into the feature types
    c.UseOpenGL = r.Bool("UseOpenGL");
    c.ShowEarthshine = r.Bool("ShowEarthshine");
    c.Resolution = r.Int("Resolution", 1, 1, 4);
    c.IdentifyColour = r.Int("IdentifyColour", IdentifyColourDefault, 0, LargestColour);
    if (knows("EyepieceColour")) c.EyepieceColour = r.Int("EyepieceColour", EyepieceColourRepair, 0, LargestColour);
    c.OpticalSetup = r.Int("OpticalSetup", 0, 0, 3);
    if (knows("LEOpticalSetup")) c.LEOpticalSetup = r.Int("LEOpticalSetup", 0, 0, 3);
    c.LE1024 = r.Bool("LE1024");
    c.DisableFactinos = r.Bool("DisableFactinos");
    c.PrintBlackBackground = r.Bool("PrintBlackBackground");
    c.LabelFontName = key.ReadString(QStringLiteral("LabelFontName"));
    if (c.LabelFontName.isEmpty()) {
        c.LabelFontName = QStringLiteral("Arial");
        key.WriteString(QStringLiteral("LabelFontName"), c.LabelFontName);
    }
    c.LabelFontSize = r.Int("LabelFontSize", 16, 1, 512) / 10.0;  // stored in tenths; the font dialog's point sizes
    {
        // Any number but 0..3 reads as regular without being rewritten.
        std::int32_t style = r.Int("LabelFontStyle", 0);
        c.LabelFontStyle = static_cast<std::uint8_t>(style >= 0 && style <= 3 ? style : 0);
    }
    c.PixelThreshhold = r.Int("PixelThreshhold", 18, 0, 999);  // its box holds three digits
    if (knows("UseExtendedData")) c.UseExtendedData = r.Bool("UseExtendedData");
    if (knows("LookForUpgrade")) c.LookForUpgrade = r.Bool("LookForUpgrade");
    // The ranges of their boxes in the configuration window: 0 to 99 pixels
    // and 0 to 99 seconds.
    if (knows("RingWidth")) c.RingWidth = r.Int("RingWidth", 2, 0, 99);
    if (knows("TooltipPause")) c.TooltipPause = r.Int("TooltipPause", 1000, 0, 99000);
    if (knows("ShowParallacticAngle")) {
        if (key.ReadString(QStringLiteral("ShowParallacticAngle")).isEmpty())
            key.WriteString(QStringLiteral("ShowParallacticAngle"), QStringLiteral("True"));
        c.ShowParallacticAngle = r.Bool("ShowParallacticAngle");
    }
    const int labels = edition == TEdition::Classic ? kClassicLabelRows : LabelTypeCount;
    for (int i = 0; i < labels; ++i) {
        c.LabelColour[i] = r.Int(LabelValueName(QStringLiteral("LabelColour"), i), LabelColourDefault, 0, LargestColour);
        const QString flag = LabelValueName(QStringLiteral("ShowLabel"), i);
        if (key.ReadString(flag).isEmpty()) key.WriteString(flag, QStringLiteral("True"));
        c.ShowLabel[i] = SettingTextIsTrue(key.ReadString(flag));
    }

    // 6. The current version.
    key.WriteString(QStringLiteral("Version"), ConfigVersionText);
    c.Version = ConfigVersionText;

    // 7.
    key.CloseKey();
    // A file that could not be read was told of above; any other failure
    // to save what the start wrote is told now.
    QStringList told;
    if (!unreadable && !store.LoadWarning().isEmpty()) told << store.LoadWarning();
    if (!hold.Commit() && !unreadable)
        told << UnsavedSettingsText(store, QStringLiteral("The settings written at start"));
    if (!told.isEmpty()) hooks.ShowSettingsWarning(told.join(QStringLiteral("\r\n\r\n")));
}

bool WriteChangedSettings(SettingsStore& store, const std::vector<SettingText>& shown,
                          const std::vector<SettingText>& after) {
    SettingsKey key(store);
    if (!key.OpenKey(SettingsKeyName, false)) return false;
    SettingsStore::DeferSave batch(store);
    for (const SettingText& v : after) {
        const auto was = std::find_if(shown.begin(), shown.end(), [&v](const SettingText& s) {
            return s.Name.compare(v.Name, Qt::CaseInsensitive) == 0;
        });
        if (was == shown.end() || was->Text != v.Text) key.WriteString(v.Name, v.Text);
    }
    key.CloseKey();
    batch.Commit();
    return true;
}

namespace {

const QString kUnsavedCaption = QStringLiteral("Orbelline Pro Error");

// The reason a save failed, as a clause ("No space left on device").
QString SaveFailure(const SettingsStore& store) {
    return store.LastSaveError().isEmpty() ? QStringLiteral("the file could not be written") : store.LastSaveError();
}

// What becomes of changes that are not saved, by what trying again can do:
// of one change (`plural` false) or of several.
QString UnsavedFate(const SettingsStore& store, bool plural) {
    const QString it = plural ? QStringLiteral("them") : QStringLiteral("it");
    const QString holds = plural ? QStringLiteral("They hold") : QStringLiteral("The change holds");
    switch (store.LastSaveFailure()) {
        case SettingsStore::SaveFailureKind::Limit:
            return QStringLiteral("%1 for this session only: saving %2 again cannot succeed while the settings file "
                                  "is this full. Deleting saved locations that are no longer needed makes room.")
                .arg(holds, it);
        case SettingsStore::SaveFailureKind::Unreadable: return holds + QStringLiteral(" for this session only.");
        default:
            return QStringLiteral("%1 for the rest of this session. Orbelline Pro saves %2 with the next change that "
                                  "can be saved, or when it closes.")
                .arg(holds, it);
    }
}

// What is unsaved, in the user's words: a place by its name, the program's
// own settings as one.
QString UnsavedWhat(const SettingsStore& store) {
    QStringList what;
    const QString places = LocationsKeyName + u'\\';
    for (const QString& key : store.UnsavedKeys()) {
        QString item;
        if (key.startsWith(places, Qt::CaseInsensitive))
            item = QStringLiteral("the saved location \"%1\"").arg(key.mid(places.size()).section(u'\\', 0, 0));
        else if (key.compare(SettingsKeyName, Qt::CaseInsensitive) == 0 || key.isEmpty())
            item = QStringLiteral("your settings");
        else
            item = QStringLiteral("the settings of %1").arg(key);
        if (!what.contains(item)) what << item;
    }
    if (what.isEmpty()) what << QStringLiteral("your settings");
    constexpr int kListed = 8;
    if (what.size() > kListed) {
        const qsizetype more = what.size() - kListed;
        what = what.mid(0, kListed);
        what << QStringLiteral("%1 more").arg(more);
    }
    return what.join(QStringLiteral(", "));
}

}  // namespace

QString UnsavedSettingsText(const SettingsStore& store, const QString& what) {
    return QStringLiteral("%1 could not be saved to the settings file %2 (%3).\r\n\r\n")
               .arg(what, QDir::toNativeSeparators(store.FilePath()), SaveFailure(store)) +
           UnsavedFate(store, false);
}

void ReportUnsavedSettings(const SettingsStore& store, const QString& what) {
    ShowMessageBox(UnsavedSettingsText(store, what), kUnsavedCaption, mbOK, TMsgIcon::Warning);
}

QString PendingSettingsText(const SettingsStore& store) {
    return QStringLiteral("Earlier changes to %1 are still not saved to the settings file %2 (%3).\r\n\r\n")
               .arg(UnsavedWhat(store), QDir::toNativeSeparators(store.FilePath()), SaveFailure(store)) +
           UnsavedFate(store, true);
}

void ReportPendingSettings(const SettingsStore& store) {
    ShowMessageBox(PendingSettingsText(store), kUnsavedCaption, mbOK, TMsgIcon::Warning);
}

void ReportSettingsSave(const SettingsStore& store, bool changed, const QString& what) {
    if (store.Saved()) return;
    if (changed) ReportUnsavedSettings(store, what);
    else if (store.LastSaveFailure() != SettingsStore::SaveFailureKind::Unreadable) ReportPendingSettings(store);
}

QString UnsavedAtExitText(const SettingsStore& store) {
    return QStringLiteral("Changes to %1 could not be saved to the settings file %2 (%3).\r\n\r\n"
                          "Do you want to try again? If you answer No, these changes are lost.")
        .arg(UnsavedWhat(store), QDir::toNativeSeparators(store.FilePath()), SaveFailure(store));
}

bool SaveSettingsAtExit(SettingsStore& store) {
    while (!store.Flush()) {
        // Only where trying again can succeed: a limit or a file unreadable
        // at start was told when the save failed, as lasting this session
        // only.
        if (store.LastSaveFailure() != SettingsStore::SaveFailureKind::Retryable) return false;
        if (ShowMessageBox(UnsavedAtExitText(store), kUnsavedCaption, mbYes | mbNo, TMsgIcon::Warning) != mrYes)
            return false;
    }
    return true;
}

QSize ProgramConfigLoadHooks::ScreenSize() { return Services().ScreenSize(); }

QSize ProgramConfigLoadHooks::MainWindowSize() { return mainWindow_ ? mainWindow_->size() : QSize(800, 600); }

void ProgramConfigLoadHooks::MoveMainWindow(int left, int top) {
    if (mainWindow_) mainWindow_->move(left, top);
}

void ProgramConfigLoadHooks::ShowFirstRunInformation(const QString& text) {
    ShowMessageBox(text, ApplicationTitle(), mbOK, TMsgIcon::Information);
}

void ProgramConfigLoadHooks::OpenHelpPage(const QString& filePath) {
    const QString found = FindFileCaseInsensitive(filePath);
    Services().OpenUrl(QUrl::fromLocalFile(found.isEmpty() ? filePath : found).toString());
}

void ProgramConfigLoadHooks::ShowTimeZoneWarning(const QString& text) {
    ShowMessageBox(text, ApplicationTitle(), mbOK, TMsgIcon::Warning);
}

void ProgramConfigLoadHooks::ShowSettingsWarning(const QString& text) {
    ShowMessageBox(text, ApplicationTitle(), mbOK, TMsgIcon::Warning);
}
