#pragma once
// The explorer's print menu: two rows under the explorer's print icon,
// "print the current map" and "print the feature list" (the list the
// panel last loaded, with each feature's comment and the user's observing
// notes). Releasing any mouse button over a row prints; the menu then
// closes.
//
// The explorer opens it through OpenWindow(TWindowKind::ExplorerPrintMenu)
// with the icon's place and itself as From.
#include "PopupMenu.h"

#include <QPointer>

class TLunarExplorer;

class TExplorerPrintMenu : public TPopupMenu {
public:
    TExplorerPrintMenu();

    TImage* imgCurrMap;
    TImage* imgTermList;

    // Places the menu at (left, top) for the explorer and shows it.
    void Display(int left, int top, TLunarExplorer* explorer);
    // A release over a row: prints what it names, then closes the menu.
    void RowMouseUp(TImage* row);

protected:
    void FormCreate() override;

private:
    QPointer<TLunarExplorer> explorer_;
};
