// The explorer's menus whose rows close them and then wait in a real
// message box or print dialog: printing from the print menu (printed and
// cancelled), a damaged alternate map from the map menu, and a feature's web
// page with no browser from the feature menu. The menus close (before the
// box or dialog, or when it takes their focus) and are deleted only once the
// row's own event is done; nothing is used after it is freed (the tests run
// under the address sanitizer).
#include "fGlobe.h"

#include "ExplorerWindows.h"
#include "Guard.h"
#include "PopupMenu.h"
#include "fExplorerPrintMenu.h"
#include "fFeatureMenu.h"
#include "fMapMenu.h"
#include "fPrint.h"
#include "fWindowOpeners.h"
#include "explorer_test_support.h"
#include "orb_pdf.h"
#include "orb_qt_events.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <gtest/gtest.h>

#include <random>

namespace {

using orbtest::Click;
using orbtest::FlushDeletes;
using orbtest::WaitFor;
using orbtest::WhenModalShows;

QPoint Middle(const QWidget* w) { return w->rect().center(); }

class ExplorerNestedLoopTest : public orbtest::ExplorerFixture {
protected:
    void SetUp() override {
        ExplorerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterExplorerWindows([this] { return Context(); });
    }
    void TearDown() override {
        if (watch) watch.reset();
        ExplorerFixture::TearDown();
    }

    // The real message box and print dialog; no browser on this computer.
    PlatformServices Services() override {
        PlatformServices s = ExplorerFixture::Services();
        s.LaunchUrl = [this](const QUrl& url) {
            refusedUrls << url.toString();
            return false;
        };
        return s;
    }
    std::unique_ptr<ScopedServices> RealBoxes() {
        PlatformServices s;
        s.MessageBox = DefaultServices().MessageBox;
        s.PrintDialog = DefaultServices().PrintDialog;
        return std::make_unique<ScopedServices>(s);
    }

    // Watches for the box or dialog: once it shows (and has the focus, as
    // the desktop gives it), lets the loop do what it may with the windows
    // released so far, notes whether `menus` all still exist, then answers.
    void AnswerWhenShown(const QList<QPointer<TPopupMenu>>& menus, std::function<void(QWidget*)> answer) {
        watch = WhenModalShows([this, menus, answer = std::move(answer)](QWidget* modal) {
            modal->activateWindow();
            QCoreApplication::processEvents();
            FlushDeletes();
            shown = true;
            menusAlive = true;
            for (const QPointer<TPopupMenu>& m : menus) menusAlive = menusAlive && !m.isNull();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) boxText = box->text();
            answer(modal);
        });
    }

    static bool Gone(const QList<QPointer<TPopupMenu>>& menus) {
        for (const QPointer<TPopupMenu>& m : menus)
            if (m) return false;
        return true;
    }

    std::unique_ptr<QTimer> watch;
    bool shown = false, menusAlive = false;
    QString boxText;
    QStringList refusedUrls;
};

// ---- the print menu ------------------------------------------------------------

struct PrintMenuCase {
    const char* Name;
    bool List;   // the feature list row, else the current map row
    bool Print;  // the dialog's Print, else its Cancel
};

constexpr PrintMenuCase kPrintMenuCases[] = {
    {"current map, printed", false, true},
    {"current map, cancelled", false, false},
    {"feature list, printed", true, true},
    {"feature list, cancelled", true, false},
};

TEST_F(ExplorerNestedLoopTest, PrintMenuRowPrintsThroughTheDialogAfterClosingItsMenu) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    const auto real = RealBoxes();
    for (const PrintMenuCase& c : kPrintMenuCases) {
        SCOPED_TRACE(c.Name);
        const QString pdf = tmp.filePath(QStringLiteral("%1.pdf").arg(QString::fromLatin1(c.Name).replace(' ', '_')));
        ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
        ProgramPrinter().setOutputFileName(pdf);
        shown = menusAlive = false;

        Click(e->icoPrint, Qt::LeftButton, Middle(e->icoPrint));
        QPointer<TPopupMenu> menu = dynamic_cast<TExplorerPrintMenu*>(OpenedWindow(TWindowKind::ExplorerPrintMenu));
        ASSERT_TRUE(menu);
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == menu.data(); }));
        TImage* row = c.List ? static_cast<TExplorerPrintMenu*>(menu.data())->imgTermList
                             : static_cast<TExplorerPrintMenu*>(menu.data())->imgCurrMap;
        AnswerWhenShown({menu}, [&c](QWidget* dialog) {
            if (c.Print) static_cast<QDialog*>(dialog)->accept();
            else static_cast<QDialog*>(dialog)->reject();
        });
        Click(row, Qt::LeftButton, Middle(row));

        EXPECT_TRUE(shown) << "no print dialog";
        EXPECT_TRUE(menusAlive) << "the menu was deleted while its row's event still ran";
        EXPECT_EQ(HandlerDepth(), 0);
        EXPECT_TRUE(WaitFor([&] { return menu.isNull(); })) << "the closed menu was never deleted";
        ASSERT_TRUE(e);
        if (c.Print) {
            EXPECT_GE(orbtest::PdfInfo(pdf).Pages, 1) << pdf.toStdString();
            EXPECT_TRUE(orbtest::PdfText(pdf).contains(QLatin1String("Printed by Orbelline Pro")));
        } else {
            EXPECT_FALSE(QFileInfo::exists(pdf));
        }
    }
}

