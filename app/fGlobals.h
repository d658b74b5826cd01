#pragma once
// The globals unit: the program's shared globals and the helper routines that
// every window uses for its chrome (pictures, title drag, positions, opening
// and lists) and for drawing, number boxes and downloads.
//
// The helpers keep no state of their own; they work on the controls, canvas
// and settings key handed to them. Texts shown to the user are the program's
// own and fixed.
#include "Canvas.h"
#include "Controls.h"
#include "SkinForm.h"
#if __has_include("Download.h")
#include "Download.h"
#define ORB_HAS_DOWNLOAD 1
#endif
#if __has_include("Scramble.h")
#include "Scramble.h"
#endif
#include "fDates.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>

// ---- globals ----------------------------------------------------------------

// Folder of the program file, without a trailing separator; every picture,
// icon and data path is AppDir + a relative path beginning with "/".
extern QString AppDir;
// 96 / the screen's pixels per inch; fonts are sized round(points x DpiScale).
extern double DpiScale;
// Set when a window's background or frame picture failed to load; cleared
// only when the main window is created.
extern bool InterfaceMissing;
// Number of lines of the facts file (counted by the splash window).
extern int MoonFactCount;

// The program file's folder (for AppDir).
QString ProgramFolder();
// 96 / the screen's logical pixels per inch (for DpiScale).
double ScreenDpiScale();
// A font size in points for the screen: round(points x DpiScale), halves to even.
int ScaledFontSize(double points);
// Arial at ScaledFontSize(points), bold or not, in the colour given.
TFont ArialFont(double points, bool bold, const QColor& colour);

// The caption of the program's error boxes.
inline const QString kErrorCaption = QStringLiteral("Orbelline Pro Error");

// ---- pictures ---------------------------------------------------------------

// Loads the picture file, sizes Image to the picture and gives it a bitmap of
// that size holding the picture at (0,0), ready to draw on. The path is found
// whatever its letter case. Errors of the load reach the caller
// (EPictureFileError for a missing or unreadable file, EPictureFormatError
// for a damaged picture); Image is then unchanged. Skin pictures are read
// once per program and shared (LoadSharedPictureFile): drawing on Image's
// bitmap gives it pixels of its own.
void LoadJpegIntoImage(const QString& FileName, TImage* Image);
// Gives Image the skin picture as it is (shared, as above), errors as
// LoadJpegIntoImage.
void LoadSkinFile(const QString& FileName, TImage* Image);

// How a window reacts to a picture that cannot be loaded.
enum class TPictureRole {
    Background,  // background or frame piece: cleared, InterfaceMissing set
    Icon,        // icon or other picture: cleared, nothing else
};

// One guarded step of a window's picture loading: Load() reads one picture
// into Image. When the file cannot be opened or the picture is damaged,
// Image's picture is cleared and, for a background, InterfaceMissing is set;
// false is returned and the window goes on with its next picture. Any other
// error reaches the caller.
bool LoadPictureStep(TImage* Image, TPictureRole Role, const std::function<void()>& Load);
// The same step for a picture that is only shown (loaded unchanged).
bool LoadSkinPicture(TImage* Image, const QString& FileName, TPictureRole Role);
// The same step for a picture the window draws on (LoadJpegIntoImage).
bool LoadSkinBitmap(TImage* Image, const QString& FileName, TPictureRole Role);
// A picture of the skin kept as an image (a set of pictures a window shows
// in turn): null when the file cannot be opened or is damaged.
QImage LoadSkinImage(const QString& FileName);
// The step of the windows that report every picture failure: any error
// clears Image, shows the exception box and sets InterfaceMissing.
bool LoadPictureReporting(TImage* Image, const std::function<void()>& Load);

// Refusal to open: when InterfaceMissing is set, shows "Unable to open " +
// the window's caption + " screen due to missing/damaged files." in the
// error box, closes the window (which releases it) and returns true.
bool RefuseIfInterfaceMissing(TSkinForm* Window);

// Clears Image's picture (Image may be null), then shows "Exception: " + the
// exception's class name + CR LF + "Exception Message: " + its message with
// the caption "Orbelline Pro Error" and an OK button. Always returns true;
// the caller stores the result in InterfaceMissing.
bool ShowExceptionBox(TImage* Image, bool Missing, const std::exception& E);

// ---- window placement -------------------------------------------------------

// Where a window of the given geometry stands before it is held on the
// screen: the stored text ("left,top", first 25 characters), else centred
// on the main window. A stored part that is not a whole number counts as no
// stored position.
QPoint StoredFormPosition(const QString& Stored, const QRect& Window, const QRect& MainWindow);
// Where RestoreFormPosition puts it: StoredFormPosition held wholly inside
// ScreenArea, the part of its screen that windows may take (KeptOnScreen).
QPoint RestoredFormPosition(const QString& Stored, const QRect& Window, const QRect& MainWindow,
                            const QRect& ScreenArea);
// Where PlaceOverMainForm puts it: on the main window's top-left corner,
// then held wholly inside ScreenArea.
QPoint PlacedOverMainForm(const QRect& Window, const QRect& MainWindow, const QRect& ScreenArea);

