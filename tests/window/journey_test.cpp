// The player's journey through the real program: its own X server (Xvfb), the
// program started on a fresh data directory, real pointer presses from xdotool,
// pictures of the window taken from the X server, and the store read at each
// step. Skipped where Xvfb, xdotool or ImageMagick's import are missing.
//
// Set TAVORIN_KEEP_SHOTS=1 to keep the pictures.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/store.h"
#include "x_session.h"

using namespace tav;
using namespace x_session;

namespace {

// From the main page into a level and out through its exit window, which costs a life;
// false when a step did not come.
bool LeaveALevel(Session& j, const std::string& name) {
    j.Click(60, -720);
    if (!j.WaitForShot(name + "-start-window", StartWindowShown, 5)) return false;
    Pause(1);
    j.Click(0, -370);
    if (!j.WaitForShot(name + "-level", [](const Shot& img) { return !MainPageShown(img); }, 10)) return false;
    Pause(3);
    j.Click(-440, -870);  // the level's settings button opens its exit window
    Pause(1);
    j.Picture(name + "-exit-window");
    j.Click(0, -370);  // leave
    return j.WaitForShot(name + "-main-page", MainPageShown, 15);
}

// A store as the player's own: `values` set before the game starts.
void SetStore(Session& j, std::initializer_list<std::pair<const char*, int>> values) {
    auto opened = OpenSqliteStore(j.storePath());
    ASSERT_TRUE(opened) << opened.Describe();
    for (const auto& [key, value] : values) (*opened)->SetInt(key, value);
    (*opened)->Save();
}

}  // namespace

TEST(Journey, FromAFreshStartThroughALevelWonAndTwoLevelsLeft) {
    if (const std::string tool = MissingXTool(); !tool.empty()) GTEST_SKIP() << tool << " is missing";
    Session j("journey", {.screen = "1280x1100x24", .playArgs = {"--autoplay", "4"}, .softwareRenderer = true});
    // One booster to choose in the start window, as the store tool would set it; the
    // story's cutscenes have a journey of their own.
    // Coins for more moves, should the automatic player run out of them.
    SetStore(j, {{"PreGameBooster1", 1}, {"NextCutsceneNumber", 2}, {"Coins", 1000}});
    ASSERT_TRUE(j.StartX()) << "Xvfb did not start";
    ASSERT_TRUE(j.StartGame()) << "the game's window did not appear";

    // 1. The start-up scene leads to the main page; the launch is recorded.
    ASSERT_TRUE(j.WaitForShot("main-page", MainPageShown, 20)) << "no main page";
    EXPECT_EQ(j.Stored("NumberOfEnteries", 0), 1);
    EXPECT_FALSE(j.StoredText("ID").empty());
    EXPECT_EQ(j.Stored("FinalLevel", 1), 1);

    // 2. Music off and on in the settings window.
    j.Click(-440, -860);
    ASSERT_TRUE(j.WaitForShot("settings-window", MessageFamilyWindowShown, 5));
    Pause(1);  // the window's opening clip ends before its buttons are pressed
    j.Click(160, 80);
    EXPECT_TRUE(j.WaitForStored("Music", 1, 0, 5));
    // The switch's picture follows within a frame or two; a loaded machine's frames come late.
    EXPECT_TRUE(j.WaitForShot("music-off", [](const Shot& s) { return !Near(At(s, 100, 80), {31, 181, 176}, 50); }, 5))
        << "the music switch still shows on";
    j.Click(160, 80);
    EXPECT_TRUE(j.WaitForStored("Music", 0, 1, 5));
    j.Click(380, 330);  // the window's close button
    ASSERT_TRUE(j.WaitForShot("settings-closed", MainPageShown, 5));

    // 3. The start window with a booster chosen; the level, won by the automatic player;
    // its confirm button brings the main page back.
    j.Click(60, -720);
    ASSERT_TRUE(j.WaitForShot("start-window", StartWindowShown, 5)) << "no start window";
    Pause(1);
    j.Click(200, -190);  // the first booster
    EXPECT_TRUE(j.WaitForStored("UsePreGameBooster1", 0, 1, 5));
    j.Picture("booster-chosen");
    j.Click(0, -370);
    ASSERT_TRUE(j.WaitForShot("level", [](const Shot& img) { return !MainPageShown(img); }, 10));
    int coins = 0;
    ASSERT_TRUE(WinTheLevel(j, 2, "level-won", &coins)) << "the level was not won";
    ASSERT_TRUE(j.WaitForShot("back-on-main-page", MainPageShown, 15));
    EXPECT_GT(j.Stored("Coins", 0), coins);
    EXPECT_EQ(j.Stored("Stars", 0), 1);  // the renovation journey starts from this star
    EXPECT_EQ(j.Stored("currentLives", 5), 5);

    // 4. A level left through the exit window costs a life, and a second one another.
    ASSERT_TRUE(LeaveALevel(j, "left-once"));
    EXPECT_TRUE(j.WaitForStored("currentLives", 5, 4, 5));
    // The count-down to the next life runs: its period started.
    EXPECT_FALSE(j.StoredText("FirstNeedTimeForLive").empty());
    EXPECT_EQ(j.Stored("FinalLevel", 1), 2);
    ASSERT_TRUE(LeaveALevel(j, "left-twice"));
    EXPECT_TRUE(j.WaitForStored("currentLives", 5, 3, 5));
}

// The journey's end, from the store it leaves after the lives but one are spent: the
// last life lost, the refill window, and the back key's exit window that quits.
TEST(Journey, TheLastLifeLostOpensTheRefillWindowAndTheBackKeyQuits) {
    if (const std::string tool = MissingXTool(); !tool.empty()) GTEST_SKIP() << tool << " is missing";
    Session j("journey-end", {.screen = "1280x1100x24", .playArgs = {"--autoplay", "4"}, .softwareRenderer = true});
    SetStore(j, {{"FinalLevel", 2}, {"currentLives", 1}, {"NextCutsceneNumber", 2}});
    ASSERT_TRUE(j.StartX()) << "Xvfb did not start";
    ASSERT_TRUE(j.StartGame()) << "the game's window did not appear";
    ASSERT_TRUE(j.WaitForShot("main-page", MainPageShown, 20)) << "no main page";
    EXPECT_EQ(j.Stored("currentLives", 5), 1);

    // 5. With no lives left the play button opens the refill window.
    ASSERT_TRUE(LeaveALevel(j, "left-to-0"));
    EXPECT_TRUE(j.WaitForStored("currentLives", 5, 0, 5));
    j.Click(60, -720);
    ASSERT_TRUE(j.WaitForShot("refill-window", MessageFamilyWindowShown, 5));
    EXPECT_EQ(j.Stored("currentLives", 5), 0);
    Pause(1);

    // 6. The back key, twice, and the exit window's quit button end the game.
    j.Click(380, 330);  // close the refill window
    Pause(1);
    j.Key("Escape");
    ASSERT_TRUE(j.WaitForShot("exit-window", MessageFamilyWindowShown, 5));
    Pause(1);
    j.Click(-190, -300);
    EXPECT_EQ(j.game().Wait(10), std::optional<int>(0)) << "the game did not quit";
}
