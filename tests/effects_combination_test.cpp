// Two special pieces swapped together: every pair of kinds on one fixture board.
//
// The board is a 7 x 7 picture without ready matches. The piece swapped first (P1)
// stands at (3,3) and the second at (4,3); after the swap P1 is at (4,3).

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "effects_play.h"

namespace {

using Cells = std::set<std::pair<int, int>>;
// The colour number of green pieces, used both as a goal type and to check the colour of the
// pieces that planes aim at.
constexpr int kGreen = 4;
constexpr int P1x = 4, P1y = 3;  // P1's cell after the swap
// The player swaps (3,3) with (4,3), so the piece named second ends up here. These constants and
// the literal cells in SwapOnFixture describe the same swap and have to change together.
constexpr int P2x = 3, P2y = 3;

Cells Row(int y) {
    Cells c;
    for (int x = 0; x < 7; ++x) c.insert({x, y});
    return c;
}
Cells Column(int x) {
    Cells c;
    for (int y = 0; y < 7; ++y) c.insert({x, y});
    return c;
}
// The cells at most two steps from the centre, counting steps along x and y. Only board cells are
// visited, so a centre near an edge gives a clipped shape; an unclipped one has 1 + 3 + 5 + 3 + 1
// = 13 cells.
Cells Diamond(int cx, int cy) {
    Cells c;
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 7; ++y)
            if (std::abs(x - cx) + std::abs(y - cy) <= 2) c.insert({x, y});
    return c;
}
// Union of two areas. The left side is taken by value, so neither operand changes, and a shared
// cell counts once: Row(3) + Column(4) is 7 + 7 - 1 = 13 cells.
Cells operator+(Cells a, const Cells& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// Keeps the level together with the move count read before the swap, so a test can check that the
// combination took exactly one move.
struct Swapped {
    TestLevel level;
    int movesBefore;
};

// The fixture board with the two specials, swapped by the player; with `carpet`
// P1's old cell (3,3) is carpeted and a carpet goal is open.
Swapped SwapOnFixture(char first, char second, bool carpet, TestLevel::Options options = {}) {
    // Puts the specials in their cells before the swap: `first` at (3,3), `second` at (4,3).
    auto rows = fx::Put(fx::Put(fx::Plain(7, 7), 3, 3, first), 4, 3, second);
    Swapped s{TestLevel::FromRows(rows, options), 0};
    // The carpet has to lie before the swap, since the combinations are judged by what was
    // carpeted when they fired. The goal of 60 exceeds the 49 cells of the board, so it cannot run
    // out during a test.
    if (carpet) fx::LayCarpet(s.level, {{3, 3}}, 60);
    // Read before SwapPieces, because the move is already taken when that call returns; the tests
    // compare the count without playing a frame.
    s.movesBefore = s.level.lm().CurrentMoveNumber;
    s.level.grid().SwapPieces(s.level.PieceAt(3, 3), s.level.PieceAt(4, 3));
    return s;
}

// Checks both directions: a listed cell must be empty, and any other cell must still show what it
// had in `before`. That picture has to be the board as it stands after the swap, and the check has
// to run before a refill moves pieces.
testing::AssertionResult ClearedExactly(TestLevel& level, const std::vector<std::string>& before, const Cells& cells) {
    const auto after = level.Rows();
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool cleared = cells.count({x, y}) > 0;
            const char now = after[static_cast<size_t>(y)][static_cast<size_t>(x)];
            const char was = before[static_cast<size_t>(y)][static_cast<size_t>(x)];
            // A listed cell is compared with '.', any other one with its old letter. The first
            // mismatch ends the scan and prints the whole board.
            if (cleared ? now != '.' : now != was)
                return testing::AssertionFailure() << "cell " << x << "," << y << " is '" << now << "'\n"
                                                   << PrintRows(after);
        }
    return testing::AssertionSuccess();
}

// Collected into a set, so the order in which the carpet was laid does not matter and a cell
// listed twice counts once.
Cells CarpetedCells(TestLevel& level) {
    Cells c;
    for (const auto& p : level.grid().carpetPieces) c.insert({p.x, p.y});
    return c;
}

// ---- Combinations whose cells are known at once -----------------------------------

struct AreaCase {
    const char* name;
    char first, second;
    Cells cleared;
    Cells carpeted;  // with (3,3) carpeted before the swap
};

// The bool of the tuple tells whether P1's old cell is carpeted. Ten cases with two values each
// make twenty tests.
class AreaCombination : public testing::TestWithParam<std::tuple<AreaCase, bool>> {};

