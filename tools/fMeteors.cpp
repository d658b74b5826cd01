#include "fMeteors.h"

#include "Database.h"
#include "fMoonCalcs.h"
#include "fObserver.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

bool ValidMonth(int m) { return m >= 1 && m <= 12; }

// A day x 100 + month value that names a real day (29 February counts).
bool ValidDayMonth(int v) {
    const int day = v / 100, month = v % 100;
    return v > 0 && ValidMonth(month) && day >= 1 && day <= DaysInMonth(static_cast<std::uint16_t>(month), 2000);
}

QString Month3(int month) {
    const std::string_view n = MonthNames[static_cast<std::size_t>(month - 1)];
    return QString::fromLatin1(n.data(), 3);
}

// "Jul. 17"
QString DayMonthText(int v) { return Month3(v % 100) + QStringLiteral(". ") + QString::number(v / 100); }

double LocalJD(int dayMonth, int year) {
    DateTimeRec d{};
    d.Day = static_cast<std::uint16_t>(dayMonth / 100);
    d.Month = static_cast<std::uint16_t>(dayMonth % 100);
    d.Year = static_cast<std::uint16_t>(year);
    return JulianDayFromDate(d);
}

}  // namespace

std::optional<std::vector<MeteorShowerRec>> LoadMeteorShowers(FeaturesConnection& conn, bool minor, bool moderate,
                                                              bool major) {
    static const QString columns = QStringLiteral(
        "SELECT mth, description, startdate, enddate, maxstartdate, maxenddate, activity, url FROM meteorshowers");
    static const QString order = QStringLiteral(" ORDER BY mth ASC, description ASC");
    std::optional<QSqlQuery> q;
    if (minor && moderate && major) {
        q = conn.Run(columns + order);
    } else {
        // An unticked level asks for -1, which no record has.
        q = conn.Run(columns + QStringLiteral(" WHERE activity IN (?, ?, ?)") + order,
                     {minor ? 0 : -1, moderate ? 1 : -1, major ? 2 : -1});
    }
    if (!q) return std::nullopt;
    std::vector<MeteorShowerRec> out;
    while (q->next()) {
        MeteorShowerRec r;
        bool ok = false;
        r.Month = q->value(0).toInt(&ok);
        if (!ok) r.Month = 0;  // not a number: left out with the other bad months
        r.Description = q->value(1).toString();
        r.StartDate = q->value(2).toInt();
        r.EndDate = q->value(3).toInt();
        r.MaxStartDate = q->value(4).toInt();
        r.MaxEndDate = q->value(5).toInt();
        r.Activity = q->value(6).isNull() ? -1 : q->value(6).toInt();
        r.Url = q->value(7).toString();
        out.push_back(r);
    }
    return out;
}

QString MeteorActivityName(int activity) {
    switch (activity) {
        case 0: return QStringLiteral("Minor");
        case 1: return QStringLiteral("Moderate");
        case 2: return QStringLiteral("Major");
        default: return {};
    }
}

std::vector<MeteorRowRec> MeteorRows(const std::vector<MeteorShowerRec>& showers, int fromYear, int toYear,
                                     int minIllumination, const SummerTimeAt& summerTime) {
    std::vector<MeteorRowRec> rows;
    toYear = std::max(toYear, fromYear);
    fromYear = std::max(fromYear, 1);
    toYear = std::min(toYear, 9999);
    const double standard = Observer.TZMinutes / 1440.0;
    for (int y = fromYear; y <= toYear; ++y) {
        for (const MeteorShowerRec& s : showers) {
            if (!ValidMonth(s.Month) || !ValidDayMonth(s.StartDate) || !ValidDayMonth(s.EndDate) ||
                !ValidDayMonth(s.MaxStartDate) || !ValidDayMonth(s.MaxEndDate))
                continue;
            MeteorRowRec r;
            r.Shower = s;
            r.Year = y;
            r.MonthText = QString::fromLatin1(MonthNames[static_cast<std::size_t>(s.Month - 1)].data()) +
                          QLatin1Char(' ') + QString::number(y);
            r.StartText = DayMonthText(s.StartDate);
            r.EndText = DayMonthText(s.EndDate);
            r.MaxStartText = DayMonthText(s.MaxStartDate);
            r.MaxEndText = DayMonthText(s.MaxEndDate);

            const double start = LocalJD(s.MaxStartDate, y);
            double end = LocalJD(s.MaxEndDate, y);
            if (end < start) end = LocalJD(s.MaxEndDate, y + 1);  // the maximum runs across New Year
            const auto half = static_cast<long long>(std::nearbyint(end - start)) / 2;
            r.MaximumJD = start + static_cast<double>(half) + (end > start ? 1.0 : 0.0);

            r.DSTMinutes = summerTime ? summerTime(r.MaximumJD - standard) : 0;
            MoonDataRec moon;
            SunDataRec sun;
            CalculateMoonData(moon, sun, r.MaximumJD - standard - r.DSTMinutes / 1440.0);
            r.Illumination = moon.Illumination;
            if (std::isfinite(r.Illumination) && r.Illumination >= minIllumination)
                r.Interference = QString::number(static_cast<long long>(std::nearbyint(r.Illumination))) +
                                 QStringLiteral("% Moon interferes");
            rows.push_back(r);
        }
    }
    return rows;
}

bool MeteorUrlAllowed(const QString& url) {
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}
