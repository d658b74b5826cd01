/*
 * Gives the windows shared helpers for loading pictures, keeping their positions, scrolling lists,
 * drawing and checking number boxes. LoadSkinPicture and LoadSkinBitmap run through
 * LoadPictureStep, which turns a picture error into a cleared image and a false result. A failed
 * background or a failure reported in a box sets the global InterfaceMissing, and
 * RefuseIfInterfaceMissing closes a window because of it. Positions are stored as "left,top" text
 * under the window's name and come back through StoredFormPosition and KeptOnScreen. Font sizes
 * are multiplied by DpiScale, so it has to be set before fonts are made.
 */
#include "fGlobals.h"

#include "Guard.h"
#include "Pictures.h"
#include "Services.h"
#include "SettingsStore.h"
#include "fConfigData.h"
#include "fEdition.h"
#include "fFeatureFiles.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>
#include <numbers>

QString AppDir;
double DpiScale = 1.0;
bool InterfaceMissing = false;
int MoonFactCount = 0;

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

// Gives the factor that undoes a screen's larger point size: 120 pixels per inch gives 0.8, so
// ScaledFontSize turns 10 points into 8. A resolution of zero or less counts as unscaled.
double ScreenDpiScale() {
    const double ppi = Services().ScreenPixelsPerInch();
    return ppi > 0 ? 96.0 / ppi : 1.0;
}

// Under the default rounding mode halves go to the even number, so 2.5 becomes 2.
int ScaledFontSize(double points) { return int(std::nearbyint(points * DpiScale)); }

TFont ArialFont(double points, bool bold, const QColor& colour) {
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = ScaledFontSize(points);
    f.Bold = bold;
    f.Color = colour;
    return f;
}

// ---- pictures ---------------------------------------------------------------

void LoadJpegIntoImage(const QString& FileName, TImage* Image) {
    const QImage picture = LoadSharedPictureFile(FileName);
    // An opaque picture is its own bitmap, shared with every window that
    // shows it until this one draws on it; one with transparent parts is
    // laid on black.
    QImage bitmap = picture;
    if (picture.hasAlphaChannel()) {
        bitmap = QImage(picture.size(), QImage::Format_RGB32);
        bitmap.fill(Qt::black);
        QPainter p(&bitmap);
        p.drawImage(0, 0, picture);
    }
    // The control takes the picture's size here, which LoadSkinFile does not ask for.
    Image->resize(picture.size());
    Image->SetPicture(bitmap);
}

void LoadSkinFile(const QString& FileName, TImage* Image) { Image->SetPicture(LoadSharedPictureFile(FileName)); }

// Runs Load and catches the two picture errors; any other exception goes on to the caller. Both
// handlers are empty so that they meet in the one failure path below. Image may be null, and a
// failed picture marks the interface as missing just in the Background role.
bool LoadPictureStep(TImage* Image, TPictureRole Role, const std::function<void()>& Load) {
    try {
        Load();
        return true;
    } catch (const EPictureFileError&) {
    } catch (const EPictureFormatError&) {
    }
    if (Image) Image->ClearPicture();
    if (Role == TPictureRole::Background) InterfaceMissing = true;
    return false;
}

bool LoadSkinPicture(TImage* Image, const QString& FileName, TPictureRole Role) {
    return LoadPictureStep(Image, Role, [&] { LoadSkinFile(FileName, Image); });
}

bool LoadSkinBitmap(TImage* Image, const QString& FileName, TPictureRole Role) {
    return LoadPictureStep(Image, Role, [&] { LoadJpegIntoImage(FileName, Image); });
}

// Gives a null image on failure and leaves InterfaceMissing alone, so callers test isNull() before
// drawing.
QImage LoadSkinImage(const QString& FileName) {
    try {
        return LoadSharedPictureFile(FileName);
    } catch (const EPictureFileError&) {
        return QImage();
    } catch (const EPictureFormatError&) {
        return QImage();
    }
}

// Unlike LoadPictureStep this catches any std::exception, tells the user, and sets
// InterfaceMissing whatever the picture was for.
bool LoadPictureReporting(TImage* Image, const std::function<void()>& Load) {
    try {
        Load();
        return true;
    } catch (const std::exception& e) {
        InterfaceMissing = ShowExceptionBox(Image, InterfaceMissing, e);
    }
    return false;
}

