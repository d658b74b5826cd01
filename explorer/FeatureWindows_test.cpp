// The feature windows on a small features database, as a user works them:
// the features list and its right click, the rise and set table with the
// busy cursor, the feature menu's addresses and doors, pictures linked
// through the open-file dialog, notes with their unsaved edits, the user's
// features and the eyepiece combinations with the commands they refuse.
#include "ExplorerWindows.h"
#include "FeaturesUserCopy.h"
#include "Scramble.h"
#include "fConfigData.h"
#include "fEyepieces.h"
#include "fFeatureEdit.h"
#include "fFeatureImage.h"
#include "fFeatureLists.h"
#include "fFeatureMenu.h"
#include "fFeatureNotes.h"
#include "fFeatureWindows.h"
#include "fFeatures.h"
#include "fFeaturesDB.h"
#include "fGlobals.h"
#include "fMain.h"
#include "fObserver.h"
#include "orb_features_fixture.h"
#include "orb_program_state.h"
#include "orb_qt_events.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the first column of the first row as a number. A query that fails or finds no row gives
// -1, so an expected count of 0 is met only by a query that ran and answered 0.
int Count(FeaturesConnection& c, const QString& sql, const QVariantList& values = {}) {
    auto q = c.Run(sql, values);
    return q && q->next() ? q->value(0).toInt() : -1;
}

// A stand-in for the explorer, so that the feature windows see it open.
class FakeExplorer : public TSkinForm {
public:
    // Takes no arguments, because RegisterSingleWindow makes its window by the default constructor
    // and the tests call CreateForm<FakeExplorer>() without any.
    FakeExplorer() : TSkinForm(QStringLiteral("LunarExplorer"), 20, 20) {}
};

// Each test works on its own database: a shipped file written into `install` and the user's copy
// of it made in `data`. The windows open the copy through FeaturesConnectionString, while the test
// changes and checks the same file through `conn`, a connection of its own. Addresses, the screen
// and the open-file dialog go to the fakes, which keep what they were asked for.
class FeatureWindows : public ::testing::Test {
protected:
    // The order matters: the shipped file is written, then copied for the user, and only then is
    // the copy's path known to FeaturesConnectionString, which `conn` opens last. An ASSERT that
    // fails here ends the setup and the test's body is not run, though TearDown still is.
    void SetUp() override {
        AppDir = QString::fromStdString(orbtest::RuntimeDir());
        ASSERT_TRUE(install.isValid() && data.isValid());
        shipped = install.filePath("FeaturesData.dat");
        ASSERT_TRUE(orbtest::WriteShippedFeatures(shipped));
        const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path());
        ASSERT_TRUE(r.Ok);
        FeaturesConnectionString = r.Path;
        // The fixture's craters are four without the extended set and five with it. The row counts
        // below rest on this being off until a test turns it on.
        ConfigData.UseExtendedData = false;
        ConfigData.FeatureIdx = 2;
        // While this is true the pictures and notes windows refuse to open, as
        // ADamagedSkinRefusesThePictureAndNotesWindows shows, so every test starts with it false.
        InterfaceMissing = false;
        PlatformServices fake;
        // The fakes hold `this`, so they must be taken out again before the fixture goes; TearDown
        // does it by resetting `services`.
        fake.OpenUrl = [this](const QString& u) { opened.push_back(u); };
        // A fixed screen, so that the feature menu's place near an edge comes out the same on
        // every machine.
        fake.ScreenSize = [] { return QSize(1024, 768); };
        fake.ScreenArea = [](const QPoint&) { return QRect(0, 0, 1024, 768); };
        // No dialog is shown: the request is kept for the test to look at, and the answer is
        // whatever `chosenFile` holds at that moment.
        fake.OpenDialog = [this](const OpenDialogRequest& r) {
            dialogs.push_back(r);
            return chosenFile;
        };
        services = std::make_unique<ScopedServices>(fake);
        // Not the connection the windows share. What is written through it reaches the windows as
        // a change made by another copy of the program would.
        conn = std::make_unique<FeaturesConnection>(FeaturesConnectionString);
    }
    // The windows are destroyed, and their deferred deletes carried out, while the fakes and the
    // flag listener are still in place, since a closing window may still call them. The listener
    // is cleared afterwards because it refers to variables of the test that set it.
    void TearDown() override {
        conn.reset();
        DestroyAllForms();
        orbtest::FlushDeletes();
        SetFeatureFlagListener({});
        services.reset();
    }
    // A point on row `row` of a list picture, in the picture's coordinates.
    static QPoint OnRow(TListView* list, int row) { return QPoint(40, row * list->RowHeight + list->RowHeight / 2 + 1); }

    // Declared first and therefore destroyed last, after the folders, the services and the
    // connection below it.
    orbtest::ScopedProgramState state;
    orbtest::ScopedHome home;  // the picture dialog's pictures folder
    // `install` stands for the program's own folder and `data` for the user's, so the shipped file
    // and the copy that gets written to never share a folder.
    QTemporaryDir install, data;
    QString shipped;
    // Held by pointer so that TearDown can end it at a chosen moment, after the windows are gone,
    // rather than in the order of the members.
    std::unique_ptr<ScopedServices> services;
    std::unique_ptr<FeaturesConnection> conn;
    std::vector<QString> opened;
    std::vector<OpenDialogRequest> dialogs;
    // Empty stands for a dialog the user cancelled.
    QString chosenFile;
};

// ---- the features list ----------------------------------------------------------

