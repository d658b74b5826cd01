#pragma once
// The settings record of the program and its load step.
//
// `ConfigData` holds every user setting in memory for the whole run; the
// settings key "HKEY_ORBEL_LINE" of the settings store holds the same values
// as texts (booleans "True"/"False", numbers and colours as decimal text).
// The saved observing places live in the key "Software\Hollowmere\User", one
// subkey per place.
//
// The windows that change a setting change the record and the key together
// (opening the key without creating it); nothing is written at exit.
#include "SettingsStore.h"
#include "fEdition.h"

#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QWidget;

// A colour value: red in the low byte, then green, then blue.
using ColourValue = std::int32_t;
constexpr ColourValue RGBColour(int r, int g, int b) { return r | (g << 8) | (b << 16); }

inline constexpr int LabelTypeCount = 22;  // feature types with their own label colour and flag
// The classic edition's label values are the first 20 ("A" to "T": no
// "Lunar Property" and no terminator label); its explorer's set k takes
// label k - 1. It neither reads nor writes the others.
inline constexpr int kClassicLabelRows = 20;

struct ConfigDataRec {
    // Capacities (characters) of the text fields; a longer stored text is cut.
    static constexpr int VersionCap = 6, LatDegCap = 3, LatMinCap = 2, LatSecCap = 2, LatDirCap = 5,
                         LongDegCap = 3, LongMinCap = 2, LongSecCap = 2, LongDirCap = 5, LocationCap = 64,
                         DateFormatCap = 12, PrinterTypeCap = 15;

    QString Version;          // "V3.00" after the load
    QString LatDeg;           // latitude, whole degrees as typed
    QString LatMin;
    QString LatSec;
    QString LatDir;           // "North" or "South"
    QString LongDeg;
    QString LongMin;
    QString LongSec;
    QString LongDir;          // "East" or "West"
    QString Location;         // name of the selected saved place
    std::uint8_t DayOrder = 0;       // first weekday of the calendars: 0 Sunday .. 6 Saturday
    std::uint8_t DateLayoutIdx = 0;  // 0 "dd/mm/yyyy", 1 "mm/dd/yyyy"
    QString DateFormat;
    bool DaylightSavings = false;
    std::int32_t TimeZone = 0;       // 0 "GMT - 12:00" .. 48 "GMT + 12:00" in half hours; 24 is GMT
    std::uint8_t PhaseDensity = 0;   // shading of printed phase symbols, 0 .. 100
    bool PrintDailyPhases = false;
    bool PrintMajorPhases = false;
    bool PrintLunarTimes = false;
    bool PrintSunTimes = false;
    QString PrinterType;             // "Laser", "BW Inkjet" or "Colour Inkjet"
    std::int32_t FeatureIdx = 0;     // feature type preselected by the feature windows
    bool UseOpenGL = false;
    bool ShowEarthshine = false;
    std::int32_t Resolution = 0;     // explorer map texture size, 1 .. 4
    ColourValue IdentifyColour = 0;
    ColourValue EyepieceColour = 0;
    std::int32_t OpticalSetup = 0;   // 0 binoculars, 1 telescope, 2 star diagonal, 3 refractor with star diagonal
    std::int32_t LEOpticalSetup = 0; // the explorer's optics, same codes
    bool LE1024 = false;
    bool DisableFactinos = false;
    bool PrintBlackBackground = false;
    QString LabelFontName;
    double LabelFontSize = 0;        // stored as ten times the value ("16" is 1.6)
    std::uint8_t LabelFontStyle = 0; // 0 Regular, 1 Bold, 2 Italic, 3 Bold Italic
    std::int32_t PixelThreshhold = 0;
    bool UseExtendedData = false;
    bool LookForUpgrade = false;
    std::int32_t RingWidth = 0;
    std::int32_t TooltipPause = 0;   // milliseconds
    bool ShowParallacticAngle = false;
    std::array<ColourValue, LabelTypeCount> LabelColour{};
    std::array<bool, LabelTypeCount> ShowLabel{};
    bool UseKilometres = false;      // written by the configuration window only; never loaded
    friend bool operator==(const ConfigDataRec&, const ConfigDataRec&) = default;
};

// The one settings record of the run (all zero until LoadConfigData).
extern ConfigDataRec ConfigData;

// Key names in the settings store.
inline const QString SettingsKeyName = QStringLiteral("HKEY_ORBEL_LINE");
inline const QString MakerKeyName = QStringLiteral("Software\\Hollowmere");
inline const QString LocationsKeyName = QStringLiteral("Software\\Hollowmere\\User");
inline const QString HomeLocationName = QStringLiteral("Home Location");
inline const QString ConfigVersionText = QStringLiteral("V3.00");

// Value name of element i (0 .. 21) of LabelColour / ShowLabel: the field
// name followed by the letter 'A' + i.
QString LabelValueName(const QString& field, int i);

// ---- Locale-independent conversions of setting texts ----------------------
// The settings file must read the same whatever the user's regional
// settings, so these never use the locale.

// Decimal whole number with an optional sign and surrounding spaces, within
// 32 bits ("65,535", "1.5", "0x10" and "" are not numbers).
bool TryParseSettingInt(const QString& text, std::int32_t& value);
// true only for exactly "True".
bool SettingTextIsTrue(const QString& text);
QString SettingBoolText(bool value);        // "True" / "False"
QString SettingIntText(std::int64_t value); // decimal, minus sign when negative
// Cuts a text to a capacity in characters, never inside a surrogate pair.
QString CutToCapacity(const QString& text, int capacity);

// What "V2.62" says as a number: character 2 and characters 4 to 5 of the
// first five (262); false when they are not three digits.
bool ParseConfigVersion(const QString& text, int& number);

