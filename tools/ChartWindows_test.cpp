// The month and day chart windows as a user meets them: opened from the
// report menu's openers beside a live main window, placed, redrawn by the
// month picker, printed to PDF files and saved as JPEG files.
#include "ToolWindows.h"
#include "fDailyView.h"
#include "fDateHandOver.h"
#include "fMainCommands.h"
#include "fMonthList.h"
#include "fMonthlyPhases.h"
#include "fMoonPos.h"
#include "fObservingAid.h"
#include "fPrint.h"
#include "fSunPos.h"
#include "fWindowOpeners.h"
#include "orb_dates_fixture.h"
#include "orb_main_window_fixture.h"
#include "orb_pdf.h"
#include "orb_qt_events.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace {

class ChartWindowsTest : public orbtest::MainWindowFixture {
protected:
    void SetUp() override {
        orbtest::MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        // The pictures these windows carry, beside the copied skin.
        const QString rt = orbtest::RuntimeFolder();
        orbtest::CopyTree(rt + QStringLiteral("/bitmaps/forms"), appFolder + QStringLiteral("/bitmaps/forms"));
        for (const char* f : {"DVSun.bmp", "DVNM.bmp", "DVWaxCres.bmp", "DVFQ.bmp", "DVWaxGib.bmp", "DVFM.bmp",
                              "DVWaneGib.bmp", "DVLQ.bmp", "DVWaneCres.bmp"})
            QFile::copy(rt + QStringLiteral("/bitmaps/") + QLatin1String(f),
                        appFolder + QStringLiteral("/bitmaps/") + QLatin1String(f));
        RegisterToolWindows();
        WriteSettings(orbtest::SecondRunSettings("North", "24", true) +
                      QStringLiteral("[HKEY_ORBEL_LINE]\nMain=100,50\n"));
        main = Start();
        ASSERT_TRUE(main && !main->Released());
    }
    void TearDown() override {
        ProgramPrinter().setOutputFormat(QPrinter::NativeFormat);
        ProgramPrinter().setOutputFileName(QString());
        orbtest::MainWindowFixture::TearDown();
    }

    // The print dialog confirmed with the printer writing a PDF file.
    std::unique_ptr<ScopedServices> PrintTo(const QString& pdf, int* dialogs, bool confirm = true) {
        PlatformServices s;
        s.PrintDialog = [=](QPrinter& printer) {
            ++*dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return confirm;
        };
        return std::make_unique<ScopedServices>(s);
    }

    ScopedWindowOpeners openers;
    QPointer<TMain> main;
};

