// The tutorials of the real main page: the level-start window's own event (level 15's
// pre-game booster, pointed at over its button) and the page's events, each feature
// pointed at once, the first time the page opens at its level.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/store.h"
#include "presentation/persian_digits.h"
#include "progress/main_page_settings.h"
#include "scenes/scenes.h"
#include "temp_dir.h"
#include "tutorials/main_page_events.h"

using namespace tav;

namespace {

bool Showing(Runtime& rt, const std::string& path) {
    GameObject* o = rt.Find(path);
    return o && o->activeInHierarchy();
}

struct TutorialsPage {
    HeadlessRuntime rt;
    explicit TutorialsPage(int finalLevel, int booster1 = 0, std::unique_ptr<PlayerStore> store = nullptr)
        : rt(std::move(store)) {
        rt.store().SetInt("FinalLevel", finalLevel);
        rt.store().SetInt("NextCutsceneNumber", 2);  // the story's opening cutscenes seen: none is due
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
        TutorialsPage page(c.level, c.owned);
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
            if (c.level == 15) {
                EXPECT_FALSE(rt.store().HasKey("EventForMainBasedOnLevel15"));
            }

            rt.Tap(*rt.Find("Canvas/Intro Window/Panel/Close"));
            ASSERT_TRUE(rt.RunUntil([&] { return !Showing(rt, "Canvas/Intro Window"); }, 3));
            rt.store().SetInt("PreGameBooster1", 1);  // one played: the next opening gives three again
        }
    }
}

// ---- The page's events -------------------------------------------------------------------

// Whether a point of the interface (reference pixels) lies under one of the event's
// dark bands.
bool Dimmed(GameObject& event, Vec2 p) {
    GameObject* bands = event.Find("Black Page/Bands");
    if (!bands) return false;
    for (const auto& band : bands->children()) {
        const Image* image = band->GetComponent<Image>();
        if (!band->activeInHierarchy() || !image) continue;
        const Vec3 c = band->position();
        if (std::abs(p.x - c.x) <= image->size.x / 2 && std::abs(p.y - c.y) <= image->size.y / 2) return true;
    }
    return false;
}

Vec2 PositionOf(Runtime& rt, const std::string& path) {
    const Vec3 p = rt.Find(path)->position();
    return {p.x, p.y};
}

