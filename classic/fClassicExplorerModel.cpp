/*
 * Turns a right click's pixel into pan-slider steps and keeps the latest two measuring points,
 * without touching a widget.
 */
#include "fClassicExplorerModel.h"

#include <cmath>

namespace {

// Grows from 1 at zoom 0 to 8 at zoom 1.5, so it cannot reach zero within that range.
double CentreDivisor(double flatZoom) { return 7.0 * flatZoom / 1.5 + 1.0; }

}  // namespace

int CentreStepAcross(int X, int viewWidth, double flatZoom) {
    return static_cast<int>(std::nearbyint((X - viewWidth / 2.0) / CentreDivisor(flatZoom)));
}

int CentreStepDown(int Y, int viewHeight, double flatZoom) {
    return static_cast<int>(std::nearbyint((Y - viewHeight / 2) / CentreDivisor(flatZoom)));
}

bool MeasureChainRec::Add(const std::optional<QPointF>& point) {
    if (!point) return From && To;
    if (!From) {
        From = point;
        return false;
    }
    if (To) From = To;
    To = point;
    return true;
}
