// Paper planes: choosing targets, the flight, the hit with and without a
// partner's effect, and planes launched as a flock.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "effects_play.h"

namespace {

using fx::Plain;
using fx::Put;

// Tolerance for the timing checks, about 0.0167 s. The flight test allows two of these where its
// measured span covers two waits or runs between two observed moments.
constexpr double kPlaneFrame = 1.0 / 60.0;
// Serves both as the goal's type number and as the color expected of the chosen pieces, so the two
// numberings have to agree for this value.
constexpr int kPlaneGreen = 4;

// Sets only the first goal; every other option keeps its default.
TestLevel::Options Goal(int type, int number) {
    TestLevel::Options o;
    o.goal1Type = type;
    o.goal1Number = number;
    return o;
}

// Number of planes currently registered at a piece. A piece without an entry reads as 0, and
// looking it up with find means that asking adds no entry to the grid's table.
int Registered(TestLevel& level, MyGamePiece* piece) {
    auto it = level.grid().paperPlaneTargets.find(tav::Ref<MyGamePiece>(piece));
    return it == level.grid().paperPlaneTargets.end() ? 0 : it->second;
}

// The goal asks for 10 green pieces and the board has 8, so the goal stays open while its targets
// run out. The ninth call then has to fall back to a random cell outside row 3 and column 3.
TEST(PlaneTarget, AimsAtTheGoalsPiecesOnePlaneEachThenAtRandomCellsOffItsRowAndColumn) {
    auto level = TestLevel::FromRows(Plain(7, 6), Goal(kPlaneGreen, 10));
    std::set<MyGamePiece*> chosen;
    for (int i = 0; i < 8; ++i) {  // the picture holds 8 green pieces
        MyGamePiece* target = level.grid().SelectTargetForPaperPlane(3, 3);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->color, kPlaneGreen);
        EXPECT_TRUE(chosen.insert(target).second) << "two planes at one piece";
        // No plane is launched here, so the count of 1 shows that selecting a target is itself
        // what registers it. That registration keeps the next call from picking the same piece.
        EXPECT_EQ(Registered(level, target), 1);
    }
    MyGamePiece* other = level.grid().SelectTargetForPaperPlane(3, 3);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->color, kPlaneGreen);
    EXPECT_NE(other->x, 3);
    EXPECT_NE(other->y, 3);
}

// Of the 20 cells, 17 are carpeted and 3 left bare.
TEST(PlaneTarget, OnACarpetLevelAimsAtCellsNotYetCarpeted) {
    auto level = TestLevel::FromRows(Plain(5, 4));
    std::vector<std::pair<int, int>> carpet;
    const std::set<std::pair<int, int>> bare = {{0, 0}, {4, 1}, {2, 3}};
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y)
            if (!bare.count({x, y})) carpet.push_back({x, y});
    fx::LayCarpet(level, carpet, 3);
    std::set<std::pair<int, int>> aimed;
    for (int i = 0; i < 3; ++i) {
        MyGamePiece* target = level.grid().SelectTargetForPaperPlane(2, 1);
        ASSERT_NE(target, nullptr);
        aimed.insert({target->x, target->y});
    }
    // Three calls can fill a set of three cells only if no cell was chosen twice, so this equality
    // checks both the choice of bare cells and that planes do not share one.
    EXPECT_EQ(aimed, bare);
}

TEST(PlaneTarget, WithEveryGoalCompleteAimsAtRandomCellsOffItsRowAndColumn) {
    auto level = TestLevel::FromRows(Plain(7, 6), Goal(kPlaneGreen, 10));
    // Green pieces are still on the board, and an open goal would draw the planes to them as in
    // the first test. Setting the flag by hand leaves only the random choice, which is repeated 20
    // times because one draw could avoid the row and column by luck.
    level.lm().IsGoal1Complete = true;
    for (int i = 0; i < 20; ++i) {
        MyGamePiece* target = level.grid().SelectTargetForPaperPlane(2, 4);
        ASSERT_NE(target, nullptr);
        EXPECT_NE(target->x, 2);
        EXPECT_NE(target->y, 4);
    }
}

