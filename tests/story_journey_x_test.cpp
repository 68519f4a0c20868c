// The story in the real program as a new player goes through it, under an X server
// of its own with real clicks, in three steps (each from the store the step before
// leaves): the opening cutscene clicked through, level 1 won by the automatic
// player and the second cutscene; level 2 won, the two hints at the task button,
// the first task bought and its cutscene clearing the garden's leaves; a task with a
// style (the garden bench) bought, the game killed while its style window is open,
// and on the next start the cutscene plays again without asking for the stars again
// and the iron bench is chosen by a click.
//
// Every step waits on what the player would wait for (a stored value, a window on
// the screen), never for a fixed time. The pictures of each step are checked here
// and kept with TAVORIN_KEEP_SHOTS=1 for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "x_session.h"

using namespace x_session;

namespace {

bool Turquoise(Rgb c) { return c.g > c.r + 60 && c.b > c.r + 40; }
bool Cream(Rgb c) { return c.r > 215 && c.g > 200 && c.b > 150; }

// The dialogue window's panel (at (0, -700)): a turquoise frame round cream parchment.
bool DialogueShown(const Shot& s) {
    return Turquoise(At(s, -497, -700)) && Turquoise(At(s, 497, -700)) && Cream(At(s, 0, -600));
}
// The style window: its cream bar at the bottom, the page's play button gone.
bool StyleWindowShown(const Shot& s) { return Cream(At(s, 470, -930)) && Cream(At(s, -470, -930)); }
// The task window: its turquoise title ribbon.
bool TaskWindowShown(const Shot& s) { return Turquoise(At(s, 0, 650)); }
// The main page with the two hints: the note's cream box under the task button.
bool HintsShown(const Shot& s) { return MainPageShown(s) && Cream(At(s, -250, 170)) && Cream(At(s, -400, 170)); }

// How much of a box of reference pixels passes `test`, in percent.
int Share(const Shot& s, float x0, float y0, float x1, float y1, const std::function<bool(Rgb)>& test) {
    int in = 0, all = 0;
    for (float y = y0; y <= y1; y += 6)
        for (float x = x0; x <= x1; x += 6, ++all) in += test(At(s, x, y));
    return all ? in * 100 / all : 0;
}
// The garden's dry leaves: orange and brown.
bool Leaf(Rgb c) { return c.r > 150 && c.r > c.g + 30 && c.g > c.b + 20; }
// The iron bench: dark slate blue.
bool Iron(Rgb c) { return c.b >= c.r && c.b > c.g - 10 && c.r < 90 && c.b < 120; }

// Clicks through the dialogues of the running cutscene until `done`: a click while a
// line shows, then a wait until the line changes (a click before the window takes
// them is lost: it is given again). Returns the number of lines that changed on a
// click, or -1 when `done` did not come within `seconds`.
int ClickThrough(Session& x, const std::function<bool()>& done, double seconds, const char* name) {
    const auto [tx0, ty0] = x.Screen(-450, -560);
    const auto [tx1, ty1] = x.Screen(450, -840);
    int changed = 0;
    const bool ended = Within(seconds, [&] {
        if (done()) return true;
        const Shot before = x.Picture(name);
        if (!before || !DialogueShown(before)) return false;
        x.Click(0, 300);  // the window takes a click anywhere; this one is clear of the style window
        const bool next = Within(2, [&] {
            const Shot after = x.Picture(name);
            return after && (!DialogueShown(after) || Differing(before, after, tx0, ty0, tx1, ty1) > 200);
        });
        changed += next;
        return done();
    });
    return ended ? changed : -1;
}

// The task window opened from the page's task button and its first task bought.
bool BuyTheDueTask(Session& x, int starsLeft) {
    if (!Within(20, [&] {
            x.Click(-420, 470);
            return x.WaitForShot("task-window", TaskWindowShown, 1);
        }))
        return false;
    return Within(20, [&] {
        x.Click(-10, 165);
        return x.WaitForStored("Stars", 0, starsLeft, 1);
    });
}

SessionOptions Options() { return {.screen = "600x1000x24", .playArgs = {"--autoplay", "4"}, .softwareRenderer = true}; }

}  // namespace

