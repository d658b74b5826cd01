/*
 * Lets the user look for lunar features by latitude, longitude, diameter and type, and lists the
 * matches in a scrolling table. The constructor builds the controls and wires their handlers,
 * FormCreate loads the pictures, and FormShow fills the type list and the directions that a search
 * reads. A search runs from the boxes through Criteria to the database query, and the rows found
 * go to List, which calls DrawRow to paint them. List->Grid is the shared state behind drawing,
 * hints, clicks, printing and flag updates. The explorer form supplies the types, the database,
 * the menu and the printing, and is looked up at each use.
 */
#include "fFeatureSearch.h"

#include "Pictures.h"
#include "fConfigData.h"
#include "fGlobals.h"
#include "fGlobe.h"
#include "fListWindow.h"

#include <cmath>

namespace {

const QColor kCaption(255, 255, 230);
const QColor kTypeColour(255, 220, 0);
const QColor kPlaceColour(255, 255, 230);
const QColor kCommentColour(0, 245, 255);

// Asked afresh by FormShow and by each painted row instead of being kept as a constant like the
// colours above. A changed value colour therefore reaches the rows at the next redraw, but the
// direction panels only when FormShow runs again.
QColor ValueColour() {
    const RgbColour v = ValueTextColour();
    return QColor(v.R, v.G, v.B);
}

// The width is measured with the canvas's current font, so the font must be set before the call.
// With right at 100 and a text 30 pixels wide, drawing starts at 70.
void TextRight(TCanvas& c, int right, int y, const QString& text) { c.TextOut(right - c.TextWidth(text), y, text); }

}  // namespace

