/*
 * Runs a popup of map rows that switch the picture on the explorer's globe. The constructor builds
 * the rows, FormCreate loads their pictures, and Display then decides, at every opening, which
 * rows can be chosen. RowClick relies on the flags Display left in available_, records the chosen
 * row in the explorer and hands the files to DisplayMap, which closes the menus whatever the
 * outcome. The explorer is looked up by name at each use and never stored.
 */
#include "fMapMenu.h"

#include "Pictures.h"
#include "fConfigData.h"
#include "fGlobals.h"
#include "fGlobe.h"
#include "fWindowOpeners.h"

// A row's position here is also the map number given to AlternateMapAvailable and
// AlternateMapFiles and kept in the explorer's AlternateMapType, so reordering rows changes which
// map each one opens.
const std::array<MapMenuRowRec, kAlternateMapCount> kMapMenuRows = {{
    {"imgStandardMap", "StandardMap.bmp", "", "standard map"},
    {"imgHydrogen", "HydrogenMap.bmp", "HydrogenMapGreyed.bmp", "hydrogen map"},
    {"imgIron", "IronMap.bmp", "IronMapGreyed.bmp", "iron map"},
    {"imgPotassium", "PotassiumMap.bmp", "PotassiumMapGreyed.bmp", "potassium map"},
    {"imgGravity", "GravityMap.bmp", "GravityMapGreyed.bmp", "gravity map"},
    {"imgClementine750nm", "Clementine750nmMap.bmp", "Clementine750nmMapGreyed.bmp", "750 nm map"},
}};

// ---------------------------------------------------------------------------

TMapMenu::TMapMenu() : TPopupMenu(QStringLiteral("MapMenu"), 180, 20) {
    SetCaption(QStringLiteral("Map Menu"));
    for (int i = 0; i < kAlternateMapCount; ++i) {
        TImage* row = AddRow(QString::fromLatin1(kMapMenuRows[std::size_t(i)].Control), QImage(), TMenuRowKind::Item,
                             i == 1 ? 2 : 0);
        // The index is captured by value, so each handler keeps its own row after the loop ends.
        row->OnClick = [this, i] { RowClick(i); };
        Rows[std::size_t(i)] = row;
    }
    // A greyed row takes no mark.
    OnRowHover = [this](TImage* row) {
        for (int i = 0; i < kAlternateMapCount; ++i)
            if (Rows[std::size_t(i)] == row && !available_[std::size_t(i)]) imgArrow->SetVisible(false);
    };
    FitToRows();
}

void TMapMenu::FormCreate() {
    const QString folder = AppDir + QStringLiteral("/bitmaps/");
    for (int i = 0; i < kAlternateMapCount; ++i) {
        TImage* row = Rows[std::size_t(i)];
        const QString path = folder + QString::fromLatin1(kMapMenuRows[std::size_t(i)].Picture);
        LoadPictureReporting(row, [&] { LoadSkinFile(path, row); });
        // Display replaces the row's picture with the greyed one, so the normal picture is kept
        // here to be put back later.
        pictures_[std::size_t(i)] = row->Picture();
        const char* greyed = kMapMenuRows[std::size_t(i)].GreyedPicture;
        if (*greyed) greyedPictures_[std::size_t(i)] = LoadSkinImage(folder + QString::fromLatin1(greyed));
    }
    LoadSkinPicture(imgArrow, AppDir + QStringLiteral("/interface/forms/MapMenu/imgArrow.png"), TPictureRole::Icon);
}

TLunarExplorer* TMapMenu::Explorer() const {
    // The cast gives null when no such form is found or it has another type; callers must check.
    return dynamic_cast<TLunarExplorer*>(FindForm(QStringLiteral("LunarExplorer")));
}

void TMapMenu::Display(int left, int top) {
    // Without an explorer the rows are judged by the program folder, the near side and the
    // configured resolution.
    const TLunarExplorer* e = Explorer();
    const QString dir = e ? e->Scene.AppDir : AppDir;
    const bool near = e ? e->Scene.NearSideShown : true;
    const int resolution = e ? e->Scene.Settings.Resolution : ConfigData.Resolution;
    for (int i = 0; i < kAlternateMapCount; ++i) {
        const bool ok = AlternateMapAvailable(dir, i, near, resolution);
        available_[std::size_t(i)] = ok;
        TImage* row = Rows[std::size_t(i)];
        const QImage& picture = pictures_[std::size_t(i)];
        if (ok) {
            row->SetPicture(picture);
            row->SetHint(QString());
            row->SetCursor(crHandPoint);
        } else {
            // Greyed: the skin's quieter picture of the row.
            row->SetPicture(greyedPictures_[std::size_t(i)]);
            row->SetHint(QStringLiteral("The ") + QString::fromLatin1(kMapMenuRows[std::size_t(i)].Title)
                         + QStringLiteral(" is not installed with this copy of Orbelline Pro."));
            row->SetCursor(crArrow);
        }
    }
    ArrowLeft = 7;
    Popup(left, top);
}

void TMapMenu::RowClick(int i) {
    // Greyed rows keep their click handler, so this test is what stops them. The flags start
    // false, so nothing can be chosen before the first Display.
    if (i < 0 || i >= kAlternateMapCount || !available_[std::size_t(i)]) return;
    TLunarExplorer* e = Explorer();
    if (!e) {
        CloseMenuChain();
        return;
    }
    // With map 0 shown and row 2 clicked, the type becomes 2 before loading and returns to 0 if
    // loading fails. The explorer is looked up afresh for that, in case it has gone meanwhile.
    const int previous = e->AlternateMapType;
    e->AlternateMapType = i;
    const AlternateMapRec m = AlternateMapFiles(e->Scene.AppDir, i, e->Scene.NearSideShown, e->Scene.Settings.Resolution);
    // A map that cannot be read leaves the explorer with the map it showed.
    if (!DisplayMap(m.Map, m.Key))
        if (TLunarExplorer* still = Explorer()) still->AlternateMapType = previous;
}

bool TMapMenu::DisplayMap(const QString& mapPath, const QString& keyPath) {
    THourglass wait;
    TLunarExplorer* e = Explorer();
    // No explorer counts as a failure.
    const bool shown = e && e->DisplayAlternateMap(mapPath, keyPath);
    CloseMenuChain();
    return shown;
}
