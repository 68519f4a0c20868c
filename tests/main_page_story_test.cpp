// The story on the real main page: a new player's first start plays the opening
// cutscene, whose end takes the player to level 1; a bought task plays its own
// cutscene, which changes the house and moves the story on; a cutscene cut short by
// a restart plays again, and its stars are not asked for twice.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "page_story.h"
#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/store.h"
#include "presentation/pan_zoom.h"
#include "progress/main_page_settings.h"
#include "renovation/house.h"
#include "renovation/renovation_object.h"
#include "scenes/scenes.h"
#include "story/character_behavior_manager.h"
#include "story/story_content.h"
#include "temp_dir.h"

using namespace tav;

namespace {

using Seed = std::vector<std::pair<const char*, int>>;

struct StoryPage {
    HeadlessRuntime rt;
    PageStory story{rt};
    explicit StoryPage(const Seed& seed, std::unique_ptr<PlayerStore> store = nullptr)
        : rt(std::move(store)) {
        EXPECT_TRUE(OpenMainPage(rt, seed));
    }
    bool Shown(const std::string& path) {
        GameObject* o = rt.Find(path);
        return o && o->activeInHierarchy();
    }
    int Stored(const char* key) { return rt.store().GetInt(key, -1); }
    int Playing() { return story.sequencer() ? story.sequencer()->currentCutscene() : -2; }
    bool PanZoomOn() { return rt.Find("Main Camera")->GetComponent<PanZoom>()->enabled(); }
    bool TaskButtonUsable() { return rt.Find("Canvas/Generals/Tasks")->GetComponent<Button>()->interactable; }
    ObjectManager* Renovation(const std::string& name) {
        GameObject* o = rt.Find("House")->FindDeep(name);
        return o ? o->GetComponent<ObjectManager>() : nullptr;
    }
    // Buys the due task from the task window's first slot.
    void BuyTask() {
        rt.Tap(*rt.Find("Canvas/Generals/Tasks"));
        rt.RunFor(0.5);
        ASSERT_TRUE(Shown("Canvas/Tasks Window"));
        rt.Tap(*rt.Find("Canvas/Tasks Window/Panel/Task 1/Button"));
        ASSERT_TRUE(rt.RunUntil([&] { return Playing() >= 2; }, 3));
    }
};

TEST(MainPageStory, AFreshStorePlaysTheOpeningCutsceneAndItsEndLoadsTheFirstLevel) {
    StoryPage p({});
    EXPECT_EQ(p.Playing(), 0);
    EXPECT_FALSE(p.Shown("Canvas/Generals"));
    EXPECT_FALSE(p.TaskButtonUsable());
    EXPECT_FALSE(p.PanZoomOn());
    // The family comes into the garden, drawn over the rooms and the walls of the house.
    std::vector<SpriteRenderer*> parts;
    for (const char* who : {"Man", "Woman", "Girl"}) {
        GameObject* c = p.rt.Find(std::string("House/Story/Characters/") + who);
        ASSERT_NE(c, nullptr) << who;
        EXPECT_TRUE(c->activeInHierarchy()) << who;
        parts.clear();
        c->GetComponentsInChildren(parts);
        ASSERT_FALSE(parts.empty()) << who;
        for (auto* s : parts) EXPECT_GT(s->sortingOrder, -55) << who << " is drawn under the house's walls";
    }
    EXPECT_FALSE(p.Shown("House/Story/Characters/Father Friend"));
    // The dialogue window comes over the page, under the curtain.
    ASSERT_TRUE(p.rt.RunUntil([&] { return p.story.LineWaits(); }, 20));
    EXPECT_TRUE(p.Shown("Story Canvas/Dialogue Window"));
    ASSERT_TRUE(p.story.PlayToEnd());
    EXPECT_EQ(p.Stored("NextCutsceneNumber"), 1);
    EXPECT_EQ(p.Stored("TaskNumber"), -1);  // no task yet
    EXPECT_TRUE(p.rt.RunUntil([&] { return p.rt.sceneName() == "Match3"; }, 5));
}

TEST(MainPageStory, TheStoredStoryDecidesWhatThePagePlays) {
    struct Case {
        int next, finalLevel;  // -1: missing
        int plays;             // -1: none
        bool hints;
    } cases[] = {
        {-1, 5, 0, false},  // progress from before the story: it starts at its beginning
        {1, 2, 1, false},   // level 1 won
        {1, 3, -1, false},  // level 2 won without cutscene 1: nothing
        {2, 2, -1, false},  // level 2 still to play
        {2, 3, -1, true},   // level 2 won: the hints at the task button
        {6, 20, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "next " << c.next << ", level " << c.finalLevel);
        Seed seed{{"FinalLevel", c.finalLevel}};
        if (c.next >= 0) seed.push_back({"NextCutsceneNumber", c.next});
        auto p = std::make_unique<StoryPage>(seed);
        EXPECT_EQ(p->Playing(), c.plays);
        EXPECT_EQ(p->Shown("Canvas/Generals"), c.plays < 0);
        EXPECT_EQ(p->Shown("Canvas/Generals/Help1"), c.hints);
        EXPECT_EQ(p->Shown("Canvas/Generals/Help2"), c.hints);
        if (c.hints) {
            // The task button takes the hints away.
            p->rt.Tap(*p->rt.Find("Canvas/Generals/Tasks"));
            p->rt.Step();
            EXPECT_FALSE(p->Shown("Canvas/Generals/Help1"));
            EXPECT_FALSE(p->Shown("Canvas/Generals/Help2"));
        }
    }
}

TEST(MainPageStory, ABoughtTaskPlaysItsOwnCutsceneWhichChangesTheHouseAndMovesTheStoryOn) {
    StoryPage p({{"FinalLevel", 10}, {"Stars", 20}, {"TaskNumber", 1}, {"NextCutsceneNumber", 3}});
    ASSERT_EQ(p.Playing(), -1);
    p.BuyTask();
    EXPECT_EQ(p.Playing(), 3);  // task 1 -> cutscene 3
    EXPECT_FALSE(p.Shown("Canvas/Generals"));
    EXPECT_FALSE(p.PanZoomOn());
    ASSERT_TRUE(p.story.PlayToEnd());
    EXPECT_EQ(p.Stored("TaskNumber"), 2);
    EXPECT_EQ(p.Stored("NextCutsceneNumber"), 4);
    EXPECT_EQ(p.Stored("CutsceneInProgress"), -1);
    const auto& cs = StoryContent::Shipped().cutscenes[3];
    ASSERT_FALSE(cs.objectFocusedFirst.empty());
    for (const auto& name : cs.objectFocusedFirst) {
        ObjectManager* o = p.Renovation(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_GT(o->StoredStateNumber(), 0) << name << " did not change";
    }
    p.rt.RunFor(1);  // the windows' closing
    EXPECT_TRUE(p.Shown("Canvas/Generals"));
    EXPECT_TRUE(p.PanZoomOn());
    EXPECT_EQ(p.rt.sceneName(), "MainPage");
}

// Whether the renderer draws `a` after (over) `b`: by drawing order, then the farther first.
bool DrawnOver(const SpriteRenderer& a, const SpriteRenderer& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.gameObject().position().z < b.gameObject().position().z;
}

TEST(MainPageStory, ACharacterIsDrawnBehindTheFurnitureFromBehindItAndOverItFromInFront) {
    StoryPage p({{"FinalLevel", 3}, {"NextCutsceneNumber", 2}});
    GameObject& man = *p.rt.Find("House/Story/Characters/Man");
    auto& behaviour = *man.GetComponent<CharacterBehaviorManager>();
    behaviour.Active(true);
    std::vector<SpriteRenderer*> parts;
    man.GetComponentsInChildren(parts);
    ASSERT_GT(parts.size(), 4u);
    const struct {
        int point;
        const char* furniture;
        bool over;
        const char* where;
    } cases[] = {
        {5, "OldSofa", false, "Living Room Sofa: behind the sofa"},
        {2, "OldSofa", true, "Front Steps: before the sofa's left arm"},
        {5, "OldSofa", false, "back behind it"},
        {10, "Car", true, "Car: before it in the garden"},
        {11, "OldBench", false, "Garden Bench: behind the bench"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const SpriteRenderer* piece = p.rt.Find("House")->FindDeep(c.furniture)->GetComponentInChildren<SpriteRenderer>();
        ASSERT_NE(piece, nullptr);
        behaviour.SetPosition(c.point);
        p.rt.Step();
        int over = 0;
        for (const SpriteRenderer* s : parts) over += DrawnOver(*s, *piece);
        EXPECT_EQ(over, c.over ? int(parts.size()) : 0) << "parts drawn over the " << c.furniture;
    }
}

TEST(MainPageStory, TheOpeningCutsceneZoomsInForItsTalkAndOutAgainAtItsEnd) {
    StoryPage p({});
    const Ref<Camera> camera(*p.rt.Find("Main Camera")->GetComponent<Camera>());
    const float wide = camera->orthographicSize;
    const StoryContent::CameraZoom& zoom = StoryContent::Shipped().cameraZoom;
    ASSERT_EQ(p.Playing(), 0);
    DialogueManager& dialogue = *p.story.dialogue();
    ASSERT_TRUE(p.rt.RunUntil([&] { return dialogue.gameObject().activeSelf(); }, 10));
    p.rt.RunFor(zoom.seconds + 0.1);
    EXPECT_FLOAT_EQ(camera->orthographicSize, zoom.zoomIn) << "close on the family while they talk";
    ASSERT_TRUE(p.story.PlayToEnd());
    p.rt.RunFor(zoom.seconds + 0.1);  // the curtain is still closing over the page
    ASSERT_TRUE(camera);
    EXPECT_FLOAT_EQ(camera->orthographicSize, zoom.zoomOut);
    EXPECT_FLOAT_EQ(zoom.zoomOut, wide) << "back to the page's own view";
}

TEST(MainPageStory, ARestartInTheMiddleOfATasksCutscenePlaysItAgainOnce) {
    TempDir dir;
    const std::string path = dir.File("player.db");
    int stars = 0;
    {
        auto store = OpenSqliteStore(path);
        ASSERT_TRUE(store) << store.Describe();
        StoryPage p({{"FinalLevel", 10}, {"Stars", 20}, {"TaskNumber", 1}, {"NextCutsceneNumber", 3}}, std::move(*store));
        p.BuyTask();
        stars = p.Stored("Stars");
        EXPECT_LT(stars, 20);
        ASSERT_TRUE(p.rt.RunUntil([&] { return p.story.LineWaits(); }, 20));  // in its first dialogue
        p.rt.store().Save();
        // The program stops here.
    }
    auto store = OpenSqliteStore(path);
    ASSERT_TRUE(store) << store.Describe();
    StoryPage p({}, std::move(*store));
    EXPECT_EQ(p.Playing(), 3);
    EXPECT_FALSE(p.Shown("Canvas/Generals"));
    EXPECT_EQ(p.Stored("Stars"), stars);
    ASSERT_TRUE(p.story.PlayToEnd());
    EXPECT_EQ(p.Stored("TaskNumber"), 2);
    EXPECT_EQ(p.Stored("NextCutsceneNumber"), 4);
    EXPECT_EQ(p.Stored("Stars"), stars);
}

}  // namespace