TEST(PlaneTarget, AtMostAsManyPlanesAtAnObstacleAsItHasLayers) {
    TestLevel::Options options = Goal(20, 1);  // gift boxes
    // The legend has to know the character before FromRows reads the picture.
    options.legend['3'] = PieceType::GiftBox3;
    auto level = TestLevel::FromRows(Put(Plain(7, 6), 5, 1, '3'), options);
    MyGamePiece* box = level.PieceAt(5, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(level.grid().SelectTargetForPaperPlane(2, 4), box) << "plane " << i;
    EXPECT_EQ(Registered(level, box), 3);
    // With three planes registered at the box, the fourth must go elsewhere. The count is read
    // again afterwards to show that the refused choice did not raise it.
    EXPECT_NE(level.grid().SelectTargetForPaperPlane(2, 4), box);
    EXPECT_EQ(Registered(level, box), 3);
}

// Follows one plane through 0.5 s to launch, 0.7 s of waiting and 2 s in the air, so it lands
// about 3.2 s after the tap.
TEST(PlaneFlight, TakesOffAfterItsWaitAndFliesTwoSeconds) {
    auto level = TestLevel::FromRows(Put(Plain(7, 6), 1, 1, 'p'));
    ASSERT_TRUE(fx::Fire(level, 1, 1));
    const double fired = level.runtime().time().time;
    ASSERT_TRUE(PlayUntil(level, [&] { return !fx::Flights(level).empty(); }, 1.0));
    // A tapped plane launches after half a second and keeps its template's wait.
    EXPECT_NEAR(level.runtime().time().time - fired, 0.5, kPlaneFrame);
    // The Ref turns false when the plane is gone, and the test uses that below as the sign of
    // landing.
    tav::Ref<PaperPlane> plane(fx::Flights(level).front());
    EXPECT_FLOAT_EQ(plane->waitTillTakeOff, 0.7f);
    // tParam stays at 0 during the wait, so its first positive value marks the take-off.
    ASSERT_TRUE(PlayUntil(level, [&] { return plane->tParam > 0; }, 2.0));
    const double tookOff = level.runtime().time().time;
    EXPECT_NEAR(tookOff - fired, 0.5 + 0.7, 2 * kPlaneFrame);
    ASSERT_TRUE(PlayUntil(level, [&] { return !plane; }, 3.0));
    EXPECT_NEAR(level.runtime().time().time - tookOff, 2.0, 2 * kPlaneFrame);
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
    EXPECT_TRUE(level.grid().GamePlayEnable);
}

// One flight from (0, 0): end is both the target and the direction, p2 the expected third control
// point.
struct CurveCase {
    const char* name;
    tav::Vec2 end;
    tav::Vec2 p2;
};

class PlaneCurve : public testing::TestWithParam<CurveCase> {};

TEST_P(PlaneCurve, MiddleControlPointsFollowTheDirectionOfTheFlight) {
    const CurveCase& c = GetParam();
    auto level = TestLevel::FromRows(Plain(5, 5));
    tav::GameObject& object = level.runtime().CreateObject("Curve", &level.board());
    auto& flight = object.AddComponent<PaperPlane>();
    // Kept disabled while the fields are filled in. Enabling it is what turns start and end into
    // control points, so both must be set before that.
    flight.SetEnabled(false);
    flight.controlPointOffsetRange = 0;  // no jitter
    flight.controlPoints[2] = {1, 1};    // what a level or vertical flight keeps
    flight.SubmitProperties(0, 0, 1, 1, level.grid());
    flight.start = {0, 0};
    flight.end = c.end;
    flight.SetEnabled(true);
    EXPECT_FLOAT_EQ(flight.controlPoints[1].x, 6);
    EXPECT_FLOAT_EQ(flight.controlPoints[1].y, 6);
    // RightAndBelow ends at x = 4, which puts P2 at -2, left of P1, so it moves 12 to the right
    // and becomes 10. FarRightAndBelow ends at x = 20, its P2 at 14 is already right of P1 and
    // stays.
    EXPECT_FLOAT_EQ(flight.controlPoints[2].x, c.p2.x);
    EXPECT_FLOAT_EQ(flight.controlPoints[2].y, c.p2.y);
    EXPECT_FLOAT_EQ(flight.controlPoints[3].x, c.end.x);
    EXPECT_FLOAT_EQ(flight.controlPoints[3].y, c.end.y);
    // No frame runs between creation and this call, so the hand-made flight never moves or lands
    // on the board.
    level.runtime().Destroy(object);
}

// P1 = (6, 6); a P2 left of it moves 12 units to the right.
INSTANTIATE_TEST_SUITE_P(Directions, PlaneCurve,
                         testing::Values(CurveCase{"LeftAndBelow", {-4, -3}, {8, -9}},
                                         CurveCase{"RightAndBelow", {4, -3}, {10, 3}},
                                         CurveCase{"RightAndAbove", {4, 3}, {10, -3}},
                                         CurveCase{"LeftAndAbove", {-4, 3}, {14, -3}},
                                         // Along its own row or column: beside the target, away from the start.
                                         CurveCase{"Level", {5, 0}, {-1, -6}},
                                         CurveCase{"LevelLeft", {-5, 0}, {1, -6}},
                                         CurveCase{"Down", {0, -4}, {6, 2}},
                                         CurveCase{"Up", {0, 4}, {6, -2}},
                                         CurveCase{"FarRightAndBelow", {20, -3}, {14, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs until the plane is about to land, checks the board is not refilling then.
testing::AssertionResult FlyUntilLanding(TestLevel& level, tav::Ref<PaperPlane> plane) {
    // The test for a missing plane comes first because the condition reads tParam through the Ref.
    // A timeout is passed on to the caller as the failure.
    if (auto r = PlayUntil(level, [&] { return !plane || plane->tParam > 0.97f; }, 5.0); !r) return r;
    if (!plane) return testing::AssertionFailure() << "the plane landed early";
    // The callers inspect cells right after the hit, and a refill still running could move pieces
    // through them.
    if (level.grid().isFilling) return testing::AssertionFailure() << "the board is still refilling";
    return PlayUntil(level, [&] { return !plane; }, 1.0);
}

TEST(PlaneHit, APlaneWhoseTargetFellAwayHitsWhatStandsThereAndLetsGoOfTheOldTarget) {
    // The cake falls; the plane aims at it before it goes down.
    auto level = TestLevel::FromRows(Put(Put(Plain(7, 6), 5, 1, 'K'), 1, 4, 'p'), Goal(11, 1));
    tav::Ref<MyGamePiece> cake(level.PieceAt(5, 1));
    ASSERT_TRUE(fx::Fire(level, 1, 4));
    ASSERT_TRUE(PlayUntil(level, [&] { return !fx::Flights(level).empty(); }, 1.0));
    tav::Ref<PaperPlane> plane(fx::Flights(level).front());
    ASSERT_EQ(plane->endOnGridX, 5);
    ASSERT_EQ(plane->endOnGridY, 1);
    EXPECT_EQ(Registered(level, cake.get()), 1);

    // Rows count downward, so (5, 3) lies below the cake at (5, 1). The refill starts while the
    // plane is under way, and its stored target cell does not follow the cake.
    level.PieceAt(5, 3)->Clear(true);  // a hole two cells below: the cake falls
    level.grid().Fill();
    ASSERT_TRUE(PlayUntil(level, [&] { return !plane || plane->tParam > 0.97f; }, 5.0));
    ASSERT_TRUE(cake);
    ASSERT_NE(cake->y, 1) << "the cake did not fall";
    // Noted just before landing, since the hit may destroy this piece. The check below accepts
    // either that it is gone or that something else now holds the cell.
    tav::Ref<MyGamePiece> standing(level.PieceAt(5, 1));
    ASSERT_TRUE(PlayUntil(level, [&] { return !plane; }, 1.0));
    EXPECT_TRUE(!standing || level.PieceAt(5, 1) != standing.get()) << "the piece standing in the target cell was hit";
    EXPECT_TRUE(cake) << "the cake was not hit";
    EXPECT_EQ(Registered(level, cake.get()), 0) << "the old target is still registered";
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

TEST(PlaneHit, ABombCarriedOntoAnObstacleWithLayersStartsThereAndTakesTheLayer) {
    TestLevel::Options options = Goal(20, 1);
    options.legend['3'] = PieceType::GiftBox3;
    auto level = TestLevel::FromRows(Put(Put(Plain(7, 6), 4, 2, '3'), 1, 5, 'p'), options);
    tav::Ref<MyGamePiece> box(level.PieceAt(4, 2));
    // Starts the plane's sequence directly with a bomb as partner, in place of a swipe, so the
    // flight exists at once without the half second a tapped plane takes.
    level.grid().StartSequence(
        level.grid().PaperPlane(tav::Ref<MyGamePiece>(level.PieceAt(1, 5)), false, true, PieceType::Bomb));
    ASSERT_EQ(fx::Flights(level).size(), 1u);
    tav::Ref<PaperPlane> plane(fx::Flights(level).front());
    EXPECT_EQ(plane->partnerType, PieceType::Bomb);
    ASSERT_TRUE(FlyUntilLanding(level, plane));
    // Long enough for the bomb to go off, yet short enough that the cleared cells are still empty
    // when they are read.
    ASSERT_TRUE(PlayFor(level, 0.1));
    ASSERT_TRUE(box) << "the plane itself cleared the obstacle";
    EXPECT_EQ(box->currentStep, 1) << "the bomb takes one layer";
    // A sample of cells two steps from the box at (4, 2), counting steps along rows and columns:
    // (3, 1) is one left and one up.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{4, 0}, {3, 1}, {5, 1}, {2, 2}, {6, 2}, {4, 4}})
        EXPECT_EQ(level.TypeAt(x, y), PieceType::Empty) << x << "," << y;
    EXPECT_EQ(fx::TimesPlayed(level, "special_bomb"), 1);
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

TEST(PlaneHit, ARowCleanerCarriedOntoANormalPieceTakesItsCellAndFires) {
    auto level = TestLevel::FromRows(Put(Plain(7, 6), 1, 5, 'p'), Goal(kPlaneGreen, 10));
    level.grid().StartSequence(
        level.grid().PaperPlane(tav::Ref<MyGamePiece>(level.PieceAt(1, 5)), false, true, PieceType::Clear_Row));
    tav::Ref<PaperPlane> plane(fx::Flights(level).front());
    // Read while the plane still exists, because it is gone after landing. The goal makes the
    // target a green piece, but which one, and so which row, is left to the grid.
    const int row = plane->endOnGridY;
    ASSERT_TRUE(FlyUntilLanding(level, plane));
    ASSERT_TRUE(PlayFor(level, 0.1));
    EXPECT_EQ(level.Rows()[static_cast<size_t>(row)], ".......");
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

TEST(PlaneHit, APlaneFromACarpetedCellCarpetsTheCellItHits) {
    auto level = TestLevel::FromRows(Put(Plain(7, 6), 1, 5, 'p'));
    fx::LayCarpet(level, {{1, 5}}, 30);
    ASSERT_TRUE(fx::Fire(level, 1, 5));
    ASSERT_TRUE(PlayUntil(level, [&] { return !fx::Flights(level).empty(); }, 1.0));
    tav::Ref<PaperPlane> plane(fx::Flights(level).front());
    const int x = plane->endOnGridX, y = plane->endOnGridY;
    // Makes sure the target starts without carpet; otherwise the check after landing would prove
    // nothing.
    EXPECT_FALSE(level.grid().IsCarpeted(x, y));
    ASSERT_TRUE(FlyUntilLanding(level, plane));
    EXPECT_TRUE(level.grid().IsCarpeted(x, y));
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
}

TEST(PlaneHit, APlaneAimedAtACellWithoutAPieceLandsCleanlyAndTheBoardRefills) {
    // Every cell off the plane's row and column is cut out, so no random draw is
    // accepted and the last one stands: on some seeds a cut-out cell.
    int landedOnNothing = 0;
    // The corners are cut out and the five remaining cells all share the plane's row or column, so
    // the outcome depends on the seed's last draw.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        TestLevel::Options options;
        options.seed = seed;
        auto level = TestLevel::FromRows({"#G#", "YpR", "#B#"}, options);
        ASSERT_TRUE(fx::Fire(level, 1, 1));
        ASSERT_TRUE(PlayUntil(level, [&] { return !fx::Flights(level).empty(); }, 1.0));
        if (!level.grid().target) ++landedOnNothing;
        ASSERT_TRUE(fx::PlayUntilAllSettled(level, 10)) << "seed " << seed;
        EXPECT_TRUE(level.grid().GamePlayEnable) << "seed " << seed;
        EXPECT_TRUE(level.grid().paperPlaneTargets.size() <= 1u);
    }
    // Guards the test itself: if no seed ever drew a cut-out cell, the loop would pass without
    // having met the case.
    EXPECT_GT(landedOnNothing, 0);
}

// The second plane joins 0.1 s after the first and is due at 0.4 s, not 0.3 s, because each wait
// counts from that plane's own joining.
TEST(PlaneFlock, EachPlaneOfTheFlockFiresAboutAThirdOfASecondAfterItJoined) {
    auto level = TestLevel::FromRows(Put(Put(Plain(7, 6), 1, 1, 'p'), 5, 4, 'p'));
    MyGrid& grid = level.grid();
    tav::Ref<MySpecialPiece> first(fx::SpecialAt(level, 1, 1)), second(fx::SpecialAt(level, 5, 4));
    const double start = level.runtime().time().time;
    // The plane goes into the flock before its sequence is started, and the second one below
    // follows the same order.
    grid.paperPlaneFlock.push_back(first);
    grid.StartSequence(grid.ActivatePaperPlaneFlock());
    EXPECT_FALSE(grid.GamePlayEnable);
    ASSERT_TRUE(PlayFor(level, 0.1));
    grid.paperPlaneFlock.push_back(second);
    grid.StartSequence(grid.ActivatePaperPlaneFlock());
    double firstFired = -1, secondFired = -1;
    ASSERT_TRUE(PlayUntil(level, [&] {
        const double now = level.runtime().time().time;
        // A plane counts as fired when it is operating or already gone, since it may vanish
        // between two looks. The value -1 means not yet, so only the first sighting is kept.
        if (firstFired < 0 && (!first || first->isOperating)) firstFired = now;
        if (secondFired < 0 && (!second || second->isOperating)) secondFired = now;
        return firstFired >= 0 && secondFired >= 0;
    }, 1.0));
    EXPECT_NEAR(firstFired - start, 0.3, kPlaneFrame);
    EXPECT_NEAR(secondFired - start, 0.4, kPlaneFrame);
    EXPECT_TRUE(fx::PlayUntilAllSettled(level));
    EXPECT_TRUE(grid.GamePlayEnable);
}

}  // namespace

// A plane flying along its own row or column curves the same way wherever the
// two cells are: its control points move with its start and target (the
// template's fixed point used to pull every such flight through (12, 0), far
// off the board on its left side).
TEST(PlaneCurve, AFlightAlongItsRowOrColumnCurvesTheSameWayWhereverItIs) {
    auto level = TestLevel::FromRows(Plain(5, 5));
    auto curve = [&](tav::Vec2 start, tav::Vec2 end) {
        tav::GameObject& object = level.runtime().CreateObject("Curve", &level.board());
        auto& flight = object.AddComponent<PaperPlane>();
        flight.SetEnabled(false);
        // Without this the random jitter would differ between the two curves being compared.
        flight.controlPointOffsetRange = 0;
        flight.SubmitProperties(0, 0, 1, 1, level.grid());
        flight.start = start;
        flight.end = end;
        flight.SetEnabled(true);
        // Taken before Destroy, because the flight goes away with its object.
        const auto points = flight.controlPoints;
        level.runtime().Destroy(object);
        return points;
    };
    const tav::Vec2 shift{-9, 4};
    for (const auto& [start, end] : {std::pair{tav::Vec2{0, 0}, tav::Vec2{0, -4}}, std::pair{tav::Vec2{0, 0}, tav::Vec2{4, 0}},
                                     std::pair{tav::Vec2{3, 1}, tav::Vec2{-2, 1}}, std::pair{tav::Vec2{1, -3}, tav::Vec2{1, 2}}}) {
        SCOPED_TRACE(testing::Message() << start.x << "," << start.y << " to " << end.x << "," << end.y);
        const auto here = curve(start, end);
        // Start and end move by the same shift, so all four points must too. For the flight from
        // (0, 0) to (0, -4), P2 at (6, 2) has to turn up at (-3, 6).
        const auto there = curve({start.x + shift.x, start.y + shift.y}, {end.x + shift.x, end.y + shift.y});
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(there[i].x, here[i].x + shift.x) << "P" << i;
            EXPECT_FLOAT_EQ(there[i].y, here[i].y + shift.y) << "P" << i;
        }
    }
}
