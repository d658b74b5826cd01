// The print and save commands the tool windows share: tables over several
// portrait pages (layout numbers, and PDF files read back), a window's
// picture on a page, and a picture saved as JPEG where the user chooses.
#include "fPrint.h"

#include "Guard.h"
#include "Services.h"
#include "fConfigData.h"
#include "orb_pdf.h"
#include "orb_program_state.h"
#include "orb_test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

std::vector<int> RowsOf(const PrintedPageRec& page) {
    std::vector<int> rows;
    for (const PrintedRowRec& r : page) rows.push_back(r.Row);
    return rows;
}

TEST(PrintPagePlan, RowsNeverRunOffAPage) {
    // A body from 100 to 400: six rows of 50 fit exactly (the last one ends
    // on the bottom line).
    const std::vector<PrintedPageRec> pages = PlanPrintPages(std::vector<int>(13, 50), 100, 400);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(RowsOf(pages[0]), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(RowsOf(pages[1]), (std::vector<int>{6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(RowsOf(pages[2]), (std::vector<int>{12}));
    EXPECT_EQ(pages[0][0], (PrintedRowRec{0, 100, 50}));
    EXPECT_EQ(pages[0][5], (PrintedRowRec{5, 350, 50}));
    EXPECT_EQ(pages[1][0], (PrintedRowRec{6, 100, 50}));

    // Rows of different heights: a row that would reach below the body
    // starts the next page.
    const auto mixed = PlanPrintPages({120, 120, 70, 10}, 100, 400);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(RowsOf(mixed[0]), (std::vector<int>{0, 1}));
    EXPECT_EQ(mixed[1][0], (PrintedRowRec{2, 100, 70}));
    EXPECT_EQ(mixed[1][1], (PrintedRowRec{3, 170, 10}));

    // A row taller than a whole body gets a page of its own, once.
    const auto tall = PlanPrintPages({50, 500, 50}, 100, 400);
    ASSERT_EQ(tall.size(), 3u);
    EXPECT_EQ(RowsOf(tall[1]), (std::vector<int>{1}));
    EXPECT_EQ(tall[1][0].Top, 100);
    EXPECT_EQ(RowsOf(tall[2]), (std::vector<int>{2}));

    // No rows: one page with its header and footer.
    const auto none = PlanPrintPages({}, 100, 400);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].empty());
}

TEST(PrintPictureRules, FitKeepsTheProportionsAndCentres) {
    const struct { QSize picture; QRect area; QRect fitted; } cases[] = {
        {{466, 419}, {0, 0, 932, 1000}, {0, 81, 932, 838}},      // as wide as the area
        {{800, 400}, {10, 20, 400, 400}, {10, 120, 400, 200}},   // a wide picture
        {{100, 400}, {0, 0, 400, 400}, {150, 0, 100, 400}},      // a tall one
        {{0, 0}, {0, 0, 400, 400}, {}},
        {{100, 100}, {0, 0, 0, 400}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FitPictureRect(c.picture, c.area), c.fitted) << c.picture.width();
}

TEST(PrintPictureRules, StripeColoursByPrinterType) {
    EXPECT_EQ(PrintStripeColour(QStringLiteral("BW Inkjet")), QColor(160, 160, 255));
    EXPECT_EQ(PrintStripeColour(QStringLiteral("Colour Inkjet")), QColor(220, 220, 255));
    EXPECT_EQ(PrintStripeColour(QStringLiteral("Laser")), QColor(220, 220, 220));
}

class PrintCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ConfigData.Location = QStringLiteral("Home Location");
        ConfigData.LatDeg = "51"; ConfigData.LatMin = "30"; ConfigData.LatSec = "00"; ConfigData.LatDir = "North";
        ConfigData.LongDeg = "000"; ConfigData.LongMin = "05"; ConfigData.LongSec = "00"; ConfigData.LongDir = "West";
        ConfigData.PrinterType = QStringLiteral("Laser");
    }
    std::unique_ptr<QPrinter> PdfPrinter(const QString& name) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setOutputFileName(dir.filePath(name));
        return printer;
    }
    static PrintTableRec Table(int rows) {
        PrintTableRec t;
        t.Title = QStringLiteral("Crescent Visibility: 2024 to 2025");
        t.Month = 3;
        t.Year = 2024;
        t.Columns = {{QStringLiteral("Date"), 0.075, 0.025},
                     {QStringLiteral("Information"), 0.25, 0.25},
                     {QStringLiteral("Sunset"), 0.795, 0.8}};
        for (int i = 0; i < rows; ++i)
            t.Rows.push_back({QStringLiteral("Row%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("text %1").arg(i),
                              QStringLiteral("18:%1").arg(i % 60, 2, 10, QLatin1Char('0'))});
        return t;
    }
    orbtest::ScopedProgramState state;
    orbtest::ScopedHome home;  // the save dialog's pictures folder
    QTemporaryDir dir;
};

TEST_F(PrintCommandsTest, TablePdfRepeatsTitlesAndPrintsEveryRowOnce) {
    const PrintTableRec t = Table(150);
    auto printer = PdfPrinter(QStringLiteral("table.pdf"));
    printer->setPageOrientation(QPageLayout::Landscape);
    ASSERT_TRUE(PrintTableOn(*printer, t));
    // The printer's own orientation is given back.
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);

    // The rows that fit a page, from the page's own numbers.
    int perPage = 0;
    {
        QPrinter probe(QPrinter::HighResolution);
        probe.setOutputFormat(QPrinter::PdfFormat);
        probe.setPageSize(QPageSize(QPageSize::A4));
        probe.setPageOrientation(QPageLayout::Portrait);
        probe.setOutputFileName(dir.filePath(QStringLiteral("probe.pdf")));
        QPainter painter(&probe);
        TCanvas c(&painter);
        PrintPageHeader(c, t.Month, t.Year, t.Title);
        const PrintTableLayoutRec l = PrintTableLayout(c);
        c.Font.Name = QStringLiteral("Times New Roman");
        c.Font.Size = 10;
        c.Font.Bold = false;
        const int rowHeight = c.TextHeight(QStringLiteral("Ty")) + 14;
        EXPECT_EQ(l.BandTop, PrintHeaderHeight - 30);
        EXPECT_EQ(l.TitleTop, PrintHeaderHeight - 28);
        EXPECT_EQ(l.BodyBottom, c.Height() - PrintFooterReserve);
        EXPECT_GT(l.BodyTop, PrintHeaderHeight);
        perPage = (l.BodyBottom - l.BodyTop) / rowHeight;
    }
    ASSERT_GT(perPage, 10);
    const int pages = (150 + perPage - 1) / perPage;
    ASSERT_GE(pages, 3);

    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    const orbtest::PdfInfoRec info = orbtest::PdfInfo(pdf);
    EXPECT_EQ(info.Pages, pages);
    EXPECT_LT(info.Width, info.Height) << "portrait pages";
    int next = 0;
    for (int p = 1; p <= info.Pages; ++p) {
        SCOPED_TRACE(p);
        const QString text = orbtest::PdfText(pdf, p);
        // Every page: the title, the column titles and the footer.
        EXPECT_TRUE(text.contains(QStringLiteral("Crescent Visibility: 2024 to 2025")));
        for (const char* title : {"Date", "Information", "Sunset"}) EXPECT_TRUE(text.contains(QLatin1String(title)));
        EXPECT_TRUE(text.contains(QStringLiteral("Printed by Orbelline Pro")));
        // The rows of this page, in order, none left out or repeated.
        const int expected = p < info.Pages ? perPage : 150 - perPage * (info.Pages - 1);
        int onPage = 0;
        for (int i = 0; i < 150; ++i)
            if (text.contains(QStringLiteral("Row%1").arg(i, 3, 10, QLatin1Char('0')))) {
                EXPECT_EQ(i, next) << "row out of order";
                next = i + 1;
                ++onPage;
            }
        EXPECT_EQ(onPage, expected);
    }
    EXPECT_EQ(next, 150);
}

