#pragma once
// Rich-text tags of a label's text.

#include <string>
#include <string_view>

// The text without its <color=...> and </color> tags, so that the label's own colour
// (a difficulty theme's) shows; the other tags stay. An unclosed tag ends the text.
inline std::string WithoutColorTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 7, "<color=") == 0 || text.compare(i, 8, "</color>") == 0) {
            const size_t end = text.find('>', i);
            if (end == std::string_view::npos) break;
            i = end + 1;
            continue;
        }
        out += text[i++];
    }
    return out;
}
