// The classic edition's main window and start: the windows it makes at start
// and keeps, the feature sets from the data files, the doors it lacks or
// opens otherwise, the clock line, the fact box, the about window, the
// report, web and shop doors (a report menu closed under the box its row
// opened), and the smaller configuration window.
#include "ClassicWindows.h"
#include "ExplorerWindows.h"
#include "Guard.h"
#include "ToolWindows.h"
#include "fAbout.h"
#include "fConfiguration.h"
#include "fDailyView.h"
#include "fFactino.h"
#include "fFeatureFiles.h"
#include "fClassicFeatureWindows.h"
#include "fFeatureGrids.h"
#include "fFeatures.h"
#include "fFeaturesDB.h"
#include "fLabelSetup.h"
#include "fLibrationDiagram.h"
#include "fListWindow.h"
#include "fPrint.h"
#include "fReportMenu.h"
#include "fWebMenu.h"

#include "orb_main_window_fixture.h"
#include "orb_xvfb.h"
#include "orb_qt_events.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class ClassicMainTest : public orbtest::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        RegisterToolWindows();
        RegisterExplorerWindows(MainWindowExplorerContext);
        RegisterClassicWindows();
        // Feature sets as files of the data folder, besides the landing-site
        // file and the features database, which are no sets.
        FeatureFileRec crater;
        crater.Name = "Plato";
        for (const char* set : {"Mare", "Craters", "Landing"})
            ASSERT_EQ(WriteFeatureFile(appFolder, QString::fromLatin1(set), {crater}), QString());
        QFile odd(appFolder + QStringLiteral("/Data/Odd.DAT"));
        ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    }

    // The classic program's start: its main window, then its start windows.
    QPointer<TMain> StartClassic() {
        MainContext ctx = ClassicMainContext(TestContext());
        QPointer<TMain> m = CreateForm<TMain>(ctx);
        SetMainForm(m);
        if (!m || m->Released()) return m;
        CreateClassicStartWindows();
        m->Show();
        QCoreApplication::processEvents();
        if (m && !m->Released()) m->FormActivate();
        return m;
    }

    QStringList FormNames() const {
        QStringList names;
        for (TSkinForm* f : OpenForms()) names << f->Name();
        return names;
    }

    ScopedWindowOpeners openers;
};

TEST_F(ClassicMainTest, StartsWithItsWindowsInOrderAndKeepsThem) {
    WriteSettings(orbtest::SecondRunSettings("North", "24", true));
    QPointer<TMain> m = StartClassic();
    ASSERT_TRUE(m && !m->Released());
    EXPECT_EQ(ProgramEdition(), TEdition::Classic);
    // The windows made at start, in their order (the forms of this build).
    const QStringList order = {QStringLiteral("Main"),          QStringLiteral("TimesList"),
                               QStringLiteral("Configuration"), QStringLiteral("WebMenu"),
                               QStringLiteral("Eclipse"),       QStringLiteral("PrintOptions"),
                               QStringLiteral("DateInfo"),      QStringLiteral("Equinox"),
                               QStringLiteral("EclipseReport"), QStringLiteral("FeaturesDB"),
                               QStringLiteral("LibrationDiagram")};
    QStringList made = FormNames();
    made.removeIf([&](const QString& n) { return !order.contains(n); });
    EXPECT_EQ(made, order);
    for (const QString& name : order.mid(1)) EXPECT_FALSE(FindForm(name)->isVisible()) << name.toStdString();

    // A kept window: shown by its door, only hidden by closing, shown again.
    QPointer<TSkinForm> info = FindForm(QStringLiteral("DateInfo"));
    int cell = -1;
    for (int i = 0; i < m->DateLabels.size(); ++i)
        if (m->DateLabels[i]->Caption() == QStringLiteral("9")) cell = i;
    ASSERT_GE(cell, 0);
    m->DayCellRightPress(cell);
    EXPECT_TRUE(info->isVisible());
    info->Close();
    orbtest::FlushDeletes();
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->isVisible());
    m->DayCellRightPress(cell);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(OpenedWindow(TWindowKind::DateInformation), info.data());
}

