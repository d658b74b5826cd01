/*
 * Builds a small window from skin pictures with clickable spots laid over them, and keeps it above
 * other windows on request. The constructor places the pictures and wires the clicks and the
 * timer; FormCreate then loads the image files into them. Label1Click and Label2Click switch
 * stay-on-top and Timer1 together, and each tick raises the window again.
 */
#include "fNASANews.h"

#include "Services.h"
#include "fGlobals.h"
#include "fSkinParts.h"

TNASANews::TNASANews() : TSkinForm(QStringLiteral("NASANews"), 350, 349) {
    SetCaption(QStringLiteral("NASANews"));
    const auto image = [this](int x, int y, int w, int h) { return SkinPicture(this, x, y, w, h); };
    imgTop = image(0, 0, 350, 70);
    imgLeft = image(0, 70, 25, 256);
    imgMiddle = image(25, 70, 300, 256);
    imgMiddle->SetCenter(true);
    imgRight = image(325, 70, 25, 256);
    // Starts one pixel inside the middle band, which ends at 70 + 256 = 326, so that 325 + 24
    // gives the form's height of 349.
    imgBottom = image(0, 325, 350, 24);
    imgOnTop = image(20, 44, 80, 20);
    imgNormal = image(105, 44, 80, 20);
    imgSchedule = image(250, 44, 80, 20);
    imgExit = image(318, 10, 21, 21);
    // Each spot repeats the rectangle of its picture above, so move the two together.
    Label1 = SkinHotSpot(this, 20, 44, 80, 20, QStringLiteral("Show NASA TV over all other windows"),
                         [this] { Label1Click(); });
    Label2 = SkinHotSpot(this, 105, 44, 80, 20, QStringLiteral("Stop showing NASA TV over all other windows"),
                         [this] { Label2Click(); });
    lblNTV = SkinHotSpot(this, 250, 44, 80, 20, QStringLiteral("See the NASA TV Schedule "), [this] { lblNTVClick(); });
    lblExit = SkinHotSpot(this, 318, 10, 21, 21, QStringLiteral("Close window"), [this] { Close(); });
    lblTitle = SkinHotSpot(this, 40, 6, 260, 32, QString());
    BindTitle(this, *lblTitle);
    Timer1.OnTimer = [this] { Timer1Timer(); };
}

void TNASANews::FormCreate() {
    LoadSkinFrame({imgTop, imgBottom, imgLeft, imgRight}, QStringLiteral("NN"), TFrameFailure::Reported);
    const QString forms = AppDir + QStringLiteral("/interface/forms/NASANews/");
    LoadSkinPicture(imgMiddle, forms + QStringLiteral("imgMiddle.png"), TPictureRole::Icon);
    LoadSkinPicture(imgOnTop, forms + QStringLiteral("imgOnTop.png"), TPictureRole::Icon);
    LoadSkinPicture(imgNormal, forms + QStringLiteral("imgNormal.png"), TPictureRole::Icon);
    LoadSkinPicture(imgSchedule, forms + QStringLiteral("imgSchedule.png"), TPictureRole::Icon);
    LoadSkinPicture(imgExit, forms + QStringLiteral("imgExit.png"), TPictureRole::Icon);
    RefuseIfInterfaceMissing(this);
}

void TNASANews::FormShow() { RestoreFormPosition(this); }

void TNASANews::Label1Click() {
    SetStayOnTop(true);
    Timer1.SetEnabled(true);
}

void TNASANews::Label2Click() {
    Timer1.SetEnabled(false);
    SetStayOnTop(false);
}

void TNASANews::lblNTVClick() { Services().OpenUrl(kNasaTvSchedulePage); }

void TNASANews::Timer1Timer() {
    // A hidden or minimised window needs no raising, so the tick turns off its own timer;
    // Label1Click enables it again.
    if (!isVisible() || Minimised()) {
        Timer1.SetEnabled(false);
        return;
    }
    // Changes the stacking order only; activating here would take the focus from the user's window
    // at every tick.
    raise();
}
