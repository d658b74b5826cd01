#pragma once
// Lunar eclipses at the full moons of a month: whether one happens, its
// type, magnitudes, contact times and whether the shared Observer sees it.
//
// Source: Meeus, Astronomical Algorithms, 2nd ed. (1998) ch. 54, with the
// second edition's arguments M, M', F, Omega, E; the mean phase is the first
// edition's (MeanPhaseJDE, fPhases.h).
//
// Time scales: the series gives the greatest eclipse in dynamical time
// (JDE); UT = JDE - DeltaT(year)/86400 with the caller's whole year.
// Results are local: UT + (TZMinutes + DSTMinutes)/1440 from the shared
// Observer (fObserver.h). Whether the Observer sees the eclipse comes from
// the Moon's altitude from P1 to P4 (LunarHorizonCrossings, fRiseSet.h), with the
// upper limb on the horizon as at moonrise and moonset.
//
// No state, no allocation, no exceptions. The routines never touch a
// window: a month whose full moon lies too far from a node asks its caller,
// through EclipseDataRec::CloseDetails, to close an open details window.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "ShortString.h"
#include "fDates.h"
#include "fPhases.h"

// EclipseDataRec::EclipseType
inline constexpr std::uint8_t kEclipseNone = 0;
inline constexpr std::uint8_t kEclipsePenumbral = 1;
inline constexpr std::uint8_t kEclipsePartial = 2;
inline constexpr std::uint8_t kEclipseTotal = 3;

// Indices into EclipseDataRec::ContactJD, ContactLongitude, ContactLatitude.
enum EclipseContact : int {
    kContactP1 = 0,   // Moon enters the penumbra
    kContactU1 = 1,   // Moon enters the umbra
    kContactU2 = 2,   // totality begins
    kContactMax = 3,  // greatest eclipse
    kContactU3 = 4,   // totality ends
    kContactU4 = 5,   // Moon leaves the umbra
    kContactP4 = 6,   // Moon leaves the penumbra
};

// The typed form of EclipseDataRec::Visibility.
enum class EclipseVisibilityKind : std::uint8_t { NotVisible, PartiallyVisible, Visible };

inline constexpr std::string_view kVisibleText = "Visible";
inline constexpr std::string_view kPartiallyVisibleText = "Partially Visible";
inline constexpr std::string_view kNotVisibleText = "Not Visible";

// One lunar eclipse. Times are local. When EclipseType is kEclipseNone only
// EclipseType and CloseDetails are meaningful.
struct EclipseDataRec {
    ShortString<60> WorkText;     // full date text of the last contact formed
    ShortString<5> MaxTime;       // "hh:mm" of greatest eclipse (minutes cut)
    ShortString<5> P1Time;        // "hh:mm" Moon enters the penumbra
    ShortString<5> P4Time;        // "hh:mm" Moon leaves the penumbra
    ShortString<5> U1Time;        // "hh:mm" Moon enters the umbra; "" for a penumbral eclipse
    ShortString<5> U4Time;        // "hh:mm" Moon leaves the umbra; "" for a penumbral eclipse
    ShortString<5> U2Time;        // "hh:mm" totality begins; "" unless total
    ShortString<5> U3Time;        // "hh:mm" totality ends; "" unless total
    ShortString<40> MaxDateText;  // "dd Monthname yyyy" of greatest eclipse
    double UmbralMagnitude = 0.0;
    double PenumbralMagnitude = 0.0;
    std::uint8_t EclipseType = kEclipseNone;  // kEclipseNone..kEclipseTotal
    ShortString<18> Visibility;   // "Visible", "Partially Visible" or "Not Visible"
    DateTimeRec MaxDate;          // local date and time of greatest eclipse (JD not filled)
    std::array<double, 7> ContactJD{};  // local Julian Days by EclipseContact; 0 where the
                                        // contact does not happen
    double PenumbraRadius = 0.0;  // rho = 1.2848 + u, Earth radii at the Moon's distance
    double UmbraRadius = 0.0;     // sigma = 0.7403 - u, Earth radii
    double Gamma = 0.0;           // least distance of the Moon's centre from the shadow
                                  // axis, Earth radii (negative: Moon south of the axis)
    std::array<double, 7> ContactLongitude{};  // Moon's ecliptic longitude at each contact,
                                               // radians; filled by the details window
    std::array<double, 7> ContactLatitude{};   // Moon's ecliptic latitude, radians; ditto

    // Typed results beside the texts.
    EclipseVisibilityKind VisibilityKind = EclipseVisibilityKind::NotVisible;
    double MaxUT = 0.0;        // UT Julian Day of greatest eclipse
    bool CloseDetails = false; // no eclipse this month because a full moon lay too far
                               // from a node (|sin F| > 0.36): the caller closes an open
                               // details window
};

// Examines every full moon (K with a fractional part of +/-0.5) among
// items[0..count) (count cut to items.size()) and returns the eclipse
// found, or a record with EclipseType = kEclipseNone. A full moon without
// eclipse does not replace an eclipse found earlier in the list; a later
// eclipse replaces an earlier one. year: the whole year used for Delta T.
EclipseDataRec CheckForEclipse(std::span<const PhaseItemRec> items, int count, int year);

// The eclipse, if any, at the full moon `item` (Meeus ch. 54): fills
// `data` (in-out; see EclipseDataRec for what type 0 leaves). year: whole
// year for Delta T. Sets CloseDetails when |sin F| > 0.36. A year outside
// 1..9999, a zone offset outside +/-14 h or a non-finite K give
// EclipseType = kEclipseNone.
void EclipseCalcs(const PhaseItemRec& item, int year, EclipseDataRec& data);

// Whether an eclipse from p1 to p4 ("hh:mm" local) is seen while the Moon
// is up from rise to set ("hh:mm", or "None" for both when the Moon does
// not rise or set that day). Times past midnight are allowed for (a set
// before the rise, a p4 before p1). A Moon that rises after p1 and sets
// before p4 counts as "Visible". Texts that are not "hh:mm" give
// "Not Visible". (EclipseCalcs follows the Moon's altitude through the
// eclipse instead, which also holds where the Moon rises and sets twice or
// the eclipse spans two local days.)
std::string_view CheckEclipseVisibility(std::string_view rise, std::string_view set,
                                        std::string_view p1, std::string_view p4);

// The typed form of CheckEclipseVisibility.
EclipseVisibilityKind EclipseVisibilityOf(std::string_view rise, std::string_view set,
                                          std::string_view p1, std::string_view p4);

// hours * 60 + minutes of an "hh:mm" text; -1 when characters 1-2 and 4-5
// are not digits.
int EclipseTimeMinutes(std::string_view hhmm);
