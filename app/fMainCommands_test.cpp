// The main window's commands on a started main window: day and phase
// clicks, year typing, the time editor, the month picker and the optics.
#include "fMainCommands.h"
#include "fWindowOpeners.h"
#include "fMain.h"
#include "fConfiguration.h"
#include "fMonthList.h"

#include "orb_program_state.h"
#include "orb_qt_events.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

QString RuntimeDir() { return QString::fromStdString(orbtest::RuntimeDir()); }

void CopyDir(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& fi : QDir(from).entryInfoList(QDir::Files)) QFile::copy(fi.filePath(), to + "/" + fi.fileName());
}

class MainCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(RuntimeDir() + QStringLiteral("/interface/MainInterface.jpg")))
            GTEST_FAIL() << "skin missing in " << RuntimeDir().toStdString();
        ASSERT_TRUE(tmp.isValid());
        ProgramSettings().SetFilePath(tmp.filePath(QStringLiteral("settings.ini")));
        QFile f(tmp.filePath(QStringLiteral("settings.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A second run: Greenwich, GMT, facts off, the flat Moon picture.
        f.write("[HKEY_ORBEL_LINE]\nVersion=V3.00\nLatDeg=51\nLatMin=30\nLatSec=0\nLatDir=North\nLongDeg=0\n"
                "LongMin=0\nLongSec=0\nLongDir=West\nTimeZone=24\nDaylightSavings=False\nDisableFactinos=True\n"
                "OpticalSetup=0\nDayOrder=1\nUseOpenGL=False\nLocation=Home Location\n"
                "[Software\\Hollowmere\\User\\Home Location]\nLatitude=000000 North\n");
        f.close();
        ProgramSettings().Reload();
        PlatformServices s;
        s.MessageBox = [this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return static_cast<int>(mrOk);
        };
        s.OpenUrl = [](const QString&) {};
        s.ScreenSize = [] { return QSize(1024, 768); };
        s.ScreenArea = [](const QPoint&) { return QRect(0, 0, 1024, 768); };
        s.ScreenPixelsPerInch = [] { return 96.0; };
        s.Randomize = [] {};
        s.Random = [] { return 0.25; };
        s.Locale = [] { return QLocale(QLocale::English, QLocale::UnitedKingdom); };
        services = std::make_unique<ScopedServices>(s);
        // The eclipse icon shows only where the details window can open.
        RegisterWindowOpener(TWindowKind::EclipseDetails, [](const WindowOpenArgs&) { return static_cast<TSkinForm*>(nullptr); });
        const QString app = tmp.filePath(QStringLiteral("app"));
        CopyDir(RuntimeDir() + "/interface", app + "/interface");
        CopyDir(RuntimeDir() + "/icons", app + "/icons");
        CopyDir(RuntimeDir() + "/interface/forms/Main", app + "/interface/forms/Main");
        CopyDir(RuntimeDir() + "/bitmaps/forms/Main", app + "/bitmaps/forms/Main");
        QDir().mkpath(app + "/Data");
        QDir().mkpath(app + "/bitmaps");
        for (const char* t : {"/bitmaps/MoonTexture.jpg", "/bitmaps/MoonTextureMirror.jpg"})
            QFile::copy(RuntimeDir() + t, app + t);
        QFile::copy(RuntimeDir() + "/Data/FeaturesData.dat", app + "/Data/FeaturesData.dat");
        appFolder = app;

        MainContext ctx;
        ctx.Clock = [this] { return ClockFromUtcJD(clockJD, 0); };
        ctx.SplashWaitMs = 0;
        ctx.FactBoxModal = false;
        ctx.AppFolder = appFolder;
        ctx.TrayAvailable = [] { return false; };
        main = CreateForm<TMain>(ctx);
        SetMainForm(main);
        main->Show();
        QCoreApplication::processEvents();
        if (main && !main->Released()) main->FormActivate();
        ASSERT_TRUE(main && !main->Released());
        ASSERT_TRUE(main->Commands);
        cmd = main->Commands.get();
        main->ShowSelectedMonth(Observer.SelectedDate);
    }

    void TearDown() override {
        cmd = nullptr;
        DestroyAllForms();
        SetMainForm(nullptr);
        QCoreApplication::processEvents();
        services.reset();
    }

    bool BoxShown(const QString& caption) const {
        for (const auto& b : boxes)
            if (b.Caption == caption) return true;
        return false;
    }

    orbtest::ScopedProgramState state;
    orbtest::ScopedHome home;
    QTemporaryDir tmp;
    QString appFolder;
    std::unique_ptr<ScopedServices> services;
    std::vector<MessageBoxRequest> boxes;
    double clockJD = 2460235.0;  // 2023-10-17 12:00 UT
    QPointer<TMain> main;
    TMainCommands* cmd = nullptr;
};

TEST_F(MainCommandsTest, MonthShownWithDayOrderPhasesAndEclipse) {
    // October 2023 from Monday: the 1st (a Sunday) in cell 6.
    EXPECT_EQ(main->DateLabels[6]->Caption(), QStringLiteral("1"));
    EXPECT_EQ(main->DateLabels[36]->Caption(), QStringLiteral("31"));
    EXPECT_EQ(main->lblSelectedmonth->Caption(), QStringLiteral("October"));
    EXPECT_EQ(main->lblSelectedYear->Caption(), QStringLiteral("2023"));
    EXPECT_TRUE(main->icoEclipse->Visible());  // 28 October 2023, partial
    EXPECT_TRUE(main->lblPhase[3]->Visible());
    EXPECT_FALSE(main->lblPhase[4]->Visible());
    const TDateLabel* cell = main->DateLabels[6 + 17 - 1];
    EXPECT_EQ(main->imgCurrDate->Left(), cell->Left() - 1);
    EXPECT_EQ(main->imgCurrDate->Top(), cell->Top() - 3);
    EXPECT_FALSE(main->imgCurrDate->PictureEmpty());
    EXPECT_TRUE(main->imgCurrDate->Visible());
    for (TLabel* v : cmd->lblMoonValue) EXPECT_FALSE(v->Caption().isEmpty());
    EXPECT_EQ(cmd->lblSunRise->Caption().size(), 5);
}

TEST_F(MainCommandsTest, DayClicksSelectAndBlankCellsDoNothing) {
    main->DateLabels[6 + 3 - 1]->OnClick();
    EXPECT_EQ(Observer.SelectedDate.Day, 3);
    EXPECT_EQ(main->imgCurrDate->Left(), main->DateLabels[8]->Left() - 1);
    main->DateLabels[0]->OnClick();  // blank before the 1st
    EXPECT_EQ(Observer.SelectedDate.Day, 3);
    main->DateLabels[41]->OnClick();
    EXPECT_EQ(Observer.SelectedDate.Day, 3);
}

TEST_F(MainCommandsTest, PhasePictureAndTextGiveTheSameDate) {
    main->imgPhase[2]->OnClick();
    const DateTimeRec byPicture = Observer.SelectedDate;
    const double offsetByPicture = main->State.TimeOffset;
    main->DateLabels[6]->OnClick();
    main->State.TimeOffset = 0;
    main->lblPhase[2]->OnClick();
    EXPECT_EQ(Observer.SelectedDate.Day, byPicture.Day);
    EXPECT_DOUBLE_EQ(main->State.TimeOffset, offsetByPicture);
    EXPECT_EQ(Observer.SelectedDate.Day, 22);  // first quarter, 22 October 2023
    const DateTimeRec shown = DateFromJulianDay(Observer.SelectedDate.JD + main->State.TimeOffset);
    EXPECT_EQ(shown.Hour, 3);
}

// Tool windows hand a date to the main window through Main: the day and the
// time of the text are selected and the month is redrawn at once.
TEST_F(MainCommandsTest, PhaseTextHandedToMainSelectsItsDayAndTime) {
    ASSERT_EQ(Main, main.data());
    Main->SelectMajorPhaseDate(QStringLiteral("20:24  28 Full Moon"));
    EXPECT_EQ(Observer.SelectedDate.Day, 28);
    EXPECT_EQ(Observer.SelectedDate.Month, 10);
    // The clock stands at 12:00 UT (zone 0): 8 h 24 min later.
    EXPECT_NEAR(main->State.TimeOffset * 1440, 8 * 60 + 24, 1e-9);
    const TDateLabel* cell = main->DateLabels[6 + 28 - 1];
    EXPECT_EQ(main->imgCurrDate->Left(), cell->Left() - 1);
    EXPECT_EQ(main->imgCurrDate->Top(), cell->Top() - 3);
    // A text without the layout changes nothing.
    Main->SelectMajorPhaseDate(QStringLiteral("Full Moon"));
    EXPECT_EQ(Observer.SelectedDate.Day, 28);
    EXPECT_NEAR(main->State.TimeOffset * 1440, 8 * 60 + 24, 1e-9);
    // The typed year is taken through Main as well.
    main->lblSelectedYear->OnClick();
    for (int i = 0; i < 4; ++i) cmd->FormKeyPress(QChar(8));
    for (char c : std::string("2031")) cmd->FormKeyPress(QChar(c));
    Main->AcceptYear();
    EXPECT_EQ(Observer.SelectedDate.Year, 2031);
    EXPECT_FALSE(cmd->Edit.YearTyping());
    // And the typed time of the open time editor.
    main->icoClock->OnClick();
    cmd->txtHour->SetText(QStringLiteral("06"));
    cmd->txtMinute->SetText(QStringLiteral("00"));
    cmd->txtSecond->SetText(QStringLiteral("00"));
    Main->ResetTime();
    EXPECT_FALSE(cmd->txtHour->Visible());
    EXPECT_TRUE(main->Timer1.Enabled());
    EXPECT_NEAR(main->State.TimeOffset * 1440, -6 * 60, 1e-6);
}

TEST_F(MainCommandsTest, TypingAYear) {
    Observer.SelectedDate.Day = 17;
    main->lblSelectedYear->OnClick();
    EXPECT_TRUE(cmd->Edit.YearTyping());
    EXPECT_TRUE(cmd->imgYearButton->Visible());
    EXPECT_TRUE(main->CursorTimer.Enabled());
    for (int i = 0; i < 4; ++i) cmd->FormKeyPress(QChar(8));
    for (char c : std::string("19991")) cmd->FormKeyPress(QChar(c));  // the fifth digit is ignored
    EXPECT_EQ(main->lblSelectedYear->Caption(), QStringLiteral("1999"));
    cmd->FormKeyPress(QChar(13));
    EXPECT_EQ(Observer.SelectedDate.Year, 1999);
    EXPECT_FALSE(cmd->Edit.YearTyping());
    EXPECT_FALSE(cmd->imgYearButton->Visible());
    EXPECT_FALSE(main->CursorTimer.Enabled());
    EXPECT_EQ(main->lblSelectedYear->Caption(), QStringLiteral("1999"));
    // Further digits do not reach the year.
    EXPECT_FALSE(cmd->FormKeyPress(QChar('5')));
    EXPECT_EQ(main->lblSelectedYear->Caption(), QStringLiteral("1999"));
}

TEST_F(MainCommandsTest, YearZeroIsRefused) {
    main->lblSelectedYear->OnClick();
    for (int i = 0; i < 4; ++i) cmd->FormKeyPress(QChar(8));
    cmd->FormKeyPress(QChar('0'));
    cmd->FormKeyPress(QChar(13));
    EXPECT_TRUE(BoxShown(QStringLiteral("Orbelline Pro: Invalid Year")));
    EXPECT_EQ(Observer.SelectedDate.Year, 2023);
    EXPECT_EQ(main->lblSelectedYear->Caption(), QStringLiteral("2023"));
}

TEST_F(MainCommandsTest, TimeEditorChecksEveryFieldAndTheTimeButtonsHotArea) {
    main->icoClock->OnClick();
    EXPECT_FALSE(main->Timer1.Enabled());
    EXPECT_TRUE(cmd->txtHour->Visible());
    EXPECT_EQ(cmd->txtHour->Text().size(), 2);
    // Year typing is not started while the editor is open.
    main->lblSelectedYear->OnClick();
    EXPECT_FALSE(cmd->Edit.YearTyping());
    // An invalid minute: Enter in the hour takes nothing and says why once;
    // the boxes keep what was typed.
    cmd->txtHour->SetText(QStringLiteral("23"));
    cmd->txtMinute->SetText(QStringLiteral("99"));
    cmd->txtSecond->SetText(QStringLiteral("00"));
    boxes.clear();
    QChar enter(13);
    cmd->txtHour->OnKeyPress(enter);
    EXPECT_TRUE(cmd->txtHour->Visible());
    EXPECT_FALSE(main->Timer1.Enabled());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("Minutes must be between 0 and 59!"));
    EXPECT_EQ(boxes[0].Caption, QStringLiteral("Orbelline Pro Warning: Invalid Minutes"));
    EXPECT_EQ(cmd->txtMinute->Text(), QStringLiteral("99"));
    // Hour 24 with Enter: the hours' message, the 24 stays.
    cmd->txtHour->SetText(QStringLiteral("24"));
    cmd->txtMinute->SetText(QStringLiteral("00"));
    boxes.clear();
    enter = QChar(13);
    cmd->txtHour->OnKeyPress(enter);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("Hours must be between 0 and 23!"));
    EXPECT_EQ(cmd->txtHour->Text(), QStringLiteral("24"));
    EXPECT_TRUE(cmd->txtHour->Visible());
    cmd->txtHour->SetText(QStringLiteral("23"));
    // Outside the hot area: nothing.
    cmd->TimeButtonMouseUp(60, 10);
    EXPECT_TRUE(cmd->txtHour->Visible());
    // Valid: the shown time becomes 23:59:30, the editor closes.
    cmd->txtMinute->SetText(QStringLiteral("59"));
    cmd->txtSecond->SetText(QStringLiteral("30"));
    enter = QChar(13);
    cmd->txtSecond->OnKeyPress(enter);
    EXPECT_FALSE(cmd->txtHour->Visible());
    EXPECT_TRUE(main->Timer1.Enabled());
    EXPECT_NEAR(main->State.TimeOffset * 86400, (23 * 3600 + 59 * 60 + 30) - 12 * 3600, 1e-6);
    // The time button's hot area goes back to the clock.
    main->icoClock->OnClick();
    cmd->TimeButtonMouseUp(130, 10);
    EXPECT_EQ(main->State.TimeOffset, 0.0);
    EXPECT_FALSE(cmd->txtHour->Visible());
    EXPECT_TRUE(main->Timer1.Enabled());
}

