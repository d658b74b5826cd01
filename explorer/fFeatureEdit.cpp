/*
 * Builds the editing window for the user's own features and drives its list, entry boxes and
 * buttons. The constructor only lays out the controls; FormCreate opens the database and must run
 * before FormShow, which reads the rows through conn_. A double click copies a list row into the
 * boxes and keeps its index and id in SelectedRow and SelectedId; Update and Delete act on that
 * pair, while Add works from the boxes alone. Add and Update pass the texts from Boxes() through
 * CheckUserFeatureBoxes before they write. After a write the list is rebuilt from its own rows
 * (Add, Update) or read again from the database (Delete).
 */
#include "fFeatureEdit.h"

#include "fFeatureLists.h"
#include "fFeatureWindows.h"
#include "fGlobals.h"
#include "fSkinParts.h"

#include <QSignalBlocker>

#include <functional>

namespace {

constexpr int kWidth = 675, kHeight = 400;
constexpr int kListLeft = 20, kListTop = 220, kRowHeight = 18, kPageRows = 8;
constexpr int kListWidth = kWidth - 17 - 40;  // the client width less the scroll bar and the margins
// 8 rows of 18 pixels give 144, so the list always ends on a whole row.
constexpr int kListHeight = kPageRows * kRowHeight;
// The furthest the row texts can be moved left, in pixels, to bring the end of a long comment into
// view.
constexpr int kMaxTextOffset = 750;

// These words are data as well as captions: Boxes() hands them on, and the conversion to signed
// degrees compares them with "South" and "West". Changing or translating them here alone would
// lose the sign.
const QString kNorth = QStringLiteral("North"), kSouth = QStringLiteral("South");
const QString kEast = QStringLiteral("East"), kWest = QStringLiteral("West");

}  // namespace