TEST_F(ClassicMainTest, MainWindowDiffersAsTheEditionDoes) {
    WriteSettings(orbtest::SecondRunSettings("North", "24", false));
    QPointer<TMain> m = StartClassic();
    ASSERT_TRUE(m && !m->Released());

    // No features database; the sets are the data files, in name order.
    EXPECT_TRUE(FeaturesConnectionString.isEmpty());
    EXPECT_EQ(m->cmbDatafiles->Items(),
              (QStringList{QStringLiteral("Craters.dat"), QStringLiteral("Mare.dat"), QStringLiteral("Odd.DAT")}));
    EXPECT_FALSE(BoxShown(QStringLiteral("database")));

    // No similar-illumination hot spot (its picture is the spot's own); the
    // libration-diagram one follows its window.
    EXPECT_FALSE(m->lblSimilarIllumination->Visible());
    EXPECT_EQ(m->lblLibrationDiagram->Visible(), CanOpenWindow(TWindowKind::LibrationDiagram));

    // The clock line ends with the phase name: no constellation.
    m->Timer1Timer();
    const LiveReadoutRec& r = m->LastReadout;
    ASSERT_FALSE(r.Constellation.empty());
    ASSERT_FALSE(r.Phase.Name.empty());
    EXPECT_TRUE(r.ClockText.ends_with(r.Phase.Name)) << r.ClockText;
    EXPECT_EQ(r.ClockText.find(r.Constellation), std::string::npos);

    // The fact box of the first activation: OK only.
    ASSERT_TRUE(m->Factino);
    EXPECT_TRUE(m->Factino->imgOK->Visible());
    EXPECT_FALSE(m->Factino->imgPrev->Visible());
    EXPECT_FALSE(m->Factino->imgNext->Visible());
    m->Factino->Close();

    // The about window's version.
    orbtest::Click(m->icoAbout, Qt::LeftButton, QPoint(5, 5));
    ASSERT_TRUE(m->About);
    EXPECT_EQ(m->About->lblVersion->Caption(), QStringLiteral("Orbelline Pro V1.70"));
    EXPECT_EQ(ProgramVersionText(), QStringLiteral("1.70"));

    // The shop icon opens the shop's page itself; there is no shop menu.
    urls.clear();
    ASSERT_TRUE(m->icoShop->Visible());
    orbtest::Click(m->icoShop, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(urls, QStringList{ClassicShopPage()});
    EXPECT_EQ(FindForm(QStringLiteral("ShopMenu")), nullptr);
    EXPECT_TRUE(ClassicShopPage().startsWith(QStringLiteral("https://")));

    // The lists scroll by their bars only.
    auto* settings = CreateForm<TSkinForm>(QStringLiteral("ListHost"), 200, 200);
    auto* list = new TListView(settings, QRect(0, 0, 100, 100), 19);
    list->AttachWheel(settings);
    EXPECT_FALSE(settings->OnMouseWheel);
}

TEST_F(ClassicMainTest, ReportMenuHoldsTheClassicRowsBelowItsIcon) {
    WriteSettings(orbtest::SecondRunSettings("North", "24", true) + QStringLiteral("[HKEY_ORBEL_LINE]\nMain=100,50\n"));
    QPointer<TMain> m = StartClassic();
    ASSERT_TRUE(m && !m->Released());
    // Windows the classic edition lacks have no door, whatever this build holds.
    for (TWindowKind k : kClassicMissingWindows) EXPECT_FALSE(CanOpenWindow(k)) << WindowKindName(k).toStdString();

    orbtest::Click(m->icoReports, Qt::LeftButton, QPoint(5, 5));
    auto* menu = static_cast<TReportMenu*>(OpenedWindow(TWindowKind::ReportMenu));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->pos(), QPoint(100 + 199, 50 + 48));
    // The classic rows whose windows this build has, in the classic order:
    // equinoxes before Easter, no news or other main-program rows.
    QStringList expected;
    for (int i : kClassicReportMenuRows)
        if (CanOpenWindow(kReportMenuRows[static_cast<std::size_t>(i)].Kind))
            expected << QString::fromLatin1(kReportMenuRows[static_cast<std::size_t>(i)].Control);
    QStringList shown;
    for (TImage* row : menu->VisibleRows()) shown << row->objectName();
    EXPECT_EQ(shown, expected);
    ASSERT_TRUE(shown.contains(QStringLiteral("imgEaster")));
    EXPECT_LT(shown.indexOf(QStringLiteral("imgEquinoxInfo")), shown.indexOf(QStringLiteral("imgEaster")));
    EXPECT_EQ(menu->Height(), 20 * static_cast<int>(shown.size()));
    EXPECT_EQ(menu->Row(QStringLiteral("imgRSSNews")), nullptr);
    EXPECT_EQ(menu->Row(QStringLiteral("imgMoonMaps")), nullptr);
}

