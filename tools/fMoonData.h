#pragma once
// The Moon data sheet: a fixed sheet of the Moon's physical and orbital
// constants. It computes nothing; MoonDataRows holds every row.
#include "fDataCard.h"

#include <QString>

#include <array>

struct MoonDataRow {
    int Y;               // top of the row, pixels
    int CaptionX;        // left of the caption
    const char* Caption;
    const char* Value;   // UTF-8; superscripts and degree signs are part of the text
};

// Value column's left edge, pixels.
inline constexpr int kMoonDataValueX = 270;

// The rows, top to bottom. Values are the accepted figures (IAU and the
// NSSDC lunar fact sheet); miles and feet converted with 1 mile = 1.609344 km
// and 1 foot = 0.3048 m.
inline constexpr std::array<MoonDataRow, 22> MoonDataRows = {{
    {78, 36, "Mass:", "7.346e+22 kg"},
    {96, 36, "Mass (Earth=1):", "0.012300"},
    {114, 36, "Equatorial Radius:", "1738.1 km (1080 miles)"},
    {132, 36, "Equatorial Radius (Earth=1):", "0.27251"},
    {150, 36, "Mean Density:", "3.34 gm/cm\u00B3"},
    {168, 38, "Mean Distance from Earth:", "384,400 km (238,855 miles)"},
    {186, 36, "Rotational Period:", "27.32166 days"},
    {204, 36, "Orbital Period:", "27.32166 days"},
    {222, 36, "Average Length of Lunar Day:", "29.53059 days"},
    {240, 36, "Mean Orbital Velocity:", "1.022 km/sec (0.635 miles/sec)"},
    {258, 36, "Orbital Eccentricity:", "0.0549"},
    {276, 36, "Axial Tilt:", "1.5424\u00B0"},
    {294, 36, "Orbital Inclination:", "5.1454\u00B0"},
    {312, 36, "Equatorial Surface Gravity:", "1.62 m/sec\u00B2 (5.315 feet/sec\u00B2)"},
    {330, 36, "Surface Gravity (Earth=1):", "0.17"},
    {348, 36, "Equatorial Escape Velocity:", "2.38 km/sec (1.479 miles/sec)"},
    {366, 36, "Visual Geometric Albedo:", "0.12"},
    {384, 36, "Magnitude:", "-12.74"},
    {402, 36, "Mean Surface Temperature (Day):", "107 \u00B0C"},
    {420, 36, "Mean Surface Temperature (Night):", "-153 \u00B0C"},
    {436, 36, "Maximum Surface Temperature:", "123 \u00B0C"},
    {454, 36, "Minimum Surface Temperature:", "-233 \u00B0C"},
}};

class TMoonData : public TDataCard {
public:
    TMoonData();

    std::array<TLabel*, 22> Captions{};
    std::array<TLabel*, 22> Values{};

protected:
    void FormCreate() override;
};
