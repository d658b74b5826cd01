#pragma once
// Where on the horizon the Sun or the Moon rises and sets on the selected
// day: an eastern strip for the rise and a western strip for the set, each a
// scale of azimuth degrees with a marker at the event's azimuth, and the
// events' times and azimuths as text. TSunPos (fSunPos.h) and TMoonPos
// (fMoonPos.h) are the two windows; this unit holds what they share.
//
// SunRiseSetPositions and MoonRiseSetPositions compute the texts and the
// markers' places; the windows only draw them.
#include "ChartShapes.h"
#include "SkinForm.h"
#include "fDates.h"
#include "fRiseSet.h"

#include <QChar>
#include <QString>

#include <array>
#include <functional>
#include <string_view>
#include <vector>

// Width of a strip picture.
inline constexpr int kPositionStripWidth = 750;

// The azimuth as shown: Trunc(A x 100) / 100 in its shortest decimal form
// (at most two decimals, cut, not rounded) and the degree sign. A x 100 that
// lies within binary rounding of a whole number counts as that number, so
// 0.29 gives "0.29°", not "0.28°".
QString PositionAzimuthText(double azimuth, QChar decimalPoint);

// One strip: its middle azimuth (90 rise, 270 set), the degrees it spans
// and its width in pixels.
struct PositionStripRec {
    double Centre = 90.0;
    double Span = 90.0;
    int Width = kPositionStripWidth;
    double Scale() const { return (Width - 1) / Span; }  // pixels per degree
};

// One event as the window shows it.
struct PositionEventRec {
    QString TimeText;           // "hh:mm", or "None" when there is no event that day
    QString AzimuthText;        // as PositionAzimuthText, or "None"
    bool HasMarker = false;
    bool Clamped = false;       // the azimuth lies beyond the strip: the marker sits at its edge
    int MarkerX = 0;            // centre of the marker circle on the strip
    double Azimuth = 0.0;       // degrees, when HasMarker
};

// Marker x of an azimuth on a strip: width div 2 - round((centre - A) x
// scale); `clamped` tells whether it had to be held within 0..width - 1.
int PositionMarkerX(const PositionStripRec& strip, double azimuth, bool& clamped);

// The event of a rise or set field: its instant (the local date `date` at
// the event's clock time), the body's azimuth there (azimuthAt, given the UT
// Julian Day) and the marker's place. A field without a time ("None",
// "*****") shows "None" twice and no marker.
PositionEventRec PositionEvent(const RiseSetEventRec& event, std::string_view text, const DateTimeRec& date,
                               const PositionStripRec& strip, const std::function<double(double utJD)>& azimuthAt,
                               QChar decimalPoint);

// A tick mark of a strip's scale.
std::vector<ChartLine> PositionTicks(bool sun, const PositionStripRec& strip, int stripHeight, const QColor& colour);

// The day's events of one body.
struct RiseSetPositionsRec {
    RiseSetTimesRec Times;                // the body's rise and set (the Sun's at -0.8333 degrees)
    RiseSetTimesRec Civil, Nautical;      // the Sun's crossings of -6 and -12 degrees (Sun only)
    PositionEventRec Rise, Set;
};
PositionStripRec SunRiseStrip();
PositionStripRec SunSetStrip();
PositionStripRec MoonRiseStrip();
PositionStripRec MoonSetStrip();
RiseSetPositionsRec SunRiseSetPositions(const DateTimeRec& date, QChar decimalPoint);
RiseSetPositionsRec MoonRiseSetPositions(const DateTimeRec& date, QChar decimalPoint);

// A caption above or below a strip, centred on its azimuth.
struct PositionCaptionRec {
    double Azimuth = 0.0;
    QString Text;
};
// Direction names above the eastern or western strip, degree captions below
// it.
std::vector<PositionCaptionRec> PositionDirectionCaptions(bool east);
std::vector<PositionCaptionRec> PositionDegreeCaptions(bool east);

// The landscape-photography site the links icon opens.
inline const QString kLandscapePhotographyPage = QStringLiteral("https://landscape-light.example.org/");

// The window both bodies share; `sun` chooses the Sun's skin, strips and
// labels or the Moon's.
class TRiseSetPositions : public TSkinForm {
public:
    TRiseSetPositions(const QString& name, bool sun);

    const bool IsSun;
    TImage *imgTop, *imgLeft, *imgRight, *imgBottom, *imgMiddle;
    TImage *Image1, *Image2, *Image3, *Image4;
    TLabel* lblTitle;
    TLabel *lblMinimise, *lblExit;
    TImage* icoLinks;
    TLabel *lblSunrise, *lblAzimuthRise, *lblSunSet, *lblAzimuthSet;
    TLabel *lblNautTwilightStart = nullptr, *lblCivTwilightStart = nullptr;
    TLabel *lblNautTwilightEnd = nullptr, *lblCivTwilightEnd = nullptr;

    DateTimeRec Date{};
    RiseSetPositionsRec Positions;

    // Computes the events of the record's day and shows the window.
    void Display(const DateTimeRec& date);
    void icoLinksClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    void DrawStrips();
    void PlaceCaptions();
    std::vector<TLabel*> captionLabels_;
};
