/*
 * Lays one skin picture over a whole 230 by 220 window and puts labels on top of it, two of which
 * close the window when clicked. The constructor builds everything once, and FormShow places the
 * window over the main form.
 */
#include "fAbout.h"

#include "fEdition.h"
#include "fGlobals.h"

TAbout::TAbout() : TSkinForm(QStringLiteral("About"), 230, 220) {
    SetCaption(QStringLiteral("About"));
    imgAbout = new TImage(this);
    imgAbout->SetBounds(0, 0, 230, 220);
    LoadSkinPicture(imgAbout, AppDir + QStringLiteral("/interface/forms/About/Image1.png"), TPictureRole::Icon);
    imgAbout->SetCursor(crArrow);
    lblVersion = new TLabel(this);
    // Below the picture's credits, which end at y 190.
    lblVersion->SetBounds(10, 193, 210, 16);
    lblVersion->SetAlignment(TAlignment::Center);
    TFont f;
    f.Size = ScaledFontSize(8);
    f.Color = QColor(160, 170, 200);
    lblVersion->SetFont(f);
    lblVersion->SetCaption(ClassicEdition() ? QStringLiteral("Orbelline Pro V1.70") : QStringLiteral("Orbelline Pro"));
    lblExit = new TLabel(this);
    lblExit->SetBounds(204, 12, 15, 15);
    lblExit->OnClick = [this] { Close(); };
    Label1 = new TLabel(this);
    Label1->SetBounds(54, 138, 125, 27);
    Label1->SetCursor(crHandPoint);
    Label1->OnClick = [this] { Close(); };
}

void TAbout::FormShow() {
    // Half the size difference on each axis centres the window: a main form 1000 wide at left 100
    // gives 100 + 385 = 485. Without a main form the bounds stay unchanged.
    if (TSkinForm* m = MainForm())
        SetBounds(m->Left() + (m->Width() - Width()) / 2, m->Top() + (m->Height() - Height()) / 2, Width(), Height());
}
