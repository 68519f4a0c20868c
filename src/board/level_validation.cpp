/*
 * Turns the text of a level table into a list of LevelProblem records, going on after a finding
 * where it can, so that one run shows as much as possible. CheckLines splits the text, parses each
 * non-blank line and hands it to CheckLine, which tests the size first, then the cells and
 * colours, and the goals last, because later checks use the sets that earlier ones fill. A Checker
 * carries the line and level numbers and appends to the shared list. Both public validators run
 * CheckLines; the whole-table one then walks the level numbers for gaps. UnplayableReason needs
 * just a parsed line.
 */
#include "board/level_validation.h"

#include <cstdint>
#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <set>

#include "board/cell.h"
#include "board/level_table.h"
#include "board/piece_catalog.h"
#include "board/piece_type.h"
#include "level/level_manager.h"

namespace {

constexpr int kMaxBoardSize = 9;  // the level scene fits boards up to 9 x 9
// Upper end of the obstacle goals in CheckGoal, which start at 9. It comes from the enum, so the
// order of the enumerators matters here.
constexpr int kLastObstacleGoal = static_cast<int>(LevelManager::Types::GiftBox_Empty);

// Stamps each finding with its line and level. The list is held by reference and must outlive the
// checker; findings stay in the order they are made.
struct Checker {
    int line;
    int level;
    std::vector<LevelProblem>& out;
    void Report(std::string field, std::string what) { out.push_back({line, level, std::move(field), std::move(what)}); }
    void Warn(std::string field, std::string what) {
        out.push_back({line, level, std::move(field), std::move(what), true});
    }
};

// Coordinates count from 0 and the sizes are exclusive: with xDim 9, x runs from 0 to 8.
bool OnBoard(const LevelLine& l, int x, int y) { return x >= 0 && y >= 0 && x < l.xDim && y < l.yDim; }

std::string CellText(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// Does a piece of this kind count toward goal type `goal`?
bool Serves(PieceType kind, int goal) {
    const auto& catalog = PieceCatalog::Shipped();
    // The kind's own catalogue colour is tried first. Failing that, a family member with the
    // goal's colour is enough, so a kind can count toward a goal that its own colour does not
    // name.
    if (catalog.ColorOf(kind) == goal) return true;
    if (const auto* s = catalog.Find(kind))
        for (PieceType member : s->family)
            if (catalog.ColorOf(member) == goal) return true;
    return false;
}

// Works through the goal types by range: 0 to 4 are colours, 5 to 8 special pieces, then obstacles
// up to kLastObstacleGoal, and the carpet. The ranges rest on the order of the tests, as each
// branch gives only its upper end. Needs a board size that has passed CheckLine and the full set
// of cut-out cells. A bad amount does not end the check, so one goal can yield two findings.
void CheckGoal(Checker& c, const LevelLine& l, const std::set<Cell>& cut, int which, int type,
               int amount) {
    const std::string field = "goal " + std::to_string(which);
    if (amount <= 0) c.Report(field, "amount " + std::to_string(amount) + " is not above 0");
    if (type < 0 || type > LevelManager::kCarpetGoal) {
        c.Report(field, "type " + std::to_string(type) + " is not a goal type");
        return;
    }
    if (type <= 4) {
        // The conditional yields a temporary vector in both cases, and binding it to a const
        // reference keeps it alive to the end of the block.
        const auto& colours = l.hasColours ? l.colours : std::vector<int>{0, 1, 2, 3, 4};
        bool inPlay = false;
        for (int col : colours) inPlay |= col == type;
        if (!inPlay) c.Report(field, "colour " + std::to_string(type) + " is not among the colours in play");
    } else if (type <= 8) {
        // Special pieces leave the board through their own clearing, which counts nothing.
        c.Report(field, "goal type " + std::to_string(type) +
                            " (a special piece) can never be reached: special pieces do not count when they fire");
    } else if (type <= kLastObstacleGoal) {
        // Obstacles off the board or on a cut-out cell are left out of the count, as CheckLine has
        // reported them and they cannot help the goal. An amount of 5 with three fitting obstacles
        // is reported as 5 against 3.
        int count = 0;
        for (auto& o : l.obstacles)
            if (OnBoard(l, o.x, o.y) && !cut.count({o.x, o.y}) && Serves(o.type, type)) ++count;
        if (count < amount)
            c.Report(field, "needs " + std::to_string(amount) + " obstacles of goal type " + std::to_string(type) +
                                " but the board has " + std::to_string(count));
    } else if (type == LevelManager::kCarpetGoal) {
        // Carpet spreads from carpeted cells over cleared neighbours: the cells it can
        // reach are the live cells connected to the carpet.
        std::set<Cell> seen;
        std::deque<Cell> queue;
        // A carpet cell listed twice enters the queue once, because the second insert fails; the
        // start count is therefore one of distinct cells.
        for (auto& p : l.carpet)
            if (OnBoard(l, p.x, p.y) && !cut.count({p.x, p.y}) && seen.insert({p.x, p.y}).second)
                queue.push_back({p.x, p.y});
        // Must be taken before the flood adds to the set, since the goal counts new carpet and not
        // the cells that have it from the start.
        const int start = static_cast<int>(seen.size());
        while (!queue.empty()) {
            const Cell at = queue.front();
            queue.pop_front();
            for (const Cell step : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
                const Cell next = at + step;
                // Cells are marked when queued, not when taken out, so none is queued twice and
                // the loop ends. Obstacles do not stop the flood here; board edges and cut-out
                // cells do.
                if (OnBoard(l, next.x, next.y) && !cut.count(next) && seen.insert(next).second) queue.push_back(next);
            }
        }
        // On a 3 x 3 board with nothing cut out and one carpet cell, the flood sees 9 cells, so 9
        // - 1 = 8 can be gained and an amount of 9 is reported.
        const int reachable = static_cast<int>(seen.size()) - start;
        if (start == 0)
            c.Report(field, "a carpet goal needs at least one carpet cell to spread from");
        else if (reachable < amount)
            c.Report(field, "needs " + std::to_string(amount) + " new carpet cells but only " +
                                std::to_string(reachable) + " can be reached from the carpet");
    }
}

// What the loader reads as the format says, though the author likely meant otherwise.
void WarnAboutWriting(Checker& c, const LevelLine& l, const std::vector<std::string_view>& fields) {
    auto quoted = [](std::string_view t) { return "\"" + std::string(t) + "\""; };
    // The comparison is exact, so "true" or " True" draws the warning too.
    if (fields.size() > 2 && fields[2] != "True" && fields[2] != "False")
        c.Warn("two goals", quoted(fields[2]) + " reads as one goal: only \"True\" means two");
    // A count of none is the single character "0"; any other zero ("00", " 0") is a
    // count whose first entry is read all the same.
    auto zero = [&](size_t at, const char* field, const char* entry) {
        if (at >= fields.size() || fields[at] == "0") return;
        // Text that is no number gives no warning here; the test is for fields that parse to zero
        // but are spelled otherwise.
        if (auto v = ParseTableInt(fields[at]); v && *v == 0)
            c.Warn(field, quoted(fields[at]) + " is not \"0\": one " + entry + " is read all the same");
    };
    zero(10, "obstacle count", "obstacle");
    if (l.hasPredefinedCount) zero(l.predefinedCountField, "predefined piece count", "predefined piece");
    // The size is cast to int because the announced count is -1 when there is none; compared as
    // unsigned, -1 would turn into a huge number and always warn.
    if (l.carpetAnnounced > static_cast<int>(l.carpet.size()))
        c.Warn("carpet count", std::to_string(l.carpetAnnounced) + " carpet cells announced, " +
                                   std::to_string(l.carpet.size()) + " given");
    // The comparison also protects the subtraction below, which is unsigned and would wrap if
    // fewer fields were present than read.
    if (fields.size() > l.fieldsRead)
        c.Warn("end of line", std::to_string(fields.size() - l.fieldsRead) + " field" +
                                  (fields.size() - l.fieldsRead == 1 ? "" : "s") + " after the last one read");
}

void CheckLine(Checker& c, const LevelLine& l, const std::vector<std::string_view>& fields) {
    WarnAboutWriting(c, l, fields);
    if (l.moveNumber <= 0) c.Report("moves", "move limit " + std::to_string(l.moveNumber) + " is not above 0");
    // Nothing after this makes sense without a usable size: OnBoard would refuse good cells or
    // accept far too many. The limit also keeps the flood in CheckGoal to at most 81 cells.
    if (l.xDim < 1 || l.yDim < 1 || l.xDim > kMaxBoardSize || l.yDim > kMaxBoardSize) {
        c.Report("size", std::to_string(l.xDim) + " x " + std::to_string(l.yDim) + " is not between 1 x 1 and 9 x 9");
        return;
    }
    std::set<Cell> cut;
    for (auto& d : l.deleted) {
        int x = static_cast<int>(d.x), y = static_cast<int>(d.y);
        if (!OnBoard(l, x, y)) c.Report("deleted cells", CellText(x, y) + " is off the board");
        cut.insert({x, y});
    }
    // Obstacle names as written: an unknown one would silently load as a bubble.
    const size_t firstObstacle = 11 + 2 * l.deleted.size();
    // Filled with obstacle cells that passed the position tests, and then used to keep predefined
    // pieces off them, so the obstacle loop has to run first.
    std::set<Cell> occupied;
    for (size_t i = 0; i < l.obstacles.size(); ++i) {
        const auto& o = l.obstacles[i];
        // Fields 0 to 10 are fixed, then come two per deleted cell and three per obstacle with the
        // name last. With two deleted cells the second obstacle (i = 1) has its name at 11 + 4 + 3
        // + 2 = 20.
        const size_t nameField = firstObstacle + 3 * i + 2;
        if (nameField < fields.size()) {
            // The kind must lie between Bubble and GiftBox_Empty3 in the enum, so an obstacle kind
            // declared outside that span would be refused.
            auto kind = PieceTypeFromName(fields[nameField]);
            if (!kind || static_cast<int>(*kind) < static_cast<int>(PieceType::Bubble) ||
                static_cast<int>(*kind) > static_cast<int>(PieceType::GiftBox_Empty3))
                c.Report("obstacle " + std::to_string(i + 1), "\"" + std::string(fields[nameField]) +
                                                                 "\" is not an obstacle kind");
        }
        // One chain, so an obstacle gets at most one finding about its position, and only a cell
        // on the board that is not cut out enters the occupied set.
        if (!OnBoard(l, o.x, o.y)) c.Report("obstacle " + std::to_string(i + 1), CellText(o.x, o.y) + " is off the board");
        else if (cut.count({o.x, o.y})) c.Report("obstacle " + std::to_string(i + 1), CellText(o.x, o.y) + " is a cut-out cell");
        else if (!occupied.insert({o.x, o.y}).second)
            c.Report("obstacle " + std::to_string(i + 1), CellText(o.x, o.y) + " already holds an obstacle");
    }
    std::map<Cell, int> predefined;  // cell -> colour
    for (size_t i = 0; i < l.normalPieces.size(); ++i) {
        const auto& p = l.normalPieces[i];
        const std::string field = "predefined piece " + std::to_string(i + 1);
        // Like the obstacle chain, this stores a piece only once its cell has passed. When two
        // pieces share a cell the first one's colour stays, as emplace does not overwrite.
        if (!OnBoard(l, p.x, p.y)) c.Report(field, CellText(p.x, p.y) + " is off the board");
        else if (cut.count({p.x, p.y})) c.Report(field, CellText(p.x, p.y) + " is a cut-out cell");
        else if (occupied.count({p.x, p.y})) c.Report(field, CellText(p.x, p.y) + " holds an obstacle");
        else if (!predefined.emplace(Cell{p.x, p.y}, p.color).second)
            c.Report(field, CellText(p.x, p.y) + " already holds a predefined piece");
        // Kept apart from the position chain, so a piece with both a bad cell and a bad colour is
        // reported for each.
        if (p.color < 0 || p.color > 4) c.Report(field, "colour " + std::to_string(p.color) + " is not 0 to 4");
    }
    // The first fill never recolours predefined pieces, so a line or square they form
    // would stand on the board at the start.
    auto colourAt = [&](int x, int y) {
        // Looking past the edge is fine, since the map holds cells on the board only and a missing
        // one gives -1, which equals none of the valid colours.
        auto it = predefined.find({x, y});
        return it == predefined.end() ? -1 : it->second;
    };
    // Each piece is tried as the left or upper end of a line and as the upper left of a square. A
    // row of four from (0,0) is thus reported twice, from (0,0) and from (1,0).
    for (const auto& [cell, colour] : predefined) {
        const auto [x, y] = cell;
        const bool across = colourAt(x + 1, y) == colour && colourAt(x + 2, y) == colour;
        const bool down = colourAt(x, y + 1) == colour && colourAt(x, y + 2) == colour;
        const bool square = colourAt(x + 1, y) == colour && colourAt(x, y + 1) == colour && colourAt(x + 1, y + 1) == colour;
        if (across || down || square)
            c.Report("predefined pieces", "the pieces from " + CellText(x, y) + " already make a " +
                                              (square && !across && !down ? "square" : "line") + " at the start");
    }
    if (l.hasColours) {
        std::set<int> seen;
        if (l.colours.empty()) c.Report("colours", "no colour is in play");
        for (int col : l.colours) {
            // Out-of-range colours never enter the set, so a repeated 7 is reported as out of
            // range both times and not as a duplicate.
            if (col < 0 || col > 4) c.Report("colours", "colour " + std::to_string(col) + " is not 0 to 4");
            else if (!seen.insert(col).second) c.Report("colours", "colour " + std::to_string(col) + " is listed twice");
        }
    }
    for (size_t i = 0; i < l.carpet.size(); ++i) {
        const auto& p = l.carpet[i];
        const std::string field = "carpet cell " + std::to_string(i + 1);
        if (!OnBoard(l, p.x, p.y)) c.Report(field, CellText(p.x, p.y) + " is off the board");
        else if (cut.count({p.x, p.y})) c.Report(field, CellText(p.x, p.y) + " is a cut-out cell");
    }
    if (static_cast<int>(cut.size()) >= l.xDim * l.yDim)
        c.Report("deleted cells", "every cell is cut out");
    else if (const std::string why = UnplayableReason(l); !why.empty())
        c.Report("board", why);
    CheckGoal(c, l, cut, 1, l.goal1Type, l.goal1Number);
    if (l.twoGoals) CheckGoal(c, l, cut, 2, l.goal2Type, l.goal2Number);
}

}  // namespace

// Can be called on a line the validator has not passed, so it makes its own tests of colours and
// size. An empty string means that neither obstacle to play was found.
std::string UnplayableReason(const LevelLine& l) {
    std::set<int> colours;
    // Repeats and numbers outside 0 to 4 do not count: the list 0, 1, 1, 7 leaves two colours and
    // is refused.
    for (int col : l.hasColours ? l.colours : std::vector<int>{0, 1, 2, 3, 4})
        if (col >= 0 && col <= 4) colours.insert(col);
    if (colours.size() < 3)
        return (colours.size() == 1 ? std::string("only one colour is in play")
                                    : "only " + std::to_string(colours.size()) + " colours are in play") +
               ": with fewer than three every refill makes a new match and the board never settles";
    if (l.xDim < 1 || l.yDim < 1) return "the board has no cells";
    // A swap makes a match only where three free cells stand in a line and a fourth
    // free cell beside one of them can bring the third piece of a colour in.
    std::set<Cell> blocked;
    for (const auto& d : l.deleted) blocked.insert({static_cast<int>(d.x), static_cast<int>(d.y)});
    // Obstacle cells are treated like cut-out ones, so the answer is about the board as it starts,
    // before an obstacle has been cleared.
    for (const auto& o : l.obstacles) blocked.insert({o.x, o.y});
    auto free = [&](Cell c) { return OnBoard(l, c.x, c.y) && !blocked.count(c); };
    for (int x = 0; x < l.xDim; ++x)
        for (int y = 0; y < l.yDim; ++y)
            for (const Cell step : {Cell{1, 0}, Cell{0, 1}}) {
                const Cell first{x, y};
                const Cell line[3] = {first, first + step, first + step + step};
                if (!free(line[0]) || !free(line[1]) || !free(line[2])) continue;
                for (const Cell cell : line)
                    for (const Cell next : {cell + Cell{1, 0}, cell + Cell{-1, 0}, cell + Cell{0, 1}, cell + Cell{0, -1}}) {
                        const bool inLine = std::find(std::begin(line), std::end(line), next) != std::end(line);
                        // One such place is enough and ends the search. A 4 x 1 board passes, with
                        // (3,0) beside the line from (0,0) to (2,0); a 3 x 1 board has no fourth
                        // cell and fails.
                        if (!inLine && free(next)) return {};
                    }
            }
    return "no match can ever be made: the board has no three free cells in a line with a fourth beside them";
}

std::string LevelProblem::Describe() const {
    std::string s = warning ? "warning: " : "";
    s += line > 0 ? "line " + std::to_string(line) : "table";
    if (level > 0) s += ", level " + std::to_string(level);
    if (!field.empty()) s += ", " + field;
    return s + ": " + what;
}

namespace {

// Besides the findings it fills lineOfLevel with the first line of each readable level number,
// from which ValidateLevelTable works out the gaps.
std::vector<LevelProblem> CheckLines(std::string_view table, std::map<int, int>& lineOfLevel) {
    std::vector<LevelProblem> problems;
    const auto lines = SplitLines(table);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i + 1);
        // Blank lines are passed over but still counted, so reported numbers agree with a text
        // editor.
        if (lines[i].find_first_not_of(" \t\r") == std::string_view::npos) continue;
        const auto fields = SplitFields(lines[i]);
        auto number = ParseTableInt(fields[0]);
        if (!number) {
            problems.push_back({lineNo, 0, "level number", "\"" + std::string(fields[0]) + "\" is not a number"});
            continue;
        }
        Checker c{lineNo, *number, problems};
        // Turning the number back into text shows spellings that parse but differ, such as "007"
        // or "+7". The line is still checked as that level.
        if (std::to_string(*number) != fields[0])
            c.Report("level number", "\"" + std::string(fields[0]) + "\" never matches: write it as " +
                                         std::to_string(*number));
        if (auto [it, fresh] = lineOfLevel.emplace(*number, lineNo); !fresh)
            c.Report("level number", "also on line " + std::to_string(it->second) + "; only the later line is played");
        LevelLineFault fault;
        auto parsed = ParseLevelLine(fields, fault);
        if (!parsed) {
            c.Report("field " + std::to_string(fault.field), fault.what + " (\"" + fault.text + "\")");
            continue;
        }
        if (!parsed->hasPredefinedCount || !parsed->hasColours)
            c.Report("tail", "the line stops before its colour list, so it depends on the level played before it");
        CheckLine(c, *parsed, fields);
    }
    return problems;
}

}  // namespace

