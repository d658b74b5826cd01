#pragma once
// Saved observing places: one subkey of "Software\Hollowmere\User" per place,
// holding the texts "Latitude" ("513000 North"), "Longitude" ("0000500 West"),
// "Timezone" (the time-zone list index, 24 = GMT) and "DST" ("True"/"False").
//
// Plain functions over a settings store; the configuration window shows the
// messages and questions these return. A place name becomes a key name, so
// every name is trimmed and checked (LocationNameProblem) before it is used
// in a key path: nothing typed can reach a key other than one place's own.
#include "SettingsStore.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the place boxes of the configuration window hold.
struct LocationRec {
    QString LatDeg, LatMin, LatSec, LatDir;      // "51", "30", "00", "North"
    QString LongDeg, LongMin, LongSec, LongDir;  // "000", "05", "00", "West"
    int TimeZone = 24;                           // list index 0..48
    bool DST = false;
};

// Longest place name (the settings record keeps 64 characters of it).
inline constexpr int kLocationNameMax = 64;

// A message box: text and caption.
struct LocationMessage {
    QString Text;
    QString Caption;
    friend bool operator==(const LocationMessage&, const LocationMessage&) = default;
};

// The place names in the store's order (empty when the key is missing).
QStringList LocationNames(const SettingsStore& store);

// The stored name equal to `name` without regard to letter case (the store
// matches key names so), or nothing.
std::optional<QString> StoredLocationName(const SettingsStore& store, const QString& name);

// Why a trimmed name cannot be a place name, or nothing when it can: empty
// (the given text for an empty name), a backslash or slash, a control
// character, or more than kLocationNameMax characters.
std::optional<LocationMessage> LocationNameProblem(const QString& trimmedName, const QString& emptyText);

// The stored texts of a place: latitude degrees, minutes and seconds padded
// to two digits and longitude degrees to three.
QString LatitudeText(const LocationRec& r);   // "513000 North"
QString LongitudeText(const LocationRec& r);  // "0000500 West"

// Reads a place by character positions: latitude 1-2, 3-4, 5-6, 8-12;
// longitude 1-3, 4-5, 6-7, 9-13. A "Timezone" that is not a whole number
// within 0..48 leaves `r.TimeZone` as it was. False when the place (or the
// name) does not exist; `r` is then unchanged.
bool ReadLocation(const SettingsStore& store, const QString& name, LocationRec& r);

// Writes the four values of a place, creating its key when `create`, and
// saves them together. False when the name is not acceptable or the key is
// missing and not created; whether the save succeeded is the store's
// Saved().
bool WriteLocation(SettingsStore& store, const QString& name, const LocationRec& r, bool create);

// Deletes a place; false when the name is not acceptable or not stored.
// Whether the deletion was saved is the store's Saved().
bool DeleteLocation(SettingsStore& store, const QString& name);

// The boxes after Cancel: 00 00 00 North, 000 00 00 East, GMT, no DST.
LocationRec BlankLocation();

// The confirmation texts of the window.
QString LocationAddedText(const QString& name);    // "\"name\" Location Added."
QString LocationUpdatedText(const QString& name);  // "\"name\" Location Updated."
QString LocationDeletedText(const QString& name);  // "\"name\" Location Deleted."
