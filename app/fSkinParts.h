#pragma once
// The parts every skinned window is built from: pictures of its skin, the
// clickable spots over them (close, minimise, buttons drawn in the skin),
// its captions, and the four pieces of its frame loaded from the skin.
//
//   imgTop = SkinPicture(this, 0, 0, 564, 70);
//   icoExit = SkinButton(this, 520, 10, 21, 21, QString(), [this] { Close(); });
//   lblExit = SkinHotSpot(this, 758, 14, 21, 21, QStringLiteral("Close this window"), [this] { Close(); });
//   // in FormCreate: interface/APTop.jpg, APBottom.jpg, APLeft.jpg, APRight.jpg
//   LoadSkinFrame({imgTop, imgBottom, imgLeft, imgRight}, QStringLiteral("AP"));
#include "Controls.h"
#include "SkinForm.h"

#include <QString>

#include <functional>

// A picture of the window's skin at (x, y), w x h, showing the given cursor
// (the arrow by default, so frame pieces never take a control's cursor).
TImage* SkinPicture(TSkinForm* window, int x, int y, int w, int h, int cursor = crArrow);

// A picture the user clicks: the hand cursor, the hint when there is one,
// and onClick on a left click.
TImage* SkinButton(TSkinForm* window, int x, int y, int w, int h, const QString& hint,
                   std::function<void()> onClick);

// A clear spot over a part of the skin: the hand cursor, the hint when
// there is one, and onClick (when given) on a left click.
TLabel* SkinHotSpot(TSkinForm* window, int x, int y, int w, int h, const QString& hint,
                    std::function<void()> onClick = {});

// The window's title: a clear spot at (x, y), w x h, that drags the window
// (its place is kept when the drag ends).
TLabel* SkinTitle(TSkinForm* window, int x, int y, int w, int h);

// A caption sized to its text, with its top-left corner at (x, y).
TLabel* SkinCaption(TSkinForm* window, const QString& text, int x, int y, const TFont& font);

// Gives a part the name tests and the click-through find it by.
template <class Part>
Part* Named(Part* part, const char* name) {
    part->setObjectName(QString::fromLatin1(name));
    return part;
}

// The four pieces of a window's frame.
struct SkinFrameRec {
    TImage* Top = nullptr;
    TImage* Bottom = nullptr;
    TImage* Left = nullptr;
    TImage* Right = nullptr;
};

// How a window reacts when a piece of its frame cannot be loaded.
enum class TFrameFailure {
    Missing,  // the piece is cleared and InterfaceMissing set (LoadSkinPicture)
    Reported, // the exception box is shown as well (LoadPictureReporting)
};

// Loads the frame from the skin's interface folder: prefix + "Top.jpg",
// "Bottom.jpg", "Left.jpg" and "Right.jpg", in that order.
void LoadSkinFrame(const SkinFrameRec& frame, const QString& prefix, TFrameFailure failure = TFrameFailure::Missing);
