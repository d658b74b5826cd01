/*
 * Shows a small popup with two picture rows and passes a release over either one to the explorer
 * that opened it. Display stores that explorer and must come before a row can do anything, because
 * without an explorer a release just closes the menu.
 */
#include "fExplorerPrintMenu.h"

#include "fFeatureMenu.h"
#include "fGlobals.h"
#include "fGlobe.h"

TExplorerPrintMenu::TExplorerPrintMenu() : TPopupMenu(QStringLiteral("ExplorerPrintMenu"), 180, 20) {
    SetCaption(QStringLiteral("Print Menu"));
    imgCurrMap = AddRow(QStringLiteral("imgCurrMap"), QImage());
    imgTermList = AddRow(QStringLiteral("imgTermList"), QImage());
    for (TImage* row : {imgCurrMap, imgTermList})
        row->OnMouseUp = [this, row](TMouseButton, TShiftState, int, int) { RowMouseUp(row); };
    FitToRows();
}

// Each picture's file is named after its object, so renaming an object needs its file renamed too.
void TExplorerPrintMenu::FormCreate() {
    const QString folder = AppDir + QStringLiteral("/interface/forms/ExplorerPrintMenu/");
    for (TImage* row : {imgCurrMap, imgTermList, imgArrow})
        LoadSkinPicture(row, folder + row->objectName() + QStringLiteral(".png"), TPictureRole::Icon);
}

void TExplorerPrintMenu::Display(int left, int top, TLunarExplorer* explorer) {
    explorer_ = explorer;
    ArrowLeft = 7;
    // Under its icon, moved left or up where it would leave the screen.
    const QPoint at = FeatureMenuPlace(left, top, QSize(Width(), Height()), Services().ScreenSize());
    // Negative coordinates become 0, which keeps the menu's top left corner reachable.
    Popup(std::max(0, at.x()), std::max(0, at.y()));
}

void TExplorerPrintMenu::RowMouseUp(TImage* row) {
    // The menu goes first, so that the print dialog is not its child.
    const QPointer<TLunarExplorer> e = explorer_;
    Close();
    if (!e) return;
    if (row == imgCurrMap) e->PrintCurrentMap();
    else if (row == imgTermList) e->PrintListedFeatures();
}
