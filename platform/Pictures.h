#pragma once
// Files beside the program, found whatever the letter case.
//
// The windows spell the same folder and file in several ways ("/interface/"
// and "/Interface/", "MoonTexture.jpg" and "moontexture.jpg"); the disk has
// one spelling. Lookup goes down the path one name at a time and takes, at
// each level, the entry of that name or, when there is none, the first entry
// (in sorted order) whose name differs only in letter case. Backslashes are
// read as folder separators.
#include <QImage>
#include <QString>

// The existing file or folder that the path names, ignoring letter case;
// empty when there is none.
QString FindFileCaseInsensitive(const QString& path);

// Loads a picture file (JPEG, BMP, PNG, by its content) as a picture ready to
// draw on (32 bits per pixel). Throws EPictureFileError when no file matches
// or it cannot be read, EPictureFormatError when it is not a picture.
QImage LoadPictureFile(const QString& path);

// The same for the pictures of the program's skin (backgrounds, frame
// pieces, icons, menu rows), which many windows show and every window shows
// again each time it opens: a file is decoded once per program and every
// load of it shares that picture. QImage shares its pixels between copies
// until one is drawn on, which then gets pixels of its own, so a window that
// draws on its copy never changes what the others see. A failure is not
// kept (the next load tries the file again), nor is a picture whose file
// has changed since (its size or time). The kept pictures are limited to
// kSharedPicturesBytes, the least recently loaded given up first; the
// program's whole skin fits.
QImage LoadSharedPictureFile(const QString& path);
inline constexpr qsizetype kSharedPicturesBytes = qsizetype(64) << 20;
