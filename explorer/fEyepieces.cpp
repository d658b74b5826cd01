/*
 * Lets the user work out the power and field of a telescope and eyepiece and keep such
 * combinations in the features database. The constructor builds the controls, FormCreate opens the
 * database and loads the pictures, and FormShow fills the lists through UpdateOnscreenData, so
 * they must run in that order. Picking a name or double clicking a list row fills the edits, and
 * CalculatePower turns these into the panel texts. Add, Update and Delete write through the
 * eyepiece data functions and then read everything again. SelectedCombination (the highlighted
 * row) and SelectedCombinationId (the database row) are set and cleared together when a row is
 * chosen or the edits are cleared.
 */
#include "fEyepieces.h"

#include "fFeatureWindows.h"
#include "fGlobals.h"
#include "fSkinParts.h"

#include <QLineEdit>
#include <QPalette>

namespace {

constexpr int kWidth = 800, kHeight = 476;
constexpr int kListLeft = 20, kListTop = 230, kListWidth = 757, kRowHeight = 18, kPageRows = 12;
// 18 x 12 = 216 pixels, so the list ends at 230 + 216 = 446 and the bottom picture gets the
// remaining 30 of the form's 476.
constexpr int kListHeight = kRowHeight * kPageRows;
const QColor kBoxColour(255, 255, 176);

// The texts of a list row (the hidden grid's columns).
enum { kTelescope, kEyepiece, kTelescopeFL, kEyepieceFL, kApparentField, kPower, kTrueField, kId };

// Up to 15 significant digits without trailing zeros: 1200.0 gives "1200" and 12.5 gives "12.5".
// The text goes back into the edits, and a telescope focal length written as "1200.0" would not be
// read as a whole number there.
QString Number(double v) { return QString::number(v, 'g', 15); }

// Base and Text colour the editable part, Button and ButtonText the rest of a combo box, so both
// pairs are set to get one even colour.
void StyleBox(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, kBoxColour);
    p.setColor(QPalette::Button, kBoxColour);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    w->setPalette(p);
}

}  // namespace

