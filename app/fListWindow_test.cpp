// The list of the list windows: sorting, hit test and wheel as plain
// functions, then a list on a window driven by mouse, wheel and scroll bar.
#include "fListWindow.h"

#include "fGlobals.h"
#include "orb_qt_events.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using orbtest::Click;
using orbtest::DoubleClick;
using orbtest::MoveMouse;

std::vector<int> Tags(const std::vector<ListRowRec>& rows) {
    std::vector<int> t;
    for (const ListRowRec& r : rows) t.push_back(r.Tag);
    return t;
}

TEST(ListRules, SortIsStableOnNumbersNotTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Texts that sort differently from their numbers ("9" > "10"), equal
    // keys, a missing key and a NaN.
    std::vector<ListRowRec> rows = {
        {{"9 km"}, {9.0, 2.0}, 0},   {{"10 km"}, {10.0, 1.0}, 1}, {{"-"}, {}, 2},
        {{"9 km"}, {9.0, 1.0}, 3},   {{"?"}, {nan, 0.0}, 4},     {{"100 km"}, {100.0, 1.0}, 5},
    };
    SortListRows(rows, 0);
    EXPECT_EQ(Tags(rows), (std::vector<int>{0, 3, 1, 5, 2, 4}));
    // Sorting by the second key keeps the first sort's order among equals.
    SortListRows(rows, 1);
    EXPECT_EQ(Tags(rows), (std::vector<int>{4, 3, 1, 5, 0, 2}));
    // An unknown key keeps the order.
    SortListRows(rows, 7);
    EXPECT_EQ(Tags(rows), (std::vector<int>{4, 3, 1, 5, 0, 2}));
}

TEST(ListRules, EntryUnderThePointer) {
    // Picture at x 27, 407 wide; list top 82; rows of 19; 12 shown; scrolled by 3.
    const struct { int x, y, entry; } cases[] = {
        {28, 83, 3},      // first drawn row
        {27, 90, -1},     // on the left edge (strict)
        {432, 90, 3},      // the last column inside
        {433, 90, -1},    // the last column is outside (width - 1)
        {100, 82, -1},    // on the list's top edge
        {100, 100, 3},    // 100 - 82 = 18: still row 0
        {100, 101, 4},    // 19: row 1
        {100, 309, 14},   // 227 div 19 = 11: the last shown row
        {100, 310, -1},   // 82 + 12 x 19: below the rows
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListEntryAt(c.x, c.y, 27, 407, 82, 19, 12, 3), c.entry) << c.x << "," << c.y;
    // Fewer rows than the page: the gap below them is no entry.
    EXPECT_EQ(ListEntryAt(100, 82 + 19 * 2 + 5, 27, 407, 82, 19, 2, 0), -1);
}

TEST(ListRules, EveryOtherWheelEventMovesOneEntry) {
    bool toggle = false;
    int pos = 5;
    pos = ListWheelStep(pos, -120, toggle, 10);  // towards the user: down one
    EXPECT_EQ(pos, 6);
    EXPECT_TRUE(toggle);
    pos = ListWheelStep(pos, -120, toggle, 10);  // the second event only clears the toggle
    EXPECT_EQ(pos, 6);
    EXPECT_FALSE(toggle);
    pos = ListWheelStep(pos, 240, toggle, 10);   // away: up one, whatever the size
    EXPECT_EQ(pos, 5);
    // Held within the bar's range.
    toggle = false;
    EXPECT_EQ(ListWheelStep(0, 120, toggle, 10), 0);
    toggle = false;
    EXPECT_EQ(ListWheelStep(10, -120, toggle, 10), 10);
}

