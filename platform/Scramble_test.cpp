#include "Scramble.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(Scramble, EveryByteValueRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    for (const int shift : {0, 10, 32, 40}) {
        for (int rep = 0; rep < 20; ++rep) {  // fresh random offsets each time
            const QString s = ScrambleBytes(all, shift);
            const auto back = DescrambleBytes(s, shift);
            ASSERT_TRUE(back.has_value()) << "shift " << shift << " scrambled " << s.toStdString();
            EXPECT_EQ(*back, all) << "shift " << shift;
        }
    }
}

TEST(Scramble, TextsRoundTripAndUsePackedAlphabet) {
    const QString texts[] = {
        QString(),
        QStringLiteral("Copernicus"),
        QStringLiteral("Rükl Chart 26 – Mare Crisium, 555 km\r\n\t\"quoted\""),
        QStringLiteral("月 Mond Луна 🌕"),
    };
    for (const QString& t : texts) {
        for (const int shift : {10, 32}) {
            const QString s = ScrambleText(t, shift);
            for (const QChar c : s)
                EXPECT_TRUE(c.isDigit() || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
                    << "character " << int(c.unicode()) << " in " << s.toStdString();
            EXPECT_EQ(DescrambleText(s, shift), t) << "text " << t.toStdString() << " shift " << shift;
        }
    }
}

TEST(Scramble, SameTextScramblesDifferently) {
    const QString t = QStringLiteral("The Moon keeps one face towards the Earth.");
    const QString a = ScrambleText(t, 32);
    bool differs = false;
    for (int i = 0; i < 5 && !differs; ++i)
        differs = ScrambleText(t, 32) != a;
    EXPECT_TRUE(differs);
}

TEST(Scramble, KnownEncodingAndRemainder) {
    // 'A' (65), shift 32, offset index 1 (57): code 57 + 65 - 32 = 090, "09001".
    // Pairs "09","00" stay digits, "1" is the odd tail.
    EXPECT_EQ(DescrambleBytes(QStringLiteral("09001"), 32).value(), QByteArray("A"));
    // Letters expand to their pairs: 'A' = "13", 'a' = "61".
    // 12 digits give two bytes, the 2-digit remainder is ignored.
    const QString two = QStringLiteral("0900109001") + QStringLiteral("77");
    EXPECT_EQ(DescrambleBytes(two, 32).value(), QByteArray("AA"));
    EXPECT_EQ(DescrambleBytes(QString(), 32).value(), QByteArray());
    // A stray character in the remainder (a line end left on a facts line)
    // is ignored with it; inside a group it spoils the text.
    EXPECT_EQ(DescrambleBytes(QStringLiteral("09001\r"), 32).value(), QByteArray("A"));
    EXPECT_EQ(DescrambleBytes(QStringLiteral("0900109001 \r\n"), 32).value(), QByteArray("AA"));
    EXPECT_FALSE(DescrambleBytes(QStringLiteral("0900\r1"), 32).has_value());
}

// A character beyond ASCII, even one that reads as a digit elsewhere (a
// full-width one), is a stray like any other: harmless in the remainder,
// fatal inside a group.
TEST(Scramble, CharactersBeyondAsciiAreStrays) {
    EXPECT_EQ(DescrambleBytes(QStringLiteral("09001\u00e9"), 32).value(), QByteArray("A"));
    EXPECT_EQ(DescrambleBytes(QStringLiteral("0900109001\uff10\uff11"), 32).value(), QByteArray("AA"));
    EXPECT_FALSE(DescrambleBytes(QStringLiteral("0900\u00e91"), 32).has_value());
    EXPECT_FALSE(DescrambleBytes(QStringLiteral("09\uff100109001"), 32).has_value());
}

TEST(Scramble, DamagedTextsGiveTheMarker) {
    const QString good = ScrambleText(QStringLiteral("Plato"), 32);
    struct Case { const char* why; QString text; int shift; };
    const Case cases[] = {
        {"foreign character", good.left(3) + u'#' + good.mid(4), 32},
        {"blank inside", good.left(5) + u' ' + good.mid(5), 32},
        {"offset index 99", QStringLiteral("10099"), 32},
        {"byte above 255", QStringLiteral("99901"), 32},       // 999 + 32 - 57
        {"byte below 0", QStringLiteral("00001"), 10},         // 0 + 10 - 57
        {"invalid UTF-8", ScrambleBytes(QByteArray("\xC3\x28", 2), 32), 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescrambleText(c.text, c.shift), kScrambleErrorMarker) << c.why << ": " << c.text.toStdString();
}

// The database's UTF-8 bytes of a scrambled text descramble as the text
// itself does: good texts of every script, damaged ones, stray characters
// beyond ASCII (one stray each, however many bytes they take), and
// random texts over the scrambled alphabet with strays mixed in.
TEST(Scramble, Utf8BytesDescrambleAsTheText) {
    std::vector<QString> texts = {
        QString(),
        ScrambleText(QStringLiteral("Plato"), 32),
        ScrambleText(QStringLiteral("Rükl 31: \u6708 \U0001F311"), 32),
        ScrambleText(QStringLiteral("note"), 10),
        QStringLiteral("09001\u00e9"),
        QStringLiteral("0900109001\uff10\uff11"),
        QStringLiteral("0900\u00e91"),
        QStringLiteral("09\uff100109001"),
        QStringLiteral("0900109001 \r\n"),
        QStringLiteral("10099"),
        QStringLiteral("99901"),
    };
    std::mt19937 random(20261218);
    const QString alphabet = QStringLiteral("0123456789AZaz M\u00e9\u6708");
    for (int i = 0; i < 2000; ++i) {
        QString t = i % 2 ? ScrambleText(QStringLiteral("Mare %1").arg(i), 32) : QString();
        const int strays = int(random() % 3);
        for (int k = 0; k < strays || t.isEmpty(); ++k)
            t.insert(qsizetype(random() % quint32(t.size() + 1)), alphabet[qsizetype(random() % quint32(alphabet.size()))]);
        texts.push_back(t);
    }
    int damaged = 0;
    for (const QString& t : texts)
        for (const int shift : {10, 32}) {
            const QString expected = DescrambleText(t, shift);
            damaged += expected == kScrambleErrorMarker;
            EXPECT_EQ(DescrambleUtf8Text(t.toUtf8(), shift), expected) << t.toStdString();
        }
    EXPECT_GT(damaged, 100);  // the damaged texts were many, not a few
}

TEST(Scramble, ShiftOutsideTheOffsetsRangeGivesNothing) {
    EXPECT_TRUE(ScrambleText(QStringLiteral("x"), -1).isEmpty());
    EXPECT_TRUE(ScrambleText(QStringLiteral("x"), kMaxScrambleShift + 1).isEmpty());
}

}  // namespace
