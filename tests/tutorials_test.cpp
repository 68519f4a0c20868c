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
#include "presentation/ui_layout.h"
#include "progress/player_keys.h"
#include "scenes/scenes.h"
#include "tutorials/board_tutorial.h"
#include "tutorials/event_manager.h"

namespace {

// The level scene on the shipped level table, at `level`.
struct ShippedLevel {
    tav::HeadlessRuntime rt;
    MyGrid* grid = nullptr;

    explicit ShippedLevel(int level, const std::function<void(tav::PlayerStore&)>& seedStore = {},
                          const std::function<void(MyGrid&)>& beforeStart = {}) {
        rt.random().Seed(5);
        rt.store().SetInt("FinalLevel", level);
        if (seedStore) seedStore(rt.store());
        RegisterGameScenes(rt);
        Load(beforeStart);
    }
    // The level scene (again), its board found anew.
    void Load(const std::function<void(MyGrid&)>& beforeStart = {}) {
        rt.LoadSceneNow("Match3");
        grid = rt.FindComponents<MyGrid>(false).front();
        if (beforeStart) beforeStart(*grid);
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

// The stepped tutorials of levels 2, 4 and 5 on their shipped boards, played with
// pointer events: at every step a press on a cell the step does not offer does nothing,
// the pointed move makes what it teaches, and after the last one the board is the
// player's again, with hints, and plays on to a win by the automatic player.
struct TutorialMove {
    enum Kind { Swipe, DoubleTap } kind;
    BoardTutorial::Piece from, to;  // `to` unused for a double tap
    // What the move leaves in `made` (Normal: nothing asked).
    BoardTutorial::Piece made;
    PieceType madeKind;
};

struct SteppedCase {
    int level;
    std::vector<TutorialMove> moves;
    BoardTutorial::Piece untouchable;  // a cell no step offers
    bool bentFoursMakeSquares = false;  // the match option restrictFourPieceMatches off
};

const SteppedCase kSteppedCases[] = {
    {2,
     {{TutorialMove::Swipe, {2, 6}, {2, 5}, {2, 6}, PieceType::Clear_Column},
      {TutorialMove::Swipe, {5, 6}, {4, 6}, {5, 6}, PieceType::PaperPlane},
      {TutorialMove::Swipe, {3, 6}, {2, 6}, {5, 6}, PieceType::PaperPlane},
      {TutorialMove::DoubleTap, {5, 6}, {}, {}, PieceType::Normal}},
     {0, 0}},
    {4,
     {{TutorialMove::Swipe, {1, 3}, {1, 2}, {1, 2}, PieceType::Clear_Column},
      {TutorialMove::Swipe, {1, 2}, {0, 2}, {}, PieceType::Normal},
      {TutorialMove::Swipe, {6, 6}, {5, 6}, {5, 6}, PieceType::PaperPlane},
      {TutorialMove::DoubleTap, {5, 6}, {}, {}, PieceType::Normal}},
     {5, 0}},
    {4,
     {{TutorialMove::Swipe, {1, 3}, {1, 2}, {1, 2}, PieceType::Clear_Column},
      {TutorialMove::Swipe, {1, 2}, {0, 2}, {}, PieceType::Normal},
      {TutorialMove::Swipe, {6, 6}, {5, 6}, {5, 6}, PieceType::PaperPlane},
      {TutorialMove::DoubleTap, {5, 6}, {}, {}, PieceType::Normal}},
     {5, 0},
     true},
    {5,
     {{TutorialMove::Swipe, {3, 6}, {2, 6}, {}, PieceType::Normal},
      {TutorialMove::Swipe, {5, 6}, {5, 5}, {}, PieceType::Normal}},
     {0, 0}},
};

class SteppedTutorial : public testing::TestWithParam<SteppedCase> {};

TEST_P(SteppedTutorial, EachPointedMoveTeachesItsPieceAndTheLevelPlaysOnToAWin) {
    const SteppedCase& c = GetParam();
    ShippedLevel s(c.level, {}, [&](MyGrid& grid) {
        if (c.bentFoursMakeSquares) grid.LM->restrictFourPieceMatches = false;
    });
    auto scripts = s.rt.FindComponents<BoardTutorial>(false);
    ASSERT_EQ(scripts.size(), 1u) << "level " << c.level << " has one tutorial";
    BoardTutorial* tutorial = scripts.front();
    const tav::Ref<BoardTutorial> alive(tutorial);
    EXPECT_FALSE(s.grid->enableHelp);

    if (auto* five = dynamic_cast<EventForLevel0005*>(tutorial)) {
        // First the arrow at the goals and a button page; the board waits for the press.
        ASSERT_TRUE(s.rt.RunUntil([&] { return five->buttonPage1->activeInHierarchy(); }, 5));
        EXPECT_TRUE(five->arrow->activeInHierarchy());
        s.rt.Tap(*five->buttonPage1->Find("Button"));
        s.rt.Step();
    }
    const int goals = s.grid->LM->Goal1Number + s.grid->LM->Goal2Number;
    for (size_t i = 0; i < c.moves.size(); ++i) {
        const TutorialMove& m = c.moves[i];
        SCOPED_TRACE("level " + std::to_string(c.level) + ", move " + std::to_string(i + 1));
        ASSERT_TRUE(s.rt.RunUntil([&] { return tutorial->pointerShown() == int(i) + 1; }, 5));
        ASSERT_TRUE(s.Settled());
        const int moves = s.MovesLeft();

        // A press elsewhere does nothing.
        const BoardTutorial::Piece u = c.untouchable;
        s.Swipe(u.x, u.y, u.x + 1, u.y);
        s.rt.RunFor(0.5);
        EXPECT_EQ(s.MovesLeft(), moves);
        EXPECT_EQ(tutorial->pointerShown(), int(i) + 1);

        if (m.kind == TutorialMove::Swipe) {
            s.Swipe(m.from.x, m.from.y, m.to.x, m.to.y);
        } else {
            ASSERT_TRUE(IsSpecialType(s.At(m.from.x, m.from.y)->type));
            for (int tap = 0; tap < 2; ++tap) {
                s.rt.Tap(s.At(m.from.x, m.from.y)->gameObject());
                s.rt.RunFor(0.15);
            }
        }
        ASSERT_TRUE(s.Settled());
        EXPECT_EQ(s.MovesLeft(), moves - 1) << "the pointed move was made";
        if (m.madeKind != PieceType::Normal) {
            MyGamePiece* made = s.At(m.made.x, m.made.y);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->type, m.madeKind) << PieceTypeName(made->type);
        }
    }
    EXPECT_LT(s.grid->LM->Goal1Number + s.grid->LM->Goal2Number, goals) << "the moves counted toward the goals";
    s.rt.RunFor(1.5);
    EXPECT_FALSE(alive) << "the tutorial removed itself";
    ASSERT_TRUE(s.Settled());  // the last special's effect has run
    EXPECT_TRUE(s.grid->enableHelp);

    // The level plays on, by the automatic player, with moves enough to finish it.
    LevelManager& lm = *s.grid->LM;
    lm.CurrentMoveNumber += 40;
    lm.timeBetweenMoves = 0.5f;
    lm.autoPlay = true;
    EXPECT_TRUE(s.rt.RunUntil([&] { return lm.Goal1Number == 0 && (!lm.TwoGoals || lm.Goal2Number == 0); }, 900));
}

INSTANTIATE_TEST_SUITE_P(Levels, SteppedTutorial, testing::ValuesIn(kSteppedCases),
                         [](const testing::TestParamInfo<SteppedCase>& info) {
                             return "Level" + std::to_string(info.param.level) +
                                    (info.param.bentFoursMakeSquares ? "BentFoursMakeSquares" : "");
                         });

TEST(Tutorials, LevelTwoReplayedRunsItsTutorialFromTheStart) {
    ShippedLevel s(2);
    auto* first = s.Tutorial<EventForLevel0002>();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(s.rt.RunUntil([&] { return first->pointerShown() == 1; }, 5));
    s.Swipe(2, 6, 2, 5);
    ASSERT_TRUE(s.rt.RunUntil([&] { return first->pointerShown() == 2; }, 5));

    s.Load();  // played again, as after a loss
    auto* again = s.Tutorial<EventForLevel0002>();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->boardLocked());
    EXPECT_TRUE(s.rt.RunUntil([&] { return again->pointerShown() == 1; }, 5));
}

TEST(Tutorials, LevelOneReplayedRunsItsTutorialAgain) {
    for (int play = 0; play < 2; ++play) {
        ShippedLevel s(1);
        ASSERT_NE(s.Tutorial<EventForLevel0001>(), nullptr) << "play " << play;
    }
}

TEST(Tutorials, LevelFourteenGivesFourHammersAndPointsAtACellToBreak) {
    ShippedLevel s(14, [](tav::PlayerStore& store) {
        SetInt(store, keys::InGameBoosterCount(1), 9);
    });
    auto* tutorial = s.Tutorial<EventForLevel0014>();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(GetInt(s.rt.store(), keys::InGameBoosterCount(1)), 4);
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
    EXPECT_EQ(GetInt(s.rt.store(), keys::InGameBoosterCount(1)), 3);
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

// The layouts of the tutorials' interface hold the objects their builders fill: a node
// renamed in a layout would leave a box without words or a button that does nothing.
TEST(Tutorials, TheirLayoutsBuildWithoutProblemsAndHoldWhatTheBuildersFill) {
    const std::pair<const char*, std::vector<const char*>> layouts[] = {
        {"tutorial_box", {"Dialoug Box", "Dialoug Box/Text"}},
        {"tutorial_button_page", {"Button Page", "Button Page/Button", "Button Page/Button/Label"}},
        {"tutorial_arrow", {"Arrow", "Arrow/Arrow"}},
        {"tutorial_booster_window", {"Black Page", "Window", "Window/Text", "Window/Button", "Window/Button/Label"}},
        {"main_page_event", {"Black Page/Bands/Top", "Black Page/Bands/Bottom", "Black Page/Bands/Left",
                             "Black Page/Bands/Right", "Dialoug Box/Text", "Cursor/Hand"}},
    };
    for (const auto& [name, paths] : layouts) {
        SCOPED_TRACE(name);
        tav::HeadlessRuntime rt;
        const auto text = tav::ReadTextAsset(std::string("data/ui/") + name + ".json");
        ASSERT_TRUE(text.has_value());
        const auto built = ui::BuildScreenFromJson(rt.CreateObject("Root"), *text);
        EXPECT_TRUE(built.problems().empty()) << built.Describe();
        const ui::Screen& screen = *built;
        for (const char* path : paths) EXPECT_NE(screen.Find(path), nullptr) << path;
    }
}
