// The tutorials of the first levels, played with pointer events on the shipped levels:
// only the pointed cells answer, each move moves the script on, and the board is
// handed back with hints on; the event managers' choice of event.
#include <gtest/gtest.h>

#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "platform/presentation.h"
#include "progress/player_keys.h"
#include "scenes/scenes.h"
#include "tutorials/board_tutorial.h"
#include "tutorials/event_manager.h"

namespace {

// The level scene on the shipped level table, at `level`.
struct ShippedLevel {
    tav::HeadlessRuntime rt;
    MyGrid* grid = nullptr;

    explicit ShippedLevel(int level, const std::function<void(tav::PlayerStore&)>& seedStore = {}) {
        rt.random().Seed(5);
        rt.store().SetInt("FinalLevel", level);
        if (seedStore) seedStore(rt.store());
        tav::RegisterGameScenes(rt);
        rt.LoadSceneNow("Match3");
        grid = rt.FindComponents<MyGrid>(false).front();
        EXPECT_TRUE(rt.RunUntil([&] { return grid->GamePlayEnable; }, 5));
    }
    template <class T>
    T* Tutorial() {
        auto found = rt.FindComponents<T>(false);
        return found.empty() ? nullptr : found.front();
    }
    MyGamePiece* At(int x, int y) { return MyGrid::Pieces.At(x, y); }
    // A press on one piece and a slide onto another, as a player's finger does.
    void Swipe(int x0, int y0, int x1, int y1) {
        rt.Press(At(x0, y0)->gameObject());
        rt.Step();
        rt.Enter(At(x1, y1)->gameObject());
        rt.Step();
        rt.Release();
        rt.Step();
    }
    bool Settled(double seconds = 10) {
        return rt.RunUntil([&] { return grid->GamePlayEnable && !grid->boardIsBusy && !grid->isFilling; }, seconds);
    }
    int MovesLeft() const { return grid->LM->CurrentMoveNumber; }
};

TEST(Tutorials, LevelOneLetsOnlyThePointedSwapBeMadeThenHandsTheBoardBack) {
    ShippedLevel s(1);
    auto* tutorial = s.Tutorial<EventForLevel0001>();
    ASSERT_NE(tutorial, nullptr) << "level 1 has no tutorial";
    EXPECT_FALSE(s.grid->enableHelp);
    ASSERT_TRUE(s.rt.RunUntil([&] { return tutorial->pointerShown() == 1; }, 5));
    const int moves = s.MovesLeft();

    // A swap elsewhere does nothing: those pieces do not answer.
    s.Swipe(0, 0, 1, 0);
    s.rt.RunFor(1);
    EXPECT_EQ(s.MovesLeft(), moves);
    EXPECT_EQ(tutorial->pointerShown(), 1);

    // The pointed swap lines up three red pieces and moves the lesson on.
    s.Swipe(3, 5, 3, 4);
    ASSERT_TRUE(s.Settled());
    EXPECT_EQ(s.MovesLeft(), moves - 1);
    EXPECT_LE(s.grid->LM->Goal1Number, 45 - 3) << "the three red pieces count";
    EXPECT_EQ(tutorial->pointerShown(), 0);
    EXPECT_FALSE(tutorial->boardLocked());

    // The next move ends it: hints come back and the script is gone.
    s.grid->PlayerPlayed = true;
    s.rt.RunFor(1.5);
    EXPECT_TRUE(s.grid->enableHelp);
    EXPECT_EQ(s.Tutorial<EventForLevel0001>(), nullptr);
}

TEST(Tutorials, LevelOneReplayedRunsItsTutorialAgain) {
    for (int play = 0; play < 2; ++play) {
        ShippedLevel s(1);
        ASSERT_NE(s.Tutorial<EventForLevel0001>(), nullptr) << "play " << play;
    }
}

TEST(Tutorials, LevelFourteenGivesFourHammersAndPointsAtACellToBreak) {
    ShippedLevel s(14, [](tav::PlayerStore& store) {
        tav::SetInt(store, tav::keys::InGameBoosterCount(1), 9);
    });
    auto* tutorial = s.Tutorial<EventForLevel0014>();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tav::GetInt(s.rt.store(), tav::keys::InGameBoosterCount(1)), 4);
    EXPECT_EQ(tutorial->boosterCount->text, "۴");
    ASSERT_TRUE(tutorial->window && tutorial->window->activeInHierarchy());

    tutorial->ShowBoosterHelp();
    s.rt.RunFor(4.5);
    ASSERT_TRUE(tutorial->arrow->activeInHierarchy());

