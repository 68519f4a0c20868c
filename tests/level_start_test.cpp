// Starting a level in the real level scene: which level, the board it builds,
// the difficulty theme, the goal icons and the obstacle goals' surplus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_session_fixture.h"
#include "scenes/match3_scene.h"
#include "presentation/persian_digits.h"

using namespace tav;
using level_test::LevelScene;

namespace {
// Starts the real level scene on small boards written as rows of letters and checks what
// LevelManager has set up. Most tests take StoneLevel, adjust its fields and hand it to
// LevelScene. The level starts while that object is being constructed, so table fields, store
// values and log capture have to be in place before it. Where a result shows up a frame or more
// later, the test calls Step or RunFor before looking.
const int StartStone = static_cast<int>(LevelManager::Types::Stone);
constexpr int StartRed = 1;

// The top two rows hold 2 x 7 = 14 stones whatever amount is asked, so the surplus is 14 minus the
// amount: 4 for a goal of 10, 11 for a goal of 3.
level_test::TableLevel StoneLevel(int asked) {
    level_test::TableLevel t;
    t.goal1Type = StartStone;
    t.goal1Number = asked;
    t.rows = {
        "SSSSSSS",
        "SSSSSSS",
        "*******",
        "*******",
    };
    return t;
}
}  // namespace

TEST(LevelStart, ObstacleGoalOfTenAmongFourteenCompletesWhenFourRemain) {
    LevelScene s(StoneLevel(10));
    ASSERT_EQ(s.lm->FindGoalsLeftInTheScene(StartStone), 14);
    EXPECT_EQ(s.lm->Goal1Offset, 4);
    EXPECT_EQ(s.lm->Goal1Counter->text, ToPersianDigits("10"));
    // Stones go in reading order: i = 0 to 6 clears row 0, i = 7 to 9 clears columns 0 to 2 of row
    // 1. The goal is checked before each clear, so completing one stone early fails too.
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(s.lm->IsGoal1Complete);
        s.ClearAt(i % 7, i / 7);
    }
    EXPECT_TRUE(s.lm->IsGoal1Complete);
    EXPECT_EQ(s.lm->FindGoalsLeftInTheScene(StartStone), 4);
}