TEST_F(ClassicMainTest, WebMenuIsMadeAtStartWithTheClassicRows) {
    WriteSettings(orbtest::SecondRunSettings("North", "24", true) + QStringLiteral("[HKEY_ORBEL_LINE]\nMain=100,50\n"));
    QPointer<TMain> m = StartClassic();
    ASSERT_TRUE(m && !m->Released());
    QPointer<TWebMenu> menu = static_cast<TWebMenu*>(FindForm(QStringLiteral("WebMenu")));
    ASSERT_TRUE(menu);
    orbtest::Click(m->icoLinks, Qt::LeftButton, QPoint(5, 5));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), QPoint(100 + 129, 50 + 40));
    EXPECT_EQ(menu->Row(QStringLiteral("imgLunarPicOfTheDay")), nullptr);
    EXPECT_EQ(menu->Row(QStringLiteral("imgOBProSupport")), nullptr);
    ASSERT_NE(menu->Row(QStringLiteral("imgLureOfLunarDomes")), nullptr);
    EXPECT_FALSE(menu->Row(QStringLiteral("imgLureOfLunarDomes"))->Visible());
    EXPECT_EQ(menu->VisibleRows().size(), 18);
    EXPECT_EQ(menu->Height(), 18 * 20);
    // The three rows that lead elsewhere than in the main program.
    for (const char* control : {"imgLunascan", "imgLunarOrbiterPhotographicAtlas", "imgLunarEclipsePhotography"}) {
        const auto row = [control](const auto& rows) {
            return *std::find_if(rows.begin(), rows.end(),
                                 [control](const MenuLinkRow& r) { return std::string(r.Control) == control; });
        };
        EXPECT_STRNE(row(WebMenuRows).Url, row(ClassicWebMenuRows).Url) << control;
    }
    urls.clear();
    TImage* nssdc = menu->Row(QStringLiteral("imgMoonNSSDC"));
    orbtest::Click(nssdc, Qt::LeftButton, QPoint(10, 10));
    EXPECT_EQ(urls, QStringList{QStringLiteral("https://nssdc.gsfc.nasa.gov/planetary/planets/moonpage.html")});
    // Losing the focus hides it; the same menu shows again.
    menu->FocusLost(nullptr);
    orbtest::FlushDeletes();
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->isVisible());
    orbtest::Click(m->icoLinks, Qt::LeftButton, QPoint(5, 5));
    EXPECT_TRUE(menu->isVisible());
    menu->FocusLost(nullptr);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(ClassicMainTest, LibrationDiagramSearchesAtActivationOnlyForANewMonth) {
    WriteSettings(orbtest::SecondRunSettings("North", "24", true));
    QPointer<TMain> m = StartClassic();
    ASSERT_TRUE(m && !m->Released());
    QPointer<TLibrationDiagram> w = static_cast<TLibrationDiagram*>(FindForm(QStringLiteral("LibrationDiagram")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(m->lblLibrationDiagram->Visible());
    orbtest::Click(m->lblLibrationDiagram, Qt::LeftButton, QPoint(2, 2));
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Extremes.empty());  // the showing does not search
    ASSERT_TRUE(m->State.MonthChanged);  // set since the main window's creation
    w->FormActivate();
    EXPECT_FALSE(w->Extremes.empty());
    EXPECT_FALSE(m->State.MonthChanged);
    EXPECT_EQ(w->ExtremesMonth, 3);
    // Without a month change the kept list is listed again, not searched.
    const auto kept = w->Extremes.size();
    w->Extremes.pop_back();
    w->FormActivate();
    EXPECT_EQ(w->Extremes.size(), kept - 1);
    m->State.MonthChanged = true;
    w->FormActivate();
    EXPECT_EQ(w->Extremes.size(), kept);
    // A month reached without the flag (midnight at a month's end) is
    // searched all the same.
    DateTimeRec april = Observer.SelectedDate;
    april.Month = 4;
    m->ShowSelectedMonth(april);
    m->State.MonthChanged = false;
    w->FormActivate();
    EXPECT_EQ(w->ExtremesMonth, 4);
    // Closing hides it; it is the same window at the next opening.
    w->Close();
    orbtest::FlushDeletes();
    ASSERT_TRUE(w);
    orbtest::Click(m->lblLibrationDiagram, Qt::LeftButton, QPoint(2, 2));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ClassicMainTest, DailyViewHasNoTwilightBand) {
    WriteSettings(orbtest::SecondRunSettings("North", "24", true));
    QPointer<TMain> m = StartClassic();
    ASSERT_TRUE(m && !m->Released());
    ASSERT_TRUE(CanOpenWindow(TWindowKind::DailyView));
    WindowOpenArgs a;
    a.Caller = QStringLiteral("Main");
    auto* w = static_cast<TDailyView*>(OpenWindow(TWindowKind::DailyView, a));
    ASSERT_NE(w, nullptr);
    w->FormActivate();
    EXPECT_EQ(w->Image1->Top(), 70);
    EXPECT_FALSE(w->Band.HasBand);
    const QImage d = w->Image1->Picture().convertToFormat(QImage::Format_RGB32);
    // The band's day colour (0, 200, 255) nowhere high in the sky, where
    // only the dark gradient, the grid and the compass lines are; the yellow
    // horizon is drawn.
    int band = 0, horizon = 0;
    for (int x = 30; x < 740; ++x) {
        const QColor sky(d.pixel(x, 30));
        band += sky.green() > 150 && sky.red() < 100;
        const QColor h(d.pixel(x, 230));
        horizon += h.red() > 200 && h.green() > 200 && h.blue() < 100;
    }
    EXPECT_EQ(band, 0);
    EXPECT_GT(horizon, 600);
}

TEST_F(ClassicMainTest, ConfigurationIsTheSmallerKeptWindowWithTheSetNames) {
    WriteSettings(orbtest::SecondRunSettings("North", "24", true) +
                  QStringLiteral("[HKEY_ORBEL_LINE]\nFeatureIdx=1\nRingWidth=9\nTooltipPause=3000\n"));
    QPointer<TMain> m = StartClassic();
    ASSERT_TRUE(m && !m->Released());
    QPointer<TConfiguration> c = static_cast<TConfiguration*>(FindForm(QStringLiteral("Configuration")));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), QSize(532, 334));
    c->Show();
    c->FormActivate();
    // The sets by name, the stored one chosen.
    EXPECT_EQ(c->cmbDataFiles->Items(), (QStringList{QStringLiteral("Craters"), QStringLiteral("Mare"), QString()}));
    EXPECT_EQ(c->cmbDataFiles->ItemIndex(), 1);
    // What the classic edition has no settings for is not shown.
    for (QWidget* w : std::initializer_list<QWidget*>{c->imgKm, c->imgMiles, c->imgVeryHighRes, c->chkUpgrade,
                                                      c->chkExtendedData, c->chkParallacticAngle, c->pnlEyepieceColour,
                                                      c->txtIDRingWidth, c->txtTooltipPause, c->icoLEOptical, c->imgTop})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_NE(c->CaptionLabel(QStringLiteral("Default Optical Setup:")), nullptr);
    EXPECT_NE(c->CaptionLabel(QStringLiteral("Print Map Background: ")), nullptr);
    // Every shown control lies inside the window.
    for (QWidget* w : c->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible()) EXPECT_TRUE(QRect(0, 0, 532, 334).contains(w->geometry())) << w->objectName().toStdString();

    // OK writes its values and keeps the main program's; the window is hidden.
    c->cmbDataFiles->SetItemIndex(0);
    c->lblExitClick();
    orbtest::FlushDeletes();
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(ProgramSettings().ReadValue(SettingsKeyName, QStringLiteral("FeatureIdx")), QStringLiteral("0"));
    EXPECT_EQ(ProgramSettings().ReadValue(SettingsKeyName, QStringLiteral("RingWidth")), QStringLiteral("9"));
    EXPECT_EQ(ProgramSettings().ReadValue(SettingsKeyName, QStringLiteral("TooltipPause")), QStringLiteral("3000"));
    EXPECT_FALSE(ProgramSettings().ValueExists(SettingsKeyName, QStringLiteral("UseKilometres")));
}

}  // namespace

