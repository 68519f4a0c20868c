// The shipped story on the shipped house: the content check over every cutscene,
// and every cutscene played headless from its start to its end.

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/services.h"
#include "renovation/house.h"
#include "renovation/objects_manager.h"
#include "story/cutscene_operations.h"
#include "story/house_binding.h"
#include "story/story_builder.h"
#include "story/story_content.h"

namespace tav {
namespace {

// Tests the story data statically and in motion. CheckStoryContent compares the shipped cutscenes
// with the facts of the shipped house, and small faulty JSON stories prove that the checker and
// the reader report what they should. ShippedWorld then builds a headless page from seeded store
// values, with a callback in place of the style window, and PlayToEnd taps through the dialogues.
// After each cutscene the last test compares the stored counters, object states, style choices and
// figure positions with what the script asks for.
TEST(ShippedStory, EveryCutsceneNamesOperationsDialoguesTargetsPointsAndObjectsThatExist) {
    const auto text = ReadTextAsset("data/cutscenes.json");
    ASSERT_TRUE(text);
    auto story = StoryContent::FromJson(*text);
    // A story can be returned and still carry problems, so having a value is not enough here.
    ASSERT_TRUE(story.problems().empty()) << story.Describe();
    std::vector<std::string> unused;
    const Problems problems = CheckStoryContent(*story, FactsOf(HouseContent::Shipped()), &unused);
    EXPECT_TRUE(problems.empty()) << problems.Describe();
    // Scripts whose objects the house lacks are collected apart from the problems, so they are
    // printed without failing the test.
    for (auto& u : unused) std::printf("script for a later chapter, objects missing: %s\n", u.c_str());
    // Cutscenes 0 and 1, and one per renovation task.
    EXPECT_GE(story->cutscenes.size(), 2u + 27u);
    for (const auto& cs : story->cutscenes) {
        SCOPED_TRACE(cs.name);
        EXPECT_FALSE(cs.dialogues.empty());
        EXPECT_GE(cs.dialogues[0].size(), 2u);
    }
}

TEST(StoryContentCheck, ReportsWhatTheHouseOrTheCutsceneLacks) {
    // Each marker goes into a cutscene that is otherwise complete, so the expected message can be
    // traced to that marker. The search is for a substring, so other problems may be reported
    // beside it.
    struct Case {
        const char* name;
        std::string marker;  // one marker added to a good cutscene
        std::string expected;
    } cases[] = {
        {"unknown operation", R"({"time": 1, "op": "ShakeCamera"})", "\"ShakeCamera\" is no operation of the sequencer"},
        {"character operation", R"({"time": 1, "target": "man", "op": "Fly", "arg": 1})", "\"Fly\" is no operation of a character"},
        {"unknown character", R"({"time": 1, "target": "dog", "op": "WalkTo", "arg": 1})", "names no character: \"dog\""},
        {"absent character", R"({"time": 1, "target": "girl", "op": "WalkTo", "arg": 1})", "\"girl\" takes no part"},
        {"dialogue index", R"({"time": 1, "op": "ShowDialogue", "arg": 3})", "there is no dialogue 3"},
        {"camera target", R"({"time": 1, "op": "JumpCamera", "arg": 2})", "there is no camera target 2"},
        {"navigation point", R"({"time": 1, "target": "man", "op": "WalkTo", "arg": 40})", "there is no navigation point 40"},
        {"object state", R"({"time": 1, "op": "DoObjectFirst", "arg": 5})", "a focused object has no state 5"},
        {"missing argument", R"({"time": 1, "op": "JumpCamera"})", "JumpCamera needs a number"},
        {"text argument", R"({"time": 1, "target": "man", "op": "SetBoolTrue", "arg": 2})", "SetBoolTrue needs a name"},
        {"no objects", R"({"time": 1, "op": "DoObjectSecond", "arg": 1})", "DoObjectSecond with no objects to change"},
        {"no place", R"({"time": 1, "op": "DoObjectsManager"})", "DoObjectsManager with no objectsManager"},
    };
    const HouseContent& house = HouseContent::Shipped();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The base cutscene sets the limits the rows overstep. It has one dialogue and two camera
        // targets, so camera index 2 is the first one out of range. Only "man" takes part, which
        // makes "girl" absent but "dog" unknown. The second focus list and objectsManager are left
        // out for the last two rows.
        const std::string json = R"({"characters": [], "cutscenes": [{"name": "CS0009", "man": {"point": 1}, "camera": ["Garden", [0, 0]],
            "objectFocusedFirst": ["GardenLeaves"], "dialogues": [[{"character": "man", "text": "سلام"}]],
            "timeline": {"markers": [)" + c.marker + R"(, {"time": 2, "op": "EndCutscene"}]}}]})";
        auto story = StoryContent::FromJson(json);
        const Problems p = CheckStoryContent(*story, FactsOf(house));
        EXPECT_NE(p.Describe().find(c.expected), std::string::npos) << p.Describe();
    }
    // Objects, scripts and rooms the house lacks.
    auto story = StoryContent::FromJson(R"({"cutscenes": [{"name": "CS0003", "camera": ["Attic"], "scriptBefore": "CS0003_Before",
        "objectFocusedFirst": ["Piano"], "timeline": {"markers": []}}], "scripts": {"CS0003_Before": {"on": ["Harp"]}}})");
    const std::string d = CheckStoryContent(*story, FactsOf(house)).Describe();
    // One story holds all four faults, so the checker has to go on after the first one it finds.
    for (const char* expected : {"names no room: \"Attic\"", "\"Piano\" is no renovation object", "names the object \"Harp\"",
                                 "never ends the cutscene"})
        EXPECT_NE(d.find(expected), std::string::npos) << expected << "\n" << d;
}

