/*
 * Reads scrambled Moon facts from a text file and shows one at a time in a box sized to its text.
 * The free functions do the file reading, random draw, index stepping and box geometry without
 * touching a window. Showing and stepping share one path: the text is descrambled into factText_,
 * CurrentIndex is set, and Fit calls Paint, which measures, draws and stores layout_ before Fit
 * places the window from it. The member MoonFactCount has to be set from outside first, because
 * the index is held to a range derived from it.
 */
#include "fFactino.h"

#include "Pictures.h"
#include "Scramble.h"
#include "fEdition.h"
#include "fGlobals.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextStream>

#include <algorithm>
#include <cmath>

// ---- Model -------------------------------------------------------------------

QString FactsFilePath(const QString& appDir) {
    return FindFileCaseInsensitive(appDir + QStringLiteral("/Data/MoonFacts.rec"));
}

QStringList ReadFactLines(const QString& path) {
    QStringList lines;
    if (path.isEmpty()) return lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return lines;
    const QByteArray all = f.readAll();
    // Splitting empty data would still give one empty piece, so an empty file has to leave here to
    // count as no lines. Blank lines further on are kept, which makes list indexes match line
    // positions in the file.
    if (all.isEmpty()) return lines;
    for (QByteArray line : all.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        lines << QString::fromUtf8(line);
    }
    // A final line end closes the last line; it does not start another one.
    if (all.endsWith('\n')) lines.removeLast();
    return lines;
}

int PickRandomFact(const QStringList& lines, const std::function<double()>& random) {
    const int count = static_cast<int>(lines.size());
    auto usable = [&](int n) { return n >= 0 && n < count && !lines[n].trimmed().isEmpty(); };
    bool any = false;
    // Looking for a usable line first means the draws below are not spent on a list that has none.
    for (int i = 0; i < count && !any; ++i) any = usable(i);
    if (!any) return -1;
    int n = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        n = static_cast<int>(std::nearbyint(random() * count));
        if (usable(n)) return n;
    }
    // Very unlikely: take the next fact from the last draw on.
    for (int i = 0; i < count; ++i)
        if (usable((n + i) % count)) return (n + i) % count;
    return -1;
}

// With count 10 the range is 0 to 8: stepping back from 0 gives 8, and stepping on from 8 gives 0.
// The final max covers counts below 2, where count - 2 is negative or zero, so that the result is
// 0.
int StepFactIndex(int index, int delta, int count) {
    int i = index + delta;
    if (i < 0) i = count - 2;
    if (i > count - 2) i = 0;
    return std::max(i, 0);
}

FactBoxLayout LayoutFactBox(int textWidth, int labelTop, int labelHeight, QSize atLeast) {
    FactBoxLayout l;
    l.Width = 700;
    // The 60 pixels are the label's left margin of 30 taken on both sides, so 640 pixels of text
    // meet the full 700. The least width, 251, still holds the three buttons: they then run from
    // 10 to 241.
    if (textWidth < 640) l.Width = std::max(textWidth + 60, 251);
    l.Height = labelHeight + 140;
    // The minimum is applied before the places below are derived, so buttons and panel follow the
    // final size. A default QSize is -1 by -1 and changes nothing. A 300 pixel text with a 20
    // pixel label gives a 360 by 160 box, with the buttons at top 115 and lefts 64, 142 and 220.
    l.Width = std::max(l.Width, atLeast.width());
    l.Height = std::max(l.Height, atLeast.height());
    l.ButtonTop = l.Height - 45;
    l.OkLeft = (l.Width - 75) / 2;
    l.PrevLeft = l.OkLeft - 78;
    l.NextLeft = l.OkLeft + 78;
    l.PanelRight = l.Width - 25;
    l.PanelBottom = labelTop + (l.Height - 140) + 5;
    return l;
}

// ---- Window ------------------------------------------------------------------

