// The registry of window openers: registering, availability, single
// windows brought to the front, and the scoped registry of the tests.
#include "fWindowOpeners.h"

#include "orb_qt_events.h"

#include <QPointer>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A window whose constructor adds one to a static counter, so a test can tell a reused window from
// a new one. The counter outlives each test; one that reads it has to set it to 0 first.
class Counted : public TSkinForm {
public:
    Counted() : TSkinForm(QStringLiteral("Counted"), 100, 80) { ++made; }
    static inline int made = 0;
};

// A window that refuses to open, as windows do when their skin is missing.
class Refusing : public TSkinForm {
public:
    Refusing() : TSkinForm(QStringLiteral("Refusing"), 100, 80) {}

protected:
    // Closes the window while it is still being created, so OpenWindow has no window to hand back
    // and the display callback must not run.
    void FormCreate() override { Close(); }
};

class WindowOpenersTest : public ::testing::Test {
protected:
    // Google Test calls TearDown before it destroys the fixture's members, so the windows are gone
    // before scope puts the registry back. The lambdas of the tests capture locals by reference
    // and must not run once the test body has returned, so nothing may be opened from here on.
    void TearDown() override {
        DestroyAllForms();
        orbtest::FlushDeletes();
    }
    ScopedWindowOpeners scope;
};

TEST_F(WindowOpenersTest, EveryKindHasItsOwnName) {
    QSet<QString> names;
    // The cast needs the kinds to be numbered from 0 without gaps. A name used twice would leave
    // the set smaller than kWindowKindCount.
    for (int i = 0; i < kWindowKindCount; ++i) {
        const QString n = WindowKindName(static_cast<TWindowKind>(i));
        EXPECT_FALSE(n.isEmpty()) << i;
        names.insert(n);
    }
    EXPECT_EQ(names.size(), kWindowKindCount);
    // The loop would still pass with two names swapped; these fixed pairs tie some kinds to their
    // own names.
    EXPECT_EQ(WindowKindName(TWindowKind::LunarVisibility), QStringLiteral("LunarVisibility"));
    EXPECT_EQ(WindowKindName(TWindowKind::UserFeatures), QStringLiteral("UserFeatures"));
    EXPECT_EQ(WindowKindName(TWindowKind::ReportMenu), QStringLiteral("ReportMenu"));
    EXPECT_EQ(WindowKindName(TWindowKind::LabelSetup), QStringLiteral("LabelSetup"));
}

TEST_F(WindowOpenersTest, OpenersRunWithTheirArgumentsAndAvailability) {
    // Relies on no opener for Easter being registered when the test begins.
    EXPECT_FALSE(CanOpenWindow(TWindowKind::Easter));
    EXPECT_EQ(OpenWindow(TWindowKind::Easter), nullptr);

    std::vector<WindowOpenArgs> calls;
    // The opener returns null even when it runs, so the result of OpenWindow can't tell a refusal
    // from a run. The calls vector does: it stays empty for the caller "Main" and gets one entry
    // for "LunarExplorer".
    RegisterWindowOpener(
        TWindowKind::MapMenu,
        [&](const WindowOpenArgs& a) {
            calls.push_back(a);
            return static_cast<TSkinForm*>(nullptr);
        },
        [](const WindowOpenArgs& a) { return a.Caller == QStringLiteral("LunarExplorer"); });
    WindowOpenArgs a;
    a.Caller = QStringLiteral("Main");
    EXPECT_FALSE(CanOpenWindow(TWindowKind::MapMenu, a));
    EXPECT_EQ(OpenWindow(TWindowKind::MapMenu, a), nullptr);
    EXPECT_TRUE(calls.empty());  // not available: the opener is not run
    a.Caller = QStringLiteral("LunarExplorer");
    a.Position = QPoint(300, 120);
    a.Index = 4;
    EXPECT_TRUE(CanOpenWindow(TWindowKind::MapMenu, a));
    OpenWindow(TWindowKind::MapMenu, a);
    // An ASSERT, because the next lines index calls[0].
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Position, QPoint(300, 120));
    EXPECT_EQ(calls[0].Index, 4);

    UnregisterWindowOpener(TWindowKind::MapMenu);
    // Asked with the arguments that were accepted before, so only the missing opener can make the
    // answer false.
    EXPECT_FALSE(CanOpenWindow(TWindowKind::MapMenu, a));
}

