#pragma once
// The classic edition's lunar explorer: the explorer window (fGlobe.h) with
// a right-click mode that either centres the map on the clicked point or
// measures distances point after point, an icon that opens the libration
// diagram where the main program has its menu, and a print icon that prints
// the map directly on one page. Its lists, identification, marks and labels
// read the feature data files (fExplorerSets.h); a right click on a list row
// opens the photo archive's search for the feature. It has no eyepiece
// view, atlas charts, alternate maps or menus (their doors are
// unregistered, ClassicWindows.h).
#include "fClassicExplorerModel.h"
#include "fExplorerSets.h"
#include "fGlobe.h"

#include <QImage>

#include <optional>

// The printed page: the map picture stretched into a square of the page's
// width at the top, and the page footer.
void PrintClassicMapPage(TCanvas& Canvas, const QImage& Map);

class TClassicExplorer : public TLunarExplorer {
public:
    explicit TClassicExplorer(ExplorerContext context);

    TImage* icoRightBtn;                   // the right-click mode
    TImage *icoCentre, *icoMeasure;        // its two pictures (hidden holders)
    TImage* icoLibDiagram;                 // opens the libration diagram

    // true: a right click centres the map on its point; false: it measures.
    bool RightClickCentres = true;
    // The zoom the centring step divides by: the flat zoom of the zoom
    // knob's position at its last release (on the globe too).
    double RightClickZoom = 0.0;
    MeasureChainRec Chain;

    void icoRightBtnClick();
    void icoLibDiagramClick();
    void icoProjectionClick() override;
    // The print dialog, then the map on one page.
    void icoPrintClick() override;
    // The distance readout shows exactly after a right click: the point of
    // that click joins the measuring chain. A left click hides the readout
    // and changes nothing.
    void GetDistanceMeasurement(TMouseButton button) override;
    // A mouse release over the map area at (x, y), pixels of the view: a
    // right click centres or measures as the mode says (on the flat map it
    // always measures, and then identifies the feature under it).
    void MapMouseUp(TMouseButton button, int x, int y);
    // The main window's tick: while the terminator features are chosen, the
    // list renewed from the main window's live Moon (the list stays where
    // it was scrolled to).
    void LiveTerminatorUpdate(const MoonDataRec& moon);
    // The set list: the terminator item, the sets of the main window's data
    // files, the identified feature's item (ExplorerSetList).
    QStringList SetList;

    // The square picture the page receives: the globe drawn 1024 pixels
    // square on the print background, or the flat view's part of the working
    // map at the map's resolution.
    QImage PrintPicture() const;

protected:
    void FormCreate() override;
    void FormShow() override;
    void UpdateIcons() override;

    // The features from the data files (fExplorerSets.h).
    QStringList FeatureSetListItems(const QStringList& types) override;
    void ReadTerminatorRows(const MoonDataRec& moon, std::vector<QStringList>& rows) override;
    void ReadSetRows(const QString& item, std::vector<QStringList>& rows) override;
    std::optional<FeatureRec> ReadFeatureAt(double latitude, double longitude) override;
    std::optional<FeatureMarkRec> ReadFeatureMark(const QString& type, const QString& name) override;
    void ReadLabels(const LabelQueryRec& query, std::vector<FeatureLabelRec>& labels) override;
    // A right click on a list row: the photo atlas's search for its name.
    void FeatureRowMenu(TMouseButton button, const QPoint& screen, int row) override;
    PanelLayoutRec PanelLayout() const override;

private:
    // The damaged sets read since the last report, in one box.
    void ReportDamagedSets();
    std::vector<QStringList> ListRows(const std::vector<SetFeatureRec>& features) const;

    FeatureSetCache sets_;
    void ShowRightClickMode();
    void CentreOnRightClick(int x, int y);

    std::optional<QPointF> releasePoint_;  // the point of the release being handled
};