namespace {

constexpr int kLabelLeft = 30, kLabelTop = 72, kLabelWidth = 640;

TFont FactFont() {
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = ScaledFontSize(10);
    f.Color = QColor(0, 0, 128);
    return f;
}

}  // namespace

TFactino::TFactino() : TSkinForm(QStringLiteral("Factino"), 700, 300) {
    SetCaption(QStringLiteral("Did You Know..."));
    Image1 = new TImage(this);
    Image1->SetBounds(0, 0, 700, 300);
    imgPrev = new TImage(this);
    imgOK = new TImage(this);
    imgNext = new TImage(this);
    for (TImage* b : {imgPrev, imgOK, imgNext}) {
        b->SetBounds(0, 0, 75, 25);
        b->SetCursor(crHandPoint);
    }
    const QString skin = AppDir + QStringLiteral("/interface/forms/Factino/");
    // The Icon role means a button picture that fails to load leaves that button empty without
    // setting InterfaceMissing.
    LoadSkinPicture(imgPrev, skin + QStringLiteral("imgPrev.png"), TPictureRole::Icon);
    LoadSkinPicture(imgOK, skin + QStringLiteral("imgOK.png"), TPictureRole::Icon);
    LoadSkinPicture(imgNext, skin + QStringLiteral("imgNext.png"), TPictureRole::Icon);
    icon_ = LoadSkinImage(skin + QStringLiteral("imgIcon.png"));
    imgPrev->OnClick = [this] { StepBy(-1); };
    imgNext->OnClick = [this] { StepBy(+1); };
    // The classic edition's box has its OK button only.
    if (ClassicEdition()) {
        imgPrev->SetVisible(false);
        imgNext->SetVisible(false);
    }
    imgOK->OnClick = [this] { Close(); };
    SetKeyPreview(true);
    OnKeyDown = [this](int& key, TShiftState) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            key = 0;
            Close();
        }
    };
}

void TFactino::FormCreate() {
    SetClientSize(700, 300);
}

QString TFactino::DecodeFactino(const QString& scrambled) { return DescrambleText(scrambled, 32); }

// The fact is drawn onto the face as a label 640 pixels wide at (30,72)
// whose text wraps at word ends.
void TFactino::SetFactText(const QString& text) { factText_ = text; }

