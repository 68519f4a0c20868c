// One level played from the main page to the main page again, the way a player
// plays it: the play button, swipes on the board, the win window's button, with
// the store on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "platform/store.h"
#include "progress/number_counter.h"
#include "scenes/scenes.h"
#include "presentation/persian_digits.h"

using namespace tav;

namespace {

struct Swap {
    int x1, y1, x2, y2;
};

// A swipe that makes a match, preferring one whose moving piece is of `colour`.
std::optional<Swap> FindSwap(const MyGrid& grid, int colour) {
    std::optional<Swap> any;
    const int dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
    for (int y = 0; y < grid.yDim; ++y)
        for (int x = 0; x < grid.xDim; ++x) {
            MyGamePiece* piece = MyGrid::Pieces.At(x, y);
            if (!piece || piece->type != PieceType::Normal) continue;
            for (int d = 0; d < 4; ++d) {
                const int x2 = x + dx[d], y2 = y + dy[d];
                if (!grid.IsLive(x2, y2) || !MyGrid::Pieces.At(x2, y2)) continue;
                if (!grid.CanMatch(piece, x2, y2)) continue;
                if (piece->color == colour) return Swap{x, y, x2, y2};
                if (!any) any = Swap{x, y, x2, y2};
            }
        }
    return any;
}

// Presses a piece and slides onto its neighbour, as a finger does.
void Swipe(HeadlessRuntime& rt, const Swap& s) {
    MyGamePiece* from = MyGrid::Pieces.At(s.x1, s.y1);
    MyGamePiece* to = MyGrid::Pieces.At(s.x2, s.y2);
    ASSERT_TRUE(from && to);
    Ref<GameObject> target(&to->gameObject());
    rt.Press(from->gameObject());
    rt.Step();
    ASSERT_TRUE(target);
    rt.Enter(*target);
    rt.Step();
    rt.Release();
    rt.Step();
}

}  // namespace

