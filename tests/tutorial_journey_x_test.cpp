// A new player's first level in the real program under an X server of its own
// (Xvfb), played with real pointer events (xdotool): the main page's play button, the
// level 1 tutorial's pointed swap, the board handed back and a move of the player's
// own. Screenshots of each step are kept in the test's folder and checked here: the
// hole in the dimming over the pointed cells, the dialogue box with its words, the
// hand on the cell to move. Skipped where Xvfb, xdotool or xwd are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "x_session.h"

using namespace x_session;

namespace {

struct RefPoint {
    float x, y;
};

// The level scene's board area (BoardCamera: x -525..525, y -610..565 in reference
// pixels, a fifth of a cell of frame on every side): level 1's 7 x 7 board has cells of
// 1050 / 7.4 pixels, centred in it.
constexpr float kCell = 1050.f / 7.4f;
RefPoint CellPoint(int x, int y) { return {(x - 3) * kCell, -22.5f + (3 - y) * kCell}; }

// The tutorial's dialogue box, under the board.
constexpr RefPoint kBox{0, -770};
// The play buttons: the main page's, a level-start window's, a plain page's.
constexpr RefPoint kPagePlay{0, -720}, kStartWindowPlay{0, -370}, kPlainPagePlay{0, -200};

// Mean brightness of the middle of a cell (the piece and its cell around it).
int CellLuma(const Shot& s, int cx, int cy) {
    const RefPoint c = CellPoint(cx, cy);
    return MeanLuma(s, c.x, c.y, kCell * 0.35f, kCell * 0.35f);
}

// The dialogue box under the board.
BoxLook DialogueBox(const Shot& s) { return LookAtBox(s, kBox.x, kBox.y, 380, 90); }

// Pixels of the hand's turquoise cuff near a cell (the hand lies over and beside it;
// no piece and no cell is that colour).
int HandNear(const Shot& s, int cx, int cy) {
    const RefPoint c = CellPoint(cx, cy);
    return CountAround(s, c.x, c.y, kCell * 1.3f, kCell * 1.3f, [](Rgb p) {
               return p.r < 90 && p.g > 120 && p.g < 200 && p.b > 120 && p.b < 200 && std::abs(p.g - p.b) < 25;
           }).n;
}

// The most of the hand seen near a cell over a few shots (its gesture fades it in and
// out; the waits between the shots differ, so that they do not keep to its beat).
int MostHandNear(Session& j, const std::string& name, int cx, int cy) {
    int most = 0;
    for (double wait : {0.0, 0.37, 0.23, 0.61, 0.19, 0.53}) {
        Within(wait, [] { return false; });
        if (const Shot s = j.Picture(name)) most = std::max(most, HandNear(s, cx, cy));
    }
    return most;
}

}  // namespace

