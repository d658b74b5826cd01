// The main window's menus whose rows wait in a real message box while the
// menu closes under it: the report menu opening a tool window that refuses
// to open with a box (its skin damaged), and the web menu opening a page
// with no browser set up. The menu and the refusing window are deleted only
// once the row's own event is done; nothing is used after it is freed (the
// tests run under the address sanitizer).
#include "fReportMenu.h"
#include "fWebMenu.h"

#include "Guard.h"
#include "ToolWindows.h"
#include "fGlobals.h"
#include "fWindowOpeners.h"
#include "orb_qt_events.h"
#include "orb_test_env.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using orbtest::Click;
using orbtest::FlushDeletes;
using orbtest::WaitFor;
using orbtest::WhenModalShows;

class MenuNestedLoopTest : public ::testing::Test {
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
TEST_F(MenuNestedLoopTest, ReportMenuRowOpeningAWindowThatRefusesWithABox) {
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
TEST_F(MenuNestedLoopTest, WebMenuRowWithNoBrowserClosesTheMenuUnderTheBox) {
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

}  // namespace