// Each feature that comes with a level is pointed at the first time the page opens at
// that level: all but its button dimmed, the box saying what it is for, the hand on it.
// The player's press on the button takes the event away and does what the button does;
// the page opened again, after a restart of the game, shows nothing. Levels without a
// feature of their own show no event and store nothing.
TEST(MainPageTutorials, EachFeatureIsPointedAtOnceTheFirstTimeThePageOpensAtItsLevel) {
    struct Case {
        int level;
        const char* button;  // "" for none
    } cases[] = {{6, "Generals/Features/Nivaro"},
                 {10, "Generals/Features/Adv"},
                 {16, "Generals/Features/Lucky Spin"},
                 {7, ""},
                 {15, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        TempDir dir;
        const std::string db = dir.File("player.db");
        const std::string key = "EventForMainBasedOnLevel" + std::to_string(c.level);
        const std::string eventPath = "Canvas/Tutorials/" + std::to_string(c.level);
        {
            TutorialsPage page(c.level, 0, std::move(*OpenSqliteStore(db)));
            HeadlessRuntime& rt = page.rt;
            rt.RunFor(2.5);
            if (!*c.button) {
                EXPECT_FALSE(rt.store().HasKey(key));
                EXPECT_EQ(rt.Find(eventPath), nullptr);
                for (const auto& other : rt.Find("Canvas/Tutorials")->children())
                    EXPECT_FALSE(other->activeSelf()) << "level " << other->name << "'s event shows";
                continue;
            }
            GameObject* event = rt.Find(eventPath);
            ASSERT_NE(event, nullptr);
            ASSERT_TRUE(event->activeInHierarchy());
            EXPECT_TRUE(event->GetComponent<EventForMainPage>()->showing());
            EXPECT_EQ(rt.store().GetInt(key, 0), 1);

            const std::string button = std::string("Canvas/") + c.button;
            ASSERT_TRUE(Showing(rt, button));
            const Vec2 b = PositionOf(rt, button);
            EXPECT_FALSE(Dimmed(*event, b)) << "the button is dimmed";
            for (const char* other : {"Canvas/Generals/Play", "Canvas/Generals/Settings", "Canvas/Generals/Profile",
                                      "Canvas/Generals/Tasks"})
                EXPECT_TRUE(Dimmed(*event, PositionOf(rt, other))) << other << " is not dimmed";
            const Text* words = event->Find("Dialoug Box/Text")->GetComponent<Text>();
            EXPECT_TRUE(event->Find("Dialoug Box")->activeInHierarchy());
            EXPECT_FALSE(words->text.empty());
            const Vec3 box = event->Find("Dialoug Box")->position();
            EXPECT_GT(std::abs(box.y - b.y), 200) << "the box covers the button";
            EXPECT_GT(box.y, -960 + 150) << "the box leaves the screen";
            GameObject* cursor = event->Find("Cursor");
            EXPECT_TRUE(cursor->activeInHierarchy());
            EXPECT_NEAR(cursor->position().x, b.x, 1);
            EXPECT_NEAR(cursor->position().y, b.y, 1);

            // The button does what it does (the gift, taken, goes from the page).
            const Ref<Button> press(rt.Find(button)->GetComponent<Button>());
            const int clicksBefore = press->clicks;
            // The hand lies over the button: pressed, it presses the button (level 10's
            // case presses the hand).
            rt.Tap(c.level == 10 ? *event->Find("Cursor/Hand") : *rt.Find(button));
            EXPECT_TRUE(!press || press->clicks == clicksBefore + 1);
            EXPECT_EQ(!press, c.level == 6);
            rt.RunFor(1.0);
            EXPECT_EQ(rt.Find(eventPath), nullptr) << "the event stays after its button was pressed";
            if (c.level == 16) {
                EXPECT_TRUE(Showing(rt, "Canvas/Shop/Lucky Spin")) << "the wheel did not open";
            }
        }
        TutorialsPage again(c.level, 0, std::move(*OpenSqliteStore(db)));
        again.rt.RunFor(2.5);
        GameObject* event = again.rt.Find(eventPath);
        EXPECT_TRUE(event == nullptr || !event->activeInHierarchy()) << "shown again after a restart";
    }
}

// The event waits while its button is not on the page (the start window opened at once
// hides the page's interface) and shows once the page is back; a press on the button
// before the event shows ends it unseen.
TEST(MainPageTutorials, TheEventWaitsForItsButtonAndAPressBeforeItShowsEndsIt) {
    {
        TutorialsPage page(16);
        HeadlessRuntime& rt = page.rt;
        page.OpenStartWindow();
        rt.RunFor(2.5);
        GameObject* event = rt.Find("Canvas/Tutorials/16");
        ASSERT_NE(event, nullptr);
        EXPECT_FALSE(event->GetComponent<EventForMainPage>()->showing()) << "shown over the start window";
        rt.Tap(*rt.Find("Canvas/Intro Window/Panel/Close"));
        ASSERT_TRUE(rt.RunUntil([&] { return event->GetComponent<EventForMainPage>()->showing(); }, 4));
        EXPECT_TRUE(Showing(rt, "Canvas/Generals/Features/Lucky Spin"));
    }
    {
        TutorialsPage page(16);
        HeadlessRuntime& rt = page.rt;
        rt.Tap(*rt.Find("Canvas/Generals/Features/Lucky Spin"));
        rt.RunFor(2.5);
        EXPECT_TRUE(Showing(rt, "Canvas/Shop/Lucky Spin")) << "the wheel did not open";
        EXPECT_EQ(rt.Find("Canvas/Tutorials/16"), nullptr);
        EXPECT_EQ(rt.store().GetInt("EventForMainBasedOnLevel16", 0), 1);
    }
}