// Creates every control as a child of the form, so Qt deletes them with it and the members are
// plain pointers. The position fields, the type list and the direction captions stay blank until
// they are filled later.
TFeatureSearch::TFeatureSearch() : TSkinForm(QStringLiteral("FeatureSearch"), 800, 430) {
    SetCaption(QStringLiteral("Feature Search"));
    SetColor(Qt::black);
    auto image = [this](const char* name, int x, int y, int w, int h) {
        auto* i = new TImage(this);
        i->setObjectName(QString::fromLatin1(name));
        i->SetBounds(x, y, w, h);
        return i;
    };
    // The four skin pictures frame the list's rectangle without overlapping it: 118 + 270 + 42
    // makes the height of 430, and 140 + 623 + 37 the width of 800. Moving one edge means changing
    // its neighbours and the list's bounds too.
    imgTop = image("imgTop", 0, 0, 800, 118);
    imgLeft = image("imgLeft", 0, 118, 140, 270);
    imgRight = image("imgRight", 763, 118, 37, 270);
    imgBottom = image("imgBottom", 0, 388, 800, 42);
    // The pointer is captured by value because the loop variable is gone when the handler runs.
    for (TImage* skin : {imgTop, imgLeft, imgRight, imgBottom})
        skin->OnMouseMove = [skin](TShiftState, int, int) { skin->SetCursor(crDefault); };
    lblTitle = new TLabel(this);
    lblTitle->SetBounds(200, 4, 400, 32);
    BindTitle(this, *lblTitle);
    lblExit = new TLabel(this);
    lblExit->setObjectName(QStringLiteral("lblExit"));
    lblExit->SetBounds(766, 8, 24, 24);
    lblExit->SetCursor(crHandPoint);
    lblExit->SetHint(QStringLiteral("Exit from this screen"));
    lblExit->OnClick = [this] { Close(); };

    const TFont captionFont = ArialFont(9, true, kCaption);
    auto caption = [&](const QString& text, int x, int y) {
        auto* l = new TLabel(this);
        l->SetFont(captionFont);
        l->SetAutoSize(true);
        l->move(x, y);
        l->SetCaption(text);
        return l;
    };
    // The length limit is the first check on what is typed: two characters for latitude degrees,
    // minutes and seconds, three for longitude degrees and for the diameter, which therefore
    // cannot exceed 999.
    auto edit = [this](const char* name, int x, int y, int w, int maxLength) {
        auto* e = new TEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->SetBounds(x, y, w, 20);
        e->SetMaxLength(maxLength);
        e->SetFont(ArialFont(9, false, QColor(255, 255, 176)));
        e->SetColors(QColor(255, 255, 176), QColor(0, 0, 48));
        e->OnKeyPress = [](QChar& key) { FilterNumericKey(key, 0); };
        return e;
    };
    auto direction = [this](const char* name, int x, int y) {
        auto* p = new TPanel(this);
        p->setObjectName(QString::fromLatin1(name));
        p->SetBounds(x, y, 50, 20);
        p->SetColor(QColor(0, 0, 48));
        return p;
    };
    auto spin = [this](const char* name, int x, int y) {
        auto* s = new TSpinButton(this);
        s->setObjectName(QString::fromLatin1(name));
        s->SetBounds(x, y, 16, 20);
        return s;
    };
    caption(QStringLiteral("Latitude:"), 150, 44);
    caption(QStringLiteral("Longitude:"), 336, 44);
    caption(QStringLiteral("Diameter:"), 532, 44);
    // The fields point at the form's member pointers, so one loop can create the From and To rows
    // and store each new control in its own member.
    struct Row {
        TEdit **latDeg, **latMin, **latSec, **longDeg, **longMin, **longSec, **diameter;
        TPanel **ns, **ew;
        TSpinButton **nsSpin, **ewSpin;
        const char* suffix;
        const char* title;
        int y;
    } rows[] = {
        {&txtLatDegFrom, &txtLatMinFrom, &txtLatSecFrom, &txtLongDegFrom, &txtLongMinFrom, &txtLongSecFrom,
         &txtDiameterFrom, &pNSDirectionFrom, &pEWDirectionFrom, &NSSpinButtonFrom, &EWSpinButtonFrom, "From", "From:", 64},
        {&txtLatDegTo, &txtLatMinTo, &txtLatSecTo, &txtLongDegTo, &txtLongMinTo, &txtLongSecTo, &txtDiameterTo,
         &pNSDirectionTo, &pEWDirectionTo, &NSSpinButtonTo, &EWSpinButtonTo, "To", "To:", 90},
    };
    // The suffix completes the object names, giving for example txtLatDegFrom and txtLatDegTo. The
    // temporary byte array behind constData() lives until the end of its statement, which is
    // enough because the helpers copy the name into a QString.
    for (Row& r : rows) {
        const QString s = QString::fromLatin1(r.suffix);
        const int y = r.y;
        caption(QString::fromLatin1(r.title), 96, y + 2);
        *r.latDeg = edit(("txtLatDeg" + s).toLatin1().constData(), 150, y, 24, 2);
        caption(QStringLiteral("\u00b0"), 176, y);
        *r.latMin = edit(("txtLatMin" + s).toLatin1().constData(), 184, y, 22, 2);
        caption(QStringLiteral("'"), 208, y);
        *r.latSec = edit(("txtLatSec" + s).toLatin1().constData(), 214, y, 22, 2);
        caption(QStringLiteral("\""), 238, y);
        *r.ns = direction(("pNSDirection" + s).toLatin1().constData(), 246, y);
        *r.nsSpin = spin(("NSSpinButton" + s).toLatin1().constData(), 297, y);
        *r.longDeg = edit(("txtLongDeg" + s).toLatin1().constData(), 336, y, 30, 3);
        caption(QStringLiteral("\u00b0"), 368, y);
        *r.longMin = edit(("txtLongMin" + s).toLatin1().constData(), 376, y, 22, 2);
        caption(QStringLiteral("'"), 400, y);
        *r.longSec = edit(("txtLongSec" + s).toLatin1().constData(), 406, y, 22, 2);
        caption(QStringLiteral("\""), 430, y);
        *r.ew = direction(("pEWDirection" + s).toLatin1().constData(), 438, y);
        *r.ewSpin = spin(("EWSpinButton" + s).toLatin1().constData(), 489, y);
        *r.diameter = edit(("txtDiameter" + s).toLatin1().constData(), 532, y, 36, 3);
        caption(QStringLiteral("km"), 572, y + 2);
    }
    imgSearch = image("imgSearch", 612, 62, 100, 48);
    imgSearch->SetCursor(crHandPoint);
    imgSearch->SetHint(QStringLiteral("Click to perform a search based on the criteria opposite"));
    icoPrinter = image("icoPrinter", 728, 70, 32, 32);
    icoPrinter->SetCursor(crHandPoint);
    icoPrinter->SetHint(QStringLiteral("Print out tabular data"));

    chklstFeatures = new TCheckListBox(this);
    chklstFeatures->setObjectName(QStringLiteral("chklstFeatures"));
    chklstFeatures->SetBounds(10, 124, 122, 234);
    chklstFeatures->SetFont(ArialFont(8, false, Qt::white));
    chklstFeatures->SetColors(QColor(255, 255, 230), QColor(0, 0, 48));
    chklstFeatures->SetCursor(crHandPoint);
    lblTickAll = caption(QStringLiteral("Tick All"), 12, 364);
    lblUntickAll = caption(QStringLiteral("Untick All"), 70, 364);
    for (TLabel* l : {lblTickAll, lblUntickAll}) l->SetCursor(crHandPoint);

    // The list gets no columns of its own: DrawRow places all the text itself, which lets the
    // horizontal scroll bar shift it.
    List = new TListView(this, QRect(140, 118, 623, 270), 18);
    List->Font = PanelFont(DpiScale == 1.0 ? 1.0 : DpiScale, kPlaceColour);
    // The size is rounded to a whole number: a scale of 1 gives 8, and a scale of 1.5 gives 12.3
    // and so 12.
    List->Font.Size = int(std::nearbyint(8.2 * DpiScale));
    List->Columns = {};
    List->OnDrawRow = [this](TCanvas& c, int entry, int y) { DrawRow(c, entry, y); };
    // A name cut to its column is whole in the row's hint.
    List->EntryHint = [this](int entry) {
        // The width tested here must be the one DrawRow cuts the name to, otherwise a shortened
        // name could lack its hint or a whole one could get it.
        const QString name = List->Grid.Cell(fcName, entry);
        return List->TextCut(name, kSearchResultNameWidth) ? name : QString();
    };
    List->AttachWheel(this);
    // The bar's position is a shift in pixels, from 0 to 2500, which DrawRow subtracts from each
    // column's place. It doesn't depend on how wide the current results are.
    ScrollBar2 = new TScrollBar(this, Qt::Horizontal);
    ScrollBar2->setObjectName(QStringLiteral("ScrollBar2"));
    ScrollBar2->SetBounds(140, 388, 622, 17);
    ScrollBar2->SetMin(0);
    ScrollBar2->SetMax(2500);
    ScrollBar2->OnChange = [this] {
        SetScreenCursor(crDefault);
        List->Redraw();
    };
    // A page step is 50 pixels from the current position, held within the bar's range: paging up
    // from 30 gives 0, and paging down from 2480 gives 2500.
    ScrollBar2->OnScroll = [this](TScrollCode code, int& pos) {
        if (code == scPageUp) pos = std::max(0, ScrollBar2->Position() - 50);
        else if (code == scPageDown) pos = std::min(2500, ScrollBar2->Position() + 50);
    };
    OnMouseMove = [this](TShiftState, int x, int y) { List->MouseMove(x, y); };

    // Boxes are checked as they are left.
    for (TEdit* box : {txtLatDegFrom, txtLatMinFrom, txtLatSecFrom, txtLongDegFrom, txtLongMinFrom, txtLongSecFrom,
                       txtLatDegTo, txtLatMinTo, txtLatSecTo, txtLongDegTo, txtLongMinTo, txtLongSecTo, txtDiameterFrom,
                       txtDiameterTo})
        box->OnExit = [this, box] { ValidateBox(box); };
    // With two directions to choose from, up and down do the same thing. A caption other than
    // North, including an empty one, turns to North.
    for (auto [spinner, panel] : {std::pair{NSSpinButtonFrom, pNSDirectionFrom}, std::pair{NSSpinButtonTo, pNSDirectionTo}}) {
        const auto flip = [panel] {
            panel->SetCaption(panel->Caption() == QLatin1String("North") ? QStringLiteral("South") : QStringLiteral("North"));
        };
        spinner->OnUpClick = flip;
        spinner->OnDownClick = flip;
    }
    // The same switch for longitude, where a caption other than East turns to East.
    for (auto [spinner, panel] : {std::pair{EWSpinButtonFrom, pEWDirectionFrom}, std::pair{EWSpinButtonTo, pEWDirectionTo}}) {
        const auto flip = [panel] {
            panel->SetCaption(panel->Caption() == QLatin1String("East") ? QStringLiteral("West") : QStringLiteral("East"));
        };
        spinner->OnUpClick = flip;
        spinner->OnDownClick = flip;
    }
    lblTickAll->OnClick = [this] { chklstFeatures->SetAllChecked(true); };
    lblUntickAll->OnClick = [this] { chklstFeatures->SetAllChecked(false); };
    imgSearch->OnClick = [this] { imgSearchClick(); };
    icoPrinter->OnClick = [this] { icoPrinterClick(); };
    // The left button is left to OnEntryClick below; the other buttons open the explorer's feature
    // menu. The point is turned from form to screen coordinates for it.
    List->OnEntryMouseDown = [this](TMouseButton b, int entry, int x, int y) {
        if (b == mbLeft) return;
        TLunarExplorer* e = Explorer();
        if (!e) return;
        const TStringGrid& g = List->Grid;
        e->OpenFeatureMenu(mapToGlobal(QPoint(x, y)), g.Cell(fcType, entry), g.Cell(fcName, entry),
                           g.Cell(fcLatitude, entry).toDouble(), g.Cell(fcLongitude, entry).toDouble());
    };
    List->OnEntryClick = [this](int entry) {
        TLunarExplorer* e = Explorer();
        if (!e) return;
        const TStringGrid& g = List->Grid;
        // Whole degrees are passed, cut towards zero: -20.08 becomes -20 and not -21, and -0.5
        // becomes 0.
        e->SelectQuadrantAndMarkFeature(int(std::trunc(g.Cell(fcLatitude, entry).toDouble())),
                                        int(std::trunc(g.Cell(fcLongitude, entry).toDouble())), g.Cell(fcName, entry),
                                        g.Cell(fcType, entry));
    };
}

