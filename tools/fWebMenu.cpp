/*
 * Builds the link menus from tables of control names and addresses, and sends clicks to the URL
 * service. The constructor makes the rows, FormCreate later loads their pictures by object name,
 * and RowClick looks the address up by row index.
 */
#include "fWebMenu.h"

#include "Services.h"
#include "fEdition.h"
#include "fGlobals.h"

TLinkMenu::TLinkMenu(const QString& name, const QString& caption, std::span<const MenuLinkRow> rows)
    : TPopupMenu(name, kLinkMenuWidth), links_(rows) {
    SetCaption(caption);
    for (int i = 0; i < static_cast<int>(links_.size()); ++i) {
        const MenuLinkRow& r = links_[static_cast<std::size_t>(i)];
        TImage* row = AddRow(QString::fromLatin1(r.Control), QImage(), r.Url ? TMenuRowKind::Item : TMenuRowKind::Heading);
        // Headings get no handler. The index captured here must stay in step with links_.
        if (r.Url) row->OnClick = [this, i] { RowClick(i); };
    }
    FitToRows();
}

void TLinkMenu::FormCreate() {
    const QString folder = AppDir + QStringLiteral("/interface/forms/") + Name() + u'/';
    for (TImage* row : Rows()) LoadSkinPicture(row, folder + row->objectName() + QStringLiteral(".png"), TPictureRole::Icon);
    LoadSkinPicture(imgArrow, folder + QStringLiteral("imgArrow.png"), TPictureRole::Icon);
}

void TLinkMenu::RowClick(int i) {
    if (i < 0 || i >= static_cast<int>(links_.size())) return;
    if (const char* url = links_[static_cast<std::size_t>(i)].Url) Services().OpenUrl(QString::fromLatin1(url));
}

namespace {

std::span<const MenuLinkRow> EditionWebMenuRows() {
    // Both tables are static constants, so the span kept by the menu stays valid.
    if (ClassicEdition()) return ClassicWebMenuRows;
    return WebMenuRows;
}

}  // namespace

TWebMenu::TWebMenu() : TLinkMenu(QStringLiteral("WebMenu"), QStringLiteral("Web Links"), EditionWebMenuRows()) {
    if (ClassicEdition()) {
        // The row is hidden, not removed, so the click indexes still match the table. The base
        // constructor sized the window for all 19 rows, hence the second fit.
        SetRowVisible(Row(QString::fromLatin1(kClassicHiddenWebRow)), false);
        FitToRows();
    }
}
