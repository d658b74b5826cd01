// The young crescent, similar illumination and libration diagram windows
// with a live main window: their doors, lists, refusals, hand-over to the
// main window, printouts (PDF read back) and the chart's picture.
#include "ToolWindows.h"
#include "fCrescentMoon.h"
#include "fDateHandOver.h"
#include "fLibrationDiagram.h"
#include "fListWindow.h"
#include "fPrint.h"
#include "fSimilarIllumination.h"
#include "orb_dates_fixture.h"
#include "orb_main_window_fixture.h"
#include "orb_pdf.h"
#include "orb_qt_events.h"

#include <QImageReader>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Texts from the search models are std::string, while the window boxes and grids hold QString; the
// bytes are read as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The fixture's clock: 15 March 2026, 20:30 UT; GMT, no summer time; the
// computer's zone is UTC.
class SearchWindowsTest : public orbtest::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the settings would be written on a half-built fixture. The settings must be on
        // disk before a test calls Start.
        if (HasFatalFailure()) return;
        RegisterToolWindows();
        WriteSettings(orbtest::SecondRunSettings("North", "24", true));
    }
    // The printer outlives a single test. Its output path lies under tmp, which belongs to the
    // base fixture, so the printer lets go of the file before the base is torn down.
    void TearDown() override {
        // The program's printer back to the system's default output.
        ProgramPrinter().setOutputFileName(QString());
        MainWindowFixture::TearDown();
    }
    // The program's printer writes a PDF file; the print dialog is confirmed.
    QString PrintToPdf(const QString& name) {
        // This sets up the printer and nothing more: the caller must also install
        // ConfirmingPrintDialog through ScopedServices before clicking the print icon.
        const QString path = tmp.filePath(name);
        ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
        // A fixed paper size keeps page counts and the portrait checks independent of the
        // computer's default paper.
        ProgramPrinter().setPageSize(QPageSize(QPageSize::A4));
        ProgramPrinter().setOutputFileName(path);
        return path;
    }
    // As a member it exists before SetUp registers the openers and is destroyed after TearDown has
    // returned, so it spans the whole test.
    ScopedWindowOpeners openers;
};

PlatformServices ConfirmingPrintDialog() {
    PlatformServices s;
    s.PrintDialog = [](QPrinter&) { return true; };
    return s;
}

// ---- young crescents ---------------------------------------------------------------

