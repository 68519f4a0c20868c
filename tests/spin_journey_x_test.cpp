// The real program under an X server of its own (Xvfb), played with real pointer
// events (xdotool): from the main page into the lucky spin, a spin started and
// stopped, and what the wheel paid found in the player's store. Screenshots of the
// page, of the turning wheel and of the result are kept in the test's folder and
// checked here. Skipped where Xvfb, xdotool or xwd are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "platform/store.h"
#include "x_session.h"
#include "progress/spin_store_content.h"

using namespace tav;
using namespace x_session;

namespace {

// Where the main page's wheel button and the wheel window's parts are, in reference
// pixels (1080 x 1920, origin at the centre, y up).
struct RefPoint {
    float x, y;
};
// The page's wheel button: where the main page has it, or where the plain page had it.
constexpr RefPoint kSpinButtons[] = {{430, 380}, {-380, -700}};
constexpr RefPoint kWheelCentre{0, 60};
constexpr RefPoint kWindowSpinButton{0, -530};
constexpr RefPoint kAwardConfirm{0, -275};

// The window's round button: green to spin, red to stop, gone while the wheel runs down.
bool ButtonOf(const Shot& shot, bool (*colour)(Rgb)) {
    const PixelCount c = CountAround(shot, kWindowSpinButton.x, kWindowSpinButton.y, 70, 70, colour);
    return c.n * 3 > c.all;
}

}  // namespace

TEST(SpinJourneyUnderX, FromTheMainPageToThePrizeInTheStore) {
    if (const std::string tool = MissingXTool(); !tool.empty()) GTEST_SKIP() << "needs " << tool;
    Session j("spin-journey", {.screen = "600x1000x24", .playArgs = {}, .softwareRenderer = false});
    {
        auto opened = OpenSqliteStore(j.storePath());
        ASSERT_TRUE(opened) << opened.Describe();
        auto& store = *opened;
        store->SetInt("FinalLevel", 16);
        store->SetInt("NextCutsceneNumber", 2);  // the story's opening cutscenes seen: none is due
        store->SetInt("Coins", 100);
        store->Save();
    }
    ASSERT_TRUE(j.StartX()) << "Xvfb gave no display";
    ASSERT_TRUE(j.StartGame()) << "the game's window did not come up";

    const auto [cx, cy] = j.Screen(kWheelCentre.x, kWheelCentre.y);  // the wheel's centre
    Shot page, open, turning1, turning2, rest, result;
    // The page, with the wheel's button (gold and coloured) at its place.
    RefPoint button{};
    ASSERT_TRUE(Patiently(15, [&] {
        if (!(page = j.Picture("page"))) return false;
        for (const RefPoint& b : kSpinButtons) {
            const auto [bx, by] = j.Screen(b.x, b.y);
            if (Colourful(page, bx, by)) {
                button = b;
                return true;
            }
        }
        return false;
    })) << "no wheel button on the page";

    // The window is open once the page is gone under it and its wheel and green spin
    // button stand still: it slides in, and a click during that lands on the page.
    j.Click(button.x, button.y);
    const int r = int(300 * j.scale());
    const auto wheelBox = [&](const Shot& a, const Shot& b) {
        return Differing(a, b, cx - r, cy - r, cx + r, cy + r);
    };
    Shot settling;
    ASSERT_TRUE(Patiently(8, [&] {
        Within(0.2, [] { return false; });
        if (!(open = j.Picture("wheel")) || MainPageShown(open) || !Colourful(open, cx, cy) ||
            !ButtonOf(open, Greenish))
            return false;
        const bool still = settling && wheelBox(settling, open) == 0;
        settling = open;
        return still;
    })) << "the wheel's window did not open";

    // Spin: the button turns into the red stop button and the wheel turns.
    j.Click(kWindowSpinButton.x, kWindowSpinButton.y);
    ASSERT_TRUE(Patiently(5, [&] {
        return (turning1 = j.Picture("turning")) && ButtonOf(turning1, Reddish) && wheelBox(open, turning1) > r * r / 2;
    })) << "the wheel does not turn";
    Within(2.5, [] { return false; });  // let it reach full speed
    ASSERT_TRUE((turning2 = j.Picture("turning-later")));
    EXPECT_GT(wheelBox(turning1, turning2), r * r / 2);

    // Stop: the button goes at once; the wheel runs on for about 3.5 s of the game's
    // time and then stands: two shots 0.3 s apart agree.
    j.Click(kWindowSpinButton.x, kWindowSpinButton.y);
    ASSERT_TRUE(Patiently(5, [&] { return (rest = j.Picture("stopping")) && !ButtonOf(rest, Reddish); }))
        << "the stop button was not taken";
    Shot previous = rest;
    ASSERT_TRUE(Patiently(12, [&] {
        Within(0.3, [] { return false; });
        if (!(rest = j.Picture("at-rest"))) return false;
        const bool still = Differing(previous, rest, cx - r / 3, cy - r, cx + r / 3, cy - r / 2) == 0;
        previous = rest;
        return still;
    })) << "the wheel never stopped";
    // The award window comes over the wheel at once; nothing won saddens the companion
    // for 4.3 s before the next tier shows.
    Within(1.0, [] { return false; });
    ASSERT_TRUE((result = j.Picture("result")));
    const auto [ax, ay] = j.Screen(kAwardConfirm.x, kAwardConfirm.y);  // the award window's green confirm button
    const bool awardShown = Green(result, ax, ay);
    if (awardShown) j.Click(kAwardConfirm.x, kAwardConfirm.y);  // the award window's confirm button
    Within(5, [] { return false; });
    Shot after;
    ASSERT_TRUE((after = j.Picture("next-tier")));
    j.Stop();
    auto opened = OpenSqliteStore(j.storePath());
    ASSERT_TRUE(opened) << opened.Describe();
    auto& store = *opened;
    EXPECT_TRUE(store->HasKey("LuckySpinEndTime"));  // the free spin's cool-down runs
    EXPECT_EQ(store->GetInt("LevelOfAward", 0), 1);   // the video spin is next
    // What was paid is one of the free wheel's prizes, or nothing for an empty segment.
    const SpinStoreContent content = SpinStoreContentFromAssets();
    ASSERT_EQ(content.spin.tiers.size(), 3u);
    const std::map<int, std::string> keyOf{{1, "Coins"},
                                           {2, "Stars"},
                                           {3, "PreGameBooster1"},
                                           {4, "PreGameBooster2"},
                                           {5, "PreGameBooster3"},
                                           {6, "InGameBoosterCount1"},
                                           {7, "InGameBoosterCount2"},
                                           {8, "InGameBoosterCount3"},
                                           {9, "InGameBoosterCount4"},
                                           {10, "InGameBoosterCount5"}};
    std::map<std::string, int> gained;
    for (const auto& [type, key] : keyOf) {
        const int before = key == "Coins" ? 100 : 0;
        if (store->GetInt(key, 0) != before) gained[key] = store->GetInt(key, 0) - before;
    }
    bool matches = false;
    for (const auto& prize : content.spin.tiers[0].rewards) {
        if (prize.type == 0 && gained.empty()) matches = true;
        if (prize.type != 0 && gained.size() == 1 && gained.count(keyOf.at(prize.type)) &&
            gained[keyOf.at(prize.type)] == prize.count)
            matches = true;
    }
    EXPECT_TRUE(matches) << "credited " << gained.size() << " kinds, not one prize of the free wheel";
    EXPECT_EQ(awardShown, !gained.empty()) << "the award window shows exactly when a prize was paid";
}
