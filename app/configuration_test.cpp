// The configuration window and the saved locations: every control against
// its setting, the checks made before anything is copied, and each location
// action with its messages, on a private settings file.
#include "fConfiguration.h"
#include "fLocations.h"

#include "Services.h"
#include "fGlobals.h"
#include "fMainState.h"
#include "fObserver.h"
#include "fEdition.h"
#include "looks_test_support.h"
#include "orb_file_size_limit.h"
#include "orb_test_env.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QHelpEvent>
#include <QToolTip>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Stands in for the main window: it supplies the feature types and records the calls that the
// configuration window makes when it closes.
struct FakeHost : ConfigurationHost {
    // Three entries: the test of repeated activation expects a count of 3, and the sample's
    // FeatureIdx of 2 is the last valid index. A shorter list would break both.
    QStringList FeatureTypes() const override {
        return {QStringLiteral("Craters"), QStringLiteral("Maria"), QStringLiteral("Mountains")};
    }
    void InvertPhaseIcons() override {
        ++inverts;
        // Notes the direction in ConfigData at the moment of the call, which is how a test sees
        // whether the pictures are turned before or after the new direction is stored.
        latDirAtInvert = ConfigData.LatDir;
    }
    void RefreshLatAndLong() override { ++refreshes; }
    void SetTooltipDelay(int ms) override { tooltipDelay = ms; }
    void TakeNewSettings() override {}
    // -1 means that the delay was never passed on, which 0 could not show, since a pause of 0
    // seconds is allowed.
    int inverts = 0, refreshes = 0, tooltipDelay = -1;
    QString latDirAtInvert;
};

// Settings of a plain place in the northern hemisphere.
ConfigDataRec SampleSettings() {
    ConfigDataRec c;
    c.LatDeg = "51"; c.LatMin = "30"; c.LatSec = "00"; c.LatDir = "North";
    c.LongDeg = "000"; c.LongMin = "05"; c.LongSec = "00"; c.LongDir = "West";
    c.Location = "Home Location";
    c.DayOrder = 1; c.DateLayoutIdx = 0; c.DateFormat = "dd/mm/yyyy";
    c.TimeZone = 24; c.DaylightSavings = false; c.FeatureIdx = 2;
    c.PrinterType = "Laser"; c.UseOpenGL = true; c.ShowEarthshine = false; c.Resolution = 2;
    c.IdentifyColour = RGBColour(255, 0, 0); c.EyepieceColour = RGBColour(0, 0, 64);
    c.OpticalSetup = 1; c.LEOpticalSetup = 2; c.LE1024 = false; c.DisableFactinos = true;
    c.PrintBlackBackground = false; c.UseExtendedData = true; c.LookForUpgrade = false;
    // UseKilometres is false here, but the window shows kilometres whatever the record says, so OK
    // on an untouched window changes it to true. Tests that need an OK without any change set it
    // to true first.
    c.RingWidth = 4; c.TooltipPause = 3000; c.ShowParallacticAngle = false; c.UseKilometres = false;
    return c;
}

// The window works on the globals ConfigData and Observer, not on copies. SetUp therefore saves
// both and TearDown puts them back, so that one test's settings do not reach the next.
class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<SettingsStore>(dir.filePath("settings.ini"));
        // OK writes the settings only if this key exists, so without it no test would find
        // anything stored.
        store->CreateKey(SettingsKeyName);
        savedConfig = ConfigData;
        savedObserver = Observer;
        // The program's name, as the program sets it at start: the captions
        // of the location messages carry it.
        savedAppName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Orbelline Pro"));
        // Has to come before StoreRecord, which writes whatever ConfigData holds at that moment.
        ConfigData = SampleSettings();
        StoreRecord();
        AddPlace("Home Location", "513000 North", "0000500 West", "24", "False");
        // Zones are counted in half hours with GMT at 24, so 44 is (44 - 24) / 2 = 10 hours ahead.
        // Direction, zone and summer time differ from those of Home Location, so a pick that
        // leaves one of them behind is noticed.
        AddPlace("Sydney", "335200 South", "1511300 East", "44", "True");
    }
    void TearDown() override {
        // form is null if the window has already released itself. Otherwise it is deleted here,
        // while the host and the store it refers to still exist; those go only after TearDown.
        if (form) delete form.data();
        // A window closed with OK waits for a deferred deletion. No event loop runs in a test, so
        // the deletion is carried out by hand before the host and the store go away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConfigData = savedConfig;
        Observer = savedObserver;
        InterfaceMissing = false;
        QCoreApplication::setApplicationName(savedAppName);
    }
    // The key as the load step leaves it: the record's values.
    void StoreRecord() { WriteConfigSettings(*store, ConfigData, {}, TEdition::Pro); }
    // Writes the four texts as given, without any check, so a test can also store a damaged place.
    // The usual form is six digits and a direction for latitude, seven and a direction for
    // longitude.
    void AddPlace(const QString& name, const QString& lat, const QString& lon, const QString& tz, const QString& dst) {
        const QString key = LocationsKeyName + "\\" + name;
        store->CreateKey(key);
        store->WriteValue(key, "Latitude", lat);
        store->WriteValue(key, "Longitude", lon);
        store->WriteValue(key, "Timezone", tz);
        store->WriteValue(key, "DST", dst);
    }
    // A window as showing and activation leave it, over the test's
    // settings or another store.
    TConfiguration* Open() { return Open(*store); }
    // FormShow has to come first: activation fills the controls once for each showing, so
    // FormActivate alone on a window already filled would change nothing. An earlier window is not
    // deleted here; a loop has to close or delete it before it opens the next, because form then
    // points to the new one.
    TConfiguration* Open(SettingsStore& settings) {
        form = CreateForm<TConfiguration>(host, settings);
        form->FormShow();
        form->FormActivate();
        return form.data();
    }
    // OK clicked: the one box it shows, or an empty one (and a failure)
    // when it shows none or more.
    MessageBoxRequest OkBox() {
        // The log takes the place of the message service for its lifetime, so the click returns at
        // once instead of waiting for a user.
        ScopedMessageLog log;
        form->lblExitClick();
        EXPECT_EQ(log.Messages().size(), 1u);
        return log.Messages().size() == 1 ? log.Messages()[0] : MessageBoxRequest();
    }
    // Shows what the store holds; it does not prove that the file was written. Tests that care
    // about the disk open a second store on the path.
    QString Stored(const QString& name) const { return store->ReadValue(SettingsKeyName, name); }
    QString Place(const QString& name, const QString& value) const {
        return store->ReadValue(LocationsKeyName + "\\" + name, value);
    }
    // Changes the text and leaves LoadedLocationName alone. Update relies on that difference: a
    // typed name other than the loaded one is a rename.
    void TypeName(const QString& text) { form->cmbLocation->setEditText(text); }
    // Selects the entry and then calls the click handler by hand, which is what loads the place
    // into the boxes. The name has to be in the list already; after AddPlace that takes a
    // LoadLocationKeys.
    void Pick(const QString& name) {
        form->cmbLocation->setCurrentIndex(form->cmbLocation->findText(name));
        form->cmbLocationClick();
    }

    // Declared before store, so the store is destroyed before the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    FakeHost host;
    // A QPointer turns null when its window is deleted, which the tests use as the sign that a
    // closed window has released itself.
    QPointer<TConfiguration> form;
    ConfigDataRec savedConfig;
    ObserverStateRec savedObserver;
    QString savedAppName;
};

// Compares the fields listed and no others; the colours, for one, are not among them. A new
// setting has to be added by hand before a change to it is seen here.
bool SameSettings(const ConfigDataRec& a, const ConfigDataRec& b) {
    return a.LatDeg == b.LatDeg && a.LatMin == b.LatMin && a.LatSec == b.LatSec && a.LatDir == b.LatDir &&
           a.LongDeg == b.LongDeg && a.LongMin == b.LongMin && a.LongSec == b.LongSec && a.LongDir == b.LongDir &&
           a.Location == b.Location && a.DayOrder == b.DayOrder && a.TimeZone == b.TimeZone &&
           a.DaylightSavings == b.DaylightSavings && a.PrinterType == b.PrinterType && a.RingWidth == b.RingWidth &&
           a.TooltipPause == b.TooltipPause && a.Resolution == b.Resolution && a.UseKilometres == b.UseKilometres;
}

}  // namespace