TEST_F(FeatureWindows, FeaturesListShowsATypeAndSearchesTheRowRightClicked) {
    auto* w = CreateForm<TFeaturesDB>(MainWindowExplorerContext());
    w->Display(2);
    EXPECT_EQ(w->cmbDataFiles->Text(), "Craters");
    // The types stand at positions 0 to 21 of the box; Display takes such a position, here 2 for
    // the craters.
    EXPECT_EQ(w->cmbDataFiles->ItemCount(), 22);
    ASSERT_EQ(w->List->EntryCount(), 4);
    EXPECT_EQ(w->RowTexts(0).value(flName), QString::fromUtf8("And\u011bl"));
    // The grid keeps one row more than the list has entries, so EntryCount and not RowCount tells
    // how many features are shown.
    EXPECT_EQ(w->List->Grid.RowCount(), 5);
    // Four rows fit in the window, so there is nowhere to scroll.
    EXPECT_EQ(w->List->ScrollBar->Max(), 0);

    // A right click below the last row searches for nothing.
    TImage* picture = w->List->Picture;
    orbtest::Click(picture, Qt::RightButton, OnRow(w->List, 6));
    EXPECT_TRUE(opened.empty());
    // On a row: that feature's search; a left click opens nothing.
    orbtest::Click(picture, Qt::LeftButton, OnRow(w->List, 2));
    EXPECT_TRUE(opened.empty());
    orbtest::Click(picture, Qt::RightButton, OnRow(w->List, 2));
    ASSERT_EQ(opened.size(), 1u);
    // The name goes into the address encoded: the apostrophe of D'Arrest as %27 and the bar before
    // the closing 0 as %7C.
    EXPECT_EQ(opened[0], "https://www.lpi.usra.edu/research/lunar_orbiter/bin/rslt_nam.html?D%27Arrest%7C0");

    // The headings move with the row texts.
    w->ScrollBar2->SetPosition(100);
    EXPECT_EQ(w->Headings[1]->Left(), 114);
    // The first heading is hidden while the texts are moved this far and shown again once the
    // position is back at 0, as checked after the next change of type.
    EXPECT_FALSE(w->Headings[0]->Visible());

    // Another type: read afresh, back to the left edge; a type without features.
    w->cmbDataFiles->SetItemIndex(5);
    // Called by hand, as the user's choice in the box would call it; it is this handler that reads
    // the new type.
    w->cmbDataFiles->OnChange();
    EXPECT_EQ(w->cmbDataFiles->Text(), "Fossa");
    EXPECT_EQ(w->List->EntryCount(), 0);
    EXPECT_EQ(w->ScrollBar2->Position(), 0);
    EXPECT_TRUE(w->Headings[0]->Visible());

    // The extended set when the setting asks for it.
    ConfigData.UseExtendedData = true;
    w->cmbDataFiles->SetItemIndex(2);
    w->LoadFeatureData();
    EXPECT_EQ(w->List->EntryCount(), 5);

    // A "Lunar 100" entry is searched for by its name without its number.
    ASSERT_TRUE(conn->Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude, longitude)"
                           " VALUES ('003 Mare Crisium', '003 Mare Crisium', 'Lunar 100', 9, 17, 59.1)"));
    w->cmbDataFiles->SetItemIndex(int(w->cmbDataFiles->Items().indexOf(QStringLiteral("Lunar 100"))));
    w->cmbDataFiles->OnChange();
    int crisium = -1;
    // The row is looked up by name, so the test does not depend on which other "Lunar 100" entries
    // the fixture holds or how they sort. If it is not found, `crisium` stays -1 and the check
    // below stops the test.
    for (int e = 0; e < w->List->EntryCount(); ++e)
        if (w->RowTexts(e).value(flName) == QStringLiteral("003 Mare Crisium")) crisium = e;
    ASSERT_GE(crisium, 0);
    orbtest::Click(picture, Qt::RightButton, OnRow(w->List, crisium));
    ASSERT_EQ(opened.size(), 2u);
    // The leading "003 " is dropped and the space inside the name becomes %20.
    EXPECT_EQ(opened[1], "https://www.lpi.usra.edu/research/lunar_orbiter/bin/rslt_nam.html?Mare%20Crisium%7C0");
}

// Rows that cannot be read when they come into view: the list stays, the
// database's reason is told once, after the event that drew them, and not
// at all once the window has closed.
TEST_F(FeatureWindows, FeaturesListTellsRowsItCannotReadOnce) {
    // One transaction around the 200 inserts, instead of a commit for each.
    ASSERT_TRUE(conn->Exec("BEGIN"));
    // The numbers are padded to three digits so that the order of the names is the order of the
    // numbers: entry 0 is "Dome 000" and entry 199 is "Dome 199".
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(conn->Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude, longitude)"
                               " VALUES (?, ?, 'Domes', 4, 1, 1)",
                               {QStringLiteral("Dome %1").arg(i, 3, 10, QLatin1Char('0')),
                                QStringLiteral("Dome %1").arg(i, 3, 10, QLatin1Char('0'))}));
    ASSERT_TRUE(conn->Exec("COMMIT"));
    ScopedMessageLog log;
    // Gives a QPointer, which turns null when the closed window is deleted; a plain pointer would
    // be left dangling.
    const auto openDomes = [] {
        auto* w = CreateForm<TFeaturesDB>(MainWindowExplorerContext());
        w->Display(0);
        w->cmbDataFiles->SetItemIndex(int(w->cmbDataFiles->Items().indexOf(QStringLiteral("Domes"))));
        w->cmbDataFiles->OnChange();
        return QPointer<TFeaturesDB>(w);
    };
    QPointer<TFeaturesDB> w = openDomes();
    ASSERT_EQ(w->List->EntryCount(), 200);
    EXPECT_EQ(w->RowTexts(0).value(flName), "Dome 000");
    // The rows further down are gone from under the open list.
    ASSERT_TRUE(conn->Exec("ALTER TABLE features RENAME TO features_away"));
    // Brings the last rows into view. Reading them fails while the list is being drawn, and the
    // message is held back until the due events run.
    w->List->ScrollBar->SetPosition(w->List->ScrollBar->Max());
    EXPECT_TRUE(log.Messages().empty()) << "not from inside the drawing";
    orbtest::HandleDueEvents();
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].Caption, kDatabaseErrorCaption);
    EXPECT_EQ(w->List->EntryCount(), 200);
    EXPECT_EQ(w->RowTexts(0).value(flName), "Dome 000");
    // A row that could not be read has no texts at all, while row 0, read before the table went,
    // still has its own.
    EXPECT_TRUE(w->RowTexts(199).isEmpty());
    // Another stretch of unread rows, failing for the same reason as before. The same reason is
    // not told a second time.
    w->List->ScrollBar->SetPosition(80);
    orbtest::HandleDueEvents();
    EXPECT_EQ(log.Messages().size(), 1u) << "told once";
    // A different failure further on is told too, and once.
    ASSERT_TRUE(conn->Exec("ALTER TABLE features_away RENAME TO features"));
    // The table is back, but one of the columns the rows are read from now has another name. That
    // gives a different error text, which counts as a new failure and names the column.
    ASSERT_TRUE(conn->Exec("ALTER TABLE features RENAME COLUMN comment TO remark"));
    w->List->ScrollBar->SetPosition(120);
    orbtest::HandleDueEvents();
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_NE(log.Messages()[1].Text, log.Messages()[0].Text);
    EXPECT_TRUE(log.Messages()[1].Text.contains("comment")) << log.Messages()[1].Text.toStdString();
    w->List->ScrollBar->SetPosition(40);
    orbtest::HandleDueEvents();
    EXPECT_EQ(log.Messages().size(), 2u) << "told once";
    EXPECT_TRUE(w->RowTexts(60).isEmpty());
    // Put right again so that the window opened next can read its first rows before the table is
    // taken away a second time.
    ASSERT_TRUE(conn->Exec("ALTER TABLE features RENAME COLUMN remark TO comment"));

    // Closed before the box came: no box.
    w->Close();
    orbtest::FlushDeletes();
    w = openDomes();
    ASSERT_TRUE(conn->Exec("ALTER TABLE features RENAME TO features_away"));
    // The failure happens here and its message is waiting when the window closes on the next line.
    // Running the due events must then show nothing, so the count stays at 2.
    w->List->ScrollBar->SetPosition(w->List->ScrollBar->Max());
    w->Close();
    orbtest::HandleDueEvents();
    EXPECT_EQ(log.Messages().size(), 2u);
    ASSERT_TRUE(conn->Exec("ALTER TABLE features_away RENAME TO features"));
}