TEST_F(MainCommandsTest, MonthLabelAcceptsTheYearThenPicksAMonth) {
    main->lblSelectedYear->OnClick();
    for (int i = 0; i < 4; ++i) cmd->FormKeyPress(QChar(8));
    for (char c : std::string("2024")) cmd->FormKeyPress(QChar(c));
    main->lblSelectedmonth->OnClick();
    EXPECT_EQ(Observer.SelectedDate.Year, 2024);
    ASSERT_TRUE(cmd->MonthList);
    cmd->MonthList->MonthsClick(1 * kMonthRowHeight + 5);  // February
    QCoreApplication::processEvents();
    EXPECT_EQ(Observer.SelectedDate.Month, 2);
    EXPECT_EQ(main->lblSelectedmonth->Caption(), QStringLiteral("February"));
    EXPECT_TRUE(main->State.MonthChanged);

    // Escape closes the picker without a choice.
    main->lblSelectedmonth->OnClick();
    ASSERT_TRUE(cmd->MonthList);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(cmd->MonthList.data(), &escape);
    EXPECT_TRUE(orbtest::WaitFor([&] { return !cmd->MonthList; }));
    EXPECT_EQ(Observer.SelectedDate.Month, 2);
}

TEST_F(MainCommandsTest, OpticsIconCyclesAndDrawsTheFlatPicture) {
    const int start = main->OpticsState;
    main->icoOptics->OnClick();
    EXPECT_EQ(main->OpticsState, (start + 1) % 4);
    EXPECT_EQ(cmd->View.State, main->OpticsState);
    EXPECT_FALSE(main->imgMoon->PictureEmpty());
    EXPECT_EQ(main->imgMoon->Picture().size(), QSize(250, 250));
}

