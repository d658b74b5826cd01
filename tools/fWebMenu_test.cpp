// The web-link and shop menus: rows, heights, the arrow, the pages their
// rows open (through the URL service only), one menu at a time, closing on
// the loss of focus, and the main window's icons that open them.
#include "fShopMenu.h"
#include "fWebMenu.h"

#include "ToolWindows.h"
#include "fGlobals.h"
#include "orb_main_window_fixture.h"
#include "orb_qt_events.h"

#include <QApplication>
#include <QPointer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Replaces the URL service with a recorder, so a click adds its address to opened and no browser
// starts.
class LinkMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedAppDir = AppDir;
        // The menus load their row pictures from below AppDir, so it must point at the runtime
        // folder before a form is created.
        AppDir = QString::fromStdString(orbtest::RuntimeDir());
        PlatformServices s;
        s.OpenUrl = [this](const QString& u) { opened << u; };
        services = std::make_unique<ScopedServices>(s);
    }
    void TearDown() override {
        // Forms go first, and their deferred deletions are flushed, while the replaced service and
        // folder are still in place.
        DestroyAllForms();
        orbtest::FlushDeletes();
        services.reset();
        AppDir = savedAppDir;
    }
    QString savedAppDir;
    QStringList opened;
    std::unique_ptr<ScopedServices> services;
};

TEST_F(LinkMenuTest, WebMenuRowsHeadingsHeightAndArrow)
{
    auto* menu = CreateForm<TWebMenu>();
    menu->Popup(30, 40);
    EXPECT_EQ(menu->pos(), QPoint(30, 40));
    EXPECT_EQ(menu->Width(), 265);
    // 21 rows of 20 pixels each.
    EXPECT_EQ(menu->Height(), 420);
    ASSERT_EQ(menu->VisibleRows().size(), 21);
    int headings = 0;
    for (int i = 0; i < 21; ++i) {
        TImage* row = menu->VisibleRows()[i];
        EXPECT_EQ(row->objectName().toStdString(), WebMenuRows[i].Control);
        EXPECT_EQ(row->Top(), 20 * i);
        EXPECT_FALSE(row->PictureEmpty()) << WebMenuRows[i].Control;  // the skin's row picture
        // The comparison adds 1 for each heading, which the skin pictures alone would not reveal.
        headings += menu->RowKind(row) == TMenuRowKind::Heading;
    }
    EXPECT_EQ(headings, 3);
    // The arrow: beside a linked row, hidden over a heading.
    EXPECT_FALSE(menu->imgArrow->Visible());
    TImage* linked = menu->Row(QStringLiteral("imgMoonNSSDC"));
    orbtest::MoveMouse(linked, QPoint(100, 10));
    EXPECT_TRUE(menu->imgArrow->Visible());
    // The arrow takes the top of the row under the pointer and keeps a fixed left edge.
    EXPECT_EQ(menu->imgArrow->pos(), QPoint(7, linked->Top()));
    orbtest::MoveMouse(menu->Row(QStringLiteral("Image1")), QPoint(100, 10));
    EXPECT_FALSE(menu->imgArrow->Visible());
}

TEST_F(LinkMenuTest, EveryLinkedRowOpensItsWebPageAndHeadingsOpenNothing)
{
    auto* menu = CreateForm<TWebMenu>();
    menu->Popup(0, 0);
    for (const MenuLinkRow& r : WebMenuRows) {
        // Emptied for each row, so the count below belongs to this click alone.
        opened.clear();
        orbtest::Click(menu->Row(QString::fromLatin1(r.Control)), Qt::LeftButton, QPoint(100, 10));
        if (!r.Url) {
            EXPECT_TRUE(opened.isEmpty()) << r.Control;
            continue;
        }
        ASSERT_EQ(opened.size(), 1) << r.Control;
        EXPECT_EQ(opened[0].toStdString(), r.Url);
        // Strict parsing rejects a malformed address that the tolerant mode would quietly repair.
        const QUrl u(opened[0], QUrl::StrictMode);
        EXPECT_TRUE(u.isValid() && (u.scheme() == QLatin1String("https") || u.scheme() == QLatin1String("http")) &&
                    !u.host().isEmpty())
            << r.Url;
        EXPECT_FALSE(menu->Released());  // the menu stays open until it loses the focus
    }
    // Index 19 is the first row after the third heading, so inserting or removing a row above it
    // breaks this line.
    EXPECT_EQ(QString::fromLatin1(WebMenuRows[19].Url), QStringLiteral("https://gloamfield.example.com/orbelline/"));
}

