/*
 * Shows the pictures linked to one feature, one at a time, and lets the user add or remove links.
 * The constructor lays out the controls, FormCreate opens the database and loads the skin, and
 * Display stores the feature before showing the window, because FormShow reads the links for that
 * feature. The combo box holds the paths of the linked files, and each change of picture ends in
 * ShowPicture, which redraws the area. Adding or deleting a link sets PicturesChanged, which
 * FormClose uses to decide whether the explorer's row must be told.
 */
#include "fFeatureImage.h"

#include "fFeatureEditing.h"
#include "fFeatureWindows.h"
#include "fGlobals.h"
#include "fListWindow.h"
#include "fPrint.h"
#include "fSkinParts.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
// Leaves a margin of 20 on three sides of the form: 20 + 760 = 780 of 800 across, and 100 + 480 =
// 580 of 600 down.
const QRect kPictureArea(20, 100, 760, 480);
constexpr int kMaxTextLength = 80;

}  // namespace

TFeatureImage::TFeatureImage(ExplorerContext context)
    : TSkinForm(QStringLiteral("FeatureImage"), kWidth, kHeight), context_(std::move(context)) {
    SetCaption(QStringLiteral("Feature Images"));
    SetColor(Qt::black);
    imgBgnd = Named(SkinPicture(this, 0, 0, kWidth, kHeight), "imgBgnd");
    const FeatureWindowTopRec top = MakeFeatureWindowTop(this, 47);
    lblTitle = top.Title;
    icoMinimise = top.Minimise;
    icoExit = top.Exit;
    lblFeatureName = top.FeatureName;

    cmbImages = new TComboBox(this);
    cmbImages->setObjectName(QStringLiteral("cmbImages"));
    cmbImages->SetBounds(20, 69, 599, 22);
    cmbImages->SetHint(QStringLiteral("Select an image from this list for viewing"));
    cmbImages->OnChange = [this] { SelectImageForDisplay(); };

    imgAdd = Named(SkinButton(this, 626, 67, 76, 26,
                              QStringLiteral("Click to call up and select image files to associate with this feature"),
                              [this] { imgAddClick(); }),
                   "imgAdd");
    imgDelete = Named(
        SkinButton(this, 704, 67, 76, 26,
                   QStringLiteral("Delete the file selected opposite from the database of images for this feature"),
                   [this] { imgDeleteClick(); }),
        "imgDelete");

    Image1 = Named(SkinPicture(this, kPictureArea.x(), kPictureArea.y(), kPictureArea.width(), kPictureArea.height()),
                   "Image1");
    // ShowPicture paints on this bitmap and takes its size as the frame to fit pictures into, so
    // it must match the picture area.
    Image1->NewBitmap(kPictureArea.width(), kPictureArea.height());
}

void TFeatureImage::FormCreate() {
    conn_ = OpenFeaturesDatabase(context_);
    LoadPictureReporting(imgBgnd, [this] { LoadJpegIntoImage(SkinPath(QStringLiteral("/interface/FeatureImage.jpg")), imgBgnd); });
    LoadPictureReporting(icoExit, [this] { LoadSkinFile(SkinPath(QStringLiteral("/icons/APExit.bmp")), icoExit); });
    LoadPictureReporting(icoMinimise,
                         [this] { LoadSkinFile(SkinPath(QStringLiteral("/icons/LEMinimiseb.bmp")), icoMinimise); });
    LoadPictureReporting(imgAdd, [this] {
        LoadSkinFile(SkinPath(QStringLiteral("/interface/forms/FeatureImage/imgAdd.png")), imgAdd);
    });
    LoadPictureReporting(imgDelete, [this] {
        LoadSkinFile(SkinPath(QStringLiteral("/interface/forms/FeatureImage/imgDelete.png")), imgDelete);
    });
    // A refused form returns with shown_ still false, which FormClose relies on.
    if (RefuseIfInterfaceMissing(this)) return;
    Image1->Canvas().Brush.Color = Qt::black;
    Image1->Canvas().FillRect(0, 0, Image1->Width(), Image1->Height());
}

void TFeatureImage::Display(int Row, const QString& Type, const QString& Name) {
    if (Released()) return;
    // Starts clean for each feature; a flag left set would report a change for a feature whose
    // links were not touched.
    PicturesChanged = false;
    ExplorerRow = Row;
    // The cut texts, at most 80 characters each, are also the keys used to read, link and unlink
    // pictures, so all three agree.
    FeatureType = Type.left(kMaxTextLength);
    FeatureName = Name.left(kMaxTextLength);
    lblFeatureName->SetCaption(FeatureType + QStringLiteral(": ") + FeatureName);
    Show();
}

