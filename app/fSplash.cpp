#include "fSplash.h"

#include "fFactino.h"
#include "fGlobals.h"

#include <QCoreApplication>
#include <QRegion>


TSplash::TSplash() : TSkinForm(QStringLiteral("Splash"), 400, 400) {
    SetCaption(QStringLiteral("Orbelline Pro"));
    imgSplash = new TImage(this);
    imgSplash->SetBounds(0, 0, 400, 400);
    LoadSkinPicture(imgSplash, AppDir + QStringLiteral("/interface/forms/Splash/Image1.png"), TPictureRole::Icon);
}

void TSplash::FormCreate() {
    // The window is the ellipse inside (1,1)-(width-1,height-1): a circle.
    const int w = imgSplash->Width(), h = imgSplash->Height();
    setMask(QRegion(1, 1, w - 2, h - 2, QRegion::Ellipse));
}

void TSplash::FormShow() {
    const QSize screen = Services().ScreenSize();
    SetBounds((screen.width() - Width()) / 2, (screen.height() - Height()) / 2, Width(), Height());
    // The facts are counted under the program's folder, whatever the current
    // folder is.
    MoonFactCount = static_cast<int>(ReadFactLines(FactsFilePath(AppDir)).size());
}

void TSplash::FormActivate() {
    repaint();
}