// Rows of their own heights and drawing, on a picture: every box lies in
// the body of its page, and each page begins with the header again.
TEST_F(PrintCommandsTest, CustomRowsStayInsideTheBody) {
    QImage page(1240, 1754, QImage::Format_RGB32);  // A4 at 150 dpi
    TCanvas canvas(&page);
    PrintTableRec t = Table(40);
    t.RowHeight = [](TCanvas&, int row) { return 40 + (row % 5) * 30; };
    struct Box { int page; QRect box; };
    std::vector<Box> boxes;
    int pageNo = 0;
    t.DrawRow = [&](TCanvas&, int row, const QRect& box) {
        EXPECT_EQ(box.height(), 40 + (row % 5) * 30);
        boxes.push_back({pageNo, box});
    };
    page.fill(Qt::white);
    const int printed = PrintTablePages(canvas, t, [&] {
        ++pageNo;
        page.fill(Qt::white);
    });
    const PrintTableLayoutRec l = PrintTableLayout(canvas);
    EXPECT_EQ(printed, pageNo + 1);
    ASSERT_EQ(boxes.size(), 40u);
    for (const Box& b : boxes) {
        EXPECT_GE(b.box.top(), l.BodyTop);
        EXPECT_LE(b.box.top() + b.box.height(), l.BodyBottom);
    }
    // Rows follow each other without gaps within a page.
    for (std::size_t i = 1; i < boxes.size(); ++i)
        if (boxes[i].page == boxes[i - 1].page)
            EXPECT_EQ(boxes[i].box.top(), boxes[i - 1].box.top() + boxes[i - 1].box.height());
        else
            EXPECT_EQ(boxes[i].box.top(), l.BodyTop);
}

