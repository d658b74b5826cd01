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
#include "ExplorerContext.h"
#include "SkinForm.h"
#include "fFeaturePanel.h"
#include "fFeatureWindows.h"
#include "fGlobeView.h"
#include "fLabels.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class FeaturesConnection;

// The map print scale of the scale box's entry ("100%", "75%", "50%",
// "25%"); 1 for any other entry.
double MapPrintScale(int itemIndex);

class TLunarExplorer : public TSkinForm {
public:
    explicit TLunarExplorer(ExplorerContext context);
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
    TLabel* lblRuklChart;  // "Rükl Chart: N" while a chart is shown
    QWidget* pnlMapKey;    // the colour key of an alternate map
    TImage* imgMapKey;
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
    int RuklChartNumber = 0;  // the atlas chart last chosen (0: none yet)
    AnimationRec Animation;
    bool AnimationRunning() const { return Timer2.Enabled(); }

    // ---- commands (the icons, buttons and knobs) -----------------------------
    // (The classic edition's explorer, a subclass, does the projection,
    // print and measuring commands its own way.)
    virtual void icoProjectionClick();
    void icoOpticsClick();
    void icoFaceClick();
    void icoTerminatorClick();
    void icoGridClick();
    void icoResizeClick();
    void icoLibrationAnimClick();
    void icoLibrationStopClick();
    void icoExitClick();
    void icoMenuClick();
    virtual void icoPrintClick();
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
    virtual void GetDistanceMeasurement(TMouseButton button);
    // Centres the view on a point of the map area.
    void CentreOnSelectedPoint(int X, int Y);
    // Draws the current view (globe or flat map) and places the knobs.
    void UpdateDisplay();

    // ---- the feature list panel -----------------------------------------------------
    FeatureRec IdentifiedFeature;
    int ListShownRows = 0;
    // The terminator band query into the grid.
    void OnTerminator();
    // OnTerminator, the scroll bars set up, the list drawn (Timer1's tick).
    void UpdateTerminatorFeatures();
    // Loads the list of the drop-down's chosen item.
    void cmbDataSetClick();
    void InitialiseScrollBars();
    // Draws the list (or, while "Feature Identified" is chosen, the feature).
    void DisplayDataBitmap();
    // Identifies the feature under the pointer and shows it on the panel.
    void IdentifySelectedFeature();
    // Shows a feature (whole degrees of latitude and longitude, name, type)
    // in the view that holds it and marks it.
    void SelectQuadrantAndMarkFeature(int latitude, int longitude, const QString& name, const QString& type);
    // A release of a mouse button over the list at (x, y) of the panel.
    void ListMouseUp(TMouseButton button, int x, int y);
    // The chart list's row for chart N: the chart shown and its features
    // offered in the drop-down.
    void ChooseRuklChart(int chartNumber);
    bool FeatureIdentifiedShown() const;
    // The feature menu at a screen point for one feature (unless a feature
    // menu is open).
    void OpenFeatureMenu(const QPoint& screen, const QString& type, const QString& name, double latitude,
                         double longitude);
    // A feature's pictures or notes flag changed (the feature windows tell):
    // the lists showing it follow.
    void FeatureFlagChanged(const QString& type, const QString& name, TFeatureFlag flag, bool on);
    // The eyepiece menu at a point of the globe's view (a right button's
    // release), unless it is open.
    void OpenEyepieceMenu(int x, int y);
    // What the grid lists, as the list printout's title names it.
    QString ListedTitle() const { return listTitle_; }
    // The feature types in display order, as the drop-down lists them.
    const QStringList& FeatureTypes() const { return featureTypes_; }
    // Prints the rows of a grid of feature list rows (16 columns) with the
    // features' comments and the user's observing notes, under the title
    // and the selected date, over as many landscape pages as they need.
    void PrintFeaturesList(const QString& title, const TStringGrid& grid);

    // ---- labels ------------------------------------------------------------------
    // Rebuilds the labels for the view (while LabelsOn on the globe; else
    // there are none).
    void UpdateLabelFont();
    // Removes every label.
    void DestroyObjects();
    // Labels removed, the view redrawn, the labels rebuilt.
    void RefreshMapDisplay();
    // A release on the labels icon: the left button toggles the labels, the
    // right one opens the label settings first (modal); then the labels are
    // made again.
    void icoLabelsMouseUp(TMouseButton button);
    const LabelSprites& Labels() const { return labels_; }
    // The features the labels name, in the order of Labels().
    const std::vector<FeatureLabelRec>& LabelRows() const { return labelRows_; }