TEST_F(WindowOpenersTest, SingleWindowIsBroughtForwardNotMadeTwice) {
    Counted::made = 0;
    int displays = 0;
    RegisterSingleWindow<Counted>(TWindowKind::Easter, [&](Counted* w, const WindowOpenArgs&) {
        ++displays;
        w->Show();
    });
    EXPECT_EQ(OpenedWindow(TWindowKind::Easter), nullptr);
    // A QPointer turns null when its object is deleted, which is how the test sees below that the
    // closed window is really gone.
    QPointer<TSkinForm> first = OpenWindow(TWindowKind::Easter);
    ASSERT_TRUE(first);
    EXPECT_EQ(OpenedWindow(TWindowKind::Easter), first.data());
    // Asked again while open: the same window, not displayed again.
    EXPECT_EQ(OpenWindow(TWindowKind::Easter), first.data());
    EXPECT_EQ(Counted::made, 1);
    EXPECT_EQ(displays, 1);
    // Closed (released): the next opening makes a new one.
    first->Close();
    // The checks for a deleted window come only after the pending deletions have been run; Close
    // alone is not expected to clear the pointer.
    orbtest::FlushDeletes();
    EXPECT_FALSE(first);
    EXPECT_EQ(OpenedWindow(TWindowKind::Easter), nullptr);
    TSkinForm* second = OpenWindow(TWindowKind::Easter);
    ASSERT_NE(second, nullptr);
    // One window was made and displayed before the close and one after it, so both counts go from
    // 1 to 2.
    EXPECT_EQ(Counted::made, 2);
    EXPECT_EQ(displays, 2);
}

TEST_F(WindowOpenersTest, WindowThatRefusesToOpenGivesNothing) {
    int displays = 0;
    RegisterSingleWindow<Refusing>(TWindowKind::NasaNews, [&](Refusing*, const WindowOpenArgs&) { ++displays; });
    EXPECT_EQ(OpenWindow(TWindowKind::NasaNews), nullptr);
    EXPECT_EQ(displays, 0);
    EXPECT_EQ(OpenedWindow(TWindowKind::NasaNews), nullptr);
}

TEST_F(WindowOpenersTest, RefresherRunsOnTheOpenWindowOnly) {
    std::vector<TSkinForm*> refreshed;
    // Registered before the opener on purpose: a refresher alone must give false, then an opener
    // without an open window must too, and only the open window makes the call return true.
    RegisterWindowRefresher(TWindowKind::MonthlyPhases, [&](TSkinForm* w) { refreshed.push_back(w); });
    EXPECT_FALSE(RefreshOpenedWindow(TWindowKind::MonthlyPhases)) << "no opener";
    RegisterSingleWindow<Counted>(TWindowKind::MonthlyPhases, [](Counted* w, const WindowOpenArgs&) { w->Show(); });
    EXPECT_FALSE(RefreshOpenedWindow(TWindowKind::MonthlyPhases)) << "not open";
    QPointer<TSkinForm> w = OpenWindow(TWindowKind::MonthlyPhases);
    ASSERT_TRUE(w);
    EXPECT_TRUE(RefreshOpenedWindow(TWindowKind::MonthlyPhases));
    EXPECT_FALSE(RefreshOpenedWindow(TWindowKind::LunarVisibility)) << "a kind without a refresher";
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_EQ(refreshed[0], w.data());
    w->Close();
    orbtest::FlushDeletes();
    EXPECT_FALSE(RefreshOpenedWindow(TWindowKind::MonthlyPhases)) << "closed";
    // Still the one entry from the successful call: none of the refused calls ran the refresher.
    EXPECT_EQ(refreshed.size(), 1u);
}

// The scope also names what changed since it began: any opener or
// refresher registered, replaced or removed, but not a kind that had none
// before and has none again.
TEST(WindowOpenersScope, RestoresTheRegistryAndNamesTheChangedKinds) {
    const auto none = [](const WindowOpenArgs&) { return static_cast<TSkinForm*>(nullptr); };
    ScopedWindowOpeners outer;
    RegisterWindowOpener(TWindowKind::WebMenu, none);
    RegisterWindowOpener(TWindowKind::LunarData, none);
    {
        ScopedWindowOpeners scope;
        // The two openers registered under outer were there when this scope began, so they are no
        // change for it.
        EXPECT_EQ(scope.ChangedKinds(), QStringList());
        UnregisterWindowOpener(TWindowKind::WebMenu);
        RegisterWindowOpener(TWindowKind::ShopMenu, none);
        RegisterWindowOpener(TWindowKind::LunarData, none);  // replaced by its like
        RegisterWindowRefresher(TWindowKind::Easter, [](TSkinForm*) {});
        UnregisterWindowOpener(TWindowKind::Explorer);       // had none
        EXPECT_FALSE(CanOpenWindow(TWindowKind::WebMenu));
        EXPECT_TRUE(CanOpenWindow(TWindowKind::ShopMenu));
        // The names don't come in the order of the calls: WebMenu was changed first but stands
        // third. Explorer is absent, as it had no opener before or after.
        EXPECT_EQ(scope.ChangedKinds(), QStringList({"Easter", "LunarData", "WebMenu", "ShopMenu"}));
    }
    // The end of the inner scope has brought back the removed WebMenu opener and dropped the one
    // for ShopMenu.
    EXPECT_TRUE(CanOpenWindow(TWindowKind::WebMenu));
    EXPECT_FALSE(CanOpenWindow(TWindowKind::ShopMenu));
    // For outer, only its own two registrations are left; the changes made under the inner scope
    // no longer count.
    EXPECT_EQ(outer.ChangedKinds(), QStringList({"LunarData", "WebMenu"}));
    UnregisterWindowOpener(TWindowKind::WebMenu);
    UnregisterWindowOpener(TWindowKind::LunarData);
    EXPECT_EQ(outer.ChangedKinds(), QStringList());
}

}  // namespace
