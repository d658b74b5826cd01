// Every control of the explorer and of the feature windows clicked as a
// user would (a press and a release at its middle, with the left button and,
// where it answers releases, with the right one), each on a freshly opened
// window, on the build's maps, skin and features database: nothing fails
// (the tests run under the address and undefined-behaviour sanitizers).
// The dialogs are cancelled, web pages go to a recorder, message boxes are
// recorded; the label settings open without blocking.
#include "fGlobe.h"

#include "ExplorerWindows.h"
#include "SettingsStore.h"
#include "fConfigData.h"
#include "fEyepieces.h"
#include "fExplorerPrintMenu.h"
#include "fEyepieceMenu.h"
#include "fFeatureEdit.h"
#include "fFeatureImage.h"
#include "fFeatureMenu.h"
#include "fFeatureNotes.h"
#include "fFeatureSearch.h"
#include "fFeatures.h"
#include "fFeaturesDB.h"
#include "fGlobals.h"
#include "fLabelSetup.h"
#include "fMain.h"
#include "fMapMenu.h"
#include "fObserver.h"
#include "explorer_test_support.h"
#include "orb_qt_events.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <numbers>

namespace {

QString RuntimeDir() { return orbtest::ExplorerRuntimeDir(); }

// Each test hands ClickEverySpot a function that builds one window in the state wanted. The window
// is built once to count its spots, then again for each spot and button, so no click inherits what
// an earlier one changed. The overrides here keep a click from waiting on a dialog or leaving the
// program.
class ExplorerClickThrough : public orbtest::ExplorerFixture {
protected:
    void SetUp() override {
        ExplorerFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        ConfigData.FeatureIdx = 2;
        // The context is built anew for each window that asks, from this fixture, rather than once
        // at registration.
        RegisterExplorerWindows([this] { return Context(); });
        // The label settings without their modal loop (it would wait for a user).
        RegisterSingleWindow<TLabelSetup>(TWindowKind::LabelSetup, [](TLabelSetup* w, const WindowOpenArgs& a) {
            // Show returns at once, so the click that opened the settings can finish and the loop
            // can go on.
            w->PlaceOver(a.From);
            w->Show();
        });
    }

    // Every dialog cancelled, every web page recorded.
    PlatformServices Services() override {
        // Starts from the base fixture's services, so whatever is not replaced below stays as the
        // fixture set it.
        PlatformServices s = ExplorerFixture::Services();
        s.PrintDialog = [](QPrinter&) { return false; };
        // An empty name is the answer of a cancelled file dialog; the colour and font dialogs
        // below answer with an empty optional instead.
        s.SaveDialog = [](const SaveDialogRequest&) { return QString(); };
        s.OpenDialog = [](const OpenDialogRequest&) { return QString(); };
        s.ColourDialog = [](const QColor&) { return std::optional<QColor>(); };
        s.FontDialog = [](const QFont&) { return std::optional<QFont>(); };
        s.OpenUrl = [this](const QString& url) { urls << url; };
        s.LaunchUrl = [this](const QUrl& url) {
            urls << url.toString();
            // Reports the page as opened, so the caller takes its success path.
            return true;
        };
        return s;
    }
    int MessageReply() override { return mrNo; }

    TLunarExplorer* Explorer(bool large) {
        auto* e = CreateForm<TLunarExplorer>(Context());
        e->Show();
        // A new explorer starts at 800 pixels wide; one click on the resize icon takes it to 1024.
        if (large) e->icoResizeClick();
        // Lets the pending show and resize events run before the caller looks at the controls.
        QCoreApplication::processEvents();
        return e;
    }

    // The controls of a window a click reaches, in a fixed order.
    static QList<QWidget*> Spots(QWidget* window) {
        // ClickEverySpot relies on the order: the same window built the same way lists its
        // children alike, so an index found in one copy names the same control in the next.
        QList<QWidget*> spots;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // A cast across to the handler base, null for plain widgets that carry no such
            // handlers.
            const auto* e = dynamic_cast<TControlEvents*>(w);
            // Visibility is judged relative to the window, so controls on hidden parents drop out.
            // A control that answers only to movement is not a spot.
            if (w->isVisibleTo(window) && e && (e->OnClick || e->OnDblClick || e->OnMouseDown || e->OnMouseUp))
                spots << w;
        }
        return spots;
    }