// ---- The load step -------------------------------------------------------

// What the load step asks of the screen: the first run centres the main
// window and shows a box and the help page; a damaged time zone is reported.
class ConfigLoadHooks {
public:
    virtual ~ConfigLoadHooks() = default;
    virtual QSize ScreenSize() = 0;
    virtual QSize MainWindowSize() = 0;       // 800 x 600 while the main window is being created
    virtual void MoveMainWindow(int left, int top) = 0;
    virtual void ShowFirstRunInformation(const QString& text) = 0;  // information box, OK button
    virtual void OpenHelpPage(const QString& filePath) = 0;         // in the user's browser
    virtual void ShowTimeZoneWarning(const QString& text) = 0;      // warning box, OK button
    // The settings file could not be read, or only in part, or what the
    // start wrote could not be saved (warning box).
    virtual void ShowSettingsWarning(const QString& text) = 0;
};

// The hooks of the running program: the boxes and the help page go through
// the platform services (captioned with the application's title), the help
// page is found whatever its letter case, the main window is moved directly.
class ProgramConfigLoadHooks : public ConfigLoadHooks {
public:
    explicit ProgramConfigLoadHooks(QWidget* mainWindow) : mainWindow_(mainWindow) {}
    QSize ScreenSize() override;
    QSize MainWindowSize() override;
    void MoveMainWindow(int left, int top) override;
    void ShowFirstRunInformation(const QString& text) override;
    void OpenHelpPage(const QString& filePath) override;
    void ShowTimeZoneWarning(const QString& text) override;
    void ShowSettingsWarning(const QString& text) override;

private:
    QWidget* mainWindow_;
};

// The texts of the two boxes.
extern const QString FirstRunInformationText;
extern const QString TimeZoneDamagedText;

// Loads the settings key into `record`: removes a key left by an old version,
// adds missing values, writes the first-run defaults and the default saved
// place, reads every value with its repairs (writing repaired values back)
// and writes the current version. `appDir` is the program's folder (the help
// page is appDir + "/Docs/orbelline.htm").
//
// When the store could not read its file, the user is told first. A file
// that could not be read at all is not a first run: the program runs on the
// defaults without the greeting and the help page (the store keeps them in
// memory and leaves the file alone). What was left out of a file read in
// part, and what the start wrote but could not save, are told at the end,
// in one box.
//
// Both editions share the key. The classic edition neither reads, repairs
// nor writes the values it has no use for (ClassicUnknownSettings); their
// fields stay zero and whatever the key holds under those names is kept for
// the main program.
void LoadConfigData(SettingsStore& store, ConfigLoadHooks& hooks, const QString& appDir,
                    ConfigDataRec& record = ConfigData, TEdition edition = TEdition::Pro);

// ---- Saving what a window changed ------------------------------------------

// One value of the settings key as a window writes it.
struct SettingText {
    QString Name;
    QString Text;
};

// Writes into the settings key (opened, never created) each value of
// `after` whose text differs from the same value in `shown` (what the
// window showed when it opened): only what the user changed in this copy
// reaches the file, so a change another running copy saved meanwhile stays.
// The writes are saved together. False when the key is missing (nothing is
// written); whether the save succeeded is the store's Saved().
bool WriteChangedSettings(SettingsStore& store, const std::vector<SettingText>& shown,
                          const std::vector<SettingText>& after);

// The box of a save that failed: `what` (say "The location \"Harbour\"")
// could not be saved, the store's reason, and what becomes of the change:
// where trying again can succeed (disk full, say), that it holds for the
// session and is saved with the next save that succeeds, at the latest when
// the program closes; where it cannot (the file at a limit, or unreadable at
// start), that it holds for this session only, and for a limit, what makes
// room.
QString UnsavedSettingsText(const SettingsStore& store, const QString& what);
// Shows that box (warning, OK).
void ReportUnsavedSettings(const SettingsStore& store, const QString& what);

// The box of a save that had nothing new to save and failed on changes
// that earlier saves left unsaved: what they are, the store's reason and
// what becomes of them (as UnsavedSettingsText).
QString PendingSettingsText(const SettingsStore& store);
// Shows that box (warning, OK).
void ReportPendingSettings(const SettingsStore& store);

// After a window has written its settings: nothing when everything is on
// disk; else, when the window's writes changed something (`changed`: the
// store's UnsavedChangeCount() grew), the box of ReportUnsavedSettings for
// `what`, and when they changed nothing, the box of ReportPendingSettings,
// which a file unreadable at start does not get (the user was told at start
// that nothing of this session is saved).
void ReportSettingsSave(const SettingsStore& store, bool changed, const QString& what);

// At the program's end: saves what earlier saves could not. While that
// fails in a way that trying again can mend, a box names what is unsaved
// and why and asks whether to try again (say, after freeing disk space); No
// gives them up. Nothing is asked when trying again cannot succeed (the
// file at a limit, or unreadable at start): the user was told when the save
// failed that the change holds for this session only. True when nothing is
// left unsaved.
bool SaveSettingsAtExit(SettingsStore& store = ProgramSettings());
// The text of that box.
QString UnsavedAtExitText(const SettingsStore& store);

// The values of the key the classic edition does not know.
inline constexpr const char* ClassicUnknownSettings[] = {
    "EyepieceColour", "LEOpticalSetup", "UseExtendedData", "LookForUpgrade", "EyepieceInfoUpdated",
    "ShowParallacticAngle", "RingWidth", "TooltipPause", "UseKilometres",
};
// True when `name` (any letter case) is one of them.
bool ClassicUnknownSetting(const QString& name);
// True when the edition reads and writes the value `name`.
bool EditionKnowsSetting(TEdition edition, const QString& name);
