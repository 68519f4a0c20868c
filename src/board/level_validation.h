#pragma once
// Checks a whole level table the way a level designer needs it checked: every
// field readable, every coordinate on the board, nothing placed on a cut-out
// cell, every goal reachable, and one line per level from 1 up without gaps.

#include <string>
#include <string_view>
#include <vector>

struct LevelProblem {
    int line = 0;   // 1-based line of the table; 0 for the table as a whole
    int level = 0;  // level number, 0 when unknown
    std::string field;
    std::string what;
    // A line that reads as the format says but probably not as its author meant:
    // reported, and the table still sound.
    bool warning = false;
    std::string Describe() const;
};

std::vector<LevelProblem> ValidateLevelTable(std::string_view table);

// The checks of the lines alone (everything but the numbering of the whole table
// from 1 without gaps): what the tools that play or export some levels of a table
// run on the levels they use.
std::vector<LevelProblem> ValidateLevelLines(std::string_view table);

struct LevelLine;
// Why a level, read from its line, could never be played to its end: fewer than
// three colours in play (every refill makes the same match again and the board
// never settles), or a board on which no swap can ever make a match. Empty when
// it can. The validator reports these words, and the game refuses to start such
// a level with them.
std::string UnplayableReason(const LevelLine& line);
