/*
 * Works out the local times of a year's four season events and the lengths between them, then
 * shows them in labels. EquinoxTexts goes from dynamical time to UT to the observer's clock and
 * orders the results by hemisphere. The window's constructor makes empty value labels, and
 * EquinoxesAndSolstices fills them from Observer and ConfigData before it shows the window.
 */
#include "fEquinox.h"

#include "fConfigData.h"
#include "fDateHandOver.h"
#include "fDates.h"
#include "fDaylight.h"
#include "fGlobals.h"
#include "fObserver.h"
#include "fSeasons.h"

#include <cmath>

EquinoxTextsRec EquinoxTexts(int year, int tzMinutes, const SummerMinutesAt& summer, bool north)
{
    EquinoxTextsRec r;
    r.JDE = SeasonInstantsJDE(year);
    // DeltaT is in seconds, here made days. One value for the year serves all four events.
    const double deltaT = DeltaT(year) / 86400.0;
    std::array<QString, 4> events, lengths;
    for (std::size_t i = 0; i < 4; ++i) {
        const double ut = r.JDE[i] - deltaT;
        const int dst = summer ? summer(ut) : 0;
        // 1/2880 of a day is 30 seconds: 07:35:40 becomes 07:36:10 and reads 07:36 once the
        // seconds are cut.
        r.LocalJD[i] = ut + 1.0 / 2880.0 + (tzMinutes + dst) / 1440.0;
        const QString text = QString::fromStdString(FormatDateTimeText(DateFromJulianDay(r.LocalJD[i])));
        // Relies on the fixed columns of FormatDateTimeText: the clock in the first five
        // characters, day and month in the seven from index 9.
        events[i] = text.left(5) + QStringLiteral("  ") + text.mid(9, 7);
        // Cut, not rounded: 92.7587 gives 9275.87, then 9275, then 92.75. The fourth pass needs
        // JDE[4].
        r.Length[i] = std::trunc((r.JDE[i + 1] - r.JDE[i]) * 100.0) / 100.0;
        lengths[i] = QString::number(r.Length[i], 'g', 15) + QStringLiteral(" days");
    }
    // Spring, summer, autumn, winter: March, June, September, December in
    // the north, rotated by two seasons in the south.
    const std::size_t shift = north ? 0 : 2;
    for (std::size_t k = 0; k < 4; ++k) {
        // In the south k = 0 takes entry 2 (September) and k = 3 takes entry 1 (June).
        r.EventText[k] = events[(k + shift) % 4];
        r.LengthText[k] = lengths[(k + shift) % 4];
    }
    return r;
}

// ---- the window ---------------------------------------------------------------

TEquinox::TEquinox() : TDataCard(QStringLiteral("Equinox"), 360, 170, QStringLiteral("Equinox.jpg"), true) {
    const TFont caption = ArialFont(9, true, QColor(255, 255, 230));
    const char* captions[] = {"Spring Equinox:", "Summer Solstice:", "Autumn Equinox:", "Winter Solstice:"};
    TLabel** events[] = {&lblSpring, &lblSummer, &lblAutumn, &lblWinter};
    TLabel** lengths[] = {&lblSpringDur, &lblSummerDur, &lblAutumnDur, &lblWinterDur};
    const TFont value = ArialFont(9, true, QColor(0, 255, 255));
    for (int i = 0; i < 4; ++i) {
        const int y = 76 + 16 * i;
        AddLabel(41, y, caption, QString::fromLatin1(captions[i]));
        *events[i] = AddLabel(160, y, value, QString());
        *lengths[i] = AddLabel(264, y, value, QString());
    }
    AddTitleAndExit(QRect(90, 12, 180, 23), QRect(324, 16, 17, 19));
}

void TEquinox::FormCreate() {
    TDataCard::FormCreate();
    const RgbColour v = ValueTextColour();
    for (TLabel* l : {lblSpringDur, lblSummerDur, lblAutumnDur, lblWinterDur})
        l->SetFont(ArialFont(9, true, QColor(v.R, v.G, v.B)));
}

void TEquinox::EquinoxesAndSolstices(int year) {
    // Each event on the clock of its own date, as every list shows dates
    // (fDateHandOver.h).
    TObserverSummerTime zone;
    const SummerMinutesAt summer = [&zone](double utJD) { return zone.MinutesAt(utJD); };
    const EquinoxTextsRec r =
        EquinoxTexts(year, Observer.TZMinutes, summer, ConfigData.LatDir == QStringLiteral("North"));
    TLabel* events[] = {lblSpring, lblSummer, lblAutumn, lblWinter};
    TLabel* lengths[] = {lblSpringDur, lblSummerDur, lblAutumnDur, lblWinterDur};
    for (std::size_t i = 0; i < 4; ++i) {
        events[i]->SetCaption(r.EventText[i]);
        lengths[i]->SetCaption(r.LengthText[i]);
    }
    Show();
}
