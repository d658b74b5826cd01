// The preferences window, the desktop moon's controller and its window.
#include "DesktopMoon.h"
#include "TestFakes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tidepost;
using namespace tidepost::testing;

TEST(PreferenceController, ControlsFromEmptyDefaults) {
    AppFixture f;
    MainAppController& app = f.make();
    // Cleared after the application is made, so nothing stored up to then can influence what the
    // preferences window reads.
    f.settings.clear();
    app.displayPreferenceWindow();
    const PreferenceController& p = *app.preferenceController();
    // With no key present these values come from the field initialisers, or from the defaults
    // handed to StoredNumber.
    EXPECT_TRUE(p.viewFromNorthHemisphere && !p.viewFromSouthHemisphere);
    EXPECT_TRUE(p.viewInLocalTime && !p.viewInUTC);
    EXPECT_TRUE(p.showInfoOnLaunch && p.showInfoOnDockClick && p.showInfoOnDesktopClick);
    EXPECT_FALSE(p.showMoonOnLaunch);
    EXPECT_TRUE(p.moonShadow);
    EXPECT_TRUE(p.moonNormalWindow && !p.moonOverWindows && !p.moonUnderWindows);
    EXPECT_EQ(p.moonTransparency, 51);
    EXPECT_EQ(p.moonSize, 108);
    EXPECT_EQ(p.selectedTab, 0);
    EXPECT_FALSE(p.firstWindowSizingAfterNib);
}

// Each stored value differs from what empty settings give, so a key that is not read shows up as a
// failed check.
TEST(PreferenceController, ControlsFromStoredDefaults) {
    AppFixture f;
    f.settings.setValue("viewingLocation", "southernHemisphere");
    f.settings.setValue("displayTimes", "universalTime");
    f.settings.setValue("infoWindowOnDockClick", "DoNotShow");
    f.settings.setValue("infoWindowOnDesktopClick", "DoNotShow");
    f.settings.setValue("infoWindowOnLaunch", "DoNotShow");
    f.settings.setValue("desktopMoonOnLaunch", "Show");
    f.settings.setValue("desktopMoonShadow", "DoNotShow");
    f.settings.setValue("desktopMoonTransparency", 30.0);
    f.settings.setValue("desktopMoonSize", 200.0);
    f.settings.setValue("defaultPrefTab", "dateLocation");
    MainAppController& app = f.make();
    app.displayPreferenceWindow();
    const PreferenceController& p = *app.preferenceController();
    EXPECT_TRUE(p.viewFromSouthHemisphere && !p.viewFromNorthHemisphere);
    EXPECT_TRUE(p.viewInUTC && !p.viewInLocalTime);
    EXPECT_FALSE(p.showInfoOnLaunch || p.showInfoOnDockClick || p.showInfoOnDesktopClick);
    EXPECT_TRUE(p.showMoonOnLaunch);
    EXPECT_FALSE(p.moonShadow);
    EXPECT_EQ(p.moonTransparency, 30);
    EXPECT_EQ(p.moonSize, 200);
    EXPECT_EQ(p.selectedTab, 1);
    // The flag is still set because no PreferencesWindow has been built here; its constructor
    // would have used up the first sizing.
    EXPECT_TRUE(p.firstWindowSizingAfterNib);

    struct Level { const char* stored; bool under, over, normal; };
    // "Sideways" stands for any unknown text, which has to end up as the normal level.
    const Level levels[] = {{"Under", true, false, false}, {"Over", false, true, false},
                            {"Normal", false, false, true}, {"Sideways", false, false, true}};
    for (const Level& l : levels) {
        f.settings.setValue("desktopMoonLevel", l.stored);
        // A controller can be loaded directly, without a window, since awakeFromNib needs only the
        // host.
        PreferenceController q(app);
        q.awakeFromNib();
        EXPECT_EQ(q.moonUnderWindows, l.under) << l.stored;
        EXPECT_EQ(q.moonOverWindows, l.over) << l.stored;
        EXPECT_EQ(q.moonNormalWindow, l.normal) << l.stored;
    }
}

