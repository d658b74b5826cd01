// The zone table and the nearest zone that keeps summer time.
//
// Reference angles: python3-ephem 4.1.4, ephem.separation of the two places
// (tools/testdata/summer_time_references.py). Zone standings: the published
// rules (EU and UK: summer time from the last Sunday of March; New South
// Wales from the first Sunday of October; Queensland, Côte d'Ivoire and Japan
// none; Lord Howe Island UTC+10:30 with half an hour of summer time; Ireland
// GMT in winter, UTC+1 in summer; Brazil's summer time ended in 2019).
#include "ZonePlaces.h"

#include "TimeZoneRules.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cctype>
#include <cmath>
#include <random>
#include <string>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

bool CleanName(const QByteArray& zone) {
    if (zone.isEmpty() || zone.startsWith('/') || zone.endsWith('/') || zone.contains("//")) return false;
    for (const char c : zone)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '+' || c == '-')) return false;
    return true;
}

TEST(ZoneTable, ReadsBothPositionFormsAndPassesOverDamagedLines) {
    const QByteArray text =
        "# tzdb timezone descriptions\n"
        "#codes\tcoordinates\tTZ\tcomments\n"
        "AU\t-3352+15113\tAustralia/Sydney\tNew South Wales (most areas)\n"
        "GB,GG,IM,JE\t+513030-0000731\tEurope/London\r\n"
        "AQ\t-720041+0023206\tAntarctica/Troll\tTroll\n"
        "\n"
        "XX\t+5130-00007\n"                            // no zone
        "XX +5130-00007 Europe/Spaces\n"                 // blanks, not tabs
        "\t+5130-00007\tEurope/NoCodes\n"                // no country codes
        "XX\t+5160-00007\tEurope/Minute60\n"             // minutes of 60
        "XX\t+9100+00000\tEurope/Lat91\n"                // beyond the pole
        "XX\t+0000+18100\tEurope/Lon181\n"               // beyond the date line
        "XX\t*5130-00007\tEurope/Sign\n"                 // no sign
        "XX\t+51a0-00007\tEurope/Digit\n"                // not a digit
        "XX\t+51300-00007\tEurope/Length\n"              // neither form
        "XX\t+513030-00007\tEurope/Mixed\n"              // the forms mixed
        "XX\t+5130-00007\t../../etc/passwd\n"            // climbs out of the zone data
        "XX\t+5130-00007\t/etc/localtime\n"              // an absolute path
        "XX\t+5130-00007\tEurope//London\n"              // an empty part
        "XX\t+5130-00007\tEurope/Lon don\n"              // a blank in the name
        "XX\t+9000-18000\tEtc/GMT-14\n";                 // the extreme valid corner
    const std::vector<ZonePlaceRec> places = ParseZoneTable(text);
    ASSERT_EQ(places.size(), 4u);
    const double tolDeg = 1e-9;
    EXPECT_EQ(places[0].Zone, QByteArray("Australia/Sydney"));
    EXPECT_NEAR(places[0].Latitude, -(33 + 52 / 60.0), tolDeg);
    EXPECT_NEAR(places[0].Longitude, 151 + 13 / 60.0, tolDeg);
    EXPECT_EQ(places[1].Zone, QByteArray("Europe/London"));
    EXPECT_NEAR(places[1].Latitude, 51 + 30 / 60.0 + 30 / 3600.0, tolDeg);
    EXPECT_NEAR(places[1].Longitude, -(7 / 60.0 + 31 / 3600.0), tolDeg);
    EXPECT_EQ(places[2].Zone, QByteArray("Antarctica/Troll"));
    EXPECT_NEAR(places[2].Latitude, -(72 + 0 / 60.0 + 41 / 3600.0), tolDeg);
    EXPECT_NEAR(places[2].Longitude, 2 + 32 / 60.0 + 6 / 3600.0, tolDeg);
    EXPECT_EQ(places[3].Zone, QByteArray("Etc/GMT-14"));
    EXPECT_NEAR(places[3].Latitude, 90.0, tolDeg);
    EXPECT_NEAR(places[3].Longitude, -180.0, tolDeg);
}

