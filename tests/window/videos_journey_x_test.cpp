// The rewarded videos of the level and of the task window in the real program, under
// an X server of the test's own, pressed with real pointer events: the out-of-moves
// video closed early says so over the level and, watched to the end, gives the moves
// on offer; the win window's video doubles the coins; the task window's video pays
// 100 coins and hides its button; without a network the level says "No Internet",
// its again button asks again and its close button closes. The local ad network of
// the desktop build serves the videos, with short videos from a test copy of its
// settings, and the levels come from a test copy of the level table. Skipped where
// Xvfb, xdotool or xwd are missing.
#ifdef TAVORIN_HAVE_SDL
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "x_session.h"

using namespace x_session;

namespace {

// Reference pixels (1080 x 1920, origin at the centre, y up).
struct Point {
    float x, y;
};
constexpr Point kPagePlay{0, -720}, kStartPlay{0, -370};
constexpr Point kOutOfMovesLeave{235, -395}, kOutOfMovesBuy{-125, -395};
constexpr Point kOutOfMovesRibbon{-235, 290};  // the title's ribbon, left of its words
constexpr Point kMovesOffer{0, -165};  // "more moves for a video" over the moves plate
constexpr Point kWinConfirm{0, -445}, kWinVideo{0, -700};
constexpr Point kWinVideoBadge{205, -693}, kWinVideoBadgeRing{225, -650};  // the play badge at its right
constexpr Point kAboveTheTotal{-170, -165};  // between the moves plate and the total's
constexpr Point kVideoClose{350, 510}, kVideoCard{-300, -500};
constexpr Point kMessageClose{-190, -300}, kMessageAgain{190, -300}, kMessageOneButton{0, -300};
constexpr Point kTasksButton{-420, 470}, kTasksVideo{0, -600};

// A copy of the game's assets with its own level table and local ad network; the rest
// are links to the game's own.
class TestAssets {
public:
    // `line` rewrites the fields of a level's line (level number first); `network`
    // replaces values of the local network's settings.
    TestAssets(const fs::path& root, const std::function<void(std::vector<std::string>&)>& line,
               const nlohmann::json& network)
        : root_(root) {
        const fs::path game = fs::path(TAVORIN_SOURCE_DIR) / "assets";
        fs::create_directories(root_ / "data");
        for (const auto& e : fs::directory_iterator(game))
            if (e.path().filename() != "data" && e.path().filename() != "levels.csv")
                fs::create_symlink(e.path(), root_ / e.path().filename());
        for (const auto& e : fs::directory_iterator(game / "data"))
            if (e.path().filename() != "ads.json") fs::create_symlink(e.path(), root_ / "data" / e.path().filename());
        std::ifstream levels(game / "levels.csv");
        std::ofstream out(root_ / "levels.csv");
        for (std::string text; std::getline(levels, text);) {
            std::vector<std::string> fields;
            std::stringstream split(text);
            for (std::string f; std::getline(split, f, ',');) fields.push_back(f);
            if (fields.size() > 4 && !fields[0].empty() && std::isdigit(static_cast<unsigned char>(fields[0][0])))
                line(fields);
            for (size_t i = 0; i < fields.size(); ++i) out << (i ? "," : "") << fields[i];
            out << "\n";
        }
        std::ifstream adsIn(game / "data" / "ads.json");
        nlohmann::json ads = nlohmann::json::parse(adsIn);
        ads["localNetwork"].update(network);
        std::ofstream(root_ / "data" / "ads.json") << ads.dump(1);
    }
    std::string path() const { return root_.string(); }

private:
    fs::path root_;
};

// Every level: `moves` moves for one goal of `goal` pieces.
std::function<void(std::vector<std::string>&)> Levels(int moves, int goal) {
    return [moves, goal](std::vector<std::string>& f) {
        f[1] = std::to_string(moves);
        f[2] = "False";
        f[4] = std::to_string(goal);
    };
}

// Short videos that come at once.
nlohmann::json QuickVideos(bool connected) {
    return {{"connected", connected}, {"fillRate", 1.0}, {"fillDelay", 0.2}, {"videoSeconds", 4},
            {"requestFailureRate", 0.0}, {"showFailureRate", 0.0}};
}

// The share of a box of about `r` screen pixels around a reference point whose colour passes `test`.
double Share(const Shot& s, Point p, int rx, int ry, const std::function<bool(Rgb)>& test) {
    const auto [cx, cy] = s.frame.Screen(p.x, p.y);
    int n = 0, all = 0;
    for (int dy = -ry; dy <= ry; ++dy)
        for (int dx = -rx; dx <= rx; ++dx) {
            const int x = cx + dx, y = cy + dy;
            if (x < 0 || y < 0 || x >= s.width || y >= s.height) continue;
            const uint32_t c = s.At(x, y);
            n += test({int(c >> 16), int((c >> 8) & 255), int(c & 255)});
            ++all;
        }
    return all ? double(n) / all : 0;
}
bool GreenAt(const Shot& s, Point p, int rx = 30) { return Share(s, p, rx, 4, Greenish) > 0.5; }
bool RedAt(const Shot& s, Point p, int rx = 30) { return Share(s, p, rx, 4, Reddish) > 0.5; }
// The dark brown of the words on the window's plates.
bool Ink(Rgb c) { return c.r < 130 && c.g < 100 && c.b < 70 && c.r > c.b + 30; }

bool VideoShown(const Shot& s) {
    return Share(s, kVideoCard, 20, 20, [](Rgb c) { return Near(c, {41, 51, 82}, 30); }) > 0.6;
}
// The level's windows with no video over them.
bool OutOfMovesUncovered(const Shot& s) {
    return !VideoShown(s) && RedAt(s, kOutOfMovesRibbon, 8) && GreenAt(s, kOutOfMovesBuy);
}
bool WinWindowUncovered(const Shot& s) { return !VideoShown(s) && GreenAt(s, {150, -445}) && GreenAt(s, {-150, -445}); }
// The message window's two buttons: again and close.
bool AgainAndCloseShown(const Shot& s) {
    return !VideoShown(s) && RedAt(s, kMessageClose) && GreenAt(s, kMessageAgain);
}

// The game with the test's level table and ad network settings, its store set.
struct VideoSession {
    TempDir assetsDir;
    TestAssets assets;
    Session x;
    VideoSession(const std::string& name, const std::function<void(std::vector<std::string>&)>& levels,
                 const nlohmann::json& network, int finalLevel)
        : assets(assetsDir.path(), levels, network), x(name, Options()) {
        x.SetGameEnvironment("TAVORIN_ASSETS", assets.path());
        EXPECT_TRUE(x.SetStored("FinalLevel", finalLevel));
        EXPECT_TRUE(x.SetStored("IsNextAdivery", 0));  // the first video is Tapsell's
        EXPECT_TRUE(x.SetStored("NextCutsceneNumber", 2));  // the story's opening cutscenes seen: none is due
    }
    static SessionOptions Options() {
        SessionOptions o;
        o.playArgs = {"--autoplay", "4"};  // the automatic player plays, the windows are the player's
        return o;
    }
    // From the main page into the level.
    bool PlayTheLevel(const std::string& name) {
        if (!x.WaitForShot(name + "page", MainPageShown, 90)) return false;  // a loaded machine starts slowly
        x.Click(kPagePlay.x, kPagePlay.y);
        if (!x.WaitForShot(name + "start-window", StartWindowShown, 5)) return false;
        Pause(1);  // the window's opening clip
        x.Click(kStartPlay.x, kStartPlay.y);
        return true;
    }
    void Click(Point p) { x.Click(p.x, p.y); }
};

}  // namespace