// ---------------------------------------------------------------------------
// The real classic program on a virtual X display.

namespace {

TEST(ClassicProgramUnderXvfb, StartsDrawsItsMainWindowAndKeepsTheSharedSettings) {
    const QString missing = orbtest::MissingTools({QStringLiteral("xvfb-run")});
    ASSERT_TRUE(missing.isEmpty()) << "not installed: " << missing.toStdString();
    const QString program = orbtest::RuntimeFolder() + QStringLiteral("/orbelline-classic");
    ASSERT_TRUE(QFileInfo::exists(program) && orbtest::RuntimeDataPresent())
        << "program or its data missing in " << orbtest::RuntimeDir();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString settings = home.filePath(QStringLiteral(".config/Orbelline/settings.ini"));
    // Not a first run (no box waits); values only the main program knows.
    ASSERT_TRUE(orbtest::WriteHomeSettings(
        home, orbtest::SecondRunSettings("North", "24", true) +
                  QStringLiteral("[HKEY_ORBEL_LINE]\nMain=0,0\nRingWidth=7\nTooltipPause=\nEyepieceColour=x\n")));
    {
        orbtest::VirtualDisplay display(home);
        ASSERT_TRUE(display.Error().isEmpty()) << display.Error().toStdString();
        QProcess* p = display.Start(program);
        const QImage shot =
            display.WaitForScreen([](const QImage& s) { return orbtest::MainWindowLook(s).Drawn(); }, p);
        ASSERT_EQ(p->state(), QProcess::Running) << "the program ended by itself: " << display.Output(p).toStdString();
        ASSERT_FALSE(shot.isNull()) << "the screen could not be read";
        // Drawn at its stored place.
        orbtest::ExpectMainWindowDrawn(shot);
        orbtest::VirtualDisplay::Stop(p);
    }
    // The run left the main program's values as they were, damaged ones too.
    SettingsStore after(settings);
    EXPECT_EQ(after.ReadValue(SettingsKeyName, QStringLiteral("RingWidth")), QStringLiteral("7"));
    EXPECT_EQ(after.ReadValue(SettingsKeyName, QStringLiteral("EyepieceColour")), QStringLiteral("x"));
    EXPECT_TRUE(after.ReadValue(SettingsKeyName, QStringLiteral("TooltipPause")).isEmpty());
    EXPECT_FALSE(after.ValueExists(SettingsKeyName, QStringLiteral("ShowParallacticAngle")));
    EXPECT_EQ(after.ReadValue(SettingsKeyName, QStringLiteral("Version")), QStringLiteral("V3.00"));
}

}  // namespace

