#pragma once
// One change to the features database as a single transaction: every
// statement between Begin and Commit is written together or not at all.
// A transaction that ends without Commit (an error, an early return) is
// rolled back, so the file is left as it was before.
//
//   FeaturesTransaction t(conn);
//   if (!t.Began() || !conn.Exec(...) || !conn.Exec(...) || !t.Commit())
//       return false;  // conn.lastError() says why; nothing was written
#include "Database.h"

class FeaturesTransaction {
public:
    // Starts an immediate (writing) transaction at once.
    explicit FeaturesTransaction(FeaturesConnection& conn) : conn_(conn) {
        began_ = conn_.Exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (began_) ++conn_.transactions_;
    }
    ~FeaturesTransaction() {
        if (!began_ || finished_) return;
        --conn_.transactions_;
        // lastError() stays the failure that stopped the change. After some
        // failures (a full disk, an input/output error, a failed commit)
        // SQLite has already rolled back, and this ROLLBACK fails with "no
        // transaction is active", which says nothing to the user.
        const DatabaseError why = conn_.lastError();
        const int code = conn_.lastResultCode();
        conn_.Exec(QStringLiteral("ROLLBACK"));
        conn_.RestoreLastError(why, code);
    }
    FeaturesTransaction(const FeaturesTransaction&) = delete;
    FeaturesTransaction& operator=(const FeaturesTransaction&) = delete;

    bool Began() const { return began_; }
    // Writes the change; false (rolled back, lastError() saying why the
    // commit failed) when it cannot be written.
    bool Commit() {
        if (!began_ || finished_) return false;
        finished_ = conn_.Exec(QStringLiteral("COMMIT"));
        if (finished_) --conn_.transactions_;
        return finished_;
    }

private:
    FeaturesConnection& conn_;
    bool began_ = false;
    bool finished_ = false;
};