// Qt deletes the child boxes in the base class's destructor, after this body has run, while their
// handlers still hold a pointer to this form. Clearing them here keeps ValidateBox from running on
// a form that is partly destroyed.
TFeatureSearch::~TFeatureSearch() {
    // A box that loses the focus while the window is taken down has nothing
    // left to check.
    for (TEdit* box : {txtLatDegFrom, txtLatMinFrom, txtLatSecFrom, txtLongDegFrom, txtLongMinFrom, txtLongSecFrom,
                       txtLatDegTo, txtLatMinTo, txtLatSecTo, txtLongDegTo, txtLongMinTo, txtLongSecTo, txtDiameterFrom,
                       txtDiameterTo})
        box->OnExit = {};
}

// Loads the skin, the button pictures and the row marks, and starts with an empty list. The
// constructor must have run, since the pictures go into controls it created.
void TFeatureSearch::FormCreate() {
    const auto frame = [](TImage* image, const QString& file) {
        LoadPictureReporting(image, [&] { LoadJpegIntoImage(AppDir + file, image); });
    };
    frame(imgTop, QStringLiteral("/interface/FSTop.jpg"));
    frame(imgLeft, QStringLiteral("/interface/FSLeft.jpg"));
    frame(imgRight, QStringLiteral("/interface/FSRight.jpg"));
    frame(imgBottom, QStringLiteral("/interface/FSBottom.jpg"));
    LoadSkinPicture(icoPrinter, AppDir + QStringLiteral("/icons/Printer.bmp"), TPictureRole::Icon);
    const QString folder = AppDir + QStringLiteral("/interface/forms/FeatureSearch/");
    LoadSkinPicture(imgSearch, folder + QStringLiteral("imgSearch.png"), TPictureRole::Icon);
    const auto mark = [&folder](const char* name) {
        try {
            return LoadSharedPictureFile(folder + QString::fromLatin1(name) + QStringLiteral(".png"));
        } catch (const EOrbError&) {
            // A mark that cannot be loaded becomes an empty image, so the rest of the form is
            // still set up.
            return QImage();
        }
    };
    // The values are matched by position, so their order must stay that of the record's fields,
    // which DrawRow picks by name.
    Icons = {mark("imgCameraBlack"), mark("imgCameraGrey"), mark("imgNotesBlack"), mark("imgNotesGrey")};
    // Both labels lie inside the area of imgTop, so they have to be stacked above it to be seen
    // and clicked.
    for (QWidget* w : {static_cast<QWidget*>(lblTitle), static_cast<QWidget*>(lblExit)}) w->raise();
    List->Clear();
}

