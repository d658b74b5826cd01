// The settings key shared by the two editions: the classic edition neither
// reads, repairs nor writes the values it does not know, so a run of either
// program never loses what the other stored.
#include "fConfigData.h"
#include "fConfiguration.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

struct QuietHooks : ConfigLoadHooks {
    QSize ScreenSize() override { return {1024, 768}; }
    QSize MainWindowSize() override { return {800, 600}; }
    void MoveMainWindow(int, int) override {}
    void ShowFirstRunInformation(const QString&) override { ++firstRunBoxes; }
    void OpenHelpPage(const QString&) override {}
    void ShowTimeZoneWarning(const QString&) override {}
    void ShowSettingsWarning(const QString&) override {}
    int firstRunBoxes = 0;
};

class SharedSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString FilePath() const { return dir.path() + "/Orbelline/settings.ini"; }
    std::unique_ptr<SettingsStore> store = std::make_unique<SettingsStore>(FilePath());
    QuietHooks hooks;

    // One start of a program: the settings as the file holds them, loaded by
    // that edition.
    ConfigDataRec Start(TEdition edition) {
        store = std::make_unique<SettingsStore>(FilePath());
        ConfigDataRec rec;
        LoadConfigData(*store, hooks, "/opt/orbelline", rec, edition);
        return rec;
    }
    QString Stored(const QString& name) const { return store->ReadValue(SettingsKeyName, name); }
    void Put(const QString& name, const QString& text) { store->WriteValue(SettingsKeyName, name, text); }
};

// The main program's own values, each unlike any default or repair, and a
// value neither program knows (a later version's).
const std::pair<const char*, const char*> kMainOnlyValues[] = {
    {"EyepieceColour", "1234567"},  {"LEOpticalSetup", "3"},      {"UseExtendedData", "False"},
    {"LookForUpgrade", "True"},     {"EyepieceInfoUpdated", "No"}, {"ShowParallacticAngle", "False"},
    {"RingWidth", "7"},             {"TooltipPause", "4000"},     {"UseKilometres", "False"},
    {"FutureSetting", "kept"},
};

TEST_F(SharedSettingsTest, TheClassicEditionKeepsWhatOnlyTheMainProgramKnows) {
    Start(TEdition::Pro);  // the main program's first run
    for (const auto& [name, text] : kMainOnlyValues) Put(name, text);
    // The hemisphere the classic edition is about to change.
    Put("LatDir", "North");

    ConfigDataRec classic = Start(TEdition::Classic);
    // Not read: the classic record has nothing of them.
    EXPECT_EQ(classic.EyepieceColour, 0);
    EXPECT_EQ(classic.LEOpticalSetup, 0);
    EXPECT_EQ(classic.RingWidth, 0);
    EXPECT_EQ(classic.TooltipPause, 0);
    EXPECT_FALSE(classic.LookForUpgrade);
    EXPECT_EQ(classic.Version, ConfigVersionText);
    // Its configuration's OK writes every value it shows, and only those.
    classic.LatDir = QStringLiteral("South");
    classic.OpticalSetup = 2;
    int tooltipCalls = 0;
    ASSERT_TRUE(WriteConfigSettings(*store, classic, [&](int) { ++tooltipCalls; }, TEdition::Classic));
    EXPECT_EQ(tooltipCalls, 0);  // no tooltip pause in the classic edition
    EXPECT_EQ(Stored("LatDir"), QStringLiteral("South"));
    EXPECT_EQ(Stored("OpticalSetup"), QStringLiteral("2"));

    // The next start of the main program finds its values as it left them.
    ConfigDataRec pro = Start(TEdition::Pro);
    for (const auto& [name, text] : kMainOnlyValues)
        EXPECT_EQ(Stored(name), QString::fromLatin1(text)) << name;
    EXPECT_EQ(pro.EyepieceColour, 1234567);
    EXPECT_EQ(pro.LEOpticalSetup, 3);
    EXPECT_FALSE(pro.UseExtendedData);
    EXPECT_TRUE(pro.LookForUpgrade);
    EXPECT_EQ(pro.RingWidth, 7);
    EXPECT_EQ(pro.TooltipPause, 4000);
    EXPECT_FALSE(pro.ShowParallacticAngle);
    EXPECT_EQ(pro.LatDir, QStringLiteral("South"));
    EXPECT_EQ(pro.OpticalSetup, 2);
}

TEST_F(SharedSettingsTest, EachEditionRepairsOnlyItsOwnValues) {
    Start(TEdition::Pro);
    // Damaged or missing values of both kinds.
    for (const char* name : {"EyepieceColour", "RingWidth", "TooltipPause", "LEOpticalSetup", "UseExtendedData",
                             "ShowParallacticAngle", "IdentifyColour", "Resolution"})
        Put(name, QString());
    Put("RingWidth", QStringLiteral("wide"));

    Start(TEdition::Classic);
    // The classic edition repairs what it reads ...
    EXPECT_EQ(Stored("IdentifyColour"), QStringLiteral("65535"));
    EXPECT_EQ(Stored("Resolution"), QStringLiteral("1"));
    // ... and leaves the main program's values for the main program.
    EXPECT_EQ(Stored("RingWidth"), QStringLiteral("wide"));
    for (const char* name : {"EyepieceColour", "TooltipPause", "LEOpticalSetup", "UseExtendedData", "ShowParallacticAngle"})
        EXPECT_TRUE(Stored(name).isEmpty()) << name;

    const ConfigDataRec pro = Start(TEdition::Pro);
    EXPECT_EQ(Stored("RingWidth"), QStringLiteral("2"));
    EXPECT_EQ(Stored("UseExtendedData"), QStringLiteral("True"));
    EXPECT_EQ(Stored("ShowParallacticAngle"), QStringLiteral("True"));
    EXPECT_EQ(pro.TooltipPause, 1000);
}

