#pragma once
// A features list read whole, for the tests that check every row of a type.
#include "fFeatureLists.h"

#include <QStringList>

#include <vector>

namespace orbtest {

// Every row of one type's list as FeatureListRows gives it, appended to
// rows; false (rows as they were) when the order or any row could not be
// read, with the reason in conn.lastError().
inline bool ReadWholeFeatureList(FeaturesConnection& conn, const QString& type, bool useExtended,
                                 std::vector<QStringList>& rows) {
    FeatureListRows list;
    if (!list.Open(conn, type, useExtended)) return false;
    std::vector<QStringList> read;
    for (int e = 0; e < list.Count(); ++e) read.push_back(list.Row(e));
    if (list.TakeError()) return false;
    rows.insert(rows.end(), read.begin(), read.end());
    return true;
}

}  // namespace orbtest