// Ticks every listed type again and sets the directions back to North and West, while the numbers
// typed and the rows found earlier are left as they are. Without the explorer the type list stays
// empty.
void TFeatureSearch::FormShow() {
    RestoreFormPosition(this);
    const TLunarExplorer* e = Explorer();
    chklstFeatures->ClearItems();
    for (const QString& t : e ? e->FeatureTypes() : QStringList())
        if (t != kRuklChartType) chklstFeatures->AddItem(t, true);
    const QColor value = ValueColour();
    for (TPanel* p : {pNSDirectionFrom, pNSDirectionTo, pEWDirectionFrom, pEWDirectionTo})
        p->SetFont(ArialFont(9, true, value));
    pNSDirectionFrom->SetCaption(QStringLiteral("North"));
    pNSDirectionTo->SetCaption(QStringLiteral("North"));
    pEWDirectionFrom->SetCaption(QStringLiteral("West"));
    pEWDirectionTo->SetCaption(QStringLiteral("West"));
}

// Returns null when no form of that name exists or when it is of another type, so callers must
// test the result before using it.
TLunarExplorer* TFeatureSearch::Explorer() const {
    return dynamic_cast<TLunarExplorer*>(FindForm(QStringLiteral("LunarExplorer")));
}

// Diameters are merely trimmed here. A blank position box is left blank and is not checked; the
// others go to the check for their unit, with degrees limited to 90 for latitude and 180 for
// longitude.
void TFeatureSearch::ValidateBox(TEdit* box) {
    if (box == txtDiameterFrom || box == txtDiameterTo) {
        box->SetText(box->Text().trimmed());
        return;
    }
    if (box->Text().trimmed().isEmpty()) return;
    if (box == txtLatDegFrom || box == txtLatDegTo) ValidateDegreesEdit(box, 90);
    else if (box == txtLongDegFrom || box == txtLongDegTo) ValidateDegreesEdit(box, 180);
    else if (box == txtLatMinFrom || box == txtLatMinTo || box == txtLongMinFrom || box == txtLongMinTo) ValidateMinutesEdit(box);
    else ValidateSecondsEdit(box);
}

