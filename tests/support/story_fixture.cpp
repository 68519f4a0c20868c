/*
 * Builds a small page by hand, binds a story to it and plays its cutscenes without a player.
 * Content makes the JSON, Build turns it into a scene and a story, and PlayToEnd then steps the
 * runtime, answering whatever the story waits for. The renovation callbacks write to the maps of
 * StoryWorld, where tests read what happened. Those callbacks hold a pointer to the world, so it
 * must stay in place while the story can run.
 */
#include "story_fixture.h"

#include <gtest/gtest.h>

namespace tav {

const std::vector<Vec2>& StoryWorld::Points() {
    // A floor 12 units long and 1 deep at y 0..1, a wall at x 6 with a door below.
    static const std::vector<Vec2> points = {{1, 0.5f}, {4, 0.5f}, {8, 0.5f}, {11, 0.5f}, {5.5f, 0.3f}, {2, 0.8f}};
    return points;
}

// Both arguments are pasted in as raw JSON without a check; mistakes in them come to light in
// Build.
std::string StoryWorld::Content(const std::string& cutscenes, const std::string& scripts) {
    std::string characters = R"("characters": [)";
    const char* names[] = {"man", "woman", "girl", "fatherFriend"};
    const char* persian[] = {"پدر", "مادر", "سارا", "عمو رضا"};
    for (int i = 0; i < 4; ++i) {
        // Doubled braces are literal ones for fmt. The first field is the separator, empty for the
        // first character, and the name also makes the portrait paths: "man" gives
        // story/man_smile, story/man_sad and story/man_happy.
        characters += fmt::format(
            R"({}{{"name": "{}", "persianName": "{}", "portraitSize": [300, 320], "portraits": {{"smile": "story/{}_smile", "sad": "story/{}_sad", "happy": "story/{}_happy"}}}})",
            i ? ", " : "", names[i], persian[i], names[i], names[i], names[i]);
    }
    characters += "]";
    return "{" + characters + R"(, "cutscenes": )" + cutscenes + R"(, "scripts": )" + scripts + "}";
}

void StoryWorld::Build(const std::string& contentJson, int runCutscene, bool runLastCutscene, bool runCutsceneEnable) {
    auto content = StoryContent::FromJson(contentJson);
    // A failed assertion leaves Build at once, with no scene and no story made, so a test must not
    // go on to use seq() or dialogue().
    ASSERT_TRUE(content.problems().empty()) << content.Describe();
    GameObject& cam = rt.CreateObject("Main Camera");
    cam.AddComponent<Camera>().orthographicSize = 4;
    cameraAnimator = &cam.AddComponent<Animator>();
    cameraAnimator->AddState(AnimationClip{"ZoomIn", 1, false});
    cameraAnimator->AddState(AnimationClip{"ZoomOut", 1, false});
    // An empty component is enough here: the story only needs something to be bound as the
    // camera's pan and zoom.
    struct PanZoomStandIn : Component {};
    panZoom = &cam.AddComponent<PanZoomStandIn>();
    camera = &cam;
    GameObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    generalUI = &canvas.CreateChild("Generals");
    GameObject& task = generalUI->CreateChild("Task");
    taskButton = &task.AddComponent<Button>();
    help1 = &generalUI->CreateChild("Help1");
    help2 = &generalUI->CreateChild("Help2");
    help1->SetActive(false);
    help2->SetActive(false);
    GameObject& curtainObject = canvas.CreateChild("Curtain");
    curtainObject.AddComponent<Image>();
    curtain = &curtainObject.AddComponent<Animator>();
    curtain->AddState(AnimationClip{"Close Curtain", 1, false});
    curtainObject.SetActive(false);

    GameObject& house = rt.CreateObject("House");
    for (const char* n : {"Table", "Lamp", "Sofa", "Cloth", "Old Sofa", "Sofa Place"}) objects[n] = &house.CreateChild(n);
    // The other three objects have no entry yet; the callbacks below read through operator[],
    // which adds them with state 0.
    for (const char* n : {"Table", "Lamp", "Sofa"}) stored[n] = 0;

    auto obj = std::make_shared<RenovationObjects>();
    // Entering a state is recorded and also stored, whereas storeState only stores. A state
    // missing from `entered` but present in `stored` was therefore written without being entered.
    obj->doState = [this](GameObject& o, int s) {
        entered[o.name].push_back(s);
        stored[o.name] = s;
    };
    obj->storedState = [this](GameObject& o) { return stored[o.name]; };
    obj->storeState = [this](GameObject& o, int s) { stored[o.name] = s; };
    obj->hasSkeletalChild = [this](GameObject& o) { return skeletal.count(o.name) > 0; };
    // Just one pair has a replacement: Sofa in state 1 gives Old Sofa. Everything else gives null.
    obj->replacementOfState = [this](GameObject& o, int s) -> GameObject* {
        return o.name == "Sofa" && s == 1 ? objects["Old Sofa"] : nullptr;
    };

    StoryBindings bind;
    bind.world = &house;
    bind.canvas = &canvas;
    bind.cameraAnimator = cameraAnimator;
    bind.cameraPanZoom = panZoom;
    bind.generalUI = generalUI;
    bind.taskButton = taskButton;
    bind.help1 = help1;
    bind.help2 = help2;
    bind.curtain = curtain;
    bind.floors = {{{0, 0}, {12, 0}, {12, 1}, {0, 1}}};
    bind.navigationPoints = Points();
    bind.rooms = {{"Kitchen", {3, 2}}, {"Living Room", {9, 2}}};
    // Uses find, not operator[], so an unknown name gives null and does not add an empty entry to
    // the map.
    bind.findObject = [this](const std::string& n) -> GameObject* {
        auto it = objects.find(n);
        return it == objects.end() ? nullptr : it->second;
    };
    bind.objects = obj;
    // Only notes the place; no window opens, and PlayToEnd resumes the timeline in its stead.
    bind.openStyleChoice = [this](GameObject& place) { styleChoices.push_back(place.name); };
    story = BuildStory(rt, *content, bind, runCutscene, runLastCutscene, runCutsceneEnable);
    rt.Step();
}

void StoryWorld::TapDialogue() {
    GameObject* window = dialogue().dialoguesInUI.get();
    ASSERT_NE(window, nullptr);
    rt.Tap(*window);
}

bool StoryWorld::PlayToEnd(double limit) {
    // The end is seen as a rise of this count, so a cutscene that finished before the call does
    // not count.
    const int ended = seq().endedCount;
    const double until = rt.time().time + limit;
    while (rt.time().time < until) {
        if (seq().endedCount > ended) return true;
        if (dialogue().gameObject().activeSelf() && dialogue().dialoguesTextInUI &&
            dialogue().dialoguesTextInUI->gameObject().activeSelf() && !dialogue().startClose) {
            TapDialogue();
            continue;
        }
        // The hidden dialogue window tells a pause for a style choice from one where a line is
        // being shown.
        if (seq().selectObjectInTimeline && seq().PD && seq().PD->paused() &&
            !dialogue().gameObject().activeSelf()) {
            seq().ResumeTimeline();  // the style choice confirmed
        }
        rt.Step();
    }
    // Checked once more because the last step may both end the cutscene and pass the limit.
    return seq().endedCount > ended;
}

}  // namespace tav
