#pragma once
// Moon maps and pictures rendered from the albedo map.
#include <QImage>
#include <QString>
#include <QStringList>

class MoonSphere;

enum class HemisphereMap { Near, Far, NorthPole, SouthPole };

// A square hemisphere map of size x size pixels: x = W/180 x longitude + W/2,
// y = H/2 - H/180 x latitude over longitudes -90..90 of the hemisphere.
// Near: longitudes -90..90. Far: 90..270 (180 at the centre, east to the
// right). Poles: the pole at the centre, the 90 E meridian to the right,
// the far side (north) or the near side (south) at the top.
QImage RenderHemisphereMap(const MoonSphere& sphere, HemisphereMap which, int size);

// The globe texture: the whole map, equirectangular, width x width/2.
QImage RenderGlobeTexture(const MoonSphere& sphere, int width, bool mirrored);

// The Sun's light on the phase pictures, as on the explorer's globe: 20
// times full strength, so the sunlit side shows at the full Moon's
// brightness up to a narrow band at the terminator. (A Moon lit as a matt
// sphere would show a crescent's limb, where the light grazes, at a
// fraction of the full Moon's light; the real Moon's lit limb is as bright
// as the full Moon's.)
inline constexpr double kPictureSunlightGain = 20.0;

// Phase picture n (0..40 over one lunation: 0 and 40 new, 20 full) of
// size x size, lit as a northern (or southern) observer sees it (the
// phase-display program renders its own set with the same renderer).
QImage RenderPhasePicture(const MoonSphere& sphere, int n, int size, bool southern);

// Writes every map and picture under runtimeDir; returns the relative paths
// written, or an error text in *error.
QStringList WriteMoonPictures(const MoonSphere& sphere, const QString& runtimeDir, QString* error);