    // Removes every window but those open before (deleting them as the
    // program's end does).
    static void RemoveWindowsBut(const QList<TSkinForm*>& kept) {
        // Deleting one window may take others with it or change the list, so each deletion ends
        // the pass and the list is asked for again. The loop stops after a pass that finds nothing
        // to delete.
        for (bool again = true; again;) {
            again = false;
            for (TSkinForm* f : OpenForms())
                if (!kept.contains(f)) {
                    delete f;
                    again = true;
                    break;
                }
        }
        // Objects that were only marked for later deletion go now, before another window is made.
        orbtest::FlushDeletes();
    }

    // Clicks every spot of the window `open` makes, each on a fresh window
    // (the windows it opened before removed, those open at the start kept);
    // gives the clicks made.
    int ClickEverySpot(const char* name, const std::function<TSkinForm*()>& open) {
        // Taken before the first open, so a window the test opened itself survives every round.
        const QList<TSkinForm*> kept = OpenForms();
        // This copy serves only for counting; the first round of the loop removes it.
        TSkinForm* first = open();
        EXPECT_NE(first, nullptr) << name;
        if (!first) return 0;
        const qsizetype count = Spots(first).size();
        EXPECT_GT(count, 0) << name;
        int clicks = 0;
        for (qsizetype i = 0; i < count; ++i) {
            for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
                RemoveWindowsBut(kept);
                // Guarded, so a window that is deleted while being opened reads as null here.
                QPointer<TSkinForm> w = open();
                if (!w) {
                    ADD_FAILURE() << name << " did not open again";
                    return clicks;
                }
                const QList<QWidget*> spots = Spots(w);
                // With another count, index i could run past the end or mean a different control,
                // so the run stops with a failure.
                if (spots.size() != count) {
                    ADD_FAILURE() << name << ": " << spots.size() << " spots, first " << count;
                    return clicks;
                }
                // The click may delete its own control, for instance by closing the window.
                QPointer<QWidget> spot = spots[i];
                // Not null, since Spots took only widgets that pass this same cast.
                const auto* e = dynamic_cast<TControlEvents*>(spot.data());
                // A spot with only click or double-click handlers gets the left button alone: 10
                // spots, 4 of them with press or release handlers, make 14 clicks.
                if (button == Qt::RightButton && !e->OnMouseUp && !e->OnMouseDown) continue;
                // Any failure during the click is reported with the control's name and hint.
                SCOPED_TRACE(std::string(name) + " " + spot->objectName().toStdString() + " \""
                             + spot->toolTip().toStdString() + "\"");
                orbtest::Click(spot, button, QPoint(spot->width() / 2, spot->height() / 2));
                // Queued events run first, as they may themselves mark objects for deletion, which
                // the flush then carries out.
                QCoreApplication::processEvents();
                orbtest::FlushDeletes();
                ++clicks;
            }
        }
        RemoveWindowsBut(kept);
        return clicks;
    }

    ScopedWindowOpeners openers;
    // Filled by both URL services and kept across all the windows of one test; a new test starts
    // with an empty list.
    QStringList urls;
};

}  // namespace

TEST_F(ExplorerClickThrough, Explorer800) {
    // The lower bound guards against an empty success: if controls lost their handlers, few clicks
    // would be made and nothing would fail.
    EXPECT_GT(ClickEverySpot("explorer 800", [this] { return Explorer(false); }), 20);
}

TEST_F(ExplorerClickThrough, Explorer1024) {
    EXPECT_GT(ClickEverySpot("explorer 1024", [this] { return Explorer(true); }), 20);
}

// With a feature identified, an atlas chart shown and the labels on.
TEST_F(ExplorerClickThrough, ExplorerShowingAChartAndAFeature) {
    EXPECT_GT(ClickEverySpot("explorer, chart and feature",
                             [this] {
                                 TLunarExplorer* e = Explorer(false);
                                 e->ChooseRuklChart(31);
                                 // IdentifySelectedFeature works from the pointer's place, so both
                                 // coordinates are set before it is called; west is negative.
                                 e->PointerLatitude = 9.7;
                                 e->PointerLongitude = -20.0;
                                 e->IdentifySelectedFeature();
                                 // A release on this icon toggles the labels, so exactly one is
                                 // made on each fresh window.
                                 e->icoLabelsMouseUp(mbLeft);
                                 return e;
                             }),
              20);
}