TEST_F(ChartWindowsTest, MonthlyPhasesPlacedOnceSavedAsJpegAndRedrawnByTheMonthPicker) {
    QPointer<TMonthlyPhases> w = dynamic_cast<TMonthlyPhases*>(OpenWindow(TWindowKind::MonthlyPhases));
    ASSERT_TRUE(w);
    w->FormActivate();  // the offscreen platform activates no window
    ASSERT_FALSE(w->imgPhases->PictureEmpty());
    EXPECT_EQ(w->imgPhases->Picture().size(), QSize(466, 419));
    // Centred on the main window when first shown; an activation afterwards
    // leaves a window the user moved where it is.
    EXPECT_EQ(w->pos(), QPoint(100 + (800 - 510) / 2, 50 + (600 - 511) / 2));
    w->move(30, 40);
    w->FormActivate();
    EXPECT_EQ(w->pos(), QPoint(30, 40));
    // Asked again while open: the same window.
    EXPECT_EQ(OpenWindow(TWindowKind::MonthlyPhases), w.data());

    // Save: the dialog opens in the Pictures folder with the proposed name;
    // the whole picture is written as a JPEG under the name chosen.
    const QString file = tmp.filePath(QStringLiteral("phases"));  // no extension: none is added
    SaveDialogRequest asked;
    PlatformServices s;
    s.SaveDialog = [&](const SaveDialogRequest& r) {
        asked = r;
        return file;
    };
    {
        ScopedServices scope(s);
        orbtest::Click(w->icoSave, Qt::LeftButton, QPoint(5, 5));
    }
    EXPECT_EQ(asked.FileName, QStringLiteral("MoonPhases.jpg"));
    EXPECT_EQ(asked.InitialDir, PicturesFolder());
    EXPECT_FALSE(asked.InitialDir.startsWith(appFolder));
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage saved = reader.read();
    EXPECT_EQ(saved.size(), QSize(466, 419));
    // The spot beside the icon, whose hint offers the same, saves too.
    asked = SaveDialogRequest{};
    {
        ScopedServices scope(s);
        orbtest::Click(w->lblSave, Qt::LeftButton, QPoint(3, 6));
    }
    EXPECT_EQ(asked.FileName, QStringLiteral("MoonPhases.jpg"));

    // The month picker: another month redraws the open phases window.
    const QImage before = w->imgPhases->Picture();
    const int month = Observer.SelectedDate.Month;
    main->Commands->MonthLabelClick();
    ASSERT_TRUE(main->Commands->MonthList);
    main->Commands->MonthList->MonthsClick((month % 12) * kMonthRowHeight + 5);  // the next month
    QCoreApplication::processEvents();
    EXPECT_EQ(Observer.SelectedDate.Month, month % 12 + 1);
    EXPECT_NE(w->imgPhases->Picture(), before);
}

TEST_F(ChartWindowsTest, VisibilityChartTogglesRedrawsAndPrints) {
    QPointer<TLunarVisibility> w = dynamic_cast<TLunarVisibility*>(OpenWindow(TWindowKind::LunarVisibility));
    ASSERT_TRUE(w);
    w->FormActivate();
    EXPECT_TRUE(w->NightView);
    EXPECT_FALSE(w->ShowGrid);
    const QImage night = w->Image1->Picture();
    ASSERT_EQ(night.size(), QSize(600, 453));
    orbtest::Click(w->icoDayNight, Qt::LeftButton, QPoint(5, 5));
    EXPECT_FALSE(w->NightView);
    EXPECT_NE(w->Image1->Picture(), night);
    EXPECT_EQ(w->icoDayNight->Picture(), w->icoDay->Picture());
    orbtest::Click(w->icoGrid, Qt::LeftButton, QPoint(5, 5));
    EXPECT_TRUE(w->ShowGrid);
    EXPECT_EQ(w->icoGrid->Picture(), w->icoGridOn->Picture());

    // The month picker redraws the open chart.
    const QImage before = w->Image1->Picture();
    main->Commands->MonthLabelClick();
    main->Commands->MonthList->MonthsClick((Observer.SelectedDate.Month % 12) * kMonthRowHeight + 5);
    QCoreApplication::processEvents();
    EXPECT_NE(w->Image1->Picture(), before);

    // Print: cancelled, nothing; confirmed, one page of the month.
    int dialogs = 0;
    const QString pdf = tmp.filePath(QStringLiteral("visibility.pdf"));
    {
        auto scope = PrintTo(pdf, &dialogs, false);
        orbtest::Click(w->icoPrinter, Qt::LeftButton, QPoint(5, 5));
    }
    EXPECT_FALSE(QFile::exists(pdf));
    {
        auto scope = PrintTo(pdf, &dialogs);
        orbtest::Click(w->icoPrinter, Qt::LeftButton, QPoint(5, 5));
    }
    EXPECT_EQ(dialogs, 2);
    const QString text = orbtest::PdfText(pdf);
    const QString title = QStringLiteral("%1 %2")
                              .arg(locale.monthName(Observer.SelectedDate.Month, QLocale::LongFormat))
                              .arg(Observer.SelectedDate.Year);
    EXPECT_TRUE(text.contains(title)) << text.toStdString();
    EXPECT_EQ(orbtest::PdfInfo(pdf).Pages, 1);
}

