#pragma once
// The report menu: the pop-up list of tool windows that the main window's
// reports icon and the explorer's menu icon open. Each caller has its own
// set of rows; a row whose window has no opener (fWindowOpeners.h) is not
// shown, so the menu offers only windows that exist. The Moon maps row of
// the explorer's set opens the map sub-menu when the pointer is over it.
//
//   auto* menu = CreateForm<TReportMenu>();
//   menu->Display(Main->Left() + Main->icoReports->Left(), Main->Top() + 48, QStringLiteral("Main"));
//
// (The main window and the explorer go through OpenWindow(TWindowKind::
// ReportMenu, ...), which brings an open menu to the front instead.)
#include "PopupMenu.h"
#include "fWindowOpeners.h"

#include <QString>

#include <array>
#include <vector>

// One row of the menu: its control (and picture) name, the window it opens,
// and the callers whose set holds it.
struct ReportMenuRowRec {
    const char* Control;
    TWindowKind Kind;
    bool Main;      // shown for the caller "Main"
    bool Explorer;  // shown for the caller "LunarExplorer"
};

// The 22 rows from the top.
extern const std::array<ReportMenuRowRec, 22> kReportMenuRows;

// The classic edition's menu: ten of those rows (indexes into
// kReportMenuRows) in its own order, the same for every caller (only its
// main window opens the menu); no Moon maps row.
inline constexpr std::array<int, 10> kClassicReportMenuRows = {0, 1, 2, 3, 4, 5, 12, 14, 13, 17};

// The rows the running edition's menu holds, in their order from the top.
std::vector<int> ReportMenuRowOrder();

inline constexpr int kReportMenuWidth = 265;
inline constexpr int kReportMenuRowHeight = 20;

// The caller's name as the menu keeps it: at most 80 characters.
QString ReportMenuCaller(const QString& caller);

// The rows (indexes into kReportMenuRows, in order) the menu shows for a
// caller: those of its set whose window can be opened for it. Any caller
// other than "Main" and "LunarExplorer" has none. The classic edition's
// menu is the main window's only: its rows whose window can be opened for
// "Main", none for any other caller.
std::vector<int> ReportMenuVisibleRows(const QString& caller);

// The menu's height for a caller: visible rows x 20.
int ReportMenuHeight(const QString& caller);

class TReportMenu : public TPopupMenu {
public:
    TReportMenu();

    // Places the menu at (left, top), keeps the caller's name, shows the
    // rows of the caller's set that can open their window, fits the height
    // to them and shows the menu.
    void Display(int left, int top, const QString& caller);

    QString CallerName;
    // The row of kReportMenuRows[i] (null when the edition's menu has none).
    TImage* RowImage(int i) const { return rowImages_[static_cast<std::size_t>(i)]; }
    // What a click on row i does: opens its window (or brings it forward).
    void RowClick(int i);
    // What the pointer over row i does besides moving the arrow: the Moon
    // maps row opens the map sub-menu, every other row closes it.
    void RowHover(int i);

protected:
    void FormCreate() override;

private:
    WindowOpenArgs ArgsFor() const;

    std::array<TImage*, 22> rowImages_{};
};
