// The equinox window's texts: local times with the zone and each event's own
// summer time, hemisphere captions and season lengths.
#include "fEquinox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const SummerMinutesAt kNoSummer = [](double) { return 0; };

std::vector<std::string> Std(const std::array<QString, 4>& a) {
    std::vector<std::string> v;
    for (const QString& s : a) v.push_back(s.toStdString());
    return v;
}

TEST(EquinoxTexts, Year2000AtGreenwichInTheNorth)
{
    // The instants of 2000 in UT: 20 Mar 07:35, 21 Jun 01:48, 22 Sep 17:28,
    // 21 Dec 13:37 (to the rounded minute; python3-ephem 4.1.4 gives 07:35:17,
    // 01:47:51, 17:27:35 and 13:37:18).
    const EquinoxTextsRec r = EquinoxTexts(2000, 0, kNoSummer, true);
    EXPECT_EQ(Std(r.EventText),
              (std::vector<std::string>{"07:35   20 Mar", "01:48   21 Jun", "17:28   22 Sep", "13:37   21 Dec"}));
    // Season lengths from the same ephemeris' TT instants (92.7587, 93.6526,
    // 89.8401, 88.9954 days), cut to hundredths; one hundredth either way
    // for the cut.
    const double ephem[4] = {92.7587, 93.6526, 89.8401, 88.9954};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(r.Length[i], ephem[i], 0.0101) << i;
        EXPECT_EQ(r.Length[i], std::trunc(r.Length[i] * 100.0 + 1e-6) / 100.0) << i;
        EXPECT_TRUE(r.LengthText[i].endsWith(QStringLiteral(" days")));
    }
    EXPECT_EQ(r.LengthText[1].toStdString(), "93.65 days");
}

TEST(EquinoxTexts, SouthernObserverSeesTheSameInstantsUnderTheOtherCaptions)
{
    const EquinoxTextsRec n = EquinoxTexts(2024, 600, kNoSummer, true);
    const EquinoxTextsRec s = EquinoxTexts(2024, 600, kNoSummer, false);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.EventText[k], n.EventText[(k + 2) % 4]) << k;
        EXPECT_EQ(s.LengthText[k], n.LengthText[(k + 2) % 4]) << k;
    }
    // Winter in the south is the June solstice: 20 Jun 2024 20:51:03 UT
    // (python3-ephem) is 06:51 on 21 Jun ten hours east.
    EXPECT_EQ(s.EventText[3].toStdString(), "06:51   21 Jun");
}

TEST(EquinoxTexts, EachEventTakesTheSummerTimeOfItsOwnInstant)
{
    // A zone one hour east with summer time from April to October: the
    // equinox of March is on winter time, the solstice of June on summer time.
    const SummerMinutesAt summer = [](double utJD) {
        const double jd2024Apr1 = 2460401.5, jd2024Nov1 = 2460615.5;
        return utJD >= jd2024Apr1 && utJD < jd2024Nov1 ? 60 : 0;
    };
    const EquinoxTextsRec r = EquinoxTexts(2024, 60, summer, true);
    // python3-ephem: 20 Mar 03:06:22 UT, 20 Jun 20:51:03 UT, 22 Sep 12:43:32 UT, 21 Dec 09:20:21 UT.
    EXPECT_EQ(Std(r.EventText),
              (std::vector<std::string>{"04:06   20 Mar", "22:51   20 Jun", "14:43   22 Sep", "10:20   21 Dec"}));
}

TEST(EquinoxTexts, WinterLengthEndsAtTheRefinedNextMarchEquinox)
{
    // The last season runs to the next year's March equinox, refined like
    // the others: 21 Dec 2000 13:37:18 to 20 Mar 2001 13:30:38 UT
    // (python3-ephem), 88.99 days.
    const EquinoxTextsRec r = EquinoxTexts(2000, 0, kNoSummer, true);
    EXPECT_NEAR(r.JDE[4] - r.JDE[3], 88.9954, 0.001);
    EXPECT_EQ(r.LengthText[3].toStdString(), "88.99 days");
}

}  // namespace
