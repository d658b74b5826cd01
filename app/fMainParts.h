#pragma once
// The main window's controls and state, apart from its routines: the main
// window (fMain.h) is made of them, and its calendar, Moon view and time
// commands (fMainCommands.h) work on them without knowing the window.
#include "Controls.h"
#include "fEdition.h"
#include "fMainState.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <utility>

// What the main window takes from outside besides the platform services:
// the clock and the splash's wait.
struct MainContext {
    ClockSource Clock = SystemClockNow;
    int SplashWaitMs = 3000;  // how long the splash shows (0: no wait)
    bool FactBoxModal = true;  // the fact box waits for the user (false: tests)
    QString AppFolder;         // the program's folder; empty: where the program file is
    // Whether the desktop has a notification area.
    std::function<bool()> TrayAvailable;
    // Which program this main window belongs to (fEdition.h).
    TEdition Edition = TEdition::Pro;
    // Called each tick with the live Moon while the explorer is open (the
    // classic edition renews its explorer's terminator list this way).
    std::function<void(const MoonDataRec&)> ExplorerTick;
    // The classic edition's feature sets, which are not in the features
    // database: the names of its data files in the program's folder
    // `appDir`, in list order.
    std::function<QStringList(const QString& appDir)> FeatureSetFiles;
};

// One weekday heading and one day cell: small labels with their own look.
class TDayLabel : public TLabel {
public:
    TDayLabel(QWidget* parent, int i);
};
class TDateLabel : public TLabel {
public:
    TDateLabel(QWidget* parent, int row, int col, bool interfaceMissing);
};

// What the main window shows and keeps; the window lays the controls out.
struct MainWindowParts {
    explicit MainWindowParts(MainContext context) : Context(std::move(context)) {}

    MainStateRec State;
    MainContext Context;

    // The clock now, on the place's clock (PlaceClock).
    ClockTime PlaceNow() const { return PlaceClock(State, Context.Clock()); }

    // Icon bar and hot spots.
    TImage *icoPrinter, *icoOptics, *icoTable, *icoLinks, *icoClock, *icoReports, *icoExplore, *icoEclipse;
    TImage *icoShop, *icoGLF, *icoConfig, *icoHelp, *icoAbout, *icoMinimise, *icoExit;
    TLabel *lblTitle, *lblLibrationDiagram, *lblSimilarIllumination, *lblLibration;
    TLabel *lblSelectedmonth, *lblSelectedYear, *lblSelectedMonthShadow, *lblSelectedYearShadow;
    std::array<TImage*, 5> imgPhase{};
    std::array<TLabel*, 5> lblPhase{};
    std::array<TLabel*, 4> lblMoonCaption{};  // "Az.:", "Alt.:", "P.A.:", "Ph.A:"
    TImage* imgCurrDate;
    TImage* imgMoon;
    // Hidden pictures and buffers.
    TImage* imgBackground;
    TImage *imgBinoculars, *imgTelescope, *imgDiagonal, *imgRefractorWithDiag;
    TImage *imgMoonParamsOrig, *imgMoonParams, *imgSunParamsOrig, *imgSunParams;
    TImage *imgLibParamsOrig, *imgLibParams, *imgClockBgnd, *imgClockBuf;
    TComboBox* cmbDatafiles;
    std::array<QImage, 8> ImageList1;        // the phase icons of the notification area
    std::array<QImage, 5> PhasePictures;     // new, first quarter, full, last quarter, blue
    QList<TDayLabel*> DayLabels;
    QList<TDateLabel*> DateLabels;
    TTimer Timer1{1000, false};
    TTimer CursorTimer{250, false};

    int OpticsState = 0;
    int FirstWeekday = 0, MonthLength = 0, FirstDayCell = 0;
    bool FirstShowDone = false;    // the splash has been shown (first showing)
    bool PhasePicturesTurned = false;
    int TrayIconIndex = -1;        // the phase icon last put into the notification area
    LiveReadoutRec LastReadout;    // what the last tick drew
    int TickCount = 0;
    int MoonPictureDraws = 0;      // how often the Moon picture was drawn
};
