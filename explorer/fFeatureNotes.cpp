/*
 * Lets the user edit the observation notes of one feature, with its stored comment shown read-only
 * above them. FormCreate opens the database connection, Display records which feature is meant and
 * shows the window, and FormShow then loads the texts through GetUserNotes. Two flags tie the rest
 * together: loading_ marks changes made by the code itself, and Modified marks edits not yet
 * saved. Closing this window or the main form goes through ConfirmUnsavedNotes, and FormClose
 * finally reports whether notes exist.
 */
#include "fFeatureNotes.h"

#include "fFeatureEditing.h"
#include "fFeatureWindows.h"
#include "fGlobals.h"
#include "fListWindow.h"
#include "fSkinParts.h"

#include <QEvent>
#include <QTextCursor>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kMaxTextLength = 80;
const QColor kNotesColour(255, 255, 192);
const QColor kCommentColour(0, 255, 255);

}  // namespace

// Splits a local date and time into the record's fields, dropping fractions of a second. JD comes
// last because JulianDayFromDate takes the record itself and needs the other fields filled in. No
// conversion to UTC is made, so JD follows the local clock.
DateTimeRec LocalDateTimeRec(const QDateTime& local) {
    DateTimeRec r{};
    const QDate d = local.date();
    const QTime t = local.time();
    r.Day = static_cast<std::uint16_t>(d.day());
    r.Month = static_cast<std::uint16_t>(d.month());
    r.Year = static_cast<std::uint16_t>(d.year());
    r.Hour = static_cast<std::uint16_t>(t.hour());
    r.Minute = static_cast<std::uint16_t>(t.minute());
    r.Second = static_cast<std::uint16_t>(t.second());
    r.JD = JulianDayFromDate(r);
    return r;
}

TFeatureNotes::TFeatureNotes(ExplorerContext context)
    : TSkinForm(QStringLiteral("FeatureNotes"), kWidth, kHeight), context_(std::move(context)) {
    SetCaption(QStringLiteral("Feature Notes"));
    SetColor(Qt::black);
    imgInterface = Named(SkinPicture(this, 0, 0, kWidth, kHeight), "imgInterface");
    const FeatureWindowTopRec top = MakeFeatureWindowTop(this, 42);
    lblTitle = top.Title;
    icoMinimise = top.Minimise;
    icoExit = top.Exit;
    lblFeatureName = top.FeatureName;

    MakeCaption(this, QStringLiteral("Comments:"), 20, 63);
    memoComments = new TMemo(this);
    memoComments->setObjectName(QStringLiteral("memoComments"));
    memoComments->SetBounds(20, 82, 759, 68);
    memoComments->SetReadOnly(true);
    memoComments->SetFont(ArialFont(9, false, kCommentColour));  // 12 pixels at 96 dpi
    memoComments->SetColors(kCommentColour, Qt::black);

    MakeCaption(this, QStringLiteral("Observation Notes:"), 20, 167);
    reUserNotes = new TMemo(this);
    reUserNotes->setObjectName(QStringLiteral("reUserNotes"));
    reUserNotes->SetBounds(20, 193, 760, 387);
    reUserNotes->SetFont(ArialFont(9, false, kNotesColour));
    reUserNotes->SetColors(kNotesColour, Qt::black);
    // Any change made while loading_ is false counts as the user's edit. Code that fills the memo
    // itself must set loading_ first, or closing would ask about notes nobody touched.
    reUserNotes->OnChange = [this] {
        if (loading_) return;
        Modified = true;
        reUserNotes->SetColors(kNotesColour, Qt::black);
    };

    imgDateTime =
        Named(SkinButton(this, 564, 157, 35, 31, QStringLiteral("Click to insert current date and time into the notes"),
                         [this] { imgDateTimeClick(); }),
              "imgDateTime");
    // Going by its hint and its FNSave.bmp picture, this is the save button despite its object
    // name; imgCancelNote is the one that empties the notes.
    imgDeleteNote =
        Named(SkinButton(this, 615, 157, 81, 30, QStringLiteral("Saves the notes"), [this] { imgDeleteNoteClick(); }),
              "imgDeleteNote");
    imgCancelNote = Named(SkinButton(this, 699, 157, 83, 30, QStringLiteral("Deletes all text in the notes"),
                                     [this] { imgCancelNoteClick(); }),
                          "imgCancelNote");
}

void TFeatureNotes::FormCreate() {
    // GetUserNotes and SaveUserNotes dereference conn_ without a test, so it has to be set before
    // the window is shown.
    conn_ = OpenFeaturesDatabase(context_);
    loading_ = true;
    reUserNotes->Clear();
    loading_ = false;
    const auto picture = [this](TImage* image, const char* relative) {
        LoadPictureReporting(image, [image, relative] { LoadSkinFile(SkinPath(QString::fromLatin1(relative)), image); });
    };
    LoadPictureReporting(imgInterface,
                         [this] { LoadJpegIntoImage(SkinPath(QStringLiteral("/interface/FeatureNotes.jpg")), imgInterface); });
    picture(icoExit, "/icons/APExit.bmp");
    picture(icoMinimise, "/icons/LEMinimiseb.bmp");
    picture(imgDeleteNote, "/bitmaps/FNSave.bmp");
    picture(imgCancelNote, "/bitmaps/FNClear.bmp");
    picture(imgDateTime, "/bitmaps/FNDateTime.bmp");
    RefuseIfInterfaceMissing(this);
}