TEST(TutorialJourneyUnderX, ANewPlayersFirstLevelTeachesTheSwapWithRealClicks) {
    if (const std::string tool = MissingXTool(); !tool.empty()) GTEST_SKIP() << "needs " << tool;
    Session j("tutorial-journey", {.screen = "600x1000x24", .playArgs = {}, .softwareRenderer = false});
    // A new player past the story's opening cutscene (its own journey plays it).
    j.SetStored("NextCutsceneNumber", 1);
    ASSERT_TRUE(j.Start()) << "the game's window did not come up";

    // Into level 1 from the main page: its play button opens the level-start window,
    // whose play button starts the level (a plain page starts it at once).
    Shot shot;
    // A probe after each press, not a wait: the press that opens the start window shows no
    // box, and the next press follows (a patient wait would stand there three times as long).
    auto tutorialShows = [&](double seconds) {
        return Within(seconds, [&] {
            return (shot = j.Picture("waiting")) && DialogueBox(shot).shown();
        });
    };
    Within(4, [] { return false; });  // the start and the main page
    bool started = false;
    for (const RefPoint& play : {kPagePlay, kStartWindowPlay, kPlainPagePlay}) {
        j.Click(play.x, play.y);
        if ((started = tutorialShows(10))) break;
    }
    ASSERT_TRUE(started) << "level 1 and its tutorial did not come";

    // Step 1: the box explains, the hand points at the swap, the board is dimmed
    // around the two cells it may touch.
    Within(1.2, [] { return false; });  // the hand follows the box
    Shot first;
    ASSERT_TRUE((first = j.Picture("pointed-swap")));
    const BoxLook box1 = DialogueBox(first);
    EXPECT_TRUE(box1.shown());
    EXPECT_TRUE(box1.hasWords()) << "the box has no words to read";
    const int hole = std::min(CellLuma(first, 3, 4), CellLuma(first, 3, 5));
    for (const auto& [cx, cy] : {std::pair{0, 0}, {6, 0}, {0, 6}, {6, 6}, {1, 4}})
        EXPECT_GT(hole, CellLuma(first, cx, cy) * 3 / 2) << "cell (" << cx << ", " << cy << ") is not dimmed";
    EXPECT_GT(MostHandNear(j, "pointed-hand", 3, 5), 40) << "no hand at the cell to move";
    // Its gesture goes on until the swap is made.
    Within(2, [] { return false; });
    EXPECT_GT(MostHandNear(j, "hand-later", 3, 5), 40) << "the hand showed its gesture once and went";
    EXPECT_LT(HandNear(first, 0, 0), 10);

    // A press elsewhere does nothing; the pointed swap lines up three pomegranates.
    const RefPoint a = CellPoint(0, 0), b = CellPoint(1, 0);
    j.Drag(a.x, a.y, b.x, b.y);
    Within(1, [] { return false; });
    Shot refused;
    ASSERT_TRUE((refused = j.Picture("elsewhere")));
    EXPECT_GT(MostHandNear(j, "elsewhere-hand", 3, 5), 40) << "the lesson went on after a press elsewhere";
    const RefPoint from = CellPoint(3, 5), to = CellPoint(3, 4);
    j.Drag(from.x, from.y, to.x, to.y);
    Within(1.5, [] { return false; });

    // Step 2: the hand and the dimming go, the second box says to play on.
    Shot second;
    ASSERT_TRUE((second = j.Picture("play-on")));
    const BoxLook box2 = DialogueBox(second);
    EXPECT_TRUE(box2.shown());
    EXPECT_TRUE(box2.hasWords());
    const auto [bx, by] = j.Screen(kBox.x, kBox.y);
    EXPECT_GT(Differing(first, second, bx - int(380 * j.scale()), by - int(60 * j.scale()), bx + int(380 * j.scale()),
                        by + int(60 * j.scale())),
              200)
        << "the box still says the first words";
    EXPECT_LT(MostHandNear(j, "play-on-hand", 3, 5), 10) << "the hand is still there";
    EXPECT_GT(CellLuma(second, 0, 6), CellLuma(first, 0, 6) * 4 / 3) << "the board is still dimmed";

    // The player's own move, anywhere: the board after the cascades is the random
    // refill's, so swaps are tried along the bottom rows (one the board refuses bounces
    // back and costs nothing) until one is made and the tutorial ends.
    Shot third;
    bool ended = false;
    for (int y = 6; y >= 2 && !ended; --y)
        for (int x = 0; x < 6 && !ended; ++x) {
            const RefPoint own = CellPoint(x, y), ownTo = CellPoint(x + 1, y);
            j.Drag(own.x, own.y, ownTo.x, ownTo.y);
            Within(1.5, [] { return false; });
            ended = (third = j.Picture("handed-back")) && !DialogueBox(third).shown();
        }
    EXPECT_TRUE(ended) << "the tutorial did not end";
    EXPECT_GT(Differing(second, third, 0, 0, third.width, third.height), 1000) << "the move changed nothing";
    j.Stop();
}
