// Building the board: world positions, pieces from templates, the frame, the
// first fill and its clean-up, and the hand-off to play.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "board/piece_catalog.h"
#include "test_level.h"

namespace {

// The names of the board's children made from frame templates.
std::multiset<std::string> FrameNames(tav::GameObject& board) {
    std::multiset<std::string> names;
    for (const auto& child : board.children())
        if (child->name.rfind("border", 0) == 0) names.insert(child->name);
    return names;
}

// rfind(prefix, 0) can match only at the start of the name. An object marked for destruction is
// not counted, even while it still hangs in the child list.
size_t CountNamed(tav::GameObject& board, const std::string& prefix) {
    return static_cast<size_t>(std::count_if(board.children().begin(), board.children().end(), [&](const auto& c) {
        return c->name.rfind(prefix, 0) == 0 && !c->markedForDestroy();
    }));
}

// Looks left and up, so (x, y) is tested as the right end of a row of three, the lowest of a
// column of three or the lower right of a 2 x 2 square. A scan over the whole board therefore
// finds any such group. At x = 0 or y = 0 it passes -1 on, and AreSameColor has to accept that.
bool IsLastOfLineOrSquare(TestLevel& level, int x, int y) {
    MyGrid& g = level.grid();
    auto same = [&](int x2, int y2) { return g.AreSameColor(x, y, x2, y2); };
    return (same(x - 1, y) && same(x - 2, y)) || (same(x, y - 1) && same(x, y - 2)) ||
           (same(x, y - 1) && same(x - 1, y) && same(x - 1, y - 1));
}

}  // namespace

// Cell y grows downwards and world y upwards. With 7 columns and 8 rows, cell (x, y) stands at (x
// - 3.5, 4 - y) plus the board's own position. Row -1 must work too, because refilled pieces start
// their fall there.
TEST(BoardModel, WorldPositionsCentreTheBoard) {
    auto level = TestLevel::FromRows({"RGBYRGB", "GBYRGBY", "RGBYRGB", "GBYRGBY", "RGBYRGB", "GBYRGBY", "RGBYRGB",
                                      "GBYRGBY"},
                                     {.runUntilPlay = false});
    EXPECT_EQ(level.grid().GetWorldPosition(0, 0), (tav::Vec2{-3.5f, 4}));
    EXPECT_EQ(level.grid().GetWorldPosition(6, 7), (tav::Vec2{2.5f, -3}));
    EXPECT_EQ(level.grid().GetWorldPosition(0, -1), (tav::Vec2{-3.5f, 5}));
    level.board().SetPosition(tav::Vec3{10, -2, 0});
    EXPECT_EQ(level.grid().GetWorldPosition(6, 7), (tav::Vec2{12.5f, -5}));
}

TEST(BoardModel, DeletedCellsAreTheListedOnes) {
    auto level = TestLevel::FromRows({"R#G", "GBR"}, {.runUntilPlay = false});
    MyGrid& g = level.grid();
    EXPECT_TRUE(g.IsPieceDeleted(1, 0));
    EXPECT_FALSE(g.IsPieceDeleted(0, 0));
    EXPECT_FALSE(g.IsPieceDeleted(-1, 0));
    EXPECT_FALSE(g.IsPieceDeleted(3, 5));
    // The lookup reads the list afresh, so an entry added after the build counts at once. (3, 5)
    // lies off this 3 x 2 board, so the board's size plays no part in the answer.
    g.DeletedPieces.push_back({3, 5});
    EXPECT_TRUE(g.IsPieceDeleted(3, 5));
    EXPECT_EQ(level.PieceAt(1, 0), nullptr);
    EXPECT_TRUE(level.IsConsistent());
}

TEST(BoardModel, SpawnNewPieceStoresAndNamesIt) {
    auto level = TestLevel::FromRows({"RGB", "GBR"});
    MyGamePiece* old = level.PieceAt(1, 1);
    // The new piece takes over the cell in the grid, but the old object stays alive, so the
    // pointer kept above is still valid for the checks below.
    MyGamePiece* plane = level.grid().SpawnNewPiece(1, 1, PieceType::PaperPlane);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(level.PieceAt(1, 1), plane);
    EXPECT_FLOAT_EQ(plane->gameObject().worldRotation(), -45.0f);
    EXPECT_NE(dynamic_cast<MySpecialPiece*>(plane), nullptr);
    // The replaced piece is the caller's to destroy.
    EXPECT_FALSE(old->gameObject().markedForDestroy());
    level.runtime().Destroy(&old->gameObject());

    MyGamePiece* normal = level.grid().SpawnNewPiece(2, 0, PieceType::Normal);
    EXPECT_EQ(normal->gameObject().name, "Normal (2,0)");
    EXPECT_GE(normal->color, 0);
    EXPECT_LT(normal->color, 5);
    EXPECT_EQ(normal->grid.get(), &level.grid());
    EXPECT_EQ(normal->levelManager.get(), &level.lm());
    EXPECT_EQ(normal->gameObject().Find("Sprite")->GetComponent<tav::SpriteRenderer>()->sprite,
              normal->NormalSprites[static_cast<size_t>(normal->color)]);
    EXPECT_EQ(level.grid().SpawnNewPiece(3, 0, PieceType::Normal), nullptr);
}

