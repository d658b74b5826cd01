// The daily view printout: its layout on pages of every size and
// resolution, and the page's texts read back from PDF files.
#include "charts_test_support.h"
#include "fConfigData.h"
#include "fDailyViewPrint.h"
#include "fPrint.h"
#include "orb_program_state.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

using namespace chartstest;

// Feeds the layout plain numbers, so no printer or font is needed. Text heights are estimated as
// points times 1.15 for the line height, converted at 72 points to the inch.
TEST(DailyViewPrint, LayoutFitsEveryPage) {
    struct Case {
        const char* name;
        int width, height;  // device units
        int dpi;
        bool fullWidth;     // the diagram spans the page width
    };
    // The landscape page is the one case where height limits the scale: about 2030 / 725 = 2.8
    // against 3508 / 745 = 4.7 by width, so the diagram ends well short of the right edge.
    const Case cases[] = {
        {"A4 portrait 96 dpi", 794, 1123, 96, true},     {"A4 portrait 300 dpi", 2480, 3508, 300, true},
        {"A4 portrait 600 dpi", 4960, 7016, 600, true},  {"A4 portrait 1200 dpi", 9921, 14031, 1200, true},
        {"Letter portrait 150 dpi", 1275, 1650, 150, true}, {"A4 landscape 300 dpi", 3508, 2480, 300, false},
        {"A5 portrait 72 dpi", 420, 595, 72, true},
    };
    for (const Case& c : cases) {
        // The title (24 points) and the footer (twice 7 points) at the page's resolution.
        const int title = static_cast<int>(24 * 1.15 * c.dpi / 72.0);
        // At 300 dpi this gives 67 device units.
        const int footer = static_cast<int>(2 * 7 * 1.15 * c.dpi / 72.0);
        const DailyPageLayoutRec l = DailyPageLayout(c.width, c.height, title, footer);
        EXPECT_GE(l.Top, l.TitleTop + 3 * title) << c.name << ": the diagram starts below the title block";
        // Y already includes Top, so this checks the title block, the diagram and both tables
        // together against the free height.
        EXPECT_LE(l.Y(kDailyPageBottomUnits), c.height - footer) << c.name << ": the Sun table above the footer";
        EXPECT_LE(l.X(kDailyDiagramWidth), c.width) << c.name;
        if (c.fullWidth) {
            // Scaling 745 units by width / 745 returns the width itself; one unit is allowed for
            // rounding.
            EXPECT_NEAR(l.X(kDailyDiagramWidth), c.width, 1) << c.name;
        }
        // The same fractions of the page whatever its resolution.
        EXPECT_NEAR(double(l.Top) / c.height, double(DailyPageLayout(c.width * 2, c.height * 2, 2 * title, 2 * footer).Top) /
                                                 (2 * c.height), 0.002)
            << c.name;
    }
}

TEST(DailyViewPrint, PhasePictureFiles) {
    struct Case { double percent; const char* file; };
    // One percentage for each of the nine pictures, taken inside its range rather than at a limit.
    // 1 and 99 are both new moon but must give different files.
    const Case cases[] = {{1, "bitmaps/DVnm.bmp"},     {10, "bitmaps/DVWaxCres.bmp"}, {25, "bitmaps/DVFQ.bmp"},
                          {40, "bitmaps/DVWaxGib.bmp"}, {50, "bitmaps/DVFM.bmp"},     {60, "bitmaps/DVWaneGib.bmp"},
                          {75, "bitmaps/DVLQ.bmp"},     {90, "bitmaps/DVWaneCres.bmp"}, {99, "bitmaps/DVNM.bmp"}};
    for (const Case& c : cases) EXPECT_EQ(DailyPrintPhaseFile(c.percent), QString::fromLatin1(c.file)) << c.percent;
    // The month name follows the regional settings, so these expectations hold with English ones.
    EXPECT_EQ(DailyPrintTitle(10, 3, 2024), QStringLiteral("Daily View: 10 March 2024"));
    // September is the longest English month name: 12 characters of prefix and 17 of date make 29,
    // so the limit of 32 cuts nothing.
    EXPECT_EQ(DailyPrintTitle(30, 9, 2024).size(), 29);
}

