/*
 * Shows the features of one type as a scrolling list under headings that move with the texts.
 * Display fills the drop-down list and shows the window, FormShow loads the chosen type, and a
 * later choice in the drop-down loads again. The list view gets only blank entries; drawing, hints
 * and the right click fetch their texts through RowTexts, which reads a row when it is wanted.
 * Failures met during drawing therefore come up inside the paint handler, where they are collected
 * and told later from the event loop.
 */
#include "fFeaturesDB.h"

#include "fConfigData.h"
#include "fFeatureLists.h"
#include "fFeatureWindows.h"
#include "fGlobals.h"
#include "fSkinParts.h"

#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kWidth = 800, kHeight = 546;
constexpr int kListLeft = 25, kListTop = 77, kListWidth = 733, kListHeight = 432, kRowHeight = 16;
constexpr int kMaxTextOffset = 2500;  // pixels the row texts can be moved to the left

// The x is the heading's left edge while the texts are not scrolled; PlaceHeadings subtracts the
// scroll position from it.
struct HeadingRec { const char* text; int x; };
constexpr HeadingRec kHeadings[] = {
    {"Feature Name", 36}, {"Lunar Latitude", 214}, {"Lunar Longitude", 298}, {"Diam.", 400}, {"Comments", 439}};

}  // namespace

TFeaturesDB::TFeaturesDB(ExplorerContext context)
    : TSkinForm(QStringLiteral("FeaturesDB"), kWidth, kHeight), context_(std::move(context)) {
    SetCaption(QStringLiteral("Lunar Features Database Screen"));
    SetColor(Qt::black);
    // The 17 is the thickness of the two scroll bars. The right edge comes to 25 + 733 + 17 = 775,
    // leaving 25 pixels of skin, and the bottom to 77 + 432 + 17 = 526, leaving 20.
    const int listBottom = kListTop + kListHeight + 17, listRight = kListLeft + kListWidth + 17;
    imgTop = Named(SkinPicture(this, 0, 0, kWidth, kListTop), "imgTop");
    imgBottom = Named(SkinPicture(this, 0, listBottom, kWidth, kHeight - listBottom), "imgBottom");
    imgLeft = Named(SkinPicture(this, 0, kListTop, kListLeft, kListHeight + 17), "imgLeft");
    imgRight = Named(SkinPicture(this, listRight, kListTop, kWidth - listRight, kListHeight + 17), "imgRight");
    lblTitle = MakeTitleLabel(this, QRect(240, 2, 320, 36));
    icoMinimise =
        Named(SkinButton(this, 716, 4, 32, 32, QStringLiteral("Minimize this screen"), [this] { Minimise(); }),
              "icoMinimise");
    icoExit = Named(SkinButton(this, 756, 4, 32, 32, QStringLiteral("Close down this screen"), [this] { Close(); }),
                    "icoExit");

    cmbDataFiles = new TComboBox(this);
    cmbDataFiles->setObjectName(QStringLiteral("cmbDataFiles"));
    cmbDataFiles->SetBounds(25, 10, 200, 22);
    cmbDataFiles->SetHint(QStringLiteral("Select a different list of features to display"));
    cmbDataFiles->OnChange = [this] {
        THourglass busy;
        LoadFeatureData();
    };

    // The labels are made in the order of kHeadings, because PlaceHeadings pairs label i with
    // entry i.
    for (const HeadingRec& h : kHeadings) Headings << MakeHeading(this, QString::fromLatin1(h.text), h.x, 54);

    List = new TListView(this, QRect(kListLeft, kListTop, kListWidth, kListHeight), kRowHeight);
    List->ScrollBarBounds = QRect(kListWidth + 24, kListTop, 17, kListHeight - 1);
    List->Font = ArialFont(8.2, false, kListValueColour);
    List->OnDrawRow = [this](TCanvas& c, int entry, int y) {
        c.Font = List->Font;
        DrawRowTexts(c, FeatureRowTexts(RowTexts(entry), CommentColumn, -ScrollBar2->Position(), ChartsWithoutPlace),
                     y + 1);
        // RowTexts above may have just tried to read the row, so a failure can be picked up here
        // at the earliest.
        TellUnreadRows();
    };
    // A name cut to its column is whole in the row's hint.
    List->EntryHint = [this](int entry) {
        const QString name = RowTexts(entry).value(flName);
        return List->TextCut(name, kFeatureRowNameWidth) ? name : QString();
    };
    // The picture reports positions relative to itself; adding its corner gives the window
    // coordinates that ListRightRelease expects.
    List->Picture->OnMouseUp = [this](TMouseButton b, TShiftState, int x, int y) {
        if (b == mbRight) ListRightRelease(x + List->Picture->Left(), y + List->Picture->Top());
    };
    List->AttachWheel(this);

    ScrollBar2 = new TScrollBar(this, Qt::Horizontal);
    ScrollBar2->setObjectName(QStringLiteral("ScrollBar2"));
    ScrollBar2->SetBounds(kListLeft, kListTop + kListHeight, kListWidth, 17);
    ScrollBar2->SetMax(kMaxTextOffset);
    ScrollBar2->SetLargeChange(50);
    ScrollBar2->OnChange = [this] {
        PlaceHeadings();
        DisplayDataBitmap();
    };
}