TEST_F(SearchWindowsTest, CrescentWindowListsTheYearAndHandsAnEveningToTheMainWindow) {
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    // The cast gives null both when no window opened and when a different one did, so one ASSERT
    // covers both. A QPointer is needed because the window goes away during this test, and the
    // last check must be able to see that.
    QPointer<TCrescentMoon> w = dynamic_cast<TCrescentMoon*>(OpenWindow(TWindowKind::CrescentVisibility));
    ASSERT_TRUE(w);
    EXPECT_EQ(OpenWindow(TWindowKind::CrescentVisibility), w.data()) << "one window, brought to the front";
    EXPECT_EQ(w->txtYearFrom->Text(), QStringLiteral("2026"));
    EXPECT_EQ(w->txtYearTo->Text(), QStringLiteral("2026"));

    // These bounds repeat what the window uses by itself on opening; with others, the row counts
    // compared below would differ.
    CrescentRequestRec r;
    r.FromYear = 2026;
    r.ToYear = 2026;
    r.MinPercent = 0.25;
    r.MaxPercent = 12.0;
    // The summer-time callback returns 0 because the computer's zone is UTC here.
    const auto expected = FindCrescentEvenings(r, [](double) { return 0; });
    // More than ten evenings rules out two empty lists agreeing with each other, and makes
    // expected[2] below a valid index.
    ASSERT_GT(expected.size(), 10u);
    ASSERT_EQ(w->List->EntryCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(w->List->Grid.Cell(0, 0), Q(expected[0].DateText));
    EXPECT_EQ(w->List->Grid.Cell(1, 0), Q(expected[0].InfoText));
    EXPECT_EQ(w->List->Grid.Cell(7, 0), Q(expected[0].AgeText));
    // The window shows at most 27 rows: a list of 40 shows 27, a list of 12 shows 12.
    EXPECT_EQ(w->List->ShownRows, std::min(27, w->List->EntryCount()));

    // A double click on the third evening: its sunset becomes the shown time.
    const CrescentEveningRec& e = expected[2];
    // Rows are 16 pixels high and start at the top of the picture, so y = 2 * 16 + 8 = 40 is the
    // middle of the third row, which covers 32 to 47.
    orbtest::DoubleClick(w->List->Picture, QPoint(60, 2 * 16 + 8));
    EXPECT_EQ(Observer.SelectedDate.Day, e.Date.Day);
    EXPECT_EQ(Observer.SelectedDate.Month, e.Date.Month);
    EXPECT_EQ(Observer.SelectedDate.Year, e.Date.Year);
    // Sunset is held in minutes of the day: 1080 minutes add 1080 / 1440 = 0.75 day to the date's
    // Julian Day. The factor 86400 turns the difference into seconds, so the tolerance is one
    // second.
    EXPECT_NEAR((ShownLocalJD(m->State) - (e.Date.JD + e.SunsetMinutes / 1440.0)) * 86400.0, 0.0, 1.0);
    // Closing may finish later than the double click itself, so the test waits for the QPointer to
    // turn null instead of reading it at once.
    EXPECT_TRUE(orbtest::WaitFor([&] { return !w; })) << "the window closes";
}

TEST_F(SearchWindowsTest, CrescentBoxesAreCheckedAndEnterSearches) {
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m);
    auto* w = dynamic_cast<TCrescentMoon*>(OpenWindow(TWindowKind::CrescentVisibility));
    ASSERT_TRUE(w);
    // The count and first row of the opening search are the baseline that a refused search must
    // leave in place.
    const int before = w->List->EntryCount();
    const QString firstBefore = w->List->Grid.Cell(0, 0);

    // Each row spoils one thing, so the message shows which check answered: a maximum of 100, a
    // minimum above the maximum, an empty percentage, year 0, an empty year.
    struct Case { QString from, to, minP, maxP; std::string_view message; } const refused[] = {
        {"2026", "2027", "0.25", "100", kCrescentPercentRangeMessage},
        {"2026", "2027", "5", "4", kCrescentPercentRangeMessage},
        {"2026", "2027", "", "12.0", kCrescentPercentNumberMessage},
        {"0", "2027", "0.25", "12.0", kCrescentYearMessage},
        {"2026", "", "0.25", "12.0", kCrescentYearMessage},
    };
    for (const Case& c : refused) {
        boxes.clear();
        w->txtYearFrom->SetText(c.from);
        w->txtYearTo->SetText(c.to);
        w->txtMinPercent->SetText(c.minP);
        w->txtMaxPercent->SetText(c.maxP);
        orbtest::Key(w->txtYearFrom, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // This is an ASSERT because boxes[0] is read next; exactly one box also means that a
        // refusal is not reported twice.
        ASSERT_EQ(boxes.size(), 1u) << c.from.toStdString() << " " << c.maxP.toStdString();
        EXPECT_EQ(boxes[0].Text, Q(std::string(c.message)));
        EXPECT_EQ(w->List->EntryCount(), before) << "the list stays as it was";
        EXPECT_EQ(w->List->Grid.Cell(0, 0), firstBefore);
    }

    // A To year before the From year lists the From year and says so.
    boxes.clear();
    // The last refused case left its bad values behind, so the four boxes are filled again.
    w->txtYearFrom->SetText(QStringLiteral("2025"));
    w->txtYearTo->SetText(QStringLiteral("2020"));
    w->txtMinPercent->SetText(QStringLiteral("0.25"));
    w->txtMaxPercent->SetText(QStringLiteral("12.0"));
    orbtest::Key(w->txtYearTo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(boxes.empty());
    // The correction shows in the To box itself, 2020 becoming 2025, with no message box.
    EXPECT_EQ(w->txtYearTo->Text(), QStringLiteral("2025"));
    ASSERT_GT(w->List->EntryCount(), 0);
    EXPECT_TRUE(w->List->Grid.Cell(0, 0).endsWith(QStringLiteral(" 2025")));
    EXPECT_TRUE(w->List->Grid.Cell(0, w->List->EntryCount() - 1).endsWith(QStringLiteral(" 2025")));

    // Letters never reach a box.
    w->txtYearFrom->SetText(QString());
    // The x, the a and the comma are dropped and the digits 2, 0, 2, 5 remain. The box is emptied
    // first because typed keys add to the text already there.
    orbtest::Type(w->txtYearFrom, QStringLiteral("2x0a2,5"));
    EXPECT_EQ(w->txtYearFrom->Text(), QStringLiteral("2025"));
}

// Opened while the main window shows the calendar's last months, both
// searches start on what they can cover instead of refusing their own
// presets: the crescents of 9998 (the last year they can list, its boxes
// taken again by Enter), the lighting of September to December 9999.
TEST_F(SearchWindowsTest, SearchesOpenedInTheLastYearKeepToTheCalendar) {
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    // The date must be handed over before the windows open, since they take their presets from the
    // main window at that moment.
    ASSERT_TRUE(HandDateToMain(orbtest::Date(9999, 9, 30, 22, 0)));
    boxes.clear();
    auto* crescent = dynamic_cast<TCrescentMoon*>(OpenWindow(TWindowKind::CrescentVisibility));
    ASSERT_TRUE(crescent);
    EXPECT_EQ(crescent->txtYearFrom->Text(), QStringLiteral("9998"));
    EXPECT_EQ(crescent->txtYearTo->Text(), QStringLiteral("9998"));
    EXPECT_GT(crescent->List->EntryCount(), 10);
    orbtest::Key(crescent->txtYearTo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(crescent->List->Grid.Cell(0, 0).endsWith(QStringLiteral(" 9998")));

    auto* similar = dynamic_cast<TSimilarIllumination*>(OpenWindow(TWindowKind::SimilarIllumination));
    ASSERT_TRUE(similar);
    // September to December leaves four months of the calendar, fewer than the usual six.
    EXPECT_EQ(similar->txtNumMonths->Text(), QStringLiteral("4"));
    // Those four months have 122 days, a little over four lunations of about 29.5 days, so three
    // rows is a floor with some margin.
    ASSERT_GE(similar->List->EntryCount(), 3);
    EXPECT_TRUE(similar->List->Grid.Cell(0, similar->List->EntryCount() - 1).endsWith(QStringLiteral(" 9999")));
    // Each message box becomes a failure with its own text, so the log tells what was refused.
    // This covers both windows and the Enter key above.
    for (const auto& b : boxes) ADD_FAILURE() << b.Text.toStdString();
}

TEST_F(SearchWindowsTest, CrescentPrintoutRunsOverSeveralPortraitPages) {
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m);
    auto* w = dynamic_cast<TCrescentMoon*>(OpenWindow(TWindowKind::CrescentVisibility));
    ASSERT_TRUE(w);
    w->txtYearFrom->SetText(QStringLiteral("2025"));
    w->txtYearTo->SetText(QStringLiteral("2029"));
    w->DisplayCrescentData();
    // Over a hundred evenings are needed for the list to run past one page.
    ASSERT_GT(w->Evenings.size(), 100u);
    // The years the title names, both of them included.
    EXPECT_EQ(w->Evenings.front().Date.Year, 2025);
    EXPECT_EQ(w->Evenings.back().Date.Year, 2029);
    // Boxes changed without a search do not change what the printout says.
    w->txtYearTo->SetText(QStringLiteral("2040"));

    const QString pdf = PrintToPdf(QStringLiteral("crescents.pdf"));
    // The services must still be installed when the icon is clicked, so this object lives to the
    // end of the test.
    ScopedServices dialog(ConfirmingPrintDialog());
    orbtest::Click(w->icoPrinter, Qt::LeftButton, QPoint(5, 5));

    const orbtest::PdfInfoRec info = orbtest::PdfInfo(pdf);
    ASSERT_GE(info.Pages, 2);
    EXPECT_LT(info.Width, info.Height) << "portrait";
    // The title and column headings have to be repeated on every page, not just the first.
    for (int page = 1; page <= info.Pages; ++page) {
        const QString text = orbtest::PdfText(pdf, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Crescent Visibility: 2025 to 2029"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Crescent Information"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Moon's Age"))) << page;
    }
    const QString all = orbtest::PdfText(pdf);
    EXPECT_TRUE(orbtest::PdfText(pdf, 1).contains(Q(w->Evenings.front().DateText)));
    EXPECT_TRUE(orbtest::PdfText(pdf, info.Pages).contains(Q(w->Evenings.back().DateText)));
    // Every evening printed once.
    int printed = 0;
    // An evening adds one when its text occurs exactly once in the whole document. A row lost at a
    // page break counts 0 and a row printed on two pages counts 2; both make the sum fall short of
    // the list's size.
    for (const CrescentEveningRec& e : w->Evenings) printed += all.count(Q(e.InfoText)) == 1 ? 1 : 0;
    EXPECT_EQ(printed, static_cast<int>(w->Evenings.size()));
    // A list of one year is titled with that year alone.
    EXPECT_EQ(CrescentPrintTable({}, 2026, 2026, 1, 2026).Title, QStringLiteral("Crescent Visibility: 2026"));
}

// ---- similar illumination ---------------------------------------------------------------

TEST_F(SearchWindowsTest, SimilarIlluminationStartsFromTheMainWindowsLightingAndHandsAnInstantOver) {
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m);
    m->Timer1Timer();  // the Moon of the shown instant
    // The main window's hot spot opens it.
    ASSERT_TRUE(m->lblSimilarIllumination->Visible());
    // The window is opened through the label, which returns nothing, so the form is then looked up
    // by its name.
    orbtest::Click(m->lblSimilarIllumination, Qt::LeftButton, QPoint(5, 5));
    auto* w = dynamic_cast<TSimilarIllumination*>(FindForm(QStringLiteral("SimilarIllumination")));
    ASSERT_TRUE(w);
    const DmsTextRec t = DegreesToDMS(m->State.MoonData.Colongitude);
    QString degrees;
    // The degrees box holds three digits, so 20 degrees reads 020; the minutes are compared as
    // DegreesToDMS gives them.
    PadWithZeros(QString::fromUtf8(t.Degrees.c_str()), 3, degrees);
    EXPECT_EQ(w->txtColongDeg->Text(), degrees);
    EXPECT_EQ(w->txtColongMin->Text(), QString::fromUtf8(t.Minutes.c_str()));
    // The index counts from zero, so 2 is March.
    EXPECT_EQ(w->cmbMonths->ItemIndex(), 2);
    EXPECT_EQ(w->txtYear->Text(), QStringLiteral("2026"));
    // Six months from 1 March: the present lighting returns once a lunation.
    ASSERT_GE(w->List->EntryCount(), 6);
    // March to August has 184 days, and 184 / 29.53 is about 6.2, so the lighting returns six or
    // seven times depending on where the first falls.
    ASSERT_LE(w->List->EntryCount(), 7);
    EXPECT_EQ(w->List->Grid.Cell(0, 0), Q(w->Instants[0].DateText));
    // Column 12 joins the texts of columns 5 and 6 with a space.
    EXPECT_EQ(w->List->Grid.Cell(12, 0),
              w->List->Grid.Cell(5, 0) + QLatin1Char(' ') + w->List->Grid.Cell(6, 0));

    // A double click moves the main window to the instant itself.
    const SimilarIlluminationRec hit = w->Instants[3];
    // Rows are 18 pixels high here, not 16 as in the crescent list: 3 * 18 + 9 = 63 is the middle
    // of the fourth row, the one of Instants[3].
    orbtest::DoubleClick(w->List->Picture, QPoint(60, 3 * 18 + 9));
    EXPECT_EQ(Observer.SelectedDate.Month, hit.Local.Month);
    EXPECT_EQ(Observer.SelectedDate.Day, hit.Local.Day);
    EXPECT_NEAR((ShownLocalJD(m->State) - hit.LocalJD) * 86400.0, 0.0, 1.0);
    // Unlike the crescent window, this one stays open after the hand-over and shows the chosen
    // instant.
    EXPECT_EQ(w->lblSelectedDate->Caption(), Q(hit.DateText));
}

TEST_F(SearchWindowsTest, SimilarIlluminationRefusesBadBoxes) {
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m);
    auto* w = dynamic_cast<TSimilarIllumination*>(OpenWindow(TWindowKind::SimilarIllumination));
    ASSERT_TRUE(w);
    const int before = w->List->EntryCount();
    // Again one fault a row: an empty degrees box, 400 degrees where 360 is the limit, year 0, and
    // no number of months.
    struct Case { QString deg, min, year, months; std::string_view message; } const refused[] = {
        {"", "10", "2026", "6", kSimilarColongitudeMessage},
        {"400", "00", "2026", "6", kSimilarColongitudeRangeMessage},
        {"020", "10", "0", "6", kSimilarYearMessage},
        {"020", "10", "2026", "", kSimilarMonthsMessage},
    };
    for (const Case& c : refused) {
        boxes.clear();
        w->txtColongDeg->SetText(c.deg);
        w->txtColongMin->SetText(c.min);
        w->txtYear->SetText(c.year);
        w->txtNumMonths->SetText(c.months);
        orbtest::Key(w->txtYear, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        ASSERT_EQ(boxes.size(), 1u) << c.deg.toStdString();
        EXPECT_EQ(boxes[0].Text, Q(std::string(c.message)));
        EXPECT_EQ(w->List->EntryCount(), before);
    }
    // Leaving a co-longitude box pads it and searches.
    boxes.clear();
    // The last refused case left the months empty, so valid values go back in before the exit is
    // tried.
    w->txtNumMonths->SetText(QStringLiteral("12"));
    w->txtYear->SetText(QStringLiteral("2026"));
    w->txtColongDeg->SetText(QStringLiteral("20"));
    w->txtColongDeg->OnExit();
    // The check runs once the focus has moved on.
    EXPECT_TRUE(orbtest::WaitFor([&] { return w->txtColongDeg->Text() == QStringLiteral("020"); }));
    EXPECT_TRUE(boxes.empty());
    // A year has about 365 / 29.53 = 12.4 lunations, so at least twelve rows.
    EXPECT_GE(w->List->EntryCount(), 12);
}

TEST_F(SearchWindowsTest, SimilarIlluminationRefusesToOpenWithADamagedSkin) {
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m);
    // The flag is set just around the call and put back before the checks, so a failing check
    // cannot leave it on.
    InterfaceMissing = true;
    EXPECT_EQ(OpenWindow(TWindowKind::SimilarIllumination), nullptr);
    InterfaceMissing = false;
    EXPECT_TRUE(BoxShown(QStringLiteral("Unable to open Find Similar Illumination screen due to missing/damaged files.")));
    // BoxShown above does not stop the test when it fails, and back() on an empty list is
    // undefined, hence this ASSERT.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().Caption, QStringLiteral("Orbelline Pro Error"));
}

// ---- the libration diagram -----------------------------------------------------------------

TEST_F(SearchWindowsTest, LibrationDiagramShowsTheMonthAndTurnsTheMoonToAnExtreme) {
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m);
    m->Timer1Timer();
    ASSERT_TRUE(m->lblLibrationDiagram->Visible());
    orbtest::Click(m->lblLibrationDiagram, Qt::LeftButton, QPoint(5, 5));
    auto* w = dynamic_cast<TLibrationDiagram*>(FindForm(QStringLiteral("LibrationDiagram")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->lblMonth->Caption(), QStringLiteral("March 2026"));
    const auto expected = FindMaxMinLibrations(3, 2026);
    // Equal sizes must be settled first, since the loop below uses one index for both lists.
    ASSERT_EQ(w->Extremes.size(), expected.size());
    ASSERT_GE(expected.size(), 4u);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(w->Extremes[i].When.JD, expected[i].When.JD);
    EXPECT_FALSE(w->ShowGeocentric);
    EXPECT_TRUE(w->ShowTopocentric);

    // A click on the second row: the Moon turns to that moment.
    const QImage before = w->imgMoonWorking->Picture();
    // Rows are 20 pixels high without a heading: y = 30 lies in the second row, 20 to 39, so
    // expected[1] is the one shown.
    orbtest::Click(w->imgLibData, Qt::LeftButton, QPoint(40, 20 + 10));
    EXPECT_EQ(w->lblLibrationDate->Caption(), Q(FormatDateTimeText(expected[1].When)));
    EXPECT_NE(w->imgMoonWorking->Picture(), before);
    // Below the last extreme nothing happens.
    const QString shown = w->lblLibrationDate->Caption();
    // The click lands 5 pixels above the bottom of the last row, which is empty only when the
    // month has fewer extremes than the list has rows.
    if (expected.size() < static_cast<std::size_t>(kLibrationListRows)) {
        orbtest::Click(w->imgLibData, Qt::LeftButton, QPoint(40, 20 * kLibrationListRows - 5));
        EXPECT_EQ(w->lblLibrationDate->Caption(), shown);
    }
}

// A month reaching past 8 degrees (a made-up midnight at -9.6 degrees, as
// December 2026's topocentric libration nearly does): the chart widens to
// +/-10, every point on it, the end ticks at the axes' ends.
TEST(LibrationChartPicture, ScaleWidensForAMonthPastEightDegrees) {
    // A QImage made this way starts with undefined pixels, so the checks rely on the chart
    // painting its own background.
    QImage img(445, 445, QImage::Format_RGB32);
    TCanvas c(&img);
    LibrationSampleRec far;
    far.Day = 17;
    far.Hour = 0;
    far.TopoLongitude = -9.6;
    far.TopoLatitude = 1.0;
    far.GeoLongitude = -7.9;
    far.GeoLatitude = 0.5;
    DrawLibrationChart(c, 445, 445, {far}, true, true);
    // The scale of 10 is given here by hand, while DrawLibrationChart has to choose it from the
    // samples. The pixels below match only if it did.
    const LibrationChartGeometry g{222, 222, 425, 10};
    EXPECT_EQ(QColor(img.pixel(g.X(-9.6), g.Y(1.0))), QColor(255, 255, 0)) << "the point on the chart";
    // This point would fit the narrower chart too, but it must move to the wider scale along with
    // the other.
    EXPECT_EQ(QColor(img.pixel(g.X(-7.9), g.Y(0.5))), QColor(0, 192, 255));
    EXPECT_EQ(QColor(img.pixel(g.TickX(-10), g.Cy - 5)), QColor(0, 255, 255)) << "the -10 tick";
    EXPECT_EQ(QColor(img.pixel(g.TickX(10), g.Cy + 5)), QColor(0, 255, 255)) << "the +10 tick";
    EXPECT_NE(QColor(img.pixel(g.TickX(9), g.Cy - 5)), QColor(0, 0, 0)) << "a tick every degree";
}

// Pixels of a chart drawn for one made-up sample.
TEST(LibrationChartPicture, SeriesPointsAndDayNumbersWhereTheGeometrySays) {
    QImage img(445, 445, QImage::Format_RGB32);
    TCanvas c(&img);
    LibrationSampleRec s;
    s.Day = 6;
    s.Hour = 0;
    s.GeoLongitude = 3.0;
    s.GeoLatitude = -2.0;
    s.TopoLongitude = -4.0;
    s.TopoLatitude = 5.0;
    // The copy keeps day 6 and changes the hour, because midnight points and points of other hours
    // have different colours. The four places are well apart, so no point covers another.
    LibrationSampleRec later = s;
    later.Hour = 7;
    later.TopoLongitude = 1.0;
    later.TopoLatitude = 6.0;
    later.GeoLongitude = -6.0;
    later.GeoLatitude = -6.0;
    // The samples stay within 8 degrees, so the geometry is left at its default scale.
    const LibrationChartGeometry g{222, 222, 425};
    const auto at = [&](double l, double b) { return QColor(img.pixel(g.X(l), g.Y(b))); };

    DrawLibrationChart(c, 445, 445, {s, later}, true, true);
    EXPECT_EQ(at(-4.0, 5.0), QColor(255, 255, 0)) << "topocentric midnight";
    EXPECT_EQ(at(1.0, 6.0), QColor(255, 127, 0)) << "topocentric hour";
    EXPECT_EQ(at(3.0, -2.0), QColor(0, 192, 255)) << "geocentric midnight";
    EXPECT_EQ(at(-6.0, -6.0), QColor(0, 0, 160)) << "geocentric hour";
    EXPECT_EQ(QColor(img.pixel(g.Cx, g.Cy)), QColor(0, 255, 255)) << "the axes cross";
    // The day number stands to the right of the eastern geocentric point
    // and to the left of the western topocentric one.
    const auto lightIn = [&](int x0, int x1, int y0, int y1) {
        // Counts pixels brighter than mid-grey, the upper bounds excluded. The midnight colours
        // count as light too: qGray of (0, 192, 255) is (192 * 16 + 255 * 5) / 32 = 135. The
        // searched boxes therefore begin 7 pixels away from the point.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += qGray(img.pixel(x, y)) > 128 ? 1 : 0;
        return n;
    };
    EXPECT_GT(lightIn(g.X(3.0) + 7, g.X(3.0) + 17, g.Y(-2.0) - 5, g.Y(-2.0) + 10), 3);
    EXPECT_GT(lightIn(g.X(-4.0) - 17, g.X(-4.0) - 7, g.Y(5.0) - 5, g.Y(5.0) + 10), 3);

    // Both series off: only the axes, ticks and labels.
    DrawLibrationChart(c, 445, 445, {s, later}, false, false);
    for (int y = 0; y < 445; ++y)
        for (int x = 0; x < 445; ++x) {
            const QColor p(img.pixel(x, y));
            const bool allowed = p == QColor(Qt::black) || p == QColor(0, 255, 255) || p.red() == p.green();
            // ASSERT stops at the first wrong pixel; EXPECT could report up to 445 * 445 = 198025
            // of them.
            ASSERT_TRUE(allowed) << x << "," << y << " " << p.name().toStdString();
        }
}

TEST_F(SearchWindowsTest, LibrationSeriesTogglesRedrawTheChart) {
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m);
    auto* w = dynamic_cast<TLibrationDiagram*>(OpenWindow(TWindowKind::LibrationDiagram));
    ASSERT_TRUE(w);
    const auto samples = LibrationMonthSamples(3, 2026);
    const LibrationChartGeometry g{222, 222, 425};
    // The picture is fetched anew at each call, so the same lambda sees the chart before and after
    // a click.
    const auto pixel = [&](double l, double b) { return QColor(w->imgDiag->Picture().pixel(g.X(l), g.Y(b))); };
    // Samples come hourly from the 1st, so index 10 * 24 = 240 is the midnight that begins the
    // 11th; the ASSERT below confirms the hour.
    const LibrationSampleRec& day11 = samples[10 * 24];
    ASSERT_EQ(day11.Hour, 0);
    EXPECT_EQ(pixel(day11.TopoLongitude, day11.TopoLatitude), QColor(255, 255, 0));
    // The window opens with the geocentric series off, so its colour must be missing until the
    // icon is clicked.
    EXPECT_NE(pixel(day11.GeoLongitude, day11.GeoLatitude), QColor(0, 192, 255));
    orbtest::Click(w->icoGeocentric, Qt::LeftButton, QPoint(5, 5));
    EXPECT_TRUE(w->ShowGeocentric);
    EXPECT_EQ(pixel(day11.GeoLongitude, day11.GeoLatitude), QColor(0, 192, 255));
    EXPECT_EQ(w->icoGeocentric->Picture(), w->GeocentricYes);
    orbtest::Click(w->icoTopoCentric, Qt::LeftButton, QPoint(5, 5));
    EXPECT_FALSE(w->ShowTopocentric);
    EXPECT_EQ(w->icoTopoCentric->Picture(), w->TopocentricNo);
    // Orange marks the topocentric hours other than midnight. Counting it over the whole picture
    // covers the month, not just the 11th.
    int orange = 0;
    const QImage& pic = w->imgDiag->Picture();
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) orange += QColor(pic.pixel(x, y)) == QColor(255, 127, 0) ? 1 : 0;
    EXPECT_EQ(orange, 0);
}

