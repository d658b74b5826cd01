#include "Scramble.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>



namespace {

constexpr int kOffsetCount = int(std::size(kScrambleOffsets));

// The digits an ASCII character of a scrambled text stands for: a digit
// itself, a letter its pair, anything else one that is no digit.
struct DigitsOf {
    unsigned char count, first, second;
};
constexpr unsigned char kNoDigit = 0xFF;
constexpr std::array<DigitsOf, 128> kDigitsOf = [] {
    std::array<DigitsOf, 128> t{};
    for (int c = 0; c < 128; ++c) {
        int pair = -1;
        if (c >= 'A' && c <= 'Z') pair = kScrambleUpperFirst + (c - 'A');
        else if (c >= 'a' && c <= 'z') pair = kScrambleLowerFirst + (c - 'a');
        if (pair >= 0) t[std::size_t(c)] = {2, static_cast<unsigned char>(pair / 10), static_cast<unsigned char>(pair % 10)};
        else if (c >= '0' && c <= '9') t[std::size_t(c)] = {1, static_cast<unsigned char>(c - '0'), kNoDigit};
        else t[std::size_t(c)] = {1, kNoDigit, kNoDigit};
    }
    return t;
}();

// kDigitsOf packed for the descrambler's loop: the first digit in the
// lowest byte, the second in the next, the count above them.
constexpr std::uint32_t Packed(DigitsOf e) {
    return std::uint32_t(e.first) | std::uint32_t(e.second) << 8 | std::uint32_t(e.count) << 16;
}
constexpr std::uint32_t kPackedStray = Packed({1, kNoDigit, kNoDigit});
constexpr std::array<std::uint32_t, 128> kPackedDigitsOf = [] {
    std::array<std::uint32_t, 128> t{};
    for (std::size_t c = 0; c < t.size(); ++c) t[c] = Packed(kDigitsOf[c]);
    return t;
}();

void AppendPacked(QString& out, const QByteArray& digits) {
    qsizetype i = 0;
    for (; i + 1 < digits.size(); i += 2) {
        const int pair = (digits[i] - '0') * 10 + (digits[i + 1] - '0');
        if (pair >= kScrambleUpperFirst && pair < kScrambleUpperFirst + 26)
            out += QChar(u'A' + (pair - kScrambleUpperFirst));
        else if (pair >= kScrambleLowerFirst && pair < kScrambleLowerFirst + 26)
            out += QChar(u'a' + (pair - kScrambleLowerFirst));
        else {
            out += QChar(char16_t(digits[i]));
            out += QChar(char16_t(digits[i + 1]));
        }
    }
    if (i < digits.size())
        out += QChar(char16_t(digits[i]));
}

}  // namespace

QString ScrambleBytes(const QByteArray& bytes, int shift) {
    if (shift < kMinScrambleShift || shift > kMaxScrambleShift)
        return {};
    QByteArray digits;
    digits.reserve(bytes.size() * 5);
    auto* rng = QRandomGenerator::global();
    for (const char ch : bytes) {
        const int k = int(rng->bounded(1, kOffsetCount));  // 1..13, never 0
        const int n = kScrambleOffsets[k] + int(static_cast<unsigned char>(ch)) - shift;
        digits += char('0' + n / 100);
        digits += char('0' + n / 10 % 10);
        digits += char('0' + n % 10);
        digits += char('0' + k / 10);
        digits += char('0' + k % 10);
    }
    QString out;
    out.reserve(digits.size());
    AppendPacked(out, digits);
    return out;
}

namespace {

// DescrambleBytes over a text's characters, UTF-16 units or ASCII bytes.
// Letters expand to their digit pairs; any other character is taken as it
// is and only spoils the group of five it falls in (a stray character in
// the ignored remainder, such as a line end, does no harm). The text is
// expanded into a buffer of digits first (a character that is no digit as
// kNoDigit), by table, then read five digits at a time. Every character
// gives at most two digits, five digits a byte.
template <typename Unit>
std::optional<QByteArray> DescrambleUnits(const Unit* text, qsizetype n, int shift) {
    QVarLengthArray<unsigned char, 2048> digits(2 * n + 2);
    unsigned char* const d = digits.data();
    qsizetype count = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Unit>>(text[i]));
        const std::uint32_t e = c < kPackedDigitsOf.size() ? kPackedDigitsOf[c] : kPackedStray;
        const unsigned char pair[2] = {static_cast<unsigned char>(e), static_cast<unsigned char>(e >> 8)};
        std::memcpy(d + count, pair, 2);
        count += e >> 16;
    }
    QByteArray bytes(count / 5, Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype g = 0; g + 5 <= count; g += 5) {
        const unsigned char* p = d + g;
        // A digit is 0..9, a stray kNoDigit: any bit above the lowest four
        // marks a group that is not a number.
        if ((p[0] | p[1] | p[2] | p[3] | p[4]) & 0xF0) return std::nullopt;
        const int k = p[3] * 10 + p[4];
        if (k >= kOffsetCount) return std::nullopt;
        const int byte = p[0] * 100 + p[1] * 10 + p[2] + shift - kScrambleOffsets[k];
        if (byte < 0 || byte > 255) return std::nullopt;
        *out++ = char(byte);
    }
    return bytes;
}

// The descrambled bytes as text: kScrambleErrorMarker when damaged.
QString TextOf(const std::optional<QByteArray>& bytes) {
    if (!bytes)
        return kScrambleErrorMarker;
    // Plain ASCII (most comments) needs no decoding.
    if (std::all_of(bytes->cbegin(), bytes->cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(*bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return kScrambleErrorMarker;
    return text;
}

}  // namespace

std::optional<QByteArray> DescrambleBytes(const QString& scrambled, int shift) {
    return DescrambleUnits(reinterpret_cast<const char16_t*>(scrambled.constData()), scrambled.size(), shift);
}

QString ScrambleText(const QString& text, int shift) {
    return ScrambleBytes(text.toUtf8(), shift);
}

QString DescrambleText(const QString& scrambled, int shift) {
    return TextOf(DescrambleBytes(scrambled, shift));
}

QString DescrambleUtf8Text(QByteArrayView scrambled, int shift) {
    // Read as ASCII bytes unless a character beyond ASCII, one stray however
    // many bytes it takes, calls for the text's characters.
    const bool ascii = std::all_of(scrambled.begin(), scrambled.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) return DescrambleText(QString::fromUtf8(scrambled), shift);
    return TextOf(DescrambleUnits(scrambled.data(), scrambled.size(), shift));
}