// Any bytes at all: an answer, never a crash, and only clean entries.
TEST(ZoneTable, DamagedTextsNeverCrash) {
    std::mt19937 random(20260620);
    const QByteArray pieces[] = {"\t", "\n", "\r\n", "#", "+", "-", "3352", "15113", "+513030-0000731", "-3352+15113",
                                 "Australia/Sydney", "/", "..", "AU", QByteArray(1, '\0'), "\xff\xfe", "99999999"};
    for (int round = 0; round < 3000; ++round) {
        QByteArray text;
        const int parts = static_cast<int>(random() % 40);
        for (int i = 0; i < parts; ++i) {
            if (random() % 3 == 0) {
                text.append(static_cast<char>(random() % 256));
            } else {
                text.append(pieces[random() % std::size(pieces)]);
            }
        }
        for (const ZonePlaceRec& p : ParseZoneTable(text)) {
            EXPECT_TRUE(std::isfinite(p.Latitude) && std::abs(p.Latitude) <= 90.0) << text.toHex().toStdString();
            EXPECT_TRUE(std::isfinite(p.Longitude) && std::abs(p.Longitude) <= 180.0) << text.toHex().toStdString();
            EXPECT_TRUE(CleanName(p.Zone)) << p.Zone.toStdString();
        }
    }
    // A table cut anywhere.
    const QByteArray table = "AU\t-3352+15113\tAustralia/Sydney\tNew South Wales\nGB\t+513030-0000731\tEurope/London\n";
    for (qsizetype cut = 0; cut <= table.size(); ++cut) EXPECT_LE(ParseZoneTable(table.first(cut)).size(), 2u);
    EXPECT_TRUE(ParseZoneTable(QByteArray()).empty());
}

TEST(ZoneTable, FileReadOncePerPathAndRefusedWhenMissingOrHuge) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("zones.tab"));
    ASSERT_TRUE(WriteFile(path, "AU\t-3352+15113\tAustralia/Sydney\n"));
    const auto first = ZoneTableAt(path);
    ASSERT_EQ(first->size(), 1u);
    // Kept: a later change of the file is not read again.
    ASSERT_TRUE(WriteFile(path, "GB\t+513030-0000731\tEurope/London\nAU\t-3352+15113\tAustralia/Sydney\n"));
    EXPECT_EQ(ZoneTableAt(path)->size(), 1u);
    EXPECT_TRUE(ZoneTableAt(dir.filePath(QStringLiteral("missing.tab")))->empty());
    EXPECT_TRUE(ZoneTableAt(dir.path())->empty()) << "a folder";
    const QString huge = dir.filePath(QStringLiteral("huge.tab"));
    QByteArray big;
    while (big.size() <= (1 << 20)) big.append("AU\t-3352+15113\tAustralia/Sydney\n");
    ASSERT_TRUE(WriteFile(huge, big));
    EXPECT_TRUE(ZoneTableAt(huge)->empty());
}

TEST(ZonePlaces, GreatCircleAngles) {
    const struct {
        double lat1, lon1, lat2, lon2, degrees;
    } cases[] = {
        {51.5083, -0.1253, -33.8667, 151.2167, 152.83074569982247},  // London - Sydney
        {0, 0, 0, 180, 180.0},                                       // antipodes on the equator
        {10, 20, 10, 20, 0.0},
        {-36.8667, 174.7667, 21.3, -157.8667, 63.638776907229435},  // across the date line
        {69.65, 18.9567, 52.5, 13.3667, 17.344548046592514},        // Tromsø - Berlin
        {90, 0, -90, 0, 180.0},
        {45, 179.5, 45, -179.5, 0.7071022936882725},
    };
    const double tolDeg = 1e-9;
    for (const auto& c : cases) {
        EXPECT_NEAR(GreatCircleDegrees(c.lat1, c.lon1, c.lat2, c.lon2), c.degrees, tolDeg) << c.lat1 << "," << c.lon1;
        EXPECT_NEAR(GreatCircleDegrees(c.lat2, c.lon2, c.lat1, c.lon1), c.degrees, tolDeg) << "the other way";
    }
}

