// The tutorials of the real main page: the level-start window's own event (level 15's
// pre-game booster, pointed at over its button).
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "presentation/persian_digits.h"
#include "progress/main_page_settings.h"
#include "scenes/scenes.h"

using namespace tav;

namespace {

bool Showing(Runtime& rt, const std::string& path) {
    GameObject* o = rt.Find(path);
    return o && o->activeInHierarchy();
}

struct Page {
    HeadlessRuntime rt;
    explicit Page(int finalLevel, int booster1 = 0) {
        rt.store().SetInt("FinalLevel", finalLevel);
        if (booster1) rt.store().SetInt("PreGameBooster1", booster1);
        MainPageSettings::ForgetShownBalances();
        RegisterGameScenes(rt);
        EXPECT_TRUE(rt.LoadSceneNow("MainPage"));
        rt.Step();
    }
    void OpenStartWindow() {
        rt.Tap(*rt.Find("Canvas/Generals/Play"));
        rt.Step();
    }
};

const std::string kBoosters = "Canvas/Intro Window/Panel/Boosters/";

}  // namespace

// On level 15 the page's start window gives three of the first pre-game booster, shows
// them on its button and, a moment later, the arrow over that button; each time it opens.
// Other levels have no such event.
TEST(MainPageTutorials, TheStartWindowOfLevelFifteenGivesTheFirstBoosterAndPointsAtIt) {
    struct Case {
        int level, owned;
        bool event;
    } cases[] = {{15, 0, true}, {15, 5, true}, {14, 0, false}, {16, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", owned " + std::to_string(c.owned));
        Page page(c.level, c.owned);
        HeadlessRuntime& rt = page.rt;
        for (int opening = 0; opening < (c.event ? 2 : 1); ++opening) {
            page.OpenStartWindow();
            ASSERT_TRUE(Showing(rt, "Canvas/Intro Window"));
            const int count = c.event ? 3 : c.owned;
            EXPECT_EQ(rt.store().GetInt("PreGameBooster1", 0), count);
            EXPECT_EQ(Showing(rt, kBoosters + "Booster 1"), count > 0);
            if (count > 0) {
                const Text* label = rt.Find(kBoosters + "Booster 1/Badge/Count")->GetComponent<Text>();
                EXPECT_EQ(label->text, PersianNumber(count));
            }
            GameObject* arrow = rt.Find(kBoosters + "Tutorial Arrow");
            ASSERT_NE(arrow, nullptr) << "the window's tutorials are not built";
            EXPECT_FALSE(arrow->activeInHierarchy()) << "the arrow waits for the buttons";
            rt.RunFor(1.0);
            EXPECT_EQ(arrow->activeInHierarchy(), c.event);
            // Over the button it points at, in the window.
            const Vec3 button = rt.Find(kBoosters + "Booster 1")->position();
            EXPECT_NEAR(arrow->position().x, button.x, 1);
            EXPECT_GT(arrow->position().y, button.y);
            // The window's event is not one of the page's shown-once events.
            EXPECT_FALSE(rt.store().HasKey("EventForMainBasedOnLevel" + std::to_string(c.level)));

            rt.Tap(*rt.Find("Canvas/Intro Window/Panel/Close"));
            ASSERT_TRUE(rt.RunUntil([&] { return !Showing(rt, "Canvas/Intro Window"); }, 3));
            rt.store().SetInt("PreGameBooster1", 1);  // one played: the next opening gives three again
        }
    }
}
