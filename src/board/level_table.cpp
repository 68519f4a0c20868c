// The level table: reading a level's line and applying it to the board.

#include "board/level_table.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "platform/services.h"

// ---- Splitting and numbers ------------------------------------------------------

std::vector<std::string_view> SplitLines(std::string_view table) {
    tav::SkipByteOrderMark(table);  // a mark at the start belongs to no line
    std::vector<std::string_view> lines;
    size_t start = 0;
    // The bound is inclusive, so a text that ends in a line break gives a last, empty line, and an
    // empty table gives one empty line.
    while (start <= table.size()) {
        size_t end = table.find('\n', start);
        if (end == std::string_view::npos) end = table.size();
        std::string_view line = table.substr(start, end - start);
        // Strips the '\r' of a "\r\n" ending, which would otherwise stick to the last field of the
        // line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == table.size()) break;
        start = end + 1;
    }
    return lines;
}

// Cuts at every comma, with no quoting or trimming. Even an empty line gives one empty field, so
// callers may read element 0 unchecked. The fields are views into the line's text, which has to
// outlive them.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

static bool IsTableSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Trims blanks at both ends, takes at most one sign and then wants nothing but digits: " +5 "
// gives 5, while "1.5", "-" and an empty text give nullopt.
std::optional<int> ParseTableInt(std::string_view text) {
    while (!text.empty() && IsTableSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTableSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Lets through one more than the largest int, because 2147483648 is still needed for
        // -2147483648. Stopping here also keeps value from overflowing on a long run of digits.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // Now that the sign is known, an unsigned 2147483648 is refused here.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

std::string LevelLineFault::Describe(std::string_view tableName) const {
    std::string out = "Level table " + std::string(tableName) + ", line " + std::to_string(line) + ", field " +
                      std::to_string(field);
    // Depends on the wording of the fault: a missing field has no text to quote, and it is told
    // from a present but empty one by the word "missing" in what.
    if (text.empty() && what.find("missing") != std::string::npos)
        out += ": " + what;
    else
        out += " \"" + text + "\": " + what;
    return out;
}

// ---- One line -------------------------------------------------------------------------

namespace {

// Reads fields of one line by position and remembers the first fault.
class FieldReader {
public:
    // Keeps references to both arguments, so the fields and the fault must outlive the reader.
    FieldReader(const std::vector<std::string_view>& f, LevelLineFault& fault) : fields_(f), fault_(fault) {}

    // Positions are 64-bit, since a large count read from the line can push a computed position
    // beyond the int range.
    bool Has(int64_t i) const { return i >= 0 && i < static_cast<int64_t>(fields_.size()); }
    std::string_view Text(int64_t i) const { return Has(i) ? fields_[static_cast<size_t>(i)] : std::string_view(); }

    // The number in field i; a missing or non-numeric field is a fault.
    bool Int(int64_t i, int& out) {
        if (!Has(i)) return Fail(i, "the field is missing; the line is shorter than its counts say");
        auto v = ParseTableInt(Text(i));
        if (!v) return Fail(i, "not a whole number");
        out = *v;
        return true;
    }
    // A count: a number that is not negative.
    bool Count(int64_t i, int& out) {
        if (!Int(i, out)) return false;
        if (out < 0) return Fail(i, "a count cannot be negative");
        return true;
    }
    // A board side: a count small enough to build (the scene shows up to 9 x 9; a
    // larger table line is still read, but one of millions of cells is refused).
    bool Side(int64_t i, int& out) {
        constexpr int kLargestSide = 64;
        if (!Count(i, out)) return false;
        if (out > kLargestSide) return Fail(i, "a board side cannot be above 64 cells");
        return true;
    }
    bool Need(int64_t i) {
        return Has(i) || Fail(i, "the field is missing; the line is shorter than its counts say");
    }

private:
    // Fills in everything but the line number, which ParseLevelLine does not know and its caller
    // sets. Returning false lets a check fail in one expression. Text(i) is empty for a missing
    // field.
    bool Fail(int64_t i, std::string what) {
        fault_.field = static_cast<int>(std::min<int64_t>(i, std::numeric_limits<int>::max()));
        fault_.text = std::string(Text(i));
        fault_.what = std::move(what);
        return false;
    }
    const std::vector<std::string_view>& fields_;
    LevelLineFault& fault_;
};

}  // namespace

// Walks the line from left to right: fixed fields 1 to 10, deleted cells as pairs, obstacles as
// triples, then an optional tail of predefined pieces, difficulty, colours and carpet. The first
// fault ends the parse with nullopt. Field 0, the level number, is left to the caller.
std::optional<LevelLine> ParseLevelLine(const std::vector<std::string_view>& fields, LevelLineFault& fault) {
    FieldReader r(fields, fault);
    LevelLine L;
    if (!r.Int(1, L.moveNumber) || !r.Need(2)) return std::nullopt;
    // Only the exact text "True" counts; "true" or " True" reads as false without a fault.
    L.twoGoals = r.Text(2) == "True";
    if (!r.Int(3, L.goal1Type) || !r.Int(4, L.goal1Number) || !r.Int(5, L.goal2Type) ||
        !r.Int(6, L.goal2Number) || !r.Side(7, L.xDim) || !r.Side(8, L.yDim))
        return std::nullopt;

    int D = 0, O = 0;
    if (!r.Count(9, D) || !r.Need(10)) return std::nullopt;
    // "0" written as such means no obstacles; any other text is a count whose
    // first triple is always read.
    const bool noObstacles = r.Text(10) == "0";
    if (!noObstacles && !r.Count(10, O)) return std::nullopt;

    // p is the next unread field. With D = 2 and O = 1 the pairs take fields 11 to 14 and the
    // triple 15 to 17, which leaves p at 18.
    int64_t p = 11;
    for (int i = 0; i < D; ++i, p += 2) {
        int x = 0, y = 0;
        if (!r.Int(p, x) || !r.Int(p + 1, y)) return std::nullopt;
        L.deleted.push_back({static_cast<float>(x), static_cast<float>(y)});
    }
    if (!noObstacles) {
        // Reached with O = 0 when the count is spelled otherwise than "0", such as "00"; one
        // triple is then still required.
        const int triples = O >= 1 ? O : 1;
        for (int i = 0; i < triples; ++i, p += 3) {
            int x = 0, y = 0;
            if (!r.Int(p, x) || !r.Int(p + 1, y) || !r.Need(p + 2)) return std::nullopt;
            L.obstacles.push_back({MyGrid::InitializeObstacleMode(r.Text(p + 2)), x, y});
        }
    }

    const int64_t q = p;
    L.fieldsRead = static_cast<size_t>(q);
    if (!r.Has(q)) return L;  // no predefined-piece count: the tail keeps its earlier values
    L.hasPredefinedCount = true;
    L.predefinedCountField = static_cast<size_t>(q);
    int N = 0;
    const bool noPredefined = r.Text(q) == "0";
    if (!noPredefined && !r.Count(q, N)) return std::nullopt;
    // e is the last field of the N triples, and the rest of the tail is placed from it. With q =
    // 11 and N = 2 the triples fill 12 to 17, so e = 17, the difficulty is field 18 and the colour
    // count field 19. With N = 0, e equals q.
    const int64_t e = q + 3 * static_cast<int64_t>(N);
    if (r.Has(e + 1) && !r.Int(e + 1, L.difficulty)) return std::nullopt;

    int64_t read = std::max<int64_t>(q + 1, r.Has(e + 1) ? e + 2 : e + 1);
    int C = 0;
    // A line may end before the colour count. hasColours then stays unset and ApplyLevelLine falls
    // back to a default set.
    if (r.Has(e + 2)) {
        L.hasColours = true;
        if (!r.Count(e + 2, C)) return std::nullopt;
        for (int k = 0; k < C; ++k) {
            int colour = 0;
            if (!r.Int(e + 3 + k, colour)) return std::nullopt;
            L.colours.push_back(colour);
        }
        read = e + 3 + C;
    }
    // The triples lie before the difficulty and colours but are read after them, so a fault in
    // those is the one reported if both are bad.
    if (!noPredefined) {
        const int triples = N >= 1 ? N : 1;
        int64_t at = q + 1;
        for (int i = 0; i < triples; ++i, at += 3) {
            MyGrid::NormalPiecePosition n;
            if (!r.Int(at, n.x) || !r.Int(at + 1, n.y) || !r.Int(at + 2, n.color)) return std::nullopt;
            L.normalPieces.push_back(n);
        }
        read = std::max(read, at);
    }
    // The carpet count follows the last colour: with e = 17 and C = 5 it is field 25, and the
    // pairs start at 26.
    if (L.hasColours && r.Has(e + 3 + C)) {
        int K = 0;
        if (!r.Count(e + 3 + C, K)) return std::nullopt;
        L.carpetAnnounced = K;
        int64_t at = e + 4 + C;
        // Unlike the other lists, a carpet list cut short is no fault: reading stops at the last
        // whole pair, and carpetAnnounced keeps the promised number for comparison.
        for (int i = 0; i < K && r.Has(at + 1); ++i, at += 2) {
            int x = 0, y = 0;
            if (!r.Int(at, x) || !r.Int(at + 1, y)) return std::nullopt;
            L.carpet.push_back({PieceType::Carpet, x, y});
        }
        read = at;
    }
    L.fieldsRead = static_cast<size_t>(std::min<int64_t>(read, static_cast<int64_t>(fields.size())));
    return L;
}

// ---- Applying a line ----------------------------------------------------------------

namespace {

// Copies a parsed line to the board and, if there is one, the level manager. Without a manager
// only the board's part is applied.
void ApplyLevelLine(const LevelLine& L, MyGrid& grid, LevelManager* lm) {
    if (lm) {
        lm->moveNumber = L.moveNumber;
        lm->TwoGoals = L.twoGoals;
        lm->Goal1Type = L.goal1Type;
        lm->Goal1Number = L.goal1Number;
        lm->Goal2Type = L.goal2Type;
        lm->Goal2Number = L.goal2Number;
    }
    grid.xDim = L.xDim;
    grid.yDim = L.yDim;
    grid.DeletedPieces = L.deleted;
    grid.ObstaclesPieces = L.obstacles;
    grid.normalPieces.clear();
    // A line without the tail has already emptied normalPieces above, but difficulty, colours and
    // carpet keep what they held before.
    if (!L.hasPredefinedCount) return;

    if (lm) {
        lm->difficulty = L.difficulty;
        if (L.hasColours) {
            lm->selections.resize(PieceColor::Count, false);
            lm->availableNormalPieces = L.colours;
            // An empty colour list leaves the selections as they are, though availableNormalPieces
            // has just become empty.
            if (!L.colours.empty())
                for (int k = 0; k < PieceColor::Count; ++k)
                    lm->selections[static_cast<size_t>(k)] =
                        std::find(L.colours.begin(), L.colours.end(), k) != L.colours.end();
        } else {
            // With no colour count in the line, every selection is switched on and colours 0 to 4
            // are available.
            lm->selections.assign(PieceColor::Count, true);
            lm->availableNormalPieces = {0, 1, 2, 3, 4};
        }
    }
    grid.normalPieces = L.normalPieces;
    grid.carpetPieces = L.carpet;
}

}  // namespace

// Gives the parsed lines of one level in table order. An empty vector means the level has no line;
// nullopt means at least one of its lines is faulty. The scan goes on after a fault, so that each
// bad line is logged.
std::optional<std::vector<LevelLine>> ReadLevelLines(std::string_view table, std::string_view tableName, int level) {
    const std::string wanted = std::to_string(level);
    std::vector<LevelLine> found;
    bool faulty = false;
    const std::vector<std::string_view> lines = SplitLines(table);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string_view> fields = SplitFields(lines[i]);
        // Compared as text, so a line starting with "07" or " 7" does not belong to level 7.
        if (fields[0] != wanted) continue;
        LevelLineFault fault;
        if (auto line = ParseLevelLine(fields, fault)) {
            found.push_back(std::move(*line));
        } else {
            // Lines are reported counting from 1, whereas field numbers count from 0.
            fault.line = static_cast<int>(i) + 1;
            tav::LogError(fault.Describe(tableName));
            faulty = true;
        }
    }
    if (faulty) return std::nullopt;
    return found;
}

void MyGrid::LoadLevelProperties(int LevelNumber) {
    if (textFile.empty()) return;
    const std::optional<std::string> table = tav::ReadTextAsset(textFile);
    if (!table) {
        tav::LogWarning("Level table {} cannot be read", textFile);
        return;
    }
    // Every line of the level is read first; only when all of them are sound are
    // they applied, in order, so a fault leaves the board as it was.
    const auto lines = ReadLevelLines(*table, textFile, LevelNumber);
    if (!lines) {
        tav::LogError("Level {} is not loaded: its line in {} is malformed", LevelNumber, textFile);
        return;
    }
    LevelManager* lm = LM.get();
    // When LM is not set, a LevelManager on the grid's own object is used; lm can still be null
    // after this.
    if (!lm) lm = gameObject().GetComponent<LevelManager>();
    // If a level has several lines, later ones overwrite what earlier ones set. If it has none,
    // nothing is changed.
    for (const LevelLine& line : *lines) ApplyLevelLine(line, *this, lm);
    if (lm)
        for (int colour : lm->availableNormalPieces)
            if (colour < 0 || colour >= PieceColor::Count)
                tav::LogWarning("Level {} in {} plays colour {}, which no piece can show; new pieces never take it", LevelNumber, textFile, colour);
}

// ---- The whole table ---------------------------------------------------------------------

tav::Result<std::map<int, TableLevel>> ReadLevelTable(std::string_view table) {
    // Unlike ReadLevelLines, one bad line does not spoil the result: it is noted in skipped and
    // the other levels are still returned.
    std::map<int, TableLevel> levels;
    tav::Problems skipped;
    const std::vector<std::string_view> lines = SplitLines(table);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find_first_not_of(" \t\r") == std::string_view::npos) continue;
        const auto fields = SplitFields(lines[i]);
        const int lineNo = static_cast<int>(i + 1);
        const auto number = ParseTableInt(fields[0]);
        // The number must turn back into the same text, so "07" and "+7" are refused. This matches
        // the text comparison in ReadLevelLines, which would not find such lines either.
        if (!number || std::to_string(*number) != fields[0]) {
            skipped.Add("", lineNo, "field 0", "\"" + std::string(fields[0]) + "\" is not a level number");
            continue;
        }
        LevelLineFault fault;
        auto parsed = ParseLevelLine(fields, fault);
        if (!parsed) {
            skipped.Add("", lineNo, "field " + std::to_string(fault.field),
                        fault.what + " (\"" + fault.text + "\")");
            continue;
        }
        // A repeated level replaces the earlier entry. A faulty repeat never gets here, so the
        // earlier sound line stays.
        levels[*number] = {*number, lineNo, std::move(*parsed)};
    }
    return {std::move(levels), std::move(skipped)};
}

