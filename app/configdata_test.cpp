/*
 * Checks how LoadConfigData turns a settings file, whole, old, damaged or absent, into a
 * ConfigDataRec, and what it writes back on the way. The fixture keeps a private settings.ini in a
 * temporary folder; a test prepares it with Put or raw bytes, runs Load, then compares the record,
 * the texts in the store and the boxes, pages and window moves that the hooks recorded. Restart
 * swaps in a new store on the same path, so values compared after it came from disk and not from
 * memory. The ConfigConversions tests call the text conversions directly, and the last test runs
 * the load with ProgramConfigLoadHooks over fake platform services.
 */
#include "fConfigData.h"

#include "Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Stands in for the screen: a 1024 x 768 desktop, the main window at its
// creation size, and a record of every box and page the load asks for.
struct FakeHooks : ConfigLoadHooks {
    // The two sizes are constants so that the centred position can be worked out by hand; a test
    // that needs another screen has to change the expected move and the stored "Main" text with
    // it.
    QSize ScreenSize() override { return {1024, 768}; }
    QSize MainWindowSize() override { return {800, 600}; }
    void MoveMainWindow(int l, int t) override { moves.push_back({l, t}); }
    void ShowFirstRunInformation(const QString& text) override { infos << text; }
    void OpenHelpPage(const QString& path) override { pages << path; }
    void ShowTimeZoneWarning(const QString& text) override { warnings << text; }
    void ShowSettingsWarning(const QString& text) override { fileWarnings << text; }
    // Moves are recorded and not carried out, so an empty list proves that the load left the
    // window where it was.
    std::vector<std::pair<int, int>> moves;
    // One list for each kind of box, so that a test can tell a time zone repair (warnings) from
    // trouble with reading or saving the file as a whole (fileWarnings).
    QStringList infos, pages, warnings, fileWarnings;
};

// GoogleTest builds a new fixture object for each test, so no file, store or record passes from
// one test to the next. Within a test, though, loops over cases share them and must clean up
// themselves.
class ConfigDataTest : public ::testing::Test {
protected:
    // Must stay above store: members are built in order of declaration, and the initializer of
    // store calls FilePath, which reads dir. Destruction runs the other way, so the store goes
    // before the folder is removed.
    QTemporaryDir dir;
    // The Orbelline folder does not exist when a test begins. The store makes it when it saves; a
    // test that writes the file itself has to make the folder first.
    QString FilePath() const { return dir.path() + "/Orbelline/settings.ini"; }
    std::unique_ptr<SettingsStore> store = std::make_unique<SettingsStore>(FilePath());
    FakeHooks hooks;
    // Load passes the same record each time without clearing it, so in a test with several loads
    // the record still holds the earlier results when the next load begins.
    ConfigDataRec rec;

    void Load() {
        // Emptied before the load, so the counts a test checks belong to the latest load alone and
        // not to the first run that prepared the file.
        hooks = FakeHooks();
        // The folder need not exist; it only makes the help page predictable. On a first run the
        // page comes out as /opt/orbelline/Docs/orbelline.htm.
        LoadConfigData(*store, hooks, "/opt/orbelline", rec);
    }
    // What a later start finds on disk.
    void Restart() { store = std::make_unique<SettingsStore>(FilePath()); }
    // Reads through the store in use: straight after Load it shows what the store holds, after
    // Restart what reached the file. A check of a repair on disk therefore needs Restart first.
    QString Stored(const QString& name) const { return store->ReadValue(SettingsKeyName, name); }
    // Creates the key first, so a test can fill a place or a neighbouring key that is not there
    // yet. Tests that call Restart right afterwards rely on the write reaching the file without a
    // further call.
    void Put(const QString& key, const QString& name, const QString& text) {
        store->CreateKey(key);
        store->WriteValue(key, name, text);
    }
};

// First-run texts in the order they are written.
const std::pair<const char*, const char*> FirstRunValues[] = {
    {"Version", "V3.00"},           {"LatDeg", "00"},           {"LatMin", "00"},
    {"LatSec", "00"},               {"LongDeg", "000"},         {"LongMin", "00"},
    {"LongSec", "00"},              {"LatDir", "North"},        {"LongDir", "West"},
    {"Location", ""},               {"DayOrder", "0"},          {"DateLayoutIdx", "0"},
    {"DateFormat", "dd/mm/yyyy"},   {"DaylightSavings", "False"}, {"TimeZone", "24"},
    {"FeatureIdx", "2"},            {"PhaseDensity", "75"},     {"PhasePrintout", "3"},
    {"PrintDailyPhases", "True"},   {"PrintMajorPhases", "True"}, {"PrintLunarTimes", "True"},
    {"PrintSunTimes", "True"},      {"PrinterType", "Laser"},   {"UseOpenGL", "True"},
    {"Resolution", "1"},            {"IdentifyColour", "65535"}, {"EyepieceColour", "2097152"},  // RGB(0,0,32) = 32 * 65536
    {"OpticalSetup", "0"},          {"LEOpticalSetup", "0"},    {"LE1024", "False"},
    {"DisableFactinos", "False"},   {"PrintBlackBackground", "True"}, {"UseExtendeddata", "False"},
    {"LookForUpgrade", "False"},    {"EyepieceInfoUpdated", "True"}, {"ShowParallacticAngle", "False"},
};

