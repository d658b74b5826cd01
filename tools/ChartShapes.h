#pragma once
// Drawing instructions of the month and day charts: rectangles, lines and
// texts in the chart's own pixels (or a page's device units), computed by
// plain functions and only replayed by the windows and printouts.
#include "Canvas.h"

#include <QColor>
#include <QString>

#include <cmath>
#include <vector>

// A filled rectangle, outline in the same colour: columns Left..Right-1 and
// rows Top..Bottom-1 (the canvas's Rectangle).
struct ChartRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    QColor Colour;
    friend bool operator==(const ChartRect&, const ChartRect&) = default;
};

// A line from (X1, Y1) to (X2, Y2), the end point excluded (the canvas's
// MoveTo / LineTo).
struct ChartLine {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    QColor Colour;
    int Width = 1;
    TPenStyle Style = TPenStyle::Solid;
    friend bool operator==(const ChartLine&, const ChartLine&) = default;
};

// A text with the top-left corner of its cell at (X, Y).
struct ChartText {
    int X = 0, Y = 0;
    QString Text;
    QColor Colour;
    friend bool operator==(const ChartText&, const ChartText&) = default;
};

// Nearest whole number, halves to the even neighbour.
inline int RoundPixel(double v) { return static_cast<int>(std::nearbyint(v)); }

inline void DrawChartRect(TCanvas& c, const ChartRect& r) {
    c.Pen = TPen{r.Colour, 1, TPenStyle::Solid};
    c.Brush = TBrush{r.Colour, TBrushStyle::Solid};
    c.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

inline void DrawChartLine(TCanvas& c, const ChartLine& l) {
    c.Pen = TPen{l.Colour, l.Width, l.Style};
    c.MoveTo(l.X1, l.Y1);
    c.LineTo(l.X2, l.Y2);
}
