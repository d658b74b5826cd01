#pragma once
// The fact box: one Moon fact at the first activation of the main window,
// with buttons to step to the previous and the next fact.
//
// The facts file (Data/MoonFacts.rec beside the program) holds one
// scrambled fact per line (shift 32, Scramble.h).
#include "SkinForm.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// ---- Model (no widgets) ----------------------------------------------------

// The facts file under the program's folder (found whatever the letter case);
// empty when there is none.
QString FactsFilePath(const QString& appDir);

// The lines of the facts file, without line ends; empty when the file is
// missing or unreadable.
QStringList ReadFactLines(const QString& path);

// The random fact of the first activation: n := round(random x count) until
// line n exists and is not blank. Gives -1 when no line holds a fact
// (no file, an empty file, only blank lines), so the search always ends;
// after a bounded number of draws the next fact at or after the last draw is
// taken. `random` gives 0 <= r < 1.
int PickRandomFact(const QStringList& lines, const std::function<double()>& random);

// Stepping: index + delta; below 0 becomes count - 2, above count - 2 becomes
// 0 (never below 0).
int StepFactIndex(int index, int delta, int count);

// The fact box's size and the places of its parts for a text of the given
// width and the label's height (pixels), at least the size `atLeast` (the
// size of the box while stepping keeps it; the white panel then fills the
// room above the buttons).
struct FactBoxLayout {
    int Width = 0, Height = 0;
    int OkLeft = 0, PrevLeft = 0, NextLeft = 0, ButtonTop = 0;
    int PanelRight = 0, PanelBottom = 0;  // the white panel from (25,25)
};
FactBoxLayout LayoutFactBox(int textWidth, int labelTop, int labelHeight, QSize atLeast = QSize());

// ---- Window ------------------------------------------------------------------

class TFactino : public TSkinForm {
public:
    TFactino();

    // Shows the scrambled fact with its line index, modally.
    void Display(const QString& scrambled, int index);
    // Shows it without waiting (the main window's first activation).
    void DisplayModeless(const QString& scrambled, int index);

    // Number of lines of the facts file (the splash window counted them) and
    // the index of the fact shown.
    int MoonFactCount = 0;
    int CurrentIndex = 0;
    // The fact shown (descrambled) and the layout it was fitted to.
    const QString& FactText() const { return factText_; }
    const FactBoxLayout& Layout() const { return layout_; }

    // Previous and next as the buttons do them.
    void StepBy(int delta);

    TImage* Image1 = nullptr;  // the face: gradient, panel, heading and the fact
    TImage* imgPrev = nullptr;
    TImage* imgOK = nullptr;
    TImage* imgNext = nullptr;

    static QString DecodeFactino(const QString& scrambled);

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void SetFactText(const QString& text);
    void Fit(bool keepOnScreen);
    void Paint();

    QString factText_;
    FactBoxLayout layout_;
    QImage icon_;            // the small Moon beside the heading
    bool stepping_ = false;  // fitting after a Previous or Next
};