// A true result means the window has been told to close, so the caller should stop setting it up.
// The flag is not cleared here, and further windows that ask are refused too.
bool RefuseIfInterfaceMissing(TSkinForm* Window) {
    if (!InterfaceMissing) return false;
    ShowMessageBox(QStringLiteral("Unable to open ") + Window->Caption() +
                       QStringLiteral(" screen due to missing/damaged files."),
                   kErrorCaption, mbOK, TMsgIcon::Error);
    Window->Close();
    return true;
}

bool ShowExceptionBox(TImage* Image, bool Missing, const std::exception& E) {
    (void)Missing;  // the result is true whatever it was
    if (Image) Image->ClearPicture();
    ShowMessageBox(QStringLiteral("Exception: ") + ExceptionClassName(E) + QStringLiteral("\r\n") +
                       QStringLiteral("Exception Message: ") + ExceptionMessage(E),
                   kErrorCaption, mbOK, TMsgIcon::Error);
    return true;
}

// ---- window placement -------------------------------------------------------

namespace {

bool WholeNumber(const QString& text, int& value) {
    bool ok = false;
    value = text.trimmed().toInt(&ok, 10);
    return ok;
}

QRect MainWindowRect(const TSkinForm* window) {
    const TSkinForm* main = MainForm();
    // Without a main window the window stands in for it, and centring it on itself leaves it where
    // it is.
    return main ? main->geometry() : window->geometry();
}

}  // namespace

// Takes "120,80" as left 120 and top 80. Both numbers must be whole: an empty text, "120," or
// "120,x" drops the stored place altogether and centres the window over the main one.
QPoint StoredFormPosition(const QString& Stored, const QRect& Window, const QRect& MainWindow) {
    const QString text = Stored.left(25);
    const int comma = text.indexOf(QLatin1Char(','));
    int left = 0;
    int top = 0;
    const bool stored = comma >= 0 && comma != text.size() - 1 && WholeNumber(text.left(comma), left) &&
                        WholeNumber(text.mid(comma + 1), top);
    if (stored) return {left, top};
    // Integer division truncates toward zero.
    return {MainWindow.left() + (MainWindow.width() - Window.width()) / 2,
            MainWindow.top() + (MainWindow.height() - Window.height()) / 2};
}

QPoint RestoredFormPosition(const QString& Stored, const QRect& Window, const QRect& MainWindow,
                            const QRect& ScreenArea) {
    return KeptOnScreen(StoredFormPosition(Stored, Window, MainWindow), Window.size(), ScreenArea);
}

QPoint PlacedOverMainForm(const QRect& Window, const QRect& MainWindow, const QRect& ScreenArea) {
    return KeptOnScreen(MainWindow.topLeft(), Window.size(), ScreenArea);
}

void PlaceOverMainForm(TSkinForm* Window) {
    const QRect main = MainWindowRect(Window);
    // The screen is looked up by the main window's corner, the place the window is going to, and
    // not by where it is now.
    Window->move(PlacedOverMainForm(Window->geometry(), main, ScreenAreaFor(main.topLeft(), Window->size())));
}

// Writes the "left,top" form that StoredFormPosition reads. If the key does not open, nothing is
// saved or reported; a write that fails is reported.
void SaveFormPosition(TSkinForm* Window) {
    SettingsKey key;
    if (key.OpenKey(SettingsKeyName, false) &&
        !key.WriteString(Window->Name(), QString::number(Window->Left()) + QLatin1Char(',') +
                                             QString::number(Window->Top())))
        ReportUnsavedSettings(key.Store(), QStringLiteral("The window's new position"));
    key.CloseKey();
}

void RestoreFormPosition(TSkinForm* Window) {
    SettingsKey key;
    if (!key.OpenKey(SettingsKeyName, false)) return;
    const QString stored = key.ReadString(Window->Name());
    key.CloseKey();
    const QPoint at = StoredFormPosition(stored, Window->geometry(), MainWindowRect(Window));
    // The screen area is looked up for the stored point, not for the window's present place, so
    // the position is held to the screen it belongs to.
    Window->move(KeptOnScreen(at, Window->size(), ScreenAreaFor(at, Window->size())));
}

void BindTitle(TSkinForm* Window, TControlEvents& Title) {
    // The callback keeps the bare Window pointer, so the window has to live as long as Title can
    // call it.
    Window->BindTitleDrag(Title, [Window] { SaveFormPosition(Window); });
}

// Compares addresses without dereferencing Window, so null gives false. The address must be that
// of the TSkinForm part of the window. A match also brings the window to the front, so this is
// more than a query.
bool IsFormOpen(const void* Window) {
    for (TSkinForm* f : OpenForms()) {
        if (static_cast<const void*>(f) == Window) {
            f->BringToFront();
            return true;
        }
    }
    return false;
}

