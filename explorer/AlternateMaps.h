#pragma once
// The maps the explorer's globe can show instead of the standard
// photographic map (the map menu's rows, fMapMenu.h): the hydrogen, iron,
// potassium and gravity maps with their colour keys, and the 750 nm map;
// the files each is read from and whether they are installed.
#include <QString>

// The maps of AlternateMapType 1..5 (0 is the standard map).
enum TAlternateMap : int { amStandard, amHydrogen, amIron, amPotassium, amGravity, amClementine750 };
inline constexpr int kAlternateMapCount = 6;

// A map of one type for a side and its colour key; an empty map for the
// standard map (its path is the explorer's standard map) and for the 750 nm
// map at a Resolution other than 1, 2 or 3 (none is made); an empty key for
// none.
struct AlternateMapRec {
    QString Map;
    QString Key;
};
AlternateMapRec AlternateMapFiles(const QString& appDir, int type, bool nearSide, int resolution);
// Whether the map of a type can be shown: the standard map always; another
// only when its file (and its key, when it has one) is there.
bool AlternateMapAvailable(const QString& appDir, int type, bool nearSide, int resolution);
