#pragma once
// The classic explorer's own arithmetic (no widgets): the
// right-click centring step and the chain of right-click measuring points.
// (A right click on a list row opens the photo archive's name search,
// PhotoArchiveNameSearch in the explorer's feature lists.)
#include <QPointF>
#include <QString>

#include <optional>

// How far a right click moves a pan slider to bring the clicked point to
// the view's centre: round((X - width / 2) / (7 z / 1.5 + 1)) across and
// round((Y - height div 2) / (7 z / 1.5 + 1)) down, z being the flat zoom
// (0 to 1.5); rounded halves to even.
int CentreStepAcross(int X, int viewWidth, double flatZoom);
int CentreStepDown(int Y, int viewHeight, double flatZoom);

// The points of right-click measuring: the first click fixes From, the
// second To; every further click moves To into From and takes the new point
// as To. A click whose point is unknown (the pointer off the Moon) adds
// nothing, so no earlier position is ever measured from again. The chain
// lasts while the window is shown, whatever the right-click mode meanwhile.
struct MeasureChainRec {
    std::optional<QPointF> From, To;  // x longitude, y latitude, degrees
    // Adds the point of a right click; true when a distance is to be shown
    // (From and To both held, whether or not the click added a point).
    bool Add(const std::optional<QPointF>& point);
    void Reset() { From.reset(); To.reset(); }
};