// A feature deleted after the list opened, before its row came into view:
// the row is drawn empty, in its stripe's colour alone, and nothing is told.
TEST_F(FeatureWindows, FeaturesListDrawsADeletedFeatureEmpty) {
    ASSERT_TRUE(conn->Exec("BEGIN"));
    // Diameter, degrees and directions are filled in so that a row has texts in several columns;
    // the pixel counts below need rows with plenty to draw.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(conn->Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude, longitude,"
                               " diameter, latdeg, latmin, latsec, latdir, longdeg, longmin, longsec, longdir)"
                               " VALUES (?, ?, 'Domes', 4, 1, 1, 12.5, '1', '0', '0', 'N', '1', '0', '0', 'E')",
                               {QStringLiteral("Dome %1").arg(i, 3, 10, QLatin1Char('0')),
                                QStringLiteral("Dome %1").arg(i, 3, 10, QLatin1Char('0'))}));
    ASSERT_TRUE(conn->Exec("COMMIT"));
    ScopedMessageLog log;
    auto* w = CreateForm<TFeaturesDB>(MainWindowExplorerContext());
    w->Display(0);
    w->cmbDataFiles->SetItemIndex(int(w->cmbDataFiles->Items().indexOf(QStringLiteral("Domes"))));
    w->cmbDataFiles->OnChange();
    ASSERT_EQ(w->List->EntryCount(), 200);
    // Deleted while the list still stands at its top: the entry is counted among the 200, but its
    // texts have not been read yet.
    ASSERT_TRUE(conn->Exec("DELETE FROM features WHERE name = 'Dome 150'"));
    // With entry 140 at the top, entry 150 is drawn ten row heights down, with 149 and 151 right
    // above and below it.
    w->List->ScrollBar->SetPosition(140);
    orbtest::HandleDueEvents();
    const QImage picture = w->List->Picture->Picture();
    // The pixels of an entry's row that are not its stripe's colour.
    const auto inked = [&](int entry) {
        const int top = (entry - w->List->ScrollPosition()) * w->List->RowHeight;
        // The stripes alternate by entry and not by place in the window. Entry 150 is even and its
        // neighbours are odd; compared with the wrong stripe, an empty row would count as full of
        // ink.
        const QRgb stripe = (entry % 2 != 0 ? kListOddRowColour : kListEvenRowColour).rgb();
        int n = 0;
        for (int y = top; y < top + w->List->RowHeight; ++y)
            for (int x = 0; x < picture.width(); ++x) n += picture.pixel(x, y) != stripe;
        return n;
    };
    EXPECT_TRUE(w->RowTexts(150).isEmpty());
    EXPECT_EQ(inked(150), 0);
    // The neighbours prove that the count works: a list that drew nothing at all would pass the
    // check on entry 150 but fail here.
    EXPECT_GT(inked(149), 100);
    EXPECT_GT(inked(151), 100);
    // A row that is gone is not an error: the query runs and finds nothing, unlike the failed
    // queries of the test before.
    EXPECT_TRUE(log.Messages().empty());
}

// ---- rise and set ------------------------------------------------------------------

