// Every shipped cutscene played on the real main page as a player goes through the
// story: the opening cutscene on a fresh start, the second once level 1 is won, then
// every task bought in the task window one after the other, each cutscene's lines
// tapped through and its style window answered by tapping a version and confirming.
// At each end: the lines came in the order the script shows them, the counters moved
// on once, the task's stars were taken once, the house changed as the task says, the
// cutscene's set-up script left its objects as it says, the chosen version is applied
// (paid for once when it is locked) and the page is back to normal use.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "page_story.h"
#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/store.h"
#include "presentation/pan_zoom.h"
#include "progress/main_page_settings.h"
#include "renovation/house.h"
#include "renovation/renovation_object.h"
#include "renovation/select_type_of_object.h"
#include "renovation/task_manager.h"
#include "scenes/scenes.h"
#include "story/story_content.h"
#include "temp_dir.h"

using namespace tav;

namespace {

using Seed = std::vector<std::pair<const char*, int>>;

// The level the story has reached when its tasks are bought here: every version
// whose level is at most this can be chosen.
constexpr int kFinalLevel = 40;

struct StoryPage {
    HeadlessRuntime rt;
    PageStory story{rt};
    std::vector<std::string> lines;  // the lines tapped, in order
    int choices = 0;

    explicit StoryPage(const Seed& seed, std::unique_ptr<PlayerStore> store = nullptr) : rt(std::move(store)) {
        EXPECT_TRUE(OpenMainPage(rt, seed));
    }
    bool Shown(const std::string& path) {
        GameObject* o = rt.Find(path);
        return o && o->activeInHierarchy();
    }
    GameObject* Object(const std::string& name) { return rt.Find("House")->FindDeep(name); }
    ObjectManager* Renovation(const std::string& name) {
        GameObject* o = Object(name);
        return o ? o->GetComponent<ObjectManager>() : nullptr;
    }
    int Stored(const std::string& key, int absent = -1) { return rt.store().GetInt(key, absent); }
    int Playing() { return story.sequencer() ? story.sequencer()->currentCutscene() : -2; }

    // Taps the lines as they wait and, when the cutscene asks for a style, taps the
    // version `version(place)` and confirms it; until the running cutscene ends.
    bool PlayToEnd(const std::function<int(const ObjectsManager&)>& version = {}) {
        CutsceneManagerNew* s = story.sequencer();
        if (!s) return false;
        const int ended = s->endedCount;
        Ref<CutsceneManagerNew> ref(*s);
        const double until = rt.time().time + 180;
        while (rt.time().time < until) {
            if (!ref || ref->endedCount > ended) return true;
            if (story.LineWaits()) {
                lines.push_back(story.dialogue()->dialoguesTextInUI->text);
                rt.Tap(*story.dialogue()->dialoguesInUI);
            }
            if (ref->selectObjectInTimeline && ref->PD && ref->PD->paused() && Shown("Canvas/Select Type Of Object")) {
                Choose(version);
                continue;
            }
            rt.RunFor(0.1);
        }
        return false;
    }

    // Taps lines until `count` of them have been shown (the last one not tapped).
    bool PlayUntilLines(int count) {
        const double until = rt.time().time + 60;
        while (rt.time().time < until) {
            if (story.LineWaits()) {
                if (int(lines.size()) + 1 >= count) return true;
                lines.push_back(story.dialogue()->dialoguesTextInUI->text);
                rt.Tap(*story.dialogue()->dialoguesInUI);
            }
            rt.RunFor(0.1);
        }
        return false;
    }

    void Choose(const std::function<int(const ObjectsManager&)>& version) {
        ++choices;
        GameObject* window = rt.Find("Canvas/Select Type Of Object");
        auto* style = window->GetComponent<SelectTypeOfObject>();
        ASSERT_TRUE(style && style->objectsManager);
        // A style chosen inside a cutscene cannot be cancelled.
        EXPECT_FALSE(Shown("Canvas/Select Type Of Object/Cancel"));
        rt.RunFor(0.5);  // the buttons come in
        const int v = version ? version(*style->objectsManager) : 0;
        const auto buttons = style->Buttons();
        ASSERT_LT(size_t(v), buttons.size());
        rt.Tap(*buttons[size_t(v)]);
        EXPECT_EQ(style->selectedObjectNumber, v);
        rt.Tap(*rt.Find("Canvas/Select Type Of Object/Confirm"));
        rt.RunFor(0.1);
    }