TEST_F(ChartWindowsTest, DailyViewDrawsTogglesAndPrintsOnePage) {
    Observer.SelectedDate = orbtest::Date(2024, 3, 10, 12, 0);
    main->ShowSelectedMonth(Observer.SelectedDate);  // new moon that morning: its picture is "DVnm"
    QPointer<TDailyView> w = dynamic_cast<TDailyView*>(OpenWindow(TWindowKind::DailyView));
    ASSERT_TRUE(w);
    w->FormActivate();
    ASSERT_EQ(w->Track.size(), static_cast<std::size_t>(kDailySteps));
    ASSERT_FALSE(w->Image1->PictureEmpty());
    ASSERT_FALSE(w->Image3->PictureEmpty());
    // The horizon line and the table's second stripe.
    EXPECT_EQ(w->Image1->Picture().pixelColor(10, 230), QColor(255, 255, 0));
    EXPECT_EQ(w->Image3->Picture().pixelColor(3, 20), QColor(70, 70, 70));
    orbtest::Click(w->icoSun, Qt::LeftButton, QPoint(5, 5));
    EXPECT_FALSE(w->ShowSun);
    EXPECT_EQ(w->icoSun->Picture(), w->icoSunOff->Picture());

    int dialogs = 0;
    const QString pdf = tmp.filePath(QStringLiteral("daily.pdf"));
    {
        auto scope = PrintTo(pdf, &dialogs);
        orbtest::Click(w->icoPrinter, Qt::LeftButton, QPoint(5, 5));
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(orbtest::PdfInfo(pdf).Pages, 1);
    EXPECT_TRUE(orbtest::PdfText(pdf).contains(QStringLiteral("Daily View: 10 March 2024")));

    // Without its phase picture the command stops with the error report
    // before the page is begun.
    for (const char* f : {"DVNM.bmp", "DVWaxCres.bmp", "DVFQ.bmp", "DVWaxGib.bmp", "DVFM.bmp", "DVWaneGib.bmp",
                          "DVLQ.bmp", "DVWaneCres.bmp"})
        QFile::remove(appFolder + QStringLiteral("/bitmaps/") + QLatin1String(f));
    QFile::remove(pdf);
    boxes.clear();
    {
        auto scope = PrintTo(pdf, &dialogs);
        orbtest::Click(w->icoPrinter, Qt::LeftButton, QPoint(5, 5));
    }
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(BoxShown(QStringLiteral("DVnm.bmp"))) << (boxes.empty() ? std::string("no box") : boxes[0].Text.toStdString());
}

// Midnight passes while the daily view stays the active window: the page
// names the new day and gives its numbers. Reference (the fixture's place,
// 33 51 54 N 151 12 34 E, 600 m, on Greenwich time): the Moon at 12:00 UT,
// python3-ephem 4.1.4 Moon(observer).az and .alt (pressure 0, as in
// fDailyView_test.cpp): 17 July 2026 azimuth 287.29, altitude -10.97;
// 18 July 2026 azimuth 275.54, altitude -5.50 degrees.
TEST_F(ChartWindowsTest, DailyViewPrintsTheDayItNames) {
    ASSERT_TRUE(HandDateToMain(orbtest::Date(2026, 7, 17, 23, 59, 57)));
    QPointer<TDailyView> w = dynamic_cast<TDailyView*>(OpenWindow(TWindowKind::DailyView));
    ASSERT_TRUE(w);
    w->FormActivate();
    // The clock runs on past midnight; the window is not activated again.
    clockJD += 5.0 / 86400.0;
    main->Timer1Timer();
    ASSERT_EQ(Observer.SelectedDate.Day, 18);

    int dialogs = 0;
    const QString pdf = tmp.filePath(QStringLiteral("daily18.pdf"));
    {
        auto scope = PrintTo(pdf, &dialogs);
        orbtest::Click(w->icoPrinter, Qt::LeftButton, QPoint(5, 5));
    }
    ASSERT_EQ(dialogs, 1);
    EXPECT_TRUE(orbtest::PdfText(pdf).contains(QStringLiteral("Daily View: 18 July 2026")));
    // The page as laid out: the Moon table's row of 12:00 (its first) with
    // the azimuth and altitude at noon.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(orbtest::kLongWaitMs));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression row(QStringLiteral("12:00:00\\s+(-?[0-9]+\\.[0-9]+)\u00B0\\s+(-?[0-9]+\\.[0-9]+)\u00B0"));
    const QRegularExpressionMatch m = row.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    const double tolDeg = 0.1;
    EXPECT_NEAR(m.captured(1).toDouble(), 275.54, tolDeg) << "the Moon's azimuth at 12:00 on 18 July";
    EXPECT_NEAR(m.captured(2).toDouble(), -5.50, tolDeg) << "the Moon's altitude at 12:00 on 18 July";
}

// The daily view follows the main window's date without being activated:
// a day clicked in the calendar, a month picked, a date handed over by a
// list. Each time it names, draws and prints the new day. Reference as
// above: the Moon at 12:00 UT at the fixture's place, 17 July 2026 azimuth
// 287.29, altitude -10.97; 18 July 2026 azimuth 275.54, altitude -5.50
// degrees (python3-ephem 4.1.4).
TEST_F(ChartWindowsTest, DailyViewFollowsTheMainWindowsDate) {
    ASSERT_TRUE(HandDateToMain(orbtest::Date(2026, 7, 17, 12, 0)));
    QPointer<TDailyView> w = dynamic_cast<TDailyView*>(OpenWindow(TWindowKind::DailyView));
    ASSERT_TRUE(w);
    w->FormActivate();
    const double tolDeg = 0.1;
    EXPECT_EQ(w->lblDate->Caption(), QStringLiteral("17 July 2026"));
    EXPECT_TRUE(w->lblDate->Visible());
    ASSERT_EQ(w->Track.size(), static_cast<std::size_t>(kDailySteps));
    EXPECT_NEAR(w->Track[720].MoonAzimuth, 287.29, tolDeg);
    EXPECT_NEAR(w->Track[720].MoonAltitude, -10.97, tolDeg);

    int dialogs = 0;
    int pages = 0;
    // Prints the window and gives the page's text as laid out.
    const auto print = [&] {
        const QString pdf = tmp.filePath(QStringLiteral("daily%1.pdf").arg(++pages));
        {
            auto scope = PrintTo(pdf, &dialogs);
            orbtest::Click(w->icoPrinter, Qt::LeftButton, QPoint(5, 5));
        }
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(orbtest::kLongWaitMs));
        return QString::fromUtf8(p.readAllStandardOutput());
    };

    // A day clicked in the calendar.
    QImage before = w->Image1->Picture();
    int cell = -1;
    for (int i = 0; i < main->DateLabels.size() && cell < 0; ++i)
        if (main->DateLabels[i]->Caption() == QStringLiteral("18")) cell = i;
    ASSERT_GE(cell, 0);
    orbtest::Click(main->DateLabels[cell], Qt::LeftButton, QPoint(3, 3));
    ASSERT_EQ(Observer.SelectedDate.Day, 18);
    EXPECT_EQ(w->lblDate->Caption(), QStringLiteral("18 July 2026"));
    EXPECT_EQ(w->ShownDay.Day, 18);
    EXPECT_NEAR(w->Track[720].MoonAzimuth, 275.54, tolDeg);
    EXPECT_NEAR(w->Track[720].MoonAltitude, -5.50, tolDeg);
    EXPECT_NE(w->Image1->Picture(), before);
    QString page = print();
    EXPECT_TRUE(page.contains(QStringLiteral("Daily View: 18 July 2026"))) << page.toStdString();
    const QRegularExpression row(QStringLiteral("12:00:00\\s+(-?[0-9]+\\.[0-9]+)\u00B0\\s+(-?[0-9]+\\.[0-9]+)\u00B0"));
    const QRegularExpressionMatch m = row.match(page);
    ASSERT_TRUE(m.hasMatch()) << page.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), 275.54, tolDeg) << "the printed Moon azimuth at 12:00 on 18 July";
    EXPECT_NEAR(m.captured(2).toDouble(), -5.50, tolDeg) << "the printed Moon altitude at 12:00 on 18 July";

    // Another month from the month picker.
    before = w->Image1->Picture();
    main->Commands->MonthLabelClick();
    ASSERT_TRUE(main->Commands->MonthList);
    main->Commands->MonthList->MonthsClick(7 * kMonthRowHeight + 5);  // August
    QCoreApplication::processEvents();
    ASSERT_EQ(Observer.SelectedDate.Month, 8);
    EXPECT_EQ(w->lblDate->Caption(), QStringLiteral("18 August 2026"));
    EXPECT_NE(w->Image1->Picture(), before);
    page = print();
    EXPECT_TRUE(page.contains(QStringLiteral("Daily View: 18 August 2026"))) << page.toStdString();

    // A date handed over by a list window.
    before = w->Image1->Picture();
    ASSERT_TRUE(HandDateToMain(orbtest::Date(2024, 3, 10, 21, 5)));
    EXPECT_EQ(w->lblDate->Caption(), QStringLiteral("10 March 2024"));
    EXPECT_EQ(w->ShownDay.Year, 2024);
    EXPECT_NE(w->Image1->Picture(), before);
    page = print();
    EXPECT_TRUE(page.contains(QStringLiteral("Daily View: 10 March 2024"))) << page.toStdString();
    EXPECT_EQ(dialogs, 3);

    // The main window shown again on the same day leaves the drawing alone.
    const DailySampleRec* samples = w->Track.data();
    main->ShowSelectedMonth(Observer.SelectedDate);
    EXPECT_EQ(w->Track.data(), samples) << "the same day drawn again";
}