// The first-run box waits for the user; a program ended while it is up must
// find its first-run values on disk at the next start.
TEST_F(ConfigDataTest, FirstRunValuesReachTheDiskBeforeTheBox) {
    // Opens a second store on the same file while the box is up. Reading through the store being
    // loaded would prove nothing, since that one would show the value even if it were held in
    // memory only.
    struct CheckingHooks : FakeHooks {
        QString path;
        QString versionOnDisk;
        void ShowFirstRunInformation(const QString& text) override {
            // The base version still records the text, which lets the test check that exactly one
            // box came up.
            FakeHooks::ShowFirstRunInformation(text);
            versionOnDisk = SettingsStore(path).ReadValue(SettingsKeyName, "Version");
        }
    } checking;
    checking.path = FilePath();
    LoadConfigData(*store, checking, "/opt/orbelline", rec);
    // Stops the test if the box never came: versionOnDisk would then be empty for a reason that
    // has nothing to do with the order of saving.
    ASSERT_EQ(checking.infos.size(), 1);
    EXPECT_EQ(checking.versionOnDisk, "V3.00");
}

// The position in the key counts as well as the text: the i-th value name is compared with the
// i-th table entry, so the values that the read step adds have to come after the first-run ones.
TEST_F(ConfigDataTest, FirstRunWritesDefaultsInOrderAndGreetsTheUser) {
    Load();
    // From here on the names and texts come from the file, so their order is the one that was
    // saved.
    Restart();
    const QStringList names = store->ValueNames(SettingsKeyName);
    // At least and not exactly, because the window position and the label values are added after
    // the table's entries. Being an assert, it also keeps names[i] below within the list.
    ASSERT_GE(names.size(), int(std::size(FirstRunValues)));
    int i = 0;
    for (const auto& [name, text] : FirstRunValues) {
        EXPECT_EQ(names[i], name) << "value #" << i;
        // Location is given the saved place's name afterwards.
        const QString expect = QString(name) == "Location" ? "Home Location" : text;
        EXPECT_EQ(Stored(name), expect) << name;
        ++i;
    }
    // "UseExtendeddata" is the value the record reads as UseExtendedData.
    EXPECT_FALSE(rec.UseExtendedData);
    // Counted without regard to case: a load that missed the odd spelling and added
    // "UseExtendedData" beside it would give 2 here.
    EXPECT_EQ(names.filter("UseExtendedData", Qt::CaseInsensitive).size(), 1);
    // Not written on the first run: reads false until the next start.
    EXPECT_FALSE(store->ValueExists(SettingsKeyName, "ShowEarthshine"));
    EXPECT_FALSE(rec.ShowEarthshine);

    // Centred on a 1024 x 768 screen: (1024 - 800) div 2, (768 - 600) div 2.
    ASSERT_EQ(hooks.moves.size(), 1u);
    EXPECT_EQ(hooks.moves[0], std::make_pair(112, 84));
    // The same position in its stored form, left and top joined by a comma.
    EXPECT_EQ(Stored("Main"), "112,84");
    EXPECT_EQ(hooks.infos, QStringList{FirstRunInformationText});
    EXPECT_EQ(FirstRunInformationText,
              "Since this is your first time running Orbelline Pro, the first thing you should do is set up your "
              "location details on the Configuration screen. Without specifying this information, Orbelline "
              "Pro's calculations will not be correct for your location.\n\nYou should also read the Help file "
              "(which will start up automatically) before using Orbelline Pro as it will help you get the most "
              "out of the program.");
    EXPECT_EQ(hooks.pages, QStringList{"/opt/orbelline/Docs/orbelline.htm"});
    EXPECT_TRUE(hooks.warnings.isEmpty());

    // The default saved place, in fixed-position form.
    const QString home = LocationsKeyName + "\\Home Location";
    EXPECT_EQ(store->SubKeyNames(LocationsKeyName), QStringList{"Home Location"});
    // Two digits each for degrees, minutes and seconds, then the direction. Longitude has three
    // degree digits, which is why it shows seven zeros and latitude six.
    EXPECT_EQ(store->ReadValue(home, "Latitude"), "000000 North");
    EXPECT_EQ(store->ReadValue(home, "Longitude"), "0000000 West");
    EXPECT_EQ(store->ReadValue(home, "TimeZone"), "24");
    EXPECT_EQ(store->ReadValue(home, "DST"), "False");

    // The record, and the values the read step adds on the first run.
    EXPECT_EQ(rec.Version, "V3.00");
    EXPECT_EQ(rec.LatDeg, "00");
    EXPECT_EQ(rec.LongDeg, "000");
    EXPECT_EQ(rec.LatDir, "North");
    EXPECT_EQ(rec.LongDir, "West");
    EXPECT_EQ(rec.Location, "Home Location");
    EXPECT_EQ(rec.DateFormat, "dd/mm/yyyy");
    EXPECT_EQ(rec.TimeZone, 24);
    EXPECT_EQ(rec.PhaseDensity, 75);
    EXPECT_EQ(rec.FeatureIdx, 2);
    EXPECT_EQ(rec.Resolution, 1);
    EXPECT_EQ(rec.IdentifyColour, 65535);
    EXPECT_EQ(rec.EyepieceColour, RGBColour(0, 0, 32));
    EXPECT_TRUE(rec.UseOpenGL);
    EXPECT_TRUE(rec.PrintDailyPhases && rec.PrintMajorPhases && rec.PrintLunarTimes && rec.PrintSunTimes);
    EXPECT_TRUE(rec.PrintBlackBackground);
    EXPECT_FALSE(rec.ShowParallacticAngle);
    EXPECT_FALSE(rec.UseKilometres);
    EXPECT_EQ(rec.LabelFontName, "Arial");
    // The file holds the size as a whole number of tenths: "16" there is 1.6 in the record.
    EXPECT_DOUBLE_EQ(rec.LabelFontSize, 1.6);
    EXPECT_EQ(rec.LabelFontStyle, 0);
    EXPECT_EQ(rec.PixelThreshhold, 18);
    EXPECT_EQ(rec.RingWidth, 2);
    EXPECT_EQ(rec.TooltipPause, 1000);
    for (const auto& [name, text] :
         {std::pair{"LabelFontName", "Arial"}, {"LabelFontSize", "16"}, {"LabelFontStyle", "0"},
          {"PixelThreshhold", "18"}, {"RingWidth", "2"}, {"TooltipPause", "1000"}})
        EXPECT_EQ(Stored(name), text) << name;
    // The label values are not in the first-run table; the read step finds them missing and writes
    // a default for each label type.
    for (int i = 0; i < LabelTypeCount; ++i) {
        EXPECT_EQ(rec.LabelColour[i], RGBColour(255, 255, 192)) << i;
        EXPECT_TRUE(rec.ShowLabel[i]) << i;
        // Red + 256 * green + 65536 * blue: 255 + 65280 + 12582912 = 12648447.
        EXPECT_EQ(Stored(LabelValueName("LabelColour", i)), "12648447") << i;
        EXPECT_EQ(Stored(LabelValueName("ShowLabel", i)), "True") << i;
    }
    // The index becomes a letter counted from A: 0 gives A, 2 gives C and 21 gives V. The table of
    // read rules uses the same names for ShowLabelC and LabelColourV.
    EXPECT_EQ(LabelValueName("ShowLabel", 21), "ShowLabelV");
    // The record says false although nothing is stored, and the load leaves the value missing
    // instead of writing a default, unlike the label values above.
    EXPECT_FALSE(store->ValueExists(SettingsKeyName, "UseKilometres"));
}

