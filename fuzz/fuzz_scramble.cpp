// Any text as a scrambled database value or facts line, with any shift:
// descrambling never crashes, and whatever descrambles scrambles and
// descrambles back to the same bytes.
#include "Scramble.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int shift = static_cast<std::int8_t>(data[0]);
    const QByteArray raw(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString text = QString::fromUtf8(raw);

    (void)DescrambleText(text, shift);
    const std::optional<QByteArray> bytes = DescrambleBytes(text, shift);
    const bool validShift = shift >= kMinScrambleShift && shift <= kMaxScrambleShift;
    if (bytes && validShift && DescrambleBytes(ScrambleBytes(*bytes, shift), shift) != bytes) std::abort();
    // Any bytes at all survive the round trip.
    if (validShift && DescrambleBytes(ScrambleBytes(raw, shift), shift) != raw) std::abort();
    return 0;
}