TEST_F(FeatureWindows, RiseAndSetTableWithTheBusyCursor) {
    // Enough features that the window is drawn while it works.
    ASSERT_TRUE(conn->Exec("BEGIN"));
    // Spreads the features over the Moon: latitudes from -85 to 84 and longitudes from -180 to
    // 179. Number 100, for example, gets 100 - 85 = 15 and 700 % 360 - 180 = 160.
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(conn->Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude, longitude)"
                               " VALUES (?, ?, 'Domes', 4, ?, ?)",
                               {QStringLiteral("Dome %1").arg(i, 3, 10, QLatin1Char('0')),
                                QStringLiteral("Dome %1").arg(i, 3, 10, QLatin1Char('0')), (i % 170) - 85.0,
                                (i * 7 % 360) - 180.0}));
    ASSERT_TRUE(conn->Exec("COMMIT"));
    DateTimeRec selected{};
    selected.Day = 20;
    selected.Month = 3;
    selected.Year = 2025;
    selected.Hour = 21;
    // Worked out last, since it is calculated from the day, month, year and hour set above.
    selected.JD = JulianDayFromDate(selected);
    Observer.SelectedDate = selected;
    Observer.TZMinutes = 60;
    Observer.DSTMinutes = 0;

    std::vector<int> cursors;
    // The test runs no event loop of its own here, so this fires only if the window handles events
    // while it is being made or is working. It notes the cursor at that moment; had no events been
    // handled, `cursors` would stay empty.
    QTimer::singleShot(0, [&] { cursors.push_back(ScreenCursor()); });
    auto* w = CreateForm<TFeatures>(MainWindowExplorerContext());
    w->Display(3);
    EXPECT_EQ(w->cmbDataFiles->Text(), "Domes");
    ASSERT_EQ(w->List->EntryCount(), 600);
    EXPECT_TRUE(w->isVisible());
    ASSERT_FALSE(cursors.empty());
    EXPECT_EQ(cursors[0], crHourGlass);
    EXPECT_EQ(ScreenCursor(), crDefault);
    // The table begins on the first of the selected month but keeps the selected hour: the 20th at
    // 21 hours becomes the 1st at 21 hours.
    EXPECT_EQ(w->StartDate.Day, 1);
    EXPECT_EQ(w->StartDate.Hour, 21);
    // 28 rows fit in the window, so the furthest position is 572, which shows entries 572 to 599.
    EXPECT_EQ(w->List->ScrollBar->Max(), 600 - 28);

    // The craters of the fixture, each row's texts as the table shows them.
    w->cmbDataFiles->SetItemIndex(2);
    w->cmbDataFiles->OnChange();
    ASSERT_EQ(w->List->EntryCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const QStringList t = w->RowTexts(i);
        ASSERT_EQ(t.size(), kRiseSetColumnCount);
        // A row carries each time twice, in full and as the table shows it. The shown text must be
        // the one made from the full text of the same row.
        EXPECT_EQ(t[rsSunriseShown], RiseSetShownText(t[rsSunrise]));
        EXPECT_EQ(t[rsSunsetShown], RiseSetShownText(t[rsSunset]));
        EXPECT_NE(t[rsSunrise], kNoEventText);
    }

    // The database icon opens the features list with the setting's type.
    std::vector<WindowOpenArgs> asked;
    // Takes the place of the real opener: it notes what was asked for and makes no window.
    RegisterWindowOpener(TWindowKind::FeaturesList, [&](const WindowOpenArgs& a) -> TSkinForm* {
        asked.push_back(a);
        return nullptr;
    });
    // Differs from both the 2 set in SetUp and the type now shown in the table, so the 11 expected
    // below can only have come from the setting.
    ConfigData.FeatureIdx = 11;
    w->icoDatabaseClick();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Index, 11);
}

// ---- the connection the windows share -----------------------------------------------

// The feature windows read through one connection, which stays open and
// right for the others whichever of them closes, even halfway through
// another's reading; a change written meanwhile by another connection (another
// copy of the program) is read at the next display.
TEST_F(FeatureWindows, OneConnectionOutlivesAnyWindowClosing) {
    // Held by QPointer because the test closes the windows and then checks that they are really
    // gone.
    QPointer<TFeaturesDB> list = CreateForm<TFeaturesDB>(MainWindowExplorerContext());
    list->Display(2);
    ASSERT_EQ(list->List->EntryCount(), 4);
    QPointer<TFeatures> riseSet = CreateForm<TFeatures>(MainWindowExplorerContext());
    riseSet->Display(2);
    ASSERT_EQ(riseSet->List->EntryCount(), 4);
    std::shared_ptr<FeaturesConnection> shared = OpenFeaturesDatabase(MainWindowExplorerContext());
    // If each window had opened a connection of its own, this pointer would be the only holder and
    // the count would be 1.
    EXPECT_EQ(shared.use_count(), 3);  // the two windows' and this one

    // Only the first row is fetched before the list window closes. The remaining three must still
    // come through the same connection afterwards.
    auto rows = shared->Run("SELECT name FROM features WHERE featuretype = 'Craters' AND extendeddata = 0"
                            " ORDER BY alphaname");
    ASSERT_TRUE(rows && rows->next());
    QStringList names{rows->value(0).toString()};
    list->Close();
    orbtest::FlushDeletes();
    ASSERT_TRUE(list.isNull());
    while (rows->next()) names << rows->value(0).toString();
    EXPECT_EQ(names.size(), 4);
    // The reading is let go before `conn` writes, so that it does not stay open across the change.
    rows.reset();

    // The name sorts behind the fixture's craters, which makes it row 4, and extendeddata is 0 so
    // that it shows while the extended set is off.
    ASSERT_TRUE(conn->Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude, longitude,"
                           " extendeddata) VALUES ('Zz New', 'Zz New', 'Craters', 2, 10, 10, 0)"));
    // Leaves the rise and set window as the last holder, so that the connection ends when that
    // window closes.
    shared.reset();
    riseSet->Display(2);
    ASSERT_EQ(riseSet->List->EntryCount(), 5);
    EXPECT_EQ(riseSet->RowTexts(4).value(rsName), "Zz New");
    riseSet->Close();
    orbtest::FlushDeletes();
    ASSERT_TRUE(riseSet.isNull());

    // Nobody holds it any more: the next window opens its own, which works.
    list = CreateForm<TFeaturesDB>(MainWindowExplorerContext());
    list->Display(2);
    EXPECT_EQ(list->List->EntryCount(), 5);
}

// ---- the feature menu ----------------------------------------------------------

