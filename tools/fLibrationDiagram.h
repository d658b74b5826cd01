#pragma once
// The libration diagram ("Lunar Libration Diagram"): the Moon's librations
// over the month of the main window's selected date, one point an hour for
// the topocentric and (on request) the geocentric libration on a chart of
// +/-8 degrees, beside the list of the month's largest and smallest
// geocentric librations; clicking a listed extreme turns the Moon picture
// to that moment. The chart and list print on one page; the chart saves as
// a JPEG file.
//
// The numbers come from fLibrationDiagramModel.h; the drawing routines
// below draw them onto any canvas (window picture, printer, test image).
#include "ChartShapes.h"
#include "SkinForm.h"
#include "fLibrationDiagramModel.h"

#include <QImage>
#include <QString>

#include <functional>

#include <memory>
#include <vector>

class MoonViewRenderer;

// The chart onto a picture of width x height (the window's 445 x 445):
// black, the cyan axes with a tick every degree and their labels, then
// for every hourly sample the topocentric point (yellow at midnight, else
// orange) and the geocentric point (light blue at midnight, else dark
// blue) of the series shown, with the day numbers of days 1, 6, 11, 16,
// 21, 26 and 31 beside their midnight points.
void DrawLibrationChart(TCanvas& Canvas, int width, int height, const std::vector<LibrationSampleRec>& samples,
                        bool showGeocentric, bool showTopocentric);

// The texts of the list of extremes, row by row (20 pixels apart from y 2):
// the kind at x 4, the size, the direction and the date right-aligned to x
// 106, 146 and 267, widths measured with `textWidth`.
std::vector<ChartText> LibrationListTexts(const std::vector<LibrationExtremeRec>& extremes,
                                          const QString& decimalSeparator,
                                          const std::function<int(const QString&)>& textWidth);

// The list of extremes onto its picture (277 x 100): five stripes of 20
// pixels, then a row of texts for each extreme.
void DrawLibrationList(TCanvas& Canvas, int width, const std::vector<LibrationExtremeRec>& extremes,
                       const QString& decimalSeparator);

// Everything the page shows.
struct LibrationPageRec {
    int Month = 1, Year = 2000;
    std::vector<LibrationSampleRec> Samples;
    std::vector<LibrationExtremeRec> Extremes;
    bool ShowGeocentric = false, ShowTopocentric = true;
    QImage Moon;            // the Moon picture of the window
    QString MoonDate;       // the date shown above it
    QString ListTitle;      // the heading of the list
    QString PrinterType;    // the PrinterType setting (colours)
    QString DecimalSeparator = QStringLiteral(".");
};
// The page: chart and title at the top, the list of extremes in its frame
// at the bottom left, the Moon picture at the bottom right, the footer.
void PrintLibrationPage(TCanvas& Canvas, const LibrationPageRec& page);

class TLibrationDiagram : public TSkinForm {
public:
    TLibrationDiagram();
    ~TLibrationDiagram() override;

    TImage* imgBgnd;
    TImage *imgDiag, *imgLibData, *imgMoonWorking;
    TImage *icoGeocentric, *icoTopoCentric, *icoPrint, *icoSave, *icoExit;
    TLabel *lblMonth, *Label1, *lblLibrationDate, *lblTitle;
    // The pictures the two series icons switch between.
    QImage GeocentricYes, GeocentricNo, TopocentricYes, TopocentricNo;

    bool ShowGeocentric = false;
    bool ShowTopocentric = true;
    bool SouthernObserver = false;
    std::vector<LibrationExtremeRec> Extremes;
    int ExtremesMonth = 0, ExtremesYear = 0;  // the month the list belongs to

    // The chart for the month of the main window's selected date.
    void DisplayLibrationDiagrams();
    // The month's extremes and their list. The classic edition searches only
    // when the main window's month has changed since (MonthChanged) and
    // otherwise lists the extremes it kept; it runs this at every activation
    // instead of every showing.
    void FindMaxMinLibrations();
    // The Moon picture turned to listed extreme k (0-based); nothing for a
    // row without one.
    void SelectExtreme(int k);
    void icoGeocentricClick();
    void icoTopoCentricClick();
    // The print dialog, then the page.
    void icoPrintClick();
    // The save dialog, then the chart as a JPEG file.
    void icoSaveClick();
    // The page as the print command prints it.
    LibrationPageRec PageContents() const;

    void FormActivate() override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void ShowSeriesIcons();
    void CentreLabels();
    QString DecimalSeparator() const;
    std::unique_ptr<MoonViewRenderer> renderer_;
    QImage moonOriginal_;
};
