// Hints: which move the idle board shows and how, the special piece pointed at
// when no swap is left, and the reset of a board that has neither.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "board_play.h"
#include "level/hints.h"
#include "platform/services.h"
#include "test_level.h"

namespace {

constexpr const char* kDeadLockLine = "No valid match or special piece found!";

// A w x h board without any move, in the four colours other than `missing`
// (a letter of "YRPBG"): colour (x + 2y) mod 4.
std::vector<std::string> DeadBoard(int w, int h, char missing = 'G') {
    std::string letters;
    for (char c : std::string("YRPBG"))
        if (c != missing) letters += c;
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) row += letters[static_cast<size_t>((x + 2 * y) % 4)];
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Put(std::vector<std::string> rows, const std::vector<std::pair<int, int>>& cells, char ch) {
    for (auto [x, y] : cells) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = ch;
    return rows;
}

// The hint clip the piece in (x, y) played last, or "" when it showed none.
std::string HintShown(TestLevel& level, int x, int y) {
    MyGamePiece* piece = level.PieceAt(x, y);
    if (!piece) return "no piece";
    auto* animator = piece->GetComponent<tav::Animator>();
    if (!animator) return "";
    for (auto it = animator->played.rbegin(); it != animator->played.rend(); ++it)
        if (it->rfind("Help", 0) == 0) return *it;
    return "";
}

// The clip of hint kind 0..4 (pulse, right, left, bottom, top).
std::string HintClip(TestLevel& level, int kind) {
    const MyGamePiece& p = *level.PieceAt(0, 0);
    const tav::AnimationClip* clips[] = {&p.HelpAnimation, &p.HelpAnimationRight, &p.HelpAnimationLeft,
                                         &p.HelpAnimationBottom, &p.HelpAnimationTop};
    return clips[kind]->name;
}

tav::Color HelpTint(TestLevel& level, int x, int y) {
    tav::GameObject* help = level.PieceAt(x, y)->gameObject().Find("Background For Help");
    return help ? help->GetComponent<tav::SpriteRenderer>()->color : tav::Color{-1, -1, -1, -1};
}

// Handles to every normal piece of the board, to see which of them are gone.
PieceList NormalPieces(TestLevel& level) {
    PieceList pieces;
    for (int x = 0; x < level.grid().xDim; ++x)
        for (int y = 0; y < level.grid().yDim; ++y)
            if (level.TypeAt(x, y) == PieceType::Normal) pieces.emplace_back(level.PieceAt(x, y));
    return pieces;
}

int Remaining(const PieceList& pieces) {
    int n = 0;
    for (const auto& p : pieces) n += p ? 1 : 0;
    return n;
}

}  // namespace

struct BestHintCase {
    const char* name;
    std::vector<std::string> rows;
    std::pair<int, int> moving;  // the piece that should be shown moving
    int kind;                    // and its hint animation
    std::vector<std::pair<int, int>> pulsing;  // the pieces it would match
    std::vector<std::pair<int, int>> quiet;    // pieces of other moves, not shown
};

void PrintTo(const BestHintCase& c, std::ostream* os) { *os << c.name; }

class BestHint : public testing::TestWithParam<BestHintCase> {};

TEST_P(BestHint, ShowsTheBestMove) {
    const BestHintCase& c = GetParam();
    auto level = TestLevel::FromRows(c.rows);
    ASSERT_GE(hints::CollectMoves(level.grid()).size(), 2u) << "the board must offer a choice";

    level.grid().HintBestPossibleMatch();

    EXPECT_EQ(HintShown(level, c.moving.first, c.moving.second), HintClip(level, c.kind));
    for (auto [x, y] : c.pulsing) EXPECT_EQ(HintShown(level, x, y), HintClip(level, 0)) << x << "," << y;
    for (auto [x, y] : c.quiet) EXPECT_EQ(HintShown(level, x, y), "") << x << "," << y;
    EXPECT_TRUE(level.grid().isHelpShowing);
}