// A zone of a standard offset keeping summer time: its standard offset, or
// the one its data call standard where they give it a negative summer time.
TEST(ZonePlaces, KeepsSummerTimeAtItsStandardOrDeclaredOffset) {
    const struct {
        const char* zone;
        int year;
        int standard;
        bool keeps;
    } cases[] = {
        {"Europe/London", 2024, 0, true},
        {"Europe/Dublin", 2024, 0, true},  // negative summer time in the data: GMT is the lower offset
        {"Europe/Dublin", 2024, 60, true}, // and UTC+1 their standard time
        {"Europe/London", 2024, 60, false},
        {"Australia/Sydney", 2024, 600, true},
        {"Australia/Brisbane", 2024, 600, false},
        {"Australia/Lord_Howe", 2024, 630, true},
        {"America/Sao_Paulo", 2018, -180, true},
        {"America/Sao_Paulo", 2024, -180, false},
        {"Asia/Tokyo", 2024, 540, false},
        {"Africa/Casablanca", 2016, 0, true},
        {"Africa/Casablanca", 2016, 60, false},
        {"Africa/Casablanca", 2024, 0, true},
        {"Africa/Casablanca", 2024, 60, true},
    };
    for (const auto& c : cases) {
        const std::optional<ZoneStandingRec> s = ZoneStandingIn(QTimeZone(c.zone), c.year);
        ASSERT_TRUE(s.has_value()) << c.zone;
        EXPECT_EQ(KeepsSummerTimeAt(*s, c.standard), c.keeps) << c.zone << " " << c.year << " " << c.standard;
    }
}

class NearestZone : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        table = dir.filePath(QStringLiteral("zone1970.tab"));
        ASSERT_TRUE(WriteFile(table,
                              "GB\t+513030-0000731\tEurope/London\n"
                              "IE\t+513030-0000731\tEurope/Dublin\tat London's place: London is listed first\n"
                              "PT\t+3843-00908\tEurope/Lisbon\n"
                              "CI\t+0519-00402\tAfrica/Abidjan\n"
                              "AU\t-3352+15113\tAustralia/Sydney\n"
                              "AU\t-2728+15302\tAustralia/Brisbane\n"
                              "AU\t-3133+15905\tAustralia/Lord_Howe\n"
                              "DE\t+5230+01322\tEurope/Berlin\n"
                              "BR\t-2332-04637\tAmerica/Sao_Paulo\n"
                              "XX\t+0000+00000\tNo/Such_Zone\n"));
    }
    QTemporaryDir dir;
    QString table;
};

TEST_F(NearestZone, KeepsSummerTimeWithTheOffsetAndLiesNearest) {
    const struct {
        int year, standard;
        double lat, lon;
        const char* expected;  // "" for none
        const char* why;
    } cases[] = {
        {2024, 600, -27.47, 153.03, "Australia/Sydney", "Brisbane: Queensland keeps no summer time"},
        {2024, 0, 5.6, -0.2, "Europe/Lisbon", "Accra: Abidjan keeps none, Lisbon is nearer than London"},
        {2024, 0, 51.48, 0.0, "Europe/London", "Greenwich: London before Dublin at the same place"},
        {2024, 0, 53.35, -6.26, "Europe/London", "Dublin's city: the table's place of both is London's"},
        {2024, 60, 69.65, 18.96, "Europe/Berlin", "Tromsø"},
        {2024, 630, -31.55, 159.08, "Australia/Lord_Howe", "half an hour of summer time still counts"},
        {2024, 540, 35.68, 139.69, "", "Tokyo: no zone of UTC+9"},
        {2024, 120, 60.17, 24.94, "", "Helsinki: no zone of UTC+2 in the table"},
        {2018, -180, -23.55, -46.63, "America/Sao_Paulo", "Brazil kept summer time in 2018"},
        {2024, -180, -23.55, -46.63, "", "and no longer in 2024"},
    };
    for (const auto& c : cases) {
        const std::optional<QByteArray> zone = NearestSummerTimeZone(table, c.year, c.standard, c.lat, c.lon);
        EXPECT_EQ(zone.value_or(QByteArray()), QByteArray(c.expected)) << c.why;
    }
}