TEST_F(ConfigDataTest, SecondStartAddsShowEarthshineAndKeepsEverythingElse) {
    Load();
    // Neither "10,20" nor "51" is what a first run writes (112,84 and 00), so a second start that
    // wrote its defaults again or centred the window anew would be noticed.
    Put(SettingsKeyName, "Main", "10,20");
    Put(SettingsKeyName, "LatDeg", "51");
    Restart();
    Load();
    // The first run leaves this value out, and the next start repairs the missing value to True.
    // That is why the record changes from false to true between two starts without any action by
    // the user.
    EXPECT_EQ(Stored("ShowEarthshine"), "True");
    EXPECT_TRUE(rec.ShowEarthshine);
    EXPECT_EQ(rec.LatDeg, "51");
    EXPECT_EQ(Stored("Main"), "10,20");
    EXPECT_TRUE(hooks.infos.isEmpty());
    EXPECT_TRUE(hooks.pages.isEmpty());
    EXPECT_TRUE(hooks.moves.empty());
    EXPECT_FALSE(rec.UseExtendedData);  // stored "False" by the first run, not missing
}

// The border lies between V2.62 and V2.63. Below it the maker's key and the settings are removed
// and the load goes on as a first run, greeting included; at or above it, or when the text gives
// no version, the user's data stays.
TEST_F(ConfigDataTest, OldVersionCleanUpOnlyForAReadableOlderVersion) {
    struct Case {
        const char* version;
        bool removed;
    };
    const Case cases[] = {
        {"V2.62", true},  {"V1.00", true},  {"V0.01", true},
        {"V2.63", false}, {"V3.00", false}, {"V2.63b", false},
        // Damaged or missing: never a reason to delete the saved places.
        {"", false}, {"V2.6", false}, {"V2,6x", false}, {"garbage", false}, {"V 2.62", false},
    };
    for (const Case& c : cases) {
        // The cases share one store. The settings key and the tree under "Software", which holds
        // the saved places, are separate, so both have to go before the next case is laid out.
        store->DeleteKey(SettingsKeyName);
        store->DeleteKey("Software");
        Put(SettingsKeyName, "Version", c.version);
        Put(SettingsKeyName, "LatDeg", "51");
        // A zone within 0 to 48, so that the repair of a damaged zone plays no part in the cases
        // that keep their settings.
        Put(SettingsKeyName, "TimeZone", "26");
        Put(LocationsKeyName + "\\Paris", "Latitude", "485200 North");
        // Neither a setting nor a saved place: its removal shows that the clean-up takes the
        // maker's whole key and not just the places.
        Put(MakerKeyName + "\\Other", "X", "1");
        Load();
        SCOPED_TRACE(std::string("Version ") + c.version);
        EXPECT_EQ(store->KeyExists(LocationsKeyName + "\\Paris"), !c.removed);
        EXPECT_EQ(store->KeyExists(MakerKeyName + "\\Other"), !c.removed);
        // The default place appears only where the clean-up has removed Paris; a place that was
        // kept is reason enough not to add one.
        EXPECT_EQ(store->KeyExists(LocationsKeyName + "\\Home Location"), c.removed);
        EXPECT_EQ(rec.LatDeg, c.removed ? "00" : "51");
        // No Location is stored by the case. With Paris kept, no place is chosen on the user's
        // behalf and the name stays empty.
        EXPECT_EQ(rec.Location, c.removed ? "Home Location" : "");
        EXPECT_EQ(hooks.infos.size(), c.removed ? 1 : 0);
        // The version is brought up to date in all cases, the unreadable texts included, so the
        // next start no longer meets the old text.
        EXPECT_EQ(rec.Version, "V3.00");
        EXPECT_EQ(Stored("Version"), "V3.00");
    }
}

