/*
 * Writes an instant as text by walking the format once and replacing each percent directive with a
 * field of the zone's local date and time. Day and month names come from the fixed English tables
 * here, so the system's language does not change them. The zone's abbreviation and offset are
 * asked for at that instant, so they follow daylight saving.
 */
#include "CalendarFormat.h"

namespace tidepost {
namespace {

// Monday comes first because QDate::dayOfWeek() counts from 1 for Monday; the lookups subtract
// one.
const char* const kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

QString Two(int v) { return QString::asprintf("%02d", v); }

}  // namespace

QString FormatCalendarDate(const QDateTime& instant, const QTimeZone& zone, const QString& format) {
    const QDateTime local = instant.toTimeZone(zone);
    const QDate date = local.date();
    const QTime time = local.time();
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        // Stepping over the letter here makes "%%A" give "%A" and not a weekday.
        const QChar d = format[++i];
        switch (d.unicode()) {
        case 'A': out += QLatin1String(kWeekdays[date.dayOfWeek() - 1]); break;
        case 'a': out += QLatin1String(kWeekdays[date.dayOfWeek() - 1]).left(3); break;
        case 'B': out += QLatin1String(kMonths[date.month() - 1]); break;
        case 'b': out += QLatin1String(kMonths[date.month() - 1]).left(3); break;
        case 'e': out += QString::number(date.day()); break;
        case 'd': out += Two(date.day()); break;
        case 'm': out += Two(date.month()); break;
        case 'H': out += Two(time.hour()); break;
        case 'M': out += Two(time.minute()); break;
        case 'S': out += Two(time.second()); break;
        case 'Y': out += QString::asprintf("%04d", date.year()); break;
        case 'Z': out += zone.abbreviation(instant); break;
        case 'z': {
            const int offset = zone.offsetFromUtc(instant);
            // The sign is written separately, so the split works on a positive count: -12600 s is
            // 210 minutes, shown as -0330.
            const int minutes = std::abs(offset) / 60;
            out += QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
            break;
        }
        case '%': out += u'%'; break;
        default:
            out += c;
            out += d;
        }
    }
    return out;
}

}  // namespace tidepost
