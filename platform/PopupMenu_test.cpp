// Pop-up menus: rows, the hover mark, and the focus moving between a menu,
// its sub-menu and other windows, and Escape, under the offscreen platform and once on
// a real X display (Xvfb).
#include "PopupMenu.h"

#include "orb_qt_events.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using orbtest::MoveMouse;
using orbtest::WaitFor;

QImage Filled(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A menu of `n` rows named r0, r1, ... at (left, top), shown.
QPointer<TPopupMenu> ShowMenu(const QString& name, int n, int left, int top) {
    auto* m = CreateForm<TPopupMenu>(name, 120);
    for (int i = 0; i < n; ++i) m->AddRow(QStringLiteral("r%1").arg(i), Filled(120, 20, Qt::darkGray));
    m->SetArrowPicture(Filled(15, 20, Qt::yellow));
    m->Popup(left, top);
    return m;
}

bool Closed(const QPointer<TPopupMenu>& m) { return !m || m->Released(); }

bool Active(QWidget* w) { return w && QApplication::activeWindow() == w; }

// Where a key typed now goes: the focused control, else the active window.
QWidget* KeyTarget() {
    QWidget* w = QApplication::focusWidget();
    return w ? w : QApplication::activeWindow();
}

void PressEscape() {
    QWidget* w = KeyTarget();
    ASSERT_NE(w, nullptr) << "no window has the focus";
    orbtest::Key(w, Qt::Key_Escape);
}

class PopupMenuTest : public ::testing::Test {
protected:
    void TearDown() override {
        DestroyAllForms();
        orbtest::FlushDeletes();
    }
};

TEST_F(PopupMenuTest, VisibleRowsStackAndFitTheHeight) {
    auto* m = CreateForm<TPopupMenu>(QStringLiteral("Stack"), 180, 20);
    TImage* a = m->AddRow(QStringLiteral("imgA"), Filled(180, 20, Qt::red));
    TImage* b = m->AddRow(QStringLiteral("imgB"), Filled(180, 20, Qt::green), TMenuRowKind::Item, 2);
    TImage* c = m->AddRow(QStringLiteral("imgC"), QImage(), TMenuRowKind::Heading);
    EXPECT_EQ(a->Top(), 0);
    EXPECT_EQ(b->Top(), 22);  // two pixels free above it
    EXPECT_EQ(c->Top(), 42);
    EXPECT_EQ(m->Height(), 62);
    EXPECT_EQ(a->Width(), 180);
    m->SetRowVisible(a, false);
    m->FitToRows();
    EXPECT_EQ(b->Top(), 2);
    EXPECT_EQ(c->Top(), 22);
    EXPECT_EQ(m->Height(), 42);
    EXPECT_EQ(m->VisibleRows(), (QList<TImage*>{b, c}));
    EXPECT_EQ(m->Row(QStringLiteral("imgC")), c);
    EXPECT_EQ(m->Row(QStringLiteral("none")), nullptr);
    // No row shown: a one-pixel window, never an empty one.
    m->SetRowVisible(b, false);
    m->SetRowVisible(c, false);
    m->FitToRows();
    EXPECT_EQ(m->Height(), 1);
}

TEST_F(PopupMenuTest, ArrowFollowsItemsAndHidesOverHeadings) {
    auto* m = CreateForm<TPopupMenu>(QStringLiteral("Hover"), 180, 20);
    TImage* a = m->AddRow(QStringLiteral("imgA"), Filled(180, 20, Qt::red));
    TImage* h = m->AddRow(QStringLiteral("imgHeading"), Filled(180, 20, Qt::blue), TMenuRowKind::Heading);
    TImage* b = m->AddRow(QStringLiteral("imgB"), Filled(180, 20, Qt::green));
    QStringList hovered;
    m->OnRowHover = [&](TImage* row) { hovered << row->objectName(); };
    m->Popup(10, 10);
    EXPECT_FALSE(m->imgArrow->Visible());
    EXPECT_EQ(m->imgArrow->Left(), 7);
    // The pointer over the third row (a real move event on the row).
    MoveMouse(b, QPoint(50, 5));
    EXPECT_TRUE(m->imgArrow->Visible());
    EXPECT_EQ(m->imgArrow->Top(), b->Top());
    EXPECT_EQ(m->imgArrow->Left(), 7);
    EXPECT_EQ(m->HoveredRow(), b);
    MoveMouse(h, QPoint(50, 5));
    EXPECT_FALSE(m->imgArrow->Visible());
    MoveMouse(a, QPoint(50, 5));
    EXPECT_TRUE(m->imgArrow->Visible());
    EXPECT_EQ(m->imgArrow->Top(), 0);
    EXPECT_EQ(hovered, (QStringList{"imgB", "imgHeading", "imgA"}));
    // Cursors: the hand over items, the arrow over headings.
    EXPECT_EQ(a->Cursor(), crHandPoint);
    EXPECT_EQ(h->Cursor(), crArrow);
    // A menu marked by the cursor alone never shows the arrow.
    m->ShowArrow = false;
    MoveMouse(b, QPoint(50, 5));
    EXPECT_FALSE(m->imgArrow->Visible());
    // The arrow stands at its place again at the next showing.
    m->ArrowLeft = 5;
    m->hide();
    m->Show();
    EXPECT_EQ(m->imgArrow->Left(), 5);
    EXPECT_FALSE(m->imgArrow->Visible());
}

// The whole focus story, on whatever platform runs the test; the platform
// moves the focus itself (activateWindow), nothing is simulated.
void RunFocusHandOver() {
    auto* other = CreateForm<TSkinForm>(QStringLiteral("Other"), 200, 200);
    other->move(400, 300);
    other->Show();
    ASSERT_TRUE(WaitFor([&] { return Active(other); }));

    // A menu takes the focus when it pops up.
    QPointer<TPopupMenu> parent = ShowMenu(QStringLiteral("ParentMenu"), 3, 20, 20);
    ASSERT_TRUE(WaitFor([&] { return Active(parent); }));

    // Its sub-menu takes the focus over; the parent stays open.
    QPointer<TPopupMenu> sub;
    parent->OpenSubMenu([&] { return sub = ShowMenu(QStringLiteral("SubMenu"), 2, 140, 40); });
    ASSERT_TRUE(sub);
    EXPECT_TRUE(parent->SubMenuOpen);
    ASSERT_TRUE(WaitFor([&] { return Active(sub); }));
    EXPECT_FALSE(Closed(parent));
    EXPECT_TRUE(parent->isVisible());
    EXPECT_EQ(parent->SubMenu(), sub.data());
    EXPECT_EQ(sub->ParentMenu(), parent.data());
    // Asking again while it is open opens no second one.
    int opened = 0;
    EXPECT_EQ(parent->OpenSubMenu([&] { ++opened; return nullptr; }), sub.data());
    EXPECT_EQ(opened, 0);

    // The focus back on the parent (a click on it): only the sub-menu closes.
    parent->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return Closed(sub); }));
    EXPECT_FALSE(Closed(parent));
    EXPECT_TRUE(WaitFor([&] { return Active(parent); }));
    EXPECT_FALSE(parent->SubMenuOpen);

    // The parent closes its sub-menu itself (the pointer moved on to another
    // row): the focus comes back to the parent, which still closes later.
    parent->OpenSubMenu([&] { return sub = ShowMenu(QStringLiteral("SubMenu"), 2, 140, 40); });
    ASSERT_TRUE(WaitFor([&] { return Active(sub); }));
    parent->CloseSubMenu();
    ASSERT_TRUE(WaitFor([&] { return Closed(sub); }));
    ASSERT_TRUE(WaitFor([&] { return Active(parent); }));
    EXPECT_FALSE(Closed(parent));

    // A click elsewhere while the sub-menu has the focus closes both.
    parent->OpenSubMenu([&] { return sub = ShowMenu(QStringLiteral("SubMenu"), 2, 140, 40); });
    ASSERT_TRUE(WaitFor([&] { return Active(sub); }));
    other->activateWindow();
    EXPECT_TRUE(WaitFor([&] { return Closed(sub) && Closed(parent); }));

    // A lone menu closes when it loses the focus.
    QPointer<TPopupMenu> lone = ShowMenu(QStringLiteral("Lone"), 2, 20, 20);
    ASSERT_TRUE(WaitFor([&] { return Active(lone); }));
    other->activateWindow();
    EXPECT_TRUE(WaitFor([&] { return Closed(lone); }));

    // Escape, where the keyboard's keys go: in the sub-menu it closes the
    // sub-menu alone and the focus goes back to the parent; in the parent it
    // closes the parent.
    parent = ShowMenu(QStringLiteral("ParentMenu"), 3, 20, 20);
    ASSERT_TRUE(WaitFor([&] { return Active(parent); }));
    parent->OpenSubMenu([&] { return sub = ShowMenu(QStringLiteral("SubMenu"), 2, 140, 40); });
    ASSERT_TRUE(WaitFor([&] { return Active(sub); }));
    PressEscape();
    ASSERT_TRUE(WaitFor([&] { return Closed(sub); }));
    ASSERT_TRUE(WaitFor([&] { return Active(parent); }));
    EXPECT_FALSE(Closed(parent));
    EXPECT_FALSE(parent->SubMenuOpen);
    PressEscape();
    EXPECT_TRUE(WaitFor([&] { return Closed(parent); }));
    // Other keys leave a menu open.
    lone = ShowMenu(QStringLiteral("Lone"), 2, 20, 20);
    ASSERT_TRUE(WaitFor([&] { return Active(lone); }));
    orbtest::Key(KeyTarget(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    orbtest::Key(KeyTarget(), Qt::Key_Escape, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Closed(lone));
    PressEscape();
    EXPECT_TRUE(WaitFor([&] { return Closed(lone); }));

    // Closing the parent closes its sub-menu.
    parent = ShowMenu(QStringLiteral("ParentMenu"), 3, 20, 20);
    ASSERT_TRUE(WaitFor([&] { return Active(parent); }));
    parent->OpenSubMenu([&] { return sub = ShowMenu(QStringLiteral("SubMenu"), 2, 140, 40); });
    ASSERT_TRUE(WaitFor([&] { return Active(sub); }));
    parent->Close();
    EXPECT_TRUE(WaitFor([&] { return Closed(sub) && Closed(parent); }));
}

TEST_F(PopupMenuTest, FocusHandOverToSubMenuAndBack) { RunFocusHandOver(); }

// A sub-menu that is not a pop-up menu is not linked; the parent goes on
// closing when it loses the focus.
TEST_F(PopupMenuTest, OpenerGivingNoMenuLeavesNoSubMenu) {
    QPointer<TPopupMenu> m = ShowMenu(QStringLiteral("ParentMenu"), 2, 20, 20);
    EXPECT_EQ(m->OpenSubMenu([] { return nullptr; }), nullptr);
    EXPECT_FALSE(m->SubMenuOpen);
    m->FocusLost(nullptr);
    EXPECT_TRUE(WaitFor([&] { return Closed(m); }));
}

// The same story on a real X server. The test starts this test program again
// under xvfb-run with the X11 platform, running only the case below.
TEST(PopupMenuOnX11, FocusHandOverOnAVirtualDisplay) {
    if (qEnvironmentVariableIsSet("ORB_POPUP_X11_CHILD")) {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on X11";
        RunFocusHandOver();
        DestroyAllForms();
        orbtest::FlushDeletes();
        return;
    }
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(xvfb.isEmpty()) << "xvfb-run not installed (package xvfb)";
    // The desktop bus library keeps a buffer for the life of the process on
    // X11; the leak check leaves that library's allocations out.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString suppressions = dir.filePath(QStringLiteral("lsan.supp"));
    {
        QFile f(suppressions);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("leak:libdbus-1.so\n");
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ORB_POPUP_X11_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The display number is searched from one of this test's own, so that it
    // does not race another test's display for the first free number.
    const QString first = QString::number(300 + QCoreApplication::applicationPid() % 400);
    p.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-n"), first, QStringLiteral("-s"),
                   QStringLiteral("-screen 0 1024x768x24"), QCoreApplication::applicationFilePath(),
                   QStringLiteral("--gtest_filter=PopupMenuOnX11.FocusHandOverOnAVirtualDisplay")});
    ASSERT_TRUE(p.waitForFinished(orbtest::kLongWaitMs)) << "xvfb-run did not finish";
    const QString out = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("SKIPPED"))) << out.toStdString();
}

}  // namespace