namespace {

FeatureFileRec Named(const char* name, const char* latitude, const char* longitude) {
    FeatureFileRec r;
    r.Name = name;
    r.Latitude.Sign = "S";
    r.Latitude.Degrees = latitude;
    r.Latitude.Minutes = "30";
    r.Latitude.Seconds = "0";
    r.Longitude.Sign = "W";
    r.Longitude.Degrees = longitude;
    r.Longitude.Minutes = "0";
    r.Longitude.Seconds = "36";
    r.Diameter = 12.5;
    r.Comment = "As the file has it";
    return r;
}

TEST_F(ClassicMainTest, FeaturesListShowsTheChosenSetsFileAndReadsItAtEveryActivation) {
    FeatureFileRec nubium = Named("Mare Nubium", "21", "16");
    nubium.Diameter = 714.5243;  // drawn to the tenth the column has room for
    ASSERT_EQ(WriteFeatureFile(appFolder, QStringLiteral("Mare"), {nubium}), QString());
    QPointer<TMain> m = StartClassic();
    ASSERT_TRUE(m && !m->Released());
    QPointer<TSkinForm> made = FindForm(QStringLiteral("FeaturesDB"));
    ASSERT_TRUE(made);
    WindowOpenArgs a;
    a.Index = 1;  // Craters, Mare, the set of Odd.DAT
    auto* w = dynamic_cast<TClassicFeaturesDB*>(OpenWindow(TWindowKind::FeaturesList, a));
    ASSERT_TRUE(w);
    ASSERT_EQ(w, made.data());  // the window made at start
    // Its list names each file once, also when displayed again.
    OpenWindow(TWindowKind::FeaturesList, a);
    EXPECT_EQ(w->cmbDataFiles->Items(), (QStringList{QStringLiteral("Craters"), QStringLiteral("Mare"), QString()}));
    EXPECT_EQ(w->cmbDataFiles->Text(), QStringLiteral("Mare"));
    ASSERT_EQ(w->List->EntryCount(), 1);
    // The grid's 11 texts: the comment where the main program has the type.
    const QStringList row = w->RowTexts(0);
    EXPECT_EQ(row, (QStringList{QStringLiteral("Mare Nubium"), QStringLiteral("21"), QStringLiteral("30"),
                                QStringLiteral("0"), QStringLiteral("S"), QStringLiteral("16"), QStringLiteral("0"),
                                QStringLiteral("36"), QStringLiteral("W"), QStringLiteral("714.5"),
                                QStringLiteral("As the file has it")}));
    // Every row is drawn with its place, its size and its comment.
    QStringList drawn;
    for (const RowTextRec& t : FeatureRowTexts(row, kFeatureGridColumns - 1, 0, false)) drawn << t.Text;
    EXPECT_TRUE(drawn.contains(QStringLiteral("As the file has it")));
    EXPECT_TRUE(drawn.contains(QStringLiteral("S")));

    // A changed file is read at the next activation; closing only hides.
    ASSERT_EQ(WriteFeatureFile(appFolder, QStringLiteral("Mare"),
                               {nubium, Named("Mare Cognitum", "10", "23")}),
              QString());
    w->FormActivate();
    EXPECT_EQ(w->List->EntryCount(), 2);
    w->Close();
    orbtest::FlushDeletes();
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->isVisible());
    EXPECT_FALSE(BoxShown(QStringLiteral("database")));
}

