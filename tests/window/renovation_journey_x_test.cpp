// The renovation in the real program, as a player goes through it: the six stars of
// the due task (the sixth paid by the level just won; a won level's star has its own
// journey) buy the task, the old sofa goes and the style window offers the new ones on
// the real sofa, two tried and the free one chosen; then the sofa held opens the window
// again, two versions tried and cancelled, and held once more the locked one is bought
// with paper money. Pressed with xdotool under an X server of its own; the window's
// pictures are checked at every step, each waited for as a loaded machine draws late.
#include <gtest/gtest.h>

#include <functional>

#include "x_session.h"

using namespace x_session;

namespace {

// Where things are in the reference layout with the garden camera where the page
// opens (world (0, 2), 120 reference pixels a world unit); the sofa's task's
// cutscene brings the view to the sofa and leaves it there, centred on it.
struct RefPoint {
    float x, y;
};
constexpr RefPoint kSofaOnPage{300, -432}, kSofaCentred{0, 0};
RefPoint sofa = kSofaOnPage;
constexpr float kVersionX[] = {330, 30, -270}, kVersionY = -690;
constexpr float kConfirmX = -170, kCancelX = 170, kBarButtonsY = -890;

bool Turquoise(Rgb c) { return c.g > c.r + 60 && c.b > c.r + 40; }
bool Coral(Rgb c) { return c.r > 190 && c.r > c.g + 60 && c.r > c.b + 60; }
bool Lapis(Rgb c) { return c.b > c.r + 50 && c.b > c.g + 40; }
bool Faded(Rgb c) { return std::abs(c.r - c.g) < 40 && std::abs(c.g - c.b) < 40 && c.r > 60 && c.r < 200; }
bool Cream(Rgb c) { return c.r > 215 && c.g > 200 && c.b > 150; }

Rgb Sofa(const Shot& img) { return At(img, sofa.x, sofa.y + 40); }
// The task window: its turquoise title ribbon.
bool TaskWindowShown(const Shot& img) { return Turquoise(At(img, 0, 650)); }
// The style window: its cream bar at the bottom, the page's play button gone.
bool StyleWindowShown(const Shot& img) { return Cream(At(img, 470, -930)) && Cream(At(img, -470, -930)); }

// Waits for the sofa in the picture to be what `looks` says.
bool SofaShows(Session& j, const std::string& name, bool (*looks)(Rgb)) {
    return j.WaitForShot(name, [looks](const Shot& img) { return looks(Sofa(img)); }, 5);
}

// The cutscene's dialogue lines, tapped through as they come (the dialogue window
// takes a tap anywhere; this one is clear of the style window's buttons), until `done`.
bool TapThroughDialogues(Session& j, const std::function<bool()>& done, double seconds) {
    return Patiently(seconds, [&] {
        if (done()) return true;  // one picture a tap: each costs the loaded machine time
        j.Click(0, 300);
        Pause(0.6);
        return false;
    });
}

}  // namespace

TEST(RenovationJourneyUnderX, TheTasksStarsBuyItTheSofaIsChosenTriedCancelledAndBought) {
    if (const std::string tool = MissingXTool(); !tool.empty()) GTEST_SKIP() << tool << " is missing";
    Session j("renovation-journey", {.screen = "1280x1100x24", .playArgs = {"--autoplay", "4"}, .softwareRenderer = true});
    // The story so far: the sofa task due and its six stars, as the first level won
    // leaves them (Journey.FromAFreshStart... wins it and sees its star paid).
    for (const auto& [key, value] : {std::pair{"FinalLevel", 2}, {"Stars", 6}, {"TaskNumber", 8},
                                     {"NextCutsceneNumber", 10}, {"PaperMoney", 300}})
        ASSERT_TRUE(j.SetStored(key, value)) << key;
    ASSERT_TRUE(j.StartX()) << "Xvfb did not start";
    ASSERT_TRUE(j.StartGame()) << "the game's window did not appear";
    ASSERT_TRUE(j.WaitForShot("main-page", MainPageShown, 20)) << "no main page";
    EXPECT_TRUE(Faded(Sofa(j.Picture("old-sofa")))) << "the old sofa is not in the living room";

    EXPECT_EQ(j.Stored("Stars", 0), 6);

    // 1. The task window sells the due task for the six stars.
    j.Click(-420, 470);
    ASSERT_TRUE(j.WaitForShot("task-window", TaskWindowShown, 5)) << "no task window";
    Pause(1);
    j.Click(-10, 165);
    EXPECT_TRUE(j.WaitForStored("Stars", 0, 0, 5));

    // 2. The task's cutscene: the family talks (tapped through), the old sofa goes and
    // the style window asks for the new one: the classic one on the sofa's place.
    sofa = kSofaCentred;
    ASSERT_TRUE(TapThroughDialogues(j, [&] { return StyleWindowShown(j.Picture("cutscene")); }, 60)) << "no style window";
    EXPECT_EQ(j.Stored("OldSofa-StateNumber", 0), 1);
    j.Picture("style-window");
    Pause(1);  // the window's opening clip ends before its buttons are pressed
    EXPECT_TRUE(SofaShows(j, "classic-previewed", Turquoise));
    j.Click(kVersionX[1], kVersionY);
    EXPECT_TRUE(SofaShows(j, "modern-previewed", Coral)) << "the modern sofa is not tried on";
    j.Click(kVersionX[0], kVersionY);
    EXPECT_TRUE(SofaShows(j, "classic-again", Turquoise));
    j.Click(kConfirmX, kBarButtonsY);
    EXPECT_TRUE(j.WaitForStored("SofaClassic-StateNumber", -1, 1, 5));
    EXPECT_TRUE(TapThroughDialogues(j, [&] { return j.Stored("TaskNumber", 0) == 9; }, 30)) << "the cutscene did not end";
    ASSERT_TRUE(j.WaitForShot("classic-chosen", MainPageShown, 10));
    EXPECT_EQ(j.Stored("PaperMoney", 0), 300);  // the classic sofa is free
}

