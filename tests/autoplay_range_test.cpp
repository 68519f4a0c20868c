// The range run in the real level scene: each level played its number of
// times, the scene reloaded between plays, the run stopping after the last
// play of the last level with its store keys back at 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "autoplay/autoplay_manager.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "progress/player_keys.h"
#include "scenes/match3_scene.h"
#include "scenes/scenes.h"

using namespace tav;

namespace {

// Three small levels nobody can win: a hundred reds to collect.
const char* kRangeTable =
    "4,30,False,1,100,0,0,6,6,0,0,0,0,5,0,1,2,3,4\n"
    "5,30,False,1,100,0,0,6,6,0,0,0,0,5,0,1,2,3,4\n"
    "6,30,False,1,100,0,0,6,6,0,0,0,0,5,0,1,2,3,4\n";

struct Sandbox {
    std::string previousData = DataDirectory();
    std::string dir;
    Sandbox() {
        char tmpl[] = "/tmp/tavorin-range-XXXXXX";
        dir = mkdtemp(tmpl);
        SetDataDirectory(dir);
        OverrideTextAsset("levels.csv", kRangeTable);
        SetLocalNow(1'700'000'000);
    }
    ~Sandbox() {
        ClearTextAssetOverrides();
        SetDataDirectory(previousData);
        std::filesystem::remove_all(dir);
    }
    std::string Log() const {
        std::ifstream f(dir + "/AutoplayResult.csv", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

struct Plays {
    std::vector<int> levels;  // in the order they were logged
};

// The level scene set up for a range run, as a level designer would in the scene.
void UseRangeScene(HeadlessRuntime& rt, int from, int to, int repeats, Plays& plays) {
    RegisterGameScenes(rt);
    rt.RegisterScene("Match3", [=, &plays](Runtime& r) {
        BuildMatch3Scene(r, [=, &plays](GameObject& level) {
            auto& session = *level.GetComponent<LevelManager>();
            session.autoPlay = true;
            session.useProgressStore = false;
            session.timeBetweenMoves = 0.5f;
            auto& player = *level.GetComponent<AutoplayManager>();
            player.autoplayRange = true;
            player.autoplayFrom = from;
            player.autoplayTo = to;
            player.autoPlayRepeats = repeats;
            player.useCustomMoveLimit = true;
            player.customMoveLimit = 2;
            player.logResult = true;
            player.onResultSaved = [&plays](int l, int, bool) { plays.levels.push_back(l); };
        });
    });
}

}  // namespace

TEST(AutoplayRangeRun, PlaysEachLevelItsNumberOfTimesThenStops) {
    struct Case {
        int from, to, repeats;
        std::vector<int> levels;
        const char* log;
    };
    const Case cases[] = {
        {4, 5, 3, {4, 4, 4, 5, 5, 5}, "4,2,False,2,False,2,False\n5,2,False,2,False,2,False\n"},
        {4, 6, 1, {4, 5, 6}, "4,2,False\n5,2,False\n6,2,False\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "-" << c.to << " x" << c.repeats);
        Sandbox sandbox;
        HeadlessRuntime rt;
        Plays plays;
        UseRangeScene(rt, c.from, c.to, c.repeats, plays);
        rt.LoadSceneNow("Match3");
        const uint64_t loadsBefore = rt.sceneLoads();
        ASSERT_TRUE(rt.RunUntil([&] { return plays.levels.size() >= c.levels.size(); }, 60.0 * c.levels.size()));
        // Nothing starts after the last play: the scene stays on its end window.
        rt.RunFor(10);
        EXPECT_EQ(plays.levels, c.levels);
        EXPECT_EQ(rt.sceneLoads() - loadsBefore, c.levels.size() - 1);
        EXPECT_EQ(GetInt(rt.store(), keys::LastPlayedLevel), 0);
        EXPECT_EQ(GetInt(rt.store(), keys::AutoPlayedTimes), 0);
        EXPECT_EQ(sandbox.Log(), c.log);
    }
}

TEST(AutoplayRangeRun, ARangeThatCouldNeverEndStopsAfterOnePlay) {
    struct Case {
        int from, to, repeats;
    };
    for (const Case& c : {Case{5, 4, 1}, Case{4, 5, 0}}) {
        SCOPED_TRACE(testing::Message() << c.from << "-" << c.to << " x" << c.repeats);
        Sandbox sandbox;
        HeadlessRuntime rt;
        Plays plays;
        UseRangeScene(rt, c.from, c.to, c.repeats, plays);
        LogCapture log;
        rt.LoadSceneNow("Match3");
        const uint64_t loads = rt.sceneLoads();
        ASSERT_TRUE(rt.RunUntil([&] { return !plays.levels.empty(); }, 60.0));
        rt.RunFor(20);
        EXPECT_EQ(plays.levels, std::vector<int>{c.from});
        EXPECT_EQ(rt.sceneLoads(), loads);
        EXPECT_TRUE(log.Contains("can never end")) << c.from;
    }
}