TEyepieces::TEyepieces(ExplorerContext context)
    : TSkinForm(QStringLiteral("Eyepieces"), kWidth, kHeight), context_(std::move(context)) {
    SetCaption(QStringLiteral("Telescope & Eyepiece Combinations"));
    SetColor(Qt::black);
    // The four pictures form a frame around the list, their sizes derived from the list constants,
    // so a changed list position or page length moves them along.
    imgTop = Named(SkinPicture(this, 0, 0, kWidth, kListTop), "imgTop");
    imgBottom =
        Named(SkinPicture(this, 0, kListTop + kListHeight, kWidth, kHeight - kListTop - kListHeight), "imgBottom");
    imgLeft = Named(SkinPicture(this, 0, kListTop, kListLeft, kListHeight), "imgLeft");
    imgRight = Named(SkinPicture(this, kWidth - 20, kListTop, 20, kListHeight), "imgRight");
    lblTitle = MakeTitleLabel(this, QRect(180, 2, 440, 36));
    icoExit = Named(SkinButton(this, 766, 10, 21, 21, QStringLiteral("Close down this screen"), [this] { Close(); }),
                    "icoExit");

    // Builds an editable name box. NoInsert keeps typed names from becoming items, which matters
    // because an item's index is used directly as an index into Telescopes or Eyepieces.
    const auto combo = [this](const char* name, int x, int y) {
        auto* c = new TComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->SetBounds(x, y, 230, 22);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->lineEdit()->setMaxLength(80);
        StyleBox(c);
        return c;
    };
    // Builds a numeric edit that recalculates on Enter and when it is left. `point` says whether a
    // decimal point may be typed, which is so for the eyepiece's focal length and not for the two
    // whole numbers.
    const auto edit = [this](const char* name, int x, int y, int w, int maxLength, bool point) {
        auto* e = new TEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->SetBounds(x, y, w, 20);
        e->SetMaxLength(maxLength);
        e->SetColors(Qt::black, kBoxColour);
        e->OnKeyPress = [this, point](QChar& key) {
            if (key == QChar(13)) {
                CalculatePower();
                return;
            }
            // The point skips the filter, so a lone "." or a second point can be typed. Such a
            // text fails to parse, and the focal length then counts as not given.
            if (point && key == QLatin1Char('.')) return;
            FilterNumericKey(key, 0);
        };
        e->OnExit = [this] { CalculatePower(); };
        return e;
    };
    const auto panel = [this](const char* name, int x, int y) {
        auto* p = new TPanel(this);
        p->setObjectName(QString::fromLatin1(name));
        p->SetBounds(x, y, 70, 20);
        p->SetColor(QColor(40, 44, 56));
        p->SetFont(ArialFont(9, true, kListValueColour));
        return p;
    };
    MakeCaption(this, QStringLiteral("Telescope:"), 20, 83);
    cmbTelescopes = combo("cmbTelescopes", 100, 80);
    cmbTelescopes->OnChange = [this] { cmbTelescopesClick(); };
    MakeCaption(this, QStringLiteral("Focal Length:"), 350, 83);
    // Four characters without a point allow typed focal lengths up to 9999 mm.
    txtTelescopeFL = edit("txtTelescopeFL", 444, 80, 50, 4, false);
    MakeCaption(this, QStringLiteral("mm"), 498, 83);

    MakeCaption(this, QStringLiteral("Eyepiece:"), 20, 117);
    cmbEyepieces = combo("cmbEyepieces", 100, 114);
    cmbEyepieces->OnChange = [this] { cmbEyepiecesClick(); };
    MakeCaption(this, QStringLiteral("Focal Length:"), 350, 117);
    // Room for a focal length with its tenth ("12.5").
    txtEyepieceFL = edit("txtEyepieceFL", 444, 114, 50, 4, true);
    MakeCaption(this, QStringLiteral("mm"), 498, 117);
    MakeCaption(this, QStringLiteral("Apparent Field:"), 330, 151);
    // Two characters limit the typed apparent field to 99 degrees.
    txtApparentField = edit("txtApparentField", 444, 148, 50, 2, false);
    MakeCaption(this, QStringLiteral("\u00b0"), 498, 148);

    MakeCaption(this, QStringLiteral("Magnification:"), 530, 83);
    pPower = panel("pPower", 630, 80);
    MakeCaption(this, QStringLiteral("x"), 703, 83);
    MakeCaption(this, QStringLiteral("True Field:"), 530, 117);
    pTrueField = panel("pTrueField", 630, 114);
    MakeCaption(this, QStringLiteral("'"), 703, 114);

    const auto command = [this](const char* name, const QString& text, int y, const QString& hint) {
        auto* l = new TLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->SetFont(ArialFont(10, true, kListValueColour));
        l->SetCaption(text);
        l->SetBounds(722, y, 70, 20);
        l->SetCursor(crHandPoint);
        l->SetHint(hint);
        return l;
    };
    lblAdd = command("lblAdd", QStringLiteral("Add"), 80, QStringLiteral("Add Telescope/Eyepiece combination to database"));
    lblAdd->OnClick = [this] { lblAddClick(); };
    lblUpdate = command("lblUpdate", QStringLiteral("Update"), 104,
                        QStringLiteral("Update selected Telescope/Eyepiece combination in database"));
    lblUpdate->OnClick = [this] { lblUpdateClick(); };
    lblDelete = command("lblDelete", QStringLiteral("Delete"), 128,
                        QStringLiteral("Delete selected Telescope/Eyepiece combination from database"));
    lblDelete->OnClick = [this] { lblDeleteClick(); };
    lblCancel = command("lblCancel", QStringLiteral("Cancel"), 152,
                        QStringLiteral("Clear out the Telescope/Eyepiece edit fields"));
    lblCancel->OnClick = [this] { CleanUp(); };

    for (const auto& [text, x] : {std::pair{"Telescope", 30}, {"Focal Length", 262}, {"Eyepiece", 340},
                                  {"Focal Length", 562}, {"Field", 632}, {"Power", 682}, {"True Field", 720}})
        MakeHeading(this, QString::fromLatin1(text), x, 212);

    List = new TListView(this, QRect(kListLeft, kListTop, kListWidth, kListHeight), kRowHeight);
    List->Font = ArialFont(8.2, false, kListValueColour);
    // Draws one row. The selection bar has to be painted first because the texts go on top of it;
    // with SelectedCombination at -1 no row gets one.
    List->OnDrawRow = [this](TCanvas& c, int entry, int y) {
        if (entry == SelectedCombination) {
            c.Pen = TPen{kListSelectedRowColour, 1, TPenStyle::Solid, TPenMode::Copy};
            c.Brush.Style = TBrushStyle::Solid;
            c.Brush.Color = kListSelectedRowColour;
            c.Rectangle(0, y, List->Picture->Width() - 1, y + kRowHeight);
        }
        const QStringList& t = List->Row(entry).Texts;
        const QColor place(255, 255, 230), white(255, 255, 255), aqua(0, 245, 255);
        c.Font = List->Font;
        // The power and its "x" share position 696, the true field and its minute mark 734, so the
        // two parts of a pair have to be moved together.
        DrawRowTexts(c,
                     {{10, false, t.value(kTelescope), kListValueColour},
                      {302, true, t.value(kTelescopeFL) + QStringLiteral(" mm"), place},
                      {320, false, t.value(kEyepiece), white},
                      {602, true, t.value(kEyepieceFL) + QStringLiteral(" mm"), white},
                      {646, true, t.value(kApparentField) + QStringLiteral("\u00b0"), aqua},
                      {696, true, t.value(kPower), aqua},
                      {696, false, QStringLiteral("x"), aqua},
                      {734, true, t.value(kTrueField), aqua},
                      {734, false, QStringLiteral("'"), aqua}},
                     y + 2);
    };
    List->OnEntryDblClick = [this](int entry) { ChooseCombination(entry); };
    List->Picture->SetCursor(crHandPoint);
}

