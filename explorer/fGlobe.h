#pragma once
// The lunar explorer window ("Lunar Explorer"): the Moon as a lit globe or a
// flat map in a square map area with its pan and zoom knobs, the view
// buttons, the pointer and distance readouts, the date of the view, the
// libration animation, and the feature list panel on the right.
//
// The window only draws and routes events: every view, map, picture and
// reading comes from ExplorerScene (fGlobeView.h). What it takes from the
// main window comes in through ExplorerContext. The program opens it through
// the window openers (TWindowKind::Explorer, ExplorerWindows.h).
#include "SkinForm.h"
#include "fGlobeView.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class FeaturesConnection;

// What the explorer reads from and writes to the main window, and where it
// finds the features database and the memory for its maps.
struct ExplorerContext {
    std::function<MoonDataRec()> MainMoonData;        // the main window's MoonData
    std::function<double()> TimeOffset;               // the main window's TimeOffset, days
    std::function<void(bool)> SetExplorerOpen;        // the main window's ExplorerOpen
    std::function<bool()> MainWindowHasFocus;         // the window that has the focus now is the main window
    QString FeaturesDatabase;                         // path of the features database
    QString AppFolder;                                // the program's folder
    MapAllocator Allocator = DefaultMapAllocator;
};

// The context of the running program: the main window's state (through
// the global Main), FeaturesConnectionString and AppDir.
ExplorerContext MainWindowExplorerContext();

class TLunarExplorer : public TSkinForm {
public:
    explicit TLunarExplorer(ExplorerContext context = MainWindowExplorerContext());
    ~TLunarExplorer() override;

    ExplorerContext Context;
    ExplorerScene Scene;
    ExplorerLayoutRec Layout;

    // ---- controls --------------------------------------------------------
    TImage *imgTop, *imgBottom, *imgLeft, *imgRight, *imgVertical, *imgHorizontal;
    TLabel* lblTitle;
    TImage* GLSceneViewer1;  // the globe's picture
    TImage* Image1;          // the flat map's view
    TImage* imgData;         // the feature list panel
    TComboBox* cmbDataSet;
    TScrollBar *ScrollBar1, *ScrollBar2;
    TStringGrid StringGrid1{16, 1};
    QWidget* Panel1;
    TRadioButton *rdoAllQuads, *rdoNWQuad, *rdoNEQuad, *rdoSEQuad, *rdoSWQuad, *rdoNPole, *rdoSPole;
    TImage *imgUpDown, *imgLeftRight, *imgZoom;
    TLabel *Label6, *Label7, *lblMoonLat, *lblMoonLong;
    TLabel *lblDistanceCalc, *lblFrom, *lblTo, *lblFromNS, *lblFromEW, *lblToNS, *lblToEW, *lblDistance;
    TLabel* lblDate;
    TComboBox* ComboBox1;  // the map print scale
    TImage *icoProjection, *icoOptics, *icoFace, *icoTerminator, *icoStdView, *icoMenu, *icoLibrationAnim,
        *icoLibrationStop, *icoGrid, *icoPrint, *icoResize, *icoLabels, *icoMinimise, *icoExit;
    TTimer Timer1{30000, false};  // renews the terminator features of the list
    TTimer Timer2{100, false};    // the libration animation

    // The pictures the icons take.
    struct IconPictures {
        QImage icoSpherical, icoMercator, icoNearSide, icoFarSide, icoNearSideDisabled, icoFarSideDisabled;
        QImage icoTerminatorYes, icoTerminatorNo, icoGridOn, icoGridOff;
        QImage icoLibrationAnimEnabled, icoLibrationAnimDisabled, icoLibrationStopEnabled, icoLibrationStopDisabled;
        QImage Optics[4], OpticsDisabled[4];  // binoculars, telescope, diagonal, refractor with diagonal
        QImage icoNHemisphere, icoSHemisphere;
    } Pictures;

    // ---- state -----------------------------------------------------------
    bool LabelsOn = false;
    bool ParallacticTilt = false;
    bool MeasuringDistance = false;
    DistanceReadoutRec Distance;
    double PointerLatitude = 0.0, PointerLongitude = 0.0;
    bool MainActivatedMeanwhile = false;
    bool SearchInProgress = false;
    int AlternateMapType = 0;
    int SelectedListRow = 32000;
    AnimationRec Animation;
    bool AnimationRunning() const { return Timer2.Enabled(); }

    // ---- commands (the icons, buttons and knobs) -----------------------------
    void icoProjectionClick();
    void icoOpticsClick();
    void icoFaceClick();
    void icoTerminatorClick();
    void icoGridClick();
    void icoResizeClick();
    void icoLibrationAnimClick();
    void icoLibrationStopClick();
    void icoExitClick();
    void icoMenuClick();
    void icoPrintClick();
    void SelectView(ExplorerView v);
    void Timer2Timer();

    // Marks the feature of this type and name on the map (switching the
    // side, or leaving a pole view, where it lies elsewhere) and shows it.
    // False when it is not found or the database fails (its box shown).
    bool DisplayFeatureOnMap(const QString& Type, const QString& Name);
    void UnmarkFeature();
    // The main window's Moon data and date: the globe turned and lit for them.
    void NewDateDisplayUpdate();
    // The pointer readout at a point of the map area (view pixels).
    void PointerMovedTo(int x, int y);
    // A mouse release over the globe at a point of the map area.
    void GetDistanceMeasurement(TMouseButton button);
    // Centres the view on a point of the map area.
    void CentreOnSelectedPoint(int X, int Y);
    // Draws the current view (globe or flat map) and places the knobs.
    void UpdateDisplay();

    void FormActivate() override;
    void FormDeactivate() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    void xxx();
    void LoadSkin();
    void InitExplorerScreen();
    void ShowWithFallback();
    void UpdateIcons();
    void CheckViewButton();
    void PlaceKnobs();
    void CentreDateLabel();
    void SetDateText(const QString& text);
    void ShowDistanceLabels();
    void WireEvents();
    void KnobDown(TImage* knob, int x, int y);
    void KnobMove(TImage* knob, int x, int y);
    void KnobUp(TImage* knob);
    void DrawTracks();

    std::unique_ptr<FeaturesConnection> db_;
    QImage frame_;  // the globe's last picture
    TImage* dragKnob_ = nullptr;
};