// Beside one explorer, kept open throughout.
TEST_F(ExplorerClickThrough, ExplorerMenusSearchAndLabelSettings) {
    // Opened before any ClickEverySpot, so it is among the windows kept. The guarded pointer,
    // copied into the lambdas, turns null should a menu's click delete the explorer.
    QPointer<TLunarExplorer> e = Explorer(false);
    EXPECT_GT(ClickEverySpot("map menu",
                             [] {
                                 auto* m = CreateForm<TMapMenu>();
                                 m->Display(100, 100);
                                 return m;
                             }),
              0);
    // Checked again before each menu that uses the explorer, since a click in the one before could
    // have closed it.
    ASSERT_TRUE(e);
    EXPECT_GT(ClickEverySpot("print menu",
                             [e] {
                                 auto* m = CreateForm<TExplorerPrintMenu>();
                                 m->Display(100, 100, e);
                                 return m;
                             }),
              0);
    ASSERT_TRUE(e);
    EXPECT_GT(ClickEverySpot("eyepiece menu",
                             [e] {
                                 auto* m = CreateForm<TEyepieceMenu>();
                                 // The menu takes screen coordinates, hence the mapping from a
                                 // point in the globe's view.
                                 m->Display(e->GLSceneViewer1->mapToGlobal(QPoint(200, 200)), e);
                                 return m;
                             }),
              4);
    ASSERT_TRUE(e);
    EXPECT_GT(ClickEverySpot("feature search",
                             [] {
                                 auto* s = CreateForm<TFeatureSearch>();
                                 s->Show();
                                 // Searches at once, so the clicks meet the window with its
                                 // results filled in.
                                 s->imgSearchClick();
                                 return s;
                             }),
              5);
    ASSERT_TRUE(e);
    EXPECT_GT(ClickEverySpot("label settings",
                             [e] {
                                 auto* s = CreateForm<TLabelSetup>();
                                 s->PlaceOver(e);
                                 // Shown directly without a modal loop, which would block the test
                                 // before the first click.
                                 s->Show();
                                 return s;
                             }),
              22);
}

// No explorer is opened here, so each window has to work from the fixture's context or its
// arguments alone.
TEST_F(ExplorerClickThrough, FeatureWindows) {
    EXPECT_GT(ClickEverySpot("features list",
                             [this] {
                                 auto* w = CreateForm<TFeaturesDB>(Context());
                                 w->Display(2);
                                 return w;
                             }),
              2);
    EXPECT_GT(ClickEverySpot("rise and set",
                             [this] {
                                 auto* w = CreateForm<TFeatures>(Context());
                                 w->Display(8);
                                 return w;
                             }),
              2);
    EXPECT_GT(ClickEverySpot("feature menu",
                             [] {
                                 auto* w = CreateForm<TFeatureMenu>();
                                 // The last two arguments are Tycho's latitude and longitude in
                                 // degrees, south and west negative.
                                 w->Display(10, 10, QStringLiteral("Craters"), QStringLiteral("Tycho"), 1, -43.3, -11.2);
                                 return w;
                             }),
              2);
    EXPECT_GT(ClickEverySpot("pictures",
                             [this] {
                                 auto* w = CreateForm<TFeatureImage>(Context());
                                 w->Display(1, QStringLiteral("Craters"), QStringLiteral("Tycho"));
                                 return w;
                             }),
              2);
    EXPECT_GT(ClickEverySpot("notes",
                             [this] {
                                 auto* w = CreateForm<TFeatureNotes>(Context());
                                 w->Display(1, QStringLiteral("Craters"), QStringLiteral("Tycho"));
                                 return w;
                             }),
              2);
    EXPECT_GT(ClickEverySpot("user features",
                             [this] {
                                 auto* w = CreateForm<TFeatureEdit>(Context());
                                 w->Show();
                                 return w;
                             }),
              4);
    // Bounds count clicks, not controls: three spots that answer both buttons make 6 and pass a
    // bound of 4.
    EXPECT_GT(ClickEverySpot("eyepiece combinations",
                             [this] {
                                 auto* w = CreateForm<TEyepieces>(Context());
                                 w->Show();
                                 return w;
                             }),
              4);
    // Every web page went to the recorder, none to a browser.
    for (const QString& u : urls) EXPECT_TRUE(u.startsWith(QLatin1String("http"))) << u.toStdString();
}