TEST(StoryJourneyUnderX, ANewPlayerClicksThroughTheOpeningCutsceneWinsLevelOneAndSeesTheSecond) {
    if (const std::string tool = MissingXTool(); !tool.empty()) GTEST_SKIP() << "needs " << tool;
    Session x("story-journey-first", Options());
    // Coins only, for more moves should the automatic player run out of them on level 1
    // (it wins it about 19 times in 20): the rest of the store is a new player's.
    ASSERT_TRUE(x.SetStored("Coins", 1000));
    ASSERT_TRUE(x.Start()) << "the game's window did not come up";

    // 1. The opening cutscene instead of the page, its lines clicked through.
    ASSERT_TRUE(x.WaitForShot("opening-dialogue", DialogueShown, 30)) << "no dialogue came";
    EXPECT_FALSE(MainPageShown(x.Picture("opening-dialogue"))) << "the page's buttons show during the cutscene";
    EXPECT_EQ(x.Stored("NextCutsceneNumber", -1), -1);
    const int lines = ClickThrough(x, [&] { return x.Stored("NextCutsceneNumber", -1) == 1; }, 180, "opening");
    ASSERT_GE(lines, 0) << "the opening cutscene did not end";
    EXPECT_GE(lines, 6) << "the opening cutscene's seven lines did not follow the clicks";
    EXPECT_EQ(x.Stored("TaskNumber", -1), -1);

    // 2. Its end takes the player to level 1, which the automatic player wins.
    ASSERT_TRUE(x.WaitForShot("level-1", [](const Shot& s) { return !MainPageShown(s) && !DialogueShown(s); }, 30));
    ASSERT_TRUE(WinTheLevel(x, 2, "level-1-won")) << "level 1 was not won";
    EXPECT_EQ(x.Stored("NextCutsceneNumber", -1), 1);

    // 3. Back on the page the second cutscene plays; then the page is the player's.
    ASSERT_TRUE(x.WaitForShot("second-dialogue", DialogueShown, 30)) << "the second cutscene did not come";
    EXPECT_FALSE(MainPageShown(x.Picture("second-dialogue")));
    const int second = ClickThrough(x, [&] { return x.Stored("NextCutsceneNumber", -1) == 2; }, 180, "second");
    ASSERT_GE(second, 0) << "the second cutscene did not end";
    EXPECT_GE(second, 4) << "the second cutscene's five lines did not follow the clicks";
    ASSERT_TRUE(x.WaitForShot("page-after-the-second", MainPageShown, 20));
    // Level 2 is still to play: no hints yet.
    EXPECT_FALSE(HintsShown(x.Picture("page-after-the-second")));
    EXPECT_EQ(x.Stored("FinalLevel", 1), 2);
    EXPECT_EQ(x.Stored("TaskNumber", -1), -1);
    EXPECT_EQ(x.Stored("BreakedTableue-StateNumber", -1), 1);
}

TEST(StoryJourneyUnderX, LevelTwoWonShowsTheHintsAndTheFirstTaskClearsTheGardensLeaves) {
    if (const std::string tool = MissingXTool(); !tool.empty()) GTEST_SKIP() << "needs " << tool;
    Session x("story-journey-task", Options());
    // Where the first step leaves the story: level 1 won and its star earned.
    for (const auto& [key, value] : {std::pair{"NextCutsceneNumber", 2}, {"FinalLevel", 2}, {"Stars", 1}, {"Coins", 1000}})
        ASSERT_TRUE(x.SetStored(key, value)) << key;
    ASSERT_TRUE(x.Start()) << "the game's window did not come up";
    ASSERT_TRUE(x.WaitForShot("page", MainPageShown, 30));
    EXPECT_FALSE(HintsShown(x.Picture("page")));

    // 1. Level 2 from the play button and the start window, won by the automatic player.
    ASSERT_TRUE(Within(30, [&] {
        x.Click(0, -720);
        return x.WaitForShot("start-window", StartWindowShown, 1);
    })) << "no start window";
    ASSERT_TRUE(Within(30, [&] {
        x.Click(0, -370);
        return x.WaitForShot("level-2", [](const Shot& s) { return !StartWindowShown(s) && !MainPageShown(s); }, 1);
    })) << "level 2 did not start";
    ASSERT_TRUE(WinTheLevel(x, 3, "level-2-won")) << "level 2 was not won";

    // 2. Back on the page: the two hints at the task button, and no cutscene.
    ASSERT_TRUE(x.WaitForShot("hints", HintsShown, 30)) << "the hints did not come";
    EXPECT_EQ(x.Stored("NextCutsceneNumber", -1), 2);
    const int stars = x.Stored("Stars", 0);
    ASSERT_GE(stars, 2) << "two levels won do not pay the first task";

    // 3. The first task bought in the task window: its cutscene, clicked through.
    ASSERT_TRUE(BuyTheDueTask(x, stars - 2)) << "the first task was not bought";
    EXPECT_FALSE(HintsShown(x.Picture("task-bought"))) << "the hints stay after the task button";
    ASSERT_TRUE(x.WaitForShot("task-dialogue", DialogueShown, 30)) << "the task's cutscene did not come";
    EXPECT_EQ(x.Stored("CutsceneInProgress", -1), 2);
    // The camera is over the garden: the dry leaves at its left.
    const Shot garden = x.Picture("task-dialogue");
    EXPECT_GT(Share(garden, -530, -200, -380, -110, Leaf), 15) << "no dry leaves in the garden";
    const int lines = ClickThrough(x, [&] { return x.Stored("NextCutsceneNumber", -1) == 3; }, 180, "task");
    ASSERT_GE(lines, 0) << "the task's cutscene did not end";
    EXPECT_GE(lines, 4);

    // 4. The page again, the leaves gone from where the cutscene left the camera.
    ASSERT_TRUE(x.WaitForShot("leaves-gone", MainPageShown, 20));
    EXPECT_LT(Share(x.Picture("leaves-gone"), -150, -40, 150, 40, Leaf), 5) << "the leaves are still there";
    EXPECT_EQ(x.Stored("TaskNumber", -1), 1);
    EXPECT_EQ(x.Stored("GardenLeaves-StateNumber", -1), 1);
    EXPECT_EQ(x.Stored("CutsceneInProgress", -1), -1);
    EXPECT_EQ(x.Stored("Stars", 0), stars - 2);
}

