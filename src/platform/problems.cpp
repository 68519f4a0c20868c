/*
 * Turns problems found in input into single-line messages and deals with the byte-order mark. The
 * parts of a problem are joined first and the whole text is escaped once, so file and field names
 * are covered too. Lists are described and logged through that same per-problem path.
 */
#include "platform/problems.h"

#include <cstdio>

#include "platform/services.h"

namespace tav {

std::string Problem::Describe() const {
    std::string out = file;
    auto part = [&out](const std::string& p) {
        if (p.empty()) return;
        if (!out.empty()) out += ", ";
        out += p;
    };
    if (line > 0) part("line " + std::to_string(line));
    part(field);
    if (!out.empty()) out += ": ";
    out += what;
    return EscapeControl(out);
}

Problems& Problems::In(const std::string& file) {
    for (Problem& p : list_)
        if (p.file.empty()) p.file = file;
    return *this;
}

std::string Problems::Describe() const {
    std::string out;
    for (const Problem& p : list_) {
        if (!out.empty()) out += '\n';
        out += p.Describe();
    }
    return out;
}

void Problems::Log(std::string_view prefix) const {
    for (const Problem& p : list_) LogError("{}{}", prefix, p.Describe());
}

std::string EscapeControl(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes above 0x7F do not turn negative and get escaped as control
        // characters.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Tested at every position, not just the start. The loop's own ++i covers the third byte,
        // so only 2 are added here.
        if (text.substr(i, kByteOrderMark.size()) == kByteOrderMark) {
            out += "\\uFEFF";
            i += kByteOrderMark.size() - 1;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool SkipByteOrderMark(std::string_view& text) {
    if (text.substr(0, kByteOrderMark.size()) != kByteOrderMark) return false;
    text.remove_prefix(kByteOrderMark.size());
    return true;
}

}  // namespace tav
