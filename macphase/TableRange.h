// The phase tables' calculation range as dates, and the conversion between
// the tables' instants and dates.
#pragma once

#include "DataModel.h"

#include <QDateTime>

namespace tidepost {

// The first and last table new moons as dates.
QDateTime RangeStart();
QDateTime RangeEnd();
Instant ToInstant(const QDateTime& date);
QDateTime FromInstant(Instant instant);

}  // namespace tidepost