// Turns the controls into search criteria, and may rewrite the position boxes on the way. The
// boxes are checked again first because OnExit fires only when a box is left, and the one being
// typed in may still have the focus.
FeatureSearchCriteriaRec TFeatureSearch::Criteria() {
    for (TEdit* box : {txtLatDegFrom, txtLatMinFrom, txtLatSecFrom, txtLatDegTo, txtLatMinTo, txtLatSecTo, txtLongDegFrom,
                       txtLongMinFrom, txtLongSecFrom, txtLongDegTo, txtLongMinTo, txtLongSecTo})
        ValidateBox(box);
    FeatureSearchCriteriaRec c;
    // SearchBound works on a copy of the texts. They are written back only when it yields a value,
    // so boxes that give no bound keep what was typed. The width is 2 for latitude and 3 for
    // longitude, like the length of the degree boxes.
    const auto bound = [](TEdit* d, TEdit* m, TEdit* s, TPanel* dir, int width) {
        SearchBoxesRec b{d->Text(), m->Text(), s->Text(), dir->Caption()};
        const std::optional<double> v = SearchBound(b, width);
        if (v) {
            d->SetText(b.Degrees);
            m->SetText(b.Minutes);
            s->SetText(b.Seconds);
        }
        return v;
    };
    c.LatitudeFrom = bound(txtLatDegFrom, txtLatMinFrom, txtLatSecFrom, pNSDirectionFrom, 2);
    c.LongitudeFrom = bound(txtLongDegFrom, txtLongMinFrom, txtLongSecFrom, pEWDirectionFrom, 3);
    c.LatitudeTo = bound(txtLatDegTo, txtLatMinTo, txtLatSecTo, pNSDirectionTo, 2);
    c.LongitudeTo = bound(txtLongDegTo, txtLongMinTo, txtLongSecTo, pEWDirectionTo, 3);
    // Must follow the four assignments above, as it works on the finished bounds. The diameters
    // are filled in afterwards and take no part in it.
    OrderSearchBounds(c);
    c.DiameterFrom = SearchDiameter(txtDiameterFrom->Text());
    c.DiameterTo = SearchDiameter(txtDiameterTo->Text());
    c.Types = chklstFeatures->CheckedItems();
    // Read at each search, so a changed setting applies from the next one without reopening the
    // window.
    c.UseExtendedData = ConfigData.UseExtendedData;
    return c;
}

// Criteria runs before the explorer is looked up, so the boxes are checked even when no search can
// follow. The connection is local and lasts for this one search.
void TFeatureSearch::imgSearchClick() {
    THourglass wait;
    const FeatureSearchCriteriaRec c = Criteria();
    std::vector<QStringList> found;
    const TLunarExplorer* e = Explorer();
    if (!e) return;
    FeaturesConnection conn(e->Context.FeaturesDatabase);
    if (!ReadFeatureSearch(conn, c, found)) {
        // The list keeps its previous rows.
        ShowDatabaseError(this, conn.lastError());
        return;
    }
    std::vector<ListRowRec> rows;
    rows.reserve(found.size());
    for (int i = 0; i < int(found.size()); ++i) rows.push_back({found[std::size_t(i)], {}, i});
    {
        // Signals are held back while the bar returns to 0, so the move doesn't announce itself
        // while the list still holds the old rows; SetRows follows with the new ones.
        const QSignalBlocker block(ScrollBar2);
        ScrollBar2->SetPosition(0);
    }
    List->SetRows(std::move(rows));
}