// Moves Window to the main window's top-left corner, kept on the screen
// there (Services().ScreenArea).
void PlaceOverMainForm(TSkinForm* Window);
// Writes "Left,Top" under the window's Name in the settings key, when the key
// opens without being created; otherwise does nothing.
void SaveFormPosition(TSkinForm* Window);
// Places Window from its stored value (or centred on the main window),
// wholly on the screen there; does nothing when the settings key does not
// open.
void RestoreFormPosition(TSkinForm* Window);
// Makes Title the window's drag handle; the position is saved on release.
void BindTitle(TSkinForm* Window, TControlEvents& Title);

// True when Window is one of the program's live windows; that window is then
// brought to the front (a hidden or minimised one stays so). The pointer is
// only compared, never followed: a window that has been released (or a
// QPointer to it, which is then null) gives false.
bool IsFormOpen(const void* Window);

// Appends every feature type, in order, to the combo box (not cleared first).
// The list comes from the main window's hidden feature-type list; in the
// classic edition it holds data file names, and each is appended as its set
// name (the text before the first ".dat", FeatureSetName).
void CopyFeatureTypes(TComboBox* ComboBox, const QStringList& FeatureTypes);

// ---- lists ------------------------------------------------------------------

// The page step of a list scroll bar's OnScroll handler: only when a full page
// is shown, page up moves ScrollPos to ScrollPos - PageRows + 2 (not below 0)
// and page down to ScrollPos + PageRows - 2 (not above Grid.RowCount -
// PageRows); with the bar's own step of 1 a page moves PageRows - 1 entries.
void ScrollListPage(TScrollBar* Sender, TScrollCode ScrollCode, int& ScrollPos, int ShownRows, int PageRows,
                    const TStringGrid& Grid);
// The hand cursor while (X, Y) in window coordinates lies over the drawn rows
// of the list picture (strictly inside), else the default cursor.
void SetRowHoverCursor(TImage* Image, int X, int Y, TScrollBar* ScrollBar, int RowHeight, int ShownRows);
// Resets the list scroll bar (position 0, Max = Grid.RowCount - PageRows - 1
// or 0) and lays it along the picture's right edge.
void InitListScrollBar(TScrollBar* ScrollBar, const TStringGrid& Grid, TImage* Image, int PageRows);

// ---- drawing ----------------------------------------------------------------

// Fills Image with slanted lines of a colour gradient from the start colour
// (line 0) to the end colour (line H = the image's height); Angle in degrees,
// positive angles rise to the right.
void FillGradient(TImage* Image, double Angle, int StartRed, int StartGreen, int StartBlue, int EndRed,
                  int EndGreen, int EndBlue);
// Draws an angle (Mode 0: degrees, minutes, seconds) or hour value (Mode 1:
// h, m, s) as its parts; the sign 8 pixels left of X in a font 2 points
// smaller. SecondsX -1 leaves the seconds out. Other modes draw the sign only.
void DrawDmsText(TCanvas& Canvas, int X, int MinutesX, int SecondsX, int Y, const DmsTextRec& Value, int Mode);
// Draws Text at (X, Y) in the canvas font turned counter-clockwise by Angle
// degrees; the canvas font is not changed.
void TextOutRotated(TCanvas& Canvas, int Angle, int X, int Y, const QString& Text);

// ---- number boxes and texts -------------------------------------------------

// A text of the engine (UTF-8) as a window shows it.
inline QString QText(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Mode 0 keeps "0".."9", Backspace (8) and Return (13) and turns any other key
// into the null character (swallowed); mode 1 also keeps "." and "-"; any
// other mode leaves the key alone.
void FilterNumericKey(QChar& Key, std::uint8_t Mode);
// The value of a number box's text: one to three digits after trimming
// (the key filter lets only digits in, but a stored value may hold
// anything). False, with value untouched, for any other text.
bool NumberBoxValue(const QString& text, int& value);
// Text (cut to 25 characters) up to its first " Features", or all of it.
void StripFeaturesSuffix(const QString& Text, QString& Result);
// Text (cut to 6 characters) with "0"s in front up to Width characters;
// empty when Text is longer than Width. Result holds at most 6 characters.
void PadWithZeros(const QString& Text, int Width, QString& Result);
// Trims the box's text and pads it to at least two characters with "0"s
// (empty becomes "00"), writes it back; Result gets it (up to 3 characters).
void ZeroPadEdit(TEdit* Edit, QString& Result);
// A degrees box: above Maximum (or anything but digits) shows
// "Degrees must be between 0 and " + Maximum + "!" captioned "Orbelline Pro
// Warning: Invalid Latitude" (Maximum 90) or "... Invalid Longitude" (Maximum
// above 90, a longitude box), empties and focuses the box; otherwise pads it
// (three digits when Maximum is above 100).
void ValidateDegreesEdit(TEdit* Edit, int Maximum);
// Minutes 0..59 are padded; otherwise "Minutes must be between 0 and 59!",
// captioned "Orbelline Pro Warning: Invalid Minutes"; box emptied, focused.
void ValidateMinutesEdit(TEdit* Edit);
// As ValidateMinutesEdit with "Seconds must be between 0 and 59!" and
// "Orbelline Pro Warning: Invalid Seconds".
void ValidateSecondsEdit(TEdit* Edit);

// ---- download ---------------------------------------------------------------

// DownloadUrlToFile (Download.h) with a progress bar: the bar's position
// follows the bytes received (held within its range). The caller sets the
// bar's range.
#ifdef ORB_HAS_DOWNLOAD
bool DownloadUrlToFile(const QString& Url, const QString& FileName, TProgressBar* ProgressBar);
#endif
