#pragma once
// The main window: the program's hub. It owns the shared state (fMainState.h
// and the engine's Observer), the notification-area icon, the one-second live
// loop and the month calendar, and opens every other window.
//
// The window only draws: every number and text comes from the plain
// functions of fMainState.h, fed by an injected clock.
#include "SkinForm.h"
#include "fConfigData.h"
#include "fEdition.h"
#include "fGlobals.h"
#include "fMainParts.h"
#include "fMainState.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class ConfigurationHost;
class FeaturesConnection;
enum class FeaturesAccess;

class QSystemTrayIcon;
class TMain;
class TSplash;
class TFactino;
class TAbout;
class TMainCommands;

// Globals of the main window (AppDir, DpiScale, InterfaceMissing and
// MoonFactCount are in fGlobals.h).
extern TMain* Main;
// Where the features database is: the user's copy of the shipped file
// Data/FeaturesData.dat under AppDir (FeaturesUserCopy.h), or the shipped
// file itself when no copy can be made. Every window that opens the
// database uses it.
extern QString FeaturesConnectionString;

// The address of the maker's home page (the icon bar's home-page icon).
inline const QString kMakerHomePage = QStringLiteral("https://gloamfield.example.com/");

// The features database path under a program folder.
QString FeaturesDatabasePath(const QString& appDir);

// How the windows open the features database at `path`: read-only when it
// is the shipped file beside the program (AppDir), which is never written.
FeaturesAccess FeaturesAccessOf(const QString& path);
// The windows' connection to the features database (FeaturesConnectionString),
// shared by every window that has it open (SharedFeaturesConnection).
std::shared_ptr<FeaturesConnection> ProgramFeaturesConnection();

// The program's main window (Main) as the configuration window's host
// (fConfiguration.h); without a main window its changes reach no window.
ConfigurationHost& MainConfigurationHost();

// Shows the main window and runs the message loop until the main window
// closes; gives the loop's result. A main window that closed itself while it
// was being shown (a damaged installation, after its box) ends the program
// at once with 1: the loop is not entered, since nothing would end it.
int ShowAndRun(TMain* main);

class TMain : public TSkinForm, public MainWindowParts {
public:
    explicit TMain(MainContext context = {});
    ~TMain() override;

    // The calendar, Moon view, year and time editing and their clicks.
    std::unique_ptr<TMainCommands> Commands;

    // Routines other windows call.
    void ShowSelectedMonth(const DateTimeRec& date);
    void RefreshLatAndLong();
    void InvertPhaseIcons();
    void RefreshMoonView();
    void SetDayTitles();
    // Shows the icons and hot spots whose window can be opened (a window
    // registered in fWindowOpeners.h) and hides the others; the day cells'
    // right click and hint follow the date information window.
    void UpdateWindowDoors();
    // A right press on day cell `cell`: the date information of that day.
    void DayCellRightPress(int cell);
    // Hand a date to the main window: a phase label's text (hour and minute
    // in characters 1-5, day in 8-9) selects that day and time; the year
    // being typed is taken; the typed time is applied (the commands' routines).
    void SelectMajorPhaseDate(const QString& phaseText);
    void AcceptYear();
    void ResetTime();
    // The live tick (Timer1).
    void Timer1Timer();
    // Draws one tick's readouts (the tick's last step): the parts whose
    // texts changed since they were last drawn, and repaints only those.
    void DrawReadouts(const LiveReadoutRec& r);
    // Every visible window hidden (to the notification area, or minimised to
    // the task bar where the desktop has none), and back.
    void MinimiseToTray();
    void RestoreFromTray();
    bool TrayAvailable() const;
    QSystemTrayIcon* TrayIcon() const { return tray_; }
    // Windows the main window has opened (null when closed).
    QPointer<TSplash> Splash;
    QPointer<TFactino> Factino;
    QPointer<TAbout> About;
    // The fact shown at the first activation (-1: none).
    int FirstFactIndex = -1;

    // The handlers of the notification icon's mouse messages.
    void TrayLeftPress();
    void TrayRightRelease();

    // Activation (public so that a test can run it where the platform
    // activates no window).
    void FormActivate() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    // The Observer's place from the settings' place texts.
    void TakeConfiguredPlace();
    void LoadPictures();
    void SetupFontsAndColours();
    void BuildCalendarCells();
    void CutPanelBackgrounds();
    void WireCommands();
    void FillFeatureTypes();
    // The end of the first showing, when the splash's time is up.
    void FinishFirstShow();
    void ShowRandomFact();
    void RestoreReadoutWell(const ReadoutWellRec& w);
    void DrawPanel(TImage* orig, TImage* buf, const PanelReadout& panel);
    void SetTrayIcon(int index);
    void DrawMoonPicture();
    void SetPanelFont(TCanvas& c, bool bold, const QColor& colour);

    QSystemTrayIcon* tray_ = nullptr;
    // Held for the program's life, so that a window opening finds the
    // features database open (ProgramFeaturesConnection).
    std::shared_ptr<FeaturesConnection> features_;
    bool inFirstShow_ = false;
    bool activatePending_ = false;
    QList<QPointer<TSkinForm>> hiddenToTray_;
    // What the Moon picture shows: it is drawn again when the Sun's
    // colongitude moved on, the lit side changed or the shown instant jumped.
    double lastMoonColongitude_ = -1000.0;
    int lastMoonSide_ = 0;
    bool moonPictureStale_ = true;
    // What each readout part (TReadoutPart) was last drawn with
    // (ReadoutPartKeys and the picture under it); empty: to be drawn.
    std::array<std::string, kReadoutPartCount> drawnReadouts_;
    // The shown instant and the clock (UT JDs) at the previous tick.
    double lastTickShownJD_ = 0.0;
    double lastTickClockJD_ = 0.0;
};