TEST_F(ChartWindowsTest, RiseAndSetPositionsShowTheDayGivenAndOpenTheLinksPage) {
    orbtest::SavedObserver keep;
    Observer.ObserverLatitude = 51.5074 * std::numbers::pi / 180.0;
    Observer.ObserverLongitude = 0.1278 * std::numbers::pi / 180.0;
    Observer.TZMinutes = 0;
    Observer.DSTMinutes = 0;
    WindowOpenArgs a;
    a.Date = orbtest::Date(2024, 3, 10);
    QPointer<TSunPos> sun = dynamic_cast<TSunPos*>(OpenWindow(TWindowKind::SunPositions, a));
    ASSERT_TRUE(sun);
    EXPECT_EQ(sun->lblSunrise->Caption(), QString::fromStdString(sun->Positions.Times.Rise.str()));
    EXPECT_TRUE(sun->lblAzimuthRise->Caption().startsWith(QStringLiteral("95."))) << sun->lblAzimuthRise->Caption().toStdString();
    EXPECT_EQ(sun->lblCivTwilightEnd->Caption(), QString::fromStdString(sun->Positions.Civil.Set.str()));
    orbtest::Click(sun->icoLinks, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(urls, QStringList{kLandscapePhotographyPage});

    QPointer<TMoonPos> moon = dynamic_cast<TMoonPos*>(OpenWindow(TWindowKind::MoonPositions, a));
    ASSERT_TRUE(moon);
    EXPECT_NE(static_cast<TSkinForm*>(moon.data()), static_cast<TSkinForm*>(sun.data()));
    EXPECT_TRUE(moon->lblAzimuthSet->Caption().startsWith(QStringLiteral("264."))) << moon->lblAzimuthSet->Caption().toStdString();
    EXPECT_FALSE(moon->Image2->Visible());
    orbtest::Click(moon->lblExit, Qt::LeftButton, QPoint(5, 5));
    orbtest::FlushDeletes();
    EXPECT_FALSE(moon);
}

}  // namespace