TFeatureEdit::TFeatureEdit(ExplorerContext context)
    : TSkinForm(QStringLiteral("FeatureEdit"), kWidth, kHeight), context_(std::move(context)) {
    SetCaption(QStringLiteral("Feature Edit"));
    SetColor(Qt::black);
    SetCursor(crHandPoint);  // the hand over the window's surface, the arrow over its frame
    // The four skin pictures surround the list and its two scroll bars. With the constants above
    // the frame runs from 219 to 381 (220 + 144 + the 17 pixels of the horizontal bar), and its
    // right edge is 618 + 19 + 17 = 654, where the vertical bar ends.
    const int frameTop = kListTop - 1, frameBottom = kListTop + kListHeight + 17;
    const int frameRight = kListWidth + 19 + 17;
    imgTop = Named(SkinPicture(this, 0, 0, kWidth, frameTop), "imgTop");
    imgBottom = Named(SkinPicture(this, 0, frameBottom, kWidth, kHeight - frameBottom), "imgBottom");
    imgLeft = Named(SkinPicture(this, 0, frameTop, kListLeft, frameBottom - frameTop), "imgLeft");
    imgRight = Named(SkinPicture(this, frameRight, frameTop, kWidth - frameRight, frameBottom - frameTop), "imgRight");
    lblTitle = MakeTitleLabel(this, QRect(180, 2, 315, 36));

    const auto hotLabel = [this](const char* name, const QString& text, int x, const QString& hint) {
        auto* l = new TLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->SetFont(ArialFont(12, true, Qt::white));
        l->SetAlignment(TAlignment::Center);
        l->SetCaption(text);
        l->SetBounds(x, 8, 22, 24);
        l->SetCursor(crHandPoint);
        l->SetHint(hint);
        return l;
    };
    lblMinimise = hotLabel("lblMinimise", QStringLiteral("_"), 616, QStringLiteral("Minimize this screen"));
    lblMinimise->OnClick = [this] { Minimise(); };
    lblExit = hotLabel("lblExit", QStringLiteral("X"), 642, QStringLiteral("Close down this screen"));
    lblExit->OnClick = [this] { Close(); };

    // Entry boxes.
    MakeCaption(this, QStringLiteral("Feature Type:"), 12, 58);
    cmbFeatureType = new TComboBox(this);
    cmbFeatureType->setObjectName(QStringLiteral("cmbFeatureType"));
    cmbFeatureType->SetBounds(99, 55, 202, 21);
    cmbFeatureType->AddItem(kLunarPropertyType);
    cmbFeatureTypeIdx = new TComboBox(this);
    cmbFeatureTypeIdx->setObjectName(QStringLiteral("cmbFeatureTypeIdx"));
    cmbFeatureTypeIdx->AddItem(QString::number(kLunarPropertyTypeIdx));
    cmbFeatureTypeIdx->SetVisible(false);
    // The hidden box follows the visible one by position, so a type added to one needs its index
    // added to the other at the same place.
    cmbFeatureType->OnChange = [this] { cmbFeatureTypeIdx->SetItemIndex(cmbFeatureType->ItemIndex()); };

    MakeCaption(this, QStringLiteral("Feature Name:"), 12, 80);
    txtFeatureName = new TEdit(this);
    txtFeatureName->setObjectName(QStringLiteral("txtFeatureName"));
    txtFeatureName->SetBounds(99, 78, 202, 20);
    txtFeatureName->SetMaxLength(80);
    // A name of spaces only becomes empty here, and the check before a write then reports it as
    // missing.
    txtFeatureName->OnExit = [this] { txtFeatureName->SetText(txtFeatureName->Text().trimmed()); };

    // Makes one number box. The length limit is the first bound on the value: two digits for
    // minutes and seconds, three for longitude degrees and for the diameter, which can thus be at
    // most 999.
    const auto box = [this](const char* name, int x, int y, int w, int maxLength) {
        auto* e = new TEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->SetBounds(x, y, w, 20);
        e->SetMaxLength(maxLength);
        e->OnKeyPress = [](QChar& key) { FilterNumericKey(key, 0); };
        return e;
    };
    const auto mark = [this](const QString& text, int x, int y) { MakeCaption(this, text, x, y); };
    const auto panel = [this](const char* name, int x, int y) {
        auto* p = new TPanel(this);
        p->setObjectName(QString::fromLatin1(name));
        p->SetBounds(x, y, 46, 20);
        p->SetColor(QColor(40, 44, 56));
        p->SetFont(ArialFont(8, true, kListValueColour));
        return p;
    };
    const auto spin = [this](const char* name, int x, int y) {
        auto* s = new TSpinButton(this);
        s->setObjectName(QString::fromLatin1(name));
        s->SetBounds(x, y, 15, 20);
        return s;
    };
    MakeCaption(this, QStringLiteral("Latitude:"), 318, 58);
    txtLatDeg = box("txtLatDeg", 390, 55, 30, 2);
    mark(QStringLiteral("\u00b0"), 422, 55);
    txtLatMin = box("txtLatMin", 430, 55, 26, 2);
    mark(QStringLiteral("'"), 458, 55);
    txtLatSec = box("txtLatSec", 464, 55, 26, 2);
    mark(QStringLiteral("\""), 492, 55);
    pNSDirection = panel("pNSDirection", 502, 55);
    NSSpinButton = spin("NSSpinButton", 549, 55);
    MakeCaption(this, QStringLiteral("Longitude:"), 318, 80);
    txtLongDeg = box("txtLongDeg", 390, 78, 30, 3);
    mark(QStringLiteral("\u00b0"), 422, 78);
    txtLongMin = box("txtLongMin", 430, 78, 26, 2);
    mark(QStringLiteral("'"), 458, 78);
    txtLongSec = box("txtLongSec", 464, 78, 26, 2);
    mark(QStringLiteral("\""), 492, 78);
    pEWDirection = panel("pEWDirection", 502, 78);
    EWSpinButton = spin("EWSpinButton", 549, 78);
    MakeCaption(this, QStringLiteral("Diameter:"), 576, 58);
    txtDiameter = box("txtDiameter", 576, 78, 36, 3);
    mark(QStringLiteral("km"), 616, 80);
    MakeCaption(this, QStringLiteral("Comment:"), 12, 102);
    txtComment = new TMemo(this);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    txtComment->SetBounds(99, 100, 550, 48);

    // Each box is checked when it is left; a blank box is left alone.
    const auto validate = [](TEdit* e, std::function<void(TEdit*)> check) {
        // The check is moved into the handler because the handler runs long after validate has
        // returned.
        e->OnExit = [e, check = std::move(check)] {
            if (!e->Text().trimmed().isEmpty()) check(e);
        };
    };
    // The same limits are tested again in CheckUserFeatureBoxes, which also covers what these
    // cannot: a box left blank, and an angle such as 90 degrees 59 minutes whose parts are each in
    // range.
    validate(txtLatDeg, [](TEdit* e) { ValidateDegreesEdit(e, 90); });
    validate(txtLongDeg, [](TEdit* e) { ValidateDegreesEdit(e, 180); });
    for (TEdit* e : {txtLatMin, txtLongMin}) validate(e, [](TEdit* x) { ValidateMinutesEdit(x); });
    for (TEdit* e : {txtLatSec, txtLongSec}) validate(e, [](TEdit* x) { ValidateSecondsEdit(x); });

    // Both halves of the spin button do the same thing, since there are only two directions. Any
    // caption other than North turns into North, so the panel can't get stuck on an unexpected
    // text.
    const auto flipNS = [this] { pNSDirection->SetCaption(pNSDirection->Caption() == kNorth ? kSouth : kNorth); };
    NSSpinButton->OnUpClick = flipNS;
    NSSpinButton->OnDownClick = flipNS;
    const auto flipEW = [this] { pEWDirection->SetCaption(pEWDirection->Caption() == kEast ? kWest : kEast); };
    EWSpinButton->OnUpClick = flipEW;
    EWSpinButton->OnDownClick = flipEW;

    // Command buttons.
    imgGlowingEdge = Named(SkinPicture(this, 323, 159, 3, 30), "imgGlowingEdge");
    imgAdd = Named(SkinButton(this, 326, 159, 81, 30, QString(), [this] { imgAddClick(); }), "imgAdd");
    imgUpdate = Named(SkinButton(this, 407, 159, 81, 30, QString(), [this] { imgUpdateClick(); }), "imgUpdate");
    imgDelete = Named(SkinButton(this, 488, 159, 81, 30, QString(), [this] { imgDeleteClick(); }), "imgDelete");
    imgCancel = Named(SkinButton(this, 570, 159, 83, 30, QString(), [this] { imgCancelClick(); }), "imgCancel");

    for (const auto& [text, x] : {std::pair{"Feature Name", 31}, {"Lunar Latitude", 209}, {"Lunar Longitude", 293},
                                  {"Diam.", 395}, {"Comments", 434}})
        MakeHeading(this, QString::fromLatin1(text), x, 196);

    // The list: its picture one pixel above the scroll bar's top.
    List = new TListView(this, QRect(kListLeft, kListTop - 1, kListWidth, kListHeight), kRowHeight);
    List->ScrollBarBounds = QRect(kListWidth + 19, kListTop, 17, kListHeight);
    List->Font = ArialFont(8.2, false, kListValueColour);
    List->TextTop = 2;
    List->OnDrawRow = [this](TCanvas& c, int entry, int y) {
        // The highlight is drawn before the texts, which would otherwise be painted over by the
        // filled rectangle.
        if (entry == SelectedRow) {
            c.Pen = TPen{kListSelectedRowColour, 1, TPenStyle::Solid, TPenMode::Copy};
            c.Brush.Style = TBrushStyle::Solid;
            c.Brush.Color = kListSelectedRowColour;
            c.Rectangle(0, y, List->Picture->Width() - 1, y + kRowHeight);
        }
        c.Font = List->Font;
        // The bar's position is passed negated: at position 50 the offset is -50, which moves the
        // texts to the left. The y + 2 matches List->TextTop.
        DrawRowTexts(c, FeatureRowTexts(List->Row(entry).Texts, ufComment, -ScrollBar2->Position(), false), y + 2);
    };
    // A name cut to its column is whole in the row's hint.
    List->EntryHint = [this](int entry) {
        const QString name = List->Row(entry).Texts.value(flName);
        return List->TextCut(name, kFeatureRowNameWidth) ? name : QString();
    };
    List->OnEntryDblClick = [this](int entry) { ChooseRow(entry); };
    List->Picture->SetCursor(crHandPoint);

    ScrollBar2 = new TScrollBar(this, Qt::Horizontal);
    ScrollBar2->setObjectName(QStringLiteral("ScrollBar2"));
    ScrollBar2->SetBounds(kListLeft + 1, kListTop + kListHeight, kListWidth - 2, 17);
    ScrollBar2->SetMax(kMaxTextOffset);
    ScrollBar2->SetLargeChange(50);
    // Moving the bar changes no data; the rows are just drawn again with the new offset.
    ScrollBar2->OnChange = [this] { DisplayDataBitmap(); };
}

