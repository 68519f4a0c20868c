// How the automatic player rates one side of a move, on board pictures.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "autoplay/autoplay_manager.h"
#include "test_level.h"

namespace {

MoveScore ExpectedScore(int target, int around, int pattern, int special, int normal) {
    return {target, around, pattern, special, normal};
}

TestLevel::Options Goals(std::vector<int> goals) {
    TestLevel::Options o;
    if (!goals.empty()) o.goal1Type = goals[0], o.goal1Number = 10;
    if (goals.size() > 1) o.twoGoals = true, o.goal2Type = goals[1], o.goal2Number = 10;
    return o;
}

struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<int> goals;  // open goal types
    int x, y;
    PieceType as;
    Cell direction;
    MoveScore expected;
    // Changes made to the built board before rating (a piece's goal, say).
    std::function<void(TestLevel&)> adjust = {};
};

constexpr int kRed = 1, kYellow = 0, kGreen = 4, kStoneGoal = 10, kBombGoal = 6;

}  // namespace

TEST(AutoplayMoveScore, RatesOneSideOfAMove) {
    const Case cases[] = {
        {"off the board", {"RRBR", "GYPG"}, {}, 0, 0, PieceType::Normal, {-1, 0}, ExpectedScore(0, 0, 0, 0, 0)},
        {"onto a deleted cell", {"RRB#", "GYPG"}, {}, 2, 0, PieceType::Normal, {1, 0}, ExpectedScore(0, 0, 0, 0, 0)},
        {"no match, though stones surround the target",
         {"RGSY", "PSBS", "YGSP"}, {kStoneGoal}, 1, 0, PieceType::Normal, {0, 1}, ExpectedScore(0, 0, 0, 0, 0)},
        // Red moves left into the blue: R R [R]; the stone under the first red
        // serves the red goal: 3 goal pieces + 2 for the obstacle.
        {"three of a goal colour beside a goal obstacle", {"RRBR", "SGYG"}, {kRed}, 3, 0, PieceType::Normal,
         {-1, 0}, ExpectedScore(5, 0, 3, 0, 0), [](TestLevel& l) { l.PieceAt(0, 1)->color = kRed; }},
        // The same match beside a stone that serves neither open goal: one per goal.
        {"an obstacle of neither of two goals", {"RRBR", "SGYG"}, {kYellow, kGreen}, 3, 0, PieceType::Normal,
         {-1, 0}, ExpectedScore(0, 2, 3, 0, 3)},
        {"a row cleaner over a row of ordinary pieces", {"RGBYP", "rYPGB"}, {}, 0, 1, PieceType::Clear_Row,
         {0, -1}, ExpectedScore(0, 0, 0, 0, 5)},
        // The diamond's cells on the board: the bomb itself and five pieces.
        {"a bomb in a corner", {"bRGBY", "GYPRB", "PBYGR", "YRGPB", "BGRYP"}, {}, 0, 0, PieceType::Bomb, {0, 0},
         ExpectedScore(0, 0, 0, 1, 5)},
        {"a colour-clearing piece swapped onto a stone", {"lSRG", "GYPB"}, {}, 0, 0, PieceType::Lighting, {1, 0},
         ExpectedScore(0, 0, 0, 0, 0)},
        {"a colour-clearing piece onto a goal colour counts that colour", {"lRGR", "RYPB"}, {kRed}, 0, 0,
         PieceType::Lighting, {1, 0}, ExpectedScore(3, 0, 0, 0, 0)},
        {"a colour-clearing piece onto another colour", {"lRGR", "RYPB"}, {kGreen}, 0, 0, PieceType::Lighting,
         {1, 0}, ExpectedScore(0, 0, 0, 0, 3)},
        // Goal red and goal bomb: red +1, the bomb (a goal piece, not breakable by
        // matches) +3; the stone serves no goal and is no ordinary piece; green +1.
        {"a column of goal pieces, a goal special and a stone", {"RY", "bP", "SB", "GY"}, {kRed, kBombGoal}, 1, 0,
         PieceType::Clear_Column, {-1, 0}, ExpectedScore(4, 0, 0, 0, 1)},
        {"a paper plane's target beside a goal stone", {"pRS", "GYB"}, {kStoneGoal}, 0, 0, PieceType::PaperPlane,
         {1, 0}, ExpectedScore(2, 0, 0, 0, 0)},
        {"a kind that does nothing", {"SRG", "GYB"}, {}, 0, 0, PieceType::Stone, {0, 0}, ExpectedScore(0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestLevel level = TestLevel::FromRows(c.rows, Goals(c.goals));
        if (c.adjust) c.adjust(level);
        auto& player = level.board().AddComponent<AutoplayManager>();
        EXPECT_EQ(player.GetMoveScore(c.x, c.y, c.as, c.direction), c.expected) << PrintRows(level.Rows());
    }
}

TEST(AutoplayMoveScore, AShapeIsWorthTheSpecialItEarns) {
    using P = PatternType;
    const std::pair<P, int> table[] = {
        {P::None, 0},
        {P::ThreeInARow, 3},
        {P::ThreeInAColumn, 3},
        {P::TwoByTwoMatrix, 10},
        {P::FourInARow, 15},
        {P::FourInAColumn, 15},
        {P::RightSideUpL, 20},
        {P::MirroredRightSideUpL, 20},
        {P::UpsideDownL, 20},
        {P::MirroredUpsideDownL, 20},
        {P::StandardT, 20},
        {P::UpsideDownT, 20},
        {P::MirroredT, 20},
        {P::RotatedT, 20},
        {P::MinFivePieces, 20},
        {P::FiveInARow, 25},
        {P::FiveInAColumn, 25},
        {P::MinFiveConsecutivePieces, 25},
        {static_cast<P>(18), 0},
    };
    for (const auto& [pattern, worth] : table) EXPECT_EQ(PatternScore(pattern), worth) << static_cast<int>(pattern);
}

TEST(AutoplayMoveScore, ChangesNothingOnTheBoard) {
    TestLevel level = TestLevel::FromRows({"RRBRR", "SGYGS", "bYRPl"}, Goals({kRed}));
    auto& player = level.board().AddComponent<AutoplayManager>();
    const auto before = level.Rows();
    for (PieceType as : {PieceType::Normal, PieceType::Clear_Row, PieceType::Clear_Column, PieceType::Bomb,
                         PieceType::PaperPlane, PieceType::Lighting})
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 3; ++y)
                for (Cell d : AutoplayManager::kDirections) player.GetMoveScore(x, y, as, d);
    EXPECT_EQ(level.Rows(), before);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_FALSE(level.PieceAt(x, y)->matched) << x << "," << y;
    EXPECT_TRUE(level.IsConsistent());
}
