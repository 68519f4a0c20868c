// The real program under an X server of its own (Xvfb), played with real pointer
// events (xdotool): from the main page into the lucky spin, a spin started and
// stopped, and what the wheel paid found in the player's store. Screenshots of the
// page, of the turning wheel and of the result are kept in the test's folder and
// checked here. Skipped where Xvfb, xdotool or xwd are missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/store.h"
#include "x_session.h"
#include "progress/spin_store_content.h"

namespace fs = std::filesystem;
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

}  // namespace

TEST(SpinJourneyUnderX, FromTheMainPageToThePrizeInTheStore) {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("xwd")) GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
    const fs::path dir = fs::temp_directory_path() / ("tavorin-spin-journey-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const std::string db = (dir / "data" / "player.db").string();
    {
        auto opened = OpenSqliteStore(db);
        ASSERT_TRUE(opened) << opened.Describe();
        auto& store = *opened;
        store->SetInt("FinalLevel", 16);
        store->SetInt("Coins", 100);
        store->Save();
    }

    // An X server of our own: it writes the display number it took.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    Child xvfb({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "600x1000x24", "-nolisten", "tcp"},
               {}, -1);
    close(pipeFds[1]);
    std::string number;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
    const std::string display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);

    Child game({TAVORIN_BINARY, "--data-dir", (dir / "data").string(), "play"},
               {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}});
    std::string geometry;
    ASSERT_TRUE(Within(20, [&] {
        geometry = Output("xdotool search --onlyvisible --name '^Tavorin$' getwindowgeometry --shell 2>/dev/null");
        return geometry.find("WIDTH=") != std::string::npos;
    })) << "the game's window did not come up";
    std::map<std::string, int> g;
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);)
        if (auto eq = line.find('='); eq != std::string::npos && line.substr(0, eq) != "WINDOW" &&
                                      line.substr(0, eq) != "SCREEN")
            g[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    Journey j(display, g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]);

    const auto [cx, cy] = j.Screen(kWheelCentre.x, kWheelCentre.y);  // the wheel's centre
    Shot page, open, turning1, turning2, result;
    // The page, with the wheel's button (gold and coloured) at its place.
    RefPoint button{};
    ASSERT_TRUE(Within(15, [&] {
        if (!TakeShot(display, dir / "1-page.xwd", page)) return false;
        for (const RefPoint& b : kSpinButtons) {
            const auto [bx, by] = j.Screen(b.x, b.y);
            if (Colourful(page, bx, by)) {
                button = b;
                return true;
            }
        }
        return false;
    })) << "no wheel button on the page";

    j.Click(button.x, button.y);
    ASSERT_TRUE(Within(5, [&] { return TakeShot(display, dir / "2-wheel.xwd", open) && Colourful(open, cx, cy); }))
        << "the wheel's window did not open";

    j.Click(kWindowSpinButton.x, kWindowSpinButton.y);  // spin
    const int r = int(300 * std::min(g["WIDTH"] / 1080.f, g["HEIGHT"] / 1920.f));
    ASSERT_TRUE(Within(5, [&] {
        return TakeShot(display, dir / "3-turning.xwd", turning1) &&
               Differing(open, turning1, cx - r, cy - r, cx + r, cy + r) > r * r / 2;
    })) << "the wheel does not turn";
    Within(2.5, [] { return false; });  // let it reach full speed
    ASSERT_TRUE(TakeShot(display, dir / "4-turning.xwd", turning2));
    EXPECT_GT(Differing(turning1, turning2, cx - r, cy - r, cx + r, cy + r), r * r / 2);

    j.Click(kWindowSpinButton.x, kWindowSpinButton.y);  // stop
    // It runs on for about 3.5 s and then stands: two shots 0.3 s apart agree.
    Shot previous = turning2, rest;
    ASSERT_TRUE(Within(12, [&] {
        Within(0.3, [] { return false; });
        if (!TakeShot(display, dir / "5-at-rest.xwd", rest)) return false;
        const bool still = Differing(previous, rest, cx - r / 3, cy - r, cx + r / 3, cy - r / 2) == 0;
        previous = rest;
        return still;
    })) << "the wheel never stopped";
    // The award window comes over the wheel at once; nothing won saddens the companion
    // for 4.3 s before the next tier shows.
    Within(1.0, [] { return false; });
    ASSERT_TRUE(TakeShot(display, dir / "6-result.xwd", result));
    const auto [ax, ay] = j.Screen(kAwardConfirm.x, kAwardConfirm.y);  // the award window's green confirm button
    const bool awardShown = Green(result, ax, ay);
    if (awardShown) j.Click(kAwardConfirm.x, kAwardConfirm.y);  // the award window's confirm button
    Within(5, [] { return false; });
    Shot after;
    ASSERT_TRUE(TakeShot(display, dir / "7-next-tier.xwd", after));
    game.Stop();
    xvfb.Stop();
    auto opened = OpenSqliteStore(db);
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
    // The pictures stay for a look: dir.
    std::printf("screenshots in %s\n", dir.string().c_str());
}