TEST(BoardModel, KindsTakeTheirTemplateSettings) {
    auto level = TestLevel::FromRows({"SXK"}, {.runUntilPlay = false, .legend = {{'X', PieceType::GiftBox3}}});
    MyGamePiece* stone = level.PieceAt(0, 0);
    EXPECT_EQ(stone->type, PieceType::Stone);
    EXPECT_EQ(stone->color, 10);  // the Stone goal
    EXPECT_EQ(stone->steps.size(), 2u);
    EXPECT_EQ(stone->currentStep, 1);
    EXPECT_TRUE(stone->clearByMatch);
    EXPECT_FALSE(stone->moveByFillBoard);
    MyGamePiece* gift = level.PieceAt(1, 0);
    EXPECT_EQ(gift->currentStep, 2);
    EXPECT_EQ(gift->myFamilyColors, (std::vector<int>{20, 20}));
    EXPECT_TRUE(level.PieceAt(2, 0)->moveByFillBoard);
}

TEST(BoardModel, EveryKindHasATemplate) {
    const PieceCatalog& catalog = PieceCatalog::Shipped();
    // The loop runs over the numeric values of PieceType, so it needs them consecutive from 0 with
    // GiftBox_Empty3 last. A kind added behind that one is not checked until the bound moves.
    for (int k = 0; k <= static_cast<int>(PieceType::GiftBox_Empty3); ++k) {
        const auto kind = static_cast<PieceType>(k);
        const PieceKindSettings* s = catalog.Find(kind);
        ASSERT_NE(s, nullptr) << PieceTypeName(kind);
        EXPECT_EQ(s->special, IsSpecialType(kind)) << PieceTypeName(kind);
        // From Bubble on, color holds a goal number, such as the stone's 10, and must stay clear
        // of the normal colours 0 to 4. The comparison depends on the order of the enum.
        if (k >= static_cast<int>(PieceType::Bubble)) {
            EXPECT_GE(s->color, 9) << PieceTypeName(kind);
            EXPECT_FALSE(s->steps.empty()) << PieceTypeName(kind);
        }
    }
}

TEST(BoardModel, RandomExceptNeverGivesTheExcludedColour) {
    auto level = TestLevel::FromRows({"R"}, {.colours = {0, 3, 4}});
    std::set<int> seen;
    // If the two remaining colours are equally likely, 200 draws miss one of them with a chance of
    // 2 in 2^200, so the test can ask for the exact set.
    for (int i = 0; i < 200; ++i) {
        const int c = level.grid().RandomExcept(3);
        EXPECT_NE(c, 3);
        seen.insert(c);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 4}));
}

TEST(BoardModel, RandomExceptWithOneColourGivesThatColour) {
    auto level = TestLevel::FromRows({"R"}, {.colours = {1}});
    // Excluding the one colour in play leaves nothing to draw, so the excluded colour itself comes
    // back.
    EXPECT_EQ(level.grid().RandomExcept(1), 1);
    EXPECT_EQ(level.PieceAt(0, 0)->RandomExcept(), 1);
    level.PieceAt(0, 0)->SetColor2(-1);
    EXPECT_EQ(level.ColorAt(0, 0), 1);
}

