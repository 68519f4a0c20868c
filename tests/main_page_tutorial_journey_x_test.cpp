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

int Luma(uint32_t c) { return (299 * int(c >> 16) + 587 * int((c >> 8) & 255) + 114 * int(c & 255)) / 1000; }

// Mean brightness of a box of reference pixels around a point.
int MeanLuma(const Shot& s, RefPoint at, float halfW, float halfH) {
    const auto [x, y] = s.frame.Screen(at.x, at.y);
    const int w = int(halfW * s.frame.scale()), h = int(halfH * s.frame.scale());
    long sum = 0, n = 0;
    for (int dy = -h; dy <= h; ++dy)
        for (int dx = -w; dx <= w; ++dx, ++n) sum += Luma(s.At(x + dx, y + dy));
    return int(sum / std::max(1L, n));
}

// The box: mostly cream parchment, with dark words on it.
bool BoxWithWords(const Shot& s) {
    if (!s) return false;
    const auto [x, y] = s.frame.Screen(kBox.x, kBox.y);
    const int w = int(380 * s.frame.scale()), h = int(90 * s.frame.scale());
    int cream = 0, ink = 0, all = 0;
    for (int dy = -h; dy <= h; ++dy)
        for (int dx = -w; dx <= w; ++dx, ++all) {
            const uint32_t c = s.At(x + dx, y + dy);
            const int r = int(c >> 16), g = int((c >> 8) & 255), b = int(c & 255);
            cream += r > 220 && g > 200 && b > 160 && r >= b;
            ink += Luma(c) < 110;
        }
    return cream * 2 > all && ink * 100 > all;
}

// Pixels of the hand's turquoise cuff around the button (the hand's picture lies over
// it and to its lower right).
int HandNear(const Shot& s, RefPoint at) {
    const auto [x, y] = s.frame.Screen(at.x, at.y);
    const int r = int(160 * s.frame.scale());
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const uint32_t p = s.At(std::clamp(x + dx, 0, s.width - 1), std::clamp(y + dy, 0, s.height - 1));
            const int red = int(p >> 16), g = int((p >> 8) & 255), b = int(p & 255);
            n += red < 90 && g > 120 && g < 220 && b > 120 && b < 220 && std::abs(g - b) < 30;
        }
    return n;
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
        EXPECT_GT(MeanLuma(again, p, 60, 40), MeanLuma(pointed, p, 60, 40) * 4 / 3)
            << "(" << p.x << ", " << p.y << ") was not dimmed";
    const RefPoint spinTopLeft{kLuckySpin.x - 30, kLuckySpin.y + 30};
    EXPECT_NEAR(MeanLuma(pointed, spinTopLeft, 20, 20), MeanLuma(again, spinTopLeft, 20, 20), 25)
        << "the button was dimmed";
    j.Stop();
}