    // The booster's press that the arrow asks for brings the hand over the cell.
    tav::GameObject* hammer = s.rt.Find("Canvas/Booster Bar/Hammer");
    ASSERT_NE(hammer, nullptr);
    s.rt.Tap(*hammer);
    s.rt.RunFor(1);
    ASSERT_EQ(tutorial->pointerShown(), 1);
    MyGamePiece* target = s.At(3, 3);
    const tav::Ref<MyGamePiece> hit(target);
    s.rt.Tap(target->gameObject());
    ASSERT_TRUE(s.Settled());
    EXPECT_FALSE(hit) << "the hammer broke the pointed piece";
    EXPECT_EQ(tav::GetInt(s.rt.store(), tav::keys::InGameBoosterCount(1)), 3);
    s.rt.RunFor(1.5);
    EXPECT_EQ(s.Tutorial<EventForLevel0014>(), nullptr);
    EXPECT_TRUE(s.grid->enableHelp);
}

TEST(Tutorials, LevelTwelvesButtonPageHandsTheBoardBack) {
    ShippedLevel s(12);
    auto* tutorial = s.Tutorial<EventForLevel0012>();
    ASSERT_NE(tutorial, nullptr);
    s.rt.RunFor(3.5);
    ASSERT_TRUE(tutorial->buttonPage1->activeInHierarchy());
    EXPECT_TRUE(tutorial->boardLocked());
    s.rt.Tap(*tutorial->buttonPage1);
    s.rt.RunFor(1.5);
    EXPECT_EQ(s.Tutorial<EventForLevel0012>(), nullptr);
    EXPECT_TRUE(s.grid->enableHelp);
}

// The scripts of levels 2 and 4 step by step on a plain board; the board's report
// of a move is what moves them on.
TEST(Tutorials, SteppedScriptsShowEachPointerInTurnAndFinishOnce) {
    ShippedLevel s(3);  // a level without a tutorial of its own
    tav::GameObject& holder = s.rt.CreateObject("Script");
    holder.SetActive(false);
    auto& t = holder.AddComponent<EventForLevel0002>();
    t.grid = *s.grid;
    t.useablePieces0 = {{0, 0}};
    std::vector<tav::GameObject*> cursors;
    for (const char* name : {"Cursor 1", "Cursor 2", "Cursor 3", "Cursor 4"}) {
        tav::GameObject& c = s.rt.CreateObject(name);
        c.SetActive(false);
        cursors.push_back(&c);
    }
    t.cursor1 = *cursors[0];
    t.cursor2 = *cursors[1];
    t.cursor3 = *cursors[2];
    t.cursor4 = *cursors[3];
    holder.SetActive(true);

    // A move reported before the first pointer shows waits for it, then moves the
    // script on as soon as that pointer comes.
    s.grid->PlayerPlayed = true;
    s.rt.RunFor(2.5);
    EXPECT_EQ(t.pointerShown(), 0);
    ASSERT_TRUE(s.rt.RunUntil([&] { return t.pointerShown() == 2; }, 2));
    EXPECT_FALSE(cursors[0]->activeSelf());
    for (int k = 3; k <= 4; ++k) {
        s.grid->PlayerPlayed = true;
        s.rt.Step();
        EXPECT_FALSE(cursors[k - 2]->activeSelf());
        EXPECT_TRUE(s.rt.RunUntil([&] { return t.pointerShown() == k; }, 1)) << "pointer " << k;
        EXPECT_TRUE(cursors[k - 1]->activeSelf());
    }
    const tav::Ref<tav::GameObject> script(holder);
    s.grid->PlayerPlayed = true;
    s.rt.Step();
    EXPECT_FALSE(cursors[3]->activeSelf());
    s.rt.RunFor(1.2);
    EXPECT_FALSE(script) << "the finished script removes itself";
    EXPECT_TRUE(s.grid->enableHelp);
}

TEST(EventManagers, TheMainPageShowsAnEventOncePerLevelAndTheBoardAtEveryShowing) {
    tav::HeadlessRuntime rt;
    auto make = [&](bool main) -> EventManager& {
        tav::GameObject& o = rt.CreateObject(main ? "Main" : "Board");
        auto& m = o.AddComponent<EventManager>();
        m.forMainScene = main;
        for (const char* name : {"5", "x5", "14"}) o.CreateChild(name).SetActive(false);
        return m;
    };
    EventManager& main = make(true);
    EventManager& board = make(false);
    tav::GameObject& main5 = *main.gameObject().Find("5");
    tav::GameObject& board5 = *board.gameObject().Find("5");

    main.RunEvent(5);
    EXPECT_TRUE(main5.activeSelf());
    EXPECT_EQ(rt.store().GetInt("EventForMainBasedOnLevel5"), 1);
    main5.SetActive(false);
    main.RunEvent(5);
    EXPECT_FALSE(main5.activeSelf()) << "shown once in the store's life";

    for (int showing = 0; showing < 2; ++showing) {
        board5.SetActive(false);
        board.RunEvent(5);
        EXPECT_TRUE(board5.activeSelf());
    }
    board.RunEvent(7);  // no event for level 7: nothing changes
    EXPECT_FALSE(board.gameObject().Find("x5")->activeSelf());
    EXPECT_FALSE(rt.store().HasKey("EventForMainBasedOnLevel7"));
}

}  // namespace