void CopyFeatureTypes(TComboBox* ComboBox, const QStringList& FeatureTypes) {
    // The classic edition's list holds data file names; a window shows the
    // set names.
    const bool files = ClassicEdition();
    // Items are added without clearing the box here, so a second call adds the types again.
    for (const QString& t : FeatureTypes) ComboBox->AddItem(files ? FeatureSetName(t) : t);
}

// ---- lists ------------------------------------------------------------------

void ScrollListPage(TScrollBar* Sender, TScrollCode ScrollCode, int& ScrollPos, int ShownRows, int PageRows,
                    const TStringGrid& Grid) {
    (void)Sender;  // the bar limits the result to 0..Max itself
    // A list that does not fill its page has nowhere to scroll, so ScrollPos is left as it came.
    if (ShownRows != PageRows) return;
    if (ScrollCode == scPageUp) {
        // With 20 rows to a page, a ScrollPos of 50 becomes 32 here and 68 for a page down. In a
        // list of 100 rows the page down stops at 80.
        ScrollPos = std::max(ScrollPos - PageRows + 2, 0);
    } else if (ScrollCode == scPageDown) {
        ScrollPos = std::min(ScrollPos + PageRows - 2, Grid.RowCount() - PageRows);
    }
}

// X and Y are in the same coordinates as the controls' Left and Top. Height is measured from the
// scroll bar's top, which InitListScrollBar sets level with the image, and reaches just over the
// rows shown, so empty space below a short list keeps the default cursor.
void SetRowHoverCursor(TImage* Image, int X, int Y, TScrollBar* ScrollBar, int RowHeight, int ShownRows) {
    const bool overRows = Image->Left() < X && X < Image->Left() + Image->Width() - 1 && ScrollBar->Top() < Y &&
                          Y < ScrollBar->Top() + RowHeight * ShownRows;
    SetScreenCursor(overRows ? crHandPoint : crDefault);
}

void InitListScrollBar(TScrollBar* ScrollBar, const TStringGrid& Grid, TImage* Image, int PageRows) {
    // The position goes back to 0 before the maximum changes, so an old position cannot lie beyond
    // a smaller new one.
    ScrollBar->SetPosition(0);
    const int max = Grid.RowCount() - PageRows - 1;
    // With 20 rows to a page, 100 rows give a maximum of 79, 22 rows give 1, and 21 or fewer give
    // 0.
    ScrollBar->SetMax(max >= 1 ? max : 0);
    ScrollBar->SetBounds(Image->Left() + Image->Width() - ScrollBar->Width() + 3, Image->Top(),
                         ScrollBar->Width(), Image->Height() - 1);
}

// ---- drawing ----------------------------------------------------------------

void FillGradient(TImage* Image, double Angle, int StartRed, int StartGreen, int StartBlue, int EndRed,
                  int EndGreen, int EndBlue) {
    const int h = Image->Height();
    if (h <= 0) return;  // no lines to spread the colours over
    // The distance the lines climb across the picture's width: 30 degrees and a height of 300 give
    // about 173, and so 473 lines.
    const double o = std::tan(Angle * std::numbers::pi / 180.0) * h;
    const double redStep = double(StartRed - EndRed) / h;
    const double greenStep = double(StartGreen - EndGreen) / h;
    const double blueStep = double(StartBlue - EndBlue) / h;
    const double lines = std::nearbyint(h + o);
    // Written as a negated test so that NaN leaves here too. A steep negative angle also ends
    // here: -60 degrees at height 300 gives about -220 lines.
    if (!(lines >= 0)) return;
    // Near 90 degrees O grows without bound. Held to 100000 pixels (far
    // beyond any picture) the lines still run off the picture, the end
    // points stay whole numbers in range and the line count stays sane.
    constexpr double maxSlantPixels = 1.0e5;
    const int n = int(std::min(lines, maxSlantPixels));
    const int rise = int(std::nearbyint(std::clamp(o, -maxSlantPixels, maxSlantPixels)));
    // Line i runs from (0, i) to (width, i - rise). The lines are parallel
    // and one pixel apart, so each pixel belongs to exactly one of them:
    // the one with i = y + rise * x / width (rounded). Setting the pixels
    // of that line directly leaves no seams where a line rasteriser would
    // step two neighbouring lines differently.
    const int width = Image->Width();
    QImage* const target = Image->Canvas().Image();  // made at the image's size when it has none
    // The loops below index the bitmap by the control's width and height, so a smaller bitmap is
    // refused before any pixel is set.
    if (!target || target->width() < width || target->height() < h) return;
    QImage& picture = *target;
    std::vector<QRgb> colours(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // The mask keeps the low eight bits, so a value outside 0..255 wraps round instead of
        // being clamped.
        const int r = (StartRed - int(std::nearbyint(i * redStep))) & 0xFF;
        const int g = (StartGreen - int(std::nearbyint(i * greenStep))) & 0xFF;
        const int b = (StartBlue - int(std::nearbyint(i * blueStep))) & 0xFF;
        colours[std::size_t(i)] = qRgb(r, g, b);
    }
    for (int x = 0; x < width; ++x) {
        const int shift = int(std::nearbyint(double(rise) * x / width));
        for (int y = 0; y < h; ++y) {
            const int i = y + shift;
            // Pixels that no line crosses keep what the bitmap held before.
            if (i < 0 || i > n) continue;
            picture.setPixel(x, y, colours[std::size_t(i)]);
        }
    }
    Image->update();
}

