#pragma once
// Numbers the player reads are written in Persian digits (۰ to ۹); files, logs and
// the command line keep ASCII digits. Every label that shows a count, a level, a
// balance or a time passes its text through here just before it is drawn.

#include <string>
#include <string_view>

// Replaces each ASCII digit of `text` by its Persian digit; everything else (signs,
// separators, Persian words, rich-text tags' sizes excepted) is kept as it is. Digits
// inside rich-text tags such as <size=85> or <color=#FF0000> stay ASCII, so the tags
// still parse.
inline std::string ToPersianDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    bool inTag = false;
    for (const char c : text) {
        if (c == '<') inTag = true;
        if (c == '>') inTag = false;
        if (!inTag && c >= '0' && c <= '9') {
            // U+06F0 + d is 0xDB 0xB0+d in UTF-8.
            out += static_cast<char>(0xDB);
            out += static_cast<char>(0xB0 + (c - '0'));
        } else {
            out += c;
        }
    }
    return out;
}

inline std::string PersianNumber(long long value) { return ToPersianDigits(std::to_string(value)); }