// A missing settings key makes a first run but is no old version, so the places are left alone. As
// one exists already, no Home Location is added and Location stays empty.
TEST_F(ConfigDataTest, SavedPlacesWithoutSettingsKeyAreKept) {
    Put(LocationsKeyName + "\\Paris", "Latitude", "485200 North");
    Load();
    EXPECT_EQ(hooks.infos.size(), 1);  // still a first run
    EXPECT_EQ(store->SubKeyNames(LocationsKeyName), QStringList{"Paris"});
    EXPECT_EQ(rec.Location, "");
    EXPECT_EQ(Stored("Location"), "");
}

// One value changed after a first run, then a second start.
TEST_F(ConfigDataTest, ReadRulesAndRepairs) {
    using Get = std::function<QString(const ConfigDataRec&)>;
    // For a double, QString::number gives up to six significant digits, so the sizes compare as
    // the short texts "1.6", "2.5" and "51.2".
    const auto num = [](auto v) { return QString::number(v); };
    const Get timeZone = [&](const ConfigDataRec& c) { return num(c.TimeZone); };
    const Get fontSize = [&](const ConfigDataRec& c) { return num(c.LabelFontSize); };
    const Get fontStyle = [&](const ConfigDataRec& c) { return num(c.LabelFontStyle); };
    const Get showLabelC = [&](const ConfigDataRec& c) { return SettingBoolText(c.ShowLabel[2]); };
    const Get dayOrder = [&](const ConfigDataRec& c) { return num(c.DayOrder); };
    const Get resolution = [&](const ConfigDataRec& c) { return num(c.Resolution); };
    const Get optics = [&](const ConfigDataRec& c) { return num(c.OpticalSetup); };
    const Get leOptics = [&](const ConfigDataRec& c) { return num(c.LEOpticalSetup); };
    const Get featureIdx = [&](const ConfigDataRec& c) { return num(c.FeatureIdx); };
    const Get printer = [&](const ConfigDataRec& c) { return c.PrinterType; };
    // The record and the stored text are checked apart because they can differ. Font style "7"
    // reads as 0 and stays "7" in the file, while "x" reads as 0 and is replaced by "0".
    struct Case {
        const char* name;
        const char* stored;  // nullptr: value removed
        Get field;
        QString expectField;
        QString expectStored;  // the text in the key after the load
        // Set by the time zone repairs alone; the other repairs are expected to happen without a
        // box.
        bool warning = false;
    };
    // Valid texts are kept, and unreadable or out-of-range numbers are replaced in the record and
    // the file. Some texts are read without being rewritten: "true" counts as False, a long
    // printer name is cut. The value a repair gives need not be the first-run one: EyepieceColour
    // starts as 2097152 but is repaired to 2105376 (32 + 32 * 256 + 32 * 65536), UseOpenGL starts
    // True but is repaired to False, and ShowParallacticAngle starts False but is repaired to
    // True. Changing one default must not change the other.
    const Case cases[] = {
        {"ShowEarthshine", nullptr, [](auto& c) { return SettingBoolText(c.ShowEarthshine); }, "True", "True"},
        {"TimeZone", "", timeZone, "24", "24", true},
        {"TimeZone", nullptr, timeZone, "24", "24", true},
        {"TimeZone", "abc", timeZone, "24", "24", true},
        {"TimeZone", "49", timeZone, "24", "24", true},
        {"TimeZone", "-1", timeZone, "24", "24", true},
        {"TimeZone", "48", timeZone, "48", "48"},
        {"TimeZone", "0", timeZone, "0", "0"},
        {"LabelFontSize", "abc", fontSize, "1.6", "16"},
        {"LabelFontSize", "25", fontSize, "2.5", "25"},
        {"LabelFontStyle", "7", fontStyle, "0", "7"},
        {"LabelFontStyle", "x", fontStyle, "0", "0"},
        {"LabelFontStyle", "3", fontStyle, "3", "3"},
        {"ShowLabelC", "true", showLabelC, "False", "true"},
        {"ShowLabelC", "", showLabelC, "True", "True"},
        {"ShowLabelC", "False", showLabelC, "False", "False"},
        {"IdentifyColour", "65,535", [](auto& c) { return QString::number(c.IdentifyColour); }, "65535", "65535"},
        {"IdentifyColour", "255", [](auto& c) { return QString::number(c.IdentifyColour); }, "255", "255"},
        {"EyepieceColour", "blue", [](auto& c) { return QString::number(c.EyepieceColour); }, "2105376", "2105376"},
        {"LabelColourV", "1.5", [](auto& c) { return QString::number(c.LabelColour[21]); }, "12648447", "12648447"},
        {"DayOrder", "9", dayOrder, "0", "0"},
        {"DayOrder", "Monday", dayOrder, "0", "0"},
        {"DayOrder", "256", dayOrder, "0", "0"},
        {"DayOrder", "6", dayOrder, "6", "6"},
        {"DateLayoutIdx", "2", [](auto& c) { return QString::number(c.DateLayoutIdx); }, "0", "0"},
        {"PhaseDensity", "101", [](auto& c) { return QString::number(c.PhaseDensity); }, "75", "75"},
        {"PhaseDensity", "100", [](auto& c) { return QString::number(c.PhaseDensity); }, "100", "100"},
        {"Resolution", "0", resolution, "1", "1"},
        {"Resolution", "5", resolution, "1", "1"},
        {"Resolution", "", resolution, "1", "1"},
        {"Resolution", "4", resolution, "4", "4"},
        {"OpticalSetup", "4", optics, "0", "0"},
        {"OpticalSetup", "x", optics, "0", "0"},
        {"OpticalSetup", "3", optics, "3", "3"},
        {"LEOpticalSetup", "-1", leOptics, "0", "0"},
        {"FeatureIdx", "x", featureIdx, "2", "2"},
        {"FeatureIdx", "-3", featureIdx, "2", "2"},
        {"FeatureIdx", "7", featureIdx, "7", "7"},
        {"FeatureIdx", "21", featureIdx, "21", "21"},
        {"FeatureIdx", "22", featureIdx, "2", "2"},
        // The observer's place: whole digits within each part's range.
        {"LatDeg", "90", [](auto& c) { return c.LatDeg; }, "90", "90"},
        {"LatDeg", "95", [](auto& c) { return c.LatDeg; }, "00", "00"},
        {"LatDeg", "+9", [](auto& c) { return c.LatDeg; }, "00", "00"},
        {"LatDeg", "-5", [](auto& c) { return c.LatDeg; }, "00", "00"},
        {"LatMin", "60", [](auto& c) { return c.LatMin; }, "00", "00"},
        {"LatSec", "x1", [](auto& c) { return c.LatSec; }, "00", "00"},
        {"LatSec", "07", [](auto& c) { return c.LatSec; }, "07", "07"},
        {"LongDeg", "180", [](auto& c) { return c.LongDeg; }, "180", "180"},
        {"LongDeg", "181", [](auto& c) { return c.LongDeg; }, "000", "000"},
        {"LongDeg", "1.5", [](auto& c) { return c.LongDeg; }, "000", "000"},
        {"LongMin", "99", [](auto& c) { return c.LongMin; }, "00", "00"},
        {"LongSec", "", [](auto& c) { return c.LongSec; }, "00", "00"},
        // Colours hold 24 bits; sizes, thresholds and pauses their boxes' ranges.
        {"IdentifyColour", "-1", [](auto& c) { return QString::number(c.IdentifyColour); }, "65535", "65535"},
        {"IdentifyColour", "16777216", [](auto& c) { return QString::number(c.IdentifyColour); }, "65535", "65535"},
        {"EyepieceColour", "16777215", [](auto& c) { return QString::number(c.EyepieceColour); }, "16777215", "16777215"},
        {"LabelColourA", "-65536", [](auto& c) { return QString::number(c.LabelColour[0]); }, "12648447", "12648447"},
        {"LabelFontSize", "0", fontSize, "1.6", "16"},
        {"LabelFontSize", "30000", fontSize, "1.6", "16"},
        {"LabelFontSize", "512", fontSize, "51.2", "512"},
        {"PixelThreshhold", "1000", [](auto& c) { return QString::number(c.PixelThreshhold); }, "18", "18"},
        {"PixelThreshhold", "-1", [](auto& c) { return QString::number(c.PixelThreshhold); }, "18", "18"},
        {"PixelThreshhold", "999", [](auto& c) { return QString::number(c.PixelThreshhold); }, "999", "999"},
        {"RingWidth", "100", [](auto& c) { return QString::number(c.RingWidth); }, "2", "2"},
        {"RingWidth", "0", [](auto& c) { return QString::number(c.RingWidth); }, "0", "0"},
        {"TooltipPause", "-5", [](auto& c) { return QString::number(c.TooltipPause); }, "1000", "1000"},
        {"TooltipPause", "2000000000", [](auto& c) { return QString::number(c.TooltipPause); }, "1000", "1000"},
        {"TooltipPause", "99000", [](auto& c) { return QString::number(c.TooltipPause); }, "99000", "99000"},
        {"PrinterType", "   ", printer, "Laser", "Laser"},
        {"PrinterType", "Colour Inkjet and more", printer, "Colour Inkjet a", "Colour Inkjet and more"},
        {"LabelFontName", "", [](auto& c) { return c.LabelFontName; }, "Arial", "Arial"},
        {"PixelThreshhold", "1e3", [](auto& c) { return QString::number(c.PixelThreshhold); }, "18", "18"},
        {"RingWidth", "", [](auto& c) { return QString::number(c.RingWidth); }, "2", "2"},
        {"TooltipPause", "2.5", [](auto& c) { return QString::number(c.TooltipPause); }, "1000", "1000"},
        {"ShowParallacticAngle", "", [](auto& c) { return SettingBoolText(c.ShowParallacticAngle); }, "True", "True"},
        {"UseOpenGL", "", [](auto& c) { return SettingBoolText(c.UseOpenGL); }, "False", "False"},
        {"UseExtendedData", nullptr, [](auto& c) { return SettingBoolText(c.UseExtendedData); }, "True", "True"},
        {"DisableFactinos", "", [](auto& c) { return SettingBoolText(c.DisableFactinos); }, "False", "False"},
        {"PrintBlackBackground", "", [](auto& c) { return SettingBoolText(c.PrintBlackBackground); }, "True", "True"},
        {"DaylightSavings", "TRUE", [](auto& c) { return SettingBoolText(c.DaylightSavings); }, "False", "TRUE"},
        {"DaylightSavings", "True", [](auto& c) { return SettingBoolText(c.DaylightSavings); }, "True", "True"},
        {"LatDir", "Southern", [](auto& c) { return c.LatDir; }, "South", "Southern"},
        {"Version", "V9.99", [](auto& c) { return c.Version; }, "V3.00", "V3.00"},
    };
    for (const Case& c : cases) {
        store->DeleteKey(SettingsKeyName);
        store->DeleteKey("Software");
        // Gives a complete and valid key, so the one value changed next is the sole cause of
        // whatever the second start does.
        Load();  // first run
        // A null pointer and an empty string are different inputs: the first takes the value out
        // of the key, the second leaves it there with no text.
        if (c.stored) Put(SettingsKeyName, c.name, c.stored);
        else store->DeleteValue(SettingsKeyName, c.name);
        Restart();
        Load();
        const QString input = c.stored ? QString("\"%1\"").arg(c.stored) : QString("missing");
        SCOPED_TRACE(QString("%1 = %2").arg(c.name, input).toStdString());
        EXPECT_EQ(c.field(rec), c.expectField);
        EXPECT_EQ(Stored(c.name), c.expectStored);
        Restart();  // the repair reached the file
        EXPECT_EQ(Stored(c.name), c.expectStored);
        // Whole lists are compared, so a box too many fails just as a missing one does.
        EXPECT_EQ(hooks.warnings, c.warning ? QStringList{TimeZoneDamagedText} : QStringList{});
    }
    EXPECT_EQ(TimeZoneDamagedText,
              "\r\nYour Timezone setting was damaged. Please reset it in Orbelline's Configuration screen.");
}

