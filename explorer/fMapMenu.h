#pragma once
// The map menu: the sub-menu of the report menu's Moon maps row while the
// explorer is open. Its six rows put another map on the explorer's globe:
// the standard photographic map, the hydrogen, iron, potassium and gravity
// maps with their colour keys, and the 750 nm map. A map whose file is not
// installed beside the program is shown greyed with a hint and cannot be
// chosen.
//
// The report menu opens it through OpenWindow(TWindowKind::MapMenu, ...)
// with the position beside its Moon maps row and itself as From.
#include "AlternateMaps.h"
#include "PopupMenu.h"

#include <QString>

#include <array>

// The rows' control names and picture files (under AppDir + "/bitmaps/"),
// shown and greyed (none for the standard map, which is always there).
struct MapMenuRowRec {
    const char* Control;
    const char* Picture;
    const char* GreyedPicture;
    const char* Title;  // what the hint of a greyed row names
};
extern const std::array<MapMenuRowRec, kAlternateMapCount> kMapMenuRows;

class TLunarExplorer;

class TMapMenu : public TPopupMenu {
public:
    TMapMenu();

    std::array<TImage*, kAlternateMapCount> Rows{};
    // Whether row i can be chosen (its map is installed).
    bool RowAvailable(int i) const { return available_[std::size_t(i)]; }

    // Places the menu and shows it; the rows' maps are looked up for the
    // explorer's side and resolution.
    void Display(int left, int top);
    // A click on row i: the explorer shows its map, and the menus close.
    void RowClick(int i);
    // Shows the map and its key on the explorer, then closes this menu and
    // the report menu; false when the map could not be shown (the explorer
    // has said why and kept its map).
    bool DisplayMap(const QString& mapPath, const QString& keyPath);

protected:
    void FormCreate() override;

private:
    TLunarExplorer* Explorer() const;
    std::array<bool, kAlternateMapCount> available_{};
    std::array<QImage, kAlternateMapCount> pictures_{}, greyedPictures_{};
};