TEST(ConfigurationLists, EntriesAndIndexes) {
    // Entry i stands for (i - 24) * 30 minutes from GMT: 23 is -30 minutes, 35 is 330 minutes or
    // +05:30. Twelve hours each way in half hours make 2 * 24 + 1 = 49 entries.
    const QStringList tz = TimeZoneEntries();
    ASSERT_EQ(tz.size(), 49);
    const std::pair<int, const char*> zones[] = {{0, "GMT - 12:00"}, {1, "GMT - 11:30"}, {23, "GMT - 00:30"},
                                                 {24, "GMT"},        {25, "GMT + 00:30"}, {35, "GMT + 05:30"},
                                                 {48, "GMT + 12:00"}};
    for (const auto& [i, text] : zones) EXPECT_EQ(tz[i], QString(text)) << "index " << i;
    EXPECT_EQ(DayOrderEntries()[1], QString("Mon- Sun"));
    EXPECT_EQ(DayOrderEntries().size(), 7);
    EXPECT_EQ(DateFormatEntries(), QStringList({"dd/mm/yyyy", "mm/dd/yyyy"}));
    // A printer text that is not known, the empty one included, shows as the first choice, Laser.
    struct { const char* text; int radio; } printers[] = {{"Laser", 0}, {"BW Inkjet", 1}, {"Colour Inkjet", 2},
                                                           {"Dot matrix", 0}, {"", 0}};
    for (const auto& p : printers) EXPECT_EQ(PrinterRadioOf(p.text), p.radio) << p.text;
    // Resolutions count from 1 and the buttons from 0; a value outside 1 to 4 shows as the first
    // button.
    for (auto [res, radio] : {std::pair{1, 0}, {2, 1}, {3, 2}, {4, 3}, {0, 0}, {7, 0}})
        EXPECT_EQ(ResolutionRadioOf(res), radio) << res;
}