TEST(BoardModel, ColoursWithoutALookAreNeverDrawn) {
    // A table may list a colour number no piece can show; new pieces draw from the
    // others, or from all five when none is left.
    struct Case {
        std::vector<int> colours;
        std::set<int> drawn;
    };
    // -1 and 5 mark the two edges of the usable range: they drop out and 3 stays. With {7} nothing
    // usable is left, so 0 to 4 are drawn.
    const Case cases[] = {{{1, 9}, {1}}, {{-1, 3, 5}, {3}}, {{7}, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases) {
        auto level = TestLevel::FromRows({"****", "****", "****"}, {.colours = c.colours, .runUntilPlay = false});
        std::set<int> seen;
        // -2 matches no colour, so nothing is excluded. With five colours drawn evenly, 60 draws
        // miss one with a chance of about 5 x 0.8^60, or 8 in a million.
        for (int i = 0; i < 60; ++i) seen.insert(level.grid().RandomExcept(-2));
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y) seen.insert(level.ColorAt(x, y));
        EXPECT_EQ(seen, c.drawn) << "first colour listed: " << c.colours.front();
        level.runtime().RunFor(0.3);  // the first-fill clean-up
        EXPECT_TRUE(level.IsConsistent());
    }
}

TEST(BoardModel, DeactiveAllPiecesTurnsTouchOffAndOn) {
    auto level = TestLevel::FromRows({"RG", "BS"});
    level.grid().DeactiveAllPieces(true);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_FALSE(level.PieceAt(x, y)->gameObject().GetComponent<tav::PointerTarget>()->interactable);
    level.grid().DeactiveAllPieces(false);
    EXPECT_TRUE(level.PieceAt(1, 1)->gameObject().GetComponent<tav::PointerTarget>()->interactable);
}

TEST(BoardConstruction, PictureIsBuiltAsDrawn) {
    const std::vector<std::string> rows = {"RGB#Y", "S.bPG", "#lcrO"};
    auto level = TestLevel::FromRows(rows);
    EXPECT_EQ(level.Rows(), rows) << PrintRows(level.Rows());
    EXPECT_TRUE(level.IsConsistent()) << level.ConsistencyFaults().front();
    // An empty cell still holds a piece, of type Empty, whereas the cut-out cell (0, 2) holds none
    // and TypeAt answers Count.
    EXPECT_EQ(level.TypeAt(1, 1), PieceType::Empty);
    EXPECT_EQ(level.TypeAt(0, 2), PieceType::Count);
    EXPECT_EQ(level.ColorAt(4, 0), 0);
    EXPECT_EQ(CountNamed(level.board(), "Background - "), 13u);
}

TEST(BoardConstruction, OneCellBoardGetsTheWholeFrame) {
    auto level = TestLevel::FromRows({"R"}, {.runUntilPlay = false});
    // Left and top pieces carry the cell's own coordinates, right pieces x + 1 and bottom pieces y
    // + 1. That is why the frame of the single cell (0, 0) also has names with 1,0 and 0,1 and
    // 1,1.
    const std::multiset<std::string> expected = {
        "borderLeft - 0,0",   "borderTopLeft - 0,0",  "borderTop - 0,0",        "borderBottom - 0,1",
        "borderBottomLeft - 0,1", "borderRight - 1,0", "borderTopRight - 1,0", "borderBottomRight - 1,1"};
    EXPECT_EQ(FrameNames(level.board()), expected);
    EXPECT_EQ(level.board().Find("Background - 0,0") != nullptr, true);
    const MyGrid& g = level.grid();
    // These calls answer with a number, not a yes or no. 0 means that no piece belongs there, as
    // for (1, 0), which is off this board.
    EXPECT_EQ(g.IsBorderLeftNeeded(0, 0), 105);
    EXPECT_EQ(g.IsBorderTopNeeded(0, 0), 102);
    EXPECT_EQ(g.IsBorderBottomNeeded(0, 0), 106);
    EXPECT_EQ(g.IsBorderRightNeeded(0, 0), 107);
    EXPECT_EQ(g.IsCornerRightBottomNeeded(0, 0), 108);
    EXPECT_EQ(g.IsBorderLeftNeeded(1, 0), 0);
}

TEST(BoardConstruction, CutOutCellIsFramedFromItsNeighbours) {
    auto level = TestLevel::FromRows({"RGB", "G#R", "BRG"}, {.runUntilPlay = false});
    // The neighbours of the hole own its edges: (0, 1) on its left gives borderRight - 1,1, (1, 0)
    // above gives borderBottom - 1,1, (2, 1) gives borderLeft - 2,1 and (1, 2) gives borderTop -
    // 1,2.
    const std::multiset<std::string> expected = {
        // the outer frame
        "borderLeft - 0,0", "borderTopLeft - 0,0", "borderTop - 0,0", "borderTop - 1,0", "borderTop - 2,0",
        "borderRight - 3,0", "borderTopRight - 3,0", "borderLeft - 0,1", "borderRight - 3,1", "borderLeft - 0,2",
        "borderBottom - 0,3", "borderBottomLeft - 0,3", "borderBottom - 1,3", "borderBottom - 2,3",
        "borderRight - 3,2", "borderBottomRight - 3,3",
        // the pieces facing the hole
        "borderRight - 1,1", "borderBottom - 1,1", "borderLeft - 2,1", "borderTop - 1,2",
        // the inner corners on its diagonals
        "borderTopRightOut - 2,1", "borderTopLeftOut - 1,1", "borderBottomRightOut - 2,2",
        "borderBottomLeftOut - 1,2"};
    EXPECT_EQ(FrameNames(level.board()), expected);
    EXPECT_EQ(level.board().Find("Background - 1,1"), nullptr);
    EXPECT_EQ(CountNamed(level.board(), "Background - "), 8u);
    EXPECT_EQ(level.PieceAt(1, 1), nullptr);
    EXPECT_TRUE(level.IsConsistent());
}

