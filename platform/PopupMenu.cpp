/*
 * Stacks picture rows in a window, marks the row under the pointer, and links menus into chains
 * that close singly or together as the focus moves. Rows, kinds and gaps are parallel lists
 * sharing one index. Each menu points weakly to its parent and its sub-menu, so a deleted menu
 * reads as null. Focus loss and Escape choose which menu to close, and FormClose carries the
 * closing down the chain. The links are cut before a sub-menu is closed, which keeps nested calls
 * from closing it twice.
 */
#include "PopupMenu.h"

#include <QApplication>

#include <algorithm>

TPopupMenu::TPopupMenu(const QString& name, int width, int rowHeight)
    : TSkinForm(name, width, rowHeight), rowHeight_(rowHeight) {
    imgArrow = new TImage(this);
    imgArrow->setObjectName(QStringLiteral("imgArrow"));
    imgArrow->SetBounds(ArrowLeft, 0, 15, rowHeight);
    imgArrow->SetVisible(false);
    imgArrow->SetEnabled(false);  // the pointer reaches the row beneath
    SetClosesOnEscape(true);
}

TPopupMenu::~TPopupMenu() = default;

TImage* TPopupMenu::AddRow(const QString& name, const QImage& picture, TMenuRowKind kind, int gapAbove) {
    auto* row = new TImage(this);
    row->setObjectName(name);
    row->SetBounds(0, 0, Width(), rowHeight_);
    if (!picture.isNull()) row->SetPicture(picture);
    row->SetCursor(kind == TMenuRowKind::Item ? crHandPoint : crArrow);
    row->OnMouseMove = [this, row](TShiftState, int, int) { RowMouseMove(row); };
    rows_ << row;
    kinds_ << kind;
    gaps_ << std::max(gapAbove, 0);
    // A new child control lies above its older siblings, so the arrow has to be raised again after
    // each added row.
    imgArrow->raise();
    FitToRows();
    return row;
}

QList<TImage*> TPopupMenu::VisibleRows() const {
    QList<TImage*> shown;
    for (TImage* r : rows_)
        if (r->Visible()) shown << r;
    return shown;
}

TImage* TPopupMenu::Row(const QString& name) const {
    for (TImage* r : rows_)
        if (r->objectName() == name) return r;
    return nullptr;
}

TMenuRowKind TPopupMenu::RowKind(const TImage* row) const {
    const int i = static_cast<int>(rows_.indexOf(const_cast<TImage*>(row)));
    // A null or foreign row counts as a heading, so it never gets the arrow.
    return i >= 0 ? kinds_[i] : TMenuRowKind::Heading;
}

void TPopupMenu::SetRowVisible(TImage* row, bool visible) {
    if (row) row->SetVisible(visible);
}

void TPopupMenu::FitToRows() {
    int y = 0;
    for (int i = 0; i < rows_.size(); ++i) {
        // A hidden row gives up its gap too. With 20-pixel rows and gaps 0, 2, 0 the tops are 0,
        // 22, 42 and the height 62; hiding the first gives tops 2 and 22 and height 42.
        if (!rows_[i]->Visible()) continue;
        y += gaps_[i];
        rows_[i]->SetBounds(0, y, Width(), rowHeight_);
        y += rowHeight_;
    }
    SetClientSize(Width(), std::max(y, 1));
}

void TPopupMenu::SetArrowPicture(const QImage& picture) {
    if (picture.isNull()) imgArrow->ClearPicture();
    else imgArrow->SetPicture(picture);
}

void TPopupMenu::RowMouseMove(TImage* row) {
    if (!row || !rows_.contains(row)) return;
    hovered_ = row;
    const bool item = RowKind(row) == TMenuRowKind::Item;
    imgArrow->SetBounds(ArrowLeft, row->Top(), imgArrow->Width(), imgArrow->Height());
    imgArrow->SetVisible(ShowArrow && item);
    imgArrow->raise();
    // This runs last because the handler may close menus; nothing of this one is touched
    // afterwards.
    if (OnRowHover) OnRowHover(row);
}