// Each control shows its setting at activation; changed, OK stores it in
// ConfigData and in the settings key.
TEST_F(ConfigurationTest, EveryControlRoundTrips) {
    // Each case runs through its members in order: set prepares the record, shown checks the
    // filled window, change makes the edit, copied looks at ConfigData after OK, and the last two
    // name the stored value and its text.
    struct Case {
        const char* what;
        std::function<void(ConfigDataRec&)> set;          // before opening
        // Simply returns true in the cases that are about the click alone.
        std::function<bool(TConfiguration&)> shown;       // what activation shows
        // Left empty where the case is about what OK does to a control that nobody touched.
        std::function<void(TConfiguration&)> change;      // the user's edit
        std::function<bool(const ConfigDataRec&)> copied; // after OK
        const char* valueName;
        // Colours are stored as red + 256 * green + 65536 * blue: (0, 128, 0) becomes 32768 and
        // (0, 0, 64) becomes 4194304.
        const char* storedText;
    };
    // Number boxes are padded to their width on OK: "7" becomes "07", a longitude of "5" becomes
    // "005", and an empty box "00". An unknown printer or resolution shows as the first button but
    // is stored unchanged unless the user picks another. The tooltip pause is different: 1500 ms
    // shows as 1 second, and OK stores 1000 even without an edit. The optics picture steps through
    // four setups and wraps: from 1, three clicks give 2, 3 and 0.
    const Case cases[] = {
        {"latitude degrees", [](auto& c) { c.LatDeg = "45"; }, [](auto& f) { return f.txtLatDeg->Text() == "45"; },
         [](auto& f) { f.txtLatDeg->SetText("7"); }, [](auto& c) { return c.LatDeg == "07"; }, "LatDeg", "07"},
        {"latitude minutes empty", [](auto&) {}, [](auto& f) { return f.txtLatMin->Text() == "30"; },
         [](auto& f) { f.txtLatMin->SetText(""); }, [](auto& c) { return c.LatMin == "00"; }, "LatMin", "00"},
        {"latitude seconds", [](auto& c) { c.LatSec = "12"; }, [](auto& f) { return f.txtLatSec->Text() == "12"; },
         [](auto& f) { f.txtLatSec->SetText("59"); }, [](auto& c) { return c.LatSec == "59"; }, "LatSec", "59"},
        {"longitude degrees 5", [](auto&) {}, [](auto& f) { return f.txtLongDeg->Text() == "000"; },
         [](auto& f) { f.txtLongDeg->SetText("5"); }, [](auto& c) { return c.LongDeg == "005"; }, "LongDeg", "005"},
        {"longitude minutes", [](auto&) {}, [](auto& f) { return f.txtLongMin->Text() == "05"; },
         [](auto& f) { f.txtLongMin->SetText("6"); }, [](auto& c) { return c.LongMin == "06"; }, "LongMin", "06"},
        {"longitude seconds", [](auto&) {}, [](auto& f) { return f.txtLongSec->Text() == "00"; },
         [](auto& f) { f.txtLongSec->SetText("33"); }, [](auto& c) { return c.LongSec == "33"; }, "LongSec", "33"},
        {"east/west", [](auto&) {}, [](auto& f) { return f.pEWDirection->Caption() == "West"; },
         [](auto& f) { f.EWSpinClick(); }, [](auto& c) { return c.LongDir == "East"; }, "LongDir", "East"},
        {"day order", [](auto& c) { c.DayOrder = 3; }, [](auto& f) { return f.cmbDayOrder->ItemIndex() == 3; },
         [](auto& f) { f.cmbDayOrder->SetItemIndex(6); }, [](auto& c) { return c.DayOrder == 6; }, "DayOrder", "6"},
        {"date format", [](auto&) {}, [](auto& f) { return f.cmbDateFormat->ItemIndex() == 0; },
         [](auto& f) { f.cmbDateFormat->SetItemIndex(1); },
         [](auto& c) { return c.DateLayoutIdx == 1 && c.DateFormat == "mm/dd/yyyy"; }, "DateFormat", "mm/dd/yyyy"},
        {"time zone", [](auto& c) { c.TimeZone = 10; }, [](auto& f) { return f.cmbTimeZone->ItemIndex() == 10; },
         [](auto& f) { f.cmbTimeZone->SetItemIndex(35); }, [](auto& c) { return c.TimeZone == 35; }, "TimeZone", "35"},
        {"summer time", [](auto&) {}, [](auto& f) { return !f.chkDaylightSavings->Checked(); },
         [](auto& f) { f.chkDaylightSavings->SetChecked(true); }, [](auto& c) { return c.DaylightSavings; },
         "DaylightSavings", "True"},
        {"feature type", [](auto& c) { c.FeatureIdx = 1; }, [](auto& f) { return f.cmbDataFiles->ItemIndex() == 1; },
         [](auto& f) { f.cmbDataFiles->SetItemIndex(2); }, [](auto& c) { return c.FeatureIdx == 2; }, "FeatureIdx", "2"},
        {"printer", [](auto& c) { c.PrinterType = "BW Inkjet"; },
         [](auto& f) { return f.imgBWInkjet->Picture() == f.imgRBSet->Picture() && f.imgLaser->Picture() == f.imgRBUnset->Picture(); },
         [](auto& f) { f.SelectPrinter(2); }, [](auto& c) { return c.PrinterType == "Colour Inkjet"; }, "PrinterType",
         "Colour Inkjet"},
        {"unknown printer kept", [](auto& c) { c.PrinterType = "Dot matrix"; },
         [](auto& f) { return f.imgLaser->Picture() == f.imgRBSet->Picture(); }, [](auto&) {},
         [](auto& c) { return c.PrinterType == "Dot matrix"; }, "PrinterType", "Dot matrix"},
        {"OpenGL", [](auto&) {}, [](auto& f) { return f.chkOpenGL->Checked(); },
         [](auto& f) { f.chkOpenGL->SetChecked(false); }, [](auto& c) { return !c.UseOpenGL; }, "UseOpenGL", "False"},
        {"earthshine", [](auto&) {}, [](auto& f) { return !f.chkEarthShine->Checked(); },
         [](auto& f) { f.chkEarthShine->SetChecked(true); }, [](auto& c) { return c.ShowEarthshine; }, "ShowEarthshine",
         "True"},
        {"resolution", [](auto&) {}, [](auto& f) { return f.imgMedRes->Picture() == f.imgRBSet->Picture(); },
         [](auto& f) { f.SelectResolution(4); }, [](auto& c) { return c.Resolution == 4; }, "Resolution", "4"},
        {"resolution out of range kept", [](auto& c) { c.Resolution = 9; },
         [](auto& f) { return f.imgLowRes->Picture() == f.imgRBSet->Picture() && f.ResolutionChoice == 9; },
         [](auto&) {}, [](auto& c) { return c.Resolution == 9; }, "Resolution", "9"},
        {"identify colour", [](auto&) {}, [](auto& f) { return f.pnlLineColour->Color() == QColor(255, 0, 0); },
         [](auto& f) { f.pnlLineColour->SetColor(QColor(0, 128, 0)); },
         [](auto& c) { return c.IdentifyColour == RGBColour(0, 128, 0); }, "IdentifyColour", "32768"},
        {"eyepiece colour", [](auto&) {}, [](auto& f) { return f.pnlEyepieceColour->Color() == QColor(0, 0, 64); },
         [](auto&) {}, [](auto& c) { return c.EyepieceColour == RGBColour(0, 0, 64); }, "EyepieceColour", "4194304"},
        {"optics", [](auto&) {}, [](auto& f) { return f.icoOptical->Picture() == f.imgTelescope->Picture(); },
         [](auto& f) { f.icoOpticalClick(); f.icoOpticalClick(); f.icoOpticalClick(); },
         [](auto& c) { return c.OpticalSetup == 0; }, "OpticalSetup", "0"},
        {"explorer optics", [](auto&) {}, [](auto&) { return true; }, [](auto& f) { f.icoLEOpticalClick(); },
         [](auto& c) { return c.LEOpticalSetup == 3; }, "LEOpticalSetup", "3"},
        {"large screen", [](auto&) {}, [](auto& f) { return !f.chkUse1024->Checked(); },
         [](auto& f) { f.chkUse1024->SetChecked(true); }, [](auto& c) { return c.LE1024; }, "LE1024", "True"},
        {"fact box", [](auto&) {}, [](auto& f) { return f.ckhDisableFactino->Checked(); },
         [](auto& f) { f.ckhDisableFactino->SetChecked(false); }, [](auto& c) { return !c.DisableFactinos; },
         "DisableFactinos", "False"},
        {"print background", [](auto&) {}, [](auto& f) { return f.imgPrintWhite->Picture() == f.imgRBSet->Picture(); },
         [](auto& f) { f.SelectBackground(true); }, [](auto& c) { return c.PrintBlackBackground; },
         "PrintBlackBackground", "True"},
        {"extended data", [](auto&) {}, [](auto& f) { return f.chkExtendedData->Checked(); },
         [](auto& f) { f.chkExtendedData->SetChecked(false); }, [](auto& c) { return !c.UseExtendedData; },
         "UseExtendedData", "False"},
        {"upgrade", [](auto&) {}, [](auto& f) { return !f.chkUpgrade->Checked(); },
         [](auto& f) { f.chkUpgrade->SetChecked(true); }, [](auto& c) { return c.LookForUpgrade; }, "LookForUpgrade",
         "True"},
        {"ring width", [](auto&) {}, [](auto& f) { return f.txtIDRingWidth->Text() == "4"; },
         [](auto& f) { f.txtIDRingWidth->SetText("12"); }, [](auto& c) { return c.RingWidth == 12; }, "RingWidth", "12"},
        {"tooltip 1500 shows 1", [](auto& c) { c.TooltipPause = 1500; },
         [](auto& f) { return f.txtTooltipPause->Text() == "1"; }, [](auto&) {},
         [](auto& c) { return c.TooltipPause == 1000; }, "TooltipPause", "1000"},
        {"parallactic angle", [](auto&) {}, [](auto& f) { return !f.chkParallacticAngle->Checked(); },
         [](auto& f) { f.chkParallacticAngle->SetChecked(true); }, [](auto& c) { return c.ShowParallacticAngle; },
         "ShowParallacticAngle", "True"},
        {"kilometres shown", [](auto&) {}, [](auto& f) { return f.imgKm->Picture() == f.imgRBSet->Picture(); },
         [](auto&) {}, [](auto& c) { return c.UseKilometres; }, "UseKilometres", "True"},
        {"miles", [](auto&) {}, [](auto&) { return true; }, [](auto& f) { f.SelectDistance(false); },
         [](auto& c) { return !c.UseKilometres; }, "UseKilometres", "False"},
        {"location", [](auto&) {}, [](auto& f) { return f.cmbLocation->Text() == "Home Location"; }, [](auto&) {},
         [](auto& c) { return c.Location == "Home Location"; }, "Location", "Home Location"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The OK of the previous case has written into ConfigData, so the sample is laid down
        // afresh before the case changes it.
        ConfigData = SampleSettings();
        c.set(ConfigData);
        // Brings the key into line with the changed record; otherwise it would still hold what the
        // previous case stored.
        StoreRecord();
        TConfiguration* f = Open();
        EXPECT_TRUE(c.shown(*f)) << "activation";
        c.change(*f);
        ScopedMessageLog log;
        f->lblExitClick();
        // The message list is tested again inside the output, so that its first entry is read only
        // when there is one.
        EXPECT_TRUE(log.Messages().empty()) << (log.Messages().empty() ? "" : log.Messages()[0].Text.toStdString());
        EXPECT_TRUE(c.copied(ConfigData)) << "copied";
        EXPECT_EQ(Stored(c.valueName), QString(c.storedText));
        // Carries out the deletion that closing has queued. Without it the null check would fail
        // and the next Open would take over the pointer while the old window still existed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << "the window closes and releases itself";
    }
}

TEST_F(ConfigurationTest, ClosingAppliesZoneAndPlace) {
    Open();
    form->cmbTimeZone->SetItemIndex(35);  // "GMT + 05:30"
    form->chkDaylightSavings->SetChecked(true);
    form->lblExitClick();
    // (35 - 24) * 30 = 330 minutes; the ticked box adds its hour separately, in DSTMinutes.
    EXPECT_EQ(Observer.TZMinutes, 330);
    EXPECT_EQ(Observer.DSTMinutes, 60);
    EXPECT_EQ(host.refreshes, 1);
    // The pause is shown in seconds and handed to the host in milliseconds, here the sample's
    // 3000.
    EXPECT_EQ(host.tooltipDelay, 3000);
}

// Without the settings key the record still takes the settings and the
// window closes; nothing is written (the key is not created).
TEST_F(ConfigurationTest, MissingSettingsKeyWritesNothing) {
    // Removed before the window opens. The place names are under another key, so Home Location is
    // still selected and OK is not refused for a missing location.
    store->DeleteKey(SettingsKeyName);
    Open();
    form->cmbTimeZone->SetItemIndex(30);
    ScopedMessageLog log;
    form->lblExitClick();
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(ConfigData.TimeZone, 30);
    EXPECT_FALSE(store->KeyExists(SettingsKeyName));
    // (30 - 24) * 30 = 180: the new zone takes effect for the session although nothing is stored.
    EXPECT_EQ(Observer.TZMinutes, 180);
    // Still at its starting mark: with the settings key missing, the tooltip delay is not passed
    // on to the host.
    EXPECT_EQ(host.tooltipDelay, -1);
}

TEST_F(ConfigurationTest, HemisphereChangeTurnsThePhasePicturesOnce) {
    struct Case { const char* from; int spins; int inverts; const char* stored; };
    // Two spins from North end at North again and must not turn the pictures. What counts is the
    // direction at OK against the one in ConfigData, not the number of clicks.
    const Case cases[] = {{"North", 1, 1, "South"}, {"North", 0, 0, "North"}, {"North", 2, 0, "North"},
                          {"South", 1, 1, "North"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " spins " + std::to_string(c.spins));
        ConfigData = SampleSettings();
        ConfigData.LatDir = c.from;
        // The host is shared by the cases, so its count starts again for each of them.
        host.inverts = 0;
        Open();
        for (int i = 0; i < c.spins; ++i) form->NSSpinClick();
        form->lblExitClick();
        EXPECT_EQ(host.inverts, c.inverts);
        if (c.inverts) {
            EXPECT_EQ(host.latDirAtInvert, QString(c.from)) << "turned before the new direction is stored";
        }
        EXPECT_EQ(ConfigData.LatDir, QString(c.stored));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A refused OK copies nothing, writes nothing and keeps the window open.
TEST_F(ConfigurationTest, RefusedBoxesLeaveSettingsWhole) {
    struct Case {
        const char* what;
        std::function<void(TConfiguration&)> edit;
        const char* text;
        const char* caption;
    };
    // 90 degrees with 30 minutes and 180 degrees with 1 second are refused with the same message
    // as 91 and 181, since they lie past the end of the scale too. A location counts as selected
    // only if it is an entry of the list: text typed over the name is refused just like the empty
    // name after Cancel.
    const Case cases[] = {
        {"empty ring width", [](auto& f) { f.txtIDRingWidth->SetText(""); },
         "The identification ring width must be a whole number of pixels (0 to 99).", "Orbelline Pro Warning: Invalid Number"},
        {"empty tooltip pause", [](auto& f) { f.txtTooltipPause->SetText(""); },
         "The tooltips pause must be a whole number of seconds (0 to 99).", "Orbelline Pro Warning: Invalid Number"},
        {"latitude 91", [](auto& f) { f.txtLatDeg->SetText("91"); }, "Degrees must be between 0 and 90!",
         "Orbelline Pro Warning: Invalid Latitude"},
        {"latitude 90 30", [](auto& f) { f.txtLatDeg->SetText("90"); f.txtLatMin->SetText("30"); },
         "Degrees must be between 0 and 90!", "Orbelline Pro Warning: Invalid Latitude"},
        {"longitude 181", [](auto& f) { f.txtLongDeg->SetText("181"); }, "Degrees must be between 0 and 180!",
         "Orbelline Pro Warning: Invalid Longitude"},
        {"longitude 180 0 1", [](auto& f) { f.txtLongDeg->SetText("180"); f.txtLongSec->SetText("01"); },
         "Degrees must be between 0 and 180!", "Orbelline Pro Warning: Invalid Longitude"},
        {"minutes 60", [](auto& f) { f.txtLongMin->SetText("60"); }, "Minutes must be between 0 and 59!",
         "Orbelline Pro Warning: Invalid Minutes"},
        {"seconds 75", [](auto& f) { f.txtLatSec->SetText("75"); }, "Seconds must be between 0 and 59!",
         "Orbelline Pro Warning: Invalid Seconds"},
        {"no location after cancel", [](auto& f) { f.imgCancelClick(); },
         "You must select a location before you can exit from this screen.", "Orbelline Pro: Missing Information"},
        {"location text typed over", [](auto& f) { f.cmbLocation->setEditText("Elsewhere"); },
         "You must select a location before you can exit from this screen.", "Orbelline Pro: Missing Information"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigData = SampleSettings();
        // The text of the whole store is kept, so a write to any value or key at all shows up in
        // the comparison below.
        const QString storedBefore = store->ToText();
        Open();
        form->txtLatDeg->SetText("12");  // an edit that must not reach the settings either
        c.edit(*form);
        ScopedMessageLog log;
        form->lblExitClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].Text, QString(c.text));
        EXPECT_EQ(log.Messages()[0].Caption, QString(c.caption));
        EXPECT_TRUE(SameSettings(ConfigData, SampleSettings()));
        EXPECT_EQ(store->ToText(), storedBefore);
        EXPECT_FALSE(form.isNull());
        // Not reset between cases, because no refused OK may refresh anything; the count has to
        // stay 0 throughout the loop.
        EXPECT_EQ(host.refreshes, 0);
        // The refused window stays open and would never release itself, so it is deleted before
        // the next Open takes over the pointer.
        delete form.data();
    }
}

// Clicking the caption beside some check boxes toggles them (the hand cursor
// shows it); the others are plain check boxes whose captions do nothing.
TEST_F(ConfigurationTest, CheckBoxCaptionsThatToggle) {
    Open();
    // Returns the first label with exactly this caption, or null, which the assert in the loop
    // catches before the label is used.
    const auto captionNamed = [this](const QString& text) -> TLabel* {
        for (QWidget* w : form->findChildren<QWidget*>())
            if (auto* l = dynamic_cast<TLabel*>(w); l && l->Caption() == text) return l;
        return nullptr;
    };
    struct Case { const char* caption; TCheckBox* box; bool toggles; };
    const Case cases[] = {
        {"DST:", form->chkDaylightSavings, true},
        {"Use OpenGL:", form->chkOpenGL, true},
        {"Show Earthshine:", form->chkEarthShine, true},
        {"Use Lunar Explorer Large Screen:", form->chkUse1024, true},
        {"Disable \"Did You Know\" Screen:", form->ckhDisableFactino, true},
        {"Show Parallactic Angle:", form->chkParallacticAngle, false},
        {"Use Extended Crater Data:", form->chkExtendedData, false},
        {"Check for Upgrade on Startup:", form->chkUpgrade, false},
    };
    for (const Case& c : cases) {
        TLabel* label = captionNamed(c.caption);
        ASSERT_NE(label, nullptr) << c.caption;
        const bool before = c.box->Checked();
        EXPECT_EQ(label->Cursor() == crHandPoint, c.toggles) << c.caption << ": the hand over what can be clicked";
        // A label without a handler is skipped rather than called; the check that follows then
        // demands that the box has kept its state.
        if (label->OnClick) label->OnClick();
        EXPECT_EQ(c.box->Checked() != before, c.toggles) << c.caption;
    }
}

// The zone and summer-time controls name the rules that give the form's
// place and zone their summer time, as the form stands when the hint shows.
TEST_F(ConfigurationTest, ZoneHintNamesTheRulesOfTheFormsPlace) {
    // The hint can name the computer's own zone, so the zone is fixed for the test; otherwise the
    // expected text would depend on the machine it runs on.
    const orbtest::ScopedComputerZone computer("Europe/London");
    PlatformServices s;
    // One of the hints speaks of the zones that keep summer time now, so the present is fixed too.
    s.Now = [] { return QDateTime(QDate(2026, 3, 15), QTime(12, 0), Qt::UTC); };
    const ScopedServices present(s);
    Open();
    // Sends the event that hovering would cause before it reads the text, because the hint is
    // worked out at that moment. Reading toolTip alone could give the hint of an earlier state.
    // hideText takes the popup away again.
    const auto hintOf = [](QWidget* w) {
        QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(w, &e);
        QToolTip::hideText();
        return w->toolTip().toStdString();
    };
    QWidget* controls[] = {form->CaptionLabel(QStringLiteral("Timezone:")), form->cmbTimeZone,
                           form->CaptionLabel(QStringLiteral("DST:")), form->chkDaylightSavings};
    // CaptionLabel finds a label by its text, so a changed caption stops the test here instead of
    // failing at a null pointer below.
    for (QWidget* w : controls) ASSERT_NE(w, nullptr);
    // Checks the window's own text and then the hint of the four controls, which have to agree
    // with it.
    const auto expectHint = [&](const char* text) {
        EXPECT_EQ(form->ZoneHint().toStdString(), text);
        for (QWidget* w : controls) EXPECT_EQ(hintOf(w), text) << w->metaObject()->className();
    };
    expectHint("No summer time on any date");  // Home Location, GMT, switched off
    form->chkDaylightSavings->SetChecked(true);
    // The form stands at GMT with the box ticked, which fits the computer's zone set above, so
    // that zone supplies the rules.
    expectHint("Summer time by the rules of this computer's zone, Europe/London");
    Pick(QStringLiteral("Sydney"));
    // Picking Sydney has also set zone 44 and ticked the box, so place and offset together lead to
    // the Australian rules.
    expectHint("Summer time by the rules of Australia/Sydney");
    // The place is still Sydney, but an offset of +05:30 does not belong to it, so Sydney's rules
    // no longer apply and the hint falls back to the years in which zones with this offset kept
    // summer time.
    form->cmbTimeZone->SetItemIndex(35);  // GMT + 05:30
    expectHint(
        "Summer time: one hour on every date (no zone keeps summer time with this offset now), but\n"
        "in 1942 and 1945 by the rules of Asia/Colombo;\nin 1941 by the rules of Asia/Kolkata");
}

// Message boxes and colour dialogs activate the window again: the edits
// stay and the feature types are not added twice. A new showing refills.
TEST_F(ConfigurationTest, ActivationFillsOncePerShowing) {
    Open();
    form->txtLatDeg->SetText("33");
    // A second activation without FormShow, as happens when a message box closes and the window
    // becomes active again.
    form->FormActivate();
    EXPECT_EQ(form->txtLatDeg->Text(), QString("33"));
    EXPECT_EQ(form->cmbDataFiles->ItemCount(), 3);
    PlatformServices s;
    s.ColourDialog = [](const QColor&) { return std::optional<QColor>(QColor(1, 2, 3)); };
    {
        // The fake dialog answers at once and holds only inside this block.
        ScopedServices scope(s);
        form->pnlLineColourClick();
    }
    // Unlike the other edits, which wait for OK, a picked colour goes straight into ConfigData;
    // closing the window without OK would not take it back.
    EXPECT_EQ(ConfigData.IdentifyColour, RGBColour(1, 2, 3)) << "the colour reaches the settings at once";
    form->FormActivate();
    EXPECT_EQ(form->txtLatDeg->Text(), QString("33"));
    // A new showing fills the window from ConfigData again, so the edit that was never confirmed
    // gives way to 51.
    form->FormShow();
    form->FormActivate();
    EXPECT_EQ(form->txtLatDeg->Text(), QString("51"));
    // Still 3 and not 6: the second filling replaced the feature types instead of adding to them.
    EXPECT_EQ(form->cmbDataFiles->ItemCount(), 3);
}

// ---- saved locations ----------------------------------------------------------

TEST(LocationTexts, FormatsAndNameChecks) {
    LocationRec r;
    r.LatDeg = "5"; r.LatMin = "3"; r.LatSec = ""; r.LatDir = "North";
    r.LongDeg = "5"; r.LongMin = "30"; r.LongSec = "1"; r.LongDir = "West";
    // Parts are padded with zeros and an empty one counts as 0: "5", "3" and "" become 05, 03 and
    // 00. The longitude degrees get three digits, so "5", "30" and "1" become 005, 30 and 01.
    EXPECT_EQ(LatitudeText(r), QString("050300 North"));
    EXPECT_EQ(LongitudeText(r), QString("0053001 West"));
    // 64 characters is the longest name allowed. A backslash separates the levels of a key, so a
    // name that contained one would land in another key; slashes and control characters are
    // refused as well, while letters beyond ASCII are accepted.
    struct { QString name; bool ok; } names[] = {
        {"Home", true},          {"", false},           {"a\\b", false},       {"a/b", false},
        {"a\tb", false},         {QString(64, 'x'), true}, {QString(65, 'x'), false}, {"Zürich Süd", true}};
    for (const auto& n : names)
        EXPECT_EQ(!LocationNameProblem(n.name, "empty").has_value(), n.ok) << n.name.toStdString();
}

TEST_F(ConfigurationTest, PickLoadsThePlace) {
    Open();
    Pick("Sydney");
    // "335200 South" is split by position: 33, 52 and 00, then the direction. Longitude has three
    // digits for the degrees, so "1511300" gives 151, 13 and 00.
    EXPECT_EQ(form->txtLatDeg->Text(), QString("33"));
    EXPECT_EQ(form->txtLatMin->Text(), QString("52"));
    EXPECT_EQ(form->txtLatSec->Text(), QString("00"));
    EXPECT_EQ(form->pNSDirection->Caption(), QString("South"));
    EXPECT_EQ(form->txtLongDeg->Text(), QString("151"));
    EXPECT_EQ(form->txtLongMin->Text(), QString("13"));
    EXPECT_EQ(form->pEWDirection->Caption(), QString("East"));
    EXPECT_EQ(form->cmbTimeZone->ItemIndex(), 44);
    EXPECT_TRUE(form->chkDaylightSavings->Checked());
    // The name loaded last is what Update later compares the typed name with, to tell a change of
    // values from a rename.
    EXPECT_EQ(form->LoadedLocationName, QString("Sydney"));
    Pick("Home Location");
    EXPECT_EQ(form->txtLatDeg->Text(), QString("51"));
    EXPECT_EQ(form->txtLatMin->Text(), QString("30"));
    EXPECT_EQ(form->pNSDirection->Caption(), QString("North"));
    // A damaged place: short texts give what they hold, a zone that is not a
    // number leaves the zone list alone.
    AddPlace("Damaged", "4512", "", "x5", "yes");
    // The place was stored behind the window's back, so the list has to be read again before it
    // can be picked.
    form->LoadLocationKeys();
    Pick("Damaged");
    EXPECT_EQ(form->txtLatDeg->Text(), QString("45"));
    // "4512" holds degrees and minutes only; nothing is left for the seconds, and the box stays
    // empty rather than showing 00.
    EXPECT_EQ(form->txtLatSec->Text(), QString(""));
    // 24 is what the earlier pick of Home Location left in the list; "x5" has not touched it.
    EXPECT_EQ(form->cmbTimeZone->ItemIndex(), 24);
    // Only the exact text "True" ticks the box, so "yes" clears it.
    EXPECT_FALSE(form->chkDaylightSavings->Checked());
    EXPECT_EQ(form->LoadedLocationName, QString("Damaged"));
}

TEST_F(ConfigurationTest, AddStoresTrimmedNameAndRefuses) {
    Open();
    // Only the degrees are changed; minutes, seconds, directions and zone stay those of Home
    // Location and go into the new place.
    form->txtLatDeg->SetText("5");
    form->txtLongDeg->SetText("7");
    {
        ScopedMessageLog log;
        TypeName("  Paris  ");
        form->imgAddClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].Text, QString("\"Paris\" Location Added."));
        EXPECT_EQ(log.Messages()[0].Caption, QString("Orbelline Pro"));
    }
    // 5 degrees with Home Location's 30 minutes gives 053000; in the same way 7 degrees and 5
    // minutes give 0070500.
    EXPECT_EQ(Place("Paris", "Latitude"), QString("053000 North"));
    EXPECT_EQ(Place("Paris", "Longitude"), QString("0070500 West"));
    EXPECT_EQ(Place("Paris", "Timezone"), QString("24"));
    EXPECT_EQ(Place("Paris", "DST"), QString("False"));
    EXPECT_EQ(form->cmbLocation->Text(), QString("Paris"));
    // The new name is a selected entry and not just typed text, so OK would accept it as the
    // location.
    EXPECT_GE(form->cmbLocation->ItemIndex(), 0);

    // Taken once, after Paris was added: neither the refusals nor the name that is already there
    // may change the store from here on.
    const QString before = store->ToText();
    struct Case { QString name; const char* text; const char* caption; };
    // A name of blanks is trimmed to nothing and counts as missing. The name built like a path is
    // refused for its backslashes, so it cannot reach the settings key.
    const Case refusals[] = {
        {"   ", "You must enter a location name before it can be added to the database.",
         "Orbelline Pro: Missing Information"},
        {"..\\..\\HKEY_ORBEL_LINE", "A location name cannot contain the characters \\ or /.",
         "Orbelline Pro: Invalid Location Name"},
        {"a/b", "A location name cannot contain the characters \\ or /.", "Orbelline Pro: Invalid Location Name"},
        {"Line\nbreak", "A location name cannot contain control characters.", "Orbelline Pro: Invalid Location Name"},
        {QString(65, 'L'), "A location name can be at most 64 characters long.", "Orbelline Pro: Invalid Location Name"},
    };
    for (const Case& c : refusals) {
        ScopedMessageLog log;
        TypeName(c.name);
        form->imgAddClick();
        ASSERT_EQ(log.Messages().size(), 1u) << c.name.toStdString();
        EXPECT_EQ(log.Messages()[0].Text, QString(c.text));
        EXPECT_EQ(log.Messages()[0].Caption, QString(c.caption));
    }
    {
        ScopedMessageLog log;
        TypeName("sydney");  // stored already (names match without regard to case)
        form->imgAddClick();
        // A name that exists is passed over without a word, neither added nor overwritten.
        // Changing a stored place is the work of Update.
        EXPECT_TRUE(log.Messages().empty());
    }
    EXPECT_EQ(store->ToText(), before);
}

