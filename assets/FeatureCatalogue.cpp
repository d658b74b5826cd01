/*
 * Builds the Moon features database from the IAU nomenclature file and the tables below.
 * LoadNomenclature unpacks the file and ParseNomenclature turns its lines into rows;
 * ShippedFeatures makes catalogue features of them and appends landing sites, probes, domes and
 * the Lunar 100. BuildFeaturesDatabase starts from such rows and writes the features, the atlas
 * charts with their members, the meteor showers and, in a new file, example eyepieces. It does so
 * in one transaction, so a failed build leaves the earlier contents in place. Features of the
 * user's own type and an existing eyepiece table are kept.
 */
#include "FeatureCatalogue.h"

#include "Database.h"
#include "FeaturesUserCopy.h"
#include "MoonSphere.h"
#include "Scramble.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <zlib.h>

namespace {

// Readers must pass the same shift to DescrambleText, or the comments come out as nonsense.
constexpr int kCommentShift = 32;
// Counted in QString's UTF-16 units, not in bytes, so a comment with accented letters can take
// more than 255 bytes as UTF-8.
constexpr int kMaxCommentChars = 255;

// Feature types in label order; the position + 1 is featuretypeidx.
const char* const kTypeNames[kFeatureTypeCount] = {
    "Albedo", "Catena", "Craters", "Domes", "Dorsum", "Fossa", "Lacus", "Landing Sites",
    "Lunar 100", "Lunar Probes", "Mare", "Mons", "Oceanus", "Pallus", "Planitia", "Promontorium",
    "Rima", "Rupes", "Sinus", "Vallis", "Lunar Property", "Rükl Chart"};
// Numbered from 1 in the order of kTypeNames: kCraters is 3 and its name stands at kTypeNames[2].
// The numbers are stored as featuretypeidx, so a type put in the middle would shift both the names
// and the meaning of rows already in a user's database.
enum : int {
    kAlbedo = 1, kCatena, kCraters, kDomes, kDorsum, kFossa, kLacus, kLandingSites, kLunar100,
    kLunarProbes, kMare, kMons, kOceanus, kPallus, kPlanitia, kPromontorium, kRima, kRupes,
    kSinus, kVallis, kLunarProperty, kRuklChart
};

// Sort key: the name with its accents taken off ("Stöfler" sorts as "Stofler").
QString AlphaName(const QString& name) {
    // Form D splits an accented letter into its base letter and a combining mark, and the loop
    // drops the marks: "ö" becomes "o" plus a diaeresis, of which "o" stays. A letter that has no
    // such split, like "ø", is kept as it is.
    const QString d = name.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

// The text is cut before it is scrambled, so the limit applies to the readable text.
QString Comment(const QString& text) {
    return ScrambleText(text.left(kMaxCommentChars), kCommentShift);
}

// Landing sites and probe impact sites: public mission coordinates,
// rounded to about 0.01 degree (some impact points are known only roughly).
struct Site { const char* name; double lat, lon; const char* note; };
// Longitudes are signed here, west negative (Apollo 12 at -23.422 lies 23.4 W), unlike the 0 to
// 360 degrees east seen in nomenclature rows. ShippedFeatures passes both through SignedLongitude.
// The table gives no sizes; its user supplies one diameter for the whole table.
constexpr Site kLandingSiteTable[] = {
    {"Apollo 11", 0.674, 23.473, "First crewed landing, July 1969, Tranquility Base."},
    {"Apollo 12", -3.012, -23.422, "Crewed landing in November 1969 beside the Surveyor 3 lander."},
    {"Apollo 14", -3.645, -17.471, "Crewed landing in February 1971 in the Fra Mauro highlands."},
    {"Apollo 15", 26.132, 3.634, "Crewed landing in July 1971 at Hadley Rille, first roving vehicle."},
    {"Apollo 16", -8.973, 15.498, "Crewed landing in April 1972 in the Descartes highlands."},
    {"Apollo 17", 20.191, 30.772, "Last crewed landing of the programme, December 1972, Taurus-Littrow valley."},
    {"Luna 9", 7.08, -64.37, "First soft landing and first pictures from the surface, February 1966."},
    {"Luna 13", 18.87, -62.05, "Soft lander of December 1966 that tested the soil."},
    {"Luna 16", -0.51, 56.36, "First robotic sample return, September 1970."},
    {"Luna 17", 38.24, -35.00, "Carried the first rover, November 1970."},
    {"Luna 20", 3.79, 56.62, "Robotic sample return from the highlands, February 1972."},
    {"Luna 21", 25.85, 30.45, "Carried the second rover to Le Monnier, January 1973."},
    {"Luna 24", 12.71, 62.21, "Robotic sample return from Mare Crisium, August 1976."},
    {"Surveyor 1", -2.47, -43.34, "First American soft landing, June 1966."},
    {"Surveyor 3", -3.02, -23.42, "Lander of April 1967, later visited by the Apollo 12 crew."},
    {"Surveyor 5", 1.46, 23.20, "Lander of September 1967 that analysed the soil."},
    {"Surveyor 6", 0.49, -1.43, "Lander of November 1967 that made the first lift-off from the Moon."},
    {"Surveyor 7", -40.98, -11.51, "Lander of January 1968 on the ejecta of Tycho."},
    {"Chang'e 3", 44.12, -19.51, "Lander and rover of December 2013 in Mare Imbrium."},
    {"Chang'e 4", -45.44, 177.60, "First landing on the far side, January 2019, in Von Karman."},
    {"Chang'e 5", 43.06, -51.92, "Robotic sample return of December 2020 near Mons Rumker."},
    {"Chandrayaan-3", -69.37, 32.32, "Lander of August 2023 near the south pole."},
};
constexpr Site kProbeTable[] = {
    {"Luna 2", 29.1, 0.0, "First craft to reach the Moon, September 1959 (impact)."},
    {"Ranger 7", -10.35, -20.58, "Sent close-up pictures before its impact, July 1964."},
    {"Ranger 8", 2.67, 24.65, "Impact of February 1965 in Mare Tranquillitatis."},
    {"Ranger 9", -12.83, -2.37, "Impact of March 1965 in the crater Alphonsus."},
    {"Lunar Prospector", -87.7, 42.1, "Orbiter steered into a polar crater at the end of its mission, July 1999."},
    {"SMART-1", -34.26, -46.19, "Orbiter brought down at the end of its mission, September 2006."},
    {"LCROSS", -84.73, -48.70, "Impact in Cabeus that showed water ice, October 2009."},
    {"GRAIL", 75.62, -26.63, "The twin gravity-mapping orbiters ended on a northern mountain, December 2012."},
};
// Domes: low volcanic swellings, best seen at a low Sun (approximate centres).
constexpr Site kDomeTable[] = {
    {"Arago Alpha", 7.6, 21.4, "Low dome west of Arago."},
    {"Arago Beta", 6.2, 19.0, "Low dome north of Arago."},
    {"Cauchy Omega", 7.2, 37.6, "Dome with a summit pit, north of Rupes Cauchy."},
    {"Cauchy Tau", 7.4, 35.5, "Broad, very low dome beside Cauchy Omega."},
    {"Hortensius Domes", 7.5, -27.8, "A field of six small domes north of Hortensius, most with summit pits."},
    {"Milichius Pi", 10.0, -31.2, "Dome with a summit pit west of Milichius."},
    {"Kies Pi", -26.9, -24.2, "Dome with a summit pit west of Kies."},
    {"Valentine Dome", 30.5, 10.1, "Large, gentle dome on the edge of Mare Serenitatis."},
    {"Gruithuisen Gamma", 36.6, -40.7, "Steep highland dome of silica-rich lava."},
    {"Gruithuisen Delta", 36.1, -39.5, "Steep highland dome beside Gruithuisen Gamma."},
    {"Rumker Hills", 40.8, -58.4, "A plateau of overlapping domes in Oceanus Procellarum."},
    {"Marius Hills", 12.0, -54.0, "The largest field of domes and cones on the Moon."},
};

// The "Lunar 100": after the whole Moon and earthshine, 98 sights chosen
// for a small telescope, from the great maria to fine rilles.
const char* const kLunar100Sights[] = {
    "Mare Crisium", "Mare Tranquillitatis", "Mare Serenitatis", "Mare Imbrium", "Oceanus Procellarum",
    "Mare Nubium", "Mare Fecunditatis", "Mare Nectaris", "Mare Frigoris", "Mare Humorum",
    "Mare Vaporum", "Mare Orientale", "Mare Smythii", "Mare Marginis", "Mare Humboldtianum",
    "Mare Australe", "Mare Cognitum", "Sinus Iridum", "Sinus Medii", "Sinus Roris",
    "Sinus Aestuum", "Lacus Somniorum", "Lacus Mortis", "Palus Putredinis", "Palus Epidemiarum",
    "Copernicus", "Tycho", "Plato", "Kepler", "Aristarchus",
    "Grimaldi", "Clavius", "Ptolemaeus", "Alphonsus", "Arzachel",
    "Theophilus", "Cyrillus", "Catharina", "Posidonius", "Gassendi",
    "Schickard", "Langrenus", "Petavius", "Vendelinus", "Endymion",
    "Atlas", "Hercules", "Eratosthenes", "Archimedes", "Aristoteles",
    "Eudoxus", "Albategnius", "Hipparchus", "Maginus", "Longomontanus",
    "Schiller", "Wargentin", "Bailly", "Janssen", "Stöfler",
    "Regiomontanus", "Pitatus", "Bullialdus", "Hevelius", "Riccioli",
    "Struve", "Reiner", "Marius", "Cassini", "Proclus",
    "Messier", "Julius Caesar", "Manilius", "Menelaus", "Plinius",
    "Fracastorius", "Piccolomini", "Anaxagoras", "Vallis Rheita", "Vallis Alpes",
    "Vallis Schröteri", "Rupes Recta", "Rima Hyginus", "Rima Ariadaeus", "Montes Apenninus",
    "Montes Alpes", "Montes Caucasus", "Mons Piton", "Mons Pico", "Montes Jura",
    "Montes Carpatus", "Montes Haemus", "Promontorium Laplace", "Promontorium Heraclides", "Reiner Gamma",
    "Mons Rümker", "Dorsa Smirnov", "Rimae Hippalus",
};
// The numbering in ShippedFeatures starts at 003 for the first sight, so 98 sights end exactly at
// 100 and three digits are enough.
static_assert(std::size(kLunar100Sights) == 98, "the selection holds 98 sights after 001 and 002");

// Major annual meteor showers: dates as day x 100 + month, activity
// 0 minor, 1 moderate, 2 major; mth is the month of the maximum.
struct Shower { int mth; const char* name; int start, end, maxStart, maxEnd, activity; const char* url; };
// As plain numbers the dates do not sort by time: 2812 is 28 December and 1201 is 12 January. The
// Quadrantids run over the turn of the year, so a start can also lie later in the calendar than
// its end.
constexpr Shower kShowers[] = {
    {1, "Quadrantids", 2812, 1201, 301, 401, 2, "https://www.imo.net/resources/calendar/"},
    {4, "Lyrids", 1404, 3004, 2204, 2304, 1, "https://www.amsmeteors.org/meteor-showers/meteor-shower-calendar/"},
    {5, "Eta Aquariids", 1904, 2805, 505, 605, 2, "https://science.nasa.gov/solar-system/meteors-meteorites/eta-aquarids/"},
    {7, "Southern Delta Aquariids", 1207, 2308, 2907, 3007, 1, "https://www.amsmeteors.org/meteor-showers/meteor-shower-calendar/"},
    {7, "Alpha Capricornids", 307, 1508, 3007, 3107, 0, "https://www.amsmeteors.org/meteor-showers/meteor-shower-calendar/"},
    {8, "Perseids", 1707, 2408, 1208, 1308, 2, "https://science.nasa.gov/solar-system/meteors-meteorites/perseids/"},
    {10, "Draconids", 610, 1010, 810, 910, 0, "https://www.imo.net/resources/calendar/"},
    {10, "Orionids", 210, 711, 2110, 2210, 1, "https://science.nasa.gov/solar-system/meteors-meteorites/orionids/"},
    {10, "Southern Taurids", 1009, 2011, 1010, 1110, 0, "https://www.amsmeteors.org/meteor-showers/meteor-shower-calendar/"},
    {11, "Northern Taurids", 2010, 1012, 1211, 1311, 0, "https://www.amsmeteors.org/meteor-showers/meteor-shower-calendar/"},
    {11, "Leonids", 611, 3011, 1711, 1811, 1, "https://science.nasa.gov/solar-system/meteors-meteorites/leonids/"},
    {12, "Geminids", 412, 2012, 1312, 1412, 2, "https://science.nasa.gov/solar-system/meteors-meteorites/geminids/"},
    {12, "Ursids", 1712, 2612, 2212, 2312, 1, "https://www.imo.net/resources/calendar/"},
};

// Example telescope and eyepiece pairs: focal lengths in mm, apparent field
// in degrees. Power and true field follow from them.
struct Eyepiece { const char* telescope; const char* eyepiece; double telescopeFl, eyepieceFl; int appFov; };
constexpr Eyepiece kEyepieces[] = {
    {"80mm Refractor", "25mm Plossl", 600, 25, 52},
    {"80mm Refractor", "10mm Plossl", 600, 10, 52},
    {"150mm Reflector", "25mm Plossl", 1200, 25, 52},
    {"150mm Reflector", "9mm Wide Field", 1200, 9, 66},
    {"200mm Schmidt-Cassegrain", "32mm Plossl", 2000, 32, 50},
    {"200mm Schmidt-Cassegrain", "12mm Wide Field", 2000, 12, 68},
};

// Makes the comment of a Lunar 100 entry from its row alone. Copernicus (code AA, 9.6209,
// 339.9214, 96.0699 km) gives "A crater, 96 km across, at 9.6 N, 20.1 W." A code without a branch
// of its own is also called a crater, so a sight of a new kind needs one here.
QString DescribeLunar100(const NomenclatureRow& r) {
    const QString kind = r.code == "ME" ? "A lunar sea" : r.code == "OC" ? "The great ocean of lava"
                       : r.code == "SI" ? "A bay of lava" : r.code == "LC" ? "A small lava lake"
                       : r.code == "PA" ? "A marsh-like lava plain" : r.code == "MO" ? "A mountain or range"
                       : r.code == "VA" ? "A valley" : r.code == "RU" ? "A cliff" : r.code == "RI" ? "A rille"
                       : r.code == "DO" ? "A wrinkle ridge" : r.code == "AL" ? "A bright swirl of unusual albedo"
                       : "A crater";
    return QStringLiteral("%1, %2 km across, at %3 %4, %5 %6.")
        .arg(kind)
        .arg(r.diameter, 0, 'f', 0)
        .arg(std::abs(r.latitude), 0, 'f', 1)
        .arg(r.latitude >= 0 ? "N" : "S")
        .arg(std::abs(SignedLongitude(r.longitude)), 0, 'f', 1)
        .arg(SignedLongitude(r.longitude) >= 0 ? "E" : "W");
}

// Splits an angle into degree, minute and second texts and a direction letter. For 9.6209 the
// total is 34635.24 seconds, rounded to 34635, which gives 9, 37 and 15. Minutes and seconds are
// padded to two digits, degrees are not.
DmsTexts Dms(double value, const char* pos, const char* neg) {
    // Whole seconds, halves to the even neighbour.
    const double totalSec = std::nearbyint(std::abs(value) * 3600.0);
    // Rounding comes once, on the total, and the split is done on whole numbers. Rounding the
    // seconds after the split could give a text of "60".
    const long long s = static_cast<long long>(totalSec);
    DmsTexts t;
    t.deg = QString::number(s / 3600);
    t.min = QStringLiteral("%1").arg(s / 60 % 60, 2, 10, QLatin1Char('0'));
    t.sec = QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
    // A negative value that rounds to zero seconds takes the positive letter: -0.0001 degree is
    // 0.36 second, so it reads 0 00 00 N and not S.
    t.dir = QString::fromLatin1(value < 0 && s > 0 ? neg : pos);
    return t;
}

}  // namespace

// Reads the text line by line and keeps the sound "Moon" rows in file order. Rows that fail a
// check are left out and counted in skipped; lines of other bodies are passed over without being
// counted. Either counter may be null.
std::vector<NomenclatureRow> ParseNomenclature(const QString& text, int* skipped, int* notFinite) {
    // The columns are the body, the id, the name as _("name") or _("name","context"), a two-letter
    // code, latitude, longitude and diameter, parted by tabs. Only white space may follow the
    // diameter, so a row with a further column does not match and counts as skipped.
    static const QRegularExpression rowRe(
        QStringLiteral("^Moon\\t(\\d+)\\t_\\(\"([^\"]*)\"(?:,\"[^\"]*\")?\\)\\t([A-Z]{2})\\t(\\S+)\\t(\\S+)\\t(\\S+)\\s*$"));
    // Matches only the remarks marked for the Moon; group 1 is the origin text after the
    // semicolon.
    static const QRegularExpression originRe(QStringLiteral("^#\\s*TRANSLATORS:\\s*\\(Moon\\);\\s*(.*)$"));
    std::vector<NomenclatureRow> rows;
    int bad = 0, infinite = 0;
    // Origin text from the last comment line, waiting for the row directly below it. Every other
    // line clears it, so that a remark never ends up on a feature further down.
    QString origin;
    const auto lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        QString line = raw;
        // With Windows line ends the split at the line feed leaves a carriage return behind.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('#'))) {
            const auto m = originRe.match(line);
            // A comment line that does not match also empties the origin, so of two comment lines
            // in a row only the second counts.
            origin = m.hasMatch() ? m.captured(1).trimmed() : QString();
            continue;
        }
        if (!line.startsWith(QStringLiteral("Moon\t"))) {
            origin.clear();
            continue;
        }
        const auto m = rowRe.match(line);
        bool okLat = false, okLon = false, okDia = false;
        NomenclatureRow r;
        if (m.hasMatch()) {
            r.iauId = m.captured(1).toInt();
            r.name = m.captured(2);
            r.code = m.captured(3);
            r.latitude = m.captured(4).toDouble(&okLat);
            r.longitude = m.captured(5).toDouble(&okLon);
            r.diameter = m.captured(6).toDouble(&okDia);
            r.origin = origin;
        }
        // Cleared before the checks, so a rejected row does not hand its origin to the next one.
        origin.clear();
        // A number that is not finite (a "nan" or "inf" in the file) would be
        // stored as a place nowhere on the Moon.
        const bool finite = std::isfinite(r.latitude) && std::isfinite(r.longitude) && std::isfinite(r.diameter);
        // Latitudes of exactly 90 degrees and a diameter of 0 pass. The longitude has no range
        // check because SignedLongitude later folds any finite value into range.
        if (!m.hasMatch() || !okLat || !okLon || !okDia || !finite || r.name.isEmpty() || std::abs(r.latitude) > 90.0
            || r.diameter < 0.0) {
            ++bad;
            // These rows are part of the skipped count as well, so the two counters must not be
            // added up.
            if (m.hasMatch() && !finite) ++infinite;
            continue;
        }
        rows.push_back(r);
    }
    if (skipped)
        *skipped = bad;
    if (notFinite)
        *notFinite = infinite;
    return rows;
}