TEST_F(ClassicMainTest, RiseAndSetLeavesOutTheWholeMoonAndOpensTheListOnItsSet) {
    ASSERT_EQ(WriteFeatureFile(appFolder, QStringLiteral("Lunar 100"),
                               {Named("001 Moon", "0", "0"), Named("002 Earthshine", "0", "0"),
                                Named("003 Mare Crisium", "17", "59"), Named("004 Aristarchus", "23", "47")}),
              QString());
    QPointer<TMain> m = StartClassic();
    ASSERT_TRUE(m && !m->Released());
    WindowOpenArgs a;
    a.Index = 1;  // Craters, Lunar 100, Mare, ...
    auto* w = dynamic_cast<TFeatures*>(OpenWindow(TWindowKind::LunarFeatures, a));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->cmbDataFiles->Text(), QStringLiteral("Lunar 100"));
    ASSERT_EQ(w->List->EntryCount(), 2);
    EXPECT_EQ(w->RowTexts(0).value(rsName), QStringLiteral("003 Mare Crisium"));
    // Each feature's own place, south and west negative, decides its events:
    // two places give two different sunrises.
    EXPECT_NE(w->RowTexts(0).value(rsSunrise), w->RowTexts(1).value(rsSunrise));
    EXPECT_FALSE(w->RowTexts(0).value(rsSunrise).isEmpty());

    // The database icon: the features list on this window's set.
    w->icoDatabaseClick();
    auto* list = dynamic_cast<TFeaturesDB*>(OpenedWindow(TWindowKind::FeaturesList));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->cmbDataFiles->Text(), QStringLiteral("Lunar 100"));
    EXPECT_EQ(list->List->EntryCount(), 4);
}