// conn_ must be set here before FormShow, since UpdateOnscreenData and the three commands use it
// without a test. Each picture is loaded inside LoadPictureReporting, with `drawnOn` choosing
// between the JPEG loader for the frame and the skin loader for the exit icon.
void TEyepieces::FormCreate() {
    conn_ = OpenFeaturesDatabase(context_);
    const auto picture = [](TImage* image, const char* relative, bool drawnOn) {
        LoadPictureReporting(image, [image, relative, drawnOn] {
            const QString path = SkinPath(QString::fromLatin1(relative));
            if (drawnOn) LoadJpegIntoImage(path, image);
            else LoadSkinFile(path, image);
        });
    };
    picture(imgTop, "/interface/EPTop.jpg", true);
    picture(imgBottom, "/interface/EPBottom.jpg", true);
    picture(imgLeft, "/interface/EPLeft.jpg", true);
    picture(imgRight, "/interface/EPRight.jpg", true);
    picture(icoExit, "/icons/EPExit.bmp", false);
    RefuseIfInterfaceMissing(this);
}

void TEyepieces::FormShow() {
    RestoreFormPosition(this);
    // A selection from an earlier showing is dropped, because the rows are read again and an old
    // index could mean another combination.
    SelectedCombination = -1;
    UpdateOnscreenData();
}

// Copies the parsed inputs into the form's fields even when no power results. With 1200, 9 and 52
// in the edits the panels show "133.3" and "23.4".
void TEyepieces::CalculatePower() {
    const EyepiecePowerRec v =
        CalculateEyepiecePower(txtTelescopeFL->Text(), txtEyepieceFL->Text(), txtApparentField->Text());
    TelescopeFocalX10 = v.TelescopeFocalX10;
    EyepieceFocalX10 = v.EyepieceFocalX10;
    ApparentFieldDeg = v.ApparentFieldDeg;
    if (!v.PowerX10) return;  // a focal length missing: the panels keep their texts
    PowerX10 = *v.PowerX10;
    pPower->SetCaption(EyepieceValueText(PowerX10));
    if (v.TrueFieldX10) {
        TrueFieldX10 = *v.TrueFieldX10;
        pTrueField->SetCaption(EyepieceValueText(TrueFieldX10));
    } else {
        TrueFieldX10 = 0;
    }
}