TEST(VideosUnderX, TheOutOfMovesVideoCutShortSaysSoAndWatchedGivesTheMoves) {
    if (const std::string missing = MissingXTool(); !missing.empty()) GTEST_SKIP() << missing << " is missing";
    // One move for 99 pieces: the automatic player runs out of moves at once.
    VideoSession v("videos-out-of-moves", Levels(1, 99), QuickVideos(true), 12);
    Session& x = v.x;
    ASSERT_TRUE(x.Start()) << "the game's window did not come up";
    ASSERT_TRUE(v.PlayTheLevel(""));
    ASSERT_TRUE(x.WaitForShot("out-of-moves", OutOfMovesUncovered, 60)) << "the level did not run out of moves";
    EXPECT_EQ(x.Stored("PlayedTimes", 0), 1);
    Pause(1);

    // The first leave press offers moves for a video.
    v.Click(kOutOfMovesLeave);
    Pause(1);
    const Shot offer = x.Picture("offer");
    EXPECT_TRUE(OutOfMovesUncovered(offer));
    // A video closed before its end: the level's own message says so, over the window.
    v.Click(kMovesOffer);
    ASSERT_TRUE(x.WaitForShot("video-closed-early", VideoShown, 3)) << "no video came";
    v.Click(kVideoClose);
    ASSERT_TRUE(x.WaitForShot("not-watched-to-the-end", AgainAndCloseShown, 5))
        << "no \"watch to the end\" message over the level";
    v.Click(kMessageClose);
    ASSERT_TRUE(x.WaitForShot("closed", OutOfMovesUncovered, 5)) << "the message did not close";
    EXPECT_EQ(x.Stored("IsNextAdivery", -1), 0);  // nothing paid: the turn stays

    // Watched to the end: the moves on offer, and the level plays on until they run out.
    Pause(1.5);  // the answer to the request the last video made
    v.Click(kMovesOffer);
    ASSERT_TRUE(x.WaitForShot("video-watched", VideoShown, 5)) << "no second video came";
    ASSERT_TRUE(x.WaitForShot("playing-on", [](const Shot& s) { return !VideoShown(s) && !OutOfMovesUncovered(s); }, 10))
        << "the level did not play on after the video";
    EXPECT_EQ(x.Stored("IsNextAdivery", -1), 1);  // the paid view hands the next one to Adivery
    EXPECT_TRUE(x.WaitForStored("PlayedTimes", 0, 2, 60)) << "the moves given were not played out";
    ASSERT_TRUE(x.WaitForShot("out-of-moves-again", OutOfMovesUncovered, 30));
    Pause(1);

    // Leaving: the offer, then the main page.
    v.Click(kOutOfMovesLeave);
    Pause(1);
    v.Click(kOutOfMovesLeave);
    ASSERT_TRUE(x.WaitForShot("page-after-the-level", MainPageShown, 20)) << "the level was not left";
}