// The capacities are 64 characters for the location, 3 for the degrees and 12 for the date format;
// the cut is made in the record and the stored text keeps its length.
TEST_F(ConfigDataTest, TextsAreCutToTheirCapacity) {
    Load();
    Put(SettingsKeyName, "Location", QString(70, u'x'));
    Put(SettingsKeyName, "LatDeg", "0451");
    Put(SettingsKeyName, "DateFormat", "dd/mm/yyyy hh:nn");
    Load();
    EXPECT_EQ(rec.Location, QString(64, u'x'));
    // The cut comes before the range check: "0451" becomes "045", which is 45 degrees and allowed.
    // Checked whole, 451 would have been replaced by "00".
    EXPECT_EQ(rec.LatDeg, "045");
    EXPECT_EQ(rec.DateFormat, "dd/mm/yyyy h");
    EXPECT_EQ(Stored("Location"), QString(70, u'x'));  // read, not rewritten
}

TEST_F(ConfigDataTest, DamagedSettingsFileStartsWithRepairedDefaults) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool firstRun;
    };
    // The load takes a file as a first run when it finds no settings key in it. The third file has
    // the key's header line, so it counts as a later start and its values are repaired one by one.
    // The binary case gives its length because the bytes begin with a zero, at which a plain C
    // string would end.
    const Case cases[] = {
        {"empty file", "", true},
        {"binary garbage", QByteArray("\x00\x01\xff\xfe\x80 Version=V2.62\n[", 17), true},
        {"half-written key",
         "[HKEY_ORBEL_LINE]\nVersion=\x01\x02\nTimeZone=zz\nDayOrder=99\nResolution=-4\nOpticalSetup=12\nIdentifyCol",
         false},
    };
    for (const Case& c : cases) {
        // QFile creates a file but not its folder, so the folder has to be there before the bytes
        // are written.
        QDir().mkpath(dir.path() + "/Orbelline");
        {
            // The block ends the life of f, which closes the file and writes its bytes out before
            // Restart reads them.
            QFile f(FilePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        Restart();
        Load();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hooks.infos.size(), c.firstRun ? 1 : 0);
        // The one warning belongs to TimeZone=zz. A first run writes 24 itself and has nothing to
        // repair.
        EXPECT_EQ(hooks.warnings.size(), c.firstRun ? 0 : 1);
        EXPECT_EQ(rec.TimeZone, 24);
        EXPECT_EQ(rec.DayOrder, 0);
        EXPECT_EQ(rec.Resolution, 1);
        EXPECT_EQ(rec.OpticalSetup, 0);
        EXPECT_EQ(rec.IdentifyColour, 65535);
        // None of the three files holds a saved place, so the default one is made and named, on
        // the later start as well.
        EXPECT_EQ(rec.Location, "Home Location");
        Restart();
        // UseOpenGL tells the two paths apart: a first run writes True, the repair of a missing
        // value writes False.
        for (const auto& [name, text] :
             {std::pair{"Version", "V3.00"}, {"TimeZone", "24"}, {"DayOrder", "0"}, {"Resolution", "1"},
              {"OpticalSetup", "0"}, {"IdentifyColour", "65535"}, {"UseOpenGL", c.firstRun ? "True" : "False"}})
            EXPECT_EQ(Stored(name), text) << name;
        EXPECT_TRUE(store->KeyExists(LocationsKeyName + "\\Home Location"));
    }
}