TEST_P(AreaCombination, ClearsItsCellsLaysItsCarpetAndTakesOneMove) {
    const auto& [c, carpet] = GetParam();
    auto before = fx::Put(fx::Put(fx::Plain(7, 7), 3, 3, c.second), 4, 3, c.first);  // as after the swap
    Swapped s = SwapOnFixture(c.first, c.second, carpet);
    TestLevel& level = s.level;
    // Checked before a frame is played: the move is charged by the swap itself, not when the
    // effects finish.
    EXPECT_EQ(level.lm().CurrentMoveNumber, s.movesBefore - 1);
    // Long enough for the effects to clear their cells and short enough that the emptied cells can
    // still be seen as '.' before the refill.
    ASSERT_TRUE(PlayFor(level, 0.3));
    EXPECT_TRUE(ClearedExactly(level, before, c.cleared));
    if (carpet) {
        // The cell carpeted beforehand is added to the expected set because it stays carpeted even
        // where an effect would not lay any.
        const Cells carpeted = c.carpeted + Cells{{3, 3}};
        EXPECT_EQ(CarpetedCells(level), carpeted);
        // The starting carpet is not counted towards the goal, hence the minus one. RowRow carpets
        // 13 cells, 12 of them new, so the goal goes from 60 to 48; the wide cross has 33 cells
        // and leaves 28.
        EXPECT_EQ(level.lm().Goal1Number, 60 - (static_cast<int>(carpeted.size()) - 1)) << "one step per new cell";
    } else {
        EXPECT_TRUE(level.grid().carpetPieces.empty());
    }
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
    EXPECT_TRUE(level.grid().GamePlayEnable);
}

// Two line cleaners clear one row and one column through P1's new cell, whichever kinds they are:
// RowRow and ColumnColumn give the same 13 cells as RowColumn.
const Cells kCross = Row(P1y) + Column(P1x);
// Three rows and three columns centred on P1's cell (4,3). They share a 3 x 3 block, so the area
// is 21 + 21 - 9 = 33 cells.
const Cells kWideCross = Row(2) + Row(3) + Row(4) + Column(3) + Column(4) + Column(5);
// The blasts are centred on neighbouring cells and overlap in 8 cells, so together they clear 13 +
// 13 - 8 = 18.
const Cells kTwoBlasts = Diamond(P1x, P1y) + Diamond(P2x, P2y);
Cells Everything() {
    Cells c;
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 7; ++y) c.insert({x, y});
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AreaCombination,
    testing::Combine(
        testing::Values(AreaCase{"RowRow", 'r', 'r', kCross, kCross}, AreaCase{"RowColumn", 'r', 'c', kCross, kCross},
                        AreaCase{"ColumnRow", 'c', 'r', kCross, kCross},
                        AreaCase{"ColumnColumn", 'c', 'c', kCross, kCross},
                        AreaCase{"RowBomb", 'r', 'b', kWideCross, kWideCross},
                        AreaCase{"BombRow", 'b', 'r', kWideCross, kWideCross},
                        AreaCase{"ColumnBomb", 'c', 'b', kWideCross, kWideCross},
                        AreaCase{"BombColumn", 'b', 'c', kWideCross, kWideCross},
                        // Two separate blasts; only the one fired on carpet lays it.
                        AreaCase{"BombBomb", 'b', 'b', kTwoBlasts, Diamond(P2x, P2y)},
                        AreaCase{"LightingLighting", 'l', 'l', Everything(), Everything()}),
        testing::Bool()),
    [](const auto& info) {
        // The suffix keeps the two runs of a case apart, since gtest needs unique test names
        // within an instantiation.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "OnCarpet" : "");
    });

// The cleared cells alone would not show whether one blast or two were played, so the sounds are
// counted.
TEST(SpecialCombination, BombAndBombPlayTwoBlasts) {
    Swapped s = SwapOnFixture('b', 'b', false);
    ASSERT_TRUE(PlayFor(s.level, 0.3));
    EXPECT_EQ(fx::TimesPlayed(s.level, "special_bomb"), 2);
}

// The wide cross is made of three row clears and three column clears, and each of the six plays
// its own sound.
TEST(SpecialCombination, LinesAndBombPlayEachLinesSound) {
    Swapped s = SwapOnFixture('r', 'b', false);
    ASSERT_TRUE(PlayFor(s.level, 0.3));
    EXPECT_EQ(fx::TimesPlayed(s.level, "special_clear_row"), 3);
    EXPECT_EQ(fx::TimesPlayed(s.level, "special_clear_column"), 3);
}