// Opens the connection that every read and write of this window uses, and starts with no row
// chosen. Both must be done before FormShow fills the list.
void TFeatureEdit::FormCreate() {
    conn_ = OpenFeaturesDatabase(context_);
    SelectedRow = kNoRow;
    // Loads one skin picture, with the path worked out and the file read inside the callback so
    // that LoadPictureReporting covers both steps. `drawnOn` picks the loader: the JPEG frame
    // pictures go through LoadJpegIntoImage, the bitmaps of the buttons through LoadSkinFile.
    const auto picture = [](TImage* image, const char* relative, bool drawnOn) {
        LoadPictureReporting(image, [image, relative, drawnOn] {
            const QString path = SkinPath(QString::fromLatin1(relative));
            if (drawnOn) LoadJpegIntoImage(path, image);
            else LoadSkinFile(path, image);
        });
    };
    picture(imgTop, "/interface/FETop.jpg", true);
    picture(imgBottom, "/interface/FEBottom.jpg", true);
    picture(imgLeft, "/interface/FELeft.jpg", true);
    picture(imgRight, "/interface/FERight.jpg", true);
    picture(imgGlowingEdge, "/bitmaps/GlowingEdge.bmp", false);
    picture(imgCancel, "/bitmaps/FNCancelNote.bmp", false);
    picture(imgAdd, "/bitmaps/FNAddEnabled.bmp", false);
    picture(imgUpdate, "/bitmaps/FNUpdateEnabled.bmp", false);
    picture(imgDelete, "/bitmaps/FNDeleteEnabled.bmp", false);
}