// 90 degrees 30 minutes and 180 degrees 5 seconds are past the end of the scale although each part
// is within its own range. The degrees stay and the smaller parts are set to "00", in the record
// and in the file.
TEST_F(ConfigDataTest, LargestDegreeHasNoMinutesOrSeconds) {
    Load();
    for (const auto& [name, text] : {std::pair{"LatDeg", "90"}, {"LatMin", "30"}, {"LatSec", "00"}, {"LongDeg", "180"},
                                     {"LongMin", "00"}, {"LongSec", "05"}})
        Put(SettingsKeyName, name, text);
    Restart();
    Load();
    EXPECT_EQ(rec.LatMin, "00");
    EXPECT_EQ(rec.LongSec, "00");
    EXPECT_EQ(rec.LongDeg, "180");
    Restart();
    EXPECT_EQ(Stored("LatMin"), "00");
    EXPECT_EQ(Stored("LongSec"), "00");
}

// A settings file that exists but cannot be read: the user is told, the
// program runs on the defaults, and neither the greeting of a first run nor
// the help page appears; the file is left alone.
TEST_F(ConfigDataTest, UnreadableSettingsFileIsToldAndLeftAlone) {
    ASSERT_TRUE(QDir().mkpath(FilePath()));  // a folder where the file should be: it cannot be read
    Restart();
    Load();
    ASSERT_EQ(hooks.fileWarnings.size(), 1);
    EXPECT_TRUE(hooks.fileWarnings[0].contains("could not be read")) << hooks.fileWarnings[0].toStdString();
    EXPECT_TRUE(hooks.infos.isEmpty());
    EXPECT_TRUE(hooks.pages.isEmpty());
    EXPECT_EQ(rec.TimeZone, 24);
    EXPECT_EQ(rec.Location, "Home Location");
    // The folder is still there and still empty, so the load neither replaced it nor saved its
    // defaults into it.
    EXPECT_TRUE(QFileInfo(FilePath()).isDir());
    EXPECT_TRUE(QDir(FilePath()).isEmpty());
}