// ---- Lighting with another special --------------------------------------------------------

struct LightingCase {
    const char* name;
    char first, second;  // one of them the lighting piece
    std::vector<PieceType> made;  // the kinds the conversions make, in turn
};

// Eight cases, each without and with carpet under P1's old cell. Both swap orders are listed
// because the result must not depend on which piece was moved first.
class LightingCombination : public testing::TestWithParam<std::tuple<LightingCase, bool>> {};

TEST_P(LightingCombination, ConvertsTheChosenColourIntoTheOtherKindAndFiresThem) {
    const auto& [c, carpet] = GetParam();
    Swapped s = SwapOnFixture(c.first, c.second, carpet);
    TestLevel& level = s.level;
    EXPECT_EQ(level.lm().CurrentMoveNumber, s.movesBefore - 1);
    // Both swapped pieces leave at once.
    EXPECT_EQ(level.TypeAt(3, 3), PieceType::Empty);
    // No frame has been played yet, so the swap itself must empty both cells before the colour
    // scan starts.
    EXPECT_EQ(level.TypeAt(4, 3), PieceType::Empty);

    // The goal colours (red and yellow by default) are left out; pink and blue have
    // 10 pieces each and pink is met first. Its pieces are converted in scan order.
    std::vector<std::pair<int, int>> pinks;
    // The expected cells come from the plain picture, without the two specials, so this relies on
    // neither swapped cell being pink there. The outer loop runs over x, which gives the order
    // column by column, top down.
    const auto picture = fx::Plain(7, 7);
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 7; ++y)
            if (picture[static_cast<size_t>(y)][static_cast<size_t>(x)] == 'P') pinks.push_back({x, y});
    std::vector<std::pair<int, int>> converted;
    std::vector<PieceType> kinds;
    // Held by handles: a special made later at the address of one that has gone is new.
    std::vector<tav::Ref<MyGamePiece>> seen;
    // True the first time a piece is met, and it remembers the piece as it answers. A handle to a
    // destroyed piece tests false and is passed over. The inner `s` is a handle and hides the
    // Swapped of the same name.
    auto firstSight = [&](MyGamePiece* p) {
        for (const auto& s : seen)
            if (s && s.get() == p) return false;
        seen.emplace_back(p);
        return true;
    };
    // Looks at the pink cells frame by frame and notes each new special as it appears. firstSight
    // stands last in the condition because it records whatever it is given. Ten conversions at 0.1
    // s each take about one second, so the limit of two leaves room.
    ASSERT_TRUE(PlayUntil(level, [&] {
        for (auto [x, y] : pinks)
            if (MyGamePiece* p = level.PieceAt(x, y); p && IsSpecialType(p->type) && firstSight(p)) {
                converted.push_back({x, y});
                kinds.push_back(p->type);
            }
        return converted.size() == pinks.size();
    }, 2.0));
    EXPECT_EQ(converted, pinks);
    // The expected kinds repeat in turn: with a line cleaner, conversion 3 takes made[3 % 2], a
    // column cleaner; with a bomb or a plane the index is 0 throughout.
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(kinds[i], c.made[i % c.made.size()]) << "conversion " << i;
    // Checked as soon as the last pink is converted. With the swap made on carpet the converted
    // cells must be carpeted; without it no carpet may appear at all.
    if (carpet)
        for (auto [x, y] : pinks) EXPECT_TRUE(level.grid().IsCarpeted(x, y)) << x << "," << y;
    else
        EXPECT_TRUE(level.grid().carpetPieces.empty());
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
    EXPECT_TRUE(level.grid().GamePlayEnable);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LightingCombination,
    testing::Combine(
        testing::Values(
            LightingCase{"LightingRow", 'l', 'r', {PieceType::Clear_Row, PieceType::Clear_Column}},
            LightingCase{"RowLighting", 'r', 'l', {PieceType::Clear_Row, PieceType::Clear_Column}},
            LightingCase{"LightingColumn", 'l', 'c', {PieceType::Clear_Row, PieceType::Clear_Column}},
            LightingCase{"ColumnLighting", 'c', 'l', {PieceType::Clear_Row, PieceType::Clear_Column}},
            LightingCase{"LightingBomb", 'l', 'b', {PieceType::Bomb}},
            LightingCase{"BombLighting", 'b', 'l', {PieceType::Bomb}},
            // A lighting piece wins over a plane: colour clearing with planes.
            LightingCase{"LightingPlane", 'l', 'p', {PieceType::PaperPlane}},
            LightingCase{"PlaneLighting", 'p', 'l', {PieceType::PaperPlane}}),
        testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "OnCarpet" : "");
    });