    // Pays the due task from the task window's first slot with exactly its stars.
    void PayTask(int task) {
        rt.store().SetInt("Stars", TaskContent::Shipped().tasks[size_t(task)].star);
        rt.Tap(*rt.Find("Canvas/Generals/Tasks"));
        rt.RunFor(0.5);
        ASSERT_TRUE(Shown("Canvas/Tasks Window"));
        rt.Tap(*rt.Find("Canvas/Tasks Window/Panel/Task 1/Button"));
    }
    // Buys it and waits for its cutscene.
    void BuyTask(int task) {
        PayTask(task);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(rt.RunUntil([&] { return Playing() == task + 2; }, 5)) << "task " << task << " played no cutscene";
    }
};

// The lines a cutscene shows, in the order its script shows its dialogues.
std::vector<std::string> ScriptedLines(const StoryContent::Cutscene& cs) {
    std::vector<const TimelineMarker*> markers;
    for (const auto& m : cs.timeline.markers) markers.push_back(&m);
    std::stable_sort(markers.begin(), markers.end(), [](auto* a, auto* b) { return a->time < b->time; });
    std::vector<std::string> out;
    for (const auto* m : markers)
        if (m->target.empty() && m->operation == "ShowDialogue" && m->intArg >= 0 && m->intArg < int(cs.dialogues.size()))
            for (const auto& line : cs.dialogues[size_t(m->intArg)]) out.push_back(line.text);
    return out;
}

// The version tapped in a cutscene's style window: the first after the free one that
// the story's level opens (a locked one is paid for).
int VersionToChoose(const HouseContent::Place& place) {
    for (size_t v = 1; v < place.versions.size(); ++v)
        if (place.versions[v].level <= kFinalLevel) return int(v);
    return 0;
}

const HouseContent::Place* PlaceNamed(const std::string& name) {
    for (const auto& p : HouseContent::Shipped().places)
        if (p.name == name) return &p;
    return nullptr;
}

// What a renovation object shows after it was told to enter `state`: a state that
// leads on by itself ends in the next one.
int EndState(const ObjectManager& o, int state) {
    const bool leadsOn = state >= 0 && state < int(o.states.size()) && o.states[size_t(state)].goNextState;
    return leadsOn ? state + 1 : state;
}

// The page back in normal use after a cutscene.
void ExpectPageBack(StoryPage& p) {
    p.rt.RunFor(1);  // the windows' closing
    EXPECT_TRUE(p.Shown("Canvas/Generals"));
    EXPECT_FALSE(p.Shown("Story Canvas/Dialogue Window"));
    EXPECT_FALSE(p.Shown("Story Canvas/New Day")) << "the new-day title stays over the page";
    EXPECT_FALSE(p.Shown("Canvas/Select Type Of Object"));
    EXPECT_TRUE(p.rt.Find("Main Camera")->GetComponent<PanZoom>()->enabled());
    EXPECT_FALSE(p.story.sequencer()->selectObjectInTimeline);
    for (const char* who : {"Man", "Woman", "Girl", "Father Friend"}) {
        GameObject* c = p.rt.Find(std::string("House/Story/Characters/") + who);
        if (!c || !c->activeInHierarchy()) continue;
        auto* anim = c->GetComponent<Animator>();
        for (const char* flag : {"Walking1", "Running", "WalkingWithSuitcase"})
            EXPECT_FALSE(anim && anim->GetBool(flag)) << who << " is still " << flag;
    }
}

TEST(StoryJourneyCutscenes, TheOpeningCutsceneShowsItsLinesInOrderAndTakesANewPlayerToLevelOne) {
    StoryPage p({});
    ASSERT_EQ(p.Playing(), 0);
    const auto& cs = StoryContent::Shipped().cutscenes[0];
    ASSERT_TRUE(p.PlayToEnd());
    EXPECT_EQ(p.lines, ScriptedLines(cs));
    EXPECT_EQ(p.Stored("NextCutsceneNumber"), 1);
    EXPECT_EQ(p.Stored("TaskNumber"), -1);
    EXPECT_EQ(p.Stored("CutsceneInProgress"), -1);
    EXPECT_TRUE(p.rt.RunUntil([&] { return p.rt.sceneName() == "Match3"; }, 5));
}

TEST(StoryJourneyCutscenes, TheSecondCutsceneAfterLevelOneLeavesThePageWaitingForLevelTwo) {
    StoryPage p({{"NextCutsceneNumber", 1}, {"FinalLevel", 2}});
    ASSERT_EQ(p.Playing(), 1);
    const auto& cs = StoryContent::Shipped().cutscenes[1];
    ASSERT_TRUE(p.PlayToEnd());
    EXPECT_EQ(p.lines, ScriptedLines(cs));
    EXPECT_EQ(p.Stored("NextCutsceneNumber"), 2);
    EXPECT_EQ(p.Stored("TaskNumber"), -1);
    // Its set-up broke the table, and the script mended it.
    ObjectManager* table = p.Renovation("BreakedTableue");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->StoredStateNumber(), 1);
    ExpectPageBack(p);
    EXPECT_EQ(p.rt.sceneName(), "MainPage");
    // Level 2 is still to play: no hints, no task to buy.
    EXPECT_FALSE(p.Shown("Canvas/Generals/Help1"));
    EXPECT_FALSE(p.Shown("Canvas/Generals/Help2"));
    EXPECT_FALSE(p.rt.Find("Canvas/Generals/Tasks")->GetComponent<Button>()->interactable);
}

