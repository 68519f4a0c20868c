// A long game on a 9 x 9 board: thousands of random valid swaps at random
// moments, many of them while the board is still refilling. The board must stay
// consistent after every frame and every refill cycle must end with the board full.

#include <random>

#include <gtest/gtest.h>

#include "board_play.h"

namespace {

struct Swap {
    MyGamePiece* a;
    MyGamePiece* b;
};

// Every swap of two neighbouring Normal pieces that the board would accept now.
std::vector<Swap> ValidSwaps(TestLevel& level) {
    std::vector<Swap> swaps;
    MyGrid& grid = level.grid();
    for (int x = 0; x < grid.xDim; ++x)
        for (int y = 0; y < grid.yDim; ++y) {
            MyGamePiece* a = level.PieceAt(x, y);
            if (!a || a->type != PieceType::Normal || a->matched || a->locked) continue;
            for (auto [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
                MyGamePiece* b = level.PieceAt(nx, ny);
                if (!b || b->type != PieceType::Normal || b->matched || b->locked) continue;
                if (grid.CanMatch(a, nx, ny) || grid.CanMatch(b, x, y)) swaps.push_back({a, b});
            }
        }
    return swaps;
}

// A settled board without a move: the specials (whose effects are not part of
// this test) become Normal pieces and every Normal piece takes a new colour.
void Reshuffle(TestLevel& level) {
    MyGrid& grid = level.grid();
    for (int x = 0; x < grid.xDim; ++x)
        for (int y = 0; y < grid.yDim; ++y) {
            MyGamePiece* p = level.PieceAt(x, y);
            if (p && IsSpecialType(p->type)) {
                level.runtime().Destroy(p->gameObject());
                MyGrid::Pieces[x][y].Reset();
                grid.SpawnNewPiece(x, y, PieceType::Normal);
            } else if (p && p->type == PieceType::Normal) {
                p->SetColor2(-1);
            }
        }
    grid.Fill();  // any line the new colours made is swept by the cycle
}

}  // namespace

TEST(BoardSoak, TwoThousandRandomSwapsKeepTheBoardWhole) {
    TestLevel::Options options;
    options.moves = 1000000;
    options.seed = 7;
    auto level = TestLevel::FromRows(std::vector<std::string>(9, std::string(9, '.')), options);
    MyGrid& grid = level.grid();
    std::mt19937 rng(2024);

    // Holes left on a board that is not refilling would never be filled.
    double holesSince = -1;
    auto frameCheck = [&]() -> testing::AssertionResult {
        const double now = level.runtime().time().time;
        const bool holes = CountOf(level, PieceType::Empty) > 0;
        if (holes && !grid.isFilling) {
            if (holesSince < 0) holesSince = now;
            if (now - holesSince > 1.0) return testing::AssertionFailure() << "holes left unfilled at " << now << " s\n"
                                                                           << PrintRows(level.Rows());
        } else {
            holesSince = -1;
        }
        return testing::AssertionSuccess();
    };
    auto play = [&](int frames) -> testing::AssertionResult {
        for (int i = 0; i < frames; ++i) {
            if (auto r = PlayFrames(level, 1); !r) return r;
            if (auto r = frameCheck(); !r) return r;
        }
        return testing::AssertionSuccess();
    };

    grid.Fill();
    ASSERT_TRUE(PlayUntilSettled(level));

    int swaps = 0, duringRefill = 0, reshuffles = 0, cyclesEnded = 0;
    bool wasFilling = grid.isFilling;
    while (swaps < 2000) {
        std::vector<Swap> candidates = ValidSwaps(level);
        if (candidates.empty()) {
            if (grid.isFilling) {
                ASSERT_TRUE(play(1));
                continue;
            }
            Reshuffle(level);
            ++reshuffles;
            ASSERT_TRUE(PlayUntilSettled(level));
            continue;
        }
        const Swap& pick = candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(rng)];
        if (grid.isFilling) ++duringRefill;
        grid.SwapPieces(pick.a, pick.b);
        ++swaps;
        // A random moment for the next swap: at once, during the refill, or later.
        const int wait = std::uniform_int_distribution<int>(0, 75)(rng);
        for (int i = 0; i < wait; ++i) {
            ASSERT_TRUE(play(1));
            if (wasFilling && !grid.isFilling) ++cyclesEnded;
            wasFilling = grid.isFilling;
        }
    }
    ASSERT_TRUE(PlayUntilSettled(level, 60));
    ASSERT_TRUE(play(60));
    EXPECT_FALSE(grid.isFilling);
    EXPECT_EQ(DrawnOutOfTheirCells(level), "");
    EXPECT_EQ(CountOf(level, PieceType::Empty), 0);
    EXPECT_GT(duringRefill, 200);  // a good share of the swaps hit a running refill
    EXPECT_GT(cyclesEnded, 100);
    RecordProperty("reshuffles", reshuffles);
}
