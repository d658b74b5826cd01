#pragma once
// The main window's model: its shared state and the plain functions that turn
// the clock and that state into every live text, colour and position the main
// window shows. No widgets here; TMain (fMain.h) only draws what these give.
//
// Time conventions (see fDates.h):
//  - The clock is the computer's UT, read on the place's clock (PlaceClock):
//    UT + TZMinutes + the summer time in force at the place at that instant.
//  - SelectedDate (in the engine's Observer, fObserver.h) holds the selected
//    day with the place clock's time of day; its JD is a local Julian Day.
//  - The shown instant is SelectedDate.JD + TimeOffset (local).
//  - The calculation time handed to the engine is the shown instant minus
//    (TZMinutes + DSTMinutes) / 1440 (UT, used by the engine as TT).
//
// The observer fields the engine reads (SelectedDate, ObserverLongitude,
// ObserverLatitude, TZMinutes, DSTMinutes) live only in the engine's global
// Observer, so the main window, the tool windows and the engine always see
// the same values; MainStateRec holds the rest of the main window's state.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fDates.h"
#include "fEclipse.h"
#include "fMoonCalcs.h"
#include "fObserver.h"
#include "fPhases.h"

// ---------------------------------------------------------------------------
// The clock

// One reading of a clock: the same instant as local civil time and as UT.
// Both records have their JD filled. The computer's clock gives the time of
// its own zone; PlaceClock puts a reading on the place's clock.
struct ClockTime {
    DateTimeRec Local;
    DateTimeRec Utc;
};

// Where the main window reads the time; tests hand in a fake.
using ClockSource = std::function<ClockTime()>;

// The computer's clock, through the clock service (Services().Now): its
// zone's civil time and UT, to the millisecond.
ClockTime SystemClockNow();

// A clock reading for a given UT Julian Day and a zone offset in minutes
// east of Greenwich (the place's clock, tests and fake clocks).
ClockTime ClockFromUtcJD(double utcJD, int zoneMinutes);

// ---------------------------------------------------------------------------
// The shared state

// DSTMinutes (60 or 0) at an instant given as a UT Julian Day.
using SummerTimeAtFn = std::function<int(double utJD)>;

struct MainStateRec {
    double TimeOffset = 0.0;            // days: shown time minus the clock's time
    NewMoonPairRec NewMoons{};          // local JDs of the new moons round the shown instant, on
                                        // its clock (the age is their distance from it)
    MoonDataRec MoonData{};             // the Moon at the shown instant (last tick)
    SunDataRec SunData{};               // the Sun of the last tick
    ApsisTimesRec ApsisTimes{};         // next perigee and apogee after the selected day, each
                                        // in its own summer time with SummerTime
    std::array<PhaseItemRec, 5> PhaseItems{};
    int PhaseCount = 0;                 // 3..5
    EclipseDataRec EclipseData{};       // the month's lunar eclipse; Type 0 = none; with
                                        // SummerTime in that of its greatest eclipse
    double LastPhaseAngle = 0.0;        // degrees
    bool MonthChanged = true;
    bool ExplorerOpen = false;
    bool FirstActivate = true;
    bool AltAzCaptions = true;
    bool ConstellationInClock = true;   // the clock line ends with the constellation
    double LastClockJD = 0.0;           // the place clock's local JD at the last advance (0: none yet)
    // The summer time (DSTMinutes) of an instant (UT Julian Day) by the
    // program's rule (fSummerTime.h), given by the running main window: the
    // shown date then keeps its own summer time, and each phase of the
    // month its own. Empty: DSTMinutes stays as set.
    SummerTimeAtFn SummerTime;
};

// Zone fields from the settings: TZMinutes = (TimeZone - 24) x 30 and
// DSTMinutes = 60 with daylight saving, else 0.
int TZMinutesFromTimeZone(int timeZone);
int DSTMinutesFromFlag(bool daylightSavings);

