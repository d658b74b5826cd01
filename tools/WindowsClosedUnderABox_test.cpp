// Windows that close under a real message box their own handler opened: the
// report menu opening a list window that refuses to open with a box (its
// skin damaged), the web menu opening a page with no browser set up, and a
// tool window that closes when it loses the focus, dragged by its title
// when its new place cannot be saved. The windows are deleted only once the
// handler's own event is done; nothing is used after it is freed (the tests
// run under the address sanitizer).
#include "fEaster.h"
#include "fReportMenu.h"
#include "fWebMenu.h"

#include "Guard.h"
#include "SettingsStore.h"
#include "ToolWindows.h"
#include "fConfigData.h"
#include "fGlobals.h"
#include "fWindowOpeners.h"
#include "orb_qt_events.h"
#include "orb_test_env.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using orbtest::Click;
using orbtest::FlushDeletes;
using orbtest::WaitFor;
using orbtest::WhenModalShows;

class NestedLoopDoorTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedAppDir = AppDir;
        savedMissing = InterfaceMissing;
        AppDir = QString::fromStdString(orbtest::RuntimeDir());
        RegisterToolWindows();
        // The real message box; no browser on this computer.
        PlatformServices s;
        s.MessageBox = DefaultServices().MessageBox;
        s.OpenUrl = DefaultServices().OpenUrl;
        s.LaunchUrl = [this](const QUrl& url) {
            refusedUrls << url.toString();
            return false;
        };
        s.ScreenSize = [] { return QSize(1600, 1200); };
        s.ScreenArea = [](const QPoint&) { return QRect(0, 0, 1600, 1200); };
        services = std::make_unique<ScopedServices>(s);
    }
    void TearDown() override {
        watch.reset();
        DestroyAllForms();
        FlushDeletes();
        services.reset();
        AppDir = savedAppDir;
        InterfaceMissing = savedMissing;
    }

    // Once the box shows and has the focus (as the desktop gives it), runs
    // `first`, lets the loop do what it may with the windows released so
    // far, notes whether `windows` all still exist, then presses OK.
    void AnswerWhenShown(const QList<QPointer<TSkinForm>>& windows, std::function<void()> first = {}) {
        watch = WhenModalShows([this, windows, first](QWidget* modal) {
            if (first) first();
            modal->activateWindow();
            QCoreApplication::processEvents();
            FlushDeletes();
            aliveInLoop = true;
            for (const QPointer<TSkinForm>& w : windows) aliveInLoop = aliveInLoop && !w.isNull();
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            boxText = box->text();
            box->button(QMessageBox::Ok)->click();
        });
    }

    ScopedWindowOpeners openers;
    QString savedAppDir;
    bool savedMissing = false;
    std::unique_ptr<ScopedServices> services;
    std::unique_ptr<QTimer> watch;
    bool aliveInLoop = false;
    QString boxText;
    QStringList refusedUrls;
};

// The similar-illumination window refuses to open when the skin is damaged:
// its box takes the report menu's focus, the menu closes under it, and the
// row's handler goes on once OK is pressed.
TEST_F(NestedLoopDoorTest, ReportMenuRowOpeningAWindowThatRefusesWithABox) {
    InterfaceMissing = true;
    QPointer<TSkinForm> menu = CreateForm<TReportMenu>();
    static_cast<TReportMenu*>(menu.data())->Display(100, 100, QStringLiteral("Main"));
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == menu.data(); }));
    TImage* row = static_cast<TReportMenu*>(menu.data())->Row(QStringLiteral("imgSimilarIllum"));
    ASSERT_NE(row, nullptr);
    QPointer<TSkinForm> refused;
    AnswerWhenShown({menu}, [&] { refused = FindForm(QStringLiteral("SimilarIllumination")); });

    Click(row, Qt::LeftButton, row->rect().center());

    EXPECT_TRUE(boxText.startsWith(QLatin1String("Unable to open"))) << boxText.toStdString();
    EXPECT_TRUE(aliveInLoop) << "the menu was deleted while its row's event still ran";
    EXPECT_EQ(HandlerDepth(), 0);
    EXPECT_FALSE(refused.isNull()) << "no refusing window met in the box's loop";
    EXPECT_EQ(OpenedWindow(TWindowKind::SimilarIllumination), nullptr);
    EXPECT_TRUE(WaitFor([&] { return menu.isNull() && refused.isNull(); }))
        << "the closed menu or the refused window was never deleted";
}

// A web page with no browser set up: the box with the address takes the web
// menu's focus and the menu closes under it.
TEST_F(NestedLoopDoorTest, WebMenuRowWithNoBrowserClosesTheMenuUnderTheBox) {
    QPointer<TSkinForm> menu = CreateForm<TWebMenu>();
    static_cast<TWebMenu*>(menu.data())->Popup(100, 100);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == menu.data(); }));
    TImage* row = static_cast<TWebMenu*>(menu.data())->Row(QStringLiteral("imgMoonNSSDC"));
    ASSERT_NE(row, nullptr);
    AnswerWhenShown({menu});

    Click(row, Qt::LeftButton, row->rect().center());

    ASSERT_EQ(refusedUrls.size(), 1);
    EXPECT_TRUE(boxText.contains(QLatin1String("could not open this page"))) << boxText.toStdString();
    EXPECT_TRUE(aliveInLoop) << "the menu was deleted while its row's event still ran";
    EXPECT_EQ(HandlerDepth(), 0);
    EXPECT_TRUE(WaitFor([&] { return menu.isNull(); })) << "the closed menu was never deleted";
}

// The Easter window closes when it loses the focus. Dropped after a drag of
// its title, it stores its place; with the configuration folder's path
// running through a file the store refuses, and the box saying so takes the
// window's focus: the window closes under the box while the drop's handler
// waits in it.
TEST_F(NestedLoopDoorTest, ToolWindowThatClosesOnLosingTheFocusDroppedWhereItsPlaceCannotBeSaved) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct RestorePath {
        QString Path;
        ~RestorePath() { ProgramSettings().SetFilePath(Path); }
    } restore{ProgramSettings().FilePath()};
    const QString blocker = dir.filePath(QStringLiteral("config"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ProgramSettings().SetFilePath(blocker + QStringLiteral("/Orbelline/settings.ini"));
    ProgramSettings().CreateKey(SettingsKeyName);

    QPointer<TSkinForm> easter = OpenWindow(TWindowKind::Easter);
    ASSERT_TRUE(easter);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == easter.data(); }));
    AnswerWhenShown({easter});
    TLabel* title = static_cast<TEaster*>(easter.data())->Label1;
    Click(title, Qt::LeftButton, QPoint(20, 10));

    EXPECT_TRUE(boxText.contains(QLatin1String("position"))) << boxText.toStdString();
    EXPECT_TRUE(aliveInLoop) << "the window was deleted while its title's event still ran";
    EXPECT_EQ(HandlerDepth(), 0);
    EXPECT_TRUE(WaitFor([&] { return easter.isNull(); })) << "the closed window was never deleted";
}

}  // namespace