INSTANTIATE_TEST_SUITE_P(
    Hints, BestHint,
    testing::Values(
        // A T of five at the left (collected first) and a five-in-a-row at the
        // bottom: both match four pieces; the five-in-a-row has the larger pattern.
        BestHintCase{"FiveInARowBeatsATOfFive",
                     Put(DeadBoard(7, 6), {{0, 1}, {2, 1}, {1, 2}, {1, 3}, {1, 0}, {2, 5}, {3, 5}, {5, 5}, {6, 5}, {4, 4}},
                         'G'),
                     {4, 4}, 3, {{2, 5}, {3, 5}, {5, 5}, {6, 5}}, {{1, 0}, {0, 1}, {2, 1}, {1, 2}, {1, 3}}},
        // Two lines of three: the one whose moving piece is further left wins,
        // though the other lies higher.
        BestHintCase{"TieGoesToTheMovingPieceFurtherLeft",
                     Put(DeadBoard(6, 6), {{0, 4}, {2, 4}, {1, 5}, {3, 1}, {5, 1}, {4, 0}}, 'G'),
                     {1, 5}, 4, {{0, 4}, {2, 4}}, {{4, 0}, {3, 1}, {5, 1}}},
        // Both moving pieces in one column: the higher one wins.
        BestHintCase{"TieInOneColumnGoesToTheHigherPiece",
                     Put(DeadBoard(6, 6), {{1, 2}, {3, 2}, {2, 1}, {1, 5}, {3, 5}, {2, 4}}, 'G'),
                     {2, 1}, 3, {{1, 2}, {3, 2}}, {{2, 4}, {1, 5}, {3, 5}}},
        // A horizontal move shows its direction: the piece moves left (its move
        // down makes a row of three, a smaller pattern than the column).
        BestHintCase{"MovingLeftShowsTheLeftAnimation",
                     Put(DeadBoard(6, 6), {{1, 1}, {1, 3}, {2, 2}, {4, 4}, {4, 5}, {3, 3}}, 'G'),
                     {2, 2}, 2, {{1, 1}, {1, 3}}, {{3, 3}, {4, 4}, {4, 5}}}),
    [](const testing::TestParamInfo<BestHintCase>& info) { return std::string(info.param.name); });

struct TintCase {
    char letter;
    int r, g, b;
};

void PrintTo(const TintCase& c, std::ostream* os) { *os << c.letter; }

class HintTint : public testing::TestWithParam<TintCase> {};

TEST_P(HintTint, MatchedPiecesAreTintedByTheirColourAndTheMovingPieceWhite) {
    const TintCase& c = GetParam();
    auto level = TestLevel::FromRows(Put(DeadBoard(5, 5, c.letter), {{0, 2}, {2, 2}, {1, 1}}, c.letter));
    level.grid().HintBestPossibleMatch();

    const tav::Color tint{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1 / 255.0f};
    EXPECT_EQ(HelpTint(level, 0, 2), tint);
    EXPECT_EQ(HelpTint(level, 2, 2), tint);
    EXPECT_EQ(HelpTint(level, 1, 1), (tav::Color{1, 1, 1, 1}));
    EXPECT_EQ(HintShown(level, 1, 1), HintClip(level, 3));
}

INSTANTIATE_TEST_SUITE_P(Hints, HintTint,
                         testing::Values(TintCase{'Y', 255, 218, 120}, TintCase{'R', 255, 164, 159},
                                         TintCase{'P', 255, 128, 244}, TintCase{'B', 180, 177, 255},
                                         TintCase{'G', 143, 255, 135}),
                         [](const testing::TestParamInfo<TintCase>& info) { return std::string(1, info.param.letter); });

TEST(Hints, IdleTimerShowsTheHintAfterTheTimeBetweenMoves) {
    auto level = TestLevel::FromRows(Put(DeadBoard(6, 6), {{0, 4}, {2, 4}, {1, 5}}, 'G'));
    const double idle = level.lm().timeBetweenMoves;
    ASSERT_TRUE(PlayFor(level, idle - 0.1));
    EXPECT_EQ(HintShown(level, 1, 5), "");
    ASSERT_TRUE(PlayFor(level, 0.2));
    EXPECT_EQ(HintShown(level, 1, 5), HintClip(level, 4));
}

TEST(Hints, ABoardWithoutASwapPointsAtItsSpecialPieceAndIsNotReset) {
    auto level = TestLevel::FromRows(Put(DeadBoard(6, 6), {{2, 2}}, 'b'));
    ASSERT_TRUE(hints::CollectMoves(level.grid()).empty());
    const PieceList before = NormalPieces(level);
    tav::LogCapture log;

    ASSERT_TRUE(PlayFor(level, level.lm().timeBetweenMoves + 0.5));

    EXPECT_EQ(HintShown(level, 2, 2), HintClip(level, 0));
    EXPECT_EQ(Remaining(before), static_cast<int>(before.size()));
    EXPECT_FALSE(level.grid().isClearedByDeadLock);
    EXPECT_FALSE(log.Contains(kDeadLockLine));
}

TEST(Hints, CheckAvailableSpecialPieceFindsTheFirstInScanOrder) {
    auto level = TestLevel::FromRows(Put(Put(DeadBoard(5, 5), {{3, 0}}, 'r'), {{1, 4}}, 'l'));
    EXPECT_EQ(level.grid().CheckAvailableSpecialPiece(), level.PieceAt(1, 4));
    auto plain = TestLevel::FromRows(DeadBoard(5, 5));
    EXPECT_EQ(plain.grid().CheckAvailableSpecialPiece(), nullptr);
}

class DeadLock : public testing::TestWithParam<uint64_t> {};