// Sets the direction panels and type boxes to their starting values, then reads the rows and only
// afterwards sets up the scroll bar, which has to fit the rows just loaded.
void TFeatureEdit::FormShow() {
    RestoreFormPosition(this);
    for (TPanel* p : {pNSDirection, pEWDirection}) p->SetFont(ArialFont(8, true, kListValueColour));
    pNSDirection->SetCaption(kNorth);
    pEWDirection->SetCaption(kWest);
    cmbFeatureType->SetItemIndex(0);
    cmbFeatureTypeIdx->SetItemIndex(0);
    LoadFeatures();
    InitialiseScrollBar();
}

// Takes the rows by value and moves their texts into the list's entries, so the caller's vector is
// used up when it is passed with std::move. The entries' other two fields stay empty and 0.
void TFeatureEdit::SetRows(std::vector<QStringList> rows) {
    std::vector<ListRowRec> entries;
    entries.reserve(rows.size());
    for (QStringList& r : rows) entries.push_back({std::move(r), {}, 0});
    List->SetRows(std::move(entries));
}

// ReadUserFeatures adds nothing when its query fails, so a failure empties the list before the
// error is shown; old rows are not left standing as if they were current.
void TFeatureEdit::LoadFeatures() {
    std::vector<QStringList> rows;
    const bool ok = ReadUserFeatures(*conn_, rows);
    SetRows(std::move(rows));
    if (!ok) ShowDatabaseError(this, conn_->lastError());
}

void TFeatureEdit::InitialiseScrollBar() {
    InitListScrollBar(List->ScrollBar, List->Grid, List->Picture, List->PageRows);
    // The bar gets the same bounds as in List->ScrollBarBounds, set again after InitListScrollBar
    // has worked on it.
    List->ScrollBar->SetBounds(kListWidth + 19, kListTop, 17, kListHeight);
    // The horizontal bar goes back to 0 with its signals blocked; the drawing is left to the
    // explicit call below.
    const QSignalBlocker quiet(ScrollBar2);
    ScrollBar2->SetPosition(0);
    DisplayDataBitmap();
}

void TFeatureEdit::DisplayDataBitmap() { List->Redraw(); }

// SelectedRow and SelectedId are left as they are. After Cancel, Delete therefore still acts on
// the highlighted row, while Update is stopped by the check for an empty name.
void TFeatureEdit::CleanUp() {
    for (TEdit* e : {txtFeatureName, txtLatDeg, txtLatMin, txtLatSec, txtLongDeg, txtLongMin, txtLongSec, txtDiameter})
        e->SetText(QString());
    pNSDirection->SetCaption(kNorth);
    pEWDirection->SetCaption(kWest);
    txtComment->Clear();
}

QString TFeatureEdit::EncodeComment() const { return EncodeCommentText(txtComment->Text()); }