TEST_F(FeatureWindows, FeatureMenuStaysOnTheScreenAndOpensItsDoors) {
    // 1000 + 180 would pass the right edge at 1024, so the left becomes 1024 - 180 = 844. 760 + 60
    // would pass the bottom at 768, and the top becomes 676, which is 32 above the 708 where the
    // menu would just touch the edge. The second call fits and keeps the place it asked for.
    EXPECT_EQ(FeatureMenuPlace(1000, 760, QSize(180, 60), QSize(1024, 768)), QPoint(844, 676));
    EXPECT_EQ(FeatureMenuPlace(100, 200, QSize(180, 60), QSize(1024, 768)), QPoint(100, 200));

    QPointer<TFeatureMenu> menu = CreateForm<TFeatureMenu>();
    menu->Display(1000, 760, "Lunar Property", "Pat's Hill", 4, 10.0, -20.0);
    EXPECT_EQ(menu->Left(), 844);
    EXPECT_EQ(menu->Top(), 676);
    EXPECT_EQ(menu->Height(), 60);
    menu->imgJumpToWebPageClick();
    ASSERT_EQ(opened.size(), 1u);
    // A "Lunar Property" is searched for by its place and not by its name: a quarter of a degree
    // to each side, latitudes first, so 10 gives 9.75 to 10.25 and -20 gives -20.25 to -19.75.
    EXPECT_EQ(opened[0],
              "https://www.lpi.usra.edu/research/lunar_orbiter/bin/srch_crd.shtml?9.75%7C10.25%7C-20.25%7C-19.75%7C0");
    orbtest::FlushDeletes();
    EXPECT_TRUE(menu.isNull());  // it has done its work

    std::vector<std::pair<TWindowKind, WindowOpenArgs>> asked;
    // `k` is captured by value because it changes with each turn of the loop, while `asked`
    // outlives the openers' use and is captured by reference.
    for (TWindowKind k : {TWindowKind::FeatureImages, TWindowKind::FeatureNotes})
        RegisterWindowOpener(k, [&asked, k](const WindowOpenArgs& a) -> TSkinForm* {
            asked.push_back({k, a});
            return nullptr;
        });
    // A new menu for each click, because a menu closes itself once one of its entries has been
    // used.
    menu = CreateForm<TFeatureMenu>();
    menu->Display(10, 10, "Lunar 100", "007 Copernicus", 7, 9.6209, -20.0786);
    menu->imgJumpToWebPageClick();
    EXPECT_EQ(opened.back(), "https://www.lpi.usra.edu/research/lunar_orbiter/bin/rslt_nam.html?Copernicus%7C0");
    menu = CreateForm<TFeatureMenu>();
    menu->Display(10, 10, "Craters", "Tycho", 7, -43.3, -11.2);
    menu->imgImageClick();
    menu = CreateForm<TFeatureMenu>();
    menu->Display(10, 10, "Craters", "Tycho", 7, -43.3, -11.2);
    menu->imgNotesClick();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, TWindowKind::FeatureImages);
    EXPECT_EQ(asked[1].first, TWindowKind::FeatureNotes);
    for (const auto& a : asked) {
        EXPECT_EQ(a.second.Type, "Craters");
        EXPECT_EQ(a.second.Name, "Tycho");
        // The explorer's row number travels with the request; the pictures window gives it back
        // when it reports its flag on closing.
        EXPECT_EQ(a.second.Index, 7);
    }
}

TEST_F(FeatureWindows, EveryWindowHasItsDoor) {
    // The function itself is handed over, not its result, so the context is asked for when a
    // window is made and not when the openers are registered.
    RegisterExplorerWindows(MainWindowExplorerContext);
    for (TWindowKind k : {TWindowKind::FeaturesList, TWindowKind::LunarFeatures, TWindowKind::FeatureMenu,
                          TWindowKind::FeatureImages, TWindowKind::FeatureNotes, TWindowKind::UserFeatures,
                          TWindowKind::Eyepieces})
        EXPECT_TRUE(CanOpenWindow(k)) << WindowKindName(k).toStdString();
    // An open window is only brought forward.
    WindowOpenArgs a;
    a.Index = 2;
    TSkinForm* first = OpenWindow(TWindowKind::FeaturesList, a);
    ASSERT_NE(first, nullptr);
    // The same pointer comes back: the second call made no new window.
    EXPECT_EQ(OpenWindow(TWindowKind::FeaturesList, a), first);
}

// ---- pictures ------------------------------------------------------------------

TEST_F(FeatureWindows, PicturesAreLinkedThroughTheOpenFileDialog) {
    QTemporaryDir pictures;
    const QString jpeg = pictures.filePath("tycho rays.jpg");
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    ASSERT_TRUE(picture.save(jpeg, "JPG"));
    RegisterSingleWindow<FakeExplorer>(TWindowKind::Explorer, [](FakeExplorer* e, const WindowOpenArgs&) { e->Show(); });
    OpenWindow(TWindowKind::Explorer);
    std::vector<std::tuple<int, QString, QString, TFeatureFlag, bool>> told;
    SetFeatureFlagListener([&](int row, const QString& type, const QString& name, TFeatureFlag flag, bool on) {
        told.emplace_back(row, type, name, flag, on);
    });
    ScopedMessageLog log;

    QPointer<TFeatureImage> w = CreateForm<TFeatureImage>(MainWindowExplorerContext());
    w->Display(4, "Craters", "Tycho");
    EXPECT_EQ(w->lblFeatureName->Caption(), "Craters: Tycho");
    EXPECT_EQ(w->cmbImages->ItemCount(), 0);

    chosenFile = jpeg;
    w->imgAddClick();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].Filter.contains("*.jpg"));
    EXPECT_EQ(w->cmbImages->Items(), QStringList{jpeg});
    EXPECT_EQ(Count(*conn, "SELECT images FROM features WHERE name = 'Tycho'"), 1);
    // Drawn unscaled and centred in the black area.
    EXPECT_EQ(w->Image1->Picture().pixelColor(380, 240).red() > 150, true);
    // The picture is 400 wide: placed at the left edge, or stretched over the whole area, it would
    // cover this point. The check before this one asks only for a strong red, since JPEG does not
    // keep colours exactly.
    EXPECT_EQ(w->Image1->Picture().pixelColor(100, 240), QColor(Qt::black));
    // Linked once only.
    w->imgAddClick();
    EXPECT_EQ(w->cmbImages->ItemCount(), 1);
    // A file that is no picture is not linked.
    const QString notes = pictures.filePath("notes.jpg");
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is called .jpg but holds text, so only a look at its content can refuse it; the
        // name would pass the dialog's filter.
        f.write("plain text");
    }
    chosenFile = notes;
    w->imgAddClick();
    EXPECT_EQ(w->cmbImages->ItemCount(), 1);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_TRUE(log.Messages()[0].Text.contains(notes));
    // The dialog cancelled: nothing.
    chosenFile.clear();
    w->imgAddClick();
    EXPECT_EQ(w->cmbImages->ItemCount(), 1);

    // Deleting takes away the link and sets the feature's flag back to 0 when its last picture
    // goes.
    w->imgDeleteClick();
    EXPECT_EQ(w->cmbImages->ItemCount(), 0);
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM images"), 0);
    EXPECT_EQ(Count(*conn, "SELECT images FROM features WHERE name = 'Tycho'"), 0);
    EXPECT_TRUE(QFile::exists(jpeg));  // the file itself stays

    // Closing tells the explorer's list its row's picture flag.
    w->Close();
    orbtest::FlushDeletes();
    EXPECT_TRUE(w.isNull());
    // The listener is told once, on closing, with the final state: false, although a picture was
    // linked for a while.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_tuple(4, QString("Craters"), QString("Tycho"), TFeatureFlag::Images, false));
}