// The observer's place from the degree, minute and second texts of the
// settings and their direction words. Longitude in radians positive west
// ("East" negates), latitude in radians positive north ("South" negates).
// A text that is not a whole number counts as 0.
struct ObserverPlaceRec {
    double Longitude = 0.0;
    double Latitude = 0.0;
};
ObserverPlaceRec ObserverPlaceFromTexts(const std::string& latDeg, const std::string& latMin,
                                        const std::string& latSec, const std::string& latDir,
                                        const std::string& longDeg, const std::string& longMin,
                                        const std::string& longSec, const std::string& longDir);

// The shown instant (local JD) and the calculation time (UT JD).
double ShownLocalJD(const MainStateRec& state);
double CalculationJD(const MainStateRec& state);

// A clock reading on the place's clock: Local is its UT plus TZMinutes and
// the summer time in force at the place at that instant (state.SummerTime;
// without it the Observer's DSTMinutes); Utc is kept. The instant is the
// same everywhere, so the computer's own zone plays no part: a place in
// that zone reads the computer's civil time.
ClockTime PlaceClock(const MainStateRec& state, const ClockTime& now);

// The last shown instant the running clock reaches (local JD): 31 December
// 9999 23:59:59, the end of the last year a date can be typed in.
double LastShownJD();

// Start of the run: TimeOffset 0, SelectedDate = the place clock's date and
// time (PlaceClock) with its JD.
void StartClock(MainStateRec& state, const ClockTime& now);

// The summer time (DSTMinutes) a local instant (local JD) at a place
// tzMinutes east of Greenwich is read with, by `summerTime`: `preferred`
// when it reads that local time right (both do in the hour the clocks go
// back), else the reading on the summer clock (standard time in the hour
// skipped in spring).
int SummerTimeOfLocal(double localJD, int tzMinutes, int preferred, const SummerTimeAtFn& summerTime);

// With state.SummerTime: DSTMinutes := the summer time of the shown instant,
// `preferred` (mostly the one in use) where both read it (SummerTimeOfLocal).
// True when it changed.
bool FollowShownSummerTime(MainStateRec& state, int preferred);

// The principal phases of the month of `date` (as PhasesOfMonth), each at
// the local time of its own summer time by `summerTime`: a phase belongs
// to the month when its local time so read falls in it. Observer's
// DSTMinutes is left as it was.
int PhasesOfMonthInOwnSummerTime(const DateTimeRec& date, std::span<PhaseItemRec> items,
                                 const SummerTimeAtFn& summerTime);

// Selecting SelectedDate's day: its JD recomputed, the shown instant's
// summer time (FollowShownSummerTime), LastPhaseAngle, NewMoons (round the
// shown instant) and ApsisTimes (after SelectedDate; with state.SummerTime
// each apsis's JD and text in the summer time of its own instant).
void SelectDayState(MainStateRec& state);

// A month change: the shown instant's summer time, the month's principal
// phases (each in its own summer time with state.SummerTime), its eclipse
// check (with state.SummerTime every local time of the eclipse in the
// summer time of its greatest eclipse, as in the eclipse list), then the
// day selection.
void ShowMonthState(MainStateRec& state);

// New moons bracketing the shown instant: NewMoons is kept when it already
// holds the instant (Previous <= shown < Next), else found afresh round it.
void EnsureNewMoonsAroundShown(MainStateRec& state);

// The date takes the clock's time of day (hour to millisecond); its Julian
// Day is computed again.
void TakeClockTimeOfDay(DateTimeRec& date, const DateTimeRec& clockLocal);

// Advance of the clock, read on the place's clock (PlaceClock): the place's
// midnight moves the date on. SelectedDate takes that clock's time of day.
// The shown instant follows the clock without jumps: when the clock's date
// moved on (or back) since the last advance, SelectedDate keeps pace by the
// same whole days, so a long pause (a suspended computer) or a clock set
// back across midnight moves the shown instant exactly as far as the clock.
// Before the first reading, a time of day that wrapped by more than half a
// day counts as one midnight. SelectedDate's date is then kept equal to the shown
// instant's date, the whole days moving between SelectedDate and TimeOffset,
// so the shown date moves on once, at the shown midnight. The shown instant
// stops at LastShownJD (the date never runs into the year 10000).
// Returns true when SelectedDate's date changed (the month must be redrawn).
bool AdvanceClock(MainStateRec& state, const ClockTime& now);