// Measures the text, resizes the window, redraws the whole face and moves the buttons. The
// one-line width decides the box's width, while the wrapped height at 640 pixels decides its
// height.
void TFactino::Paint() {
    const TFont font = FactFont();
    const QFontMetrics fm(font.ToQFont());
    const int oneLine = fm.horizontalAdvance(factText_);
    const QRect wrapped = fm.boundingRect(QRect(0, 0, kLabelWidth, 100000), Qt::TextWordWrap, factText_);
    const int labelHeight = std::max(wrapped.height(), fm.height());
    // Stepping keeps the box's size (it only grows for a longer fact), so
    // the box does not jump under the mouse with every Previous and Next.
    const QSize atLeast = stepping_ ? QSize(layout_.Width, layout_.Height) : QSize();
    const FactBoxLayout l = LayoutFactBox(oneLine, kLabelTop, labelHeight, atLeast);
    SetClientSize(l.Width, l.Height);

    // Background: grey gradient slanted by 30 degrees, darkened towards the
    // edges in twelve steps, then the white text panel.
    Image1->SetBounds(0, 0, l.Width, l.Height);
    // The fresh bitmap has to exist at the new size before the gradient is filled in and the
    // painter opens on it.
    Image1->NewBitmap(l.Width, l.Height);
    FillGradient(Image1, 30, 225, 225, 225, 128, 128, 128);
    {
        QPainter p(&Image1->PictureRef());
        for (int i = 0; i < 12; ++i) {
            // Each pass draws a one pixel frame, working outwards: the first lies 11 pixels in
            // with alpha 10, the last on the very edge with alpha 43.
            const int depth = 12 - i;
            const int strength = 3 * i + 10;
            p.setPen(QColor(0, 0, 0, std::min(255, strength)));
            p.setBrush(Qt::NoBrush);
            p.drawRect(depth - 1, depth - 1, l.Width - 2 * depth + 1, l.Height - 2 * depth + 1);
        }
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // The outline adds one pixel to the width and height given, so the panel's last column is
        // PanelRight - 1 and its last row PanelBottom - 1.
        p.drawRect(25, 25, l.PanelRight - 25 - 1, l.PanelBottom - 25 - 1);
        if (!icon_.isNull()) p.drawImage(30, 30, icon_);
        TFont heading;
        heading.Size = ScaledFontSize(15);
        heading.Bold = true;
        p.setFont(heading.ToQFont());
        p.setPen(Qt::black);
        p.drawText(QRect(70, 30, l.Width - 100, 34), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Did You Know..."));
        p.setFont(font.ToQFont());
        p.setPen(font.Color);
        p.drawText(QRect(kLabelLeft, kLabelTop, kLabelWidth, labelHeight), Qt::TextWordWrap, factText_);
    }
    Image1->update();
    imgOK->SetBounds(l.OkLeft, l.ButtonTop, 75, 25);
    imgPrev->SetBounds(l.PrevLeft, l.ButtonTop, 75, 25);
    imgNext->SetBounds(l.NextLeft, l.ButtonTop, 75, 25);
    // Kept for Fit, which places the window by it, and for the next step, which takes it as the
    // least size.
    layout_ = l;
}

// Paint comes first because the placing below needs the new layout_. The box is centred over the
// main window, or on the screen when there is none.
void TFactino::Fit(bool keepOnScreen) {
    Paint();
    const QSize screen = Services().ScreenSize();
    int left = 0, top = 0;
    if (TSkinForm* m = MainForm()) {
        left = m->Left() + (m->Width() - layout_.Width) / 2;
        top = m->Top() + (m->Height() - layout_.Height) / 2;
    } else {
        left = (screen.width() - layout_.Width) / 2;
        top = (screen.height() - layout_.Height) / 2;
    }
    // The lowest 32 pixels of the screen stay free: on a screen 768 high, a box 300 high wanted at
    // top 500 is moved up to 436. The check against the top edge comes after this one, so with
    // keepOnScreen a box too tall for the room starts at 0.
    if (top + layout_.Height > screen.height() - 32) top = screen.height() - 32 - layout_.Height;
    if (keepOnScreen && top < 0) top = 0;
    SetBounds(left, top, layout_.Width, layout_.Height);
}

void TFactino::FormShow() { Fit(true); }

void TFactino::Display(const QString& scrambled, int index) {
    SetFactText(DecodeFactino(scrambled));
    // A delta of 0 just brings the index into range, and a MoonFactCount of 0 makes it 0. The text
    // comes from the argument and not from this index.
    CurrentIndex = StepFactIndex(index, 0, MoonFactCount);
    Fit(true);
    ShowModal();
}

void TFactino::DisplayModeless(const QString& scrambled, int index) {
    SetFactText(DecodeFactino(scrambled));
    CurrentIndex = StepFactIndex(index, 0, MoonFactCount);
    Fit(true);
    Show();
}

void TFactino::StepBy(int delta) {
    CurrentIndex = StepFactIndex(CurrentIndex, delta, MoonFactCount);
    // The stepping reads the facts file under the program's folder.
    const QStringList lines = ReadFactLines(FactsFilePath(AppDir));
    // The file is read anew at each step and may hold fewer lines than were counted, in which case
    // the text is empty.
    const QString line = CurrentIndex < lines.size() ? lines[CurrentIndex] : QString();
    SetFactText(DecodeFactino(line));
    // Set just around Fit, so that Paint keeps the present size as the minimum here but fits a
    // newly displayed fact to its own text.
    stepping_ = true;
    Fit(false);
    stepping_ = false;
    update();
}
