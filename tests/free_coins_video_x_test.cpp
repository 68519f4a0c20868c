// The free-coins video in the real program under an X server of its own (Xvfb),
// played with real pointer events (xdotool): a video closed before its end pays
// nothing and says so; one watched to the end pays 150 coins as its award window
// closes and starts the button's cool-down. Screenshots of each step are kept in the
// test's folder and checked here. Skipped where Xvfb, xdotool or xwd are missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

namespace fs = std::filesystem;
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
    int n = 0, all = 0;
    for (int dy = -ry; dy <= ry; ++dy)
        for (int dx = -rx; dx <= rx; ++dx) {
            const int px = std::clamp(x + dx, 0, s.width - 1), py = std::clamp(y + dy, 0, s.height - 1);
            const uint32_t c = s.At(px, py);
            n += test(int(c >> 16), int((c >> 8) & 255), int(c & 255));
            ++all;
        }
    return double(n) / all;
}
bool Near(int r, int g, int b, int R, int G, int B) { return std::abs(r - R) + std::abs(g - G) + std::abs(b - B) < 40; }

class Screen {
public:
    Screen(std::string display, int wx, int wy, int ww, int wh)
        : display_(std::move(display)), wx_(wx), wy_(wy), ww_(ww), wh_(wh) {}
    std::pair<int, int> At(RefPoint p) const {
        const float s = std::min(ww_ / 1080.f, wh_ / 1920.f);
        const float ox = (ww_ - 1080 * s) / 2, oy = (wh_ - 1920 * s) / 2;
        return {wx_ + int(ox + (540 + p.x) * s), wy_ + int(oy + (960 - p.y) * s)};
    }
    float Scale() const { return std::min(ww_ / 1080.f, wh_ / 1920.f); }
    void Click(RefPoint p) const {
        const auto [x, y] = At(p);
        std::system(("DISPLAY=" + display_ + " xdotool mousemove --sync " + std::to_string(x) + " " +
                     std::to_string(y) + " mousedown 1 mouseup 1 >/dev/null 2>&1")
                        .c_str());
    }

private:
    std::string display_;
    int wx_, wy_, ww_, wh_;
};

}  // namespace