TEST_F(ConfigurationTest, UpdateWritesAndRenames) {
    Open();
    Pick("Sydney");
    // Sets 51 minutes in place of 52, so the stored text has to change from 335200 to 335100.
    form->txtLatMin->SetText("51");
    {
        ScopedMessageLog log;
        form->imgUpdateClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].Text, QString("\"Sydney\" Location Updated."));
        EXPECT_EQ(log.Messages()[0].Caption, QString("Orbelline Pro"));
    }
    EXPECT_EQ(Place("Sydney", "Latitude"), QString("335100 South"));

    // The typed name differs from the loaded one, so the next Update is a rename: the values go
    // under the new name and the old key is removed.
    TypeName("Sydney Harbour");
    {
        ScopedMessageLog log;
        form->imgUpdateClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].Text, QString("\"Sydney Harbour\" Location Updated."));
    }
    EXPECT_FALSE(store->KeyExists(LocationsKeyName + "\\Sydney"));
    EXPECT_EQ(Place("Sydney Harbour", "Latitude"), QString("335100 South"));
    EXPECT_EQ(Place("Sydney Harbour", "Timezone"), QString("44"));
    // The loaded name follows the rename. If it still said Sydney, the next Update would take the
    // place for another one.
    EXPECT_EQ(form->LoadedLocationName, QString("Sydney Harbour"));
}