TEST(LevelStart, TheLevelPlayedIsChosenFromTheStore) {
    struct Case {
        const char* name;
        bool useProgressStore;
        std::vector<std::pair<std::string, int>> store;
        int expected;
    };
    // With the progress store the level is FinalLevel, or 1 when that key is absent. Without it,
    // ContinueToNextLevel = 1 gives LastPlayedLevel + 1, so 4 becomes 5; otherwise the scene's own
    // number stands.
    const std::vector<Case> cases = {
        {"progress", true, {{"FinalLevel", 7}}, 7},
        {"progress, fresh store", true, {}, 1},
        {"developer run continuing", false, {{"ContinueToNextLevel", 1}, {"LastPlayedLevel", 4}}, 5},
        {"developer run, the scene's level", false, {{"LastPlayedLevel", 4}}, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelScene s(
            [&](LevelManager& lm) {
                lm.useProgressStore = c.useProgressStore;
                // No store in the cases leads to 33, so that result can come only from this field.
                lm.levelNumber = 33;
            },
            [&](PlayerStore& store) {
                for (const auto& [k, v] : c.store) store.SetInt(k, v);
            });
        EXPECT_EQ(s.lm->levelNumber, c.expected);
        EXPECT_EQ(s.lm->LevelNumberShower->text, PersianNumber(c.expected));
    }
}

TEST(LevelStart, GoalIconsComeFromTheSceneOrThePieceTemplate) {
    level_test::TableLevel t = StoneLevel(3);
    t.twoGoals = true;
    t.goal2Type = StartRed;
    t.goal2Number = 5;
    LevelScene s(t);
    EXPECT_EQ(s.lm->Goal1Sprite->sprite.name, "obstacles/layers/stone_0");  // the stone's first layer
    // A colour goal finds its icon by using the goal type as an index into GoalsTypes.
    EXPECT_EQ(s.lm->Goal2Sprite->sprite, s.lm->GoalsTypes[StartRed]);
    EXPECT_EQ(s.lm->Goal2Counter->text, ToPersianDigits("5"));
    s.rt.Step();
    EXPECT_TRUE(s.rt.Find("Goal Icon Template") == nullptr);  // the look-up leaves nothing behind
}

// A gift-box goal shows the boxes its board holds: in four wrappings they are blue,
// not the plain red box.
TEST(LevelStart, GiftBoxGoalLooksLikeTheBoxesOnItsBoard) {
    struct Case {
        const char* row;
        const char* icon;
    };
    // Goal type and amount are the same in both cases and only the row differs, so a different
    // icon has to come from the boxes on the board.
    const Case cases[] = {
        {"xxxxxxx", "obstacles/gift_box"},
        {"XXXXXXX", "obstacles/layers/gift_box_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        level_test::TableLevel t;
        t.goal1Type = static_cast<int>(LevelManager::Types::GiftBox);
        t.goal1Number = 3;
        t.rows = {c.row, "*******", "*******"};
        LevelScene s(t);
        EXPECT_EQ(s.lm->Goal1Sprite->sprite.name, c.icon);
    }
}

TEST(LevelStart, OneGoalLosesTheSecondIcon) {
    LevelScene s(StoneLevel(3));
    s.rt.Step();
    EXPECT_TRUE(s.rt.Find("Canvas/Top Bar/Goal 2") == nullptr);
    EXPECT_FALSE(s.lm->Goal2Sprite);
}

// A one-goal level draws its goal alone in the middle of a one-slot panel, not
// beside an empty second slot; two goals keep their two slots.
TEST(LevelStart, OneGoalStandsAloneInTheMiddleOfItsPanel) {
    struct Case {
        bool twoGoals;
        float goal1X;
        const char* panel;
    };
    // The panel stays at x = 235. A lone goal shares that x, while the first of two goals stands
    // 130 further along, at 365.
    for (const Case& c : {Case{false, 235, "ui/goal_panel_single"}, Case{true, 365, "ui/goal_panel"}}) {
        SCOPED_TRACE(c.twoGoals ? "two goals" : "one goal");
        level_test::TableLevel t = StoneLevel(3);
        t.twoGoals = c.twoGoals;
        // Goal 2 has a type even in the one-goal case, so a leftover type must not bring the
        // second slot back.
        t.goal2Type = StartRed;
        t.goal2Number = c.twoGoals ? 5 : 0;
        LevelScene s(t);
        s.rt.Step();
        EXPECT_FLOAT_EQ(s.rt.Find("Canvas/Top Bar/Goal 1")->transform.position.x, c.goal1X);
        EXPECT_FLOAT_EQ(s.rt.Find("Canvas/Top Bar/Panel Right")->transform.position.x, 235);
        EXPECT_EQ(s.lm->PanelRight->sprite.name, c.panel);
        // A sprite name alone proves little: the drawing it stands for must also be readable as an
        // asset.
        EXPECT_TRUE(ReadTextAsset("art/" + s.lm->PanelRight->sprite.name + ".svg"));
    }
}

TEST(LevelStart, DifficultyThemesTheWindowsAndTexts) {
    level_test::TableLevel t = StoneLevel(3);
    t.difficulty = 2;
    LevelScene s(t, [](LevelManager& lm) {
        lm.LevelNumberShower->text = "<color=#FF0000>12</color>";
    });
    const DifficultyLevels& hard = s.lm->difficultyLevels.at(2);
    // Pins which theme index 2 is, so the comparisons below cannot pass against another entry
    // after the list is reordered.
    ASSERT_EQ(hard.name, "Hard");
    EXPECT_EQ(s.lm->PanelLeft->sprite, hard.PanelLeft);
    EXPECT_EQ(s.lm->OutOfMoveWindow->sprite, hard.OutOfMoveWindow);
    EXPECT_EQ(s.lm->CloseButtonInOutOfMoveWindow->sprite, hard.CloseButton);
    EXPECT_EQ(s.lm->CloseButtonInBuyBoosterWindow->sprite, hard.CloseButton);
    EXPECT_EQ(s.lm->MoveCounter->color, hard.TextColor());
    EXPECT_EQ(s.lm->LevelNumberShower->color, hard.TextColor());
}

TEST(LevelStart, ADifficultyBeyondTheListLeavesTheLevelPlain) {
    level_test::TableLevel t = StoneLevel(3);
    t.difficulty = 9;
    // Has to exist before the scene, because the message is logged while the level starts.
    LogCapture log;
    LevelScene s(t);
    EXPECT_TRUE(log.Contains("difficulty 9")) << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_EQ(s.lm->PanelLeft->sprite.name, "ui/move_counter");  // the scene's own
    EXPECT_EQ(s.lm->MoveCounter->color, kTextOnPlate);  // the scene's own
}

TEST(LevelStart, MatchSoundsWaitThreeSeconds) {
    LevelScene s(StoneLevel(3));
    // 2.9 s and then 0.2 s more put the checks at 2.9 and 3.1, just either side of the three
    // seconds.
    s.rt.RunFor(2.9);
    EXPECT_FALSE(s.Showing("Level/Match Audios"));
    EXPECT_FALSE(s.rt.Find("Level")->GetComponent<AudioSource>()->enabled());
    s.rt.RunFor(0.2);
    EXPECT_TRUE(s.Showing("Level/Match Audios"));
    EXPECT_TRUE(s.rt.Find("Level")->GetComponent<AudioSource>()->enabled());
}

TEST(LevelStart, LoadLevelCompleteRebuildsAnotherLevelInPlace) {
    level_test::TableLevel t = StoneLevel(3);
    LevelScene s(t);
    level_test::TableLevel other;
    other.level = 13;
    other.rows = {"***", "*S*", "***"};
    // The replacement table keeps the first level's line and adds level 13, which must be there
    // before LoadLevelComplete asks for it.
    OverrideTextAsset("levels.csv", t.Line() + "\n" + other.Line() + "\n");
    s.lm->LoadLevelComplete(13);
    s.rt.Step();
    // The first board was 7 wide with 14 stones, so a width of 3 and a count of 1 show that
    // nothing of it is still counted.
    EXPECT_EQ(s.grid->xDim, 3);
    EXPECT_EQ(s.lm->FindGoalsLeftInTheScene(StartStone), 1);
    EXPECT_TRUE(s.grid->enabled());
}

