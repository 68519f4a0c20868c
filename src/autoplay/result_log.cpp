/*
 * Keeps the autoplay log as text: adds plays to it, parses it into an AutoplayHistory and prints a
 * history back. SaveAutoplayResult edits a file under a folder lock, and AppendAutoplayPlays makes
 * the same edit on a text in memory. Both work on raw lines and never parse the plays already
 * there, so a line the parser would refuse is carried along. They extend a level's last line
 * because ParseAutoplayHistory lets a later line of a level win; the two rules must change
 * together.
 */
#include "autoplay/result_log.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>
#include <sstream>

#include "platform/files.h"
#include "platform/services.h"

// Of the runtime.
using tav::DataDirectory;
using tav::FolderLock;
using tav::kByteOrderMark;
using tav::LockFolderOf;
using tav::Problem;
using tav::Problems;
using tav::ReadInputFile;
using tav::ReadInputFileIfAny;
using tav::Result;
using tav::SkipByteOrderMark;
using tav::WriteTextFileAtomically;

namespace {

// The result has at least one element, even for an empty line, so callers may read element 0
// unchecked. A separator at the end yields a last empty field.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = line.find(sep, start);
        out.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The whole trimmed field must be the number: "17x", an empty field and a value too large for int
// all give nullopt. The plus sign is dropped first because from_chars does not accept one.
std::optional<int> ParseInt(const std::string& field) {
    std::string t = Trim(field);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    int v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

std::optional<bool> ParseBool(const std::string& field) {
    std::string t = Trim(field);
    for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "true") return true;
    if (t == "false") return false;
    return std::nullopt;
}

// A newline at the end of the text adds no empty last line. Dropping '\r' means a log with Windows
// line ends is written back with plain newlines by the functions that rejoin these lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

const char* Outcome(bool won) { return won ? "True" : "False"; }

}  // namespace

// The search is linear so that levels_ can stay in file order. Appending may reallocate levels_,
// so a pointer from Find must not be kept across a call to Set.
void AutoplayHistory::Set(int level, std::vector<AutoplayPlay> plays) {
    for (auto& l : levels_)
        if (l.number == level) {
            l.plays = std::move(plays);
            return;
        }
    levels_.push_back({level, std::move(plays)});
}

const std::vector<AutoplayPlay>* AutoplayHistory::Find(int level) const {
    for (auto& l : levels_)
        if (l.number == level) return &l.plays;
    return nullptr;
}

std::string AutoplayResultPath() { return DataDirectory() + "/AutoplayResult.csv"; }

bool SaveAutoplayResult(const std::string& path, int levelNumber, int movesUsed, bool win) {
    const std::string level = std::to_string(levelNumber);
    const std::string pair = std::to_string(movesUsed) + "," + Outcome(win);
    // Taken before the read and held until the function returns, so the read, the edit and the
    // replacement of the file form one step for others that take this lock.
    Result<FolderLock> lock = LockFolderOf(path);  // the autoplay tool may append to it meanwhile
    if (!lock) {
        lock.problems().Log("Autoplay result not saved: ");
        return false;
    }
    auto text = ReadInputFileIfAny(path);
    if (!text) {
        text.problems().Log("Autoplay result not saved: ");
        return false;
    }
    std::string_view body = *text;
    const bool mark = SkipByteOrderMark(body);
    std::vector<std::string> lines = Lines(std::string(body));
    // Index of the level's last line, or -1. With "12,17,True" in the log, a lost play of 25 moves
    // makes it "12,17,True,25,False"; without a line for level 12, "12,25,False" goes at the end.
    int last = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (Split(lines[i], ',')[0] == level) last = static_cast<int>(i);
    if (last >= 0)
        lines[last] += "," + pair;
    else
        lines.push_back(level + "," + pair);
    std::string out(mark ? kByteOrderMark : "");
    for (auto& l : lines) out += l + "\n";
    return WriteTextFileAtomically(path, out);
}

std::string AppendAutoplayPlays(const std::string& text, const std::vector<std::pair<int, AutoplayPlay>>& plays) {
    std::string_view body = text;
    const bool mark = SkipByteOrderMark(body);
    std::vector<std::string> lines = Lines(std::string(body));
    std::map<std::string, size_t> lineOf;  // level -> its last line
    // Later lines overwrite earlier entries, which leaves the last line of each level. A line
    // without a comma is its own key, as find gives npos and substr then takes the whole line.
    for (size_t i = 0; i < lines.size(); ++i) lineOf[lines[i].substr(0, lines[i].find(','))] = i;
    for (const auto& [level, play] : plays) {
        const std::string number = std::to_string(level);
        const std::string pair = std::to_string(play.movesUsed) + "," + Outcome(play.won);
        auto it = lineOf.find(number);
        if (it != lineOf.end()) {
            lines[it->second] += "," + pair;
        } else {
            // The size before the push is the index the new line gets. Recording it lets a later
            // play of the same level in this batch join that line.
            lineOf[number] = lines.size();
            lines.push_back(number + "," + pair);
        }
    }
    std::string out(mark ? kByteOrderMark : "");
    for (auto& l : lines) out += l + "\n";
    return out;
}

Result<AutoplayHistory> ParseAutoplayHistory(const std::string& text) {
    std::string_view body = text;
    SkipByteOrderMark(body);
    AutoplayHistory history;
    auto lines = Lines(std::string(body));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (Trim(lines[i]).empty()) continue;
        auto fields = Split(lines[i], ',');
        if (fields.size() < 3) continue;
        // Reads the current line's fields by reference, so it is made after the split. Line and
        // field are reported counting from 1.
        auto fail = [&](size_t field, const std::string& what) {
            return Problem{"", static_cast<int>(i + 1), "field " + std::to_string(field + 1),
                           what + " \"" + fields[field] + "\""};
        };
        auto level = ParseInt(fields[0]);
        if (!level) return fail(0, "not a level number:");
        std::vector<AutoplayPlay> plays;
        // Fields are taken in pairs after the level number. A move count with no outcome after it
        // is not read: "12,17,True,25" gives one play.
        for (size_t f = 1; f + 1 < fields.size(); f += 2) {
            auto moves = ParseInt(fields[f]);
            if (!moves) return fail(f, "not a move count:");
            if (*moves < 0 || *moves > kMostMovesInALog)
                return fail(f, "no play uses below 0 or above " + std::to_string(kMostMovesInALog) + " moves:");
            auto won = ParseBool(fields[f + 1]);
            if (!won) return fail(f + 1, "not True or False:");
            plays.push_back({*moves, *won});
        }
        history.Set(*level, std::move(plays));
    }
    return history;
}

Result<AutoplayHistory> LoadAutoplayHistory(const std::string& path) {
    auto text = ReadInputFile(path);
    if (!text) return text.problems();
    auto history = ParseAutoplayHistory(*text);
    // The parser sees only text, so the path is added to its problems here.
    history.problems().In(path);
    return history;
}

// A level without plays becomes a line with its number alone, which ParseAutoplayHistory skips, so
// such a level does not survive a round trip.
std::string FormatAutoplayHistory(const AutoplayHistory& data) {
    std::string out;
    for (auto& l : data.levels()) {
        out += std::to_string(l.number);
        for (auto& p : l.plays) {
            out += ',';
            out += std::to_string(p.movesUsed);
            out += ',';
            out += Outcome(p.won);
        }
        out += "\n";
    }
    return out;
}

bool UpdatAutoplayHistory(const std::string& path, const AutoplayHistory& data) {
    return WriteTextFileAtomically(path, FormatAutoplayHistory(data));
}