TEST_F(ConfigurationTest, RenamingOntoAnotherPlaceAsksFirst) {
    Open();
    Pick("Sydney");
    TypeName("Home Location");
    {
        // With the answer No, the question is the only box: no confirmation follows and both
        // places stay as they were.
        ScopedMessageLog log(mrNo);
        form->imgUpdateClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].Buttons, mbYes | mbNo);
    }
    EXPECT_EQ(Place("Home Location", "Latitude"), QString("513000 North"));
    EXPECT_TRUE(store->KeyExists(LocationsKeyName + "\\Sydney"));
    {
        ScopedMessageLog log(mrYes);
        // The typed name and the loaded place have survived the No, so the same click asks again.
        // This time there are two boxes, the question and the confirmation.
        form->imgUpdateClick();
        ASSERT_EQ(log.Messages().size(), 2u);
        EXPECT_EQ(log.Messages()[1].Text, QString("\"Home Location\" Location Updated."));
    }
    // The target now holds Sydney's values and Sydney's own key is gone: two places have become
    // one, which is why the question comes first.
    EXPECT_EQ(Place("Home Location", "Latitude"), QString("335200 South"));
    EXPECT_FALSE(store->KeyExists(LocationsKeyName + "\\Sydney"));
}

TEST_F(ConfigurationTest, DeleteAsksAndLoadsTheFirstRemainingPlace) {
    Open();
    Pick("Home Location");
    {
        ScopedMessageLog log(mrNo);
        form->imgDeleteClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].Text, QString("Do you want to delete the location \"Home Location\"?"));
    }
    EXPECT_TRUE(store->KeyExists(LocationsKeyName + "\\Home Location"));
    {
        ScopedMessageLog log(mrYes);
        form->imgDeleteClick();
        // The question comes first and then the confirmation; the key is removed only after the
        // Yes.
        ASSERT_EQ(log.Messages().size(), 2u);
        EXPECT_EQ(log.Messages()[1].Text, QString("\"Home Location\" Location Deleted."));
        EXPECT_EQ(log.Messages()[1].Caption, QString("Orbelline Pro"));
    }
    EXPECT_FALSE(store->KeyExists(LocationsKeyName + "\\Home Location"));
    EXPECT_EQ(form->cmbLocation->Text(), QString("Sydney"));
    // The direction shows that the values of the remaining place were loaded too, and not just its
    // name put into the box.
    EXPECT_EQ(form->pNSDirection->Caption(), QString("South"));
    {
        ScopedMessageLog log;
        TypeName("Nowhere");
        // The name is looked up before the question is asked, so an unknown one brings a message
        // and no request to confirm.
        form->imgDeleteClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].Text, QString("There is no saved location named \"Nowhere\"."));
    }
}

