#include "Database.h"
#include "Services.h"

#include <gtest/gtest.h>

namespace {

// A small fixture: three types, four features, one chart.
void Fill(FeaturesConnection& c) {
    ASSERT_TRUE(CreateFeaturesSchema(c)) << c.lastError().message.toStdString();
    const struct { const char* type; int index; } types[] = {{"Craters", 3}, {"Albedo", 1}, {"Rükl Chart", 22}};
    for (const auto& t : types)
        ASSERT_TRUE(c.Exec("INSERT INTO FeatureType (feature_type, \"index\") VALUES (?, ?)",
                           {QString::fromUtf8(t.type), t.index}));
    const struct { const char* name; double lat, lon, diam; } features[] = {
        {"Copernicus", 9.6209, -20.0786, 96.07},
        {"Copernicus A", 9.5224, -18.9003, 3.22},
        {"Eratosthenes", 14.4747, -11.3186, 58.77},
        {"Robert's; DROP TABLE features; --", 0.0, 0.0, 1.0},
    };
    for (const auto& f : features)
        ASSERT_TRUE(c.Exec("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, latitude, longitude,"
                           " diameter) VALUES (?, ?, 'Craters', 3, ?, ?, ?)",
                           {QString::fromUtf8(f.name), QString::fromUtf8(f.name), f.lat, f.lon, f.diam}));
    for (const char* n : {"Copernicus", "Copernicus A", "Eratosthenes"})
        ASSERT_TRUE(c.Exec("INSERT INTO RuklChart (name, chart) VALUES (?, 31)", {QString::fromUtf8(n)}));
}

TEST(Database, TypeListPointSearchAndChartList) {
    FeaturesConnection c(":memory:");
    ASSERT_TRUE(c.isOpen()) << c.lastError().message.toStdString();
    Fill(c);

    EXPECT_EQ(FeatureTypeList(c).value(), (QStringList{"Albedo", "Craters", QString::fromUtf8("Rükl Chart")}));

    // The point inside both Copernicus and Copernicus A: smallest first.
    const auto hits = FeaturesAtPoint(c, 9.52, -18.90).value();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].name, "Copernicus A");
    EXPECT_EQ(hits[1].name, "Copernicus");
    EXPECT_TRUE(FeaturesAtPoint(c, -60.0, 100.0).value().empty());

    EXPECT_EQ(ChartFeatureNames(c, 31).value(), (QStringList{"Copernicus", "Copernicus A", "Eratosthenes"}));
    EXPECT_TRUE(ChartFeatureNames(c, 64).value().empty());

    // A hostile name went in as a value and comes back as one.
    auto q = c.Run("SELECT COUNT(*) FROM features WHERE name = ?", {"Robert's; DROP TABLE features; --"});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 1);
}

TEST(Database, SchemaIsIdempotentAndVersioned) {
    FeaturesConnection c(":memory:");
    Fill(c);
    ASSERT_TRUE(CreateFeaturesSchema(c));  // a second run keeps the rows
    auto q = c.Run("SELECT COUNT(*) FROM features");
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 4);
    auto v = c.Run("PRAGMA user_version");
    ASSERT_TRUE(v && v->next());
    EXPECT_EQ(v->value(0).toInt(), kFeaturesSchemaVersion);
}

TEST(Database, ConnectionsAreSeparateAndFailuresReported) {
    FeaturesConnection a(":memory:"), b(":memory:");
    EXPECT_NE(a.connectionName(), b.connectionName());
    EXPECT_FALSE(a.Exec("SELECT * FROM no_such_table"));
    EXPECT_EQ(a.lastError().className, "DatabaseStatementError");
    EXPECT_FALSE(a.lastError().message.isEmpty());

    FeaturesConnection missing("/nonexistent-folder/FeaturesData.dat");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.lastError().className, "DatabaseConnectionError");
    EXPECT_FALSE(missing.Run("SELECT 1").has_value());
}

TEST(Database, ErrorBoxText) {
    EXPECT_EQ(DatabaseErrorText({"DatabaseStatementError", "no such table: x"}),
              "Exception: DatabaseStatementError\r\nException Message: no such table: x\r\n\n"
              "Make sure that no other application is using Orbelline Pro's database (e.g. MS Access).");
    EXPECT_EQ(kDatabaseErrorCaption, "Orbelline Pro Database Error");

    // The box goes through the replaceable services.
    ScopedMessageLog log;
    ShowDatabaseError(nullptr, {"DatabaseConnectionError", "unable to open database file"});
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].Caption, "Orbelline Pro Database Error");
    EXPECT_TRUE(log.Messages()[0].Text.startsWith("Exception: DatabaseConnectionError\r\n"));
}

}  // namespace