std::vector<LevelProblem> ValidateLevelLines(std::string_view table) {
    std::map<int, int> lineOfLevel;
    return CheckLines(table, lineOfLevel);
}

std::vector<LevelProblem> ValidateLevelTable(std::string_view table) {
    std::map<int, int> lineOfLevel;
    std::vector<LevelProblem> problems = CheckLines(table, lineOfLevel);
    // Also true when lines exist but none has a readable number; this finding then follows those
    // about the lines.
    if (lineOfLevel.empty()) {
        problems.push_back({0, 0, "", "the table has no level"});
        return problems;
    }
    int64_t expected = 1;  // 64 bits: the last level may be the largest int
    // The map runs in ascending order, which is what lets one running number find the gaps. Levels
    // 1, 2 and 5 make it 2, then 3, and at 5 report levels 3 to 4 as missing.
    for (auto& [level, lineNo] : lineOfLevel) {
        if (level != expected)
            problems.push_back({lineNo, level, "level number",
                                level < expected        ? "is below 1"
                                : level == expected + 1 ? "level " + std::to_string(expected) + " is missing"
                                                        : "levels " + std::to_string(expected) + " to " +
                                                              std::to_string(level - 1) + " are missing"});
        // The maximum keeps numbers below 1 from pulling the expectation down: after level -3 it
        // is still 1, not -2.
        expected = std::max<int64_t>(expected, int64_t{level} + 1);
    }
    return problems;
}