// Returns the table with field 1, the move number, replaced for the levels in moves. The rest of
// the text is kept as it was, including the byte-order mark, the line endings and a last line
// without one.
std::string WithMoveLimits(std::string_view table, const std::map<int, int>& moves) {
    std::string_view body = table;
    const bool mark = tav::SkipByteOrderMark(body);
    // The lines with their endings, so that they are put back as they were.
    std::vector<std::string> lines;
    for (size_t start = 0; start < body.size();) {
        const size_t nl = body.find('\n', start);
        const size_t end = nl == std::string_view::npos ? body.size() : nl + 1;
        lines.emplace_back(body.substr(start, end - start));
        start = end;
    }
    // The last line of a level is the one to edit, since its move number is the one that holds
    // when LoadLevelProperties applies the lines in order.
    std::map<int, size_t> lastLine;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view first = std::string_view(lines[i]).substr(0, lines[i].find_first_of(",\r\n"));
        const auto number = ParseTableInt(first);
        if (number && std::to_string(*number) == first) lastLine[*number] = i;
    }
    for (const auto& [level, limit] : moves) {
        auto it = lastLine.find(level);
        // A level that the table does not list is passed over; no line is added for it.
        if (it == lastLine.end()) continue;
        std::string& line = lines[it->second];
        const size_t a = line.find(',');
        if (a == std::string::npos) continue;
        // Stopping at '\r' or '\n' too keeps the ending when the move number is the last field.
        // For "7,30,True" and a limit of 25, a is 1 and b is 4, so two characters are replaced and
        // the line becomes "7,25,True".
        const size_t b = line.find_first_of(",\r\n", a + 1);
        line.replace(a + 1, (b == std::string::npos ? line.size() : b) - a - 1, std::to_string(limit));
    }
    std::string out(mark ? tav::kByteOrderMark : "");
    for (const std::string& l : lines) out += l;
    return out;
}

// An unknown or empty name is not a fault: it becomes a Bubble, so a misspelt obstacle in the
// table still yields a piece.
MyGrid::PieceType MyGrid::InitializeObstacleMode(std::string_view InputMode) {
    return PieceTypeFromName(InputMode).value_or(PieceType::Bubble);
}

// ---- Choosing the level: level/level_choice.cpp -----------------------------------------

void MyGrid::Awake() { ChooseAndLoadLevel(); }
