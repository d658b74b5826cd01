#pragma once
// Telescope and eyepiece combinations: the magnification and true field of
// a combination and the user's stored combinations (table Eyepieces; focal
// lengths, power and field stored times 10, the apparent field in whole
// degrees). Plain functions; no widgets.
#include "Database.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The magnification and true field of the three edits' texts.
struct EyepiecePowerRec {
    int TelescopeFocalX10 = 0;  // the telescope focal length (whole mm) x 10; 0 when empty
    int EyepieceFocalX10 = 0;   // round(eyepiece focal length x 10); 0 when empty
    int ApparentFieldDeg = 0;   // 0 when empty
    // round(TelescopeFocalX10 x 10 / EyepieceFocalX10): set when both focal
    // lengths are given.
    std::optional<double> PowerX10;
    // round(ApparentFieldDeg x 6000 / PowerX10), arcminutes x 10: set when
    // the power is and the apparent field is given and the power is not 0.
    std::optional<double> TrueFieldX10;
    // A power that rounds to 0 (an eyepiece far longer than the telescope):
    // no field can be worked out from it.
    bool PowerRoundsToZero = false;
};
EyepiecePowerRec CalculateEyepiecePower(const QString& telescopeFocal, const QString& eyepieceFocal,
                                        const QString& apparentField);

// A value stored times 10 as a panel shows it: the shortest text of value/10
// ("40", "133.3").
QString EyepieceValueText(double x10);
// The same as the list shows it: ".0" added when it has no decimal point ("40.0").
QString EyepieceListValueText(double x10);

// One stored combination, its values divided by 10 where they are stored times 10.
struct EyepieceComboRec {
    QString Telescope, Eyepiece;
    double TelescopeFocal = 0, EyepieceFocal = 0;  // mm
    int ApparentField = 0;                         // degrees
    double Power = 0, TrueField = 0;               // times, arcminutes
    std::int64_t Id = 0;
};
// The stored combinations, ordered by telescope, eyepiece, focal lengths,
// apparent field, power and field.
std::optional<std::vector<EyepieceComboRec>> ReadEyepieceCombinations(FeaturesConnection& conn);

// A distinct telescope or eyepiece of the stored combinations, for the name lists.
struct EquipmentRec {
    QString Name;
    double FocalLength = 0;  // mm
    int ApparentField = 0;   // degrees (eyepieces only)
};
std::optional<std::vector<EquipmentRec>> ReadTelescopes(FeaturesConnection& conn);
std::optional<std::vector<EquipmentRec>> ReadEyepieces(FeaturesConnection& conn);

// The names as stored: trimmed, an empty name as "<No Telescope Named>" or
// "<No Eyepiece Named>".
QString StoredTelescopeName(const QString& name);
QString StoredEyepieceName(const QString& name);

// What the add and update commands store.
struct EyepieceEntryRec {
    QString Telescope, Eyepiece;
    EyepiecePowerRec Values;
};
// Why a combination cannot be stored (the message to show), or nullopt:
// both focal lengths and the apparent field must be given and the power
// and the true field must not round to 0.
std::optional<QString> EyepieceEntryProblem(const EyepieceEntryRec& entry);

// Stores a new combination (checked first); its id, or nullopt.
std::optional<std::int64_t> AddEyepieceCombination(FeaturesConnection& conn, const EyepieceEntryRec& entry);
// Replaces the combination `id`; false when nothing was written.
bool UpdateEyepieceCombination(FeaturesConnection& conn, std::int64_t id, const EyepieceEntryRec& entry,
                               bool* found = nullptr);
bool DeleteEyepieceCombination(FeaturesConnection& conn, std::int64_t id, bool* found = nullptr);
