#pragma once
// The daily view ("Daily View"): one local day of the selected date for the
// main window's observer. A 24-hour diagram of the Moon's and the Sun's
// altitude over a sky band coloured by the Sun's twilight, markers where the
// Moon's azimuth passes north, east, south and west, and a table of both
// bodies' azimuth and altitude at every whole hour.
//
// The day's samples, band, grid, markers, positions and table come from
// fDailyViewModel.h; the window only draws them, and prints the day it
// shows (fDailyViewPrint.h).
#include "SkinForm.h"
#include "fDailyViewModel.h"

#include <array>
#include <vector>

// The window shows the main window's selected day: it draws it afresh when
// activated and whenever the main window's date changes (its refresher,
// Follow), and it prints the day it shows.
class TDailyView : public TSkinForm {
public:
    TDailyView();

    TImage* imgInterface;
    TImage* Image1;  // the diagram
    TImage* Image2;  // the band, off screen
    TImage* Image3;  // the table
    std::array<TLabel*, 12> ColumnHeads{};
    TLabel *Label13, *Label14;
    TLabel* lblTitle;
    TLabel* lblDate;  // the date drawn, centred above the diagram
    TImage *icoPrinter, *icoMoon, *icoSun, *icoMinimise, *icoExit;
    TImage *icoMoonOn, *icoMoonOff, *icoSunOn, *icoSunOff;
    std::array<TImage*, 8> PhasePictures{};  // imgNM .. imgWaneCres
    TImage* imgPhase;
    TImage* imgPrinterSun;

    bool ShowMoon = true;
    bool ShowSun = true;
    DailyTwilightRec Twilight;
    DailyBandRec Band;
    DateTimeRec ShownDay{};             // the day drawn (the selected date when drawn)
    double ShownLunation = 0.0;         // its lunation percentage (the phase picture)
    std::vector<DailySampleRec> Track;  // the day drawn, sampled
    std::vector<CompassMarkerRec> Markers;

    // Recomputes the day (selected date, place and zone) and draws diagram,
    // table and date.
    void Recompute();
    // The main window's date changed: draws it afresh unless the window
    // already shows that day, for that place, zone and phase picture.
    void Follow();
    void DisplayDiagram();
    void DisplayNumericData();
    void DetermineMoonPhase();
    void icoMoonClick();
    void icoSunClick();
    void icoPrinterClick();
    // The lunation percentage of the main window's shown instant.
    double LunationPercent() const;

    void FormActivate() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    // What the drawn day depends on: the day, the observer's place and
    // zone, and the phase picture of the shown instant.
    struct DrawnRec {
        int Year = 0, Month = 0, Day = 0;
        double Latitude = 0.0, Longitude = 0.0, Height = 0.0;
        int TZMinutes = 0, DSTMinutes = 0;
        int Phase = -1;
        friend bool operator==(const DrawnRec&, const DrawnRec&) = default;
    };
    DrawnRec Wanted() const;  // for the main window's state now
    DrawnRec drawn_;
};