TEST(BoardConstruction, EntriesOutsideTheBoardAreIgnored) {
    TestLevel level = TestLevel::FromRows({"RG", "BY"}, {.runUntilPlay = false});
    // Rebuild in place with layout lists that reach outside the 2 x 2 board.
    MyGrid& g = level.grid();
    // The grid builds again when it is switched on, so the lists have to be in place before
    // SetEnabled(true). The Step in between clears away the old children, which would otherwise
    // stand among the new ones.
    g.SetEnabled(false);
    for (const auto& child : g.gameObject().children()) level.runtime().Destroy(child.get());
    level.runtime().Step();
    // Entries are colour, x, y. The first has x = 2 and the second y = -1, both outside, which
    // leaves colour 3 at (1, 1).
    g.normalPieces = {{1, 2, 0}, {2, -1, 1}, {3, 1, 1}};
    g.ObstaclesPieces = {{PieceType::Stone, 5, 0}, {PieceType::Stone, 0, 2}, {PieceType::Bubble, 0, 0}};
    g.carpetPieces = {{PieceType::Carpet, 2, 2}, {PieceType::Carpet, -1, 0}, {PieceType::Carpet, 1, 0}};
    g.SetEnabled(true);
    EXPECT_TRUE(level.IsConsistent());
    EXPECT_EQ(level.TypeAt(0, 0), PieceType::Bubble);
    EXPECT_EQ(level.ColorAt(1, 1), 3);
    EXPECT_EQ(CountNamed(level.board(), "Carpet - "), 1u);
    EXPECT_NE(level.board().Find("Carpet - 1,0"), nullptr);
    std::vector<MyGamePiece*> pieces;
    level.board().GetComponentsInChildren(pieces);
    const size_t live = static_cast<size_t>(std::count_if(pieces.begin(), pieces.end(), [](MyGamePiece* p) {
        return !p->gameObject().markedForDestroy();
    }));
    EXPECT_EQ(live, 4u);
}

TEST(FirstFill, CleanUpLeavesNoReadyLineOrSquare) {
    // Random cells ('*' below is drawn by the first fill) around cut-outs, obstacles and
    // predefined pieces, over many seeds.
    const std::vector<std::string> rows = {
        "#*******#", "*********", "**R******", "***S*****", "****#****",
        "*****O***", "******B**", "*********", "#*******#"};
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        auto level = TestLevel::FromRows(rows, {.seed = seed, .colours = {0, 1, 2, 3}, .runUntilPlay = false});
        // 0.3 s reaches past the clean-up and stays well short of the start of play at 2 s, so the
        // board is seen as the clean-up left it.
        level.runtime().RunFor(0.3);
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                if (level.TypeAt(x, y) != PieceType::Normal) continue;
                // The clean-up keeps the colours of predefined pieces, so a line that ends on the
                // R at (2, 2) or the B at (6, 6) may stand.
                const bool predefined = (x == 2 && y == 2) || (x == 6 && y == 6);
                ASSERT_FALSE(!predefined && IsLastOfLineOrSquare(level, x, y))
                    << "seed " << seed << " cell " << x << "," << y << "\n" << PrintRows(level.Rows());
            }
        ASSERT_TRUE(level.IsConsistent()) << "seed " << seed;
    }
}

// before needs one colour for each '*' in rows, since they are taken in turn without a length
// check. name becomes part of the test's name, so it is limited to letters, digits and
// underscores.
struct CleanUpCase {
    const char* name;
    std::vector<std::string> rows;     // '*' cells are set to the colours below before the clean-up
    std::vector<int> before;           // colours of the '*' cells, in reading order
    std::vector<std::string> after;
};

class FirstFillCleanUp : public testing::TestWithParam<CleanUpCase> {};

