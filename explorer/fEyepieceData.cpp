/*
 * Turns typed focal lengths and an apparent field into a magnification and a true field, and keeps
 * the user's combinations in the Eyepieces table. CalculateEyepiecePower produces the values,
 * EyepieceEntryProblem decides whether they may be stored, and EntryValues lays them out for the
 * INSERT and UPDATE statements. Adding, changing and deleting each run inside a
 * FeaturesTransaction and report success after its Commit. Lengths, power and true field are
 * handled as tenths until a read function divides them by 10.
 */
#include "fEyepieceData.h"

#include "DatabaseTransaction.h"

#include <QSqlQuery>

#include <cmath>

namespace {

// Text that is not a whole number within int range, such as "", "12.5" or "abc", gives 0, which
// the callers take as not given.
int WholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Expects the name in column 0 and the focal length in tenths in column 1; `field` may be true
// just when the query selects the apparent field as column 2. A failed query gives nullopt, a
// table without rows an empty vector.
std::optional<std::vector<EquipmentRec>> ReadEquipment(FeaturesConnection& conn, const QString& sql, bool field) {
    auto q = conn.Run(sql);
    if (!q) return std::nullopt;
    std::vector<EquipmentRec> out;
    while (q->next())
        out.push_back({q->value(0).toString(), q->value(1).toDouble() / 10.0, field ? q->value(2).toInt() : 0});
    return out;
}

// The order must match the column lists of both the INSERT and the UPDATE, which appends the id as
// its last value. The value_or(0) fallbacks do not reach the table, because both callers run
// EyepieceEntryProblem first.
QVariantList EntryValues(const EyepieceEntryRec& e) {
    return {StoredTelescopeName(e.Telescope),
            StoredEyepieceName(e.Eyepiece),
            e.Values.TelescopeFocalX10,
            e.Values.EyepieceFocalX10,
            e.Values.ApparentFieldDeg,
            qint64(e.Values.PowerX10.value_or(0)),
            qint64(e.Values.TrueFieldX10.value_or(0))};
}

}  // namespace

EyepiecePowerRec CalculateEyepiecePower(const QString& telescopeFocal, const QString& eyepieceFocal,
                                        const QString& apparentField) {
    EyepiecePowerRec r;
    r.TelescopeFocalX10 = WholeNumber(telescopeFocal) * 10;
    bool ok = false;
    const double f = eyepieceFocal.trimmed().toDouble(&ok);
    r.EyepieceFocalX10 = ok && std::isfinite(f) ? static_cast<int>(std::nearbyint(f * 10.0)) : 0;
    r.ApparentFieldDeg = WholeNumber(apparentField);
    if (r.TelescopeFocalX10 == 0 || r.EyepieceFocalX10 == 0) return r;
    // Both lengths are in tenths, so their ratio is the plain power and the factor 10 turns it
    // into tenths: 12000 x 10 / 90 = 1333.3, kept as 1333.
    const double power = std::nearbyint(r.TelescopeFocalX10 * 10.0 / r.EyepieceFocalX10);
    r.PowerX10 = power;
    // The field divides by the power: a power that rounds to 0 gives none.
    if (power == 0.0) {
        r.PowerRoundsToZero = true;
        return r;
    }
    // 6000 is 60 arcminutes per degree, times 10 for the power's tenths, times 10 for the result's
    // own: 52 x 6000 / 1333 = 234.06, kept as 234.
    if (r.ApparentFieldDeg != 0) r.TrueFieldX10 = std::nearbyint(r.ApparentFieldDeg * 6000.0 / power);
    return r;
}

QString EyepieceValueText(double x10) { return QString::number(x10 / 10.0, 'g', 15); }

QString EyepieceListValueText(double x10) {
    QString t = EyepieceValueText(x10);
    if (!t.contains(QLatin1Char('.'))) t += QStringLiteral(".0");
    return t;
}

std::optional<std::vector<EyepieceComboRec>> ReadEyepieceCombinations(FeaturesConnection& conn) {
    auto q = conn.Run(QStringLiteral(
        "SELECT telescope, eyepiece, telescopefl, eyepiecefl, eyepieceappfov, power, fov, id FROM Eyepieces"
        " ORDER BY telescope, eyepiece, telescopefl, eyepiecefl, eyepieceappfov, power, fov"));
    if (!q) return std::nullopt;
    std::vector<EyepieceComboRec> out;
    while (q->next())
        out.push_back({q->value(0).toString(), q->value(1).toString(), q->value(2).toDouble() / 10.0,
                       q->value(3).toDouble() / 10.0, q->value(4).toInt(), q->value(5).toDouble() / 10.0,
                       q->value(6).toDouble() / 10.0, q->value(7).toLongLong()});
    return out;
}

