#pragma once
// The classic edition's lunar explorer: the explorer window (fGlobe.h) with
// a right-click mode that either centres the map on the clicked point or
// measures distances point after point, an icon that opens the libration
// diagram where the main program has its menu, and a print icon that prints
// the map directly on one page. It has no eyepiece view, atlas charts,
// alternate maps or menus (their doors are unregistered, ClassicWindows.h).
#include "fClassicExplorerModel.h"
#include "fGlobe.h"

#include <QImage>

#include <optional>

// The printed page: the map picture stretched into a square of the page's
// width at the top, and the page footer.
void PrintClassicMapPage(TCanvas& Canvas, const QImage& Map);

class TClassicExplorer : public TLunarExplorer {
public:
    explicit TClassicExplorer(ExplorerContext context = MainWindowExplorerContext());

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
    // always measures).
    void MapMouseUp(TMouseButton button, int x, int y);
    // The square picture the page receives: the globe drawn 1024 pixels
    // square on the print background, or the flat view's part of the working
    // map at the map's resolution.
    QImage PrintPicture() const;

protected:
    void FormCreate() override;
    void FormShow() override;
    void UpdateIcons() override;

private:
    void ShowRightClickMode();
    void CentreOnRightClick(int x, int y);

    std::optional<QPointF> releasePoint_;  // the point of the release being handled
};