void TFeatureImage::FormShow() {
    shown_ = true;
    RestoreFormPosition(this);
    // Centres the name, whose width depends on the caption Display has set: a label 300 wide goes
    // to (800 - 300) / 2 = 250.
    lblFeatureName->SetLeft((kWidth - lblFeatureName->Width()) / 2);
    DisplayFirstImage();
}

void TFeatureImage::DisplayFirstImage() {
    const auto paths = FeatureImagePaths(*conn_, FeatureType, FeatureName);
    cmbImages->ClearItems();
    // A failed read is reported and then treated as an empty list, so the window stays open with a
    // black area.
    if (!paths) ShowDatabaseError(this, conn_->lastError());
    for (const QString& p : paths.value_or(QStringList())) cmbImages->AddItem(p);
    if (cmbImages->ItemCount() == 0) {
        ShowPicture(QString());
        return;
    }
    cmbImages->SetItemIndex(0);
    SelectImageForDisplay();
}

void TFeatureImage::SelectImageForDisplay() { ShowPicture(cmbImages->Text()); }

void TFeatureImage::ShowPicture(const QString& path) {
    TCanvas& c = Image1->Canvas();
    // Cleared before every draw, since a picture of other proportions would leave parts of the
    // previous one visible beside it.
    c.Brush.Style = TBrushStyle::Solid;
    c.Brush.Color = Qt::black;
    c.FillRect(0, 0, Image1->Width(), Image1->Height());
    if (path.isEmpty()) return;
    QString why;
    const QImage picture = LoadFeaturePicture(path, &why);
    if (picture.isNull()) {
        ShowMessage(why);  // the area stays black
        return;
    }
    c.StretchDraw(FitFeaturePicture(picture.size(), Image1->Picture().size()), picture);
}

void TFeatureImage::imgAddClick() {
    OpenDialogRequest r;
    r.Title = QStringLiteral("Choose a Picture of ") + FeatureName;
    r.InitialDir = PicturesFolder();
    r.Filter = QStringLiteral("JPEG pictures (*.jpg *.jpeg *.JPG *.JPEG)");
    const QString path = Services().OpenDialog(r);
    if (!path.isEmpty()) AddImageToDatabase(path);
}

bool TFeatureImage::AddImageToDatabase(const QString& Path) {
    // Only a picture that can be shown is linked.
    QString why;
    if (LoadFeaturePicture(Path, &why).isNull()) {
        ShowMessage(why);
        return false;
    }
    // Written and Refused both go on to select the path; a failure returns first and leaves the
    // list and the selection as they were.
    switch (LinkFeatureImage(*conn_, FeatureType, FeatureName, Path)) {
    case TWriteOutcome::Written:
        cmbImages->AddItem(Path);
        PicturesChanged = true;
        break;
    case TWriteOutcome::Refused:  // linked already: shown
        break;
    default:
        ShowDatabaseError(this, conn_->lastError());
        return false;
    }
    // Looked up by path because a link that already existed may stand anywhere: a new fourth entry
    // gives 3, one already second in the list gives 1.
    cmbImages->SetItemIndex(static_cast<int>(cmbImages->Items().indexOf(Path)));
    SelectImageForDisplay();
    return true;
}

void TFeatureImage::imgDeleteClick() {
    const int i = cmbImages->ItemIndex();
    if (i < 0) return;
    const QString path = cmbImages->Text();
    // Only Failed keeps the entry; after any other outcome it leaves the list and the change is
    // noted.
    const TWriteOutcome o = UnlinkFeatureImage(*conn_, FeatureType, FeatureName, path);
    if (o == TWriteOutcome::Failed) {
        ShowDatabaseError(this, conn_->lastError());
        return;
    }
    cmbImages->removeItem(i);
    PicturesChanged = true;
    // The first picture left, or the empty area.
    if (cmbImages->ItemCount() > 0) {
        cmbImages->SetItemIndex(0);
        SelectImageForDisplay();
    } else {
        ShowPicture(QString());
    }
}

void TFeatureImage::FormClose(TCloseAction& action) {
    action = caFree;
    if (!shown_) return;  // refused at creation
    // The flag sent is the state at closing, not the last action: deleting one of two pictures
    // sends true, deleting the only one sends false.
    if (PicturesChanged)
        TellFeatureFlag(ExplorerRow, FeatureType, FeatureName, TFeatureFlag::Images, cmbImages->ItemCount() > 0);
    FocusFeatureSearch();
}
