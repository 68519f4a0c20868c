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
    std::string Describe() const;
};

std::vector<LevelProblem> ValidateLevelTable(std::string_view table);