TEST(WholeLevel, PlayedFromTheMainPageBackToItWithTheStoreOnDisk) {
    const std::string dir = testing::TempDir() + "whole_level" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/player.db";
    // Levels of its own: a first level that these plain swipes win, and a second one.
    OverrideTextAsset("levels.csv",
                      "1,20,False,1,12,0,0,7,7,0,0,0,0,4,0,1,2,3,0\n2,20,False,3,12,0,0,7,7,0,0,0,0,4,0,1,2,3,0\n");
    struct RestoreTable {
        ~RestoreTable() { ClearTextAssetOverrides(); }
    } restoreTable;

    int coinsWon = 0;
    {
        auto store = OpenSqliteStore(path);
        ASSERT_TRUE(store) << store.Describe();
        HeadlessRuntime rt(std::move(*store));
        rt.random().Seed(11);
        rt.store().SetInt("NextCutsceneNumber", 2);  // no cutscene of the story on the way back
        RegisterGameScenes(rt);
        ASSERT_TRUE(rt.LoadSceneNow("MainPage"));
        EXPECT_EQ(rt.Find("Canvas/Generals/Top Bar/Level/Level Number")->GetComponent<Text>()->text, "۱");

        rt.Tap(*rt.Find("Canvas/Generals/Play"));
        ASSERT_TRUE(rt.RunUntil([&] { return rt.Find("Canvas/Intro Window")->activeInHierarchy(); }, 1.0));
        rt.Tap(*rt.Find("Canvas/Intro Window/Panel/Play"));  // behind the curtain
        ASSERT_TRUE(rt.RunUntil([&] { return rt.sceneName() == "Match3"; }, 5.0));
        auto* lm = rt.Find("Level")->GetComponent<LevelManager>();
        auto* grid = rt.Find("Level")->GetComponent<MyGrid>();
        ASSERT_EQ(lm->levelNumber, 1);
        // Level 1's tutorial fits the shipped board, not this one: here the board is the
        // player's from the start (the tutorial has tests of its own).
        rt.Destroy(*rt.Find("Canvas/Tutorials"));
        rt.Step();
        grid->DeactiveAllPieces(false);
        const int goalType = lm->Goal1Type;
        const int movesAtStart = lm->CurrentMoveNumber;
        ASSERT_GT(lm->Goal1Number, 0);

        // Play: wait for the board to give play back, swipe, until the win.
        Ref<LevelManager> session = lm;
        int swipes = 0;
        while (session && !session->AllGoalsComplete() && session->CurrentMoveNumber > 0) {
            ASSERT_TRUE(rt.RunUntil(
                [&] { return session->AllGoalsComplete() || (grid->GamePlayEnable && !grid->boardIsBusy); }, 30.0))
                << "the board never gave play back";
            if (session->AllGoalsComplete()) break;  // the last cascade reached the goal
            const auto swap = FindSwap(*grid, goalType);
            ASSERT_TRUE(swap) << "no move on the board";
            Swipe(rt, *swap);
            ++swipes;
        }
        ASSERT_TRUE(session->AllGoalsComplete()) << "lost after " << swipes << " swipes";
        EXPECT_EQ(session->CurrentMoveNumber, movesAtStart - swipes);
        ASSERT_TRUE(rt.RunUntil([&] { return rt.Find("Canvas/Award")->activeInHierarchy(); }, 30.0));
        EXPECT_FALSE(rt.Find("Level")->activeSelf());
        EXPECT_FALSE(rt.Find("Canvas/Out Of Move")->activeInHierarchy());

        // The counters count up, one after the other.
        auto* total = rt.Find("Canvas/Award/Counter3")->GetComponent<NumberCounter>();
        coinsWon = total->num;
        // The total is what the win credits: the Normal level's base coins are in it.
        EXPECT_EQ(coinsWon, lm->Goal1NumberTotal * 1 + 5 * lm->CurrentMoveNumber + 20);
        ASSERT_TRUE(rt.RunUntil([&] { return total->isActiveAndEnabled() && total->number == total->num; }, 60.0));

        rt.Tap(*rt.Find("Canvas/Award/Submit"));
        ASSERT_TRUE(rt.RunUntil([&] { return rt.sceneName() == "MainPage"; }, 5.0));
        EXPECT_EQ(rt.Find("Canvas/Generals/Top Bar/Level/Level Number")->GetComponent<Text>()->text, "۲");
        PlayerStore& s = rt.store();
        EXPECT_EQ(s.GetInt("FinalLevel", 1), 2);
        EXPECT_EQ(s.GetInt("Coins", 0), coinsWon);
        EXPECT_EQ(s.GetInt("Stars", 0), 1);
        EXPECT_EQ(s.GetInt("PlayedTimes", -1), 0);
        EXPECT_EQ(s.GetInt("CoinConvertTimes", -1), 0);
        EXPECT_EQ(s.GetInt("currentLives", 5), 5);  // a win costs no life

        // The loop goes on: the next level.
        rt.Tap(*rt.Find("Canvas/Generals/Play"));
        ASSERT_TRUE(rt.RunUntil([&] { return rt.Find("Canvas/Intro Window")->activeInHierarchy(); }, 1.0));
        rt.Tap(*rt.Find("Canvas/Intro Window/Panel/Play"));
        ASSERT_TRUE(rt.RunUntil([&] { return rt.sceneName() == "Match3"; }, 5.0));
        EXPECT_EQ(rt.Find("Level")->GetComponent<LevelManager>()->levelNumber, 2);
        rt.RunFor(1.0);
        rt.Quit();
    }

    auto opened = OpenSqliteStore(path);
    ASSERT_TRUE(opened) << opened.Describe();
    auto& reopened = *opened;
    EXPECT_EQ(reopened->GetInt("FinalLevel", 1), 2);
    EXPECT_EQ(reopened->GetInt("Coins", 0), coinsWon);
    EXPECT_EQ(reopened->GetInt("Stars", 0), 1);
    EXPECT_EQ(reopened->GetInt("PlayedTimes", -1), 0);
    EXPECT_EQ(reopened->GetInt("CoinConvertTimes", -1), 0);
    EXPECT_EQ(reopened->GetInt("ContinueToNextLevel", -1), 0);  // written when the program quit
    EXPECT_EQ(reopened->GetInt("LastPlayedLevel", -1), 0);
    EXPECT_EQ(reopened->GetInt("currentLives", -1), 5);  // written full by the page's lives
}
