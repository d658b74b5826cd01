#pragma once
// The eclipse details window ("Eclipse Details"): the lunar eclipse of the
// main window's month with its type, visibility, date, the local times of
// its contacts, its magnitude, the Moon's and the Sun's rise and set that
// day, and a diagram of the Earth's shadow with the Moon at greatest
// eclipse and its path.
//
// The window shows the main window's eclipse record (not a copy). Its
// numbers come from the plain functions below; the window only draws them.
#include "SkinForm.h"
#include "fEclipse.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// ---------------------------------------------------------------------------
// The record

// The UT Julian Day of contact `index` (EclipseContact) of the record, or 0
// when that contact does not happen. The record's local times were made
// with one zone offset, ContactJD[kContactMax] - MaxUT; it is taken off.
double ContactUT(const EclipseDataRec& e, int index);

// The summer time (DSTMinutes) the record's local times were made with:
// its zone offset, ContactJD[kContactMax] - MaxUT in whole minutes, less
// the configured TZMinutes. The main window makes the record in the summer
// time of its greatest eclipse, which may differ from the shown date's.
int EclipseSummerMinutes(const EclipseDataRec& e);

// Fills ContactLongitude and ContactLatitude (radians) with the Moon's
// geocentric ecliptic place (CalculateMoonData) at each contact's UT
// instant; contacts that do not happen get 0. A record without eclipse is
// left alone.
void CompleteEclipseContacts(EclipseDataRec& e);

// An angle difference (radians) wrapped into -pi..pi.
double WrappedAngle(double radians);

// ---------------------------------------------------------------------------
// The shadow diagram

// The diagram in a picture of Width x Height pixels (y downwards): the
// penumbra and umbra round the centre, the Moon at greatest eclipse and its
// path, a straight line of slope Slope through the Moon's height.
struct EclipseDiagramRec {
    bool Drawable = false;  // false: the picture is left as it was
    int Width = 0, Height = 0;
    double Scale = 0.0;     // pixels per Earth radius: Height / 3.2
    double Slope = 0.0;     // d(latitude) / d(longitude) of the Moon's path from P1 to P4,
                            // the longitude difference wrapped into -180..180 degrees
    int CentreX = 0, CentreY = 0;                  // the shadow's axis
    int PenumbraRadius = 0, UmbraRadius = 0;       // pixels
    int MoonX = 0, MoonY = 0, MoonRadius = 0;      // the Moon at greatest eclipse
    int PathLeftY = 0, PathRightY = 0;             // the path at x = 0 and x = Width
};

// The diagram of a record whose contacts are completed
// (CompleteEclipseContacts). Not drawable for a record without eclipse, a
// path without slope, a slope too steep for the picture, or a latitude at
// greatest eclipse of 0 (contacts not completed).
EclipseDiagramRec EclipseDiagram(const EclipseDataRec& e, int width, int height);

// Draws the diagram onto the canvas (the whole picture): black, the
// penumbra, the Moon, the umbra over it, the Moon's outline, then in XOR
// white the horizontal through the centre and the Moon's path.
void DrawEclipseDiagram(TCanvas& Canvas, const EclipseDiagramRec& d);

// ---------------------------------------------------------------------------
// The texts

// "Penumbral Eclipse (", "Partial Eclipse (" or "Total Eclipse (" with the
// visibility and ")"; empty for a record without eclipse.
QString EclipseHeadingText(const EclipseDataRec& e);

// The magnitude shown: umbral for partial and total eclipses, penumbral for
// penumbral ones, rounded to three decimals in the shortest form with the
// locale's decimal separator.
QString EclipseMagnitudeText(const EclipseDataRec& e, QChar decimalPoint);

// One caption and value row of the contact list.
struct EclipseDetailRowRec {
    QString Caption;
    QString Value;
    int Y = 0;
};

// The contact rows stacked round "Eclipse Maximum:" at y 152: the
// penumbral contacts outermost, then the umbral ones, then totality, each
// pair lineHeight apart from the next.
std::vector<EclipseDetailRowRec> EclipseContactRows(const EclipseDataRec& e, int lineHeight);

// Moonrise, moonset, sunrise and sunset of the local date of greatest
// eclipse at y 263, 278, 293 and 308, on the clock of the record's contact
// times (EclipseSummerMinutes).
std::vector<EclipseDetailRowRec> EclipseRiseSetRows(const EclipseDataRec& e);

// ---------------------------------------------------------------------------
// The window

// Made once at start; closing hides it. It shows the record it is given
// (the main window's EclipseData in the program) and redraws itself from
// that record whenever the record has changed since it last drew.
class TEclipse : public TSkinForm {
public:
    // record: the record shown; null shows the main window's.
    explicit TEclipse(EclipseDataRec* record = nullptr);

    TImage* Image1;    // the skin
    TImage* Image5;    // the diagram, drawn off screen
    TLabel* lblEclipseType;
    TLabel* lblDate;
    TLabel* lblMaximum;
    TLabel* lblTitle;
    TImage *icoMinimise, *icoExit;

    // The Moon's ecliptic latitude at greatest eclipse (radians), from the
    // record at the last completion.
    double MaxLatitude = 0.0;

    // The record shown.
    EclipseDataRec& Record() const;
    // Completes the record's contact places and paints everything.
    void FormActivate() override;
    // Double click on the date: the main window jumps to the day and minute
    // of greatest eclipse.
    void lblDateDblClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    // What the window last drew from; a record that differs is drawn anew.
    struct DrawnRec {
        std::uint8_t Type = kEclipseNone;
        std::array<double, 7> ContactJD{};
        double MaxUT = 0.0;
        QString Visibility;
        double Latitude = 0.0, Longitude = 0.0;
        bool operator==(const DrawnRec&) const = default;
    };
    DrawnRec Current() const;
    void PaintDetails();

    EclipseDataRec* record_;
    std::optional<DrawnRec> drawn_;
};
