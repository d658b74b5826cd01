#pragma once
// The feature pictures window: the picture files linked to one feature,
// one at a time, fitted into the picture area; the user links further files
// (chosen in the open-file dialog) or removes a link (the file stays).
//
//   auto* w = CreateForm<TFeatureImage>(context);   // refuses (closes) with a damaged skin
//   if (!w->Released()) w->Display(explorerRow, type, name);
#include "Database.h"
#include "ExplorerContext.h"
#include "SkinForm.h"

#include <memory>

class TFeatureImage : public TSkinForm {
public:
    // The context gives the features database.
    explicit TFeatureImage(ExplorerContext context);

    // Keeps the feature (row of the explorer's list, type, name), titles the
    // window and shows it.
    void Display(int Row, const QString& Type, const QString& Name);
    // Reads the feature's links into the list and shows the first picture.
    void DisplayFirstImage();
    // Shows the picture chosen in the list, fitted to the area.
    void SelectImageForDisplay();
    // Asks for a picture file and links it to the feature.
    void imgAddClick();
    // Links a picture file to the feature (after checking that it loads).
    bool AddImageToDatabase(const QString& Path);
    // Removes the link of the picture chosen in the list.
    void imgDeleteClick();

    TImage *imgBgnd, *imgAdd, *imgDelete, *icoMinimise, *icoExit, *Image1;
    TLabel *lblTitle, *lblFeatureName;
    TComboBox* cmbImages;

    QString FeatureType, FeatureName;
    int ExplorerRow = -1;
    bool PicturesChanged = false;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    void ShowPicture(const QString& path);
    ExplorerContext context_;
    std::shared_ptr<FeaturesConnection> conn_;
    bool shown_ = false;
};