// After Cancel nothing is loaded: an Update of a typed name that is not
// stored writes nothing and says nothing (Add stores a new place), and
// removes none; nothing typed reaches the key of all places. The same after
// a Delete of the place typed again.
TEST_F(ConfigurationTest, CancelForgetsTheLoadedPlace) {
    Open();
    Pick("Sydney");
    form->imgCancelClick();
    EXPECT_EQ(form->txtLongDeg->Text(), QString("000"));
    // Cancel sets the boxes to a blank place and does not return to the one loaded before: Home
    // Location lies West, Sydney is in zone 44, and neither shows here.
    EXPECT_EQ(form->pEWDirection->Caption(), QString("East"));
    EXPECT_EQ(form->cmbTimeZone->ItemIndex(), 24);
    EXPECT_TRUE(form->LoadedLocationName.isEmpty());
    {
        ScopedMessageLog log(mrYes);
        TypeName("Greenwich");
        form->imgUpdateClick();
        // The text behind the check is built only when the check fails, so the first message is
        // not read from an empty list.
        EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0].Text.toStdString();
        EXPECT_FALSE(store->KeyExists(LocationsKeyName + "\\Greenwich"));
        EXPECT_TRUE(store->KeyExists(LocationsKeyName + "\\Sydney"));
        EXPECT_TRUE(store->KeyExists(LocationsKeyName + "\\Home Location"));
        EXPECT_EQ(form->cmbLocation->ItemIndex(), -1);
        TypeName("");
        form->imgUpdateClick();
        TypeName("\\");
        form->imgDeleteClick();
        // The empty name and the lone backslash would point at the key above the places. Update
        // and Delete must not act on it, or all the places would go at once.
        EXPECT_EQ(LocationNames(*store), QStringList({"Home Location", "Sydney"}));
        EXPECT_TRUE(store->KeyExists(SettingsKeyName));
    }
    // Sydney deleted; with nothing loaded its name typed again is not
    // brought back by Update.
    Pick("Sydney");
    {
        ScopedMessageLog log(mrYes);
        form->imgDeleteClick();
    }
    form->imgCancelClick();
    {
        ScopedMessageLog log(mrYes);
        TypeName("Sydney");
        form->imgUpdateClick();
        EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0].Text.toStdString();
    }
    EXPECT_EQ(LocationNames(*store), QStringList({"Home Location"}));
}

namespace {

// A message box as the desktop shows one: a window of its own that takes
// the focus while it is open, recorded instead of waiting for a click.
struct FocusTakingMessageBoxes {
    // The callback keeps a pointer to this object, so the object has to stay where it was built;
    // the tests keep it as a local variable.
    FocusTakingMessageBoxes() {
        PlatformServices s;
        s.MessageBox = [this](const MessageBoxRequest& r) {
            shown.push_back(r);
            QWidget box;
            box.setWindowTitle(r.Caption);
            // A real window is shown and activated so that the edit box loses the focus as it
            // would on a desktop.
            box.show();
            box.activateWindow();
            // Focus changes arrive as events. They are delivered while the box is still open,
            // which is when a second check of the edited number would be set off.
            QCoreApplication::processEvents();
            return static_cast<int>(mrOk);
        };
        scope = std::make_unique<ScopedServices>(s);
    }
    std::vector<MessageBoxRequest> shown;
    // Declared last and so destroyed first: the services are put back before the list that their
    // callback fills goes away.
    std::unique_ptr<ScopedServices> scope;
};

}  // namespace

// OK with a number out of range in the box being edited shows its warning
// once: the focus leaving the box for the warning is not a second check.
TEST_F(ConfigurationTest, BadNumberAtOkWarnsOnce) {
    FocusTakingMessageBoxes boxes;
    Open();
    // The window really has to be shown and active here, since a hidden one cannot hold the focus
    // that this test is about.
    form->Show();
    form->activateWindow();
    QCoreApplication::processEvents();
    // One box with a range of 0 to 59 and one that may hold up to 99, so a bad entry needs a
    // different text in each.
    for (TEdit* box : {form->txtLatMin, form->txtIDRingWidth}) {
        SCOPED_TRACE(box->objectName().toStdString());
        boxes.shown.clear();
        box->SetFocus();
        QCoreApplication::processEvents();
        const QString good = box->Text();
        box->SetText(QStringLiteral("75"));
        // 75 is a valid ring width, so this box is emptied instead to get its warning.
        if (box == form->txtIDRingWidth) box->SetText(QStringLiteral(""));
        form->lblExitClick();
        QCoreApplication::processEvents();
        // The message box took the activation with it; the window needs it back before the next
        // box can be given the focus.
        form->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_FALSE(form->Released());
        // Puts the valid number back, so the OK of the next round warns about its own box and not
        // about this one.
        box->SetText(good);
    }
}

// The window as a user sees it, by numbers: the OK spot and every other
// clickable spot shows, every caption reads on the face and fits, no two
// controls overlap, each control stands inside its group (the parallactic
// angle among the features and options), the lists are wide enough for their
// entries and the direction boxes stand level with their numbers.
TEST_F(ConfigurationTest, WindowLooksRight) {
    const QString savedAppDir = AppDir;
    // The window takes its pictures from beneath AppDir. The variable is global, so the old value
    // has to be put back on both ways out of the test.
    AppDir = QString::fromStdString(orbtest::RuntimeDir());
    // Looks for one picture first, so that a missing skin is reported as such and not as a long
    // list of faulty looks. GTEST_FAIL leaves the test, hence AppDir is restored before it.
    if (!QFileInfo::exists(AppDir + "/interface/forms/Configuration/lblExit.png")) {
        AppDir = savedAppDir;
        GTEST_FAIL() << "configuration window's skin missing in " << orbtest::RuntimeDir();
    }
    Open();
    form->Show();
    QCoreApplication::processEvents();
    // Done after the window is shown and its events have run, so the layout that is measured is
    // the final one.
    const QStringList problems = looks::WindowLookProblems(form);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();

    // Left, top, width and height of the five framed groups in window coordinates. The numbers
    // belong to the drawn skin: moving a frame in the picture means changing them here.
    const QRect groups[] = {{20, 50, 495, 84}, {20, 140, 495, 114}, {20, 260, 495, 78}, {20, 344, 292, 54},
                            {316, 344, 199, 54}};
    QList<QWidget*> controls;
    // Takes the direct children that are visible, without the background pictures, the title and
    // the OK spot, which belong to no group.
    for (QWidget* w : form->findChildren<QWidget*>())
        if (w->parentWidget() == form.data() && w->isVisibleTo(form) && w != form->imgInterface && w != form->imgTop &&
            w != form->lblTitle && w != form->lblExit)
            controls << w;
    for (QWidget* w : controls) {
        bool inGroup = false;
        // The control's whole rectangle has to fit into one group; one that straddles two frames
        // fails.
        for (const QRect& g : groups) inGroup |= g.contains(w->geometry());
        EXPECT_TRUE(inGroup) << w->metaObject()->className() << " at " << w->x() << "," << w->y() << " "
                             << w->width() << "x" << w->height() << " stands outside the groups";
        // Comparing the addresses lets each pair through once, so an overlap is reported once and
        // a control is not compared with itself.
        for (QWidget* other : controls)
            if (other < w && other->geometry().intersects(w->geometry()))
                ADD_FAILURE() << "controls overlap at " << w->x() << "," << w->y() << " and " << other->x() << ","
                              << other->y();
    }
    EXPECT_TRUE(groups[1].contains(form->chkParallacticAngle->geometry()));
    for (TComboBox* c : {form->cmbDateFormat, form->cmbDayOrder, form->cmbTimeZone})
        EXPECT_LE(c->sizeHint().width(), c->width()) << c->currentText().toStdString();
    // Compared by their centres, because a direction box and a number box may differ in height and
    // still stand level.
    EXPECT_EQ(form->pNSDirection->geometry().center().y(), form->txtLatSec->geometry().center().y());
    EXPECT_EQ(form->pEWDirection->geometry().center().y(), form->txtLongSec->geometry().center().y());
    AppDir = savedAppDir;
}

