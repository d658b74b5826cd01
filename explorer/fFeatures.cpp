/*
 * Lists the sunrise and sunset times at the features of one type, from a start date derived from
 * the observer's selected date. Display fills the type box and picks an entry; that, or a change
 * in the box, runs DisplaySunRiseSetTimes, which reads the places, computes their events and keeps
 * both in rows_. The list view knows only how many entries there are and asks RowTexts for the
 * texts when it draws a row or needs a hint, so rows_ and the view's count must change together.
 */
#include "fFeatures.h"

#include "fConfigData.h"
#include "fEdition.h"
#include "fFeatureLists.h"
#include "fFeatureWindows.h"
#include "fGlobals.h"
#include "fObserver.h"
#include "fSkinParts.h"
#include "fWindowOpeners.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr int kWidth = 650, kHeight = 550;
// The list shows 28 rows, 448 / 16. Below it 550 - 70 - 448 leaves 32 pixels for the bottom
// picture.
constexpr int kFrameLeft = 25, kFrameTop = 70, kListWidth = 583, kListHeight = 448, kRowHeight = 16;

}  // namespace

TFeatures::TFeatures(ExplorerContext context)
    : TSkinForm(QStringLiteral("Features"), kWidth, kHeight), context_(std::move(context)) {
    SetCaption(QStringLiteral("Rise/Set of Lunar Features"));
    SetColor(Qt::black);
    // Where the right frame picture starts, past the list and its 17-pixel scroll bar: 25 + 583 +
    // 17 = 625, leaving 25 of the 650 pixels.
    const int right = kFrameLeft + kListWidth + 17;
    imgTop = Named(SkinPicture(this, 0, 0, kWidth, kFrameTop), "imgTop");
    imgBottom =
        Named(SkinPicture(this, 0, kFrameTop + kListHeight, kWidth, kHeight - kFrameTop - kListHeight), "imgBottom");
    imgLeft = Named(SkinPicture(this, 0, kFrameTop, kFrameLeft, kListHeight), "imgLeft");
    imgRight = Named(SkinPicture(this, right, kFrameTop, kWidth - right, kListHeight), "imgRight");
    // The title stands beside the type list, which takes the frame's left half.
    lblTitle = MakeTitleLabel(this, QRect(250, 2, 320, 36));
    lblTitle->SetFont(ArialFont(13, true, QColor(214, 220, 232)));
    lblTitle->SetCaption(QStringLiteral("Sunrise & Sunset at Features"));
    lblTitle->SetTop(12);
    icoDatabase = Named(
        SkinButton(this, 25, 8, 32, 32, QStringLiteral("Lunar Features Database"), [this] { icoDatabaseClick(); }),
        "icoDatabase");
    icoMinimise =
        Named(SkinButton(this, 583, 12, 21, 21, QStringLiteral("Minimize this screen"), [this] { Minimise(); }),
              "icoMinimise");
    icoExit = Named(SkinButton(this, 610, 12, 21, 21, QStringLiteral("Close down this screen"), [this] { Close(); }),
                    "icoExit");

    cmbDataFiles = new TComboBox(this);
    cmbDataFiles->setObjectName(QStringLiteral("cmbDataFiles"));
    cmbDataFiles->SetBounds(66, 13, 170, 22);
    cmbDataFiles->SetHint(QStringLiteral("Select a different list of features to display"));
    cmbDataFiles->OnChange = [this] { DisplaySunRiseSetTimes(); };

    MakeHeading(this, QStringLiteral("Feature Name"), 33, 54);
    MakeHeading(this, QStringLiteral("Lunar Sunrise"), 284, 54);
    MakeHeading(this, QStringLiteral("Lunar Sunset"), 464, 54);

    List = new TListView(this, QRect(kFrameLeft, kFrameTop, kListWidth, kListHeight), kRowHeight);
    List->ScrollBarBounds = QRect(kFrameLeft + kListWidth - 1, kFrameTop, 17, kListHeight - 1);
    List->Font = ArialFont(8.2, false, kListValueColour);
    // The list view holds only the entries: each row's texts are made when
    // it is drawn (RiseSetListRows).
    List->OnDrawRow = [this](TCanvas& c, int entry, int y) {
        // Set for each row, because DrawRowTexts changes only the colour and measures with the
        // font it finds.
        c.Font = List->Font;
        DrawRowTexts(c, RiseSetRowTexts(RowTexts(entry)), y + 1);
    };
    // A name cut to its column is whole in the row's hint.
    List->EntryHint = [this](int entry) {
        const QString name = RowTexts(entry).value(rsName);
        return List->TextCut(name, kRiseSetNameWidth) ? name : QString();
    };
    List->AttachWheel(this);
}

