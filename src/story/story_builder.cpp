// The story's objects on the main page, built from content.

#include "story/story_builder.h"

#include <algorithm>

#include "platform/runtime.h"
#include "platform/services.h"
#include "story/character_figure.h"
#include "story/cutscene_scripts.h"

using tav::AnimationClip;
using tav::Animator;
using tav::Button;
using tav::Canvas;
using tav::Color;
using tav::GameObject;
using tav::Image;
using tav::LogWarning;
using tav::NavAgent;
using tav::NavSurface;
using tav::Problems;
using tav::Ref;
using tav::Runtime;
using tav::Sprite;
using tav::Text;
using tav::TextAlign;
using tav::Vec2;

namespace {

// The position in this list is the character number `who` used throughout: BuildStory hands 0 to 3
// to the sequencer as man, woman, girl and fatherFriend, and the content's characters follow the
// same order. Reordering it alone would give the roles to the wrong objects.
constexpr const char* kCharacterObjects[] = {"Man", "Woman", "Girl", "Father Friend"};

// The dialogue window at the bottom of the screen: one big button, four portrait
// slots above the panel (right to left), the line and the more-lines mark.
struct DialogueWindow {
    GameObject* window = nullptr;
    GameObject* next = nullptr;
    Text* text = nullptr;
    std::vector<Ref<GameObject>> slots;
};

// Builds the window hidden and returns pointers to the parts the DialogueManager drives. The zoom
// states and triggers carry the slot numbers, so "ZoomCharacter1" belongs to the child "Character
// 1".
DialogueWindow BuildDialogueWindow(GameObject& canvas) {
    DialogueWindow w;
    GameObject& window = canvas.CreateChild("Dialogue Window");
    auto& shade = window.AddComponent<Image>();
    shade.size = {1080, 1920};
    shade.color = Color{0, 0, 0, 0.01f};
    window.AddComponent<Button>();
    auto& anim = window.AddComponent<Animator>();
    for (const char* s : {"Idle", "ExitCharacters", "ZoomCharacter1", "ZoomCharacter2", "ZoomCharacter3",
                          "ZoomCharacter4", "ZoomOutCharacter1", "ZoomOutCharacter2", "ZoomOutCharacter3",
                          "ZoomOutCharacter4"})
        anim.AddState(AnimationClip{s, 0.3f, false});
    anim.defaultState = "Idle";
    for (const char* t : {"ExitCharacters", "ZoomCharacter1", "ZoomCharacter2", "ZoomCharacter3", "ZoomCharacter4",
                          "ZoomOutCharacter1", "ZoomOutCharacter2", "ZoomOutCharacter3", "ZoomOutCharacter4"})
        anim.transitions.push_back(Animator::Transition{"", t, t});
    // Slots are numbered from the outside in: 1 is far right, 2 far left, 3 inner right and 4
    // inner left.
    const float slotX[] = {330, -330, 110, -110};
    for (int i = 0; i < 4; ++i) {
        GameObject& slot = window.CreateChild("Character " + std::to_string(i + 1));
        slot.transform.position = {slotX[i], -360, 0};
        GameObject& image = slot.CreateChild("Image");
        image.AddComponent<Image>().size = {320, 320};
        GameObject& plate = image.CreateChild("BackgroundForName");
        plate.transform.position = {0, -170, 0};
        auto& plateImage = plate.AddComponent<Image>();
        plateImage.sprite = Sprite{"story/name_plate"};
        plateImage.size = {260, 72};
        GameObject& name = plate.CreateChild("Name");
        auto& label = name.AddComponent<Text>();
        label.size = {240, 64};
        label.fontSize = 38;
        label.bold = true;
        label.color = Color::FromHex("#FFF6E0");
        slot.SetActive(false);
        // Pushed in creation order, so slots[0] is "Character 1"; the DialogueManager receives the
        // list in that order.
        w.slots.push_back(slot);
    }
    GameObject& panel = window.CreateChild("Panel");
    panel.transform.position = {0, -700, 0};
    auto& panelImage = panel.AddComponent<Image>();
    panelImage.sprite = Sprite{"story/dialogue_panel"};
    panelImage.size = {1020, 380};
    GameObject& text = panel.CreateChild("Text");
    auto& label = text.AddComponent<Text>();
    label.size = {900, 280};
    label.fontSize = 46;
    label.align = TextAlign::Right;
    label.color = Color::FromHex("#4A2C17");
    GameObject& next = panel.CreateChild("Next");
    next.transform.position = {-440, -135, 0};
    auto& nextImage = next.AddComponent<Image>();
    nextImage.sprite = Sprite{"story/next_mark"};
    nextImage.size = {70, 70};
    next.SetActive(false);
    text.SetActive(false);
    window.SetActive(false);
    w.window = &window;
    w.next = &next;
    w.text = &label;
    return w;
}

// Turns a camera target into a position with yaw 0. An explicit position wins over a room name,
// and a room the bindings do not know falls back to the origin, so the caller still gets one place
// per target. CheckStoryContent reports such names beforehand.
Place PlaceOf(const StoryContent::CameraTarget& t, const StoryBindings& bind) {
    if (t.at) return Place{*t.at, 0};
    auto it = bind.rooms.find(t.room);
    return Place{it != bind.rooms.end() ? it->second : Vec2{}, 0};
}

std::shared_ptr<const Timeline> ShareTimeline(const Timeline& t) { return std::make_shared<const Timeline>(t); }

GameObject* BuildScript(GameObject& parent, const std::string& name, const StoryContent& content,
                        const StoryBindings& bind, const Story& story) {
    // No name means no script, and the cutscene's scriptBefore or scriptAfter stays null.
    if (name.empty()) return nullptr;
    GameObject& o = parent.CreateChild(name);
    // Switched off before any component is added, so the object is not active while it is being
    // filled in.
    o.SetActive(false);
    // This one name is bound to its own component type and is not looked up in the content.
    // CheckStoryContent makes the same exception, so the two must change together.
    if (name == "CS0000_After") {
        auto& after = o.AddComponent<CS0000_After>();
        after.curtainFull = bind.curtain;
        return &o;
    }
    auto it = content.scripts.find(name);
    if (it == content.scripts.end()) {
        LogWarning("story: no script \"{}\"", name);
        // An unknown script still yields its object, inactive and without a CutsceneScript, so
        // building continues after the warning.
        return &o;
    }
    const auto& s = it->second;
    auto& script = o.AddComponent<CutsceneScript>();
    script.scriptName = name;
    script.objects = bind.objects;
    // A name that finds nothing, or bindings without a lookup, gives a null Ref. It is still
    // pushed below, so the script's lists keep one entry per name in the content.
    auto find = [&](const std::string& n) -> Ref<GameObject> { return bind.findObject ? bind.findObject(n) : nullptr; };
    for (auto& n : s.on) script.on.push_back(find(n));
    for (auto& n : s.off) script.off.push_back(find(n));
    for (auto& [n, st] : s.states) script.states.push_back({find(n), st});
    for (auto& [n, st] : s.storeStates) script.storeStates.push_back({find(n), st});
    for (auto& [n, st] : s.replacementsOff) script.replacementsOff.push_back({find(n), st});
    if (s.cameraFirstPosition) {
        // The position is carried by a child object's transform. The camera animator is handed
        // over only in this case; a script without a first position does not get one.
        GameObject& first = o.CreateChild("cameraFirstPosition");
        first.transform.position = {s.cameraFirstPosition->x, s.cameraFirstPosition->y, 0};
        script.cameraFirstPosition = first;
        script.isoCamera = bind.cameraAnimator;
    }
    (void)story;
    return &o;
}

}  // namespace