TEST_F(LinkMenuTest, ShopMenuDisplaysWhereAskedAndOpensTheStorePages)
{
    auto* menu = CreateForm<TShopMenu>();
    menu->Display(526, 60);
    EXPECT_EQ(menu->pos(), QPoint(526, 60));
    // The expected height follows the table's size, so adding a shop row needs no change here.
    EXPECT_EQ(menu->Height(), 20 * static_cast<int>(ShopMenuRows.size()));
    for (const MenuLinkRow& r : ShopMenuRows) {
        opened.clear();
        TImage* row = menu->Row(QString::fromLatin1(r.Control));
        ASSERT_NE(row, nullptr) << r.Control;
        EXPECT_FALSE(row->PictureEmpty()) << r.Control;
        orbtest::Click(row, Qt::LeftButton, QPoint(100, 10));
        // A linked row must open exactly one page and a heading none. A failed count does not stop
        // the test, unlike the ASSERT on the row pointer above.
        EXPECT_EQ(opened.size(), r.Url ? 1 : 0) << r.Control;
        if (r.Url) {
            EXPECT_TRUE(opened[0].startsWith(QStringLiteral("https://gloamfield.example.com/")));
        }
    }
}

TEST_F(LinkMenuTest, LosingTheFocusClosesTheMenu)
{
    // The guarded pointer turns null if the form is deleted, so the check at the end can accept
    // either a deleted menu or one merely marked as released.
    QPointer<TWebMenu> menu = CreateForm<TWebMenu>();
    menu->Popup(0, 0);
    menu->FocusLost(nullptr);  // a click outside every window of the program
    EXPECT_TRUE(!menu || menu->Released());
}

// The main window's links and shop icons open one menu each at their
// places; a second click brings the open menu to the front.
class LinkMenuFromMainTest : public orbtest::MainWindowFixture {
protected:
    // Holds the window openers for the length of one test, so the registration made in the test
    // body does not have to be undone there.
    ScopedWindowOpeners openers;
};

TEST_F(LinkMenuFromMainTest, IconsOpenOneMenuEachBelowThem)
{
    RegisterToolWindows();
    // The saved position puts the main window at 100,50, the base of the menu positions expected
    // below.
    WriteSettings(orbtest::SecondRunSettings("North", "24", true) + QStringLiteral("[HKEY_ORBEL_LINE]\nMain=100,50\n"));
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    ASSERT_TRUE(m->icoLinks->Visible());
    ASSERT_TRUE(m->icoShop->Visible());
    // Released forms may still be listed until they are deleted, so they are left out of the
    // count.
    const auto count = [](const char* name) {
        int n = 0;
        for (TSkinForm* f : OpenForms()) n += f->Name() == QLatin1String(name) && !f->Released();
        return n;
    };
    orbtest::Click(m->icoLinks, Qt::LeftButton, QPoint(5, 5));
    // The second click must find the open menu again; a second instance would make the count 2.
    orbtest::Click(m->icoLinks, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(count("WebMenu"), 1);
    TSkinForm* web = FindForm(QStringLiteral("WebMenu"));
    ASSERT_NE(web, nullptr);
    // Window position plus the menu's offset: 100 + 129 across and 50 + 40 down.
    EXPECT_EQ(web->pos(), QPoint(100 + 129, 50 + 40));
    orbtest::Click(m->icoShop, Qt::LeftButton, QPoint(5, 5));
    TSkinForm* shop = FindForm(QStringLiteral("ShopMenu"));
    ASSERT_NE(shop, nullptr);
    // The shop menu has its own offset, 526 across and 48 down, from the same window corner.
    EXPECT_EQ(shop->pos(), QPoint(100 + 526, 50 + 48));
    orbtest::Click(dynamic_cast<TShopMenu*>(shop)->Row(QStringLiteral("imgStore")), Qt::LeftButton, QPoint(50, 10));
    // Comparing the whole list also proves that the three icon clicks opened no page themselves.
    EXPECT_EQ(urls, QStringList{QStringLiteral("https://gloamfield.example.com/store/")});
}

}  // namespace
