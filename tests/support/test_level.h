#pragma once
// A board for tests, stated as a picture.
//
//   auto level = TestLevel::FromRows({
//       "RGBYR",
//       "GSBYG",   // S: a stone
//       "B.GRY",   // .: an empty cell waiting for refill
//   });
//   level.grid().Fill();
//   level.runtime().RunUntil([&] { return !level.grid().isFilling; }, 5.0);
//   EXPECT_TRUE(level.IsConsistent());
//
// Legend (row 0 is the top row, column 0 the left one; all rows equally long):
//   Y yellow   R red   P pink   B blue   G green      normal pieces (colours 0..4)
//   #  a cell cut out of the board's shape (deleted)
//   .  an Empty placeholder, as a cleared cell leaves it
//   *  a normal piece of a random colour, drawn by the first fill (and cleaned
//      of ready-made lines by it: run 0.25 s or build with runUntilPlay)
//   S  Stone          O  Bubble         X  GiftBox       K  CakeYazdi (falls)
//   c  Clear_Column   r  Clear_Row      b  Bomb          p  PaperPlane   l  Lighting
// More letters can be given in Options::legend.
//
// The level is built the way the game builds it: a headless runtime with a
// memory store, one object carrying the level session (LevelManager) and the
// board (MyGrid) with the shipped piece templates; the board is enabled, which
// builds and first-fills it. Every piece of the picture is placed as a
// predefined piece, so the first-fill clean-up keeps the picture as drawn. By
// default the fixture then runs the frames up to the moment play is enabled
// (2 s of game time).
//
// MyGrid::Pieces is shared by the whole process: keep one TestLevel alive at a time.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"

class TestLevel {
public:
    struct Options {
        uint64_t seed = 1;
        std::vector<int> colours = {0, 1, 2, 3, 4};  // availableNormalPieces
        bool restrictFourPieceMatches = true;
        bool restrictFivePieceMatches = true;
        bool removeOutOfShapePieces = false;
        bool allowMakingSpecialPieces = true;
        int moves = 20;
        int goal1Type = 1, goal1Number = 0;  // no goal by default
        bool twoGoals = false;
        int goal2Type = 0, goal2Number = 0;
        bool runUntilPlay = true;  // run the frames until GamePlayEnable (at 2 s)
        std::map<char, PieceType> legend = {};  // extra letters for kinds
    };

    static TestLevel FromRows(const std::vector<std::string>& rows) { return FromRows(rows, Options{}); }
    static TestLevel FromRows(const std::vector<std::string>& rows, const Options& options);

    TestLevel(TestLevel&&) noexcept;
    TestLevel& operator=(TestLevel&&) noexcept;
    ~TestLevel();

    tav::HeadlessRuntime& runtime() { return *runtime_; }
    MyGrid& grid() { return *grid_; }
    LevelManager& lm() { return *lm_; }
    tav::GameObject& board() { return grid_->gameObject(); }

    // The piece in (x, y), or null (deleted, off the board, or none).
    MyGamePiece* PieceAt(int x, int y) const;
    // The kind in (x, y); PieceType::Count when the cell holds no piece.
    PieceType TypeAt(int x, int y) const;
    // The colour of the piece in (x, y); -1 when the cell holds no piece.
    int ColorAt(int x, int y) const;

    // The board as a picture in the legend above; '?' for a kind without a
    // letter, ' ' for a live cell that holds no piece.
    std::vector<std::string> Rows() const;

    // Each live cell holds a piece whose x, y name that cell and that no other
    // cell holds, deleted cells hold none, and no piece in the grid is destroyed
    // or marked for destruction. (A cleared piece playing out its animation is
    // outside the grid and not checked.)
    bool IsConsistent() const { return ConsistencyFaults().empty(); }
    // What is wrong, one line per fault (empty when consistent).
    std::vector<std::string> ConsistencyFaults() const;

    // The letter of a kind or colour in the legend.
    static char Letter(PieceType type, int color);

private:
    TestLevel() = default;
    std::unique_ptr<tav::HeadlessRuntime> runtime_;
    MyGrid* grid_ = nullptr;
    LevelManager* lm_ = nullptr;
};

// Prints a board picture (for assertion messages).
std::string PrintRows(const std::vector<std::string>& rows);