TEST_F(ConfigDataTest, PartlyReadSettingsFileIsTold) {
    Load();
    Restart();
    Load();
    // A start on the sound file brings no warning, so the one that follows must come from the
    // lines appended below.
    EXPECT_TRUE(hooks.fileWarnings.isEmpty());
    QFile f(FilePath());
    ASSERT_TRUE(f.open(QIODevice::Append));
    // A key forty levels deep is more than the store accepts. It is appended, so the settings
    // written before it stay as they were and can still be read.
    f.write("[" + QByteArray("k\\").repeated(40) + "]\nX=1\n");
    // f lives to the end of the test, so without this the appended bytes might still be in its
    // buffer when Restart reads the file.
    f.close();
    Restart();
    Load();
    ASSERT_EQ(hooks.fileWarnings.size(), 1);
    EXPECT_TRUE(hooks.fileWarnings[0].contains("nested deeper")) << hooks.fileWarnings[0].toStdString();
    EXPECT_EQ(rec.TimeZone, 24);  // the rest loaded
    EXPECT_TRUE(hooks.infos.isEmpty());
}

// A start whose writes cannot be saved (the settings folder's path runs
// through a file) goes on, and says what was not saved and why.
TEST_F(ConfigDataTest, StartThatCannotSaveSaysSo) {
    const QString blocker = dir.filePath("config");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    store = std::make_unique<SettingsStore>(blocker + "/Orbelline/settings.ini");
    Load();
    ASSERT_EQ(hooks.fileWarnings.size(), 1);
    EXPECT_TRUE(hooks.fileWarnings[0].startsWith("The settings written at start could not be saved"))
        << hooks.fileWarnings[0].toStdString();
    // The system's own reason for the failure is carried into the message, after the path that
    // runs through a plain file.
    EXPECT_TRUE(hooks.fileWarnings[0].contains("Not a directory")) << hooks.fileWarnings[0].toStdString();
    EXPECT_EQ(hooks.infos.size(), 1);  // the first run goes on
    EXPECT_EQ(rec.TimeZone, 24);
    // The store still counts its writes as unsaved, although the record was filled and the start
    // went on.
    EXPECT_FALSE(store->Saved());
}