// The task window's video, from the store the out-of-moves video leaves (Adivery's
// turn): watched to the end it pays 100 coins as its award closes, and its button goes.
TEST(VideosUnderX, TheTaskWindowsVideoPays100CoinsAndGoes) {
    if (const std::string missing = MissingXTool(); !missing.empty()) GTEST_SKIP() << missing << " is missing";
    VideoSession v("videos-task-window", Levels(1, 99), QuickVideos(true), 12);
    Session& x = v.x;
    ASSERT_TRUE(x.SetStored("TaskNumber", 5));  // a task at which the task window offers its video
    ASSERT_TRUE(x.SetStored("Coins", 0));
    ASSERT_TRUE(x.SetStored("IsNextAdivery", 1));
    ASSERT_TRUE(x.Start()) << "the game's window did not come up";
    ASSERT_TRUE(x.WaitForShot("page", MainPageShown, 90)) << "no main page";  // a loaded machine starts slowly
    Pause(1);
    v.Click(kTasksButton);
    ASSERT_TRUE(x.WaitForShot("task-window", [](const Shot& s) { return Share(s, kTasksVideo, 40, 6, Bluish) > 0.5; },
                              5))
        << "no video button in the task window";
    Pause(1);  // the window's opening clip; Adivery's placements are loaded by now
    v.Click(kTasksVideo);
    ASSERT_TRUE(x.WaitForShot("task-video", VideoShown, 5)) << "no video from the task window";
    ASSERT_TRUE(x.WaitForShot("award", [](const Shot& s) { return !VideoShown(s) && GreenAt(s, kMessageOneButton); },
                              10))
        << "no award after the task window's video";
    EXPECT_EQ(x.Stored("TaskWindowAdvCsNumber", 0), 5);
    EXPECT_EQ(x.Stored("Coins", 0), 0);  // paid as the award closes
    v.Click(kMessageOneButton);
    EXPECT_TRUE(x.WaitForStored("Coins", 0, 100, 5));
    EXPECT_TRUE(x.WaitForShot("task-window-without-its-video",
                              [](const Shot& s) { return Share(s, kTasksVideo, 40, 6, Bluish) < 0.1; }, 5))
        << "the task window's video button is still there";
}