void TFeatureNotes::Display(int Row, const QString& Type, const QString& Name) {
    if (Released()) return;
    ExplorerRow = Row;
    FeatureType = Type.left(kMaxTextLength);
    FeatureName = Name.left(kMaxTextLength);
    // Reads for example "Crater: Copernicus". FormShow centres the label by its width, so the
    // caption must be set before Show.
    lblFeatureName->SetCaption(FeatureType + QStringLiteral(": ") + FeatureName);
    Show();
}

void TFeatureNotes::FormShow() {
    // shown_ limits this to the first showing. The filter lets eventFilter see the main form's
    // Close event, so unsaved notes can hold up the end of the program.
    if (!shown_ && MainForm() != nullptr) MainForm()->installEventFilter(this);
    shown_ = true;
    RestoreFormPosition(this);
    // A label 200 pixels wide lands at (800 - 200) / 2 = 300.
    lblFeatureName->SetLeft((kWidth - lblFeatureName->Width()) / 2);
    reUserNotes->SetColors(kNotesColour, Qt::black);
    GetUserNotes(FeatureType, FeatureName);
}

// Replaces both texts with what the database holds. Modified is reset after the filling, so the
// window starts out unedited, and a failed read is reported only once both flags have settled,
// with the memos left empty.
void TFeatureNotes::GetUserNotes(const QString& Type, const QString& Name) {
    loading_ = true;
    memoComments->Clear();
    reUserNotes->Clear();
    const auto notes = ReadFeatureNotes(*conn_, Type, Name);
    if (notes) {
        if (!notes->Comment.isEmpty()) memoComments->AddLine(notes->Comment);
        reUserNotes->SetText(notes->Notes);
        NotesUnreadable = notes->Unreadable;
        // Goes by the stored count and not by the text on show.
        NotesExist = notes->Stored > 0;
    }
    loading_ = false;
    Modified = false;
    if (!notes) ShowDatabaseError(this, conn_->lastError());
}

bool TFeatureNotes::SaveUserNotes() {
    // Writing now would replace stored notes the user has never seen, so the save is refused.
    // Modified stays set, and the false result also stops a close that asked for the save.
    if (NotesUnreadable) {
        ShowMessageBox(QStringLiteral("The notes stored for this feature could not be read, so they are kept as they"
                                      " are and the notes shown were not saved."),
                       kErrorCaption, mbOK, TMsgIcon::Error);
        return false;
    }
    const QString text = reUserNotes->Text();
    const double now = LocalDateTimeRec(Services().Now()).JD;
    if (SaveFeatureNotes(*conn_, FeatureType, FeatureName, text, now) != TWriteOutcome::Written) {
        ShowDatabaseError(this, conn_->lastError());
        return false;
    }
    // Judged by what NotesToStore leaves of the text, not by the raw memo, so the flag matches
    // what is kept.
    NotesExist = !NotesToStore(text).isEmpty();
    Modified = false;
    return true;
}

void TFeatureNotes::imgDateTimeClick() {
    const QString stamp = NotesDateStamp(LocalDateTimeRec(Services().Now()));
    // textCursor() returns a copy, so the moved cursor has to be set back on the memo. Clearing
    // the selection first makes insertText add the stamp instead of replacing selected text.
    QTextCursor c = reUserNotes->textCursor();
    c.clearSelection();
    c.insertText(stamp);
    reUserNotes->setTextCursor(c);
    reUserNotes->setFocus(Qt::OtherFocusReason);
}

// Empties only the memo; the database keeps its notes until a save. As loading_ is not set, the
// change counts as an edit.
void TFeatureNotes::imgCancelNoteClick() { reUserNotes->Clear(); }

// Returns true when closing may go on. Yes passes on the result of the save, so a failed save
// keeps the window open; any answer other than Yes or No counts as cancel.
bool TFeatureNotes::ConfirmUnsavedNotes() {
    if (!Modified || Released()) return true;
    const int answer = ShowMessageBox(QStringLiteral("The notes on ") + FeatureName
                                          + QStringLiteral(" have been changed. Save them before closing?"),
                                      ApplicationTitle(), mbYes | mbNo | mbCancel, TMsgIcon::Question);
    if (answer == mrYes) return SaveUserNotes();
    if (answer != mrNo) return false;
    Modified = false;  // dropped: not asked about again
    return true;
}

void TFeatureNotes::FormCloseQuery(bool& canClose) { canClose = ConfirmUnsavedNotes(); }

bool TFeatureNotes::eventFilter(QObject* watched, QEvent* e) {
    // The question comes last in the condition, so it is asked only for a Close event of the main
    // form. If this window is itself the main form, FormCloseQuery does the asking, and testing
    // for it here avoids a second question.
    if (e->type() == QEvent::Close && watched == MainForm() && watched != this && !ConfirmUnsavedNotes()) {
        e->ignore();  // the program goes on
        return true;
    }
    return TSkinForm::eventFilter(watched, e);
}

void TFeatureNotes::FormClose(TCloseAction& action) {
    action = caFree;
    if (!shown_) return;  // refused at creation
    // NotesExist reflects the last load or save, so text dropped at closing does not affect the
    // flag passed on.
    TellFeatureFlag(ExplorerRow, FeatureType, FeatureName, TFeatureFlag::Notes, NotesExist);
    FocusFeatureSearch();
}