TEST_F(SearchWindowsTest, LibrationPageAndPictureSave) {
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m);
    auto* w = dynamic_cast<TLibrationDiagram*>(OpenWindow(TWindowKind::LibrationDiagram));
    ASSERT_TRUE(w);

    const QString pdf = PrintToPdf(QStringLiteral("libration.pdf"));
    {
        // The inner block ends the print services before the save services are installed further
        // down.
        ScopedServices dialog(ConfirmingPrintDialog());
        orbtest::Click(w->icoPrint, Qt::LeftButton, QPoint(5, 5));
    }
    const orbtest::PdfInfoRec info = orbtest::PdfInfo(pdf);
    ASSERT_EQ(info.Pages, 1);
    EXPECT_LT(info.Width, info.Height);
    // Text read back from a PDF has spaces and line breaks set by the layout; simplified() reduces
    // each run to one space, and the dates below are treated alike before comparing.
    const QString text = orbtest::PdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Lunar Libration: March 2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Max and Min Geocentric Librations")));
    EXPECT_TRUE(text.contains(QStringLiteral("Long.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Lat.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Printed by Orbelline Pro")));
    for (const LibrationExtremeRec& e : w->Extremes) {
        const LibrationRowTexts t = LibrationExtremeTexts(e, ".");
        EXPECT_TRUE(text.contains(Q(t.Date).simplified())) << t.Date;
        EXPECT_TRUE(text.contains(Q(t.Direction))) << t.Direction;
    }

    // The save dialog proposes the name; the chart is written as chosen.
    std::vector<SaveDialogRequest> asked;
    QString answer = tmp.filePath(QStringLiteral("chart"));  // no extension: none is added
    PlatformServices s;
    // The lambda holds both variables by reference: clearing answer later changes the dialog's
    // reply without installing it again. They are declared before the ScopedServices object and so
    // outlive it.
    s.SaveDialog = [&](const SaveDialogRequest& r) {
        asked.push_back(r);
        return answer;
    };
    ScopedServices save(s);
    orbtest::Click(w->icoSave, Qt::LeftButton, QPoint(5, 5));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].FileName, QStringLiteral("LibDiagram.JPG"));
    QImageReader reader(answer);
    // The name has no extension, so the reader has to recognise the format from the file's
    // contents.
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(445, 445));
    // Cancelled: nothing written.
    answer.clear();
    orbtest::Click(w->icoSave, Qt::LeftButton, QPoint(5, 5));
    // The second request shows that the dialog was really asked again and the empty answer came
    // from it.
    EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
