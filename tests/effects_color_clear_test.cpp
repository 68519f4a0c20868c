// Colour clearing: the lighting piece alone, with another special, and two
// lighting pieces together.

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "effects_play.h"

namespace {

// A 5 x 5 checkerboard of two colours with the lighting piece in the last cell:
// `even` on the cells where x + y is even (the first cell scanned is one), 12 of each.
std::vector<std::string> Checkerboard(char even, char odd) {
    std::vector<std::string> rows;
    for (int y = 0; y < 5; ++y) {
        std::string row;
        for (int x = 0; x < 5; ++x) row += (x + y) % 2 == 0 ? even : odd;
        rows.push_back(row);
    }
    rows[4][4] = 'l';
    return rows;
}

struct ChoiceCase {
    const char* name;
    std::vector<std::string> rows;
    char cleared;
};

class LightingAlone : public testing::TestWithParam<ChoiceCase> {};

TEST_P(LightingAlone, ClearsTheMostFrequentColourTiesGoingToTheFirstMet) {
    const ChoiceCase& c = GetParam();
    auto level = TestLevel::FromRows(c.rows);
    const auto before = level.Rows();
    ASSERT_TRUE(fx::Fire(level, 4, 4));
    ASSERT_TRUE(PlayFor(level, 0.2));
    const auto after = level.Rows();
    for (size_t y = 0; y < before.size(); ++y)
        for (size_t x = 0; x < before[y].size(); ++x) {
            const char want = (before[y][x] == c.cleared || before[y][x] == 'l') ? '.' : before[y][x];
            EXPECT_EQ(after[y][x], want) << "cell " << x << "," << y << "\n" << PrintRows(after);
        }
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
    EXPECT_TRUE(level.grid().GamePlayEnable);
}

INSTANTIATE_TEST_SUITE_P(
    Choice, LightingAlone,
    testing::Values(ChoiceCase{"TieGoesToRedMetFirst", Checkerboard('R', 'B'), 'R'},
                    ChoiceCase{"TieGoesToBlueMetFirst", Checkerboard('B', 'R'), 'B'},
                    // A stone takes one red cell: 11 red against 12 blue.
                    ChoiceCase{"MoreBlueWinsOverRedMetFirst",
                               [] {
                                   auto rows = Checkerboard('R', 'B');
                                   rows[2][2] = 'S';
                                   return rows;
                               }(),
                               'B'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LightingAlone, OnABoardWithoutNormalPiecesClearsNothingAndStillRefills) {
    auto level = TestLevel::FromRows({"SSS", "SlS", "SSS"});
    ASSERT_TRUE(fx::Fire(level, 1, 1));
    ASSERT_TRUE(PlayFor(level, 0.1));
    EXPECT_TRUE(level.grid().isFilling);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            if (x != 1 || y != 1) {
                EXPECT_EQ(level.PieceAt(x, y)->currentStep, 1) << x << "," << y;
            }
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

TEST(ColourCount, CountsNormalPiecesOfAColourInLiveCells) {
    auto rows = Checkerboard('R', 'B');
    rows[0][1] = '#';  // a blue cell cut out
    rows[1][1] = 'S';  // a red cell taken by a stone
    auto level = TestLevel::FromRows(rows);
    EXPECT_EQ(level.grid().FindCountOfColorOnScene(1), 11);  // red
    EXPECT_EQ(level.grid().FindCountOfColorOnScene(3), 11);  // blue
    EXPECT_EQ(level.grid().FindCountOfColorOnScene(0), 0);
}

TEST(ClearColor, ANormalPieceWithLayersLosesOneInsteadOfGoing) {
    auto level = TestLevel::FromRows(Checkerboard('R', 'B'));
    MyGamePiece* layered = level.PieceAt(0, 0);
    layered->steps = {tav::Sprite{"a"}, tav::Sprite{"b"}};
    layered->currentStep = 1;
    tav::Ref<MyGamePiece> keep(layered);
    level.grid().StartSequence(level.grid().ClearColor(tav::Ref<MyGamePiece>(level.PieceAt(4, 4)), 1));
    ASSERT_TRUE(PlayFor(level, 0.2));
    ASSERT_TRUE(keep);
    EXPECT_EQ(level.PieceAt(0, 0), keep.get());
    EXPECT_EQ(keep->currentStep, 0);
    EXPECT_EQ(level.TypeAt(2, 0), PieceType::Empty);
}

// Runs a colour clearing with a special and records, in order, the cells that
// became specials while it scanned the board.
struct Conversion {
    std::pair<int, int> cell;
    PieceType type;
    bool shook;  // played its vibration when it was made
};

std::vector<Conversion> ConvertWith(TestLevel& level, PieceType special, std::pair<int, int> lighting) {
    std::set<const MyGamePiece*> known;
    for (int x = 0; x < level.grid().xDim; ++x)
        for (int y = 0; y < level.grid().yDim; ++y) known.insert(level.PieceAt(x, y));
    std::vector<Conversion> made;
    MyGrid& grid = level.grid();
    grid.StartSequence(
        grid.ClearColorWithSpecial(static_cast<int>(special), tav::Ref<MyGamePiece>(level.PieceAt(lighting.first, lighting.second))));
    // The scan converts one piece every 0.1 s; it is over once no conversion
    // came for 0.3 s.
    double lastChange = level.runtime().time().time;
    while (level.runtime().time().time - lastChange < 0.3) {
        EXPECT_TRUE(PlayFrames(level, 1));
        for (int x = 0; x < grid.xDim; ++x)
            for (int y = 0; y < grid.yDim; ++y) {
                MyGamePiece* p = level.PieceAt(x, y);
                if (!p || known.count(p) || !IsSpecialType(p->type)) continue;
                known.insert(p);
                const auto* animator = p->GetComponent<tav::Animator>();
                const bool shook = animator && std::find(animator->played.begin(), animator->played.end(),
                                                         "Vibration") != animator->played.end();
                made.push_back({{x, y}, p->type, shook});
                lastChange = level.runtime().time().time;
            }
    }
    return made;
}

// P 9, B 7, G 5, Y 4, R 3; the lighting piece and a row cleaner in the middle.
const std::vector<std::string> kFiveColours = {
    "YRBBYP",
    "PRGBBG",
    "GPlrPY",
    "PBGBBP",
    "PPYRGP",
};

TestLevel::Options TwoGoals(int goal1, int goal2) {
    TestLevel::Options o;
    o.goal1Type = goal1;
    o.goal1Number = 20;
    o.twoGoals = true;
    o.goal2Type = goal2;
    o.goal2Number = 20;
    return o;
}

TEST(ClearColorWithSpecial, LeavesTheGoalColoursOutAndConvertsTheNextMostFrequent) {
    auto level = TestLevel::FromRows(kFiveColours, TwoGoals(2, 3));  // pink and blue
    const auto made = ConvertWith(level, PieceType::Clear_Row, {2, 2});
    std::vector<std::pair<int, int>> cells;
    for (const Conversion& c : made) cells.push_back(c.cell);
    // The green pieces, in scan order (column by column, top down).
    const std::vector<std::pair<int, int>> greens = {{0, 2}, {2, 1}, {2, 3}, {4, 4}, {5, 1}};
    EXPECT_EQ(cells, greens);
    for (const Conversion& c : made) EXPECT_TRUE(c.shook) << "a new cleaner shakes until it fires";
    EXPECT_FALSE(level.grid().GamePlayEnable) << "play is off while the lighting converts";
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
    EXPECT_TRUE(level.grid().GamePlayEnable);
}

TEST(ClearColorWithSpecial, LineCleanersAlternateAndTheAlternationGoesOnInTheNextUse) {
    auto level = TestLevel::FromRows(kFiveColours, TwoGoals(2, 3));
    const auto first = ConvertWith(level, PieceType::Clear_Column, {2, 2});
    ASSERT_EQ(first.size(), 5u);
    const PieceType expected[] = {PieceType::Clear_Row, PieceType::Clear_Column, PieceType::Clear_Row,
                                  PieceType::Clear_Column, PieceType::Clear_Row};
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].type, expected[i]) << "conversion " << i;
    EXPECT_EQ(level.grid().b, 5);
    ASSERT_TRUE(fx::PlayUntilAllSettled(level));

    // A second lighting, wherever the refill left a normal piece.
    std::pair<int, int> spot{-1, -1};
    for (int x = 0; x < level.grid().xDim && spot.first < 0; ++x)
        for (int y = 0; y < level.grid().yDim; ++y)
            if (level.TypeAt(x, y) == PieceType::Normal) {
                spot = {x, y};
                break;
            }
    ASSERT_GE(spot.first, 0);
    const auto second = ConvertWith(level, PieceType::Clear_Row, spot);
    ASSERT_FALSE(second.empty());
    for (size_t i = 0; i < second.size(); ++i)
        EXPECT_EQ(second[i].type, i % 2 == 0 ? PieceType::Clear_Column : PieceType::Clear_Row) << "conversion " << i;
    EXPECT_EQ(level.grid().b, 5 + static_cast<int>(second.size()));
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

TEST(ClearColorWithSpecial, ConvertsALayeredNormalPieceWhateverItsLayers) {
    auto level = TestLevel::FromRows(kFiveColours, TwoGoals(2, 3));
    MyGamePiece* layered = level.PieceAt(0, 2);  // the first green
    layered->steps = {tav::Sprite{"a"}, tav::Sprite{"b"}};
    layered->currentStep = 1;
    const auto made = ConvertWith(level, PieceType::Bomb, {2, 2});
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.front().cell, std::make_pair(0, 2));
    EXPECT_EQ(made.front().type, PieceType::Bomb);
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

TEST(ClearAllPieces, ClearsEveryPieceCarpetsTheClearedCellsAndTakesALayerFromObstacles) {
    auto rows = fx::Plain(5, 4);
    rows[1][2] = 'S';  // two layers
    rows[0][0] = 'O';  // one layer
    auto level = TestLevel::FromRows(rows);
    fx::LayCarpet(level, {}, 40);
    tav::Ref<MyGamePiece> stone(level.PieceAt(2, 1));
    level.grid().ClearAllPieces(true);
    ASSERT_TRUE(PlayFor(level, 0.1));
    ASSERT_TRUE(stone);
    EXPECT_EQ(stone->currentStep, 0);
    EXPECT_EQ(level.Rows(), (std::vector<std::string>{".....", "..S..", ".....", "....."}));
    EXPECT_EQ(fx::CarpetRows(level), (std::vector<std::string>{"_____", "__-__", "_____", "_____"}));
    EXPECT_EQ(level.lm().Goal1Number, 21);
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

TEST(ClearAllPieces, AReshuffleTakesOnlyNormalPiecesAndCountsNoGoal) {
    auto rows = fx::Plain(5, 4);
    rows[1][2] = 'S';
    rows[0][0] = 'O';
    rows[3][3] = 'b';
    TestLevel::Options options;
    options.goal1Type = 1;  // red
    options.goal1Number = 10;
    auto level = TestLevel::FromRows(rows, options);
    level.grid().isClearedByDeadLock = true;
    level.grid().ClearAllPieces(false);
    ASSERT_TRUE(PlayFor(level, 0.4));  // the clear animations are over
    const auto after = level.Rows();
    EXPECT_EQ(after[0][0], 'O');
    EXPECT_EQ(after[1][2], 'S');
    EXPECT_EQ(after[3][3], 'b');
    EXPECT_EQ(level.PieceAt(2, 1)->currentStep, 1);
    EXPECT_EQ(level.lm().Goal1Number, 10);
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

}  // namespace

// A lighting piece swapped with a normal one: the sweep after the exchange makes
// a row cleaner of the four reds, kept from the colour clearing only. Once that
// has run the list is empty, so a later line clear sets the row cleaner off.
TEST(ClearColor, TheSpecialsKeptFromALightingSwapAreFreeOnceItHasRun) {
    auto level = TestLevel::FromRows({
        "GBRYG",
        "RRlRB",
        "YGBGY",
    });
    ASSERT_TRUE(Swipe(level, 2, 0, 2, 1));
    EXPECT_EQ(level.lm().CurrentMoveNumber, 19);
    ASSERT_TRUE(fx::PlayUntilAllSettled(level));
    EXPECT_TRUE(level.grid().specialPieceToIgnoreList.empty());
}