// ---- the map menu ----------------------------------------------------------------

// The hydrogen map damaged (5,000 random bytes where its picture should be)
// beside a sound key: the map menu, opened as the report menu's sub-menu,
// shows the error box; the menus close when the box takes the focus, and
// after OK the explorer still shows the map it showed, and goes on.
TEST_F(ExplorerNestedLoopTest, DamagedAlternateMapReportsAndTheMenusCloseUnderTheBox) {
    appFolder = tmp.filePath(QStringLiteral("app"));
    ASSERT_TRUE(QDir().mkpath(appFolder + QStringLiteral("/bitmaps")));
    const QString built = orbtest::ExplorerRuntimeDir();
    for (const char* sub : {"interface", "icons", "Data"})
        ASSERT_TRUE(QFile::link(built + QLatin1Char('/') + QLatin1String(sub), appFolder + QLatin1Char('/') + QLatin1String(sub)));
    const QDir pictures(built + QStringLiteral("/bitmaps"));
    for (const QString& f : pictures.entryList(QDir::Files))
        ASSERT_TRUE(QFile::link(pictures.filePath(f), appFolder + QStringLiteral("/bitmaps/") + f));
    {
        QFile damaged(appFolder + QStringLiteral("/bitmaps/MoonNear1024Hydrogen.jpg"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        std::mt19937 bytes(25);  // a fixed seed: the same damage every run
        QByteArray noise(5000, '\0');
        for (char& b : noise) b = char(bytes() & 0xff);
        ASSERT_EQ(damaged.write(noise), noise.size());
    }
    QImage key(60, 180, QImage::Format_RGB32);
    key.fill(QColor(30, 60, 200));
    ASSERT_TRUE(key.save(appFolder + QStringLiteral("/bitmaps/MoonHydrogenMapKey.jpg")));

    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    const QString mapBefore = e->Scene.MapFileName;
    const auto real = RealBoxes();

    // The report menu's part: a menu whose row opens the map menu beside it.
    QPointer<TPopupMenu> reports = CreateForm<TPopupMenu>(QStringLiteral("ReportMenu"), 180);
    reports->AddRow(QStringLiteral("imgMoonMaps"), QImage());
    reports->Popup(100, 100);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == reports.data(); }));
    QPointer<TPopupMenu> maps = reports->OpenSubMenu([&]() -> TSkinForm* {
        WindowOpenArgs a;
        a.Caller = e->Name();
        a.Position = QPoint(280, 100);
        return OpenWindow(TWindowKind::MapMenu, a);
    });
    ASSERT_TRUE(maps);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == maps.data(); }));
    auto* mapMenu = static_cast<TMapMenu*>(maps.data());
    ASSERT_TRUE(mapMenu->RowAvailable(amHydrogen));

    AnswerWhenShown({reports, maps}, [](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    TImage* hydrogen = mapMenu->Rows[amHydrogen];
    Click(hydrogen, Qt::LeftButton, Middle(hydrogen));

    EXPECT_TRUE(shown) << "no error box";
    EXPECT_TRUE(boxText.startsWith(QLatin1String("Exception: "))) << boxText.toStdString();
    EXPECT_TRUE(menusAlive) << "a menu was deleted while the map row's event still ran";
    EXPECT_EQ(HandlerDepth(), 0);
    EXPECT_TRUE(WaitFor([&] { return Gone({reports, maps}); })) << "the closed menus were never deleted";
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Scene.MapFileName, mapBefore);
    EXPECT_EQ(e->AlternateMapType, int(amStandard)) << "the explorer holds a map it could not show";
    EXPECT_FALSE(e->pnlMapKey->isVisibleTo(e));
    // The explorer goes on: the other side and back, with no box.
    e->icoFaceClick();
    e->icoFaceClick();
    EXPECT_EQ(e->Scene.MapFileName, mapBefore);
}

// ---- the feature menu ------------------------------------------------------------

// A feature's web page with no browser set up: the box that gives the
// address takes the menu's focus, the menu closes under it, and its row's
// handler closes the menu chain once more after OK.
TEST_F(ExplorerNestedLoopTest, FeatureWebPageWithNoBrowserClosesTheMenuUnderTheBox) {
    QPointer<TLunarExplorer> e = Open();
    ASSERT_TRUE(e);
    const auto real = RealBoxes();
    e->OpenFeatureMenu(QPoint(200, 200), QStringLiteral("Craters"), QStringLiteral("Tycho"), -43.3, -11.2);
    QPointer<TPopupMenu> menu = dynamic_cast<TFeatureMenu*>(OpenedWindow(TWindowKind::FeatureMenu));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == menu.data(); }));

    AnswerWhenShown({menu}, [](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    TImage* row = static_cast<TFeatureMenu*>(menu.data())->imgJumpToWebPage;
    Click(row, Qt::LeftButton, Middle(row));

    EXPECT_TRUE(shown) << "no box";
    ASSERT_EQ(refusedUrls.size(), 1);
    EXPECT_TRUE(refusedUrls[0].contains(QLatin1String("Tycho")));
    EXPECT_TRUE(boxText.contains(QLatin1String("could not open this page")));
    EXPECT_TRUE(menusAlive) << "the menu was deleted while its row's event still ran";
    EXPECT_EQ(HandlerDepth(), 0);
    EXPECT_TRUE(WaitFor([&] { return menu.isNull(); })) << "the closed menu was never deleted";
    EXPECT_TRUE(e);
}

}  // namespace