// A window with one list: picture at (20, 40), 300 x 270, rows of 10 (27 rows).
class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = CreateForm<TSkinForm>(QStringLiteral("ListHost"), 400, 360);
        list = new TListView(window, QRect(20, 40, 300, 270), 10);
        list->Columns = {{0, 4, Qt::white}, {1, 150, kListValueColour}};
        list->OnEntryClick = [this](int e) { clicked.push_back(e); };
        list->OnEntryDblClick = [this](int e) { doubleClicked.push_back(e); };
        window->Show();
    }
    void TearDown() override {
        SetScreenCursor(crDefault);
        DestroyAllForms();
        orbtest::FlushDeletes();
    }
    static std::vector<ListRowRec> Rows(int n) {
        std::vector<ListRowRec> rows;
        for (int i = 0; i < n; ++i) rows.push_back({{QStringLiteral("Entry %1").arg(i), QString::number(i * 7)}, {double(n - i)}, i});
        return rows;
    }
    QColor RowColourAt(int shownRow) const {
        return list->Picture->Picture().pixelColor(150 - 60, shownRow * 10 + 9);  // clear of the texts
    }
    // Window coordinates of a point in shown row r.
    QPoint InRow(int r) const { return QPoint(60, list->ScrollBar->Top() + r * 10 + 5); }

    QPointer<TSkinForm> window;
    TListView* list = nullptr;
    std::vector<int> clicked, doubleClicked;
};

TEST_F(ListViewTest, GridScrollBarAndStripes) {
    EXPECT_EQ(list->PageRows, 27);
    list->SetRows(Rows(100));
    // The grid holds the entries and one empty row.
    EXPECT_EQ(list->Grid.RowCount(), 101);
    EXPECT_EQ(list->Grid.Cell(0, 99), QStringLiteral("Entry 99"));
    EXPECT_EQ(list->Grid.Cell(0, 100), QString());
    EXPECT_EQ(list->ShownRows, 27);
    EXPECT_EQ(list->ScrollBar->Max(), 100 + 1 - 27 - 1);
    EXPECT_EQ(list->ScrollBar->Position(), 0);
    // Laid along the picture's right edge.
    EXPECT_EQ(list->ScrollBar->Left(), 20 + 300 - list->ScrollBar->Width() + 3);
    EXPECT_EQ(list->ScrollBar->Top(), 40);
    EXPECT_EQ(list->ScrollBar->Height(), 269);
    // Even entries black, odd ones grey.
    EXPECT_EQ(RowColourAt(0), kListEvenRowColour);
    EXPECT_EQ(RowColourAt(1), kListOddRowColour);
    // A stripe covers its row from the left edge to one short of the right,
    // its top and bottom lines too.
    const QImage& picture = list->Picture->Picture();
    for (int y = 10; y < 20; ++y) {
        EXPECT_EQ(picture.pixelColor(0, y), kListOddRowColour) << y;
        EXPECT_EQ(picture.pixelColor(298, y), kListOddRowColour) << y;
        EXPECT_EQ(picture.pixelColor(299, y), QColor(Qt::black)) << y;
    }
    // Something written in the first row's text colour.
    int white = 0;
    for (int x = 4; x < 60; ++x)
        for (int y = 0; y < 10; ++y) white += list->Picture->Picture().pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, 5);
    // A page down from the top shows entries 26 to 52 (a page moves
    // PageRows - 1 entries).
    list->ScrollBar->Step(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(list->ScrollPosition(), 26);
    EXPECT_EQ(RowColourAt(0), kListEvenRowColour);  // entry 26
    EXPECT_EQ(list->EntryAt(InRow(26).x(), InRow(26).y()), 52);

    // A short list: no scrolling, rows below it stay black.
    list->SetRows(Rows(3));
    EXPECT_EQ(list->ScrollBar->Max(), 0);
    EXPECT_EQ(list->ScrollPosition(), 0);
    EXPECT_EQ(list->ShownRows, 3);
    EXPECT_EQ(RowColourAt(3), QColor(Qt::black));
    list->ScrollBar->Step(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(list->ScrollPosition(), 0);
    // An empty list: one grid row, nothing drawn.
    list->Clear();
    EXPECT_EQ(list->Grid.RowCount(), 1);
    EXPECT_EQ(list->ShownRows, 0);
}

TEST_F(ListViewTest, ClicksGiveTheEntryUnderThePointer) {
    list->SetRows(Rows(50));
    list->ScrollBar->SetPosition(10);
    const QPoint p = InRow(2);
    Click(list->Picture, Qt::LeftButton, p - list->Picture->pos());
    ASSERT_EQ(clicked, (std::vector<int>{12}));
    DoubleClick(list->Picture, InRow(4) - list->Picture->pos());
    EXPECT_EQ(doubleClicked, (std::vector<int>{14}));
    // Presses of any button report the entry; right presses too.
    std::vector<std::pair<TMouseButton, int>> presses;
    list->OnEntryMouseDown = [&](TMouseButton b, int e, int, int) { presses.push_back({b, e}); };
    Click(list->Picture, Qt::RightButton, InRow(0) - list->Picture->pos());
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].first, mbRight);
    EXPECT_EQ(presses[0].second, 10);
    // Below the last row of a short list nothing is reported.
    list->SetRows(Rows(2));
    clicked.clear();
    DoubleClick(list->Picture, InRow(5) - list->Picture->pos());
    Click(list->Picture, Qt::LeftButton, InRow(5) - list->Picture->pos());
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(doubleClicked.size(), 1u);
}

