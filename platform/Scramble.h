#pragma once
// The program's reversible text scrambling, used for the feature comments
// (shift 32), the facts file (shift 32) and the user notes (shift 10).
//
// A scrambled text is a string of digits and letters. Each byte of the
// text's UTF-8 form becomes five digits: a three-digit code
// (offset[k] + byte - shift) and the two-digit index k of a randomly chosen
// offset. The digit string is then packed: digit pairs in kUpperFirst ..
// kUpperFirst+25 are written as 'A'..'Z', pairs in kLowerFirst ..
// kLowerFirst+25 as 'a'..'z', every other pair as its two digits; an odd
// trailing digit stays as it is.
//
// Bytes, not characters, are scrambled, so every text (any script, any
// control byte) survives the round trip.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>


// Offsets 0..13; the scrambler draws k from 1..13. Every offset is at least
// kMaxScrambleShift so that offset + byte - shift is never negative.
inline constexpr int kScrambleOffsets[14] = {44, 57, 41, 68, 52, 47, 73, 61, 49, 66, 43, 55, 70, 58};
inline constexpr int kScrambleUpperFirst = 13;  // "13".."38" <-> 'A'..'Z'
inline constexpr int kScrambleLowerFirst = 61;  // "61".."86" <-> 'a'..'z'
inline constexpr int kMinScrambleShift = 0;
inline constexpr int kMaxScrambleShift = 40;

// What DescrambleText gives for a text that does not descramble (a damaged
// database value or facts line). The program shows it and carries on.
inline const QString kScrambleErrorMarker = QStringLiteral("[unreadable text]");

// Scrambles raw bytes. Returns an empty string when shift lies outside
// kMinScrambleShift..kMaxScrambleShift (no code could be written then).
QString ScrambleBytes(const QByteArray& bytes, int shift);

// Inverse of ScrambleBytes. std::nullopt when the text is damaged: a group
// of five that holds a character other than a digit (after the letters are
// expanded), an offset index above 13, or a code that gives no byte
// (outside 0..255). A trailing remainder of fewer than five characters is
// ignored.
std::optional<QByteArray> DescrambleBytes(const QString& scrambled, int shift);

// Scrambles the UTF-8 form of text; a fresh random choice on every call.
QString ScrambleText(const QString& text, int shift);

// Descrambles to text; kScrambleErrorMarker when the scrambled text is
// damaged or its bytes are not valid UTF-8.
QString DescrambleText(const QString& scrambled, int shift);

// DescrambleText of a scrambled text given as its UTF-8 bytes, as the
// database keeps it.
QString DescrambleUtf8Text(QByteArrayView scrambled, int shift);

