/*
 * Holds the texts shipped beside the program and returns them as strings, leaving it to the caller
 * to write them to disk. The facts exist once, as plain text in MoonFacts; MoonFactsFileText
 * derives the scrambled file contents from that list, so a fact edited there changes both. The
 * help page is separate and is returned as it stands. Nothing here keeps state, so the functions
 * can be called in any order.
 */
#include "MoonFacts.h"

#include "Scramble.h"

// Each entry needs its comma: without one, C++ joins two neighbouring literals and two facts
// silently become one. An entry must not contain a line break either, because the facts file gives
// each fact one line. Figures are rounded for reading, for example 2 x 1737.4 km = 3474.8 km,
// given as 3,475, and 384,400 km at about 299,792 km per second is 1.28 seconds, given as 1.3.
QStringList MoonFacts() {
    return {
        "The Moon turns once on its axis in the time it takes to go round the Earth, so the same face always points towards us.",
        "Thanks to libration we can see about 59 percent of the Moon's surface over time, not just half of it.",
        "The Moon's average distance from the Earth is about 384,400 km; light crosses it in about 1.3 seconds.",
        "The Moon is slowly moving away from the Earth, by about 3.8 cm a year, as measured with lasers and reflectors left on its surface.",
        "From one new moon to the next takes on average 29.53 days, the synodic month.",
        "Measured against the stars, the Moon goes round the Earth in about 27.32 days, the sidereal month.",
        "The Moon's diameter is about 3,475 km, a little more than a quarter of the Earth's.",
        "Surface gravity on the Moon is about one sixth of the Earth's.",
        "The dark plains called maria are basalt lava flows that filled great impact basins more than three billion years ago.",
        "The Moon reflects on average only about 12 percent of the sunlight that falls on it, about as much as worn asphalt.",
        "A full moon is roughly 400,000 times fainter than the Sun.",
        "The full moon near perigee can look about 14 percent wider than one near apogee.",
        "The faint glow on the dark part of a crescent Moon is earthshine: sunlight reflected by the Earth onto the Moon and back again.",
        "The terminator is the line between lunar day and night; craters near it show the longest shadows and the most relief.",
        "A day on the Moon, from one sunrise to the next, lasts about 29.5 Earth days.",
        "Temperatures on the Moon's surface range from about 120 degrees Celsius at noon to below minus 170 degrees at night.",
        "Some craters near the lunar poles never see sunlight and are among the coldest places known in the Solar System.",
        "The crater Tycho is young by lunar standards, perhaps about 100 million years old, and its bright rays stretch across much of the near side.",
        "Copernicus is about 93 km wide and its terraced walls and central peaks make it a favourite telescope target.",
        "Mare Crisium, near the Moon's eastern limb, looks oval from the Earth but is actually wider east to west than north to south.",
        "The Moon has no global magnetic field today, yet some of its rocks were magnetised long ago.",
        "The Moon has almost no atmosphere, so the sky there is black even in daylight.",
        "Moonquakes happen, but they are weak; seismometers left by astronauts recorded thousands of them.",
        "Twelve people walked on the Moon between 1969 and 1972.",
        "Astronauts brought back about 382 kg of lunar rock and soil.",
        "The most widely held idea is that the Moon formed from debris thrown out when a Mars-sized body struck the young Earth.",
        "A lunar eclipse can only happen at full moon, when the Moon passes through the Earth's shadow.",
        "During a total lunar eclipse the Moon often turns copper red, lit by sunlight bent through the Earth's atmosphere.",
        "A solar eclipse can only happen at new moon, when the Moon passes between the Earth and the Sun.",
        "The Moon's orbit is tilted about 5 degrees to the Earth's orbit, which is why eclipses do not happen every month.",
        "The Moon's tides raise the oceans twice a day and slowly lengthen the Earth's day.",
        "A blue moon, in one common use of the phrase, is the second full moon in a calendar month.",
        "Around the autumn equinox the full moon rises at nearly the same time on several evenings in a row; this is the harvest moon.",
        "The Moon moves eastwards against the stars by about its own diameter every hour.",
        "On average the Moon rises about 50 minutes later each day.",
        "A young crescent Moon can sometimes be seen less than a day after new moon, low in the western twilight.",
        "The far side of the Moon was first photographed by a spacecraft in 1959.",
        "The far side has very few maria; its crust is thicker than that of the near side.",
        "The South Pole-Aitken basin on the far side is one of the largest known impact basins, about 2,500 km across.",
        "The Moon's colongitude tells where the morning terminator lies: 0 degrees near first quarter, 180 degrees near last quarter.",
        "Mountains on the Moon are named after ranges on the Earth, such as the Apennines, the Alps and the Caucasus.",
        "Many lunar craters are named after scientists and philosophers; the names are approved by the International Astronomical Union.",
    };
}