// The configuration icon: the window opens modally; OK with new choices; the
// main window then shows them: zone and place, weekday order, the hint pause
// and the Moon as a globe or as the flat picture, at the optics in use.
TEST_F(MainCommandsTest, ConfigurationChoicesReachTheMainWindow) {
    // The live tick is driven by hand here: a real tick inside the modal loop
    // would recompute the Moon for the new zone and redraw it.
    main->Timer1.SetEnabled(false);
    main->Timer1Timer();  // the clock stands: every drawing is of the same instant
    const QImage flat = main->imgMoon->Picture();
    ASSERT_FALSE(flat.isNull());
    const int optics = main->OpticsState;
    // Runs inside the modal loop: takes the choices and presses OK.
    auto pressOk = [this](std::function<void(TConfiguration&)> choose) {
        QTimer::singleShot(0, main, [choose] {
            for (TSkinForm* f : OpenForms())
                if (auto* c = dynamic_cast<TConfiguration*>(f)) {
                    c->FormActivate();
                    choose(*c);
                    c->lblExitClick();
                    if (!c->Released()) c->Close();  // never leave the loop waiting
                    return;
                }
        });
        main->icoConfig->OnClick();
    };
    pressOk([](TConfiguration& c) {
        c.chkOpenGL->SetChecked(true);
        c.cmbDayOrder->SetItemIndex(0);    // Sunday first
        c.cmbTimeZone->SetItemIndex(35);   // GMT + 05:30
        c.chkDaylightSavings->SetChecked(true);
        c.txtTooltipPause->SetText(QStringLiteral("2"));
    });
    EXPECT_TRUE(boxes.empty()) << boxes.front().Text.toStdString();
    EXPECT_TRUE(ConfigData.UseOpenGL);
    EXPECT_EQ(Observer.TZMinutes, 330);
    EXPECT_EQ(Observer.DSTMinutes, 60);
    EXPECT_EQ(HintPause(), 2000);
    EXPECT_EQ(main->DayLabels[0]->Caption(), QStringLiteral("Sun"));
    EXPECT_EQ(main->DateLabels[0]->Caption(), QStringLiteral("1"));  // 1 October 2023, a Sunday
    EXPECT_EQ(main->OpticsState, optics);
    const QImage globe = main->imgMoon->Picture();
    EXPECT_EQ(globe.size(), QSize(250, 250));
    EXPECT_NE(globe, flat) << "the globe was not drawn";
    // Back to the flat picture: the very picture of before.
    pressOk([](TConfiguration& c) { c.chkOpenGL->SetChecked(false); });
    EXPECT_FALSE(ConfigData.UseOpenGL);
    EXPECT_EQ(main->OpticsState, optics);
    EXPECT_EQ(main->imgMoon->Picture(), flat) << "the flat picture did not come back";
}