// ---- two running copies and saves that fail ------------------------------------------

// Copy B, started later, changes one setting in its configuration window and
// closes it; copy A, started earlier, changes another in its own and closes
// it: the file holds both. The same between the two editions.
TEST_F(ConfigurationTest, TwoCopiesKeepEachOthersChanges) {
    struct Case {
        const char* what;
        // Each copy runs in its own edition, which matters because an edition may not offer the
        // other's settings: the classic one is given changes to summer time and day order only.
        TEdition a, b;
        std::function<void(TConfiguration&)> changeA, changeB;
        const char *nameA, *textA, *nameB, *textB;
    };
    const auto tickSummerTime = [](TConfiguration& f) { f.chkDaylightSavings->SetChecked(true); };
    const auto tickExtendedData = [](TConfiguration& f) { f.chkExtendedData->SetChecked(true); };
    const Case cases[] = {
        {"two main programs", TEdition::Pro, TEdition::Pro, tickSummerTime, tickExtendedData, "DaylightSavings",
         "True", "UseExtendedData", "True"},
        {"the classic edition started first", TEdition::Classic, TEdition::Pro, tickSummerTime, tickExtendedData,
         "DaylightSavings", "True", "UseExtendedData", "True"},
        {"the main program started first", TEdition::Pro, TEdition::Classic, tickSummerTime,
         [](TConfiguration& f) { f.cmbDayOrder->SetItemIndex(4); }, "DaylightSavings", "True", "DayOrder", "4"},
    };
    // Both settings start out false, so ticking them is a real change. The sample has the extended
    // data on, which would make that tick do nothing.
    ConfigDataRec atStart = SampleSettings();
    atStart.UseExtendedData = false;
    atStart.DaylightSavings = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigData = atStart;
        store = std::make_unique<SettingsStore>(store->FilePath());  // the file as the last case left it
        // Writes the starting values over what the previous case has changed in the file.
        StoreRecord();
        // Both stores read the file before either window changes it, so each holds the other's
        // setting in its old state.
        SettingsStore a(store->FilePath());
        SettingsStore b(store->FilePath());
        ScopedMessageLog log;
        // Plays one running copy from opening to closing. Edition and ConfigData are global to the
        // process, while two real copies have their own, so both are set for the copy whose turn
        // it is.
        const auto closeWith = [&](SettingsStore& copy, TEdition edition, const std::function<void(TConfiguration&)>& change) {
            SetProgramEdition(edition);
            ConfigData = atStart;  // the copy's record from its start
            form = CreateForm<TConfiguration>(host, copy);
            form->FormShow();
            form->FormActivate();
            change(*form);
            form->lblExitClick();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            SetProgramEdition(TEdition::Pro);
        };
        closeWith(b, c.b, c.changeB);
        // A closes last, with a view of the file from before B's change. If it wrote back all it
        // knows, B's setting would return to its old text.
        closeWith(a, c.a, c.changeA);
        EXPECT_TRUE(log.Messages().empty());
        // A third store, opened after both have closed, shows what the file holds and not what
        // either copy believes.
        const SettingsStore later(store->FilePath());
        EXPECT_EQ(later.ReadValue(SettingsKeyName, c.nameB), QString(c.textB));
        EXPECT_EQ(later.ReadValue(SettingsKeyName, c.nameA), QString(c.textA));
        // What neither copy changed is as it was.
        EXPECT_EQ(later.ReadValue(SettingsKeyName, "LatDeg"), QString("51"));
    }
}