// Whether the shown instant jumped between two ticks: it moved otherwise
// than the clock did, by more than half a second either way (a typed time,
// another day or month, back to now). Both instants are JDs of one time
// scale; at the first tick (no earlier reading: the previous JDs 0) false.
bool ShownInstantJumped(double previousShownJD, double previousClockJD, double shownJD, double clockJD);

// ---------------------------------------------------------------------------
// Texts

// Whole days/hours/minutes with at least two digits and their letter: "05d".
std::string AgePartText(int value, char letter);

// Date text of SelectedDate.JD + offset (FormatDateTimeText), at most 60.
std::string FormatOffsetDateTime(const DateTimeRec& date, double timeOffset);

// " in Pisces" ... " in Aquarius" for a right ascension in hours (0..24);
// the last matching row of the table wins. Empty when no row holds it.
std::string ConstellationText(double raHours);

// Right ascension in hours from the hour, minute and second texts of a
// DmsTextRec (its sign not used). NaN when the texts are not numbers.
double HoursFromDmsText(const DmsTextRec& t);

// Phase name and notification icon (0 new .. 7 waning crescent) for a
// percentage of the lunation.
struct PhaseNameRec {
    std::string Name;  // at most 25 characters
    int Icon = 0;
    double Percent = 0.0;
};
PhaseNameRec MoonPhaseName(double age, const NewMoonPairRec& newMoons, const MainStateRec& state,
                           const DateTimeRec& selectedDate);

// Local mean sidereal time at a UT date record, or at a UT Julian Day, for a
// longitude (radians, positive west): "hh:mm:ss" (Meeus 12.4).
std::string LocalSiderealTimeText(const DateTimeRec& ut, double observerLongitude);
std::string LocalSiderealTimeText(double utJD, double observerLongitude);

// The age and lunation number at the shown instant from a bracketing pair.
struct AgeRec {
    double Age = 0.0;   // days since the previous new moon, never negative
    int Lunation = 0;   // Brown's lunation number (lunation 1 began 1923 January 17)
};
AgeRec MoonAge(double shownLocalJD, const NewMoonPairRec& newMoons);

// ---------------------------------------------------------------------------
// The readouts of one tick

struct RgbColourRec {
    std::uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const RgbColourRec&, const RgbColourRec&) = default;
};
inline constexpr RgbColourRec kCanvasTextColour{0, 255, 255};    // aqua on black
inline constexpr RgbColourRec kPanelTextColour{255, 255, 176};   // value texts
inline constexpr RgbColourRec kClockTextColour{0, 0, 128};       // navy, bold 11 pt

// A text drawn with its top-left corner at (X, Y).
struct PlacedText {
    int X = 0, Y = 0;
    std::string Text;
};

// An angle (Mode 0) or hour value (Mode 1) drawn in its parts: whole units
// at X, minutes at MinutesX, seconds at SecondsX, all at Y.
struct PlacedDms {
    int X = 0, MinutesX = 0, SecondsX = 0, Y = 0;
    DmsTextRec Value;
    int Mode = 0;
};

// A panel: a clean background cut from the skin at (Left, Top) in the
// window, the values drawn on it in panel coordinates.
struct PanelReadout {
    int Left = 0, Top = 0;
    std::vector<PlacedDms> Values;
};