TEST_F(MainCommandsTest, GlobeShowsTheCrescentAfterOpticsClicksAtAStandingClock) {
    main->Timer1Timer();  // the Moon of 17 October 2023 12:00 UT: a 7.7 % waxing crescent
    ConfigData.UseOpenGL = true;
    for (int i = 0; i < 4; ++i) main->icoOptics->OnClick();  // back to binoculars, no tick between
    const QImage pic = main->imgMoon->Picture();
    ASSERT_EQ(pic.size(), QSize(250, 250));
    int left = 0, right = 0;
    for (int dx = 92; dx <= 104; ++dx) {  // the limbs, where a thin crescent lies
        left += qGray(pic.pixel(125 - dx, 125));
        right += qGray(pic.pixel(125 + dx, 125));
    }
    EXPECT_LT(left * 2, right) << "left " << left << " right " << right;
    // A crescent, not a disc lit from the viewer: the disc is mostly dark.
    long sum = 0, n = 0;
    for (int y = 20; y < 230; ++y)
        for (int x = 20; x < 230; ++x)
            if ((x - 125) * (x - 125) + (y - 125) * (y - 125) < 100 * 100) sum += qGray(pic.pixel(x, y)), ++n;
    EXPECT_LT(sum / n, 40) << "mean grey of the disc";
    ConfigData.UseOpenGL = false;
}

}  // namespace