TEST_F(PrintCommandsTest, PicturePageFitsThePictureBetweenHeaderAndFooter) {
    QImage picture(466, 419, QImage::Format_RGB32);
    picture.fill(QColor(20, 40, 200));
    // On a picture first: the picture's colour fills the fitted rectangle.
    QImage page(1754, 1240, QImage::Format_RGB32);  // A4 landscape at 150 dpi
    page.fill(Qt::white);
    TCanvas canvas(&page);
    PrintPicturePage(canvas, picture, 3, 2024, QStringLiteral("Monthly Phases"));
    const int margin = PrintUnit(1754, 20);
    const QRect area(margin, PrintHeaderHeight + margin, 1754 - 2 * margin,
                     1240 - PrintFooterReserve - PrintHeaderHeight - 2 * margin);
    const QRect fitted = FitPictureRect(picture.size(), area);
    EXPECT_EQ(fitted.height(), area.height());  // taller than wide here: the height decides
    EXPECT_EQ(page.pixelColor(fitted.center()), QColor(20, 40, 200));
    EXPECT_EQ(page.pixelColor(fitted.left() - 3, fitted.center().y()), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(fitted.center().x(), fitted.top() + fitted.height() + 3), QColor(Qt::white));

    // And to a PDF file: one landscape page with the title and the footer.
    auto printer = PdfPrinter(QStringLiteral("picture.pdf"));
    ASSERT_TRUE(PrintPictureOn(*printer, picture, 3, 2024, QStringLiteral("Monthly Phases")));
    const QString pdf = dir.filePath(QStringLiteral("picture.pdf"));
    const orbtest::PdfInfoRec info = orbtest::PdfInfo(pdf);
    EXPECT_EQ(info.Pages, 1);
    EXPECT_GT(info.Width, info.Height) << "landscape page";
    const QString text = orbtest::PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Monthly Phases")));
    EXPECT_TRUE(text.contains(QStringLiteral("Printed by Orbelline Pro")));
}

TEST_F(PrintCommandsTest, PictureSavedAsJpegWhereTheUserChooses) {
    QImage picture(466, 419, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    std::vector<SaveDialogRequest> asked;
    QString answer;
    PlatformServices s;
    s.SaveDialog = [&](const SaveDialogRequest& r) {
        asked.push_back(r);
        return answer;
    };
    ScopedServices scope(s);

    // Cancelled: nothing written.
    EXPECT_FALSE(SavePictureAsJpeg(picture, QStringLiteral("MoonPhases.jpg")));
    ASSERT_EQ(asked.size(), 1u);
    // The dialog starts in the user's Pictures folder (under the test's
    // private home), with the proposed name and the JPEG filter.
    const QString pictures = QDir(QString::fromStdString(home.Path())).filePath(QStringLiteral("Pictures"));
    EXPECT_EQ(QDir(asked[0].InitialDir).canonicalPath(), QDir(pictures).canonicalPath());
    EXPECT_TRUE(QFileInfo(asked[0].InitialDir).isDir());
    EXPECT_EQ(asked[0].FileName, QStringLiteral("MoonPhases.jpg"));
    EXPECT_TRUE(asked[0].Filter.contains(QStringLiteral("*.JPG")));
    EXPECT_TRUE(asked[0].DefaultExt.isEmpty());

    // A name without extension is kept as it is, and the file is a JPEG of
    // the picture's size.
    answer = dir.filePath(QStringLiteral("phases"));
    EXPECT_TRUE(SavePictureAsJpeg(picture, QStringLiteral("MoonPhases.jpg")));
    EXPECT_TRUE(QFileInfo::exists(answer));
    EXPECT_FALSE(QFileInfo::exists(answer + QStringLiteral(".jpg")));
    QImageReader reader(answer);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(466, 419));
    const QColor c = back.pixelColor(200, 200);
    EXPECT_NEAR(c.red(), 200, 6);
    EXPECT_NEAR(c.green(), 120, 6);
    EXPECT_NEAR(c.blue(), 40, 6);

    // A folder that cannot be written: the error reaches the handler's guard.
    answer = dir.filePath(QStringLiteral("no/such/folder/LibDiagram.JPG"));
    EXPECT_THROW(SavePictureAsJpeg(picture, QStringLiteral("LibDiagram.JPG")), EOrbError);
}

}  // namespace