TEST(VideosUnderX, TheWinWindowsVideoDoublesTheCoins) {
    if (const std::string missing = MissingXTool(); !missing.empty()) GTEST_SKIP() << missing << " is missing";
    // A goal of one piece: the automatic player wins with its first match.
    VideoSession v("videos-win", Levels(15, 1), QuickVideos(true), 20);
    Session& x = v.x;
    ASSERT_TRUE(x.SetStored("Coins", 0));
    ASSERT_TRUE(x.Start()) << "the game's window did not come up";
    // The window offers its video on half of the wins: levels are won until it does.
    bool offered = false;
    for (int attempt = 1; attempt <= 10 && !offered; ++attempt) {
        const std::string n = std::to_string(attempt);
        ASSERT_TRUE(v.PlayTheLevel("win-" + n + "-"));
        ASSERT_TRUE(x.WaitForShot("win-" + n, WinWindowUncovered, 60)) << "the level was not won";
        Pause(1);
        // The offer under the window: its button's red play badge on a gold disc.
        const Shot shot = x.Picture("win-" + n);
        offered = Share(shot, kWinVideoBadge, 3, 3, Reddish) > 0.6 &&
                  Share(shot, kWinVideoBadgeRing, 3, 2, [](Rgb c) { return c.r > 200 && c.g > 150 && c.r > c.b + 80; }) > 0.6;
        if (offered) break;
        v.Click(kWinConfirm);
    }
    ASSERT_TRUE(offered) << "ten wins without the video offer";
    const int coins = x.Stored("Coins", 0);
    Pause(2);  // the counters count up
    const Shot before = x.Picture("offer");
    v.Click(kWinVideo);
    ASSERT_TRUE(x.WaitForShot("video", VideoShown, 5)) << "no video from the win window";
    ASSERT_TRUE(x.WaitForShot("doubled", WinWindowUncovered, 10));
    EXPECT_TRUE(x.WaitForStored("Counter3Multiple", 0, 2, 5));
    // The sum "n × 2 = 2n" keeps to the total's plate: nothing of it spills above.
    const Shot doubled = x.Picture("doubled");
    EXPECT_LE(Share(doubled, kAboveTheTotal, 60, 8, Ink), Share(before, kAboveTheTotal, 60, 8, Ink) + 0.02)
        << "the doubled total runs off its plate";
    v.Click(kWinConfirm);
    ASSERT_TRUE(x.WaitForShot("page", MainPageShown, 20));
    EXPECT_EQ(x.Stored("Counter3Multiple", -1), -1);  // paid and gone
    EXPECT_GT(x.Stored("Coins", 0), coins);
}

TEST(VideosUnderX, WithoutANetworkTheLevelSaysNoInternetAndItsButtonsWork) {
    if (const std::string missing = MissingXTool(); !missing.empty()) GTEST_SKIP() << missing << " is missing";
    VideoSession v("videos-no-network", Levels(1, 99), QuickVideos(false), 12);
    Session& x = v.x;
    ASSERT_TRUE(x.Start()) << "the game's window did not come up";
    ASSERT_TRUE(v.PlayTheLevel(""));
    ASSERT_TRUE(x.WaitForShot("out-of-moves", OutOfMovesUncovered, 60)) << "the level did not run out of moves";
    Pause(1);
    v.Click(kOutOfMovesLeave);
    Pause(1);
    v.Click(kMovesOffer);
    ASSERT_TRUE(x.WaitForShot("no-internet", AgainAndCloseShown, 5)) << "no \"No Internet\" over the level";
        // Again: the window closes and, the network still gone, comes back and stays.
    Pause(1);
    v.Click(kMessageAgain);
    Pause(2.5);
    EXPECT_TRUE(AgainAndCloseShown(x.Picture("again"))) << "the message did not come back after again";
    // Close: the out-of-moves window with its offer is back.
    v.Click(kMessageClose);
    ASSERT_TRUE(x.WaitForShot("closed", OutOfMovesUncovered, 5)) << "the message did not close";
    EXPECT_FALSE(x.StoredValue("IsNextAdivery").value_or("x") == "1");
}

#endif  // TAVORIN_HAVE_SDL
