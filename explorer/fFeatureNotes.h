#pragma once
// The feature notes window: the catalogue's comment on one feature and the
// user's observation notes on it, which the user edits, stamps with the
// date and time, clears and saves. Closing with unsaved changes asks first.
//
//   auto* w = CreateForm<TFeatureNotes>(context);   // refuses (closes) with a damaged skin
//   if (!w->Released()) w->Display(explorerRow, type, name);
#include "Database.h"
#include "ExplorerContext.h"
#include "SkinForm.h"
#include "fDates.h"

#include <QDateTime>

#include <memory>

// The clock's local date and time as the program's date record (JD local).
DateTimeRec LocalDateTimeRec(const QDateTime& local);

class TFeatureNotes : public TSkinForm {
public:
    // The context gives the features database.
    explicit TFeatureNotes(ExplorerContext context);

    void Display(int Row, const QString& Type, const QString& Name);
    // Reads the feature's notes into the notes box.
    void GetUserNotes(const QString& Type, const QString& Name);
    // Stores the notes box's text as the feature's notes; false when nothing
    // was stored (a database failure, or stored notes that could not be read,
    // which are never written over).
    bool SaveUserNotes();
    // Puts the date stamp at the caret.
    void imgDateTimeClick();
    void imgDeleteNoteClick() { SaveUserNotes(); }  // the save button
    void imgCancelNoteClick();                      // the clear button

    TImage *imgInterface, *imgDateTime, *imgDeleteNote, *imgCancelNote, *icoMinimise, *icoExit;
    TLabel *lblTitle, *lblFeatureName;
    TMemo *memoComments, *reUserNotes;

    QString FeatureType, FeatureName;
    int ExplorerRow = -1;
    bool NotesExist = false;
    bool NotesUnreadable = false;  // a stored note could not be descrambled
    bool Modified = false;         // the notes box differs from what is stored

    // With unsaved edits: asks whether to save them (Yes saves, No drops
    // them, Cancel keeps them); true when the edits may go.
    bool ConfirmUnsavedNotes();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(TCloseAction& action) override;
    // Closing the main window ends the program: the notes are asked about first.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    ExplorerContext context_;
    std::shared_ptr<FeaturesConnection> conn_;
    bool loading_ = false;
    bool shown_ = false;
};
