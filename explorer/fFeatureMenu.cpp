/*
 * Shows a three-row menu for one feature and hands that feature on to a web search, a pictures
 * window or a notes window. Display stores the feature's details in the members, and the click
 * handlers read them later, so the menu has to be opened through Display for a click to act on the
 * right feature. Each handler does its work under an hourglass and then closes the whole menu
 * chain.
 */
#include "fFeatureMenu.h"

#include "fFeatureLists.h"
#include "fGlobals.h"
#include "fWindowOpeners.h"

namespace {

constexpr int kMenuWidth = 180, kRowHeight = 20;
constexpr int kMaxTextLength = 80;

}  // namespace

// Moves the menu left or up just far enough to fit. On a screen 1920 wide, a 180 wide menu asked
// for at x = 1800 would end at 1980, so it is placed at 1740.
QPoint FeatureMenuPlace(int x, int y, QSize menu, QSize screen) {
    if (x + menu.width() > screen.width()) x = screen.width() - menu.width();
    if (y + menu.height() > screen.height() - 32) y = screen.height() - menu.height() - 32;
    return QPoint(x, y);
}

TFeatureMenu::TFeatureMenu() : TPopupMenu(QStringLiteral("FeatureMenu"), kMenuWidth, kRowHeight) {
    SetCaption(QStringLiteral("Feature Menu"));
    ArrowLeft = 5;
    imgJumpToWebPage = AddRow(QStringLiteral("imgJumpToWebPage"), QImage());
    imgJumpToWebPage->SetHint(QStringLiteral("Search the lunar photo archive for this feature"));
    imgJumpToWebPage->OnClick = [this] { imgJumpToWebPageClick(); };
    imgImage = AddRow(QStringLiteral("imgImage"), QImage());
    imgImage->SetHint(QStringLiteral("Pictures of this feature"));
    imgImage->OnClick = [this] { imgImageClick(); };
    imgNotes = AddRow(QStringLiteral("imgNotes"), QImage());
    imgNotes->SetHint(QStringLiteral("Notes on this feature"));
    imgNotes->OnClick = [this] { imgNotesClick(); };
    FitToRows();
}

void TFeatureMenu::FormCreate() {
    const QString folder = AppDir + QStringLiteral("/interface/forms/FeatureMenu/");
    // The object name doubles as the picture's file name, so renaming a row means renaming its
    // .png as well.
    for (TImage* row : Rows()) LoadSkinPicture(row, folder + row->objectName() + QStringLiteral(".png"), TPictureRole::Icon);
    LoadSkinPicture(imgArrow, folder + QStringLiteral("imgArrow.png"), TPictureRole::Icon);
}

void TFeatureMenu::FormShow() {
    TPopupMenu::FormShow();
    imgArrow->SetLeft(5);
}

void TFeatureMenu::Display(int X, int Y, const QString& Type, const QString& Name, int Row, double Latitude_,
                           double Longitude_) {
    const QPoint at = FeatureMenuPlace(X, Y, QSize(Width(), Height()), Services().ScreenSize());
    ExplorerRow = Row;
    FeatureType = Type.left(kMaxTextLength);
    FeatureName = Name.left(kMaxTextLength);
    Latitude = Latitude_;
    Longitude = Longitude_;
    Popup(at.x(), at.y());
}

void TFeatureMenu::imgJumpToWebPageClick() {
    {
        // The inner block destroys busy before CloseMenuChain runs, so the hourglass does not
        // outlast the opening of the page.
        THourglass busy;
        OpenWebAddress(FeatureWebAddress(FeatureType, FeatureName, Latitude, Longitude));
    }
    // The browser takes the focus; the menu has done its work either way.
    CloseMenuChain();
}

void TFeatureMenu::imgImageClick() {
    {
        THourglass busy;
        WindowOpenArgs a;
        // Name() is this form's own name; the feature's name travels separately in a.Name.
        a.Caller = Name();
        a.Index = ExplorerRow;
        a.Type = FeatureType;
        a.Name = FeatureName;
        a.Latitude = Latitude;
        a.Longitude = Longitude;
        OpenWindow(TWindowKind::FeatureImages, a);
    }
    CloseMenuChain();
}

void TFeatureMenu::imgNotesClick() {
    {
        THourglass busy;
        WindowOpenArgs a;
        a.Caller = Name();
        a.Index = ExplorerRow;
        a.Type = FeatureType;
        a.Name = FeatureName;
        OpenWindow(TWindowKind::FeatureNotes, a);
    }
    CloseMenuChain();
}