// The information window and the moon are opened first, so each action can be checked twice: in
// the stored setting and in its effect on what is open.
TEST(PreferenceController, ActionsWriteDefaultsAndApplyThem) {
    AppFixture f;
    MainAppController& app = f.make();
    app.displayInformationWindow();
    app.displayPreferenceWindow();
    app.displayDesktopMoon();
    PreferenceController& p = *app.preferenceController();
    DesktopMoonController& moon = *app.desktopMoonController();
    auto value = [&](const char* key) { return f.settings.value(key).toString().toStdString(); };

    p.setTimePreferencesToUTC();
    EXPECT_EQ(value("displayTimes"), "universalTime");
    EXPECT_EQ(app.userTimeFormatPreferences(), QTimeZone::utc());
    // The offset in the text proves that the display was rebuilt after the zone changed, not
    // merely that the setting was written. The fixture's local zone gives +0200 below.
    EXPECT_TRUE(app.informationController()->nextFull.contains("(+0000)"));
    p.setTimePreferencesToLocal();
    EXPECT_EQ(value("displayTimes"), "localTime");
    EXPECT_TRUE(app.informationController()->nextFull.contains("(+0200)"));

    p.setSouthernHemisphere();
    EXPECT_EQ(value("viewingLocation"), "southernHemisphere");
    // Only the prefix follows the hemisphere; the number 12 stays, as the date shown has not
    // changed.
    EXPECT_EQ(app.lastImageFileName(), "southernmoon12");
    EXPECT_EQ(app.informationController()->northSouthTab, 1);
    // The picture carries its name as a text entry, which shows that the open moon received the
    // new picture as well.
    EXPECT_EQ(moon.moonImage.text("name"), "southernmoon12");
    p.setNorthernHemisphere();
    EXPECT_EQ(value("viewingLocation"), "northernHemisphere");
    EXPECT_EQ(app.lastImageFileName(), "northernmoon12");

    p.setOpenInfoOnLaunch(false);
    EXPECT_EQ(value("infoWindowOnLaunch"), "DoNotShow");
    p.setOpenInfoOnDockClick(false);
    EXPECT_EQ(value("infoWindowOnDockClick"), "DoNotShow");
    // The application's own flag is checked beside the setting, because the two are updated
    // separately.
    EXPECT_FALSE(app.infoWindowOnDockClick());
    p.setOpenInfoOnDesktopClick(false);
    EXPECT_EQ(value("infoWindowOnDesktopClick"), "DoNotShow");
    EXPECT_FALSE(app.infoWindowOnDesktopClick());
    p.setOpenInfoOnDesktopClick(true);
    EXPECT_EQ(value("infoWindowOnDesktopClick"), "Show");

    p.setMoonTransparency(40);
    EXPECT_EQ(f.settings.value("desktopMoonTransparency").toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(moon.alpha, 0.40);
    p.setMoonShadow(false);
    EXPECT_EQ(value("desktopMoonShadow"), "DoNotShow");
    EXPECT_FALSE(moon.shadow);
    p.setMoonUnderWindows();
    EXPECT_EQ(value("desktopMoonLevel"), "Under");
    EXPECT_EQ(moon.level, MoonLevel::Under);
    p.setMoonOverWindows();
    EXPECT_EQ(value("desktopMoonLevel"), "Over");
    EXPECT_EQ(moon.level, MoonLevel::Over);
    p.setMoonNormalWindow();
    EXPECT_EQ(value("desktopMoonLevel"), "Normal");
    EXPECT_EQ(moon.level, MoonLevel::Normal);

    // A square of the new side round the old centre.
    moon.frame = QRect(300, 200, 108, 108);
    // The side grows by 100, so the corner moves by 50 each way, from (300, 200) to (250, 150).
    p.setMoonSize(208);
    EXPECT_EQ(f.settings.value("desktopMoonSize").toDouble(), 208.0);
    EXPECT_EQ(moon.frame, QRect(250, 150, 208, 208));

    // Shadow, level, transparency and size all differ from the reset values at this point, so each
    // check below sees a real change.
    p.resetMoonLocation();
    EXPECT_TRUE(moon.shadow);
    EXPECT_EQ(moon.level, MoonLevel::Over);
    EXPECT_DOUBLE_EQ(moon.alpha, 0.51);
    EXPECT_EQ(moon.frame.size(), QSize(108, 108));
    // Centres are whole numbers: that of the screen is (499, 399), which puts the 108 square at
    // (446, 346).
    EXPECT_EQ(moon.frame.center(), QRect(0, 0, 1000, 800).center());
    EXPECT_EQ(value("desktopMoonShadow"), "Show");
    EXPECT_EQ(value("desktopMoonLevel"), "Over");
    EXPECT_EQ(f.settings.value("desktopMoonTransparency").toDouble(), 51.0);
    EXPECT_EQ(f.settings.value("desktopMoonSize").toDouble(), 108.0);
    EXPECT_TRUE(p.moonOverWindows && !p.moonUnderWindows && p.moonShadow);

    // This closes the moon, so the reference taken at the top is not used from here on; the checks
    // ask the application for its controller instead.
    p.setOpenMoonOnLaunch(false);
    EXPECT_EQ(value("desktopMoonOnLaunch"), "DoNotShow");
    EXPECT_EQ(app.desktopMoonController(), nullptr);
    p.setOpenMoonOnLaunch(true);
    EXPECT_EQ(value("desktopMoonOnLaunch"), "Show");
    EXPECT_NE(app.desktopMoonController(), nullptr);
    AppFixture::flushDeletes();
}

// Runs the actions with a null moon controller: they must neither fail nor open a moon.
TEST(PreferenceController, DesktopMoonActionsWithoutTheMoonOnlyWriteDefaults) {
    AppFixture f;
    MainAppController& app = f.make();
    app.displayPreferenceWindow();
    PreferenceController& p = *app.preferenceController();
    p.setMoonSize(150);
    p.setMoonTransparency(20);
    p.setMoonUnderWindows();
    p.resetMoonLocation();
    EXPECT_EQ(app.desktopMoonController(), nullptr);
    // The reset came last, so 108 and "Over" replace the 150 and "Under" stored just before.
    EXPECT_EQ(f.settings.value("desktopMoonSize").toDouble(), 108.0);
    EXPECT_EQ(f.settings.value("desktopMoonLevel").toString(), "Over");
}

TEST(PreferenceController, TabSizing) {
    AppFixture f;
    f.settings.setValue("defaultPrefTab", "informationWindow");
    MainAppController& app = f.make();
    app.displayPreferenceWindow();
    PreferenceController& p = *app.preferenceController();
    EXPECT_EQ(p.selectedTab, 2);
    // Replaces the frame set up on opening. The first sizing is still pending, since the stored
    // tab is not the desktop moon's and no PreferencesWindow has consumed it.
    p.windowFrame = QRect(100, 100, 460, 444);  // the saved frame
    // The first sizing keeps the saved bottom edge ...
    p.tabViewDidSelectTabViewItem("informationWindow");
    // The bottom edge was 100 + 444 = 544, and 544 - 350 gives the new top, 194.
    EXPECT_EQ(p.windowFrame, QRect(100, 194, 460, 350));
    EXPECT_EQ(f.settings.value("defaultPrefTab").toString(), "informationWindow");
    // ... later ones the top edge.
    p.tabViewDidSelectTabViewItem("dateLocation");
    // The top stays at 194 while the bottom moves up from 544 to 514.
    EXPECT_EQ(p.windowFrame, QRect(100, 194, 460, 320));
    EXPECT_EQ(p.selectedTab, 1);
    p.tabViewDidSelectTabViewItem("desktopMoon");
    EXPECT_EQ(p.windowFrame, QRect(100, 194, 460, 444));
    EXPECT_EQ(f.settings.value("defaultPrefTab").toString(), "desktopMoon");
    // An unknown tab is logged and leaves the size alone.
    p.tabViewDidSelectTabViewItem("colours");
    EXPECT_EQ(p.windowFrame, QRect(100, 194, 460, 444));
    ASSERT_FALSE(f.platform.logs.empty());
    EXPECT_EQ(f.platform.logs.back(), "Unknown Tab identifier: colours");
    // The stored tab must remain the last valid one, so the next opening does not start from an
    // unknown name.
    EXPECT_EQ(f.settings.value("defaultPrefTab").toString(), "desktopMoon");
}

TEST(DesktopMoonController, WindowFromDefaults) {
    struct Case {
        const char *shadow, *level;
        double transparency, size;  // < 0: absent
        bool expShadow;
        MoonLevel expLevel;
        double expAlpha;
        int expSide;
    };
    // The first row leaves all keys out and shows the defaults. The others give every key a value,
    // with 100 for the transparency turning into an alpha of 1.0.
    const Case cases[] = {
        {nullptr, nullptr, -1, -1, true, MoonLevel::Normal, 0.51, 108},
        {"DoNotShow", "Under", 30, 200, false, MoonLevel::Under, 0.30, 200},
        {"Show", "Over", 100, 64, true, MoonLevel::Over, 1.0, 64},
    };
    for (const Case& c : cases) {
        // A new fixture per case keeps the keys of one row from filling the gaps of another.
        AppFixture f;
        if (c.shadow) f.settings.setValue("desktopMoonShadow", c.shadow);
        if (c.level) f.settings.setValue("desktopMoonLevel", c.level);
        if (c.transparency >= 0) f.settings.setValue("desktopMoonTransparency", c.transparency);
        if (c.size >= 0) f.settings.setValue("desktopMoonSize", c.size);
        MainAppController& app = f.make();
        // The picture is worked out before the moon is opened, so the last check shows that a moon
        // opened afterwards still gets it.
        app.setMoonDisplay();
        app.displayDesktopMoon();
        const DesktopMoonController& m = *app.desktopMoonController();
        EXPECT_EQ(m.shadow, c.expShadow);
        EXPECT_EQ(m.level, c.expLevel);
        EXPECT_DOUBLE_EQ(m.alpha, c.expAlpha);
        EXPECT_EQ(m.frame.size(), QSize(c.expSide, c.expSide));
        EXPECT_EQ(m.moonImage.text("name"), "northernmoon12");
    }
}

// Hand-edited or damaged defaults: sizes and transparencies that are not
// finite or out of range, and frames off the 1000 x 800 screen, are held to
// what the preferences and the screen allow.
TEST(DesktopMoonController, DamagedDefaultsAreHeldToTheirRanges) {
    struct Case {
        // Held as text, the way a hand-edited settings file would supply them, so that "nan" and
        // "abc" can be stored too.
        const char *size, *transparency, *frame;
        int expSide;
        double expAlpha;
        QPoint expTopLeft;  // (-1, -1): centred
    };
    // Texts that are not finite numbers fall back to 108 and 0.51, while finite ones stop at the
    // nearest limit: 30000 gives 512, -5 gives 32, 250 gives 1.0 and -20 gives 0.0.
    const Case cases[] = {
        {"nan", "nan", nullptr, 108, 0.51, {-1, -1}},
        {"inf", "-inf", nullptr, 108, 0.51, {-1, -1}},
        {"30000", "250", nullptr, 512, 1.0, {-1, -1}},
        {"1e308", "-20", nullptr, 512, 0.0, {-1, -1}},
        {"-5", "abc", nullptr, 32, 0.51, {-1, -1}},
        {"200", "40", "5000 -7000 200 200", 200, 0.40, {800, 0}},
        {"108", "40", "-50 700 108 108", 108, 0.40, {0, 692}},
        {"108", "40", "2147483647 2147483647 2147483647 2147483647", 108, 0.40, {-1, -1}},
        {"108", "40", "10 20 nan 5", 108, 0.40, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " / " + c.transparency + " / " + (c.frame ? c.frame : "-"));
        AppFixture f;
        f.settings.setValue("desktopMoonSize", c.size);
        f.settings.setValue("desktopMoonTransparency", c.transparency);
        // A readable frame is pushed back inside: x 5000 with side 200 becomes 1000 - 200 = 800,
        // and y 700 with side 108 becomes 800 - 108 = 692. The row with huge numbers and the one
        // with "nan" are centred as if no frame were stored.
        if (c.frame) f.settings.setValue("WindowFrames/DesktopMoon", c.frame);
        MainAppController& app = f.make();
        app.displayDesktopMoon();
        const DesktopMoonController& m = *app.desktopMoonController();
        EXPECT_EQ(m.frame.size(), QSize(c.expSide, c.expSide));
        EXPECT_DOUBLE_EQ(m.alpha, c.expAlpha);
        // (-1, -1) can serve as the marker because a frame held on the screen never has a negative
        // corner.
        if (c.expTopLeft == QPoint(-1, -1))
            EXPECT_EQ(m.frame.center(), QRect(0, 0, 1000, 800).center());
        else
            EXPECT_EQ(m.frame.topLeft(), c.expTopLeft);

        // The preferences read the same damaged values on their own, and have to arrive at the
        // same size and transparency as the moon.
        app.displayPreferenceWindow();
        const PreferenceController& p = *app.preferenceController();
        EXPECT_EQ(p.moonSize, std::min(c.expSide, 512));
        EXPECT_DOUBLE_EQ(p.moonTransparency, c.expAlpha * 100);
    }
}

TEST(PreferenceController, FrameOffTheScreenIsBroughtBack) {
    AppFixture f;
    f.settings.setValue("WindowFrames/Preferences", "-300 900 3000 5000");
    MainAppController& app = f.make();
    app.displayPreferenceWindow();
    // The stored frame is larger than the screen in both directions, so it shrinks to the whole
    // screen.
    EXPECT_EQ(app.preferenceController()->windowFrame, QRect(0, 0, 1000, 800));
    // A size from the slider beyond its range, or not a number, is held too.
    app.preferenceController()->setMoonSize(std::numeric_limits<double>::quiet_NaN());
    // NaN is ignored and leaves the default in place, whereas the finite 30000 below is cut to 512
    // in both the field and the setting.
    EXPECT_EQ(app.preferenceController()->moonSize, 108);
    app.preferenceController()->setMoonSize(30000);
    EXPECT_EQ(app.preferenceController()->moonSize, 512);
    EXPECT_EQ(f.settings.value("desktopMoonSize").toDouble(), 512);
}

// The information window may open only on a double click without a drag and with the preference
// on; each of the other rows breaks one of these conditions.
TEST(DesktopMoon, DragAndDoubleClick) {
    struct Case { bool flag; bool drag; int clicks; bool opens; };
    const Case cases[] = {
        {true, false, 2, true},   // double click without movement
        {true, true, 2, false},   // the second press started a drag
        {true, false, 1, false},  // a single click
        {false, false, 2, false}, // switched off in the preferences
    };
    for (const Case& c : cases) {
        AppFixture f;
        f.settings.setValue("infoWindowOnDesktopClick", c.flag ? "Show" : "DoNotShow");
        MainAppController& app = f.make();
        app.displayDesktopMoon();
        DesktopMoon window(*app.desktopMoonController(), app);
        window.move(446, 346);
        window.mouseDown(QPoint(500, 500));
        // The press is remembered relative to the window's corner: 500 - 446 = 54 and 500 - 346 =
        // 154.
        EXPECT_EQ(window.initialLocation, QPoint(54, 154));
        if (c.drag) {
            window.mouseDragged(QPoint(600, 520));
            // The window follows so that the pressed point stays under the pointer: 600 - 54 = 546
            // and 520 - 154 = 366.
            EXPECT_EQ(window.pos(), QPoint(546, 366));
        }
        window.mouseUp(c.clicks);
        // Counting the openings also catches a window shown more than once for one double click.
        EXPECT_EQ(f.platform.informationShown, c.opens ? 1 : 0)
            << "flag " << c.flag << " drag " << c.drag << " clicks " << c.clicks;
    }
}