TEST_F(FeatureWindows, ADamagedSkinRefusesThePictureAndNotesWindows) {
    ScopedMessageLog log;
    InterfaceMissing = true;
    QPointer<TFeatureImage> images = CreateForm<TFeatureImage>(MainWindowExplorerContext());
    QPointer<TFeatureNotes> notes = CreateForm<TFeatureNotes>(MainWindowExplorerContext());
    // The windows refuse while they are being made and are marked as released at once. They can
    // still be asked here because their deletion waits for the events to run.
    EXPECT_TRUE(images->Released());
    EXPECT_TRUE(notes->Released());
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(log.Messages()[0].Text, "Unable to open Feature Images screen due to missing/damaged files.");
    EXPECT_EQ(log.Messages()[1].Text, "Unable to open Feature Notes screen due to missing/damaged files.");
}

// ---- notes --------------------------------------------------------------------------

TEST_F(FeatureWindows, NotesAreSavedStampedAndNeverLostWithoutAsking) {
    PlatformServices clock;
    clock.Now = [] { return QDateTime(QDate(2025, 9, 30), QTime(23, 59, 59)); };
    // Placed over the fixture's fakes until the end of this test, so that the stamp has a known
    // time.
    ScopedServices keep(clock);

    QPointer<TFeatureNotes> w = CreateForm<TFeatureNotes>(MainWindowExplorerContext());
    w->Display(2, "Craters", "Copernicus");
    EXPECT_EQ(w->memoComments->Text(), "Nicolaus; Polish astronomer (1473-1543).");
    EXPECT_EQ(w->reUserNotes->Text(), "");
    // Filling the boxes from the database does not count as an edit; otherwise every look at the
    // notes would end with a question.
    EXPECT_FALSE(w->Modified);

    // The stamp goes in at the caret.
    w->reUserNotes->SetText("Clear sky tonight");
    QTextCursor c = w->reUserNotes->textCursor();
    c.setPosition(5);
    w->reUserNotes->setTextCursor(c);
    w->imgDateTimeClick();
    EXPECT_EQ(w->reUserNotes->Text(), "Clear[23:59:59  30 September 2025]  sky tonight");
    // The stamp is 30 characters with the space after it, and it went in at 5, so the caret stands
    // behind it at 35, ready for typing.
    EXPECT_EQ(w->reUserNotes->textCursor().position(), 35);
    EXPECT_TRUE(w->Modified);

    // Closing with unsaved edits asks; Cancel keeps the window and the edits.
    {
        // The log answers each box with the button it is given, so the window behaves as if the
        // user had pressed Cancel.
        ScopedMessageLog cancel(mrCancel);
        w->Close();
        ASSERT_EQ(cancel.Messages().size(), 1u);
        EXPECT_EQ(cancel.Messages()[0].Buttons, mbYes | mbNo | mbCancel);
    }
    orbtest::FlushDeletes();
    ASSERT_FALSE(w.isNull());
    EXPECT_FALSE(w->Released());
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM usernotes"), 0);
    // Yes saves them, one row, and sets the feature's flag.
    {
        ScopedMessageLog yes(mrYes);
        w->Close();
    }
    orbtest::FlushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM usernotes WHERE featurename = 'Copernicus'"), 1);
    EXPECT_EQ(Count(*conn, "SELECT notes FROM features WHERE name = 'Copernicus'"), 1);

    // No closes without saving.
    w = CreateForm<TFeatureNotes>(MainWindowExplorerContext());
    w->Display(2, "Craters", "Copernicus");
    // The saved text comes back with a line break at its end, which the box did not have when it
    // was saved.
    EXPECT_EQ(w->reUserNotes->Text(), "Clear[23:59:59  30 September 2025]  sky tonight\n");
    // This leaves the window with something unsaved, as the question on closing shows. Answering
    // No must leave the stored row as it was.
    w->imgCancelNoteClick();
    {
        ScopedMessageLog no(mrNo);
        w->Close();
        EXPECT_EQ(no.Messages().size(), 1u);
    }
    orbtest::FlushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM usernotes WHERE featurename = 'Copernicus'"), 1);
}

TEST_F(FeatureWindows, EndingTheProgramAsksAboutUnsavedNotes) {
    // The main window, whose closing ends the program.
    QPointer<FakeExplorer> main = CreateForm<FakeExplorer>();
    SetMainForm(main);
    main->Show();
    QPointer<TFeatureNotes> w = CreateForm<TFeatureNotes>(MainWindowExplorerContext());
    w->Display(2, "Craters", "Tycho");
    w->reUserNotes->SetText("Rays reach Mare Serenitatis");
    {
        ScopedMessageLog cancel(mrCancel);
        main->Close();
        EXPECT_EQ(cancel.Messages().size(), 1u);
    }
    orbtest::FlushDeletes();
    // Cancel in the notes window's question stops the main window too: it is neither deleted nor
    // hidden.
    ASSERT_FALSE(main.isNull());
    EXPECT_TRUE(main->isVisible());
    {
        ScopedMessageLog yes(mrYes);
        main->Close();
    }
    orbtest::FlushDeletes();
    // The main window has been deleted by now, so the program must not keep a pointer to it.
    SetMainForm(nullptr);
    EXPECT_TRUE(main.isNull());
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM usernotes WHERE featurename = 'Tycho'"), 1);
}

