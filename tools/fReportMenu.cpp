/*
 * Builds the popup menu that the main window and the explorer share, and opens the window behind a
 * clicked row. A row's index in kReportMenuRows ties everything together: the constructor makes a
 * picture for each index of ReportMenuRowOrder, Display shows those that ReportMenuVisibleRows
 * allows for the caller, and RowClick turns the index back into a window kind. Display also stores
 * the caller's name, which ArgsFor passes on, so it has to run before a row is used.
 */
#include "fReportMenu.h"

#include "fConfigData.h"
#include "fEdition.h"
#include "fGlobals.h"
#include "fObserver.h"

// Positions in this table are used as indices by rowImages_, the click handlers and
// kClassicReportMenuRows, so moving or inserting a row means adjusting the classic list too. The
// two flags say which caller's menu holds the row.
const std::array<ReportMenuRowRec, 22> kReportMenuRows = {{
    {"imgLunarVisibility", TWindowKind::LunarVisibility, true, false},
    {"imgDailyView", TWindowKind::DailyView, true, false},
    {"imgFindEclipses", TWindowKind::EclipseList, true, false},
    {"imgDisplayPhases", TWindowKind::MonthlyPhases, true, false},
    {"imgFeaturesDB", TWindowKind::FeaturesList, true, false},
    {"imgLunarFeatures", TWindowKind::LunarFeatures, true, false},
    {"imgSimilarIllum", TWindowKind::SimilarIllumination, true, true},
    {"imgLibration", TWindowKind::LibrationDiagram, true, true},
    {"imgCresMoonVisibility", TWindowKind::CrescentVisibility, true, false},
    {"imgMeteorShowers", TWindowKind::MeteorShowers, true, false},
    {"imgMoonPos", TWindowKind::MoonPositions, true, false},
    {"imgSunPos", TWindowKind::SunPositions, true, false},
    {"imgApoPerigee", TWindowKind::ApoPerigee, true, false},
    {"imgEaster", TWindowKind::Easter, true, false},
    {"imgEquinoxInfo", TWindowKind::Equinoxes, true, false},
    {"imgRSSNews", TWindowKind::RssNews, true, true},
    {"imgNASANews", TWindowKind::NasaNews, true, true},
    {"imgLunarData", TWindowKind::LunarData, true, false},
    {"imgEyepieces", TWindowKind::Eyepieces, false, true},
    {"imgFeatureSearch", TWindowKind::FeatureSearch, false, true},
    {"imgMoonMaps", TWindowKind::MapMenu, false, true},
    {"imgLunarProperty", TWindowKind::UserFeatures, false, true},
}};

namespace {

const QString kMainCaller = QStringLiteral("Main");
const QString kExplorerCaller = QStringLiteral("LunarExplorer");

// The names are compared exactly, letter case included. An unknown caller gets no rows, which
// makes the menu height 0.
bool InSet(const ReportMenuRowRec& r, const QString& caller) {
    if (caller == kMainCaller) return r.Main;
    if (caller == kExplorerCaller) return r.Explorer;
    return false;
}

}  // namespace

QString ReportMenuCaller(const QString& caller) { return caller.left(80); }

// The classic edition has its own selection and order of rows; otherwise the rows come in table
// order, 0 to 21.
std::vector<int> ReportMenuRowOrder() {
    if (ClassicEdition()) return {kClassicReportMenuRows.begin(), kClassicReportMenuRows.end()};
    std::vector<int> rows;
    for (int i = 0; i < static_cast<int>(kReportMenuRows.size()); ++i) rows.push_back(i);
    return rows;
}

std::vector<int> ReportMenuVisibleRows(const QString& caller) {
    const QString name = ReportMenuCaller(caller);
    WindowOpenArgs args;
    args.Caller = name;
    // The classic edition's menu is the main window's only.
    const bool classic = ClassicEdition();
    std::vector<int> rows;
    for (int i : ReportMenuRowOrder()) {
        const ReportMenuRowRec& r = kReportMenuRows[static_cast<std::size_t>(i)];
        // In the classic edition the flags do not matter, only that the main window is asking. In
        // both editions CanOpenWindow can still remove a row.
        if ((classic ? name == kMainCaller : InSet(r, name)) && CanOpenWindow(r.Kind, args)) rows.push_back(i);
    }
    return rows;
}