// ---- Paper planes -------------------------------------------------------------------------------

TestLevel::Options GreenGoal() {
    // Green is the only goal here, so a plane's choice of target can be checked by colour.
    TestLevel::Options o;
    o.goal1Type = kGreen;
    o.goal1Number = 20;
    return o;
}

// `planes` is the number of flights expected: three, or four with the doublePlane booster.
struct PlanePairCase {
    const char* name;
    bool doublePlane;
    size_t planes;
};

class PlaneAndPlane : public testing::TestWithParam<PlanePairCase> {};

TEST_P(PlaneAndPlane, LaunchesThreePlanesAndHitsTheObstaclesNextToBothCells) {
    const PlanePairCase& c = GetParam();
    // The bubble touches the cell where P2 stands after the swap. It has a single layer, so one
    // hit removes it.
    auto rows = fx::Put(fx::Put(fx::Put(fx::Plain(7, 7), 3, 3, 'p'), 4, 3, 'p'), 3, 2, 'O');  // a bubble above P2
    auto level = TestLevel::FromRows(rows, GreenGoal());
    // Set before the swap, as the swap is what starts the launch.
    level.grid().doublePlane = c.doublePlane;
    tav::Ref<MyGamePiece> bubble(level.PieceAt(3, 2));
    const int moves = level.lm().CurrentMoveNumber;
    level.grid().SwapPieces(level.PieceAt(3, 3), level.PieceAt(4, 3));
    EXPECT_EQ(level.lm().CurrentMoveNumber, moves - 1);
    // Three sounds in both cases, even when the booster sends a fourth plane.
    EXPECT_EQ(fx::TimesPlayed(level, "special_paperplane"), 3);

    ASSERT_TRUE(PlayUntil(level, [&] { return !fx::Flights(level).empty(); }, 1.0));
    const auto flights = fx::Flights(level);
    EXPECT_EQ(flights.size(), c.planes);
    std::set<const MyGamePiece*> targets;
    for (PaperPlane* f : flights) {
        ASSERT_TRUE(f->piece);
        EXPECT_EQ(f->piece->color, kGreen);
        // A set of targets shrinks if two planes share one, which the size check below turns into
        // a failure.
        targets.insert(f->piece.get());
        // Normal as partner means that the plane carries no other piece's effect.
        EXPECT_EQ(f->partnerType, PieceType::Normal);
    }
    EXPECT_EQ(targets.size(), c.planes) << "each plane aims at its own piece";
    EXPECT_EQ(level.TypeAt(3, 3), PieceType::Empty);
    EXPECT_EQ(level.TypeAt(4, 3), PieceType::Empty);

    // The refill that follows the launch hits the obstacles around both swapped cells.
    ASSERT_TRUE(PlayFor(level, 0.6));
    EXPECT_FALSE(bubble);
    ASSERT_TRUE(PlayUntil(level, [&] { return fx::Flights(level).empty(); }, 4.0));
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
    EXPECT_TRUE(level.grid().GamePlayEnable);
}