struct LiveReadoutRec {
    // On the window's canvas (aqua on black).
    PlacedText Illumination;     // "99.1234%     " at (370,120)
    PlacedText Distance;         // "384400 km  " at (370,150)
    PlacedDms TopoRA, TopoDec, Parallax, Diameter;
    std::array<PlacedText, 3> Age;          // "05d" "18h" "00m" at y 134
    PlacedText ApogeeDate, ApogeeDistance;  // y 244
    PlacedText PerigeeDate, PerigeeDistance;  // y 258
    PlacedText Lunation;         // (370,284) after a black fill of (368,282)-(400,304)
    // Panels (value-text colour).
    PanelReadout SunPanel, MoonPanel, LibrationPanel;
    // Clock line (navy, bold) at (0,48) in a band 800 x 24.
    std::string ClockText;       // centred in x 26..524 at y 4
    std::string SiderealText;    // "LST: hh:mm:ss" centred in x 545..775 at y 4
    // Other results.
    std::string Constellation;
    PhaseNameRec Phase;          // name, tray icon, percent
    AgeRec MoonAgeValue;
};

// The recessed value boxes of the main window's face (its skin draws them at
// the same places) that hold the texts the tick draws on the window itself:
// illumination, age and distance; the four place values with their signs;
// apogee and perigee; the lunation number (room for a minus sign and five
// digits). Each is restored from the clean face before its texts are drawn,
// so a shorter text leaves nothing of a longer one.
struct ReadoutWellRec {
    int X = 0, Y = 0, Width = 0, Height = 0;
};
inline constexpr std::array<ReadoutWellRec, 4> kReadoutWells{{
    {358, 119, 88, 47}, {358, 173, 88, 59}, {358, 243, 160, 31}, {358, 283, 88, 17},
}};

// The parts of the window the tick draws into, each redrawn and repainted on
// its own when what it shows has changed: the four value boxes (in the
// order of kReadoutWells), the Sun, Moon and libration panels, and the
// clock line.
enum class TReadoutPart { Well1, Well2, Well3, Well4, SunPanel, MoonPanel, LibrationPanel, ClockLine };
inline constexpr int kReadoutPartCount = 8;

// The value box that holds a text drawn with its top-left at (x, y)
// (TReadoutPart::Well1..Well4), or -1.
int ReadoutWellAt(int x, int y);

// What the tick draws into each part (every text with its place), as a key
// per part: a part whose key is the one it was last drawn with shows that
// already. A text on the window's face that lies in no value box counts for
// every box.
std::array<std::string, kReadoutPartCount> ReadoutPartKeys(const LiveReadoutRec& r);

// The texts the tick draws on the window's face, in drawing order.
struct FaceReadoutRec {
    const PlacedText* Text = nullptr;  // one of the two is set
    const PlacedDms* Dms = nullptr;
};
std::vector<FaceReadoutRec> FaceReadouts(const LiveReadoutRec& r);

// Bands of the clock line and the left x of a text of a given pixel width.
inline int ClockTextX(int textWidth) { return 26 + (498 - textWidth) / 2; }
inline int SiderealTextX(int textWidth) { return 545 + (230 - textWidth) / 2; }

// The Moon position panel at (174,382): azimuth, altitude, position angle of
// the bright limb and phase angle (the captions "Az.:", "Alt.:", "P.A.:",
// "Ph.A:", altAz set), or, behind the captions "Co:", "lo:", "bo:", "PAA:",
// the Sun's selenographic colongitude, the topocentric librations in
// longitude and latitude and the position angle of the Moon's axis.
PanelReadout MoonPanelReadout(const MoonDataRec& moon, bool altAz);

// Every live text from the state after MoonData has been computed; `utcNow`
// is the clock's UT (for the sidereal time). Updates state.NewMoons when
// the shown instant has left the stored pair.
LiveReadoutRec BuildReadouts(MainStateRec& state, const DateTimeRec& utcNow);

// One tick of the live loop: advance the clock (on the place's clock), the
// shown instant's summer time (with state.SummerTime; while the shown time
// is the clock's, the place clock's own reading tells which reading of an
// hour read twice is now), the month state when the date or its summer time
// moved on, the Moon and Sun at the shown instant, and the readouts.
struct TickResult {
    bool DateChanged = false;  // the month was redrawn for a new date or summer time
    LiveReadoutRec Readout;
};
TickResult MainTick(MainStateRec& state, const ClockTime& now);