void TFeaturesDB::FormCreate() {
    LoadSkinBitmap(imgTop, SkinPath(QStringLiteral("/Interface/LFDBTop.jpg")), TPictureRole::Background);
    LoadSkinBitmap(imgBottom, SkinPath(QStringLiteral("/Interface/LFDBBottom.jpg")), TPictureRole::Background);
    LoadSkinBitmap(imgLeft, SkinPath(QStringLiteral("/Interface/LFDBLeft.jpg")), TPictureRole::Background);
    LoadSkinBitmap(imgRight, SkinPath(QStringLiteral("/Interface/LFDBRight.jpg")), TPictureRole::Background);
    LoadSkinPicture(icoMinimise, SkinPath(QStringLiteral("/icons/Minimise.bmp")), TPictureRole::Icon);
    LoadSkinPicture(icoExit, SkinPath(QStringLiteral("/icons/Exit.bmp")), TPictureRole::Icon);
}

void TFeaturesDB::Display(int Index) {
    // The list is made afresh at every display (a kept window is displayed
    // again and again).
    cmbDataFiles->ClearItems();
    CopyFeatureTypes(cmbDataFiles, WindowFeatureTypes(context_));
    // For an empty list the inner max turns the upper bound of -1 into 0, since std::clamp needs a
    // low bound that is not above the high one.
    cmbDataFiles->SetItemIndex(std::clamp(Index, 0, std::max(cmbDataFiles->ItemCount() - 1, 0)));
    Show();
}

void TFeaturesDB::FormShow() {
    RestoreFormPosition(this);
    LoadFeatureData();
}

void TFeaturesDB::ReadRows(const QString& type, FeatureListRows& rows) {
    // The connection is opened at the first read and kept for the later ones.
    if (!conn_) conn_ = OpenFeaturesDatabase(context_);
    if (!rows.Open(*conn_, type, ConfigData.UseExtendedData)) ShowDatabaseError(this, conn_->lastError());
}

const QStringList& TFeaturesDB::RowTexts(int entry) { return rows_.Row(entry); }

void TFeaturesDB::TellUnreadRows() {
    while (const std::optional<DatabaseError> error = rows_.TakeError()) {
        if (std::find(told_.begin(), told_.end(), *error) != told_.end()) continue;
        // The error is copied into the timer's function because this loop variable is gone when
        // the function runs. With the window as the timer's context, a destroyed window drops the
        // call.
        told_.push_back(*error);
        // Not from inside the drawing; nothing once the window has closed.
        QTimer::singleShot(0, this, [this, e = *error] {
            if (isVisible()) ShowDatabaseError(this, e);
        });
    }
}

void TFeaturesDB::LoadFeatureData() {
    // Starting from empty rows keeps texts of the former type out of the new list when the read
    // fails.
    rows_ = FeatureListRows();
    ReadRows(cmbDataFiles->Text(), rows_);
    // A new list may tell the same failure once more.
    told_.clear();
    // The list view holds only the entries; their texts stay here.
    std::vector<ListRowRec> entries(static_cast<std::size_t>(rows_.Count()));
    // Back to the left edge before the rows are drawn.
    {
        const QSignalBlocker quiet(ScrollBar2);
        ScrollBar2->SetPosition(0);
    }
    // The scroll bar's signals were blocked, so its handler did not move the headings.
    PlaceHeadings();
    List->SetRows(std::move(entries));
}

void TFeaturesDB::DisplayDataBitmap() { List->Redraw(); }

void TFeaturesDB::PlaceHeadings() {
    // The headings move with the row texts; those moved past the list's
    // left edge are hidden.
    const int h = ScrollBar2->Position();
    for (int i = 0; i < Headings.size(); ++i) {
        // At position 200 the latitude heading comes to 214 - 200 = 14, left of the list's edge at
        // 25, and is hidden; the longitude heading at 98 stays.
        const int x = kHeadings[i].x - h;
        Headings[i]->SetLeft(x);
        Headings[i]->SetVisible(x >= kListLeft);
    }
}

void TFeaturesDB::ListRightRelease(int x, int y) {
    // Below the last row there is no feature to search for.
    const int entry = List->EntryAt(x, y);
    if (entry < 0) return;
    OpenWebAddress(
        PhotoArchiveNameSearch(PhotoArchiveFeatureName(cmbDataFiles->Text(), RowTexts(entry).value(flName))));
}