    // ---- eyepiece view and standard view -------------------------------------
    // The eyepiece view on (with a combination's Factor) or off; a shown
    // atlas chart is hidden.
    void SetEyepieceView(bool on, double factor);
    // Back to the Moon of the main window: the parallactic angle as the
    // settings say, the eyepiece view as asked, no atlas chart.
    void ChangeToStandardView(bool on, double factor);
    // The standard view icon: the standard map, no eyepiece, no chart.
    void icoStdViewClick();

    // ---- atlas charts and alternate maps --------------------------------------
    // Outlines chart N (1..76) with the Moon at the atlas's mean orientation
    // and everything outside the chart dimmed.
    void DisplayRuklChart(int chartNumber);
    bool ChartShown() const;
    // Shows a map (an empty path: the standard map) on the globe with its
    // colour key (an empty path: none). False when the map cannot be loaded
    // (the graphics error box shown; the previous map stays).
    bool DisplayAlternateMap(const QString& mapPath, const QString& keyPath);

    // ---- printing -----------------------------------------------------------------
    // The picture of the view as the map printout has it: the globe at
    // size x size pixels with its labels, chart frame and eyepiece ring on
    // the given background, or the flat map's view cut from the working map
    // at the map's own resolution.
    QImage PrintPicture(const QColor& background) const;
    // Prints the current view, scaled by the print scale box.
    void PrintCurrentMap();
    // Prints the list the panel last loaded, titled after it.
    void PrintListedFeatures();

    void FormActivate() override;
    void FormDeactivate() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    // The icons' pictures, states and doors for the view.
    virtual void UpdateIcons();
    void ShowDistanceLabels();

    // ---- where the features come from ----------------------------------------------
    // The features database here; the classic edition's explorer reads its
    // feature data files instead. Rows are feature list rows
    // (ExplorerListColumn). A reader that fails tells the user itself; the
    // rows read before the failure stay.
    // The drop-down's items for the main window's feature types.
    virtual QStringList FeatureSetListItems(const QStringList& types);
    // The features on the terminator of the given Moon.
    virtual void ReadTerminatorRows(const MoonDataRec& moon, std::vector<QStringList>& rows);
    // The features of a drop-down item other than the terminator's.
    virtual void ReadSetRows(const QString& item, std::vector<QStringList>& rows);
    // The feature under a point of the map (degrees, north and east positive).
    virtual std::optional<FeatureRec> ReadFeatureAt(double latitude, double longitude);
    // The feature of this type and name, to be marked.
    virtual std::optional<FeatureMarkRec> ReadFeatureMark(const QString& type, const QString& name);
    // The labels of the view.
    virtual void ReadLabels(const LabelQueryRec& query, std::vector<FeatureLabelRec>& labels);
    // A button other than the left one released over list row `row` (-1:
    // the identified feature) at a screen point: the feature menu here.
    virtual void FeatureRowMenu(TMouseButton button, const QPoint& screen, int row);
    // Fills the grid with list rows.
    void FillGrid(const std::vector<QStringList>& rows);
    // How the panel draws its rows at the window's size.
    virtual PanelLayoutRec PanelLayout() const;

private:
    void xxx();
    void LoadSkin();
    void InitExplorerScreen();
    void ShowWithFallback();
    void CheckViewButton();
    void PlaceKnobs();
    void CentreDateLabel();
    void SetDateText(const QString& text);
    void WireEvents();
    void KnobDown(TImage* knob, int x, int y);
    void KnobMove(TImage* knob, int x, int y);
    void KnobUp(TImage* knob);
    void DrawTracks();

    void FillFeatureSets();
    std::optional<QString> ObservingNotes(const QString& type, const QString& name, bool& failed);
    void ShowListScrollBars(bool shown);
    void WireFeaturePanel();
    void DrawOverlays(QImage& picture, const GlobeViewParams& p, const LabelSprites& labels) const;
    void HideRuklChart();
    void PlaceMapKey();
    void AfterViewChange();

    std::shared_ptr<FeaturesConnection> db_;
    QImage frame_;  // the globe's last picture
    bool shownFrameUnseen_ = false;  // the view drawn by FormShow, no activation since
    LabelSprites labels_;
    bool chartFrameShown_ = false;
    PanelIconsRec panelIcons_;
    QString listTitle_;
    QStringList featureTypes_;
    bool wheelToggle_ = false;
    std::vector<FeatureLabelRec> labelRows_;
    TImage* dragKnob_ = nullptr;
};
