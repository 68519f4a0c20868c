// A main-page event in the real program under an X server of its own (Xvfb), with real
// pointer events (xdotool): a player at level 16 opens the page, which is dimmed but for
// the lucky spin's new button, with the box saying what it is and the hand on the
// button; a press elsewhere does nothing, the press on the button opens the wheel and
// the event goes; the game started again shows it no more. Skipped where Xvfb, xdotool
// or xwd are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "x_session.h"

using namespace x_session;

namespace {

struct RefPoint {
    float x, y;
};

// The page's buttons (reference pixels, data/ui/main_page.json) and the event's box,
// laid under the lucky spin's button.
constexpr RefPoint kLuckySpin{430, 380}, kPlay{0, -720}, kSettings{-440, -860}, kBox{0, 110};

// The box: mostly cream parchment, with dark words on it.
bool BoxWithWords(const Shot& s) {
    const BoxLook box = LookAtBox(s, kBox.x, kBox.y, 380, 90);
    return box.shown() && box.hasWords();
}

// Pixels of the hand's turquoise cuff around the button (the hand's picture lies over
// it and to its lower right).
int HandNear(const Shot& s, RefPoint at) {
    return CountAround(s, at.x, at.y, 160, 160, [](Rgb c) {
               return c.r < 90 && c.g > 120 && c.g < 220 && c.b > 120 && c.b < 220 && std::abs(c.g - c.b) < 30;
           }).n;
}

}  // namespace

TEST(MainPageTutorialJourneyUnderX, TheLuckySpinIsPointedAtOnceWithRealClicks) {
    if (const std::string tool = MissingXTool(); !tool.empty()) GTEST_SKIP() << "needs " << tool;
    Session j("page-tutorial-journey");
    ASSERT_TRUE(j.SetStored("FinalLevel", 16));
    ASSERT_TRUE(j.SetStored("NextCutsceneNumber", 2));  // the story's opening cutscenes seen: none is due
    ASSERT_TRUE(j.Start()) << "the game's window did not come up";

    ASSERT_TRUE(j.WaitForShot("waiting", BoxWithWords, 20)) << "the event did not show";
    Pause(1.5);  // the hand follows the box
    const Shot pointed = j.Picture("pointed");
    ASSERT_TRUE(pointed);
    EXPECT_TRUE(BoxWithWords(pointed)) << "no box with words";
    EXPECT_GT(HandNear(pointed, kLuckySpin), 40) << "no hand on the button";

    // A press elsewhere does nothing: the start window does not open, the event stays.
    j.Click(kPlay.x, kPlay.y);
    Pause(1.5);
    const Shot elsewhere = j.Picture("elsewhere");
    ASSERT_TRUE(elsewhere);
    EXPECT_TRUE(BoxWithWords(elsewhere)) << "the event went after a press elsewhere";
    EXPECT_FALSE(StartWindowShown(elsewhere)) << "the start window opened under the event";

    // The press on the button (where the hand's finger is) opens the wheel.
    j.Click(kLuckySpin.x, kLuckySpin.y);
    Pause(2);
    const Shot wheel = j.Picture("wheel");
    ASSERT_TRUE(wheel);
    EXPECT_FALSE(BoxWithWords(wheel)) << "the event stays over the wheel";
    EXPECT_GT(Differing(elsewhere, wheel, 0, 0, wheel.width, wheel.height), wheel.width * wheel.height / 4)
        << "the wheel did not open";
    EXPECT_TRUE(j.WaitForStored("EventForMainBasedOnLevel16", 0, 1, 5));
    j.Stop();

    // Started again: the page as it is, undimmed, with no box.
    ASSERT_TRUE(j.Start());
    EXPECT_FALSE(j.WaitForShot("again", BoxWithWords, 5)) << "the event showed again";
    const Shot again = j.Picture("again");
    ASSERT_TRUE(again);
    // What the event dimmed is brighter now; the button it left clear is as bright.
    for (const RefPoint& p : {kPlay, kSettings})
        EXPECT_GT(MeanLuma(again, p.x, p.y, 60, 40), MeanLuma(pointed, p.x, p.y, 60, 40) * 4 / 3)
            << "(" << p.x << ", " << p.y << ") was not dimmed";
    const RefPoint spinTopLeft{kLuckySpin.x - 30, kLuckySpin.y + 30};
    EXPECT_NEAR(MeanLuma(pointed, spinTopLeft.x, spinTopLeft.y, 20, 20),
                MeanLuma(again, spinTopLeft.x, spinTopLeft.y, 20, 20), 25)
        << "the button was dimmed";
    j.Stop();
}
