#pragma once
// The eyepiece menu: the explorer's right-click menu over its globe.
// "Center" centres the view on the point clicked, "Measure Distance"
// makes the next two left clicks measure, and below the "Eyepieces:"
// heading "No Eyepiece - Standard Map Display" and the user's stored
// telescope and eyepiece combinations switch the eyepiece view off or show
// the Moon as large as that combination would, inside its field.
//
// The explorer opens it through OpenWindow(TWindowKind::EyepieceMenu) with
// the screen point of the click and itself as From.
#include "PopupMenu.h"
#include "fEyepieceData.h"

#include <QPoint>
#include <QPointer>

#include <vector>

class TLunarExplorer;

// A row's text, telescope focal length, eyepiece focal length and apparent
// field, and whether it is a combination.
struct EyepieceMenuRowRec {
    QString Text;
    double TelescopeFocal = 0.0, EyepieceFocal = 0.0;  // mm
    int ApparentField = 0;                              // degrees
};
// The combination rows: telescope + " + " + eyepiece, ordered by telescope
// and eyepiece.
std::vector<EyepieceMenuRowRec> EyepieceMenuCombinations(const std::vector<EyepieceComboRec>& combos);

class TEyepieceMenu : public TPopupMenu {
public:
    TEyepieceMenu();

    // The rows by their tag: 0 "Center", 1 "Measure Distance", 2 the
    // "Eyepieces:" heading, 3 "No Eyepiece - Standard Map Display", 4 on
    // the combinations.
    std::vector<TImage*> MenuRows;
    std::vector<EyepieceMenuRowRec> Combinations;
    // The screen position of the globe's view's top-left corner when the
    // menu was opened.
    int OffsetX = 0, OffsetY = 0;
    // The screen point of the click that opened the menu ("Center" centres
    // it); the menu itself may stand elsewhere to stay on the screen.
    QPoint ClickedAt;

    // Reads the combinations (from the explorer's database), builds the
    // rows, places the menu at the screen point and shows it.
    void Display(const QPoint& screen, TLunarExplorer* explorer);
    // A click on the row of a tag; the menu then closes.
    void RowClick(int tag);

private:
    void BuildRows();
    QPointer<TLunarExplorer> explorer_;
    int width_ = 180;
};
