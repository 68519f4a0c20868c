// A fuzz input may begin with a line of whole numbers (stored values to start from)
// before the JSON text it feeds the reader.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Takes the leading line of numbers off `text`, at most `most` of them, each read as
// any 32-bit pattern; none when the text starts with its JSON.
inline std::vector<int32_t> TakeLeadingNumbers(std::string& text, size_t most) {
    std::vector<int32_t> values;
    if (text.empty() || text[0] == '{') return values;
    const size_t end = text.find('\n');
    const std::string line = text.substr(0, end);
    text = end == std::string::npos ? "" : text.substr(end + 1);
    const char* p = line.data();
    const char* const stop = p + line.size();
    while (p < stop && values.size() < most) {
        while (p < stop && *p == ' ') ++p;
        int64_t v = 0;
        const auto [next, error] = std::from_chars(p, stop, v);
        if (error != std::errc()) break;
        values.push_back(static_cast<int32_t>(static_cast<uint64_t>(v)));  // any bit pattern
        p = next;
    }
    return values;
}