// Prints the page to a PDF at a coarse and a fine resolution and reads it back with the pdftotext
// and pdfinfo command line tools, so texts lost by scaling or a second page would show.
TEST(DailyViewPrint, PdfPageAtTwoResolutions) {
    const orbtest::ScopedProgramState state;
    ConfigData.Location = QStringLiteral("Greenwich Park");
    ConfigData.LatDeg = "51"; ConfigData.LatMin = "28"; ConfigData.LatSec = "40"; ConfigData.LatDir = "North";
    ConfigData.LongDeg = "000"; ConfigData.LongMin = "00"; ConfigData.LongSec = "05"; ConfigData.LongDir = "West";
    // DailyTrack samples for the shared Observer, so the place has to be set before the track is
    // filled. The ConfigData fields above supply the place line looked for in the PDF.
    PlaceObserver(kLondon);
    DailyPageInput in;
    in.Day = orbtest::Date(2024, 3, 10);
    in.Track = DailyTrack(in.Day);
    // The pictures the program prints (white ones when the runtime folder
    // has not been built).
    const QString bitmaps = QString::fromStdString(orbtest::RuntimeDir()) + QStringLiteral("/bitmaps/");
    in.SunPicture = QImage(bitmaps + QStringLiteral("DVSun.bmp"));
    in.PhasePicture = QImage(bitmaps + QStringLiteral("DVNM.bmp"));
    if (in.SunPicture.isNull()) {
        // A null picture would be skipped by PutPicture; a white one still goes through the
        // copying, though it leaves no mark on the paper.
        in.SunPicture = QImage(150, 150, QImage::Format_RGB32);
        in.SunPicture.fill(Qt::white);
    }
    if (in.PhasePicture.isNull()) {
        in.PhasePicture = QImage(100, 100, QImage::Format_RGB32);
        in.PhasePicture.fill(Qt::white);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Setting ORB_KEEP_PDF to a non-empty value keeps the folder, so the pages can be looked at
    // after the run.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("ORB_KEEP_PDF"));
    for (const int dpi : {150, 1200}) {
        const QString file = dir.filePath(QStringLiteral("daily%1.pdf").arg(dpi));
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(dpi);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);  // the page is printed upright whatever was chosen
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        ASSERT_TRUE(PrintDailyViewOn(printer, in)) << dpi;
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape) << "orientation restored";
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        // This also fails when pdftotext cannot be started, so the tool has to be installed.
        ASSERT_TRUE(p.waitForFinished(orbtest::kLongWaitMs));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // EXPECT rather than ASSERT lets one run report each missing text, with its resolution.
        const auto has = [&](const QString& s) { EXPECT_TRUE(text.contains(s)) << dpi << ": " << s.toStdString(); };
        has(QStringLiteral("Daily View: 10 March 2024"));
        has(QStringLiteral("Greenwich Park"));
        has(QStringLiteral("Latitude: 51\u00B0 28' 40\" North"));
        has(QStringLiteral("Moon"));
        has(QStringLiteral("Sun"));
        has(QStringLiteral("Azimuth"));
        has(QStringLiteral("Altitude"));
        has(QStringLiteral("00:00:00"));
        has(QStringLiteral("23:00:00"));
        has(QStringLiteral("East"));
        has(QStringLiteral("South"));
        has(QStringLiteral("West"));
        // The point is the default DecimalPoint of DailyPageInput, which the test leaves
        // unchanged, so the locale's separator does not matter here.
        has(QStringLiteral("176.77\u00B0"));  // the Sun's azimuth at 12:00
        has(QStringLiteral("Printed by Orbelline Pro"));
        // Every hour twice: once in each table.
        for (int h = 0; h < 24; ++h) EXPECT_EQ(text.count(QStringLiteral("%1:00:00").arg(h, 2, 10, QLatin1Char('0'))), 2) << dpi << " " << h;
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {file});
        ASSERT_TRUE(info.waitForFinished(orbtest::kLongWaitMs));
        // pdfinfo pads its columns with spaces; simplified() reduces each run to one so that the
        // text can match.
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).simplified().contains(QStringLiteral("Pages: 1"))) << dpi;
    }
}