// Takes a copy of the boxes in one step. The click handlers check, store and list this same copy,
// so the three cannot differ even though CleanUp empties the boxes in between.
UserFeatureBoxesRec TFeatureEdit::Boxes() const {
    UserFeatureBoxesRec b;
    b.Name = txtFeatureName->Text();
    b.LatDeg = txtLatDeg->Text();
    b.LatMin = txtLatMin->Text();
    b.LatSec = txtLatSec->Text();
    b.LatDir = pNSDirection->Caption();
    b.LongDeg = txtLongDeg->Text();
    b.LongMin = txtLongMin->Text();
    b.LongSec = txtLongSec->Text();
    b.LongDir = pEWDirection->Caption();
    b.Diameter = txtDiameter->Text();
    b.Comment = txtComment->Text();
    return b;
}

// Fills the boxes from the list's own texts, without a database read. An index outside the list
// changes nothing. The rows hold direction letters while the panels hold words, so "N" becomes
// North and anything else South, and "W" becomes West and anything else East.
void TFeatureEdit::ChooseRow(int entry) {
    if (entry < 0 || entry >= List->EntryCount()) return;
    SelectedRow = entry;
    DisplayDataBitmap();
    const QStringList& r = List->Row(entry).Texts;
    // A text that is no number gives 0 here, which RowChosen treats as no choice.
    SelectedId = r.value(ufId).toLongLong();
    txtFeatureName->SetText(r.value(ufName));
    txtLatDeg->SetText(r.value(ufLatDeg));
    txtLatMin->SetText(r.value(ufLatMin));
    txtLatSec->SetText(r.value(ufLatSec));
    pNSDirection->SetCaption(r.value(ufLatDir) == QStringLiteral("N") ? kNorth : kSouth);
    txtLongDeg->SetText(r.value(ufLongDeg));
    txtLongMin->SetText(r.value(ufLongMin));
    txtLongSec->SetText(r.value(ufLongSec));
    pEWDirection->SetCaption(r.value(ufLongDir) == QStringLiteral("W") ? kWest : kEast);
    txtDiameter->SetText(r.value(ufDiameter));
    txtComment->SetText(r.value(ufComment));
}

// Maps the box named by a failed check to its control. The return after the switch covers a value
// outside the listed ones, so the caller always gets a usable control.
TEdit* TFeatureEdit::BoxOf(TUserFeatureBox box) const {
    switch (box) {
    case TUserFeatureBox::Name: return txtFeatureName;
    case TUserFeatureBox::LatDeg: return txtLatDeg;
    case TUserFeatureBox::LatMin: return txtLatMin;
    case TUserFeatureBox::LatSec: return txtLatSec;
    case TUserFeatureBox::LongDeg: return txtLongDeg;
    case TUserFeatureBox::LongMin: return txtLongMin;
    case TUserFeatureBox::LongSec: return txtLongSec;
    case TUserFeatureBox::Diameter: return txtDiameter;
    }
    return txtFeatureName;
}

void TFeatureEdit::ShowProblem(const UserFeatureProblem& p) {
    ShowMessageBox(p.Message, p.Caption, mbOK, TMsgIcon::Error);
    // The focus is set after the message has been answered, so the user lands in the box that
    // needs correcting.
    BoxOf(p.Box)->SetFocus();
}

// Needs both an index and a positive id: the index alone says what is highlighted, but the
// database functions find the feature by its id.
bool TFeatureEdit::RowChosen() {
    if (SelectedRow != kNoRow && SelectedId > 0) return true;
    ShowMessageBox(QStringLiteral("Please choose one of your features first: double click on it in the list."),
                   QStringLiteral("Orbelline Pro Error - No Feature Chosen"), mbOK, TMsgIcon::Error);
    return false;
}

namespace {

// The answer to TWriteOutcome::Refused, which adding and updating give when the name belongs to
// another user feature.
void NameInUseMessage() {
    ShowMessageBox(QStringLiteral("Another of your features has this name. Please choose a different name."),
                   QStringLiteral("Orbelline Pro Error - Feature Name in Use"), mbOK, TMsgIcon::Error);
}

void NotFoundMessage() {
    ShowMessageBox(QStringLiteral("The chosen feature is no longer in the database; nothing was changed."),
                   ApplicationTitle(), mbOK, TMsgIcon::Error);
}

}  // namespace