TEST_F(ListViewTest, SelectionIsDrawnAndFollowsItsEntryThroughASort) {
    list->KeepsSelection = true;
    list->SetRows(Rows(5));
    Click(list->Picture, Qt::LeftButton, InRow(1) - list->Picture->pos());
    EXPECT_EQ(list->Selected, 1);
    EXPECT_EQ(RowColourAt(1), kListSelectedRowColour);
    EXPECT_EQ(RowColourAt(0), kListEvenRowColour);
    // Keys run backwards: the sort reverses the list.
    list->SortByKey(0);
    EXPECT_EQ(list->Row(0).Tag, 4);
    EXPECT_EQ(list->Grid.Cell(0, 0), QStringLiteral("Entry 4"));
    EXPECT_EQ(list->Selected, 3);
    EXPECT_EQ(list->Row(list->Selected).Tag, 1);
    EXPECT_EQ(RowColourAt(3), kListSelectedRowColour);
    // Refilling clears it.
    list->SetRows(Rows(5));
    EXPECT_EQ(list->Selected, -1);
}

TEST_F(ListViewTest, WheelScrollsOnEveryOtherEvent) {
    list->SetRows(Rows(60));
    list->AttachWheel(window);
    const QPoint p = InRow(3);
    orbtest::Wheel(window, p, -120);
    EXPECT_EQ(list->ScrollPosition(), 1);
    orbtest::Wheel(window, p, -120);
    EXPECT_EQ(list->ScrollPosition(), 1);
    orbtest::Wheel(window, p, -120);
    EXPECT_EQ(list->ScrollPosition(), 2);
    EXPECT_EQ(RowColourAt(0), kListEvenRowColour);  // redrawn: entry 2 on top
    // The toggle is set: the first event back only clears it.
    orbtest::Wheel(window, p, 120);
    EXPECT_EQ(list->ScrollPosition(), 2);
    orbtest::Wheel(window, p, 120);
    EXPECT_EQ(list->ScrollPosition(), 1);
    EXPECT_EQ(RowColourAt(0), kListOddRowColour);
}

TEST_F(ListViewTest, HandCursorOnlyOverDrawnRows) {
    list->SetRows(Rows(4));
    MoveMouse(list->Picture, InRow(1) - list->Picture->pos());
    EXPECT_EQ(ScreenCursor(), crHandPoint);
    MoveMouse(list->Picture, InRow(6) - list->Picture->pos());  // below the rows
    EXPECT_EQ(ScreenCursor(), crDefault);
    MoveMouse(list->Picture, InRow(0) - list->Picture->pos());
    EXPECT_EQ(ScreenCursor(), crHandPoint);
    // Leaving the picture takes the hand away.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(list->Picture, &leave);
    EXPECT_EQ(ScreenCursor(), crDefault);
}

}  // namespace