TEST_F(FeatureWindows, NotesThatCannotBeReadAreNeverSavedOver) {
    const QString damaged = "12345XX";
    // Written straight into the table, past the window's own saving, since the window would store
    // only text it can read back.
    ASSERT_TRUE(conn->Exec("INSERT INTO usernotes (JD, title, notes, featurename, featuretype) VALUES (1, 't', ?, 'Tycho', 'Craters')",
                           {damaged}));
    QPointer<TFeatureNotes> w = CreateForm<TFeatureNotes>(MainWindowExplorerContext());
    w->Display(0, "Craters", "Tycho");
    EXPECT_TRUE(w->NotesUnreadable);
    EXPECT_TRUE(w->reUserNotes->Text().startsWith(kScrambleErrorMarker));
    // The user replaces the error text with words of his own. The refusal must hold even then,
    // because saving would destroy stored notes that might still be recovered.
    w->reUserNotes->SetText("new words");
    ScopedMessageLog log;
    EXPECT_FALSE(w->SaveUserNotes());
    ASSERT_EQ(log.Messages().size(), 1u);
    auto q = conn->Run("SELECT notes FROM usernotes WHERE featurename = 'Tycho'");
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), damaged);
    // Nor were the new words put in a second row beside the damaged one.
    EXPECT_FALSE(q->next());
}

// ---- the user's features ----------------------------------------------------------

TEST_F(FeatureWindows, UserFeaturesWindowAddsChangesAndDeletes) {
    QPointer<TFeatureEdit> w = CreateForm<TFeatureEdit>(MainWindowExplorerContext());
    w->Show();
    EXPECT_EQ(w->List->EntryCount(), 0);
    EXPECT_EQ(w->pNSDirection->Caption(), "North");
    EXPECT_EQ(w->pEWDirection->Caption(), "West");

    {
        // Update and delete with nothing chosen are refused.
        ScopedMessageLog log;
        w->imgUpdateClick();
        w->imgDeleteClick();
        ASSERT_EQ(log.Messages().size(), 2u);
        EXPECT_EQ(log.Messages()[0].Caption, "Orbelline Pro Error - No Feature Chosen");
        // Add with every box empty asks for the first box of the form, the
        // name; with the name given, for the latitude degrees beside it.
        log.Clear();
        w->imgAddClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].Text, "Please enter a name for the feature.");
        EXPECT_EQ(log.Messages()[0].Caption, "Orbelline Pro Error - Missing Feature Name");
        log.Clear();
        w->txtFeatureName->SetText("Pat's Hill");
        w->imgAddClick();
        w->txtFeatureName->SetText("");
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].Text, "Please enter Latitude Degrees for the feature.");
    }
    // None of the refused commands has written anything; 21 is the type number under which the
    // user's features are stored.
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM features WHERE featuretypeidx = 21"), 0);

    w->txtFeatureName->SetText("Pat's Hill");
    // 90 degrees are allowed by themselves, but with the 59 minutes below the latitude comes to
    // about 90.98, so the check has to look at the whole value and not at the degrees alone.
    w->txtLatDeg->SetText("90");
    w->txtLatMin->SetText("59");
    w->txtLatSec->SetText("00");
    w->txtLongDeg->SetText("020");
    w->txtLongMin->SetText("15");
    w->txtLongSec->SetText("30");
    w->txtDiameter->SetText("0");
    w->txtComment->SetText("Low hill\nwith a pit");
    w->NSSpinButton->ClickUp();
    EXPECT_EQ(w->pNSDirection->Caption(), "South");
    {
        ScopedMessageLog log;
        w->imgAddClick();  // 90 degrees 59 minutes is no latitude
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].Text, "The latitude cannot be more than 90 degrees.");
        log.Clear();
        w->txtLatDeg->SetText("12");
        w->imgAddClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].Text, "New Feature Added");
    }
    ASSERT_EQ(w->List->EntryCount(), 1);
    const qint64 id = w->List->Row(0).Texts[ufId].toLongLong();
    // South is stored as a negative latitude: 12 degrees 59 minutes become about -12.98. The id is
    // kept to follow this one feature through the update and the delete.
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM features WHERE id = ? AND name = ? AND latitude < 0", {id, "Pat's Hill"}), 1);
    EXPECT_EQ(w->txtFeatureName->Text(), "");  // the boxes emptied

    // A double click on the row loads it.
    orbtest::DoubleClick(w->List->Picture, OnRow(w->List, 0));
    EXPECT_EQ(w->SelectedRow, 0);
    EXPECT_EQ(w->SelectedId, id);
    EXPECT_EQ(w->txtFeatureName->Text(), "Pat's Hill");
    EXPECT_EQ(w->pNSDirection->Caption(), "South");
    EXPECT_EQ(w->pEWDirection->Caption(), "West");
    // The line break typed into the comment has become a space, so the comment stays on one line
    // in the list.
    EXPECT_EQ(w->txtComment->Text(), "Low hill with a pit");

    w->txtFeatureName->SetText("Pat's Knoll");
    {
        ScopedMessageLog log;
        w->imgUpdateClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].Text, "Feature Updated");
    }
    EXPECT_EQ(w->List->Row(0).Texts[ufName], "Pat's Knoll");
    // The same id carries the new name: the update changed the row and did not add another.
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM features WHERE id = ? AND name = 'Pat''s Knoll'", {id}), 1);

    // Delete asks first: No keeps it.
    {
        ScopedMessageLog no(mrNo);
        w->imgDeleteClick();
        ASSERT_EQ(no.Messages().size(), 1u);
        EXPECT_TRUE(no.Messages()[0].Text.contains("Pat's Knoll"));
    }
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM features WHERE id = ?", {id}), 1);
    {
        ScopedMessageLog yes(mrYes);
        w->imgDeleteClick();
        // The first message is the question and the second the report; both are answered by the
        // same log.
        ASSERT_EQ(yes.Messages().size(), 2u);
        EXPECT_EQ(yes.Messages()[1].Text, "Feature Deleted");
    }
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM features WHERE id = ?", {id}), 0);
    EXPECT_EQ(w->List->EntryCount(), 0);
    // With the choice cleared, a further update or delete is refused and cannot reach the deleted
    // feature's id.
    EXPECT_EQ(w->SelectedId, 0);
    EXPECT_EQ(w->SelectedRow, TFeatureEdit::kNoRow);
}