// Returns an empty text on success, otherwise a message for the user. Go by that text and not by
// the rows: a file with too few features fails after the rows have already been filled in.
QString LoadNomenclature(const QString& path, std::vector<NomenclatureRow>* rows, int* skipped, int* notFinite) {
    // gzread passes a plain file through unchanged.
    gzFile f = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return QStringLiteral("cannot read ") + path;
    QByteArray text;
    char buf[1 << 16];
    int n = 0;
    while ((n = gzread(f, buf, sizeof buf)) > 0)
        text.append(buf, n);
    gzclose(f);
    // gzread returns 0 at the end of the data and a negative number on an error, such as a damaged
    // compressed stream. The part read up to then is given up rather than parsed as a shorter
    // catalogue.
    if (n != 0)
        return QStringLiteral("cannot read ") + path;
    *rows = ParseNomenclature(QString::fromUtf8(text), skipped, notFinite);
    // Guards against a wrong or cut-off file that still parses: without it a build would replace
    // the shipped catalogue by a handful of features.
    if (rows->size() < 5000)
        return QStringLiteral("%1 holds only %2 lunar features; the file is not the IAU nomenclature expected")
            .arg(path).arg(rows->size());
    return {};
}

// Takes the number counted from 1, as stored in featuretypeidx. A number outside 1 to
// kFeatureTypeCount gives a null string instead of a read past the table.
QString FeatureTypeName(int idx) {
    if (idx < 1 || idx > kFeatureTypeCount)
        return {};
    return QString::fromUtf8(kTypeNames[idx - 1]);
}