// Mode 0 writes degrees, minutes and seconds of arc, mode 1 hours, minutes and seconds; any other
// mode draws just the sign. A negative SecondsX leaves the seconds out. Each font size change is
// undone after its text, so the canvas keeps the caller's size.
void DrawDmsText(TCanvas& Canvas, int X, int MinutesX, int SecondsX, int Y, const DmsTextRec& Value, int Mode) {
    const QString sign = QString::fromUtf8(Value.Sign.c_str());
    const QString degrees = QString::fromUtf8(Value.Degrees.c_str());
    const QString minutes = QString::fromUtf8(Value.Minutes.c_str());
    const QString seconds = QString::fromUtf8(Value.Seconds.c_str());

    Canvas.Font.Size -= 2;
    Canvas.TextOut(X - 8, Y, sign);
    Canvas.Font.Size += 2;

    if (Mode == 0) {
        // A third digit starts further left, which keeps the last digits of two and three digit
        // degrees roughly in line.
        if (degrees.size() == 3) X -= 7;
        Canvas.TextOut(X, Y, degrees);
        // Measured before the font grows for the degree sign, so the sign starts right where the
        // digits end.
        const int degreesWidth = Canvas.TextWidth(degrees);
        Canvas.Font.Size += 1;
        Canvas.TextOut(X + degreesWidth, Y, QStringLiteral("\u00B0"));
        Canvas.Font.Size -= 1;
        Canvas.TextOut(MinutesX, Y, minutes + QStringLiteral(" '"));
        if (SecondsX >= 0) Canvas.TextOut(SecondsX, Y, seconds + QStringLiteral(" \""));
    } else if (Mode == 1) {
        Canvas.TextOut(X, Y, degrees + QLatin1Char('h'));
        Canvas.TextOut(MinutesX, Y, minutes + QLatin1Char('m'));
        if (SecondsX >= 0) Canvas.TextOut(SecondsX, Y, seconds + QLatin1Char('s'));
    }
}

void TextOutRotated(TCanvas& Canvas, int Angle, int X, int Y, const QString& Text) {
    Canvas.TextOutAngle(Angle, X, Y, Text);
}

// ---- number boxes and texts -------------------------------------------------

void FilterNumericKey(QChar& Key, std::uint8_t Mode) {
    if (Mode > 1) return;
    const char16_t k = Key.unicode();
    const bool digit = k >= u'0' && k <= u'9';
    const bool control = k == 8 || k == 13;
    const bool extra = Mode == 1 && (k == u'.' || k == u'-');
    if (!digit && !control && !extra) Key = QChar();
}

// "Crater Features" becomes "Crater", and a text without the word comes back cut to 25 characters.
// The copy is taken first, so Text and Result may be the same string.
void StripFeaturesSuffix(const QString& Text, QString& Result) {
    const QString text = Text.left(25);
    const int at = text.indexOf(QStringLiteral(" Features"), 0, Qt::CaseSensitive);
    Result = (at >= 0 ? text.left(at) : text).left(25);
}

// Takes one to three digits with spaces around them allowed; signs are refused. On false, value is
// left untouched.
bool NumberBoxValue(const QString& text, int& value) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 3) return false;
    for (QChar ch : t)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    value = t.toInt();
    return true;
}

