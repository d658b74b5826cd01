#pragma once
// A fixed-capacity text of at most N bytes (UTF-8), stored inline.
//
// The ephemeris records carry their display texts by value and are filled
// many thousands of times in a row, so their texts must not allocate.
// Capacities are in bytes: a value that does not fit is cut at a UTF-8
// character boundary, never in the middle of a character.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
class ShortString {
public:
    constexpr ShortString() = default;
    constexpr ShortString(std::string_view s) { assign(s); }  // NOLINT: implicit by design
    constexpr ShortString(const char* s) : ShortString(std::string_view(s)) {}  // NOLINT

    constexpr ShortString& operator=(std::string_view s) { assign(s); return *this; }
    constexpr ShortString& operator=(const char* s) { assign(std::string_view(s)); return *this; }

    constexpr void assign(std::string_view s) {
        std::size_t n = std::min(s.size(), N);
        // Never end inside a multi-byte character.
        if (n < s.size())
            while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        for (std::size_t i = 0; i < n; ++i) buf_[i] = s[i];
        len_ = static_cast<unsigned char>(n);
        buf_[n] = '\0';
    }
    constexpr ShortString& operator+=(std::string_view s) {
        char tmp[N + 1] = {};
        const std::size_t keep = len_;
        for (std::size_t i = 0; i < keep; ++i) tmp[i] = buf_[i];
        std::size_t add = std::min(s.size(), N - keep);
        if (add < s.size())
            while (add > 0 && (static_cast<unsigned char>(s[add]) & 0xC0) == 0x80) --add;
        for (std::size_t i = 0; i < add; ++i) tmp[keep + i] = s[i];
        assign(std::string_view(tmp, keep + add));
        return *this;
    }

    constexpr std::string_view view() const { return std::string_view(buf_, len_); }
    constexpr operator std::string_view() const { return view(); }  // NOLINT
    std::string str() const { return std::string(view()); }
    constexpr const char* c_str() const { return buf_; }
    constexpr std::size_t size() const { return len_; }
    constexpr bool empty() const { return len_ == 0; }
    static constexpr std::size_t capacity() { return N; }

    friend constexpr bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
    friend constexpr bool operator==(const ShortString& a, const char* b) { return a.view() == std::string_view(b); }
    template <std::size_t M>
    friend constexpr bool operator==(const ShortString& a, const ShortString<M>& b) { return a.view() == b.view(); }

private:
    static_assert(N < 256, "ShortString holds at most 255 bytes");
    char buf_[N + 1] = {};
    unsigned char len_ = 0;
};