TEST_F(ClassicMainTest, LabelSettingsHaveTwentyRowsAndWriteOnlyThose) {
    WriteSettings(orbtest::SecondRunSettings("North", "24", true) +
                  QStringLiteral("[HKEY_ORBEL_LINE]\nShowLabelU=False\nLabelColourV=777\nShowLabelB=True\n"));
    QPointer<TMain> m = StartClassic();
    ASSERT_TRUE(m && !m->Released());
    QPointer<TLabelSetup> w = CreateForm<TLabelSetup>();
    ASSERT_TRUE(w);
    w->Show();
    QCoreApplication::processEvents();
    for (int n = 0; n < LabelTypeCount; ++n) {
        EXPECT_EQ(w->chkColour[std::size_t(n)]->isVisible(), n < kClassicLabelRows) << n;
        EXPECT_EQ(w->lblColour[std::size_t(n)]->isVisible(), n < kClassicLabelRows) << n;
    }
    // Two columns of ten.
    EXPECT_EQ(w->chkColour[9]->x(), w->chkColour[0]->x());
    EXPECT_GT(w->chkColour[10]->x(), w->chkColour[9]->x());
    EXPECT_EQ(w->chkColour[10]->y(), w->chkColour[0]->y());
    EXPECT_EQ(w->chkColour[19]->y(), w->chkColour[9]->y());
    // Ticking every row ticks the twenty; closing writes "A" to "T" only.
    w->TickAllCheckboxes(false);
    w->Close();
    orbtest::FlushDeletes();
    const auto stored = [](const char* name) {
        return ProgramSettings().ReadValue(SettingsKeyName, QString::fromLatin1(name));
    };
    EXPECT_EQ(stored("ShowLabelB"), QStringLiteral("False"));
    EXPECT_EQ(stored("ShowLabelT"), QStringLiteral("False"));
    EXPECT_EQ(stored("ShowLabelU"), QStringLiteral("False"));
    EXPECT_EQ(stored("LabelColourV"), QStringLiteral("777"));
    EXPECT_TRUE(stored("ShowLabelV").isEmpty());
    EXPECT_TRUE(stored("LabelColourU").isEmpty());
}

// A report menu row whose list window finds its set's file damaged: the
// box saying so takes the menu's focus and the menu closes under it while
// the row's handler waits in the box; the menu is deleted only once that
// handler is done (a use after free under the address sanitizer otherwise),
// and the list shows the set's sound rows.
TEST_F(ClassicMainTest, ReportMenuRowWhoseListFindsItsFileDamagedClosesTheMenuUnderTheBox) {
    std::vector<std::uint8_t> bytes = EncodeFeatureRecords({Named("Plato", "51", "9"), Named("Tycho", "43", "11")});
    bytes.resize(bytes.size() - 10);  // Tycho cut short
    {
        QFile f(FeatureFilePath(appFolder, QStringLiteral("Craters")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), qsizetype(bytes.size()));
    }
    WriteSettings(orbtest::SecondRunSettings("North", "24", true));
    QPointer<TMain> m = StartClassic();
    ASSERT_TRUE(m && !m->Released());
    ConfigData.FeatureIdx = 0;  // Craters
    PlatformServices real;
    real.MessageBox = DefaultServices().MessageBox;
    const ScopedServices realBox(real);

    orbtest::Click(m->icoReports, Qt::LeftButton, QPoint(5, 5));
    QPointer<TSkinForm> menu = OpenedWindow(TWindowKind::ReportMenu);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(orbtest::WaitFor([&] { return QApplication::activeWindow() == menu.data(); }));
    TImage* row = static_cast<TReportMenu*>(menu.data())->Row(QStringLiteral("imgLunarFeatures"));
    ASSERT_TRUE(row && row->Visible());
    bool closedInLoop = false, aliveInLoop = false;
    QString boxText;
    const std::unique_ptr<QTimer> watch = orbtest::WhenModalShows([&](QWidget* modal) {
        modal->activateWindow();  // as the desktop gives a new box the focus
        QCoreApplication::processEvents();
        orbtest::FlushDeletes();
        aliveInLoop = !menu.isNull();
        closedInLoop = menu && menu->Released();
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        boxText = box->text();
        box->button(QMessageBox::Ok)->click();
    });

    orbtest::Click(row, Qt::LeftButton, row->rect().center());

    EXPECT_TRUE(boxText.contains(QLatin1String("damaged"))) << boxText.toStdString();
    EXPECT_TRUE(aliveInLoop) << "the menu was deleted while its row's event still ran";
    if (aliveInLoop) EXPECT_TRUE(closedInLoop) << "the menu stayed open under the box";
    EXPECT_EQ(HandlerDepth(), 0);
    EXPECT_TRUE(orbtest::WaitFor([&] { return menu.isNull(); })) << "the closed menu was never deleted";
    auto* list = dynamic_cast<TFeatures*>(OpenedWindow(TWindowKind::LunarFeatures));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->List->EntryCount(), 1);
    EXPECT_EQ(list->RowTexts(0).value(rsName), QStringLiteral("Plato"));
}

}  // namespace
