#pragma once
// Pop-up menus: borderless windows of picture rows.
//
// Each row is a picture control (its caption is part of the picture),
// stacked from the top in the order the rows were added; only visible rows
// take room, and the window's height is fitted to them. A hover mark follows
// the row under the pointer: the arrow picture `imgArrow` moved to the row's
// top (or, with ShowArrow off, only the hand cursor). Headings take no click
// and hide the arrow.
//
// Focus: a menu closes itself when it loses the focus (closing releases
// it, unless its close action is caHide: a kept menu is only hidden). A sub-menu opened with OpenSubMenu takes the focus over without
// closing its parent; when the sub-menu loses the focus to its parent only
// the sub-menu closes, when it loses it to anything else the whole chain
// closes; closing a parent closes its sub-menu.
//
//   auto* menu = CreateForm<TPopupMenu>(QStringLiteral("ShopMenu"), 265);
//   TImage* row = menu->AddRow(QStringLiteral("imgStore"), picture);
//   row->OnClick = [] { Services().OpenUrl(QStringLiteral("https://...")); };
//   menu->SetArrowPicture(arrow);
//   menu->FitToRows();
//   menu->Popup(left, top);
//
//   // A row that opens a sub-menu when the pointer is over it:
//   menu->OnRowHover = [menu, mapsRow](TImage* row) {
//       if (row == mapsRow) menu->OpenSubMenu([] { return OpenTheMapMenu(); });
//       else menu->CloseSubMenu();
//   };
//
// Escape closes the menu that has the focus: a sub-menu alone (the focus
// goes back to its parent), any other menu with its sub-menus.
//
// Windows that derive from it and override FormShow, FormActivate,
// FormDeactivate or FormClose call the TPopupMenu version too.
#include "SkinForm.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

enum class TMenuRowKind {
    Item,     // hand cursor, arrow beside it, takes clicks
    Heading,  // arrow cursor, arrow hidden, no click
};

class TPopupMenu : public TSkinForm {
public:
    // A menu window of the given form name and width; rows are rowHeight
    // pixels high.
    TPopupMenu(const QString& name, int width, int rowHeight = 20);
    ~TPopupMenu() override;

    // ---- rows ----
    // Adds a row below the others (gapAbove pixels left free above it). The
    // row is a picture control named `name`, as wide as the menu; a null
    // picture leaves the row blank, still reacting to the pointer.
    TImage* AddRow(const QString& name, const QImage& picture, TMenuRowKind kind = TMenuRowKind::Item,
                   int gapAbove = 0);
    QList<TImage*> Rows() const { return rows_; }
    QList<TImage*> VisibleRows() const;
    TImage* Row(const QString& name) const;  // null when there is none
    TMenuRowKind RowKind(const TImage* row) const;
    // Shows or hides a row; FitToRows then closes the gaps.
    void SetRowVisible(TImage* row, bool visible);
    // Stacks the visible rows from the top and fits the window's height to
    // them (at least one pixel: a window cannot be empty).
    void FitToRows();
    int RowHeight() const { return rowHeight_; }

    // ---- hover mark ----
    TImage* imgArrow;
    int ArrowLeft = 7;      // where the arrow stands (set again at every showing)
    bool ShowArrow = true;  // false: only the hand cursor marks the row
    void SetArrowPicture(const QImage& picture);
    // The row the pointer was last over (null before any).
    TImage* HoveredRow() const { return hovered_; }
    // Runs on every pointer move over a row, after the mark has moved.
    std::function<void(TImage* row)> OnRowHover;
    // What a move over `row` does (the row controls call it; tests too).
    void RowMouseMove(TImage* row);

    // ---- showing ----
    // Places the window at (left, top) and shows it (it takes the focus).
    void Popup(int left, int top);

    // ---- sub-menus ----
    // Opens a sub-menu unless one is open: `open` creates (or finds) and
    // shows it. The sub-menu then has the focus while this menu stays open.
    // Gives the sub-menu, or null when `open` gave no pop-up menu.
    TPopupMenu* OpenSubMenu(const std::function<TSkinForm*()>& open);
    // Closes the open sub-menu (if any) and takes the focus back.
    void CloseSubMenu();
    TPopupMenu* SubMenu() const { return sub_.data(); }
    TPopupMenu* ParentMenu() const { return parent_.data(); }
    // Set from OpenSubMenu until the sub-menu closes or this menu is
    // activated again.
    bool SubMenuOpen = false;
    // Closes this menu with its parents and sub-menus (a row that has done
    // its work, or a click elsewhere).
    void CloseMenuChain();

    // What losing the focus does, given the window that has it now (null:
    // none of the program's windows): public so that a test can run it
    // where the platform moves no focus.
    void FocusLost(QWidget* nowActive);

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormDeactivate() override;
    void FormClose(TCloseAction& action) override;
    void EscapeClose() override;

private:
    bool InSubChain(const QWidget* w) const;
    bool InParentChain(const QWidget* w) const;

    int rowHeight_;
    QList<TImage*> rows_;
    QList<TMenuRowKind> kinds_;
    QList<int> gaps_;
    TImage* hovered_ = nullptr;
    QPointer<TPopupMenu> sub_;
    QPointer<TPopupMenu> parent_;
    bool closing_ = false;
};