void TPopupMenu::Popup(int left, int top) {
    move(left, top);
    Show();
}

void TPopupMenu::FormShow() {
    closing_ = false;  // a menu that closing only hid is shown again
    imgArrow->SetLeft(ArrowLeft);
    imgArrow->SetVisible(false);
    SubMenuOpen = false;
}

void TPopupMenu::FormActivate() { SubMenuOpen = false; }

TPopupMenu* TPopupMenu::OpenSubMenu(const std::function<TSkinForm*()>& open) {
    if (sub_ && !sub_->Released()) return sub_.data();
    SubMenuOpen = true;
    TSkinForm* w = open ? open() : nullptr;
    // A window of another type is left as `open` made it, but is not linked, so this menu will not
    // close it.
    auto* sub = dynamic_cast<TPopupMenu*>(w);
    if (!sub || sub->Released()) {
        SubMenuOpen = false;
        return nullptr;
    }
    sub->parent_ = this;
    sub_ = sub;
    return sub;
}

void TPopupMenu::CloseSubMenu() {
    if (!sub_) return;
    const QPointer<TPopupMenu> sub = sub_;
    // Cleared before the focus moves: if the sub-menu's focus loss calls back into this method, it
    // returns at the first check.
    sub_.clear();
    SubMenuOpen = false;
    // The focus comes back here first, so this menu still closes when the
    // user later clicks elsewhere.
    if (sub->isActiveWindow() || !QApplication::activeWindow()) activateWindow();
    sub->closing_ = true;
    sub->Close();
}

void TPopupMenu::CloseMenuChain() {
    // Only the topmost unreleased menu is closed here. With A over B over C, a call on C closes A,
    // whose FormClose closes B, which closes C.
    TPopupMenu* root = this;
    while (root->parent_ && !root->parent_->Released()) root = root->parent_.data();
    root->Close();
}

bool TPopupMenu::InSubChain(const QWidget* w) const {
    for (const TPopupMenu* m = sub_.data(); m && w; m = m->sub_.data())
        if (m == w) return true;
    return false;
}

bool TPopupMenu::InParentChain(const QWidget* w) const {
    for (const TPopupMenu* m = parent_.data(); m && w; m = m->parent_.data())
        if (m == w) return true;
    return false;
}

void TPopupMenu::FocusLost(QWidget* nowActive) {
    // Closing a menu can itself take its focus away; this check stops that from starting another
    // close.
    if (closing_ || Released()) return;
    // The focus went on to this menu's own sub-menu: stay open.
    if (InSubChain(nowActive)) return;
    // Back to a parent: only this menu (and its sub-menus) close.
    if (InParentChain(nowActive)) {
        if (parent_) parent_->CloseSubMenu();
        else Close();
        return;
    }
    // Anywhere else: the whole chain closes.
    CloseMenuChain();
}

void TPopupMenu::EscapeClose() {
    // The parent does the closing while it still links here, so that it can take the focus back
    // first.
    if (parent_ && !parent_->Released() && parent_->sub_ == this) parent_->CloseSubMenu();
    else Close();
}

// When no window of the program is active this passes null, which fails both chain tests and
// closes the whole chain.
void TPopupMenu::FormDeactivate() { FocusLost(QApplication::activeWindow()); }

void TPopupMenu::FormClose(TCloseAction& action) {
    closing_ = true;
    (void)action;  // the form's close action: released, or hidden where the menu is kept
    if (sub_) {
        const QPointer<TPopupMenu> sub = sub_;
        sub_.clear();
        sub->closing_ = true;
        sub->Close();
    }
    SubMenuOpen = false;
    // The comparison leaves the parent alone when it has already dropped this menu or linked
    // another one.
    if (parent_ && parent_->sub_ == this) {
        parent_->sub_.clear();
        parent_->SubMenuOpen = false;
    }
}
