// Calendar-format texts of the phase-display program: English names, any zone.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace tidepost {

// Formats an instant in a zone with the directives
//   %A full weekday, %a abbreviated weekday, %B full month, %b abbreviated month,
//   %e day without leading zero, %d two-digit day, %m two-digit month,
//   %H hour 00-23, %M minute, %S second, %Y four-digit year,
//   %Z zone abbreviation, %z offset as +hhmm, %% a percent sign.
// Any other character, and an unknown directive, is copied as it stands.
QString FormatCalendarDate(const QDateTime& instant, const QTimeZone& zone, const QString& format);

}  // namespace tidepost