TEST_F(SharedSettingsTest, AClassicFirstRunWritesOnlyItsValuesAndTheMainProgramCompletesThem) {
    Start(TEdition::Classic);
    EXPECT_EQ(hooks.firstRunBoxes, 1);
    EXPECT_EQ(Stored("Version"), QStringLiteral("V3.00"));
    EXPECT_EQ(Stored("IdentifyColour"), QStringLiteral("65535"));
    EXPECT_EQ(Stored("Location"), HomeLocationName);
    for (const char* name : ClassicUnknownSettings)
        EXPECT_FALSE(store->ValueExists(SettingsKeyName, QString::fromLatin1(name))) << name;

    // The main program later finds the key, not a first run, and adds its own
    // values with their repairs.
    const ConfigDataRec pro = Start(TEdition::Pro);
    EXPECT_EQ(hooks.firstRunBoxes, 1);
    EXPECT_EQ(Stored("UseExtendedData"), QStringLiteral("True"));
    EXPECT_EQ(Stored("LookForUpgrade"), QStringLiteral("False"));
    EXPECT_EQ(Stored("ShowParallacticAngle"), QStringLiteral("True"));
    EXPECT_EQ(pro.RingWidth, 2);
    EXPECT_EQ(pro.TooltipPause, 1000);
    EXPECT_EQ(pro.EyepieceColour, RGBColour(32, 32, 32));
}

TEST_F(SharedSettingsTest, TheMainProgramKeepsWhatTheClassicEditionStored) {
    // The classic edition's first run, then its configuration's OK.
    ConfigDataRec classic = Start(TEdition::Classic);
    classic.LatDir = QStringLiteral("South");
    classic.OpticalSetup = 2;
    classic.PrintBlackBackground = false;
    ASSERT_TRUE(WriteConfigSettings(*store, classic, {}, TEdition::Classic));
    Put("ShowLabelT", "False");
    Put("LabelColourA", "4242");
    Put("FutureSetting", "kept");

    // The main program runs, completes the key with its own values and
    // writes its configuration.
    ConfigDataRec pro = Start(TEdition::Pro);
    EXPECT_EQ(pro.LatDir, QStringLiteral("South"));
    EXPECT_FALSE(pro.ShowLabel[19]);
    ASSERT_TRUE(WriteConfigSettings(*store, pro, {}, TEdition::Pro));
    Put("ShowLabelV", "False");  // the terminator labels, which only it has

    // The classic edition finds all it stored, and leaves the main
    // program's own values as they are.
    classic = Start(TEdition::Classic);
    EXPECT_EQ(classic.LatDir, QStringLiteral("South"));
    EXPECT_EQ(classic.OpticalSetup, 2);
    EXPECT_FALSE(classic.PrintBlackBackground);
    EXPECT_FALSE(classic.ShowLabel[19]);
    EXPECT_EQ(classic.LabelColour[0], 4242);
    EXPECT_EQ(Stored("FutureSetting"), QStringLiteral("kept"));
    EXPECT_EQ(Stored("ShowLabelV"), QStringLiteral("False"));
    EXPECT_EQ(Stored("UseExtendedData"), QStringLiteral("True"));
    ASSERT_TRUE(WriteConfigSettings(*store, classic, {}, TEdition::Classic));
    EXPECT_EQ(Stored("ShowLabelV"), QStringLiteral("False"));
    EXPECT_EQ(Stored("FutureSetting"), QStringLiteral("kept"));
}

TEST_F(SharedSettingsTest, TheClassicEditionLeavesTheLabelsItHasNoRowFor) {
    Start(TEdition::Pro);
    Put("ShowLabelU", "");      // missing: the main program's to repair
    Put("LabelColourV", "red");  // damaged: likewise
    Put("ShowLabelA", "");      // the classic edition's own
    const ConfigDataRec classic = Start(TEdition::Classic);
    EXPECT_EQ(Stored("ShowLabelA"), QStringLiteral("True"));
    EXPECT_TRUE(classic.ShowLabel[0]);
    EXPECT_TRUE(Stored("ShowLabelU").isEmpty());
    EXPECT_EQ(Stored("LabelColourV"), QStringLiteral("red"));
    Start(TEdition::Pro);
    EXPECT_EQ(Stored("ShowLabelU"), QStringLiteral("True"));
    EXPECT_NE(Stored("LabelColourV"), QStringLiteral("red"));
}

TEST(ClassicSettingNames, AreMatchedWithoutRegardToCase) {
    EXPECT_TRUE(ClassicUnknownSetting(QStringLiteral("UseExtendeddata")));
    EXPECT_TRUE(ClassicUnknownSetting(QStringLiteral("tooltippause")));
    EXPECT_FALSE(ClassicUnknownSetting(QStringLiteral("TimeZone")));
    EXPECT_TRUE(EditionKnowsSetting(TEdition::Pro, QStringLiteral("RingWidth")));
    EXPECT_FALSE(EditionKnowsSetting(TEdition::Classic, QStringLiteral("RingWidth")));
    EXPECT_TRUE(EditionKnowsSetting(TEdition::Classic, QStringLiteral("OpticalSetup")));
}

}  // namespace