TEST(StoryJourneyCutscenes, EveryTaskBoughtInTurnPlaysItsCutsceneToTheEndAndChangesTheHouseAsTheTaskSays) {
    const StoryContent& story = StoryContent::Shipped();
    const TaskContent& tasks = TaskContent::Shipped();
    ASSERT_GE(story.cutscenes.size(), 3u);
    constexpr int kPaperMoney = 5000;
    StoryPage p({{"NextCutsceneNumber", 2}, {"FinalLevel", kFinalLevel}, {"TaskNumber", 0}, {"PaperMoney", kPaperMoney}});
    ASSERT_EQ(p.Playing(), -1);
    int paperMoney = kPaperMoney;
    const int taskCount = std::min(int(story.cutscenes.size()) - 2, int(tasks.tasks.size()));
    for (int task = 0; task < taskCount; ++task) {
        const int n = task + 2;
        const auto& cs = story.cutscenes[size_t(n)];
        SCOPED_TRACE(testing::Message() << "task " << task << ", " << cs.name);
        p.BuyTask(task);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(p.Shown("Canvas/Generals"));
        EXPECT_EQ(p.Stored("Stars"), 0);
        EXPECT_EQ(p.Stored("CutsceneInProgress"), n);
        EXPECT_EQ(p.Shown("Story Canvas/New Day"), cs.newDay);
        p.lines.clear();
        p.choices = 0;
        const HouseContent::Place* place = cs.objectsManager.empty() ? nullptr : PlaceNamed(cs.objectsManager);
        const int version = place ? VersionToChoose(*place) : 0;
        ASSERT_TRUE(p.PlayToEnd([&](const ObjectsManager&) { return version; })) << "the cutscene did not end";
        if (HasFatalFailure()) return;

        // Its lines in order, and the counters moved on once.
        EXPECT_EQ(p.lines, ScriptedLines(cs));
        EXPECT_EQ(p.Stored("NextCutsceneNumber"), n + 1);
        EXPECT_EQ(p.Stored("TaskNumber"), task + 1);
        EXPECT_EQ(p.Stored("CutsceneInProgress"), -1);
        EXPECT_EQ(p.Stored("Stars"), 0);

        // The house as the task says, and as the script left its focused objects.
        for (const auto& change : tasks.changes[size_t(task)]) {
            ObjectManager* o = p.Renovation(change.object);
            ASSERT_NE(o, nullptr) << change.object;
            EXPECT_EQ(o->StoredStateNumber(), EndState(*o, change.state)) << change.object;
            EXPECT_EQ(o->CurrentStateNumber, o->StoredStateNumber()) << change.object;
        }
        // The set-up script's objects.
        if (!cs.scriptBefore.empty() && story.scripts.count(cs.scriptBefore)) {
            const auto& script = story.scripts.at(cs.scriptBefore);
            for (const auto& name : script.on) {
                GameObject* o = p.Object(name);
                EXPECT_TRUE(o && o->activeSelf()) << cs.scriptBefore << " left " << name << " off";
            }
            for (const auto& name : script.off) {
                GameObject* o = p.Object(name);
                EXPECT_TRUE(o && !o->activeSelf()) << cs.scriptBefore << " left " << name << " on";
            }
        }
        // The style chosen is applied, the others are not, and a locked one is paid once.
        EXPECT_EQ(p.choices, place ? 1 : 0);
        if (place) {
            const auto& chosen = place->versions[size_t(version)];
            for (size_t v = 0; v < place->versions.size(); ++v) {
                GameObject* o = p.Object(place->versions[v].object);
                ASSERT_NE(o, nullptr) << place->versions[v].object;
                EXPECT_EQ(p.Stored(place->versions[v].object + "-StateNumber") >= 0, v == size_t(version))
                    << place->versions[v].object;
                EXPECT_EQ(o->activeInHierarchy(), v == size_t(version)) << place->versions[v].object;
            }
            if (chosen.locked) {
                paperMoney -= chosen.price;
                EXPECT_EQ(p.Stored(chosen.object + "-IsBought"), 1);
            }
            EXPECT_EQ(p.Stored("PaperMoney"), paperMoney);
        }
        ExpectPageBack(p);
        EXPECT_TRUE(p.rt.Find("Canvas/Generals/Tasks")->GetComponent<Button>()->interactable);
    }
    EXPECT_EQ(p.rt.sceneName(), "MainPage");
}