TEST_P(FirstFillCleanUp, RecoloursOnlyTheLastCell) {
    const CleanUpCase& c = GetParam();
    // With two colours in play a recoloured cell has one way to go, 1 to 3 or 3 to 1, so the
    // result does not depend on the random draw.
    auto level = TestLevel::FromRows(c.rows, {.colours = {1, 3}, .runUntilPlay = false});
    // The board is built but no time has passed, so these colours replace the random ones before
    // the clean-up sees them. Rows form the outer loop to match the reading order of before.
    size_t next = 0;
    for (int y = 0; y < level.grid().yDim; ++y)
        for (int x = 0; x < level.grid().xDim; ++x)
            if (c.rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '*')
                level.PieceAt(x, y)->SetColor2(c.before[next++]);
    level.runtime().RunFor(0.3);
    EXPECT_EQ(level.Rows(), c.after) << PrintRows(level.Rows());
}

// R is 1 and B is 3. In "***" the third cell closes 1, 1, 1 and turns to 3. In "**R" that cell is
// predefined, so the line stays and the cells before it are not changed in its place. In the
// square, (1, 1) is the one that changes.
INSTANTIATE_TEST_SUITE_P(
    Boards, FirstFillCleanUp,
    testing::Values(CleanUpCase{"RandomLineLosesItsLast", {"***"}, {1, 1, 1}, {"RRB"}},
                    CleanUpCase{"PredefinedLastKeepsTheLine", {"**R"}, {1, 1}, {"RRR"}},
                    CleanUpCase{"ColumnLosesItsLowest", {"*", "*", "*"}, {3, 3, 3}, {"B", "B", "R"}},
                    CleanUpCase{"SquareLosesItsLowerRight", {"**", "**"}, {1, 1, 1, 1}, {"RR", "RB"}}),
    [](const testing::TestParamInfo<CleanUpCase>& i) { return i.param.name; });

TEST(FirstFill, OneColourInPlayEnds) {
    auto level = TestLevel::FromRows({"****", "****"}, {.colours = {2}, .runUntilPlay = false});
    level.runtime().RunFor(0.3);
    EXPECT_EQ(level.Rows(), (std::vector<std::string>{"PPPP", "PPPP"}));
}

TEST(EnableGamePlay, PlayStartsAtTwoSeconds) {
    auto level = TestLevel::FromRows({"RGB"}, {.runUntilPlay = false});
    // The two checks stand 0.05 s to either side of the 2 s mark, because time moves in whole
    // frames.
    level.runtime().RunFor(1.95);
    EXPECT_FALSE(level.grid().GamePlayEnable);
    level.runtime().RunFor(0.1);
    EXPECT_TRUE(level.grid().GamePlayEnable);
}

TEST(EnableGamePlay, LostLevelIsNotEnabled) {
    auto level = TestLevel::FromRows({"RGB"}, {.runUntilPlay = false});
    level.runtime().RunFor(1.0);
    // lose is set while the wait is already running, so it has to be read when the wait ends.
    level.lm().lose = true;
    level.runtime().RunFor(1.5);
    EXPECT_FALSE(level.grid().GamePlayEnable);
}

TEST(EnableGamePlay, ShowingHintIsToldToStop) {
    auto level = TestLevel::FromRows({"RSO"}, {.runUntilPlay = false});
    // The flag is set before the 2 s mark, where the start of play acts on it: the R is told to
    // stop, the S and O pieces are left alone.
    level.grid().isHelpShowing = true;
    level.runtime().RunFor(2.1);
    EXPECT_TRUE(level.PieceAt(0, 0)->StopAfterEnd);
    EXPECT_FALSE(level.PieceAt(1, 0)->StopAfterEnd);
    EXPECT_FALSE(level.PieceAt(2, 0)->StopAfterEnd);
}

TEST(BoardConstruction, GoalsBecomeTargetColours) {
    auto level = TestLevel::FromRows(
        {"RGB"}, {.goal1Type = 2, .goal1Number = 5, .twoGoals = true, .goal2Type = 9, .goal2Number = 3});
    EXPECT_EQ(level.grid().targetColors, (std::vector<int>{2, 9}));
    // Goal 1 has nothing to collect, and without twoGoals the second goal does not count although
    // its number is 3.
    auto done = TestLevel::FromRows({"RGB"}, {.goal1Type = 2, .goal1Number = 0, .goal2Type = 9, .goal2Number = 3});
    EXPECT_TRUE(done.grid().targetColors.empty());
}