// Prints the rows the list holds now, without a new search, so boxes changed since the last search
// have no effect on the printout.
void TFeatureSearch::icoPrinterClick() {
    if (TLunarExplorer* e = Explorer()) e->PrintFeaturesList(QStringLiteral("Features Search Results: "), List->Grid);
}

// Updates one cell in the rows already listed, so no new search is needed. Name and type must both
// match, since a feature can appear under the same name in another type, and the loop goes on past
// the first match to reach duplicates.
void TFeatureSearch::FeatureFlagChanged(const QString& type, const QString& name, int column, const QString& value) {
    TStringGrid& g = List->Grid;
    // The bound stops one short of RowCount, so the grid's last row is never compared or changed.
    for (int r = 0; r + 1 < g.RowCount(); ++r)
        if (g.Cell(fcName, r) == name && g.Cell(fcType, r) == type) g.SetCell(column, r, value);
    List->Redraw();
}

// Paints one entry at height y. Text is laid out from the fixed column places, and colours are set
// just before the text they apply to, so the order of the statements matters.
void TFeatureSearch::DrawRow(TCanvas& c, int entry, int y) {
    const TStringGrid& g = List->Grid;
    const SearchResultColumnsRec& col = kSearchResultColumns;
    // Scrolling right by 50 makes this -50, which moves each column 50 pixels to the left.
    const int h = -ScrollBar2->Position();
    // The stripe comes from the place in the window, not from the entry, so the black and grey
    // marks keep alternating down the window as the list scrolls. With rows 18 high, y = 36 gives
    // 2, an even row with black marks.
    const int i = y / List->RowHeight;
    const int t = y + 1;
    const bool even = i % 2 == 0;
    if (g.Cell(fcImages, entry) == QLatin1String("1"))
        c.Draw(h + col.Pictures, y + 3, even ? Icons.CameraBlack : Icons.CameraGrey);
    if (g.Cell(fcNotes, entry) == QLatin1String("1")) c.Draw(h + col.Notes, y + 3, even ? Icons.NotesBlack : Icons.NotesGrey);
    // The font is set before the name is cut, because CutToWidth is given this canvas to work
    // with.
    c.Font = List->Font;
    c.Font.Color = kTypeColour;
    c.TextOut(h + col.Type, t, g.Cell(fcType, entry));
    c.Font.Color = ValueColour();
    c.TextOut(h + col.Name, t, CutToWidth(c, g.Cell(fcName, entry), kSearchResultNameWidth));
    // Chart rows get no coordinates and no diameter, just the type, the name and the comment.
    if (g.Cell(fcType, entry) != kRuklChartType) {
        c.Font.Color = kPlaceColour;
        const QString quote = QStringLiteral("\"");
        // Longitude degrees end where their degree sign begins, so 5 and 120 line up on the right.
        // The diameter and its unit are joined in the same way below.
        TextRight(c, h + col.LongDegRight, t, g.Cell(fcLongDeg, entry));
        c.TextOut(h + col.LongDegRight, t, QStringLiteral("\u00b0"));
        c.TextOut(h + col.LongMin, t, g.Cell(fcLongMin, entry) + QStringLiteral("'"));
        c.TextOut(h + col.LongSec, t, g.Cell(fcLongSec, entry) + quote);
        c.TextOut(h + col.LongDir, t, g.Cell(fcLongDir, entry));
        c.TextOut(h + col.LatDeg, t, g.Cell(fcLatDeg, entry) + QStringLiteral("\u00b0"));
        c.TextOut(h + col.LatMin, t, g.Cell(fcLatMin, entry) + QStringLiteral("'"));
        c.TextOut(h + col.LatSec, t, g.Cell(fcLatSec, entry) + quote);
        c.TextOut(h + col.LatDir, t, g.Cell(fcLatDir, entry));
        c.Font.Color = Qt::white;
        TextRight(c, h + col.DiameterRight, t, g.Cell(fcDiameter, entry));
        c.TextOut(h + col.DiameterRight, t, QStringLiteral(" km"));
    }
    c.Font.Color = kCommentColour;
    // The comment is drawn uncut, so a long one is read by moving the horizontal scroll bar.
    c.TextOut(h + col.Comment, t, g.Cell(fcComment, entry));
}