TEST(StoryJourneyUnderX, ATaskCutsceneKilledInItsStyleWindowPlaysAgainOnceAndTheBenchIsChosenByAClick) {
    if (const std::string tool = MissingXTool(); !tool.empty()) GTEST_SKIP() << "needs " << tool;
    Session x("story-journey-restart", Options());
    // The garden bench's task due (task 5, its cutscene 7) and its three stars.
    for (const auto& [key, value] : {std::pair{"NextCutsceneNumber", 7}, {"FinalLevel", 5}, {"TaskNumber", 5}, {"Stars", 3}})
        ASSERT_TRUE(x.SetStored(key, value)) << key;
    ASSERT_TRUE(x.Start()) << "the game's window did not come up";
    ASSERT_TRUE(x.WaitForShot("page", MainPageShown, 30));

    // 1. Bought; its first lines clicked through until the style window asks for the bench.
    ASSERT_TRUE(BuyTheDueTask(x, 0)) << "the bench's task was not bought";
    ASSERT_TRUE(x.WaitForShot("bench-dialogue", DialogueShown, 30)) << "the bench's cutscene did not come";
    ASSERT_GE(ClickThrough(x, [&] { return StyleWindowShown(x.Picture("bench-cutscene")); }, 120, "bench-cutscene"), 0)
        << "no style window";
    EXPECT_EQ(x.Stored("OldBench-StateNumber", -1), 1);
    // The iron bench tried on, not confirmed: then the game is killed.
    ASSERT_TRUE(Within(20, [&] {
        x.Click(30, -690);
        return x.WaitForShot("iron-tried", [](const Shot& s) { return Share(s, -100, -40, 100, 40, Iron) > 20; }, 1);
    })) << "the iron bench was not tried on";
    x.game().Kill();
    ASSERT_TRUE(x.game().Wait(10)) << "the game did not die";

    // 2. The next start plays the cutscene again, the stars not asked for again.
    ASSERT_TRUE(x.StartGame()) << "the game's window did not come up again";
    ASSERT_TRUE(x.WaitForShot("again-dialogue", DialogueShown, 30)) << "the cut cutscene did not play again";
    EXPECT_FALSE(MainPageShown(x.Picture("again-dialogue")));
    EXPECT_EQ(x.Stored("Stars", -1), 0);
    EXPECT_EQ(x.Stored("TaskNumber", -1), 5);
    EXPECT_EQ(x.Stored("BenchIron-StateNumber", -1), -1) << "a version only tried on was kept";
    ASSERT_GE(ClickThrough(x, [&] { return StyleWindowShown(x.Picture("again-cutscene")); }, 120, "again-cutscene"), 0)
        << "no style window the second time";
    ASSERT_TRUE(Within(20, [&] {
        x.Click(30, -690);
        return x.WaitForShot("iron-again", [](const Shot& s) { return Share(s, -100, -40, 100, 40, Iron) > 20; }, 1);
    })) << "the iron bench was not tried on the second time";
    ASSERT_TRUE(Within(20, [&] {
        x.Click(-170, -890);
        return x.WaitForStored("BenchIron-StateNumber", -1, 1, 1);
    })) << "the iron bench was not confirmed";
    ASSERT_GE(ClickThrough(x, [&] { return x.Stored("NextCutsceneNumber", -1) == 8; }, 120, "after-choice"), 0)
        << "the cutscene did not end";
    ASSERT_TRUE(x.WaitForShot("iron-bench", MainPageShown, 20));
    EXPECT_GT(Share(x.Picture("iron-bench"), -100, -40, 100, 40, Iron), 20) << "no iron bench where the cutscene left the view";
    EXPECT_EQ(x.Stored("TaskNumber", -1), 6);
    EXPECT_EQ(x.Stored("Stars", -1), 0);
    EXPECT_EQ(x.Stored("CutsceneInProgress", -1), -1);
    EXPECT_EQ(x.Stored("BenchWood-StateNumber", -1), -1);
}
