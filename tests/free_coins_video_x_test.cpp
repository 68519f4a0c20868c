// The free-coins video in the real program under an X server of its own (Xvfb),
// played with real pointer events (xdotool): a video closed before its end pays
// nothing and says so; one watched to the end pays 150 coins as its award window
// closes and starts the button's cool-down. Screenshots of each step are kept in the
// test's folder and checked here. Skipped where Xvfb, xdotool or xwd are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/store.h"
#include "x_session.h"

using namespace tav;
using namespace x_session;

namespace {

// Reference pixels (1080 x 1920, origin at the centre, y up).
struct RefPoint {
    float x, y;
};
constexpr RefPoint kFreeCoinsButton{430, 220};
constexpr RefPoint kVideoClose{350, 510};
constexpr RefPoint kVideoCard{-300, -500};  // a plain part of the video's card
constexpr RefPoint kMessageClose{-190, -300};  // "close" under "No Complete Watching Adv"
constexpr RefPoint kMessageRetry{190, -300};
constexpr RefPoint kAwardConfirm{0, -300};  // the award's one button
constexpr RefPoint kCoolDownPlate{400, 138};
constexpr RefPoint kTopBar{0, 921};

// The share of a box around (x, y) whose pixels pass `test`.
double Share(const Shot& s, int x, int y, int rx, int ry, const std::function<bool(int, int, int)>& test) {
    const PixelCount count = CountIn(s, x, y, rx, ry, [&](Rgb c) { return test(c.r, c.g, c.b); });
    return count.all ? double(count.n) / count.all : 0;
}
bool Near(int r, int g, int b, int R, int G, int B) { return std::abs(r - R) + std::abs(g - G) + std::abs(b - B) < 40; }

}  // namespace

TEST(FreeCoinsVideoUnderX, AVideoClosedEarlyPaysNothingAndOneWatchedToTheEndPays150Coins) {
    if (const std::string tool = MissingXTool(); !tool.empty()) GTEST_SKIP() << "needs " << tool;
    Session session("free-coins");
    {
        auto opened = OpenSqliteStore(session.storePath());
        ASSERT_TRUE(opened) << opened.Describe();
        auto& store = *opened;
        store->SetInt("FinalLevel", 12);  // the free-coins button shows from level 10
        store->SetInt("NextCutsceneNumber", 2);  // the story's opening cutscenes seen: none is due
        store->SetInt("Coins", 100);
        store->SetInt("IsNextAdivery", 0);  // Tapsell serves first
        store->Save();
    }
    ASSERT_TRUE(session.StartX()) << "Xvfb gave no display";
    ASSERT_TRUE(session.StartGame()) << "the game's window did not come up";
    auto at = [&](RefPoint p) { return session.Screen(p.x, p.y); };
    const int r = std::max(3, int(40 * session.scale()));

    auto lapis = [](int R, int, int B) { return R < 70 && B > 80 && B > R + 40; };
    // The page (its lapis top bar, where the start-up scene has its sky) with the blue disc of the button.
    auto blueButton = [&](const Shot& s) {
        const auto [x, y] = at(kFreeCoinsButton);
        const auto [tx, ty] = at(kTopBar);
        return Share(s, tx, ty, r, 1, lapis) > 0.8 &&
               Share(s, x, y, r, r, [](int R, int, int B) { return B > 120 && B > R + 40; }) > 0.3;
    };
    auto videoShown = [&](const Shot& s) {
        const auto [x, y] = at(kVideoCard);
        return Share(s, x, y, r, r, [](int R, int G, int B) { return Near(R, G, B, 41, 51, 82); }) > 0.6;
    };
    auto greenAt = [&](const Shot& s, RefPoint p) {
        const auto [x, y] = at(p);
        return Share(s, x, y, 2 * r, r / 3, [](int R, int G, int B) { return G > 140 && R < 130 && B < 130; }) > 0.5;
    };
    auto redAt = [&](const Shot& s, RefPoint p) {
        const auto [x, y] = at(p);
        return Share(s, x, y, 2 * r, r / 3, [](int R, int G, int B) { return R > 150 && G < 110 && B < 110; }) > 0.5;
    };

    // Waits (longer on a loaded machine) for a picture that passes `test`, kept in `kept`.
    auto waitFor = [&](const std::string& name, Shot& kept, const std::function<bool(const Shot&)>& test,
                       double seconds) {
        return session.WaitForShot(name, [&](const Shot& s) { return test(kept = s); }, seconds);
    };
    Shot page, video, incomplete, after, watching, award, coolDown;
    ASSERT_TRUE(waitFor("page", page, blueButton, 30)) << "no free-coins button on the page";
    Pause(2);  // the network's first answer

    // A video closed before its end.
    session.Click(kFreeCoinsButton.x, kFreeCoinsButton.y);
    ASSERT_TRUE(waitFor("video", video, videoShown, 5)) << "no video came";
    Pause(1);
    session.Click(kVideoClose.x, kVideoClose.y);
    ASSERT_TRUE(waitFor("not-complete", incomplete, [&](const Shot& s) {
        return !videoShown(s) && redAt(s, kMessageClose) && greenAt(s, kMessageRetry);
    }, 5)) << "no \"watch to the end\" message after closing the video early";
    session.Click(kMessageClose.x, kMessageClose.y);
    ASSERT_TRUE(waitFor("after", after, [&](const Shot& s) { return !redAt(s, kMessageClose); }, 5));

    // A video watched to the end.
    Pause(1.5);  // the answer to the request the last tap made
    session.Click(kFreeCoinsButton.x, kFreeCoinsButton.y);
    ASSERT_TRUE(waitFor("watching", watching, videoShown, 5)) << "no second video came";
    ASSERT_TRUE(waitFor("award", award, [&](const Shot& s) { return !videoShown(s) && greenAt(s, kAwardConfirm); }, 12))
        << "no award after the video's end";
    session.Click(kAwardConfirm.x, kAwardConfirm.y);
    {
        // The cool-down on its lapis plate under the button, with light words on it.
        const auto [x, y] = at(kCoolDownPlate);
        EXPECT_TRUE(waitFor("cool-down", coolDown, [&](const Shot& s) { return Share(s, x, y, r, 2, lapis) > 0.3; }, 5))
            << "no cool-down plate under the button";
        EXPECT_GT(Share(coolDown, x, y, r, 5, [](int R, int G, int B) { return R > 180 && G > 180 && B > 160; }), 0.02)
            << "no count-down on the plate";
        EXPECT_EQ(Share(page, x, y, r, 2, lapis), 0) << "a plate under the button before any video";
    }
    session.Stop();

    auto opened = OpenSqliteStore(session.storePath());
    ASSERT_TRUE(opened) << opened.Describe();
    auto& store = *opened;
    EXPECT_EQ(store->GetInt("Coins", 0), 250);  // 150 for the watched video, nothing for the other
    EXPECT_TRUE(store->HasKey("FreeCoinsAdvEndTime"));
    EXPECT_EQ(store->GetInt("IsNextAdivery", -1), 1);  // the paid view handed the next one to Adivery
}
