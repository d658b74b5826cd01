/*
 * Sets a card up in two stages: construction makes the empty picture, then the labels and spots a
 * derived constructor adds over it, while the picture file is read only in FormCreate.
 */
#include "fDataCard.h"

#include "fGlobals.h"
#include "fSkinParts.h"

TDataCard::TDataCard(const QString& name, int width, int height, const QString& background, bool closesOnDeactivate)
    : TSkinForm(name, width, height), background_(background), closesOnDeactivate_(closesOnDeactivate) {
    SetCaption(name);
    imgBgnd = new TImage(this);
    imgBgnd->SetBounds(0, 0, width, height);
}

void TDataCard::AddTitleAndExit(const QRect& title, const QRect& exit) {
    lblTitle = SkinTitle(this, title.x(), title.y(), title.width(), title.height());
    lblExit = SkinHotSpot(this, exit.x(), exit.y(), exit.width(), exit.height(), QStringLiteral("Close window"),
                          [this] { Close(); });
}

TLabel* TDataCard::AddLabel(int x, int y, const TFont& font, const QString& text) {
    auto* l = new TLabel(this);
    // The 10 x 15 size is provisional: auto-sizing fits the label to its text, and TDateInfo
    // relies on that width to centre its date.
    l->SetBounds(x, y, 10, 15);
    l->SetFont(font);
    l->SetAutoSize(true);
    l->SetCaption(text);
    return l;
}

void TDataCard::FormCreate() {
    LoadSkinBitmap(imgBgnd, AppDir + QStringLiteral("/interface/") + background_, TPictureRole::Background);
}

void TDataCard::FormShow() { RestoreFormPosition(this); }

void TDataCard::FormDeactivate() {
    // A card built with false here stays open when it loses the focus.
    if (closesOnDeactivate_) Close();
}