void TFeatures::FormCreate() {
    LoadSkinBitmap(imgTop, SkinPath(QStringLiteral("/interface/LFSSTTop.jpg")), TPictureRole::Background);
    LoadSkinBitmap(imgBottom, SkinPath(QStringLiteral("/interface/LFSSTBottom.jpg")), TPictureRole::Background);
    LoadSkinBitmap(imgLeft, SkinPath(QStringLiteral("/interface/LFSSTLeft.jpg")), TPictureRole::Background);
    LoadSkinBitmap(imgRight, SkinPath(QStringLiteral("/interface/LFSSTRight.jpg")), TPictureRole::Background);
    LoadSkinPicture(icoDatabase, SkinPath(QStringLiteral("/icons/LFSSTDataBase.bmp")), TPictureRole::Icon);
    LoadSkinPicture(icoMinimise, SkinPath(QStringLiteral("/icons/LVMinimise.bmp")), TPictureRole::Icon);
    LoadSkinPicture(icoExit, SkinPath(QStringLiteral("/icons/LVExit.bmp")), TPictureRole::Icon);
}

void TFeatures::Display(int Index) {
    cmbDataFiles->ClearItems();
    CopyFeatureTypes(cmbDataFiles, WindowFeatureTypes(context_));
    // Keeps the index within the list: 9 with five types becomes 4, and a negative one 0. The
    // inner max holds the upper limit at 0 for an empty list, as std::clamp needs a limit not
    // below the lower one.
    cmbDataFiles->SetItemIndex(std::clamp(Index, 0, std::max(cmbDataFiles->ItemCount() - 1, 0)));
    DisplaySunRiseSetTimes();
}

void TFeatures::FormShow() { RestoreFormPosition(this); }

void TFeatures::DisplaySunRiseSetTimes() {
    // Every row runs the iterative search: the busy cursor, and the window
    // kept drawn while it works.
    THourglass busy;
    StartDate = RiseSetStartDate(Observer.SelectedDate);
    std::vector<FeaturePlaceRec> places;
    ReadPlaces(cmbDataFiles->Text(), places);
    // The callback lets the window repaint during the search. User input stays queued, so a new
    // choice in the box cannot start this method again before the search ends.
    std::vector<FeatureSunEventsRec> events = FeatureRiseSetEvents(places, StartDate, [](int) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Shown before its list is drawn: the display server maps the window
    // meanwhile, and its first drawing, once the events are handled again,
    // has the whole list.
    Show();
    // Filled before SetRows, because drawing a row reads its texts from here. The records given to
    // the view are blank; only their number counts.
    rows_ = RiseSetListRows(std::move(places), std::move(events));
    List->SetRows(std::vector<ListRowRec>(static_cast<std::size_t>(rows_.Count())));
}

const QStringList& TFeatures::RowTexts(int entry) { return rows_.Row(entry); }

void TFeatures::ReadPlaces(const QString& type, std::vector<FeaturePlaceRec>& places) {
    // Opened at the first read and kept for later ones.
    if (!conn_) conn_ = OpenFeaturesDatabase(context_);
    // After a failure the error box is shown and the caller goes on with whatever places holds.
    if (!ReadFeaturePlaces(*conn_, type, ConfigData.UseExtendedData, places)) ShowDatabaseError(this, conn_->lastError());
}

void TFeatures::DisplayDataBitmap() { List->Redraw(); }

void TFeatures::icoDatabaseClick() {
    THourglass busy;
    WindowOpenArgs a;
    a.Caller = Name();
    // The classic edition's list shows this window's chosen set.
    a.Index = ClassicEdition() ? cmbDataFiles->ItemIndex() : ConfigData.FeatureIdx;
    if (TSkinForm* w = OpenWindow(TWindowKind::FeaturesList, a)) w->BringToFront();
}