// Each read is tried only if the one before it worked, so lastError still describes the first
// failure and the single test at the end covers all three. Lists that could not be read keep their
// former contents.
void TEyepieces::UpdateOnscreenData() {
    const auto telescopes = ReadTelescopes(*conn_);
    const auto eyepieces = telescopes ? ReadEyepieces(*conn_) : std::nullopt;
    const auto combinations = eyepieces ? ReadEyepieceCombinations(*conn_) : std::nullopt;
    if (telescopes) Telescopes = *telescopes;
    if (eyepieces) Eyepieces = *eyepieces;
    if (combinations) Combinations = *combinations;
    // The names are saved before the boxes are emptied and refilled, and put back afterwards, so a
    // refresh does not lose what the user has typed.
    const QString telescope = cmbTelescopes->Text(), eyepiece = cmbEyepieces->Text();
    cmbTelescopes->ClearItems();
    // Items are added in the order of the vector and without skipping one, which keeps item index
    // and vector index equal for the click handlers.
    for (const EquipmentRec& t : Telescopes) cmbTelescopes->AddItem(t.Name);
    cmbEyepieces->ClearItems();
    for (const EquipmentRec& e : Eyepieces) cmbEyepieces->AddItem(e.Name);
    // The names being edited stay in their boxes.
    cmbTelescopes->setEditText(telescope);
    cmbEyepieces->setEditText(eyepiece);
    std::vector<ListRowRec> rows;
    // The texts must follow the order of the column enum, with the id last and not drawn. Power
    // and field were divided by 10 when read and are multiplied again because
    // EyepieceListValueText expects tenths: 40.0 becomes 400 and shows as "40.0".
    for (const EyepieceComboRec& c : Combinations)
        rows.push_back({{c.Telescope, c.Eyepiece, Number(c.TelescopeFocal), Number(c.EyepieceFocal),
                         QString::number(c.ApparentField), EyepieceListValueText(c.Power * 10),
                         EyepieceListValueText(c.TrueField * 10), QString::number(c.Id)},
                        {},
                        0});
    List->SetRows(std::move(rows));
    if (!combinations) ShowDatabaseError(this, conn_->lastError());
}

// Repaints without reading the database; this is how a changed SelectedCombination becomes
// visible.
void TEyepieces::DisplayDataBitmap() { List->Redraw(); }

// An index outside the list, as when the text matches no item, leaves the focal length alone. A
// telescope stored with two focal lengths has two items of the same name, so the index and not the
// name must pick the record.
void TEyepieces::cmbTelescopesClick() {
    const int i = cmbTelescopes->ItemIndex();
    if (i < 0 || i >= static_cast<int>(Telescopes.size())) return;
    txtTelescopeFL->SetText(Number(Telescopes[static_cast<std::size_t>(i)].FocalLength));
    CalculatePower();
}

// Works like the telescope box but fills two edits, since an eyepiece brings its apparent field
// along.
void TEyepieces::cmbEyepiecesClick() {
    const int i = cmbEyepieces->ItemIndex();
    if (i < 0 || i >= static_cast<int>(Eyepieces.size())) return;
    const EquipmentRec& e = Eyepieces[static_cast<std::size_t>(i)];
    txtEyepieceFL->SetText(Number(e.FocalLength));
    txtApparentField->SetText(QString::number(e.ApparentField));
    CalculatePower();
}

// Copies a list row into the edits and makes it the target of Update and Delete. The panels first
// get the stored texts, such as "40.0"; CalculatePower then replaces them with its own "40" when
// both focal lengths are present, and otherwise the stored ones stay.
void TEyepieces::ChooseCombination(int entry) {
    if (entry < 0 || entry >= List->EntryCount()) return;
    SelectedCombination = entry;
    DisplayDataBitmap();
    const QStringList& t = List->Row(entry).Texts;
    cmbTelescopes->setEditText(t.value(kTelescope));
    txtTelescopeFL->SetText(t.value(kTelescopeFL));
    cmbEyepieces->setEditText(t.value(kEyepiece));
    txtEyepieceFL->SetText(t.value(kEyepieceFL));
    txtApparentField->SetText(t.value(kApparentField));
    pPower->SetCaption(t.value(kPower));
    pTrueField->SetCaption(t.value(kTrueField));
    // The id comes from the undrawn last column. Update and Delete go by it and not by the row
    // number, which can change when the list is read again.
    SelectedCombinationId = t.value(kId).toLongLong();
    CalculatePower();
}