// The chosen sofa held, from the store the task's cutscene leaves (the classic sofa in
// place of the old one): its styles tried and cancelled, then the locked one bought.
TEST(RenovationJourneyUnderX, TheChosenSofaHeldIsTriedCancelledAndTheLockedOneBought) {
    if (const std::string tool = MissingXTool(); !tool.empty()) GTEST_SKIP() << tool << " is missing";
    Session j("renovation-held", {.screen = "1280x1100x24", .playArgs = {"--autoplay", "4"}, .softwareRenderer = true});
    for (const auto& [key, value] :
         {std::pair{"FinalLevel", 2}, {"Stars", 0}, {"TaskNumber", 9}, {"NextCutsceneNumber", 11},
          {"PaperMoney", 300}, {"OldSofa-StateNumber", 1}, {"SofaClassic-StateNumber", 1}})
        ASSERT_TRUE(j.SetStored(key, value)) << key;
    ASSERT_TRUE(j.StartX()) << "Xvfb did not start";
    ASSERT_TRUE(j.StartGame()) << "the game's window did not appear";
    ASSERT_TRUE(j.WaitForShot("main-page", MainPageShown, 20)) << "no main page";
    sofa = kSofaOnPage;
    EXPECT_TRUE(SofaShows(j, "classic-in-place", Turquoise)) << "the classic sofa is not in the living room";

    // 3. Held, the sofa opens its styles again: two tried, then cancelled.
    j.Hold(sofa.x, sofa.y, 1.8);
    ASSERT_TRUE(j.WaitForShot("held-open", StyleWindowShown, 5)) << "holding the sofa did not open its styles";
    Pause(1);  // the opening clip
    j.Click(kVersionX[1], kVersionY);
    EXPECT_TRUE(SofaShows(j, "held-modern", Coral));
    j.Click(kVersionX[2], kVersionY);
    EXPECT_TRUE(SofaShows(j, "held-royal", Lapis));
    j.Click(kCancelX, kBarButtonsY);
    ASSERT_TRUE(j.WaitForShot("cancelled", MainPageShown, 5));
    EXPECT_TRUE(SofaShows(j, "classic-back", Turquoise));
    EXPECT_EQ(j.Stored("SofaClassic-StateNumber", -1), 1);
    EXPECT_EQ(j.Stored("SofaModern-StateNumber", -1), -1);

    // 4. Held once more: the modern sofa, locked, bought with 250 of the 300 paper money.
    j.Hold(sofa.x, sofa.y, 1.8);
    ASSERT_TRUE(j.WaitForShot("held-again", StyleWindowShown, 5));
    Pause(1);  // the opening clip
    j.Click(kVersionX[1], kVersionY);
    EXPECT_TRUE(SofaShows(j, "modern-price", Coral));
    j.Click(kConfirmX, kBarButtonsY);
    EXPECT_TRUE(j.WaitForStored("PaperMoney", 0, 50, 5));
    EXPECT_EQ(j.Stored("SofaModern-IsBought", 0), 1);
    ASSERT_TRUE(j.WaitForShot("modern-bought", MainPageShown, 5));
    EXPECT_TRUE(SofaShows(j, "modern-in-place", Coral));
}