TEST_F(NearestZone, NothingWithoutATableOrAPlace) {
    EXPECT_FALSE(NearestSummerTimeZone(dir.filePath(QStringLiteral("missing.tab")), 2024, 0, 51.48, 0.0));
    EXPECT_FALSE(NearestSummerTimeZone(table, 2024, 0, std::nan(""), 0.0));
    EXPECT_FALSE(NearestSummerTimeZone(table, 2024, 0, 51.48, INFINITY));
    EXPECT_FALSE(NearestSummerTimeZone(table, 0, 0, 51.48, 0.0)) << "a year without rules";
    const QString garbled = dir.filePath(QStringLiteral("garbled.tab"));
    const char bytes[] = "\x00\x01GB+513030-0000731Europe/London\n\xff\xfe\t\t\t\n";
    ASSERT_TRUE(WriteFile(garbled, QByteArray(bytes, sizeof bytes - 1)));
    EXPECT_FALSE(NearestSummerTimeZone(garbled, 2024, 0, 51.48, 0.0));
}

// The zone of each year: the nearest of those keeping summer time with the
// offset in that year or in the present one. Queensland kept summer time
// in 1917, 1942-44, 1971-72 and 1989-92 (its summers of 1917 and 1942 began
// on 1 January, still the year before in UT), New South Wales in those
// years and since 1971; Brazil in 1931-33, 1949-53, 1963-68 and 1985-2019
// (the published dates, as tzdata holds them).
TEST_F(NearestZone, TheZoneOfEachYear) {
    const auto text = [](const std::vector<YearsZoneRec>& runs) {
        std::string s;
        for (const YearsZoneRec& r : runs) s += std::to_string(r.FromYear) + " " + r.Zone.toStdString() + "; ";
        return s;
    };
    const struct {
        int present, standard;
        double lat, lon;
        const char* expected;
    } cases[] = {
        {2026, 600, -27.47, 153.03,
         "1 Australia/Sydney; 1916 Australia/Brisbane; 1918 Australia/Sydney; 1941 Australia/Brisbane; "
         "1945 Australia/Sydney; 1971 Australia/Brisbane; 1973 Australia/Sydney; 1989 Australia/Brisbane; "
         "1993 Australia/Sydney; "},
        {2026, 600, -33.87, 151.21, "1 Australia/Sydney; "},
        {2026, -180, -23.55, -46.63,
         "1 ; 1931 America/Sao_Paulo; 1934 ; 1949 America/Sao_Paulo; 1954 ; 1963 America/Sao_Paulo; 1969 ; "
         "1985 America/Sao_Paulo; 2020 ; "},
        {2018, -180, -23.55, -46.63, "1 America/Sao_Paulo; "},
        {2026, 540, 35.68, 139.69, "1 ; "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(SummerTimeZonesByYear(table, c.present, c.standard, c.lat, c.lon)), c.expected)
            << c.present << " " << c.standard << " " << c.lat;
    EXPECT_EQ(text(SummerTimeZonesByYear(dir.filePath(QStringLiteral("missing.tab")), 2026, 0, 51.48, 0.0)), "1 ; ");
    EXPECT_EQ(text(SummerTimeZonesByYear(table, 2026, 0, std::nan(""), 0.0)), "1 ; ");
}

// The table the zone data ship: the zones of the test places.
TEST(NearestZoneOfTheSystem, TestPlaces) {
    const struct {
        int standard;
        double lat, lon;
        const char* expected;
    } cases[] = {
        {600, -33.865, 151.209, "Australia/Sydney"},
        {720, -36.85, 174.76, "Pacific/Auckland"},
        {-300, 40.71, -74.01, "America/New_York"},
        {0, 51.48, 0.0, "Europe/London"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestSummerTimeZone(QString::fromLatin1(kSystemZoneTable), 2026, c.standard, c.lat, c.lon)
                      .value_or(QByteArray()),
                  QByteArray(c.expected));
}

}  // namespace