void AddCharacterAnimator(GameObject& character) {
    auto& anim = character.AddComponent<Animator>();
    anim.AddState(AnimationClip{"Idle", 1.2f, true});
    for (const char* s : {"Walking1", "Walking2", "Running", "WalkingWithSuitcase"}) {
        anim.AddState(AnimationClip{s, 0.8f, true});
        // Each looping state is driven by a flag of its own name: "Running" set to true leads into
        // the state, and set to false leads from it back to Idle. The trigger field stays empty
        // for these, unlike the put-down state below, which is started by a trigger and plays
        // once.
        anim.transitions.push_back(Animator::Transition{"", s, "", s, true});
        anim.transitions.push_back(Animator::Transition{s, "Idle", "", s, false});
    }
    anim.AddState(AnimationClip{"PuttingDownSuitcase", 0.8f, false});
    anim.transitions.push_back(Animator::Transition{"", "PuttingDownSuitcase", "PuttingDownSuitcase"});
    anim.defaultState = "Idle";
}

// Builds in dependency order: floor and points, characters, dialogue presenter, title, then the
// sequencer that refers to them. `bind` must be filled before the call, because its values are
// copied into the components here and later changes to its lists are not picked up.
Story BuildStory(Runtime& rt, const StoryContent& content, const StoryBindings& bind, int runCutscene,
                 bool runLastCutscene, bool runCutsceneEnable) {
    Story story;
    GameObject& root = bind.world ? bind.world->CreateChild("Story") : rt.CreateObject("Story");

    // The floor and the places the characters walk to.
    auto& floor = root.AddComponent<NavSurface>();
    // A floor that fails to build is logged and the rest of the story is still built; with no
    // floors at all the surface is left unbuilt.
    if (!bind.floors.empty())
        if (Problems p = floor.Build(bind.floors); !p.empty()) p.Log("story floor: ");
    story.floor = floor;
    GameObject& points = root.CreateChild("NavigationPoints");
    // Child i stands for navigation point i, the number that cutscene content uses, so the order
    // of the bindings must be kept.
    for (size_t i = 0; i < bind.navigationPoints.size(); ++i) {
        GameObject& p = points.CreateChild("Point " + std::to_string(i));
        p.transform.position = {bind.navigationPoints[i].x, bind.navigationPoints[i].y, 0};
    }
    story.navigationPoints = points;

    // The four characters.
    const auto furniture = std::make_shared<const std::vector<DepthObject>>(bind.furniture);
    GameObject& people = root.CreateChild("Characters");
    for (int who = 0; who < 4; ++who) {
        GameObject& c = people.CreateChild(kCharacterObjects[who]);
        AddCharacterAnimator(c);
        auto& agent = c.AddComponent<NavAgent>();
        agent.stoppingDistance = 0.05f;
        agent.radius = 0.1f;
        auto& cbm = c.AddComponent<CharacterBehaviorManager>();
        cbm.navigationPoints = points;
        auto& figure = c.AddComponent<CharacterFigure>();
        figure.character = who;
        figure.baseOrder = bind.characterOrder;
        figure.furniture = furniture;
        for (const auto& f : bind.floors) {
            if (f.empty()) continue;
            // Each floor is reduced to its lowest and highest y: corners at y 2, 5 and 3 give the
            // span 2 to 5. Empty polygons are skipped above because the first corner is read here.
            float lo = f[0].y, hi = f[0].y;
            for (Vec2 p : f) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
            figure.floors.push_back({lo, hi});
        }
        GameObject& body = c.CreateChild(CharacterFigure::kFigureChild);
        if (bind.buildFigure) bind.buildFigure(body, who);
        // Characters start hidden, after their components and figure are in place.
        c.SetActive(false);
        story.characters[who] = c;
    }
    // This needs a second pass because the list refers to characters created later in the first.
    // It includes the character itself, so an index into otherCharacters is still the character
    // number.
    for (int who = 0; who < 4; ++who) {
        auto* cbm = story.Character(who);
        for (int other = 0; other < 4; ++other) cbm->otherCharacters.push_back(story.characters[other]);
    }

    // The dialogue window and its presenter.
    GameObject* canvas = bind.canvas ? bind.canvas : &rt.CreateObject("Story Canvas");
    // Only a canvas made here gets its Canvas component and sorting order; one from the bindings
    // is used as it is.
    if (!bind.canvas) canvas->AddComponent<Canvas>().sortingOrder = 50;
    DialogueWindow window = BuildDialogueWindow(*canvas);
    GameObject& presenter = root.CreateChild("Dialogue Manager");
    auto& dm = presenter.AddComponent<DialogueManager>();
    dm.dialoguesInUI = window.window;
    dm.dialogueNextInUI = window.next;
    dm.dialoguesTextInUI = window.text;
    dm.isoCamera = bind.cameraPanZoom;
    dm.charactersInUI = window.slots;
    for (size_t i = 0; i < content.characters.size(); ++i) {
        const auto& ch = content.characters[i];
        DialogueManager::characterProperties props{ch.name, ch.persianName, {}};
        // The names must stand in the order in which the content reader fills `portraits`: 0
        // smile, 1 sad, 2 happy. Changing one list alone would pair a mode with the wrong picture.
        const char* modes[] = {"smile", "sad", "happy"};
        for (int m = 0; m < 3; ++m) props.modes.push_back({modes[m], ch.portraits[size_t(m)], ch.portraitSize});
        dm.characters.push_back(props);
    }
    for (int who = 0; who < 4; ++who) dm.characters3d.push_back(story.characters[who]->GetComponent<Animator>());
    presenter.SetActive(false);
    if (Button* b = window.window->GetComponent<Button>()) {
        // The button lives on the window while the presenter is a separate object, so the listener
        // holds a Ref and tests it on every tap. Taps are ignored while the presenter is inactive.
        Ref<DialogueManager> ref(dm);
        b->AddListener([ref] {
            if (ref && ref->isActiveAndEnabled()) ref->NextText();
        });
    }
    story.dialogue = dm;

    // The new-day title.
    GameObject& title = canvas->CreateChild("New Day");
    title.transform.position = {0, 500, 0};
    auto& titleText = title.AddComponent<Text>();
    titleText.size = {800, 160};
    titleText.fontSize = 96;
    titleText.bold = true;
    titleText.color = Color::FromHex("#FFF3C4");
    title.SetActive(false);

    // The sequencer and its cutscenes.
    GameObject& seq = root.CreateChild("Cutscenes");
    seq.SetActive(false);  // woken once its cutscenes are in place
    auto& player = seq.AddComponent<SequencePlayer>();
    auto& cm = seq.AddComponent<CutsceneManagerNew>();
    cm.runCutscene = runCutscene;
    cm.runLastCutscene = runLastCutscene;
    cm.runCutsceneEnable = runCutsceneEnable;
    cm.man = story.characters[0];
    cm.woman = story.characters[1];
    cm.girl = story.characters[2];
    cm.fatherFriend = story.characters[3];
    cm.isoCamera = bind.cameraAnimator;
    cm.cameraPanZoom = bind.cameraPanZoom;
    cm.generalUI = bind.generalUI;
    cm.dialogueManager = dm;
    cm.TaskButton = bind.taskButton;
    cm.NavigationPoints = points;
    cm.newDay = title;
    cm.Help1 = bind.help1;
    cm.Help2 = bind.help2;
    cm.PD = player;
    // Without a binding the sequencer keeps the objects seam it was created with.
    if (bind.objects) cm.objects = bind.objects;
    cm.openStyleChoice = bind.openStyleChoice;
    dm.cutsceneManagerNew = cm;
    auto find = [&](const std::string& n) -> Ref<GameObject> { return bind.findObject ? bind.findObject(n) : nullptr; };
    for (const auto& cs : content.cutscenes) {
        GameObject& o = seq.CreateChild(cs.name);
        auto& cc = o.AddComponent<CutsceneCreator>();
        // These four tables map a character number to the separately named fields of the
        // CutsceneCreator. They must list man, woman, girl, fatherFriend in the same order, or a
        // setup would be spread over two characters.
        std::optional<Place>* positions[] = {&cc.manPosition, &cc.womanPosition, &cc.girlPosition, &cc.fatherFriendPosition};
        std::string* states[] = {&cc.manDefaultState, &cc.womanDefaultState, &cc.girlDefaultState, &cc.fatherFriendDefaultState};
        bool* actives[] = {&cc.manActive, &cc.womanActive, &cc.girlActive, &cc.fatherFriendActive};
        bool* agents[] = {&cc.manEnableAgent, &cc.womanEnableAgent, &cc.girlEnableAgent, &cc.fatherFriendEnableAgent};
        for (int who = 0; who < 4; ++who) {
            const auto& s = cs.characters[size_t(who)];
            // An exact position wins over a navigation point. With five points the numbers 0 to 4
            // are accepted; anything else leaves the position unset.
            if (s.at) *positions[who] = Place{*s.at, s.yaw};
            else if (s.point && *s.point >= 0 && *s.point < int(bind.navigationPoints.size()))
                *positions[who] = Place{bind.navigationPoints[size_t(*s.point)], s.yaw};
            *states[who] = s.defaultState;
            *actives[who] = s.active;
            *agents[who] = s.enableAgent;
        }
        // One place is pushed per content target, so the number in a camera marker means the same
        // target here as in the content.
        for (const auto& t : cs.camera) cc.cameraTargets.push_back(PlaceOf(t, bind));
        cc.fadeIn = cs.fadeIn;
        cc.newDay = cs.newDay;
        cc.DialogueInFront = cs.dialogueInFront;
        cc.DialogueHandAnimate = cs.dialogueHandAnimate;
        cc.timeline = ShareTimeline(cs.timeline);
        for (size_t d = 0; d < cs.dialogues.size(); ++d) {
            // An empty dialogue gets its child too, which keeps dialogue numbers equal to those
            // the timeline markers use.
            GameObject& dobj = o.CreateChild("Dialogue " + std::to_string(d));
            auto& dc = dobj.AddComponent<DialogueCreator>();
            dc.dialogues = cs.dialogues[d];
            cc.dialogues.push_back(dc);
        }
        for (auto& n : cs.objectFocusedFirst) cc.objectFocusedFirst.push_back(find(n));
        for (auto& n : cs.objectFocusedSecond) cc.objectFocusedSecond.push_back(find(n));
        if (!cs.objectsManager.empty()) cc.objectsManager = find(cs.objectsManager);
        cc.scriptBefore = BuildScript(o, cs.scriptBefore, content, bind, story);
        cc.scriptAfter = BuildScript(o, cs.scriptAfter, content, bind, story);
    }
    story.sequencer = cm;
    // Activation comes last: the sequencer's cutscenes, dialogues, scripts and references have to
    // exist before it starts.
    seq.SetActive(true);
    return story;
}
