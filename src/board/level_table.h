#pragma once
// Reading one level's line of the level table.
//
// A line is comma-separated, one level per line (see assets/levels.csv):
//   level, moves, two goals ("True"), goal 1 type, goal 1 amount, goal 2 type,
//   goal 2 amount, width, height, D, O, D pairs x,y (deleted cells),
//   O triples x,y,name (obstacles), N, N triples x,y,colour (predefined pieces),
//   then optionally: difficulty, C, C colours, K, K pairs x,y (carpet).
// A line that stops right after the obstacles keeps the earlier difficulty,
// colours and carpet; one that stops after the difficulty plays all five colours
// and has no carpet.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/layout_records.h"
#include "platform/scene.h"
#include "platform/problems.h"

// One parsed line. The optional parts say which tail fields the line has.
struct LevelLine {
    int moveNumber = 0;
    bool twoGoals = false;
    int goal1Type = 0, goal1Number = 0, goal2Type = 0, goal2Number = 0;
    int xDim = 0, yDim = 0;
    std::vector<tav::Vec2> deleted;
    std::vector<PiecePosition> obstacles;

    bool hasPredefinedCount = false;  // false: the line ends after the obstacles
    std::vector<NormalPiecePosition> normalPieces;
    int difficulty = 0;
    bool hasColours = false;       // false: all five colours
    std::vector<int> colours;      // the C colours in play
    std::vector<PiecePosition> carpet;

    // Where the reading stood, for the validator's warnings: the fields read, the
    // position of the predefined-piece count (0: none) and the carpet count the
    // line announces (-1: none).
    size_t fieldsRead = 0;
    size_t predefinedCountField = 0;
    int carpetAnnounced = -1;
};

// Why a line could not be read: its 1-based line number in the table, the
// 0-based field position and that field's text (empty when it is missing).
struct LevelLineFault {
    int line = 0;
    int field = 0;
    std::string text;
    std::string what;
    std::string Describe(std::string_view tableName) const;
};

// Parses the fields of one line (already split at ","). On a fault nothing is
// returned and `fault` says where (its `line` is left 0).
std::optional<LevelLine> ParseLevelLine(const std::vector<std::string_view>& fields, LevelLineFault& fault);

// Every line of `level` in `table`, parsed, in table order. When one of them is
// malformed, each fault is logged (naming `tableName`, the line, the field and
// its text) and nothing is returned.
std::optional<std::vector<LevelLine>> ReadLevelLines(std::string_view table, std::string_view tableName, int level);

// Splits a table into lines at "\n" (a trailing "\r" is dropped) and a line into fields at ",".
std::vector<std::string_view> SplitLines(std::string_view table);
std::vector<std::string_view> SplitFields(std::string_view line);

// A decimal signed 32-bit integer with optional surrounding white space and sign.
std::optional<int> ParseTableInt(std::string_view text);

// One level of a whole table: its number, its 1-based line and what the line says.
struct TableLevel {
    int number = 0;
    int line = 0;
    LevelLine level;
};

// Every level of a table that can be read, the last line of a number winning. A
// line that cannot be read is skipped; its problem (line and field) comes with the
// value as a warning.
tav::Result<std::map<int, TableLevel>> ReadLevelTable(std::string_view table);

// The table with the move limit (field 1) of each given level's last line
// replaced; every other byte (line ends, a byte-order mark) stays as it was.
std::string WithMoveLimits(std::string_view table, const std::map<int, int>& moves);