TEST_P(DeadLock, BoardIsResetWithoutCountingGoalsAndRefillsToABoardWithAMove) {
    TestLevel::Options options;
    options.seed = GetParam();
    options.goal1Type = PieceColor::Red;
    options.goal1Number = 10;
    auto rows = Put(DeadBoard(6, 6), {{5, 0}}, 'S');  // a stone: it stays
    auto level = TestLevel::FromRows(rows, options);
    ASSERT_TRUE(hints::CollectMoves(level.grid()).empty());
    const PieceList before = NormalPieces(level);
    tav::Ref<MyGamePiece> stone(level.PieceAt(5, 0));
    tav::LogCapture log;

    // The idle timer asks for a hint; there is none and nothing to tap.
    ASSERT_TRUE(PlayUntil(level, [&] { return log.Contains(kDeadLockLine); }, level.lm().timeBetweenMoves + 0.5));
    EXPECT_TRUE(level.grid().isClearedByDeadLock);
    ASSERT_TRUE(stone);
    EXPECT_EQ(stone->currentStep, 1) << "the reset takes no layer from an obstacle";
    ASSERT_TRUE(PlayUntilSettled(level));

    EXPECT_EQ(log.Count(kDeadLockLine), 1u);
    EXPECT_EQ(Remaining(before), 0) << "every normal piece is cleared";
    EXPECT_EQ(level.lm().Goal1Number, 10) << "a reset counts toward no goal";
    EXPECT_FALSE(level.grid().isClearedByDeadLock);
    EXPECT_EQ(level.lm().CurrentMoveNumber, 20);
    EXPECT_FALSE(hints::CollectMoves(level.grid()).empty()) << PrintRows(level.Rows());
}

INSTANTIATE_TEST_SUITE_P(Hints, DeadLock, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

TEST(Hints, WithHintsOffNoDeadLockIsDetected) {
    auto level = TestLevel::FromRows(DeadBoard(6, 6));
    level.grid().EnableHelp(false);
    const PieceList before = NormalPieces(level);
    tav::LogCapture log;

    ASSERT_TRUE(PlayFor(level, 3 * level.lm().timeBetweenMoves));

    EXPECT_FALSE(log.Contains(kDeadLockLine));
    EXPECT_EQ(Remaining(before), static_cast<int>(before.size()));
}

// A special piece that cannot be set off (here left locked, as a swap onto an
// obstacle used to leave it) is no way out of a board without a swap: the
// dead-lock reset comes instead of a hint pulsing it for ever.
TEST(Hints, ASpecialThatCannotBeFiredIsNoMoveAndTheDeadLockResetComes) {
    auto level = TestLevel::FromRows(Put(DeadBoard(6, 6), {{2, 2}}, 'b'));
    ASSERT_TRUE(hints::CollectMoves(level.grid()).empty());
    level.PieceAt(2, 2)->locked = true;
    tav::LogCapture log;
    EXPECT_EQ(level.grid().CheckAvailableSpecialPiece(), nullptr);
    ASSERT_TRUE(PlayUntil(level, [&] { return log.Contains(kDeadLockLine); }, level.lm().timeBetweenMoves + 0.5));
    EXPECT_EQ(HintShown(level, 2, 2), "");
}

// Under the unrestricted match options GetMatch takes a bent group of four (an S)
// that the swap's own test refuses: the hint must not offer it. Every hint the
// board offers is a swap it accepts.
TEST(Hints, EveryHintedSwapIsOneTheBoardAccepts) {
    const std::vector<std::string> rows = {
        "RRGYB",
        "GBRYG",
        "YRBGP",
        "PGYPB",
    };
    TestLevel::Options unrestricted;
    unrestricted.restrictFourPieceMatches = false;
    unrestricted.restrictFivePieceMatches = false;
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> swaps;
    {
        auto level = TestLevel::FromRows(rows, unrestricted);
        for (const auto& m : hints::CollectMoves(level.grid()))
            swaps.push_back({{m.moving->x, m.moving->y}, {m.moving->x + m.dx, m.moving->y + m.dy}});
        bool sShapeOffered = false;
        for (const auto& [from, to] : swaps) sShapeOffered |= from == std::pair{1, 2} && to == std::pair{1, 1};
        EXPECT_FALSE(sShapeOffered) << "the S of four from (1,2) up is offered";
    }
    for (const auto& [from, to] : swaps) {
        SCOPED_TRACE(testing::Message() << "(" << from.first << "," << from.second << ") to (" << to.first << ","
                                        << to.second << ")");
        auto level = TestLevel::FromRows(rows, unrestricted);
        ASSERT_TRUE(Swipe(level, from.first, from.second, to.first, to.second));
        EXPECT_EQ(level.lm().CurrentMoveNumber, 19) << "the board refused the hinted swap";
    }
}