INSTANTIATE_TEST_SUITE_P(Boosters, PlaneAndPlane,
                         testing::Values(PlanePairCase{"Plain", false, 3}, PlanePairCase{"DoublePlane", true, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two goals are needed at once: the carpet goal, opened as goal 1 by LayCarpet, and green as goal
// 2 to give the planes their targets.
TEST(SpecialCombination, PlaneAndPlaneOnCarpetCarpetTheCellsTheyHit) {
    TestLevel::Options options;
    options.twoGoals = true;
    options.goal2Type = kGreen;
    options.goal2Number = 20;
    Swapped s = SwapOnFixture('p', 'p', true, options);
    TestLevel& level = s.level;
    EXPECT_TRUE(level.grid().IsCarpeted(P1x, P1y)) << "the special gets carpet under it before it fires";
    ASSERT_TRUE(PlayUntil(level, [&] { return !fx::Flights(level).empty(); }, 1.0));
    std::vector<std::pair<int, int>> hit;
    // The target cells are copied while the planes are in the air, because the flights are gone by
    // the time the carpet is checked.
    for (PaperPlane* f : fx::Flights(level)) hit.push_back({f->endOnGridX, f->endOnGridY});
    ASSERT_TRUE(PlayUntil(level, [&] { return fx::Flights(level).empty(); }, 4.0));
    for (auto [x, y] : hit) EXPECT_TRUE(level.grid().IsCarpeted(x, y)) << x << "," << y;
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

struct CarryCase {
    const char* name;
    char first, second;
    PieceType partner;
};

// Each pair is listed in both swap orders and run with and without carpet: twelve tests.
class PlaneCarries : public testing::TestWithParam<std::tuple<CarryCase, bool>> {};

TEST_P(PlaneCarries, OnePlaneTakesTheOtherPiecesEffectToItsTarget) {
    const auto& [c, carpet] = GetParam();
    TestLevel::Options options;
    options.twoGoals = true;  // the planes aim at green pieces; goal 1 may be the carpet
    options.goal2Type = kGreen;
    options.goal2Number = 20;
    Swapped s = SwapOnFixture(c.first, c.second, carpet, options);
    TestLevel& level = s.level;
    EXPECT_EQ(level.lm().CurrentMoveNumber, s.movesBefore - 1);
    // The other piece goes at once; the plane leaves its cell when it launches.
    const bool planeFirst = c.first == 'p';
    // A plane swapped first is P1 and lands on (4,3), with its partner on (3,3); a plane swapped
    // second is found the other way round.
    const std::pair<int, int> planeCell = planeFirst ? std::pair{P1x, P1y} : std::pair{P2x, P2y};
    const std::pair<int, int> otherCell = planeFirst ? std::pair{P2x, P2y} : std::pair{P1x, P1y};
    EXPECT_EQ(level.TypeAt(otherCell.first, otherCell.second), PieceType::Empty);
    EXPECT_EQ(level.TypeAt(planeCell.first, planeCell.second), PieceType::PaperPlane);

    ASSERT_TRUE(PlayUntil(level, [&] { return !fx::Flights(level).empty(); }, 1.0));
    ASSERT_EQ(fx::Flights(level).size(), 1u);
    tav::Ref<PaperPlane> plane(fx::Flights(level).front());
    EXPECT_EQ(plane->partnerType, c.partner);
    // Copied now because the handle is empty once the plane has landed, and the expected area is
    // built from this cell.
    const int tx = plane->endOnGridX, ty = plane->endOnGridY;
    // Stops just before landing, or once the plane is gone; testing the handle first keeps tParam
    // from being read through an empty one.
    ASSERT_TRUE(PlayUntil(level, [&] { return !plane || plane->tParam > 0.97f; }, 4.0));
    // A refill running at this moment could drop pieces into the cells that are about to be
    // checked for being empty.
    ASSERT_FALSE(level.grid().isFilling);
    ASSERT_TRUE(PlayUntil(level, [&] { return !plane; }, 1.0));
    ASSERT_TRUE(PlayFor(level, 0.1));
    // The carried effect is centred on the target, not on the swap. For a target at (2,5) a row
    // partner clears y = 5, a column partner x = 2, and a bomb the diamond around (2,5) as far as
    // it lies on the board.
    const Cells area = c.partner == PieceType::Clear_Row      ? Row(ty)
                       : c.partner == PieceType::Clear_Column ? Column(tx)
                                                              : Diamond(tx, ty);
    for (auto [x, y] : area) {
        EXPECT_EQ(level.TypeAt(x, y), PieceType::Empty) << x << "," << y;
        // From a carpeted plane the carried effect carpets everything it clears.
        EXPECT_EQ(level.grid().IsCarpeted(x, y), carpet) << x << "," << y;
    }
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
    EXPECT_TRUE(level.grid().GamePlayEnable);
}

INSTANTIATE_TEST_SUITE_P(Table, PlaneCarries,
                         testing::Combine(testing::Values(CarryCase{"PlaneRow", 'p', 'r', PieceType::Clear_Row},
                                                          CarryCase{"RowPlane", 'r', 'p', PieceType::Clear_Row},
                                                          CarryCase{"PlaneColumn", 'p', 'c', PieceType::Clear_Column},
                                                          CarryCase{"ColumnPlane", 'c', 'p', PieceType::Clear_Column},
                                                          CarryCase{"PlaneBomb", 'p', 'b', PieceType::Bomb},
                                                          CarryCase{"BombPlane", 'b', 'p', PieceType::Bomb}),
                                          testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "OnCarpet" : "");
                         });

}  // namespace