// Checks, writes, and then adds the new row to the list without reading the database again. The
// row goes at the end, so the indexes of the other rows, SelectedRow among them, stay valid.
void TFeatureEdit::imgAddClick() {
    const UserFeatureBoxesRec b = Boxes();
    if (const auto problem = CheckUserFeatureBoxes(b)) {
        ShowProblem(*problem);
        return;
    }
    TWriteOutcome outcome = TWriteOutcome::Failed;
    // The id alone cannot tell a name in use from a database failure; `outcome` carries that
    // difference.
    const auto id = AddUserFeature(*conn_, b, &outcome);
    if (!id) {
        if (outcome == TWriteOutcome::Refused) NameInUseMessage();
        else ShowDatabaseError(this, conn_->lastError());
        return;
    }
    ShowMessageBox(QStringLiteral("New Feature Added"), ApplicationTitle(), mbOK, TMsgIcon::Information);
    // The new row goes at the end until the list is read again.
    std::vector<QStringList> rows;
    // The list is replaced as a whole by SetRows, so its present texts are copied out first.
    for (const ListRowRec& r : List->Rows()) rows.push_back(r.Texts);
    rows.push_back(UserFeatureRowTexts(b, *id));
    CleanUp();
    SetRows(std::move(rows));
    InitialiseScrollBar();
    // Scrolls to the end, where the new row is, after InitialiseScrollBar has set the bar up for
    // the longer list.
    List->ScrollBar->SetPosition(List->ScrollBar->Max());
    DisplayDataBitmap();
}

// Overwrites the chosen feature with the boxes. Any outcome but Written returns early and leaves
// the boxes as typed, so the user can correct them and try again.
void TFeatureEdit::imgUpdateClick() {
    if (!RowChosen()) return;
    const UserFeatureBoxesRec b = Boxes();
    if (const auto problem = CheckUserFeatureBoxes(b)) {
        ShowProblem(*problem);
        return;
    }
    switch (UpdateUserFeature(*conn_, SelectedId, b)) {
    case TWriteOutcome::Written: break;
    case TWriteOutcome::Refused: NameInUseMessage(); return;
    case TWriteOutcome::NotFound: NotFoundMessage(); return;
    case TWriteOutcome::Failed: ShowDatabaseError(this, conn_->lastError()); return;
    }
    ShowMessageBox(QStringLiteral("Feature Updated"), ApplicationTitle(), mbOK, TMsgIcon::Information);
    std::vector<QStringList> rows;
    for (const ListRowRec& r : List->Rows()) rows.push_back(r.Texts);
    // Only the changed row is replaced. A renamed feature keeps its old place in the list until
    // the rows are next read in name order.
    if (SelectedRow >= 0 && SelectedRow < static_cast<int>(rows.size()))
        rows[static_cast<std::size_t>(SelectedRow)] = UserFeatureRowTexts(b, SelectedId);
    CleanUp();
    // The list keeps its place and the chosen row.
    const int top = List->ScrollPosition();
    const int chosen = SelectedRow;
    SetRows(std::move(rows));
    SelectedRow = chosen;
    // The number of rows has not changed, so the bar needs no new setup and the old position is
    // still in its range.
    List->ScrollBar->SetPosition(top);
    DisplayDataBitmap();
}

// Asks first, then deletes the feature by SelectedId. A feature that was already gone is handled
// like a deleted one: the choice is dropped and the list is read again. Only a failure returns
// early and keeps the boxes and the choice.
void TFeatureEdit::imgDeleteClick() {
    if (!RowChosen()) return;
    // The question shows the name from the list, not from the box, where the user may have typed
    // something else since choosing the row.
    const QString name = SelectedRow < List->EntryCount() ? List->Row(SelectedRow).Texts.value(ufName) : QString();
    if (ShowMessageBox(QStringLiteral("Delete the feature \"") + name
                           + QStringLiteral("\" together with its pictures and notes?"),
                       ApplicationTitle(), mbYes | mbNo, TMsgIcon::Question)
        != mrYes)
        return;
    switch (DeleteUserFeature(*conn_, SelectedId)) {
    case TWriteOutcome::Written:
        ShowMessageBox(QStringLiteral("Feature Deleted"), ApplicationTitle(), mbOK, TMsgIcon::Information);
        break;
    case TWriteOutcome::NotFound: NotFoundMessage(); break;
    default: ShowDatabaseError(this, conn_->lastError()); return;
    }
    CleanUp();
    // The choice is dropped before the list is refilled. If row 3 were deleted and SelectedRow
    // stayed 3, the feature that moves up into its place would look chosen.
    SelectedRow = kNoRow;
    SelectedId = 0;
    LoadFeatures();
}