int ReportMenuHeight(const QString& caller) {
    return static_cast<int>(ReportMenuVisibleRows(caller).size()) * kReportMenuRowHeight;
}

// ---------------------------------------------------------------------------

TReportMenu::TReportMenu() : TPopupMenu(QStringLiteral("ReportMenu"), kReportMenuWidth, kReportMenuRowHeight) {
    SetCaption(QStringLiteral("Report Menu"));
    for (int i : ReportMenuRowOrder()) {
        TImage* row = AddRow(QString::fromLatin1(kReportMenuRows[static_cast<std::size_t>(i)].Control), QImage());
        row->SetVisible(false);  // until Display shows the caller's set
        row->OnClick = [this, i] { RowClick(i); };
        // Rows outside the edition's list get no picture, hence the null checks in the loops over
        // rowImages_.
        rowImages_[static_cast<std::size_t>(i)] = row;
    }
    OnRowHover = [this](TImage* row) {
        for (int i = 0; i < static_cast<int>(rowImages_.size()); ++i)
            if (rowImages_[static_cast<std::size_t>(i)] == row) RowHover(i);
    };
    FitToRows();
}

void TReportMenu::FormCreate() {
    const QString folder = AppDir + QStringLiteral("/interface/forms/ReportMenu/");
    for (TImage* row : rowImages_)
        if (row) LoadSkinPicture(row, folder + row->objectName() + QStringLiteral(".png"), TPictureRole::Icon);
    LoadSkinPicture(imgArrow, folder + QStringLiteral("imgArrow.png"), TPictureRole::Icon);
}

// All rows are hidden first, since the menu may have been shown for another caller before. The
// size is fitted after the new set is visible and before the popup appears.
void TReportMenu::Display(int left, int top, const QString& caller) {
    CallerName = ReportMenuCaller(caller);
    for (TImage* row : rowImages_)
        if (row) row->SetVisible(false);
    // No null check is needed while the edition stays the same, because the visible rows are a
    // subset of those the constructor built.
    for (int i : ReportMenuVisibleRows(CallerName)) rowImages_[static_cast<std::size_t>(i)]->SetVisible(true);
    FitToRows();
    Popup(left, top);
}

// The date and feature are read at the moment of opening, so the new window gets the current
// selection and not the one from when the menu appeared.
WindowOpenArgs TReportMenu::ArgsFor() const {
    WindowOpenArgs a;
    a.Caller = CallerName;
    a.From = const_cast<TReportMenu*>(this);
    a.Date = Observer.SelectedDate;
    a.Index = ConfigData.FeatureIdx;
    return a;
}

void TReportMenu::RowClick(int i) {
    const ReportMenuRowRec& r = kReportMenuRows[static_cast<std::size_t>(i)];
    if (r.Kind == TWindowKind::MapMenu) return;  // the pointer over it opens the sub-menu
    if (r.Kind == TWindowKind::LibrationDiagram || r.Kind == TWindowKind::Eyepieces) SubMenuOpen = false;
    // The features windows read the database while they open.
    if (r.Kind == TWindowKind::FeaturesList || r.Kind == TWindowKind::LunarFeatures) {
        THourglass busy;
        OpenWindow(r.Kind, ArgsFor());
        return;
    }
    OpenWindow(r.Kind, ArgsFor());
}

void TReportMenu::RowHover(int i) {
    const ReportMenuRowRec& r = kReportMenuRows[static_cast<std::size_t>(i)];
    // Moving onto any other row closes the sub-menu, so it stays open only while the pointer has
    // not reached a different row.
    if (r.Kind != TWindowKind::MapMenu) {
        CloseSubMenu();
        return;
    }
    TImage* row = RowImage(i);
    OpenSubMenu([this, row]() -> TSkinForm* {
        WindowOpenArgs a = ArgsFor();
        // Beside the menu's right edge, level with the Moon maps row.
        a.Position = QPoint(Left() + Width(), Top() + row->Top());
        return OpenWindow(TWindowKind::MapMenu, a);
    });
}
