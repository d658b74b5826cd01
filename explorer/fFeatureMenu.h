#pragma once
// The feature pop-up menu: three rows for one feature, its search in the
// outside photo archive, its pictures and its notes. The feature search
// and the explorer's feature list open it at the pointer (a right or middle
// click); it closes when it loses the focus.
//
//   auto* menu = CreateForm<TFeatureMenu>();
//   menu->Display(x, y, type, name, explorerRow, latitude, longitude);
#include "PopupMenu.h"

#include <QPoint>
#include <QSize>

// Where the menu stands when asked for at (x, y) on a screen of the given
// size: fully on the screen, its bottom at least 32 pixels above the
// screen's bottom edge.
QPoint FeatureMenuPlace(int x, int y, QSize menu, QSize screen);

class TFeatureMenu : public TPopupMenu {
public:
    TFeatureMenu();

    // Places and shows the menu for one feature (latitude and longitude in
    // decimal degrees, north and east positive).
    void Display(int X, int Y, const QString& Type, const QString& Name, int Row, double Latitude,
                 double Longitude);

    TImage *imgJumpToWebPage, *imgImage, *imgNotes;
    QString FeatureType, FeatureName;  // at most 80 characters each
    int ExplorerRow = -1;
    double Latitude = 0.0, Longitude = 0.0;

    void imgJumpToWebPageClick();
    void imgImageClick();
    void imgNotesClick();

protected:
    void FormCreate() override;
    void FormShow() override;
};
