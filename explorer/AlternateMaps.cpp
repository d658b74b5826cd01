/*
 * Names the picture files for a kind of Moon map, side and resolution, and tells whether they are
 * installed. AlternateMapFiles only composes paths and touches no disk; AlternateMapAvailable
 * takes those paths and looks each up by FindFileCaseInsensitive. An empty path carries meaning
 * between the two: no map to show, or no key needed.
 */
#include "AlternateMaps.h"

#include "Pictures.h"

AlternateMapRec AlternateMapFiles(const QString& appDir, int type, bool nearSide, int resolution) {
    const QString side = nearSide ? QStringLiteral("Near") : QStringLiteral("Far");
    const QString moon = appDir + QStringLiteral("/Bitmaps/Moon") + side;
    const QString keys = appDir + QStringLiteral("/Bitmaps/");
    switch (type) {
    case amHydrogen: return {moon + QStringLiteral("1024Hydrogen.jpg"), keys + QStringLiteral("MoonHydrogenMapKey.jpg")};
    case amIron: return {moon + QStringLiteral("1024Iron.jpg"), keys + QStringLiteral("MoonIronMapKey.jpg")};
    // The potassium map is read with the iron map's key.
    case amPotassium: return {moon + QStringLiteral("1024Potassium.jpg"), keys + QStringLiteral("MoonIronMapKey.jpg")};
    case amGravity: return {moon + QStringLiteral("1024Gravity.jpg"), keys + QStringLiteral("MoonGravityMapKey.jpg")};
    case amClementine750:
        // Resolutions 1 and 2 share one picture; near side at 3 gives
        // MoonNear2048Clementine750nm.jpg.
        if (resolution == 1 || resolution == 2) return {moon + QStringLiteral("1024Clementine750nm.jpg"), QString()};
        if (resolution == 3) return {moon + QStringLiteral("2048Clementine750nm.jpg"), QString()};
        return {};
    default: return {};
    }
}

bool AlternateMapAvailable(const QString& appDir, int type, bool nearSide, int resolution) {
    // Answered first, because the standard type has an empty path below and would count as
    // missing.
    if (type == amStandard) return true;
    const AlternateMapRec m = AlternateMapFiles(appDir, type, nearSide, resolution);
    if (m.Map.isEmpty() || FindFileCaseInsensitive(m.Map).isEmpty()) return false;
    return m.Key.isEmpty() || !FindFileCaseInsensitive(m.Key).isEmpty();
}