// Facts keep their order from the list. The shift of 32 is part of the file format: whoever reads
// the file has to descramble with the same value, so changing it here alone would make the facts
// unreadable to such a reader.
QString MoonFactsFileText() {
    QString out;
    // Each fact is scrambled by itself and the line break is added afterwards in plain form, so a
    // reader can split the text into lines first and then descramble them one at a time.
    for (const QString& f : MoonFacts())
        out += ScrambleText(f, 32) + QLatin1Char('\n');
    // The text ends with a line break after the last fact, so splitting it on that character
    // yields one empty piece at the end, which is not a fact.
    return out;
}

// The page is complete in itself: its style is inline and it loads no script, picture or style
// sheet, so it displays from disk without a network. It describes windows, icons and clicks in
// words, so a change to those controls has to be carried over here by hand.
QString HelpPageHtml() {
    // In this raw string quotes and line breaks stand for themselves, and the text ends at the
    // first closing bracket directly followed by a double quote, so that pair must not occur
    // inside the page. The page declares UTF-8; it is plain ASCII as it stands, but once an
    // accented letter is added the file has to be saved in that encoding.
    return QStringLiteral(R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Orbelline Pro Help</title>
<style>
body { font-family: sans-serif; background: #12141c; color: #e2e8f4; max-width: 46em; margin: 2em auto; line-height: 1.5; }
h1, h2 { color: #d0e0ff; }
code { color: #ffd260; }
</style>
</head>
<body>
<h1>Orbelline Pro</h1>
<p>Orbelline Pro is a lunar almanac. For the date, time and place you choose it shows the Moon's phase, age,
illumination, distance, librations and colongitude, the rise, transit and set of the Moon and the Sun with
the twilights, and the principal phases of the month.</p>

<h2>The main window</h2>
<ul>
<li>Click a day of the month calendar to select it; right-click it for its Julian Day, week number and more.</li>
<li>Click a phase in the phase list to jump to that moment.</li>
<li>The clock icon lets you set another time; the year can be typed over the year label.</li>
<li>The optics icon switches the Moon picture between binoculars, a telescope, a star diagonal and a refractor
with a star diagonal, turning and mirroring it as each shows the Moon.</li>
<li>The reports icon opens the tool windows: eclipses, apogee and perigee, young crescent visibility,
similar illumination, the libration diagram, monthly phases, lunar visibility, the daily view, equinoxes and
solstices, Easter, meteor showers and more.</li>
</ul>

<h2>Your location</h2>
<p>Open the configuration window to enter your latitude and longitude in degrees, minutes and seconds, your time
zone and whether daylight saving applies. You can keep several places under names.</p>

<h2>The lunar explorer</h2>
<p>The explorer shows the Moon as a lit globe or as flat maps with feature labels. Click a feature to identify
it, list features by type, see when the Sun rises and sets over them, and add features of your own.</p>

<h2>Data</h2>
<p>Feature names and positions come from the IAU lunar nomenclature; the Moon maps are rendered from a public
domain albedo map of the Moon.</p>
</body>
</html>
)");
}