// The stars are taken as the task is bought, and its cutscene comes once the task
// window has closed: a game stopped in between plays the bought task's cutscene on
// its next start, instead of offering the task again for the stars already spent.
TEST(StoryJourneyCutscenes, AGameStoppedWhileTheTaskWindowClosesPlaysTheBoughtTasksCutsceneOnItsNextStart) {
    TempDir dir;
    const std::string path = dir.File("player.db");
    {
        auto store = OpenSqliteStore(path);
        ASSERT_TRUE(store) << store.Describe();
        StoryPage p({{"NextCutsceneNumber", 4}, {"FinalLevel", 10}, {"TaskNumber", 2}}, std::move(*store));
        p.PayTask(2);
        ASSERT_FALSE(HasFatalFailure());
        p.rt.RunFor(0.3);  // the window is still closing
        ASSERT_EQ(p.Playing(), -1);
        EXPECT_EQ(p.Stored("Stars"), 0);
        p.rt.store().Save();
        // The program stops here.
    }
    auto store = OpenSqliteStore(path);
    ASSERT_TRUE(store) << store.Describe();
    StoryPage p({}, std::move(*store));
    EXPECT_EQ(p.Playing(), 4);
    EXPECT_FALSE(p.Shown("Canvas/Generals"));
    ASSERT_TRUE(p.PlayToEnd());
    EXPECT_EQ(p.Stored("TaskNumber"), 3);
    EXPECT_EQ(p.Stored("NextCutsceneNumber"), 5);
    EXPECT_EQ(p.Stored("Stars"), 0);
    EXPECT_EQ(p.Renovation("DryFountain")->StoredStateNumber(), 1);
}

// The two opening cutscenes cut short by a restart: the stored story has not moved
// on, so the next start plays the same cutscene again from its beginning, once.
TEST(StoryJourneyCutscenes, AnOpeningCutsceneCutShortByARestartPlaysAgainFromItsBeginning) {
    struct Case {
        Seed seed;
        int cutscene;
    } cases[] = {
        {{}, 0},
        {{{"NextCutsceneNumber", 1}, {"FinalLevel", 2}, {"Stars", 1}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cutscene " << c.cutscene);
        TempDir dir;
        const std::string path = dir.File("player.db");
        {
            auto store = OpenSqliteStore(path);
            ASSERT_TRUE(store) << store.Describe();
            StoryPage p(c.seed, std::move(*store));
            ASSERT_EQ(p.Playing(), c.cutscene);
            // Into its second dialogue, then the program stops.
            ASSERT_TRUE(p.PlayUntilLines(int(StoryContent::Shipped().cutscenes[size_t(c.cutscene)].dialogues[0].size()) + 1));
            p.rt.store().Save();
        }
        auto store = OpenSqliteStore(path);
        ASSERT_TRUE(store) << store.Describe();
        StoryPage p({}, std::move(*store));
        EXPECT_EQ(p.Playing(), c.cutscene);
        ASSERT_TRUE(p.PlayToEnd());
        EXPECT_EQ(p.lines, ScriptedLines(StoryContent::Shipped().cutscenes[size_t(c.cutscene)]));
        EXPECT_EQ(p.Stored("NextCutsceneNumber"), c.cutscene + 1);
        EXPECT_EQ(p.Stored("TaskNumber"), -1);
        EXPECT_EQ(p.Stored("Stars"), c.cutscene == 1 ? 1 : -1);
    }
}

}  // namespace