// Used by Cancel and after a delete. It empties the edits without calling CalculatePower, which
// would find no focal lengths and leave the panel texts standing, so the panels are cleared here
// directly.
void TEyepieces::CleanUp() {
    for (TEdit* e : {txtTelescopeFL, txtEyepieceFL, txtApparentField}) e->SetText(QString());
    pPower->SetCaption(QString());
    pTrueField->SetCaption(QString());
    cmbTelescopes->setEditText(QString());
    cmbEyepieces->setEditText(QString());
    SelectedCombination = -1;
    SelectedCombinationId = 0;
    DisplayDataBitmap();
}

// Shows the user the names as they will be stored, placeholders included. EntryValues applies the
// same functions again, which changes nothing, as these names are already trimmed and not empty.
void TEyepieces::SetEquipmentNames() {
    cmbTelescopes->setEditText(StoredTelescopeName(cmbTelescopes->Text()));
    cmbEyepieces->setEditText(StoredEyepieceName(cmbEyepieces->Text()));
}

// Calculates afresh from the texts instead of using PowerX10 and TrueFieldX10, because
// CalculatePower leaves those at older values when a focal length is missing.
EyepieceEntryRec TEyepieces::Entry() const {
    return {cmbTelescopes->Text(), cmbEyepieces->Text(),
            CalculateEyepiecePower(txtTelescopeFL->Text(), txtEyepieceFL->Text(), txtApparentField->Text())};
}

// Both values are required: a row number of 0 is a valid choice, while an id of 0 means none.
// Without a choice the user is told how to make one.
bool TEyepieces::CombinationChosen() {
    if (SelectedCombination >= 0 && SelectedCombinationId > 0) return true;
    ShowMessageBox(QStringLiteral("Please choose a combination first: double click on it in the list."),
                   kErrorCaption, mbOK, TMsgIcon::Error);
    return false;
}

namespace {

// Checks the entry before the database functions do, because they report a refusal merely as
// nullopt or false and the user needs the reason.
bool EntryAccepted(const EyepieceEntryRec& e) {
    if (const auto problem = EyepieceEntryProblem(e)) {
        ShowMessageBox(*problem, kErrorCaption, mbOK, TMsgIcon::Error);
        return false;
    }
    return true;
}

}  // namespace

// The names are completed before Entry reads them, so the stored entry matches what the boxes
// show. After a refusal or a database error the edits stay as they are and the user can correct
// them.
void TEyepieces::lblAddClick() {
    CalculatePower();
    SetEquipmentNames();
    const EyepieceEntryRec e = Entry();
    if (!EntryAccepted(e)) return;
    if (!AddEyepieceCombination(*conn_, e)) {
        ShowDatabaseError(this, conn_->lastError());
        return;
    }
    // The new row can shift the others in the sorted list, so the old row number is no longer
    // reliable. The edits keep their texts for entering a similar combination.
    SelectedCombination = -1;
    SelectedCombinationId = 0;
    UpdateOnscreenData();
}

// Asks for a chosen combination before anything else, so that without one neither the names nor
// the panels are touched.
void TEyepieces::lblUpdateClick() {
    if (!CombinationChosen()) return;
    CalculatePower();
    SetEquipmentNames();
    const EyepieceEntryRec e = Entry();
    if (!EntryAccepted(e)) return;
    bool found = true;
    if (!UpdateEyepieceCombination(*conn_, SelectedCombinationId, e, &found)) {
        // `found` separates a database error from a combination that has disappeared since the
        // list was read, which leaves no error to show.
        if (found) ShowDatabaseError(this, conn_->lastError());
        else ShowMessageBox(QStringLiteral("The chosen combination is no longer in the database; nothing was changed."),
                            kErrorCaption, mbOK, TMsgIcon::Error);
        return;
    }
    SelectedCombination = -1;
    SelectedCombinationId = 0;
    UpdateOnscreenData();
}

void TEyepieces::lblDeleteClick() {
    if (!CombinationChosen()) return;
    bool found = true;
    // A combination that is already gone counts as deleted: with `found` false the code goes on
    // and refreshes the list.
    if (!DeleteEyepieceCombination(*conn_, SelectedCombinationId, &found) && found) {
        ShowDatabaseError(this, conn_->lastError());
        return;
    }
    // CleanUp has to come first, because UpdateOnscreenData keeps the names in the boxes and would
    // otherwise carry those of the deleted combination over.
    CleanUp();
    UpdateOnscreenData();
}