TEST_F(FeatureWindows, WithoutTheUsersCopyTheShippedFileIsOnlyRead) {
    // The program's folder with its features database and no skin.
    QTemporaryDir program;
    ASSERT_TRUE(QDir(program.path()).mkpath("Data"));
    const QString file = program.filePath("Data/FeaturesData.dat");
    ASSERT_TRUE(QFile::copy(shipped, file));
    AppDir = program.path();
    // Points the windows at the shipped file itself, as when no copy could be made for the user.
    FeaturesConnectionString = file;
    const auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ScopedMessageLog log;
    QPointer<TFeatureEdit> w = CreateForm<TFeatureEdit>(MainWindowExplorerContext());
    w->Show();
    log.Clear();  // the missing skin's boxes
    w->txtFeatureName->SetText("Mine");
    // Every box gets a value that passes the checks on the form, so that the refusal comes from
    // the database and not from an empty box.
    for (TEdit* e : {w->txtLatDeg, w->txtLatMin, w->txtLatSec, w->txtLongDeg, w->txtLongMin, w->txtLongSec, w->txtDiameter})
        e->SetText("1");
    w->imgAddClick();
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].Caption, kDatabaseErrorCaption);
    EXPECT_EQ(w->List->EntryCount(), 0);
    EXPECT_EQ(bytes(), before);
    // No journal or other file may be left in the program's folder either.
    EXPECT_EQ(QDir(program.filePath("Data")).entryList(QDir::Files), QStringList{"FeaturesData.dat"});
}

// ---- eyepieces ------------------------------------------------------------------------

TEST_F(FeatureWindows, EyepiecesWindowWorksOutAndKeepsCombinations) {
    QPointer<TEyepieces> w = CreateForm<TEyepieces>(MainWindowExplorerContext());
    w->Show();
    ASSERT_EQ(w->List->EntryCount(), 2);
    // Columns 5 and 6 of a row are the power and the true field, shown with one decimal.
    EXPECT_EQ(w->List->Row(0).Texts.mid(5, 2), (QStringList{"133.3", "29.7"}));
    EXPECT_EQ(w->cmbTelescopes->ItemCount(), 2);

    // 1000 mm and 25 mm with 50 degrees: 40 and 75 arcminutes.
    w->txtTelescopeFL->SetText("1000");
    w->txtEyepieceFL->SetText("25");
    w->txtApparentField->SetText("50");
    w->CalculatePower();
    EXPECT_EQ(w->pPower->Caption(), "40");
    // The apparent field is divided by the power and turned into arcminutes: 50 * 60 / 40 = 75.
    EXPECT_EQ(w->pTrueField->Caption(), "75");

    // A power that rounds to 0: no field is worked out, nothing is stored.
    w->txtTelescopeFL->SetText("1");
    w->txtEyepieceFL->SetText("99");
    // 1 / 99 is about 0.01 and rounds to 0. Dividing the field by that power is impossible, so the
    // caption keeps the 75 of the calculation before.
    w->CalculatePower();
    EXPECT_EQ(w->pPower->Caption(), "0");
    EXPECT_EQ(w->pTrueField->Caption(), "75");
    {
        ScopedMessageLog log;
        w->lblAddClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        // Update and delete with nothing chosen are refused.
        w->lblUpdateClick();
        w->lblDeleteClick();
        // One message for each of the three refused commands; the count includes the one from Add.
        EXPECT_EQ(log.Messages().size(), 3u);
    }
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM Eyepieces"), 2);

    // A new combination, its names trimmed and filled in.
    w->cmbTelescopes->setEditText("  Travel scope ");
    w->cmbEyepieces->setEditText("");
    w->txtTelescopeFL->SetText("400");
    w->txtEyepieceFL->SetText("12.5");
    w->txtApparentField->SetText("52");
    w->lblAddClick();
    ASSERT_EQ(w->List->EntryCount(), 3);
    // 400 / 12.5 gives the power 32.0, and 52 * 60 / 32 the field of 97.5 arcminutes. The spaces
    // around the telescope's name are gone and the empty eyepiece has its placeholder.
    EXPECT_EQ(w->List->Row(2).Texts.mid(0, 7),
              (QStringList{"Travel scope", "<No Eyepiece Named>", "400", "12.5", "52", "32.0", "97.5"}));

    // Chosen by a double click, changed, deleted.
    orbtest::DoubleClick(w->List->Picture, OnRow(w->List, 2));
    EXPECT_EQ(w->SelectedCombination, 2);
    EXPECT_EQ(w->txtEyepieceFL->Text(), "12.5");
    w->txtEyepieceFL->SetText("9");
    w->lblUpdateClick();
    // The power is stored in tenths: 400 / 9 = 44.4 is kept as 444.
    EXPECT_EQ(Count(*conn, "SELECT power FROM Eyepieces WHERE telescope = 'Travel scope'"), 444);
    // Chosen again, so that the delete does not depend on whether the update kept the choice.
    orbtest::DoubleClick(w->List->Picture, OnRow(w->List, 2));
    w->lblDeleteClick();
    EXPECT_EQ(w->List->EntryCount(), 2);
    // -1 stands for nothing chosen, so a second delete would be refused.
    EXPECT_EQ(w->SelectedCombination, -1);
}

}  // namespace