std::optional<std::vector<EquipmentRec>> ReadTelescopes(FeaturesConnection& conn) {
    return ReadEquipment(conn,
                         QStringLiteral("SELECT DISTINCT telescope, telescopefl FROM Eyepieces ORDER BY telescope, telescopefl"),
                         false);
}

std::optional<std::vector<EquipmentRec>> ReadEyepieces(FeaturesConnection& conn) {
    return ReadEquipment(conn,
                         QStringLiteral("SELECT DISTINCT eyepiece, eyepiecefl, eyepieceappfov FROM Eyepieces"
                                        " ORDER BY eyepiece, eyepiecefl, eyepieceappfov"),
                         true);
}

QString StoredTelescopeName(const QString& name) {
    const QString t = name.trimmed();
    return t.isEmpty() ? QStringLiteral("<No Telescope Named>") : t;
}

QString StoredEyepieceName(const QString& name) {
    const QString t = name.trimmed();
    return t.isEmpty() ? QStringLiteral("<No Eyepiece Named>") : t;
}

// The order of the checks picks the message: a missing focal length also leaves the power unset,
// so it must be tested before the power is.
std::optional<QString> EyepieceEntryProblem(const EyepieceEntryRec& e) {
    const EyepiecePowerRec& v = e.Values;
    if (v.TelescopeFocalX10 == 0 || v.EyepieceFocalX10 == 0)
        return QStringLiteral("Please enter the focal lengths of the telescope and the eyepiece.");
    if (v.ApparentFieldDeg == 0) return QStringLiteral("Please enter the apparent field of the eyepiece.");
    if (v.PowerRoundsToZero || !v.PowerX10 || *v.PowerX10 == 0.0)
        return QStringLiteral("The magnification of this combination rounds to 0, so it has no field of view.");
    if (!v.TrueFieldX10 || *v.TrueFieldX10 == 0.0)
        return QStringLiteral("The true field of this combination rounds to 0.");
    return std::nullopt;
}

std::optional<std::int64_t> AddEyepieceCombination(FeaturesConnection& conn, const EyepieceEntryRec& entry) {
    if (EyepieceEntryProblem(entry)) return std::nullopt;
    FeaturesTransaction t(conn);
    if (!t.Began()) return std::nullopt;
    auto q = conn.Run(QStringLiteral("INSERT INTO Eyepieces (telescope, eyepiece, telescopefl, eyepiecefl,"
                                     " eyepieceappfov, power, fov) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      EntryValues(entry));
    if (!q) return std::nullopt;
    bool ok = false;
    const qint64 id = q->lastInsertId().toLongLong(&ok);
    // The id has to be read before the query is released, and the release comes before Commit so
    // that the query is no longer open on the connection.
    q.reset();
    if (!ok || !t.Commit()) return std::nullopt;
    return id;
}

// `found` turns false just when the statement ran but did not change exactly one row, so the
// caller can tell a vanished combination from a refused entry or a database error.
bool UpdateEyepieceCombination(FeaturesConnection& conn, std::int64_t id, const EyepieceEntryRec& entry,
                               bool* found) {
    if (found) *found = true;
    if (EyepieceEntryProblem(entry)) return false;
    QVariantList values = EntryValues(entry);
    values << qint64(id);
    FeaturesTransaction t(conn);
    if (!t.Began()) return false;
    auto q = conn.Run(QStringLiteral("UPDATE Eyepieces SET telescope = ?, eyepiece = ?, telescopefl = ?, eyepiecefl = ?,"
                                     " eyepieceappfov = ?, power = ?, fov = ? WHERE id = ?"),
                      values);
    if (!q) return false;
    const int changed = q->numRowsAffected();
    q.reset();
    if (changed != 1) {
        if (found) *found = false;
        return false;
    }
    return t.Commit();
}

bool DeleteEyepieceCombination(FeaturesConnection& conn, std::int64_t id, bool* found) {
    if (found) *found = true;
    FeaturesTransaction t(conn);
    if (!t.Began()) return false;
    auto q = conn.Run(QStringLiteral("DELETE FROM Eyepieces WHERE id = ?"), {qint64(id)});
    if (!q) return false;
    const int changed = q->numRowsAffected();
    q.reset();
    // Leaves without Commit, as the update does, when the id matched no row.
    if (changed != 1) {
        if (found) *found = false;
        return false;
    }
    return t.Commit();
}
