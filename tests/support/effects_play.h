#pragma once
// Helpers for the special effects' tests: boards without ready matches, firing a
// special where it stands, carpet, and what the board's sound player played.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "board_pictures.h"
#include "board_play.h"
#include "level/level_manager.h"
#include "level/paper_plane.h"
#include "test_level.h"

namespace fx {

constexpr int kCarpet = LevelManager::kCarpetGoal;

using ::Plain;

// The picture with the letter `ch` put in (x, y).
inline std::vector<std::string> Put(std::vector<std::string> rows, int x, int y, char ch) {
    rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = ch;
    return rows;
}

inline MySpecialPiece* SpecialAt(TestLevel& level, int x, int y) {
    return dynamic_cast<MySpecialPiece*>(level.PieceAt(x, y));
}

// Fires the special standing in (x, y), as a double tap does.
inline testing::AssertionResult Fire(TestLevel& level, int x, int y) {
    MySpecialPiece* special = SpecialAt(level, x, y);
    if (!special) return testing::AssertionFailure() << "no special piece in " << x << "," << y;
    special->DoOperation(false);
    return testing::AssertionSuccess();
}

// Carpets cells as the level table would, with a carpet goal asking for `goal`
// more cells.
inline void LayCarpet(TestLevel& level, const std::vector<std::pair<int, int>>& cells, int goal = 30) {
    for (auto [x, y] : cells) level.grid().carpetPieces.push_back({PieceType::Carpet, x, y});
    level.lm().Goal1Type = kCarpet;
    level.lm().Goal1Number = goal;
    level.lm().IsGoal1Complete = false;
    auto& open = level.grid().targetColors;
    if (std::find(open.begin(), open.end(), kCarpet) == open.end()) open.push_back(kCarpet);
}

// The board with carpeted cells shown as '_' (whatever stands on them).
inline std::vector<std::string> CarpetRows(TestLevel& level) {
    std::vector<std::string> rows;
    for (int y = 0; y < level.grid().yDim; ++y) {
        std::string row;
        for (int x = 0; x < level.grid().xDim; ++x)
            row += level.grid().IsPieceDeleted(x, y) ? '#' : level.grid().IsCarpeted(x, y) ? '_' : '-';
        rows.push_back(row);
    }
    return rows;
}

// How many times the board's sound player started the clip `name`.
inline int TimesPlayed(TestLevel& level, const std::string& name) {
    const auto& played = level.grid().Audio().played;
    return static_cast<int>(std::count_if(played.begin(), played.end(),
                                          [&](const std::string& p) { return p.find(name) != std::string::npos; }));
}

// The flying planes now on the board.
inline std::vector<PaperPlane*> Flights(TestLevel& level) { return level.runtime().FindComponents<PaperPlane>(); }

// Runs until no plane flies any more and the refill has ended. (A refill can end
// while a plane is still in the air; the plane's hit starts the next one.)
inline testing::AssertionResult PlayUntilAllSettled(TestLevel& level, double limit = 30) {
    return PlayUntil(
        level, [&] { return !level.grid().isFilling && !level.grid().boardIsBusy && Flights(level).empty(); }, limit);
}

}  // namespace fx
