/*
 * Instants count seconds since the Unix epoch; dates made from them are in UTC.
 */
#include "TableRange.h"

#include <QTimeZone>

#include <cmath>

namespace tidepost {

Instant ToInstant(const QDateTime& date) { return date.toMSecsSinceEpoch() / 1000.0; }

QDateTime FromInstant(Instant instant) {
    // Rounded to the nearest millisecond, not cut: 1.9996 becomes 2000 ms.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(instant * 1000.0)),
                                          QTimeZone::utc());
}

QDateTime RangeStart() { return FromInstant(FirstTableNewMoon()); }
QDateTime RangeEnd() { return FromInstant(LastTableNewMoon()); }

}  // namespace tidepost