// The whole signed 32-bit range is accepted, with a sign and blanks around the digits. Separators,
// fractions, hexadecimal forms, inner blanks and digits of other scripts are refused, whatever the
// user's locale says.
TEST(ConfigConversions, WholeNumbersIgnoreTheLocale) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    const Case cases[] = {
        {"65535", true, 65535},      {" 12 ", true, 12},       {"+5", true, 5},
        {"-2147483648", true, INT32_MIN}, {"2147483647", true, INT32_MAX}, {"2147483648", false, 0},
        {"-2147483649", false, 0},   {"65,535", false, 0},     {"65.535", false, 0},
        {"", false, 0},              {"-", false, 0},          {"1.5", false, 0},
        {"0x10", false, 0},          {"$10", false, 0},        {"1 2", false, 0},
        {"\xd9\xa1\xd9\xa2", false, 0},  // Arabic-Indic digits one, two
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        // A value that no case expects, so a conversion that reports success without setting v is
        // noticed. What v holds after a refusal is not checked.
        std::int32_t v = -7;
        EXPECT_EQ(TryParseSettingInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    }
    EXPECT_EQ(SettingIntText(-30), "-30");
    EXPECT_EQ(SettingBoolText(true), "True");
    EXPECT_TRUE(SettingTextIsTrue("True"));
    EXPECT_FALSE(SettingTextIsTrue("true"));
    EXPECT_FALSE(SettingTextIsTrue(" True"));
    // The last character takes two UTF-16 units, so the text has four. A cut at 3 would fall
    // between the two, and the result stops at 2 instead.
    EXPECT_EQ(CutToCapacity(QString::fromUtf8("ab\xF0\x9F\x8C\x95"), 3), "ab");  // never half a surrogate pair
}

// The digit after V and the two digits after the point make one number: V2.62 gives 262. Both
// digits after the point are required, and text behind them is ignored, so V2.63xyz gives 263.
TEST(ConfigConversions, VersionNumber) {
    struct Case {
        const char* text;
        bool ok;
        int number;
    };
    const Case cases[] = {{"V2.62", true, 262}, {"V3.00", true, 300}, {"V2.63xyz", true, 263},
                          {"V2.6", false, 0},   {"", false, 0},       {"Vx.62", false, 0},
                          {"V2.6-", false, 0},  {"V2.+6", false, 0}};
    for (const Case& c : cases) {
        int n = -1;
        EXPECT_EQ(ParseConfigVersion(c.text, n), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(n, c.number) << c.text; }
    }
}

TEST_F(ConfigDataTest, ProgramHooksUseTheServicesAndFindTheHelpPage) {
    // Folder and page are spelled differently from the Docs/orbelline.htm that a first run asks
    // for. On a file system that tells case apart, the page is found only if the hooks look for
    // the name without regard to case.
    QDir().mkpath(dir.path() + "/app/DOCS");
    QFile page(dir.path() + "/app/DOCS/Orbelline.HTM");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    // Declared before the services that refer to them, so both lists outlive the callbacks that
    // fill them.
    std::vector<MessageBoxRequest> boxes;
    QStringList urls;
    PlatformServices fake;
    fake.MessageBox = [&](const MessageBoxRequest& r) { boxes.push_back(r); return int(mrOk); };
    fake.OpenUrl = [&](const QString& u) { urls << u; };
    fake.ScreenSize = [] { return QSize(1280, 1024); };
    fake.ScreenArea = [](const QPoint&) { return QRect(0, 0, 1280, 1024); };
    ScopedServices scoped(fake);
    QWidget main;
    main.resize(800, 600);
    ProgramConfigLoadHooks program(&main);
    LoadConfigData(*store, program, dir.path() + "/app", rec);
    // Centred with the screen from the services and the size from the widget: (1280 - 800) / 2 =
    // 240 and (1024 - 600) / 2 = 212.
    EXPECT_EQ(main.pos(), QPoint(240, 212));
    EXPECT_EQ(Stored("Main"), "240,212");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, FirstRunInformationText);
    EXPECT_EQ(boxes[0].Buttons, int(mbOK));
    EXPECT_EQ(boxes[0].Icon, TMsgIcon::Information);
    EXPECT_EQ(urls, QStringList{QUrl::fromLocalFile(dir.path() + "/app/DOCS/Orbelline.HTM").toString()});

    // An empty zone on a key that now exists: the next load is a later start and adds the time
    // zone warning alone, with no second greeting.
    Put(SettingsKeyName, "TimeZone", "");
    LoadConfigData(*store, program, dir.path() + "/app", rec);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Text, TimeZoneDamagedText);
    EXPECT_EQ(boxes[1].Icon, TMsgIcon::Warning);

    // A settings file that cannot be read: one warning box, no greeting.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/unreadable/settings.ini"));
    SettingsStore unreadable(dir.path() + "/unreadable/settings.ini");
    LoadConfigData(unreadable, program, dir.path() + "/app", rec);
    ASSERT_EQ(boxes.size(), 3u);
    // The store's own description of what went wrong is shown unchanged.
    EXPECT_EQ(boxes[2].Text, unreadable.LoadWarning());
    EXPECT_EQ(boxes[2].Icon, TMsgIcon::Warning);
    // Still the one page of the first run; neither the repair nor the unreadable file opened the
    // help again.
    EXPECT_EQ(urls.size(), 1);
}

}  // namespace