namespace {

// A key as the platform delivers it: to the window's focus widget (the
// window itself when none has the focus), through the application's filters.
void TypeKey(QWidget* window, int key, const QString& text) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void TypeDigits(QWidget* window, const std::string& digits) {
    for (char c : digits) TypeKey(window, Qt::Key_0 + (c - '0'), QString(QChar(c)));
}

}  // namespace

// Keys go where the user sees the caret: once the time editor has been
// closed, another window has come and gone and the year is typed, the
// hidden time boxes take none of the keys, and Enter takes the year without
// touching the shown time.
TEST_F(MainCommandsTest, KeysNeverReachTheHiddenTimeEditor) {
    main->activateWindow();
    QCoreApplication::processEvents();
    main->icoClock->OnClick();
    QCoreApplication::processEvents();
    TypeKey(main, Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_FALSE(cmd->txtHour->Visible());
    for (QWidget* hidden : {static_cast<QWidget*>(cmd->txtHour), static_cast<QWidget*>(cmd->txtMinute),
                            static_cast<QWidget*>(cmd->txtSecond)})
        EXPECT_NE(main->focusWidget(), hidden);
    const double offset = main->State.TimeOffset;
    main->lblSelectedmonth->OnClick();  // the month picker comes and goes
    QCoreApplication::processEvents();
    ASSERT_TRUE(cmd->MonthList);
    cmd->MonthList->MonthsClick(1 * kMonthRowHeight + 5);
    QCoreApplication::processEvents();
    main->activateWindow();
    QCoreApplication::processEvents();
    main->lblSelectedYear->OnClick();
    for (int i = 0; i < 4; ++i) TypeKey(main, Qt::Key_Backspace, QStringLiteral("\b"));
    TypeDigits(main, "2030");
    EXPECT_EQ(main->lblSelectedYear->Caption(), QStringLiteral("2030"));
    TypeKey(main, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Observer.SelectedDate.Year, 2030);
    EXPECT_EQ(Observer.SelectedDate.Month, 2);
    EXPECT_EQ(main->State.TimeOffset, offset);
    EXPECT_TRUE(main->Timer1.Enabled());
    // Digits and Enter after the year was taken change neither year nor time.
    TypeDigits(main, "12");
    TypeKey(main, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Observer.SelectedDate.Year, 2030);
    EXPECT_EQ(main->State.TimeOffset, offset);
}

namespace {

// Brightness of the globe's two limbs at the picture's middle row, where a
// thin crescent lies.
std::pair<int, int> LimbBrightness(const QImage& pic) {
    int left = 0, right = 0;
    for (int dx = 92; dx <= 104; ++dx) {
        left += qGray(pic.pixel(125 - dx, 125));
        right += qGray(pic.pixel(125 + dx, 125));
    }
    return {left, right};
}

}  // namespace

// The shown instant set back by hours: the Moon is drawn again at the next
// tick, and lit on the side of the waxing Moon, not judged against the
// drawing of hours later. A jump of a minute redraws too; the running clock
// alone does not within seconds.
TEST_F(MainCommandsTest, JumpOfTheShownTimeRedrawsTheMoonLitOnItsSide) {
    ConfigData.UseOpenGL = true;
    main->Timer1.SetEnabled(false);  // ticks by hand
    main->Timer1Timer();             // 17 October 2023 12:00 UT: a waxing crescent
    auto [left, right] = LimbBrightness(main->imgMoon->Picture());
    ASSERT_LT(left * 2, right) << "left " << left << " right " << right;
    auto typeTime = [this](const char* h, const char* m, const char* s) {
        main->icoClock->OnClick();
        cmd->txtHour->SetText(QString::fromLatin1(h));
        cmd->txtMinute->SetText(QString::fromLatin1(m));
        cmd->txtSecond->SetText(QString::fromLatin1(s));
        main->ResetTime();
        main->Timer1.SetEnabled(false);
    };
    const struct { const char* name; const char* h; const char* m; } jumps[] = {
        {"ten hours back", "02", "00"},
        {"one minute on", "02", "01"},
        {"back to the afternoon", "15", "00"},
    };
    for (const auto& j : jumps) {
        SCOPED_TRACE(j.name);
        clockJD += 1.0 / 86400;
        main->Timer1Timer();  // no jump: the clock ran on by a second
        const int draws = main->MoonPictureDraws;
        typeTime(j.h, j.m, "00");
        clockJD += 1.0 / 86400;
        main->Timer1Timer();
        EXPECT_EQ(main->MoonPictureDraws, draws + 1) << "not drawn at once after the jump";
        std::tie(left, right) = LimbBrightness(main->imgMoon->Picture());
        EXPECT_LT(left * 2, right) << "left " << left << " right " << right;
        clockJD += 1.0 / 86400;
        main->Timer1Timer();
        EXPECT_EQ(main->MoonPictureDraws, draws + 1) << "drawn again without a jump";
    }
    ConfigData.UseOpenGL = false;
}

// The printer icon clicked while the month picker is open: the picker closes
// as the print dialog takes the focus, and the dialog, not the picker's,
// stays until it is answered.
TEST_F(MainCommandsTest, PrintDialogOutlivesTheMonthPickerItsShowingCloses) {
    main->activateWindow();
    QCoreApplication::processEvents();
    main->lblSelectedmonth->OnClick();
    QCoreApplication::processEvents();
    ASSERT_TRUE(cmd->MonthList);
    cmd->MonthList->activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), cmd->MonthList.data());
    bool dialogSeen = false, dialogAliveAfterPickerClosed = false;
    // Looks for the dialog from inside its own loop, however long it takes
    // to come up.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        watch.stop();
        dialogSeen = true;
        QPointer<QWidget> alive(dialog);
        dialog->activateWindow();  // as the desktop gives a new dialog the focus
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogAliveAfterPickerClosed = alive && !cmd->MonthList;
        if (alive) dialog->close();
    });
    watch.start();
    main->icoPrinter->OnClick();
    watch.stop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(dialogAliveAfterPickerClosed);
}