// Maps a nomenclature code to a feature type and tells whether it belongs to the extended set. SF
// and LF share their type with other features: "Copernicus A" (SF) is of type Craters like
// "Copernicus" (AA), and only the flag tells them apart. A code not in the map, such as TE, gives
// nothing, and ShippedFeatures then drops the row.
std::optional<TypeChoice> TypeForIauCode(const QString& code) {
    static const std::map<QString, TypeChoice> map = {
        {"AL", {kAlbedo, false}},  {"CA", {kCatena, false}},     {"AA", {kCraters, false}},
        {"SF", {kCraters, true}},  {"DO", {kDorsum, false}},     {"FO", {kFossa, false}},
        {"LC", {kLacus, false}},   {"LF", {kLandingSites, true}}, {"ME", {kMare, false}},
        {"MO", {kMons, false}},    {"OC", {kOceanus, false}},    {"PA", {kPallus, false}},
        {"PL", {kPlanitia, false}}, {"PR", {kPromontorium, false}}, {"RI", {kRima, false}},
        {"RU", {kRupes, false}},   {"SI", {kSinus, false}},      {"VA", {kVallis, false}},
    };
    const auto it = map.find(code);
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

// Folds any finite longitude into the range above -180 up to and including 180. fmod leaves a
// value between -360 and 360, so one step either way is enough: 339.9214 becomes -20.0786. Both
// 180 and -180 come out as 180, which gives the far meridian a single form.
double SignedLongitude(double lon) {
    double l = std::fmod(lon, 360.0);
    if (l > 180.0) l -= 360.0;
    if (l <= -180.0) l += 360.0;
    return l;
}

DmsTexts LatitudeTexts(double lat) { return Dms(lat, "N", "S"); }
DmsTexts LongitudeTexts(double lon) { return Dms(lon, "E", "W"); }

// Finds the atlas charts that a feature touches, in rising order. It is treated as a flat circle
// around its projected centre, with no foreshortening near the limb, and can lie on several
// charts. When the projection yields no point the list is empty.
std::vector<int> ChartsForFeature(double lat, double lon, double diameterKm) {
    MoonSphereParams p;
    p.librationLatitude = kChartMeanLibrationLatitude;
    const auto unit = MoonSphere::ProjectUnit(p, lat, lon);
    std::vector<int> charts;
    if (!unit)
        return charts;
    const double x = unit->x() * kChartSceneRadius, y = unit->y() * kChartSceneRadius;
    // Half the diameter, scaled from kilometres to the units of the chart frames. A negative
    // diameter counts as 0, which leaves a bare point.
    const double r = std::max(0.0, diameterKm) / 2.0 / kMoonRadiusKm * kChartSceneRadius;
    for (int n = 1; n <= 76; ++n) {
        const ChartFrame& f = RuklChartFrame(n);
        // How far the centre lies outside the chart along x, or 0 within its width. With a frame
        // 40 wide and a centre 30 from the middle, dx is 30 - 20 = 10; if dy is 0, a circle of
        // radius 12 reaches the chart (100 <= 144) and one of radius 8 does not. A point on an
        // edge shared by two charts belongs to both.
        const double dx = std::max(std::abs(x - f.cx) - f.w / 2.0, 0.0);
        const double dy = std::max(std::abs(y - f.cy) - f.h / 2.0, 0.0);
        if (dx * dx + dy * dy <= r * r)
            charts.push_back(n);
    }
    return charts;
}

// Rounds to six decimals, about 3 cm on the Moon's surface. This removes the noise that a
// subtraction such as 339.9214 - 360 leaves in the last digits.
double StoredAngle(double degrees) { return std::nearbyint(degrees * 1e6) / 1e6; }

// Collects the whole shipped catalogue: the nomenclature rows first, then the three site tables,
// then the Lunar 100, which looks its sights up among those rows. Sights not found are listed in
// missingLunar100, if given, and are no error.
std::vector<CatalogueFeature> ShippedFeatures(const std::vector<NomenclatureRow>& rows, QStringList* missingLunar100) {
    std::vector<CatalogueFeature> out;
    // Every feature goes through here, so each one gets its sort key and a signed longitude
    // whatever its source. The values fill CatalogueFeature by position and must follow the order
    // of its fields.
    auto add = [&](const QString& name, int typeIdx, bool extended, double lat, double lon, double diameter,
                   const QString& comment, bool onCharts = true) {
        out.push_back({name, AlphaName(name), typeIdx, extended, lat, SignedLongitude(lon), diameter, comment, onCharts});
    };

    // Holds pointers into rows, valid because rows does not change during the call. emplace keeps
    // the first row of a name, and rows with an unlisted code never get in, so they cannot serve
    // as a Lunar 100 sight.
    std::map<QString, const NomenclatureRow*> byName;
    for (const NomenclatureRow& r : rows) {
        const auto type = TypeForIauCode(r.code);
        if (!type) continue;
        byName.emplace(r.name, &r);
        add(r.name, type->featureTypeIdx, type->extended, r.latitude, r.longitude, r.diameter, r.origin);
    }
    auto sites = [&](const auto& table, int typeIdx, double diameter) {
        for (const Site& s : table)
            add(QString::fromUtf8(s.name), typeIdx, false, s.lat, s.lon, diameter, QString::fromUtf8(s.note));
    };
    sites(kLandingSiteTable, kLandingSites, 0.0);
    sites(kProbeTable, kLunarProbes, 0.0);
    // Domes all get a diameter of 10 km, while landing sites and probes get 0. The value is stored
    // and also decides which charts a dome reaches.
    sites(kDomeTable, kDomes, 10.0);

    // Lunar 100: a three-digit number and a blank before every name.
    add(QStringLiteral("001 Moon"), kLunar100, false, 0.0, 0.0, 2.0 * kMoonRadiusKm,
        QStringLiteral("The whole Moon: its phases, librations and the maria seen with the naked eye."), false);
    // Like 001 Moon it passes false for onCharts. Neither stands for a real spot at 0, 0, and a
    // circle of the Moon's full diameter would meet charts all over the atlas.
    add(QStringLiteral("002 Earthshine"), kLunar100, false, 0.0, 0.0, 0.0,
        QStringLiteral("Sunlight sent back by the Earth that shows the dark part of a young or old Moon."), false);
    int number = 3;
    QStringList missing;
    for (const char* n : kLunar100Sights) {
        const QString base = QString::fromUtf8(n);
        const auto it = byName.find(base);
        if (it == byName.end()) {
            missing << base;
            // A missing sight still uses up its number, so the others keep theirs: Copernicus, the
            // 26th sight, is 028 even if some before it are not found.
            ++number;
            continue;
        }
        const NomenclatureRow& r = *it->second;
        // This is a second feature beside the sight's own entry: "Copernicus" under Craters and
        // "028 Copernicus" under Lunar 100, with the same place and diameter.
        add(QStringLiteral("%1 %2").arg(number++, 3, 10, QLatin1Char('0')).arg(base), kLunar100, false, r.latitude,
            r.longitude, r.diameter, DescribeLunar100(r));
    }
    if (missingLunar100)
        *missingLunar100 = missing;
    return out;
}

namespace {

// Writes rows to the features table through one statement and counts them. It keeps only a
// reference to the connection, which must outlive it.
struct Inserter {
    FeaturesConnection& c;
    // Both methods bind their values by position, so a column added here must be added to both
    // lists at the same place. The last two columns, images and notes, start as 0 and get their
    // real values from the UPDATE near the end of the build.
    QString sql = QStringLiteral(
        "INSERT INTO features (name, alphaname, featuretype, featuretypeidx, extendeddata, latitude, longitude,"
        " latdeg, latmin, latsec, latdir, longdeg, longmin, longsec, longdir, diameter, comment, images, notes)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)");
    int count = 0;

    bool Add(const CatalogueFeature& f) {
        // Rounded first, so that the degree texts are worked out from the very numbers stored
        // beside them.
        const double lat = StoredAngle(f.latitude), lon = StoredAngle(f.longitude);
        const DmsTexts a = LatitudeTexts(lat), o = LongitudeTexts(lon);
        ++count;
        return c.Exec(sql, {f.name, f.alphaName, FeatureTypeName(f.featureTypeIdx), f.featureTypeIdx, f.extended ? 1 : 0,
                            lat, lon, a.deg, a.min, a.sec, a.dir, o.deg, o.min, o.sec, o.dir, f.diameter,
                            Comment(f.comment)});
    }
    // A row that stands for no point of the Moon (atlas charts).
    bool AddWithoutPlace(const QString& name, int typeIdx, const QString& comment) {
        ++count;
        // Latitude, longitude and diameter are stored as typed nulls and the degree texts as
        // empty. Zeros would put the chart at 0, 0, which is a real place in the middle of the
        // disc.
        return c.Exec(sql, {name, name, FeatureTypeName(typeIdx), typeIdx, 0, QVariant(QMetaType(QMetaType::Double)),
                            QVariant(QMetaType(QMetaType::Double)), "", "", "", "", "", "", "", "",
                            QVariant(QMetaType(QMetaType::Double)), Comment(comment)});
    }
};

// Gives the message for a failed step and undoes the open transaction. The error is read before
// the rollback, which runs on the same connection and may change lastError. Before BEGIN there is
// nothing to undo, and the rollback's own result is ignored.
QString Fail(FeaturesConnection& c, const QString& step) {
    const QString msg = step + QStringLiteral(": ") + c.lastError().className + QStringLiteral(": ") + c.lastError().message;
    c.Exec(QStringLiteral("ROLLBACK"));
    return msg;
}

}  // namespace

// Creates the database at path or brings an existing one up to date. Returns an empty text on
// success, otherwise what failed; stats is filled only on success. The checks of the existing file
// come first, then a single transaction covers all changes to the tables.
QString BuildFeaturesDatabase(const QString& path, const std::vector<NomenclatureRow>& rows, CatalogueStats* stats) {
    FeaturesConnection c(path);
    if (!c.isOpen())
        return QStringLiteral("cannot open %1: %2").arg(path, c.lastError().message);

    // Whether this file already had an eyepiece table (the user's list then).
    auto had = c.Run(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'Eyepieces'"));
    if (!had || !had->next())
        return Fail(c, QStringLiteral("reading the schema"));
    // Must be found out before CreateFeaturesSchema runs, as afterwards the table's presence would
    // say nothing about the earlier file. A table the user has emptied still counts as present, so
    // the examples do not come back.
    const bool newEyepieces = had->value(0).toInt() == 0;
    // Ends the query. A SELECT left open can hold a read lock, which would get in the way of
    // changing the journal mode below.
    had.reset();

    auto version = c.Run(QStringLiteral("PRAGMA user_version"));
    if (!version || !version->next())
        return Fail(c, QStringLiteral("reading the schema version"));
    const int fileVersion = version->value(0).toInt();
    version.reset();
    // Returns without Fail, since no statement has failed and no transaction is open yet.
    if (fileVersion > kFeaturesSchemaVersion)
        return QStringLiteral("%1 has schema version %2, newer than this build's %3; left unchanged")
            .arg(path).arg(fileVersion).arg(kFeaturesSchemaVersion);

    // The rollback journal, not a write-ahead log: a reader of a write-ahead
    // log needs write access beside the file, which a read-only installation
    // does not give. (A file built earlier with a log is switched back.)
    if (!c.Exec(QStringLiteral("PRAGMA journal_mode = DELETE")))
        return Fail(c, QStringLiteral("choosing the journal mode"));
    // Takes the write lock at once, so a competing writer shows up here and not halfway through.
    // The journal mode had to be set earlier because SQLite does not switch it inside a
    // transaction. The schema changes that follow are covered by the rollback too.
    if (!c.Exec(QStringLiteral("BEGIN IMMEDIATE")))
        return Fail(c, QStringLiteral("starting the update"));
    if (!CreateFeaturesSchema(c))
        return Fail(c, QStringLiteral("creating tables"));

    // The shipped catalogue is rebuilt; the user's features stay.
    const QVariantList userIdx = {kLunarPropertyTypeIdx};
    // Only the features table is cleared in part. The other three are emptied and written anew
    // below, while pictures, notes and eyepieces are not touched here.
    if (!c.Exec(QStringLiteral("DELETE FROM features WHERE featuretypeidx <> ?"), userIdx)
        || !c.Exec(QStringLiteral("DELETE FROM FeatureType")) || !c.Exec(QStringLiteral("DELETE FROM RuklChart"))
        || !c.Exec(QStringLiteral("DELETE FROM meteorshowers")))
        return Fail(c, QStringLiteral("clearing the shipped rows"));

    // Writes all types, the user's own and the atlas charts included, under the same numbers that
    // the features carry.
    for (int i = 1; i <= kFeatureTypeCount; ++i)
        if (!c.Exec(QStringLiteral("INSERT INTO FeatureType (feature_type, \"index\") VALUES (?, ?)"),
                    {FeatureTypeName(i), i}))
            return Fail(c, QStringLiteral("writing feature types"));

    Inserter ins{c};
    CatalogueStats st;
    std::map<int, std::vector<std::pair<double, QString>>> chartMembers;  // chart -> (diameter, alphaname)
    QSet<QString> chartLinks;
    // Records a feature on each chart it touches, once per chart and sort name. Features that
    // share a name there, or differ only in accents, make one link, and the first one's diameter
    // is kept. The tab in the key parts the number from the name, so chart 1 with a name starting
    // with 2 cannot be taken for chart 12.
    auto link = [&](const QString& alpha, double lat, double lon, double diameter) {
        for (const int n : ChartsForFeature(lat, lon, diameter)) {
            const QString key = QString::number(n) + QLatin1Char('\t') + alpha;
            if (chartLinks.contains(key)) continue;
            chartLinks.insert(key);
            chartMembers[n].push_back({diameter, alpha});
        }
    };

    for (const CatalogueFeature& f : ShippedFeatures(rows, &st.missing)) {
        if (!ins.Add(f))
            return Fail(c, QStringLiteral("writing ") + f.name);
        if (f.onCharts)
            link(f.alphaName, f.latitude, f.longitude, f.diameter);
    }
    st.missingLunar100 = int(st.missing.size());

    // Atlas charts: one row per chart, named so that they sort in chart order;
    // the comment names the chart's largest features.
    for (int n = 1; n <= 76; ++n) {
        // The lookup creates an empty list for a chart that no feature touches, so that chart
        // still gets its row, with the comment "Limb region".
        auto& members = chartMembers[n];
        // Largest first, and by name among equals, so that the same input always gives the same
        // comment and row order.
        std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        QStringList largest;
        for (const auto& m : members) {
            if (largest.size() == 3) break;
            // A leading digit marks a Lunar 100 entry, whose sight is already in the list under
            // its own name; without this test a comment could read "Around Copernicus, 028
            // Copernicus". Such entries are still written as chart members below. front() needs a
            // non-empty name, and ParseNomenclature drops rows without one.
            if (!m.second.front().isDigit()) largest << m.second;
        }
        const QString comment = largest.isEmpty() ? QStringLiteral("Limb region")
                                                  : QStringLiteral("Around ") + largest.join(QStringLiteral(", "));
        if (!ins.AddWithoutPlace(QStringLiteral("Chart %1").arg(n, 2, 10, QLatin1Char('0')), kRuklChart, comment))
            return Fail(c, QStringLiteral("writing atlas charts"));
        for (const auto& m : members) {
            if (!c.Exec(QStringLiteral("INSERT INTO RuklChart (name, chart) VALUES (?, ?)"), {m.second, n}))
                return Fail(c, QStringLiteral("writing chart membership"));
            ++st.chartLinks;
        }
        ++st.charts;
    }

    for (const Shower& s : kShowers)
        if (!c.Exec(QStringLiteral("INSERT INTO meteorshowers (mth, description, startdate, enddate, maxstartdate,"
                                   " maxenddate, activity, url) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {s.mth, QString::fromUtf8(s.name), s.start, s.end, s.maxStart, s.maxEnd, s.activity,
                     QString::fromUtf8(s.url)}))
            return Fail(c, QStringLiteral("writing meteor showers"));

    if (newEyepieces) {
        for (const Eyepiece& e : kEyepieces) {
            const double power = e.telescopeFl / e.eyepieceFl;
            // The true field is the apparent field divided by the power, in arc minutes. For 1200
            // mm and 9 mm the power is 133.3 and a 66 degree field gives 29.7 minutes, stored as
            // 1333 and 297. The apparent field itself is stored unscaled.
            const double fieldArcmin = e.appFov / power * 60.0;
            // Focal lengths, power and true field are stored times 10.
            if (!c.Exec(QStringLiteral("INSERT INTO Eyepieces (telescope, eyepiece, telescopefl, eyepiecefl,"
                                       " eyepieceappfov, power, fov) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {QString::fromUtf8(e.telescope), QString::fromUtf8(e.eyepiece),
                         qint64(std::nearbyint(e.telescopeFl * 10)), qint64(std::nearbyint(e.eyepieceFl * 10)),
                         e.appFov, qint64(std::nearbyint(power * 10)), qint64(std::nearbyint(fieldArcmin * 10))}))
                return Fail(c, QStringLiteral("writing example eyepieces"));
        }
    }

    // Flags of the rebuilt rows from the user's pictures and notes.
    if (!c.Exec(QStringLiteral(
            "UPDATE features SET"
            " images = EXISTS (SELECT 1 FROM images i WHERE i.featurename = features.name AND i.featuretype = features.featuretype),"
            " notes = EXISTS (SELECT 1 FROM usernotes u WHERE u.featurename = features.name AND u.featuretype = features.featuretype)"
            " WHERE featuretypeidx <> ?"),
                userIdx))
        return Fail(c, QStringLiteral("restoring picture and note flags"));

    // The stamp by which the users' copies see that the catalogue changed.
    const auto digest = CatalogueDigest(c);
    // The digest is taken after the last change to the rows, and the stamp is written in the same
    // transaction, so catalogue and stamp appear together or not at all.
    if (!digest || !WriteCatalogueStamp(c, *digest))
        return Fail(c, QStringLiteral("writing the catalogue stamp"));

    if (!c.Exec(QStringLiteral("COMMIT")))
        return Fail(c, QStringLiteral("committing"));
    // Counts every row the inserter wrote, the atlas charts among them, and not the user's own
    // features.
    st.features = ins.count;
    if (stats)
        *stats = st;
    return {};
}