TEST(FreeCoinsVideoUnderX, AVideoClosedEarlyPaysNothingAndOneWatchedToTheEndPays150Coins) {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("xwd")) GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
    const fs::path dir = fs::temp_directory_path() / ("tavorin-free-coins-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const std::string db = (dir / "data" / "player.db").string();
    {
        auto opened = OpenSqliteStore(db);
        ASSERT_TRUE(opened) << opened.Describe();
        auto& store = *opened;
        store->SetInt("FinalLevel", 12);  // the free-coins button shows from level 10
        store->SetInt("Coins", 100);
        store->SetInt("IsNextAdivery", 0);  // Tapsell serves first
        store->Save();
    }

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    Child xvfb({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "600x1000x24", "-nolisten", "tcp"},
               {});
    close(pipeFds[1]);
    std::string number;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
    const std::string display = ":" + number;

    Child game({TAVORIN_BINARY, "--data-dir", (dir / "data").string(), "play"},
               {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}, {"SDL_RENDER_DRIVER", "software"}});
    std::string geometry;
    ASSERT_TRUE(Within(30, [&] {
        geometry = Output("DISPLAY=" + display +
                          " xdotool search --onlyvisible --name '^Tavorin$' getwindowgeometry --shell 2>/dev/null");
        return geometry.find("WIDTH=") != std::string::npos;
    })) << "the game's window did not come up";
    std::map<std::string, int> g;
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);)
        if (auto eq = line.find('='); eq != std::string::npos && line.substr(0, eq) != "WINDOW" &&
                                      line.substr(0, eq) != "SCREEN")
            g[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    const Screen screen(display, g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]);
    const int r = std::max(3, int(40 * screen.Scale()));

    auto lapis = [](int R, int, int B) { return R < 70 && B > 80 && B > R + 40; };
    // The page (its lapis top bar, where the start-up scene has its sky) with the blue disc of the button.
    auto blueButton = [&](const Shot& s) {
        const auto [x, y] = screen.At(kFreeCoinsButton);
        const auto [tx, ty] = screen.At(kTopBar);
        return Share(s, tx, ty, r, 1, lapis) > 0.8 &&
               Share(s, x, y, r, r, [](int R, int, int B) { return B > 120 && B > R + 40; }) > 0.3;
    };
    auto videoShown = [&](const Shot& s) {
        const auto [x, y] = screen.At(kVideoCard);
        return Share(s, x, y, r, r, [](int R, int G, int B) { return Near(R, G, B, 41, 51, 82); }) > 0.6;
    };
    auto greenAt = [&](const Shot& s, RefPoint p) {
        const auto [x, y] = screen.At(p);
        return Share(s, x, y, 2 * r, r / 3, [](int R, int G, int B) { return G > 140 && R < 130 && B < 130; }) > 0.5;
    };
    auto redAt = [&](const Shot& s, RefPoint p) {
        const auto [x, y] = screen.At(p);
        return Share(s, x, y, 2 * r, r / 3, [](int R, int G, int B) { return R > 150 && G < 110 && B < 110; }) > 0.5;
    };

    Shot page, video, incomplete, after, watching, award, coolDown;
    ASSERT_TRUE(Within(30, [&] { return TakeShot(display, dir / "1-page.xwd", page) && blueButton(page); }))
        << "no free-coins button on the page";
    Within(2, [] { return false; });  // the network's first answer

    // A video closed before its end.
    screen.Click(kFreeCoinsButton);
    ASSERT_TRUE(Within(5, [&] { return TakeShot(display, dir / "2-video.xwd", video) && videoShown(video); }))
        << "no video came";
    Within(1, [] { return false; });
    screen.Click(kVideoClose);
    ASSERT_TRUE(Within(5, [&] {
        return TakeShot(display, dir / "3-not-complete.xwd", incomplete) && !videoShown(incomplete) &&
               redAt(incomplete, kMessageClose) && greenAt(incomplete, kMessageRetry);
    })) << "no \"watch to the end\" message after closing the video early";
    screen.Click(kMessageClose);
    ASSERT_TRUE(Within(5, [&] { return TakeShot(display, dir / "4-after.xwd", after) && !redAt(after, kMessageClose); }));

    // A video watched to the end.
    Within(1.5, [] { return false; });  // the answer to the request the last tap made
    screen.Click(kFreeCoinsButton);
    ASSERT_TRUE(Within(5, [&] { return TakeShot(display, dir / "5-watching.xwd", watching) && videoShown(watching); }))
        << "no second video came";
    ASSERT_TRUE(Within(12, [&] {
        return TakeShot(display, dir / "6-award.xwd", award) && !videoShown(award) && greenAt(award, kAwardConfirm);
    })) << "no award after the video's end";
    screen.Click(kAwardConfirm);
    Within(1.5, [] { return false; });
    ASSERT_TRUE(TakeShot(display, dir / "7-cool-down.xwd", coolDown));
    {
        // The cool-down on its lapis plate under the button, with light words on it.
        const auto [x, y] = screen.At(kCoolDownPlate);
        EXPECT_GT(Share(coolDown, x, y, r, 2, lapis), 0.3) << "no cool-down plate under the button";
        EXPECT_GT(Share(coolDown, x, y, r, 5, [](int R, int G, int B) { return R > 180 && G > 180 && B > 160; }), 0.02)
            << "no count-down on the plate";
        EXPECT_EQ(Share(page, x, y, r, 2, lapis), 0) << "a plate under the button before any video";
    }
    game.Stop();
    xvfb.Stop();

    auto opened = OpenSqliteStore(db);
    ASSERT_TRUE(opened) << opened.Describe();
    auto& store = *opened;
    EXPECT_EQ(store->GetInt("Coins", 0), 250);  // 150 for the watched video, nothing for the other
    EXPECT_TRUE(store->HasKey("FreeCoinsAdvEndTime"));
    EXPECT_EQ(store->GetInt("IsNextAdivery", -1), 1);  // the paid view handed the next one to Adivery
    // The screenshots stay where it failed, or when asked for (TAVORIN_KEEP_SHOTS=1).
    if (!::testing::Test::HasFailure() && !std::getenv("TAVORIN_KEEP_SHOTS")) fs::remove_all(dir);
}