// With the settings folder where it cannot be made (its path runs through a
// file, which stops the superuser too), adding a place does not say it was
// added: the box tells what was not saved and why. The place holds for the
// session, and the end of the program tries again, asking while it fails.
TEST_F(ConfigurationTest, AChangeThatCannotBeSavedIsToldAndTriedAgainAtExit) {
    const QString blocker = dir.filePath("config");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SettingsStore broken(blocker + "/Orbelline/settings.ini");
    // These keys exist in the store although nothing can reach the disk. OK needs the settings key
    // to write to, and the window needs Home Location as its selected place.
    broken.CreateKey(SettingsKeyName);
    broken.CreateKey(LocationsKeyName + "\\Home Location");
    Open(broken);
    {
        ScopedMessageLog log;
        TypeName("Harbour");
        form->imgAddClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        const MessageBoxRequest& box = log.Messages()[0];
        EXPECT_TRUE(box.Text.startsWith("The location \"Harbour\" could not be saved to the settings file"))
            << box.Text.toStdString();
        EXPECT_TRUE(box.Text.contains("Not a directory")) << box.Text.toStdString();
        EXPECT_EQ(box.Caption, QString("Orbelline Pro Error"));
        // A failed save does not take the place back; it stays in the list and in the store as a
        // pending change.
        EXPECT_TRUE(form->cmbLocation->Items().contains("Harbour"));  // for the session
    }
    {
        ScopedMessageLog log;
        // Gives OK something to write, so that its box speaks of the configuration itself and not
        // of earlier changes still pending.
        form->chkDaylightSavings->SetChecked(true);
        form->lblExitClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_TRUE(log.Messages()[0].Text.startsWith("The configuration could not be saved"))
            << log.Messages()[0].Text.toStdString();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "the window closes all the same";

    // At the end: still failing, the user is asked; No gives up.
    {
        ScopedMessageLog log(mrNo);
        // False means that changes are lost for good. The question names both pending changes, the
        // place and the settings, though they failed in separate saves.
        EXPECT_FALSE(SaveSettingsAtExit(broken));
        ASSERT_EQ(log.Messages().size(), 1u);
        const QString text = log.Messages()[0].Text;
        EXPECT_TRUE(text.contains("the saved location \"Harbour\"")) << text.toStdString();
        EXPECT_TRUE(text.contains("your settings")) << text.toStdString();
        EXPECT_TRUE(text.contains("Do you want to try again?")) << text.toStdString();
        EXPECT_EQ(log.Messages()[0].Buttons, mbYes | mbNo);
    }
    // The user frees the way and answers Yes: everything reaches the disk.
    int asked = 0;
    PlatformServices answer;
    answer.MessageBox = [&](const MessageBoxRequest&) {
        ++asked;
        // The obstacle goes before the answer is given, so the very next try can make the folder.
        // That is why a single question is enough.
        QFile::remove(blocker);
        return int(mrYes);
    };
    {
        ScopedServices scope(answer);
        EXPECT_TRUE(SaveSettingsAtExit(broken));
    }
    EXPECT_EQ(asked, 1);
    const SettingsStore later(blocker + "/Orbelline/settings.ini");
    EXPECT_EQ(later.ReadValue(LocationsKeyName + "\\Harbour", "Timezone"), QString("24"));
    EXPECT_EQ(later.ReadValue(SettingsKeyName, "DaylightSavings"), QString("True"));
    // Nothing unsaved: the end asks nothing.
    ScopedMessageLog log;
    // True stands for nothing left to save as well as for a save that worked.
    EXPECT_TRUE(SaveSettingsAtExit(broken));
    EXPECT_TRUE(log.Messages().empty());
}

namespace {

// The program's edition for a scope.
class ScopedEdition {
public:
    // saved_ is initialised before the body runs, so it holds the edition from before the change.
    explicit ScopedEdition(TEdition e) : saved_(ProgramEdition()) { SetProgramEdition(e); }
    ~ScopedEdition() { SetProgramEdition(saved_); }
    // Not copyable, since a copy would put the old edition back a second time, possibly in the
    // middle of another scope.
    ScopedEdition(const ScopedEdition&) = delete;
    ScopedEdition& operator=(const ScopedEdition&) = delete;

private:
    TEdition saved_;
};

}  // namespace

// An earlier change (a new place) could not be saved. OK with nothing
// changed tells what is still unsaved and why, not that the configuration
// failed; the end of the program offers to try again, and once the cause is
// gone the try saves everything. In both editions, with a settings folder
// that cannot be made and with a full disk.
TEST_F(ConfigurationTest, OKWithNothingChangedTellsWhatIsStillUnsaved) {
    struct Case {
        const char* what;
        TEdition edition;
        bool diskFull;       // else the settings folder's path runs through a file
        const char* reason;  // the system's
    };
    const Case cases[] = {
        {"main program, folder that cannot be made", TEdition::Pro, false, "Not a directory"},
        {"classic edition, full disk", TEdition::Classic, true, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEdition edition(c.edition);
        const QString blocker = dir.filePath("config");
        std::unique_ptr<SettingsStore> blocked;
        // An optional, so that the limit can be lifted early, from inside the answer to the
        // question at the end.
        std::optional<orbtest::FileSizeLimit> full;
        // Points to the store under test: the fixture's own with the full disk, the blocked one
        // otherwise.
        SettingsStore* s = store.get();
        if (c.diskFull) {
            // 64 bytes is less than the settings file needs, so the save is refused for its size
            // and the file behaves as on a full disk.
            full.emplace(64);  // below the settings file's size
            ASSERT_TRUE(full->Ok());
        } else {
            QFile f(blocker);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            blocked = std::make_unique<SettingsStore>(blocker + "/Orbelline/settings.ini");
            blocked->CreateKey(SettingsKeyName);
            // The result is true although this place cannot be saved: it tells that the place was
            // written to the store, which is enough for the window to select it.
            ASSERT_TRUE(WriteLocation(*blocked, "Home Location", BlankLocation(), true));  // the place selected
            s = blocked.get();
        }
        ConfigData = SampleSettings();
        ConfigData.UseKilometres = true;  // as the window shows it: OK changes nothing
        LocationRec harbour = BlankLocation();
        // A zone that is not the blank place's 24, so the check at the end finds this very place
        // and not a default.
        harbour.TimeZone = 26;
        ASSERT_TRUE(WriteLocation(*s, "Harbour", harbour, true));
        // Makes sure that there is a pending change before the window opens; without one, OK would
        // have nothing to tell.
        ASSERT_FALSE(s->Saved());

        Open(*s);
        {
            const MessageBoxRequest box = OkBox();
            const QString& text = box.Text;
            EXPECT_TRUE(text.startsWith("Earlier changes to ")) << text.toStdString();
            EXPECT_TRUE(text.contains("the saved location \"Harbour\" are still not saved to the settings file " +
                                      QDir::toNativeSeparators(s->FilePath()) + " (" + c.reason + ").\r\n\r\n"
                                      "They hold for the rest of this session. Orbelline Pro saves them with the "
                                      "next change that can be saved, or when it closes."))
                << text.toStdString();
            EXPECT_EQ(box.Caption, QString("Orbelline Pro Error"));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());

        // At the end the user is asked, and the cause is gone by the Yes.
        int asked = 0;
        PlatformServices answer;
        answer.MessageBox = [&](const MessageBoxRequest& box) {
            ++asked;
            EXPECT_EQ(box.Buttons, mbYes | mbNo);
            EXPECT_TRUE(box.Text.contains("Do you want to try again?")) << box.Text.toStdString();
            // Removes the cause of either case: resetting an empty optional or removing a file
            // that is not there does nothing, so the other case's line is harmless.
            full.reset();
            QFile::remove(blocker);
            return int(mrYes);
        };
        {
            ScopedServices scope(answer);
            EXPECT_TRUE(SaveSettingsAtExit(*s));
        }
        EXPECT_EQ(asked, 1);
        // Read again from the file, since the store itself has held the place all along.
        const SettingsStore later(s->FilePath());
        EXPECT_EQ(later.ReadValue(LocationsKeyName + "\\Harbour", "Timezone"), QString("26"));
    }
}

namespace {

// A settings file at its limit of values, in the store's own form: the
// settings and saved places of the fixture, more places and one key of
// plain values that make up `values` values in all.
QByteArray FileOfValues(const SettingsStore& base, qint64 values) {
    QByteArray text = base.ToText().toUtf8();
    qint64 count = 0;
    // A value is a line with an equals sign that is no key header; the fixture's own values are
    // counted this way and not assumed.
    for (const QByteArray& line : text.split('\n')) count += line.contains('=') && !line.startsWith('[');
    // A hundred places of four values each add 400 to the count; the test later deletes half of
    // them to make room.
    for (int i = 0; i < 100; ++i) {
        text += "[Software\\Hollowmere\\User\\Place " + QByteArray::number(i) + "]\n"
                "Latitude=100000 North\nLongitude=0100000 West\nTimezone=24\nDST=False\n";
        count += 4;
    }
    text += "[Notes]\n";
    // Fills up to exactly the wanted number. If the base and the places already held as many,
    // nothing would be added.
    for (; count < values; ++count) text += "n" + QByteArray::number(count) + "=x\n";
    return text;
}

}  // namespace

// A settings file at (or past) the limit of values: the values the start
// adds cannot be saved. The start says so once, plainly, with what makes
// room; OK with nothing changed says it again for what is pending; the end
// of the program offers no try that cannot succeed. Deleting saved places
// makes room, as the box says.
TEST_F(ConfigurationTest, AFileAtTheValueLimitSaysWhatCannotBeSavedAndOffersNoVainRetry) {
    struct Case {
        const char* what;
        TEdition edition;
        qint64 values;
        const char* leftOut;  // in the start box; "" for none
    };
    const Case cases[] = {
        {"main program, at the limit", TEdition::Pro, kSettingsMaxValues, ""},
        {"classic edition, past the limit", TEdition::Classic, kSettingsMaxValues + 10,
         "10 of its values are beyond the first 262144 and were left out."},
    };
    const QString path = dir.filePath("full/settings.ini");
    // As the window shows it (this value is never loaded): OK changes nothing.
    ASSERT_TRUE(store->WriteValue(SettingsKeyName, "UseKilometres", "True"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEdition edition(c.edition);
        // The folder has to be there before the file can be created; the second case finds it
        // already made and writes over the file.
        QDir().mkpath(dir.filePath("full"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(FileOfValues(*store, c.values));
        }
        // The bytes as they lie on disk before the start, to be compared after three failed
        // attempts to save.
        const QByteArray onDisk = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        SettingsStore full(path);
        {
            ScopedMessageLog log;
            ProgramConfigLoadHooks hooks(nullptr);
            // Loads into the global record on purpose: the window opened below shows ConfigData,
            // so OK then finds nothing changed.
            LoadConfigData(full, hooks, dir.path(), ConfigData, c.edition);
            // One box for both troubles: in the second case the values left out on reading and the
            // failed save are told together.
            ASSERT_EQ(log.Messages().size(), 1u);
            const QString text = log.Messages()[0].Text;
            EXPECT_EQ(text.contains(c.leftOut), true) << text.toStdString();
            EXPECT_TRUE(text.contains("The settings written at start could not be saved to the settings file " +
                                      QDir::toNativeSeparators(path) +
                                      " (the settings would hold more than 262144 values).\r\n\r\n"
                                      "The change holds for this session only: saving it again cannot succeed "
                                      "while the settings file is this full. Deleting saved locations that are "
                                      "no longer needed makes room."))
                << text.toStdString();
            // The promise to save when the program closes belongs to failures that may pass; it
            // must not appear where another try cannot work.
            EXPECT_FALSE(text.contains("when it closes")) << text.toStdString();
        }
        // The kind of the failure separates a full store from a system error, and decides whether
        // a retry is worth offering.
        EXPECT_EQ(full.LastSaveFailure(), SettingsStore::SaveFailureKind::Limit);

        Open(full);
        {
            const QString text = OkBox().Text;
            EXPECT_TRUE(text.startsWith("Earlier changes to your settings are still not saved")) << text.toStdString();
            EXPECT_TRUE(text.endsWith("They hold for this session only: saving them again cannot succeed while the "
                                      "settings file is this full. Deleting saved locations that are no longer "
                                      "needed makes room."))
                << text.toStdString();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        {
            ScopedMessageLog log;
            // Returns false without a question: the changes are lost, but Yes could not have saved
            // them either.
            EXPECT_FALSE(SaveSettingsAtExit(full));
            EXPECT_TRUE(log.Messages().empty());
        }
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts on a failure,
            // and these run to more than 262144 lines. The failed saves must have left the file
            // byte for byte as it was.
            EXPECT_TRUE(f.readAll() == onDisk);
        }
        // Room made: the next save takes everything.
        {
            // Holds the saving back until Commit, so the fifty deletions go to the file as one
            // save and not as fifty.
            SettingsStore::DeferSave batch(full);
            // Each place has four values, so fifty of them free 200, enough for what the start
            // could not add.
            for (int i = 0; i < 50; ++i) DeleteLocation(full, "Place " + QString::number(i));
            EXPECT_TRUE(batch.Commit()) << full.LastSaveError().toStdString();
        }
        ScopedMessageLog log;
        EXPECT_TRUE(SaveSettingsAtExit(full));
        EXPECT_TRUE(log.Messages().empty());
        // The version is among the values the start sets, so finding the store's text in the file
        // shows that the pending values were saved along with the deletions.
        EXPECT_EQ(SettingsStore(path).ReadValue(SettingsKeyName, "Version"),
                  full.ReadValue(SettingsKeyName, "Version"));
    }
}
