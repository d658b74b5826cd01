#include "Scramble.h"

#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>



namespace {

constexpr int kOffsetCount = int(std::size(kScrambleOffsets));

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

std::optional<QByteArray> DescrambleBytes(const QString& scrambled, int shift) {
    // Letters expand to their digit pairs; any other character is taken as
    // it is and only spoils the group of five it falls in (a stray character
    // in the ignored remainder, such as a line end, does no harm). The
    // digits are read one at a time into groups of five, without building
    // the expanded string.
    // Every character gives at most two digits, five digits a byte.
    QByteArray bytes(scrambled.size() * 2 / 5 + 1, Qt::Uninitialized);
    char* const out = bytes.data();
    qsizetype written = 0;
    int d[5];
    int filled = 0;
    bool spoiled = false;
    const auto put = [&](char16_t c) -> bool {
        if (c < u'0' || c > u'9') spoiled = true;
        d[filled++] = c - u'0';
        if (filled < 5) return true;
        filled = 0;
        if (spoiled) return false;  // the group is not a number
        const int code = d[0] * 100 + d[1] * 10 + d[2];
        const int k = d[3] * 10 + d[4];
        if (k >= kOffsetCount) return false;
        const int byte = code + shift - kScrambleOffsets[k];
        if (byte < 0 || byte > 255) return false;
        out[written++] = char(byte);
        return true;
    };
    const char16_t* const text = reinterpret_cast<const char16_t*>(scrambled.constData());
    for (qsizetype i = 0, n = scrambled.size(); i < n; ++i) {
        const char16_t c = text[i];
        bool ok = true;
        if (c >= u'A' && c <= u'Z') {
            const int pair = kScrambleUpperFirst + (c - u'A');
            ok = put(char16_t(u'0' + pair / 10)) && put(char16_t(u'0' + pair % 10));
        } else if (c >= u'a' && c <= u'z') {
            const int pair = kScrambleLowerFirst + (c - u'a');
            ok = put(char16_t(u'0' + pair / 10)) && put(char16_t(u'0' + pair % 10));
        } else {
            ok = put(c);
        }
        if (!ok) return std::nullopt;
    }
    bytes.truncate(written);
    return bytes;
}

QString ScrambleText(const QString& text, int shift) {
    return ScrambleBytes(text.toUtf8(), shift);
}

QString DescrambleText(const QString& scrambled, int shift) {
    const auto bytes = DescrambleBytes(scrambled, shift);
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