// Text "7" with Width 3 gives "007". A text longer than Width gives an empty Result and is not
// shortened. Width should be at most 6, because both the text and the result are held to six
// characters.
void PadWithZeros(const QString& Text, int Width, QString& Result) {
    const QString text = Text.left(6);
    if (text.size() > Width) {
        Result.clear();
        return;
    }
    Result = (QString(Width - text.size(), QLatin1Char('0')) + text).left(6);
}

// Rewrites the box itself as well as Result: an empty box becomes "00", "5" becomes "05", and two
// or more digits stay as they are. Result takes at most three characters.
void ZeroPadEdit(TEdit* Edit, QString& Result) {
    QString text = Edit->Text().trimmed();
    if (text.isEmpty()) text = QStringLiteral("0");
    if (text.size() < 2) text.prepend(QLatin1Char('0'));
    Edit->SetText(text);
    Result = text.left(3);
}

namespace {

// The box's whole number, when it holds only digits (spaces around them
// aside): a sign or any other character makes it no number, so "+9" is
// never padded into "0+9".
bool BoxValue(const TEdit* Edit, int& value) {
    const QString t = Edit->Text().trimmed();
    // Nine digits are the most that fit an int whatever their values, so toInt cannot overflow.
    if (t.isEmpty() || t.size() > 9) return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    value = t.toInt();
    return true;
}

void RejectBox(TEdit* Edit, const QString& message, const QString& caption) {
    ShowMessageBox(message, caption, mbOK, TMsgIcon::Warning);
    // The box is emptied and focused after the message, so the user comes back to it ready to type
    // again.
    Edit->SetText(QString());
    Edit->SetFocus();
}

// A box of minutes or seconds (`unit`): 0..59, zero-padded, else refused.
void ValidateSixtiethsEdit(TEdit* Edit, const QString& unit) {
    int value = 0;
    // An empty box fails BoxValue and is refused, so the padding to "00" in ZeroPadEdit is not
    // reached from here. "8" becomes "08", while "60" is refused.
    if (BoxValue(Edit, value) && value < 60) {
        QString padded;
        ZeroPadEdit(Edit, padded);
        return;
    }
    RejectBox(Edit, unit + QStringLiteral(" must be between 0 and 59!"),
              QStringLiteral("Orbelline Pro Warning: Invalid ") + unit);
}

}  // namespace

void ValidateDegreesEdit(TEdit* Edit, int Maximum) {
    int value = 0;
    // BoxValue has to come first, since value stays 0 when the text is no number and would pass
    // the range test.
    if (!BoxValue(Edit, value) || value > Maximum) {
        // A box of up to 180 degrees holds a longitude, one of up to 90 a latitude.
        RejectBox(Edit, QStringLiteral("Degrees must be between 0 and ") + QString::number(Maximum) + QLatin1Char('!'),
                  Maximum > 90 ? QStringLiteral("Orbelline Pro Warning: Invalid Longitude")
                               : QStringLiteral("Orbelline Pro Warning: Invalid Latitude"));
        return;
    }
    QString padded;
    ZeroPadEdit(Edit, padded);
    // ZeroPadEdit pads to two digits, and longitudes need a third: with a Maximum of 180, "7"
    // becomes "07" and then "007". With 90 it stays "07".
    if (Maximum > 100 && Edit->Text().size() < 3) Edit->SetText(QLatin1Char('0') + Edit->Text());
}

void ValidateMinutesEdit(TEdit* Edit) { ValidateSixtiethsEdit(Edit, QStringLiteral("Minutes")); }

void ValidateSecondsEdit(TEdit* Edit) { ValidateSixtiethsEdit(Edit, QStringLiteral("Seconds")); }

// ---- download ---------------------------------------------------------------

#ifdef ORB_HAS_DOWNLOAD
bool DownloadUrlToFile(const QString& Url, const QString& FileName, TProgressBar* ProgressBar) {
    DownloadProgress progress;
    if (ProgressBar) {
        progress = [ProgressBar](std::int64_t bytes) {
            // Byte counts are held to the bar's range, which also keeps the cast to int within
            // bounds. The bar moves forward or stays, so a lower count does not pull it back.
            const std::int64_t held = std::clamp<std::int64_t>(bytes, ProgressBar->Min(), ProgressBar->Max());
            if (held > ProgressBar->Position()) ProgressBar->SetPosition(int(held));
        };
    }
    // The DownloadProgress argument picks the other overload, so this is not a call to itself.
    // Without a bar the callback is empty.
    return DownloadUrlToFile(Url, FileName, progress);
}
#endif
