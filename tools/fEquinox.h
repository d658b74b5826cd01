#pragma once
// The equinox window: the local times and dates of the year's equinoxes and
// solstices, named by the seasons of the observer's hemisphere, and the
// length of each season.
//
// EquinoxTexts computes every text from the year and the observer's zone;
// TEquinox only shows them.
#include "fDataCard.h"

#include <QString>

#include <array>
#include <functional>

struct EquinoxTextsRec {
    // The year's March equinox, June solstice, September equinox, December
    // solstice and the next year's March equinox: JDE (TT), refined.
    std::array<double, 5> JDE{};
    // The first four as local civil Julian Days (UT + zone + summer time of
    // the instant), 30 seconds added so that cut minutes read as rounded.
    std::array<double, 4> LocalJD{};
    // Season lengths d0..d3 in days, cut to hundredths (d3 ends at the next
    // March equinox).
    std::array<double, 4> Length{};
    // In the captions' order (spring, summer, autumn, winter) for the
    // observer's hemisphere: "hh:mm   dd Mon" and "92.75 days".
    std::array<QString, 4> EventText;
    std::array<QString, 4> LengthText;
};

// Summer-time minutes (0 or 60) of the observer at an instant (Julian Day, UT).
using SummerMinutesAt = std::function<int(double utJD)>;

// Every value and text of the window for a year. tzMinutes: the observer's
// zone, minutes east of Greenwich; summer: the summer time at each event's
// instant; north: the observer is north of the equator (spring is then the
// March equinox; otherwise the September one, and the lengths follow).
EquinoxTextsRec EquinoxTexts(int year, int tzMinutes, const SummerMinutesAt& summer, bool north);

class TEquinox : public TDataCard {
public:
    TEquinox();

    // Computes and fills the labels for the year and shows the window.
    void EquinoxesAndSolstices(int year);

    TLabel *lblSpring = nullptr, *lblSummer = nullptr, *lblAutumn = nullptr, *lblWinter = nullptr;
    TLabel *lblSpringDur = nullptr, *lblSummerDur = nullptr, *lblAutumnDur = nullptr, *lblWinterDur = nullptr;

protected:
    void FormCreate() override;
};
