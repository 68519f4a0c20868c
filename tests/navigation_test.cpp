// Walking the house's floor: the navigation mesh built from floor polygons, paths
// around walls, and agents that always end their walk, also toward a place off
// the floor or out of reach.

#include "platform/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"

namespace tav {
namespace {

// Distance in a straight line, which walls do not affect; compare it with the length of a path.
float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A floor drawn as text: every character but '#' is a walkable square of one
// world unit; the top row is the far wall (highest y). Letters name the centres of
// their squares.
struct FloorPicture {
    std::vector<FloorPolygon> floors;
    std::map<char, Vec2> marks;
    // The row number is flipped so that the last row lies at y = 0. In a picture of three rows, a
    // letter at the start of the top row marks (0.5, 2.5).
    explicit FloorPicture(const std::vector<std::string>& rows) {
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                const char ch = rows[r][c];
                if (ch == '#') continue;
                const float x = float(c), y = float(rows.size() - 1 - r);
                // Each square is a polygon of its own. Neighbours share a whole edge, and the mesh
                // has to join them into one floor.
                floors.push_back({{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}});
                // A lettered square is floor as well; the letter only adds a mark at its centre.
                if (ch != '.') marks[ch] = {x + 0.5f, y + 0.5f};
            }
    }
};

// Two rooms with a wall between them and a door at the bottom.
const std::vector<std::string> kTwoRooms = {
    "A..#..B",
    "...#...",
    ".......",
};

// A world with one floor and one agent, ready for a destination. The floor is built before the
// agent is added, and the name "Man" is what the tests look for in the log.
struct Walker {
    HeadlessRuntime rt;
    NavSurface* floor = nullptr;
    NavAgent* agent = nullptr;
    Walker(const FloorPicture& pic, Vec2 start, float speed = 3.5f) {
        auto& house = rt.CreateObject("House");
        floor = &house.AddComponent<NavSurface>();
        // An empty result means that the floor was built without complaint.
        EXPECT_TRUE(floor->Build(pic.floors).empty());
        auto& man = rt.CreateObject("Man");
        man.SetPosition(start);
        agent = &man.AddComponent<NavAgent>();
        agent->speed = speed;
    }
    Vec2 at() const { return agent->gameObject().position().xy(); }
};

// The wall fills x from 3 to 4 above y = 1. The shortest way from (0.5, 2.5) to (6.5, 2.5) touches
// its lower corners at (3, 1) and (4, 1): 2.92 + 1 + 2.92 = 6.83, just above the 6.8 asked for
// below.
TEST(NavMesh, PathGoesAroundTheWallThroughTheDoor) {
    const FloorPicture pic(kTwoRooms);
    auto mesh = NavMesh::Build(pic.floors);
    ASSERT_TRUE(mesh) << mesh.Describe();
    const auto path = (*mesh)->FindPath(pic.marks.at('A'), pic.marks.at('B'));
    ASSERT_TRUE(path.found);
    EXPECT_TRUE(path.reachesGoal);
    EXPECT_NEAR(Distance(path.end, pic.marks.at('B')), 0, 0.05);
    // Straight across is 6; down to the bottom row, across and up again is longer.
    EXPECT_GT(path.length, 6.8f);
    bool passedBelowWall = false;
    // The path must turn near the wall's lower corners. The margins leave room for a path that
    // keeps some distance from the wall.
    for (Vec2 c : path.corners) passedBelowWall |= c.y < 1.1f && c.x > 2.5f && c.x < 4.5f;
    EXPECT_TRUE(passedBelowWall);
}

TEST(NavMesh, BadFloorsAreReportedByPolygon) {
    // The rows cover single bad polygons, an empty list, and a strip that is a sound polygon but
    // leaves no room for an agent. In "second bad" the first polygon is good, so the message must
    // name floor 1.
    struct Case {
        const char* name;
        std::vector<FloorPolygon> floors;
        std::string expected;
    } cases[] = {
        {"two points", {{{0, 0}, {1, 0}}}, "floor 0: has 2 points"},
        {"not a number", {{{0, 0}, {1, 0}, {NAN, 1}}}, "floor 0: has a point that is not a finite number"},
        {"no area", {{{0, 0}, {1, 1}, {2, 2}}}, "floor 0: has no area"},
        {"second bad", {{{0, 0}, {4, 0}, {4, 4}}, {{{0, 0}, {0, 0}, {0, 0}}}}, "floor 1: has no area"},
        {"none", {}, "no walkable floor given"},
        {"narrower than an agent", {{{0, 0}, {10, 0}, {10, 0.2f}, {0, 0.2f}}}, "nothing is walkable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = NavMesh::Build(c.floors);
        ASSERT_FALSE(mesh);
        EXPECT_NE(mesh.Describe().find(c.expected), std::string::npos) << mesh.Describe();
    }
}

TEST(NavAgent, WalksTheMeshToItsDestinationAndStopsByTheStoppingDistance) {
    const FloorPicture pic(kTwoRooms);
    for (float stopping : {0.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(stopping);
        Walker w(pic, pic.marks.at('A'));
        w.agent->stoppingDistance = stopping;
        w.agent->SetDestination(pic.marks.at('B'));
        // Read before any frame runs, so the path must already be known when SetDestination
        // returns. The length also sets the least walking time: at 6.83 with a stopping distance
        // of 2, 4.83 / 3.5 - 0.1 is about 1.28 seconds.
        const float pathLength = w.agent->remainingDistance();
        EXPECT_GT(pathLength, 6.8f);  // around the wall, not through it
        ASSERT_TRUE(w.rt.RunUntil([&] { return w.agent->arrived(); }, 10));
        // Walked at about its speed: no faster than the path allows.
        EXPECT_GT(w.rt.time().time, (pathLength - stopping) / 3.5f - 0.1f);
        w.rt.Frames(3);
        EXPECT_EQ(w.agent->velocity(), (Vec2{}));
        // The agent halts short of the mark by the stopping distance. Even 2 units fit on the last
        // straight stretch, about 2.9 long, so the straight distance may be compared with it.
        EXPECT_NEAR(Distance(w.at(), pic.marks.at('B')), stopping, 0.15f);
    }
}

TEST(NavAgent, ADestinationOffTheFloorOrOutOfReachEndsAtTheNearestReachablePoint) {
    // Two floors that do not touch: the right one is out of reach from the left.
    const FloorPicture pic({
        "A....##..C",
        ".....##...",
    });
    // The expected ends lie 0.15 inside the floor's edge, not on it. The left floor is 5 wide and
    // 2 high, which gives 4.85 on its right side and 1.85 at the top.
    struct Case {
        const char* name;
        Vec2 destination;
        Vec2 expectedEnd;
    } cases[] = {
        {"beyond the left wall", {-6, 1}, {0.15f, 1}},
        {"above the floor", {2.5f, 9}, {2.5f, 1.85f}},
        {"the other floor", pic.marks.at('C'), {4.85f, 1.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Walker w(pic, pic.marks.at('A'));
        // Must exist before SetDestination, since the line is expected in the log as soon as that
        // call returns.
        LogCapture log;
        w.agent->SetDestination(c.destination);
        EXPECT_TRUE(log.Contains("Navigation: Man cannot reach")) << (log.lines().empty() ? "" : log.lines()[0]);
        // The end of the path is already the nearest reachable point before the agent takes a
        // step.
        EXPECT_NEAR(Distance(w.agent->pathEnd(), c.expectedEnd), 0, 0.25f);
        ASSERT_TRUE(w.rt.RunUntil([&] { return w.agent->arrived(); }, 10)) << "still walking";
        w.rt.Frames(3);
        EXPECT_EQ(w.agent->velocity(), (Vec2{}));
        EXPECT_NEAR(Distance(w.at(), c.expectedEnd), 0, 0.3f);
    }
}

TEST(NavAgent, StopHoldsItResumeGoesOnAndMovingItStartsFromThere) {
    const FloorPicture pic(kTwoRooms);
    // At speed 2 the whole way takes more than three seconds, so after half a second the agent is
    // still well short of its goal.
    Walker w(pic, pic.marks.at('A'), 2);
    w.agent->SetDestination(pic.marks.at('B'));
    w.rt.RunFor(0.5);
    EXPECT_GT(Distance(w.at(), pic.marks.at('A')), 0.5f);
    w.agent->Stop();
    // Two frames let the agent come to rest before its place is noted.
    w.rt.Frames(2);
    const Vec2 held = w.at();
    w.rt.RunFor(1);
    EXPECT_LT(Distance(w.at(), held), 1e-3f);
    EXPECT_EQ(w.agent->velocity(), (Vec2{}));

    // No new destination is given: a stopped agent keeps the one it had.
    w.agent->Resume();
    w.rt.RunFor(0.5);
    EXPECT_GT(Distance(w.at(), held), 0.5f);

    // Put somewhere else (a cutscene places its characters): it walks from there.
    w.agent->gameObject().SetPosition(Vec2{6.5f, 0.5f});
    w.rt.Step();
    EXPECT_LT(Distance(w.at(), {6.5f, 0.5f}), 0.2f);
    const double movedAt = w.rt.time().time;
    ASSERT_TRUE(w.rt.RunUntil([&] { return w.agent->arrived(); }, 10));
    // From (6.5, 0.5) the goal is 2 units straight up, one second at speed 2. Walking on from the
    // old place would take longer than this limit.
    EXPECT_LT(w.rt.time().time - movedAt, 1.5);  // the short way up from the new place
    EXPECT_NEAR(Distance(w.at(), pic.marks.at('B')), 0, 0.15f);
}

TEST(NavAgent, ADisabledAgentLeavesTheCrowdAndWalksAgainWhenEnabled) {
    const FloorPicture pic(kTwoRooms);
    Walker w(pic, pic.marks.at('A'));
    w.agent->SetDestination(pic.marks.at('B'));
    w.rt.RunFor(0.3);
    w.agent->SetEnabled(false);
    const Vec2 held = w.at();
    w.rt.RunFor(1);
    // An exact comparison, unlike the one after Stop: a disabled agent must not move its object at
    // all.
    EXPECT_EQ(w.at(), held);
    w.agent->SetEnabled(true);
    // The destination is given again, so the test does not depend on the old one outliving the
    // time spent disabled.
    w.agent->SetDestination(pic.marks.at('B'));
    ASSERT_TRUE(w.rt.RunUntil([&] { return w.agent->arrived(); }, 10));
    EXPECT_NEAR(Distance(w.at(), pic.marks.at('B')), 0, 0.15f);
}

TEST(NavAgent, FourAgentsWalkOneFloorAtOnce) {
    const FloorPicture pic({
        "A...#...B",
        ".........",
        "C...#...D",
    });
    HeadlessRuntime rt;
    rt.CreateObject("House").AddComponent<NavSurface>().Build(pic.floors);
    // Paired by position, A goes to D, B to C, C to B and D to A. All four cross through the
    // single open square in the middle wall, at about the same time.
    const char from[] = "ABCD", to[] = "DCBA";
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 4; ++i) {
        auto& o = rt.CreateObject(std::string("Walker ") + from[i]);
        o.SetPosition(pic.marks.at(from[i]));
        agents.push_back(&o.AddComponent<NavAgent>());
        agents.back()->SetDestination(pic.marks.at(to[i]));
    }
    ASSERT_TRUE(rt.RunUntil([&] {
        for (auto* a : agents)
            if (!a->arrived()) return false;
        return true;
    }, 15));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Distance(agents[size_t(i)]->gameObject().position().xy(), pic.marks.at(to[i])), 0, 0.2f);
}

TEST(NavAgent, AWalkThatMakesNoWayEndsWithALogLine) {
    const FloorPicture pic(kTwoRooms);
    Walker w(pic, pic.marks.at('A'), 0);  // a speed of nothing: it cannot move
    LogCapture log;
    w.agent->SetDestination(pic.marks.at('B'));
    // The walk must still count as under way after 1.5 seconds and be given up within 2 more, so a
    // short delay does not end it too early.
    w.rt.RunFor(1.5);
    EXPECT_FALSE(w.agent->arrived());
    ASSERT_TRUE(w.rt.RunUntil([&] { return w.agent->arrived(); }, 2)) << "still walking";
    // The place in the log is the start itself, the centre of A's square.
    EXPECT_TRUE(log.Contains("Navigation: Man makes no way at (0.50, 2.50)"));
}

TEST(NavAgent, TwoAgentsMeetingOnANarrowFloorPassEachOther) {
    const FloorPicture pic({"A..........B"});  // one unit deep, as a floor of the house
    HeadlessRuntime rt;
    rt.CreateObject("House").AddComponent<NavSurface>().Build(pic.floors);
    auto walker = [&](const char* name, char from, char to) -> NavAgent& {
        auto& o = rt.CreateObject(name);
        o.SetPosition(pic.marks.at(from));
        auto& a = o.AddComponent<NavAgent>();
        // Each agent is 0.2 wide, so two of them fit side by side on a floor one unit deep.
        a.radius = 0.1f;
        a.SetDestination(pic.marks.at(to));
        return a;
    };
    NavAgent& man = walker("Man", 'A', 'B');
    NavAgent& girl = walker("Girl", 'B', 'A');
    // Both must have arrived within the same ten seconds; two agents blocking each other in the
    // middle would fail here or at the distances below.
    ASSERT_TRUE(rt.RunUntil([&] { return man.arrived() && girl.arrived(); }, 10));
    EXPECT_NEAR(Distance(man.gameObject().position().xy(), pic.marks.at('B')), 0, 0.1f);
    EXPECT_NEAR(Distance(girl.gameObject().position().xy(), pic.marks.at('A')), 0, 0.1f);
}

}  // namespace
}  // namespace tav
