#pragma once
// Skin pictures and icons drawn from the skin manifest (skin_manifest.txt).
#include <QImage>
#include <QString>
#include <vector>

struct SkinEntry {
    QString path;     // relative to the runtime folder, as the windows spell it
    int width = 0, height = 0;
    QString style;    // as listed at the top of skin_manifest.txt
    QString caption;  // drawn into the picture; may be empty
    // Small captions printed on the face beside the values a window draws
    // there: top-left corner in pixels and text.
    struct Label { int x = 0, y = 0; QString text; };
    std::vector<Label> labels;
    // Marks drawn on the face where the window has something to show or to
    // click: "well" (a recessed black box for a value the window draws),
    // "field" (a pale band for dark text), "button" (a raised button with
    // its caption), "glyph:<name>" (a small raised button with an icon
    // glyph).
    struct Mark { int x = 0, y = 0, width = 0, height = 0; QString kind, text; };
    std::vector<Mark> marks;
};

// Parses the manifest text; a malformed line gives an error text naming its
// line number in *error and an empty list. The fifth field holds labels
// "x,y,text" and marks "@x,y,w,h,kind[,text]", separated by ";".
std::vector<SkinEntry> ParseSkinManifest(const QString& text, QString* error);

// Names that collide once letter case is ignored (each pair as "a / b").
QStringList CaseCollisions(const std::vector<SkinEntry>& entries);

// Draws one skin picture in the program's dark style.
QImage DrawSkinPicture(const SkinEntry& e);

// The pixel size at which a bold caption fits a box of the given size (at
// most `largest`, at least 7): the text's width stays inside the box with a
// margin of 3 pixels each side.
int FittingCaptionPixelSize(const QString& text, int boxWidth, int boxHeight, int largest);

// Draws and writes every entry below runtimeDir; returns false with *error set.
bool WriteSkin(const std::vector<SkinEntry>& entries, const QString& runtimeDir, QString* error);

// The application icon at size x size (the Moon's crescent on a dark tile).
QImage DrawAppIcon(int size);