TEST(StoryContentRead, MisshapenFieldsAreReportedAndTheCutsceneKeptEmpty) {
    // The numbers are chosen to go wrong when narrowed. 4294967299 is 2^32 + 3 and would wrap to a
    // plausible 3 in 32 bits, while 1e39 fits a double but lies above the float maximum of about
    // 3.4e38.
    struct Case {
        const char* name;
        std::string fields;  // added to a good cutscene
        std::string expected;
    } cases[] = {
        {"camera not a list", R"("camera": {"room": "Garden"})", "must be a list of places and room names"},
        {"dialogues not a list", R"("dialogues": 3)", "must be a list of dialogues"},
        {"point beyond an int", R"("man": {"point": 4294967299})", "must be a whole number"},
        {"length beyond a float", R"("camera": ["Garden"], "timeline": {"length": 1e39, "markers": [{"time": 2, "op": "EndCutscene"}]})",
         "must be a number"},
        {"place beyond a float", R"("camera": [[1e39, 0]])", "must be finite numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The length row brings its own timeline, so the default one is left out to avoid a second
        // "timeline" key in the same object.
        const bool timed = c.fields.find("\"timeline\"") != std::string::npos;
        const std::string json = R"({"cutscenes": [{"name": "CS0004", )" + c.fields +
                                 (timed ? "" : R"(, "timeline": {"markers": [{"time": 2, "op": "EndCutscene"}]})") + "}]}";
        auto story = StoryContent::FromJson(json);
        ASSERT_TRUE(story);
        EXPECT_NE(story.problems().Describe().find(c.expected), std::string::npos) << story.problems().Describe();
        ASSERT_EQ(story->cutscenes.size(), 1u);
        EXPECT_EQ(story->cutscenes[0].name, "CS0004");
        // The JSON did hold an EndCutscene marker, so an empty list shows that the faulty
        // cutscene's content was dropped while its name and its place in the list were kept.
        EXPECT_TRUE(story->cutscenes[0].timeline.markers.empty());
    }
}

// The main page's story on the shipped house, the camera and interface it uses.
struct ShippedWorld {
    // Declared first so that it is constructed before the house and story and destroyed after
    // them; both are built on its objects.
    HeadlessRuntime rt;
    House house;
    Story story;
    // Places for which a style was asked, in order; the play test compares this list with the
    // script.
    std::vector<std::string> choices;
    explicit ShippedWorld(const std::map<std::string, int>& stored) {
        // The values go in before the house and story are built, so whatever those read while
        // being built is already the seeded state.
        for (auto& [k, v] : stored) rt.store().SetInt(k, v);
        rt.RegisterScene("Match3", [](Runtime& r) { r.CreateObject("Board"); });
        GameObject& cam = rt.CreateObject("Main Camera");
        cam.AddComponent<Camera>().orthographicSize = 6;
        auto& camAnim = cam.AddComponent<Animator>();
        camAnim.AddState(AnimationClip{"ZoomIn", 1});
        camAnim.AddState(AnimationClip{"ZoomOut", 1});
        GameObject& canvas = rt.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& generals = canvas.CreateChild("Generals");
        GameObject& curtain = canvas.CreateChild("Curtain");
        curtain.AddComponent<Image>();
        curtain.AddComponent<Animator>().AddState(AnimationClip{"Close Curtain", 1});
        curtain.SetActive(false);
        house = BuildHouse(rt, nullptr);
        StoryBindings bind;
        BindHouse(bind, house, HouseContent::Shipped());
        bind.canvas = &canvas;
        bind.cameraAnimator = camAnim;
        bind.generalUI = generals;
        bind.curtain = curtain.GetComponent<Animator>();
        bind.buildFigure = StoryFigureBuilder();
        // Answers at once in place of the style window: it records the place, submits version 0
        // and resumes the timeline. It captures this, so a ShippedWorld must not be copied or
        // moved, and it reads story when called, so it must not run before the assignment from
        // BuildStory below.
        bind.openStyleChoice = [this](GameObject& place) {
            choices.push_back(place.name);
            if (auto* om = place.GetComponent<ObjectsManager>()) {
                om->SelectObject(0);
                om->SubmitObject();
            }
            story.sequencer->ResumeTimeline();  // the player confirms the first style
        };
        story = BuildStory(rt, StoryContent::Shipped(), bind);
        // After this step cutscene 0 has to be running already, since the play test checks for it
        // without starting it.
        rt.Step();
    }
    // Taps through dialogues until the cutscene ends.
    bool PlayToEnd(double limit) {
        // The limit is counted on the runtime's own clock, not in real seconds.
        const double until = rt.time().time + limit;
        DialogueManager& d = *story.dialogue;
        while (rt.time().time < until) {
            // This accepts any cutscene that has ended in this world, so each one needs a fresh
            // ShippedWorld. As it is tested only at the top of the loop, an ending in the very
            // step that crosses the limit counts as not ended.
            if (story.sequencer->endedCount > 0) return true;
            // A tap is sent only while the window and its text are both active and the window has
            // not begun to close; otherwise time just moves on.
            if (d.gameObject().activeSelf() && d.dialoguesTextInUI->gameObject().activeSelf() && !d.startClose)
                rt.Tap(*d.dialoguesInUI);
            else
                rt.Step();
        }
        return false;
    }
    // The state the script last gives a focus list (-1 when it gives none).
    static int LastState(const StoryContent::Cutscene& cs, const char* op) {
        // The result is compared with StoredStateNumber, so an object the script never changes is
        // expected to read -1.
        int state = -1;
        // The last marker in list order wins; the times are not compared.
        for (auto& m : cs.timeline.markers)
            if (m.operation == op) state = m.intArg;
        return state;
    }
};

TEST(ShippedStory, EveryCutscenePlaysFromStartToEndAndAdvancesTheStory) {
    const StoryContent& content = StoryContent::Shipped();
    // 29 is the two opening cutscenes plus the 27 renovation tasks counted in the first test.
    ASSERT_GE(content.cutscenes.size(), 29u);
    for (int n = 0; n < int(content.cutscenes.size()); ++n) {
        const auto& cs = content.cutscenes[size_t(n)];
        SCOPED_TRACE(cs.name);
        std::map<std::string, int> stored = {{"FinalLevel", 40}};
        // For cutscene 0 the key stays unset, as on a first start.
        if (n > 0) stored["NextCutsceneNumber"] = n;
        // Tasks begin with cutscene 2, so cutscenes 0, 1 and 2 all start at task 0, and cutscene 5
        // starts at task 3.
        stored["TaskNumber"] = std::max(0, n - 2);
        ShippedWorld w(stored);
        if (n > 0) w.story.sequencer->StartCutscene(n);  // cutscene 0 starts by itself
        ASSERT_EQ(w.story.sequencer->currentCutscene(), n);
        ASSERT_TRUE(w.PlayToEnd(120)) << "the cutscene did not end";
        EXPECT_EQ(w.rt.store().GetInt("NextCutsceneNumber", 0), n + 1);
        // Only task cutscenes move this counter: after cutscene 5 it goes from 3 to 4, while after
        // 0 or 1 it stays 0.
        EXPECT_EQ(w.rt.store().GetInt("TaskNumber", 0), n >= 2 ? n - 1 : 0);
        for (auto [list, op] : {std::pair{&cs.objectFocusedFirst, "DoObjectFirst"}, std::pair{&cs.objectFocusedSecond, "DoObjectSecond"}}) {
            const int state = ShippedWorld::LastState(cs, op);
            for (const auto& name : *list) {
                ObjectManager* o = w.house.Renovation(name);
                ASSERT_NE(o, nullptr) << name;
                // A state that leads on by itself ends in the next one.
                const bool leadsOn = state >= 0 && state < int(o->states.size()) && o->states[size_t(state)].goNextState;
                // If the script's last state is 0 and that state has goNextState set, the stored
                // number must be 1.
                EXPECT_EQ(o->StoredStateNumber(), leadsOn ? state + 1 : state) << name;
            }
        }
        // Exactly one entry is expected when the script names a place, so asking for the same
        // style twice fails too.
        EXPECT_EQ(w.choices, cs.objectsManager.empty() ? std::vector<std::string>{} : std::vector<std::string>{cs.objectsManager});
        for (int who = 0; who < 4; ++who) {
            // Nobody is left walking.
            auto* anim = w.story.characters[who]->GetComponent<Animator>();
            // Used only in the failure message, where -99 marks a figure without a target.
            auto* cbm = w.story.Character(who);
            for (const char* flag : {"Walking1", "Running", "WalkingWithSuitcase"})
                EXPECT_FALSE(anim->GetBool(flag)) << who << flag << " at " << w.story.characters[who]->position().x << ", "
                                                  << w.story.characters[who]->position().y << " to "
                                                  << (cbm->finalTarget ? cbm->finalTarget->position().x : -99) << ", "
                                                  << (cbm->finalTarget ? cbm->finalTarget->position().y : -99) << " t "
                                                  << w.rt.time().time;
        }
        // Nobody ends on another: two characters stand a body apart at least.
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) {
                const GameObject &one = *w.story.characters[a], &other = *w.story.characters[b];
                // Inactive figures are skipped, since their positions do not matter for an
                // overlap.
                if (!one.activeInHierarchy() || !other.activeInHierarchy()) continue;
                const Vec2 p = one.position().xy(), q = other.position().xy();
                // Distance is measured in x and y alone. Offsets of 0.3 and 0.5 give about 0.58
                // and fail, although neither figure stands on the other's exact spot.
                EXPECT_GE(std::hypot(p.x - q.x, p.y - q.y), 0.6f)
                    << one.name << " at " << p.x << ", " << p.y << " and " << other.name << " at " << q.x << ", " << q.y;
            }
        // Only the opening cutscene leads into a level. The wait comes last because the checks
        // above still read the main page's figures and objects.
        if (n == 0) {
            ASSERT_TRUE(w.rt.RunUntil([&] { return w.rt.sceneName() == "Match3"; }, 5));
        }
    }
}

}  // namespace
}  // namespace tav
