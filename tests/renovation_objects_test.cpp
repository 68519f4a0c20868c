// Renovation objects and their numbered states: what entering a state plays, swaps
// and stores, the restore at the next start, the versions of a place, and the
// hooks and one-shot helpers beside them.
#include <gtest/gtest.h>

#include <optional>

#include "platform/headless/headless.h"
#include "platform/services.h"
#include "presentation/skeletal_figure.h"
#include "renovation/accessory_objects.h"
#include "renovation/objects_manager.h"
#include "renovation/renovation_object.h"

using namespace tav;
using Kind = animationTypes;

namespace {

constexpr float kCreate = 0.5f, kDestroy = 0.4f;

// The library is parsed once and held in a static, so the returned reference stays valid for the
// figures built from it. The skeletal tests time their waits by the 0.8 s of Opened, so a change
// here has to be carried over to them.
const FigureDefinition& Door() {
    static const FigureLibrary library = *FigureLibrary::FromJson(R"({"figures": {"Door": {
      "bones": [{"name": "Leaf", "sprite": "house/door"}],
      "animations": {
        "Opened": {"length": 0.8, "tracks": [{"path": "Leaf", "keys": [{"time": 0, "rotation": 0}, {"time": 0.8, "rotation": 30}]}]},
        "Loop": {"length": 1.5, "loop": true, "tracks": [{"path": "Leaf", "keys": [{"time": 0, "alpha": 1}]}]},
        "Swing": {"length": 1.2, "tracks": [{"path": "Leaf", "keys": [{"time": 0, "rotation": 0}]}]}}}}})");
    return *library.Find("Door");
}

ObjectManager::state S(Kind kind, std::string animation = "", bool goNext = false) {
    ObjectManager::state s;
    s.animationType = kind;
    s.animationName = std::move(animation);
    s.goNextState = goNext;
    return s;
}

// A renovation object: its art (an animator with the kinds' clips) as its first child
// and, when asked, a door figure as its skeletal child.
ObjectManager& MakeObject(Runtime& rt, const std::string& name, std::vector<ObjectManager::state> states,
                          bool art = true, bool skeletal = false, GameObject* parent = nullptr) {
    GameObject& o = rt.CreateObject(name, parent);
    if (art) {
        // Art has to be created before the skeletal child: Played reads the animator of the first
        // child, so with the order reversed it would look at the figure instead.
        auto& animator = o.CreateChild("Art").AddComponent<Animator>();
        animator.AddState({"Create", kCreate});
        animator.AddState({"Destroy", kDestroy});
        animator.AddState({"FadeInLeft", 0.6f});
        animator.AddState({"Show", 0.3f});
        animator.AddState({"Preview", 0.7f});
    }
    if (skeletal) BuildFigure(o.CreateChild(ObjectManager::kSkeletalChild), Door());
    auto& m = o.AddComponent<ObjectManager>();
    m.states = std::move(states);
    m.OnEnable();  // built outside a scene load: look up the skeletal player now
    return m;
}

// Builds the same key the object saves under, its name plus a suffix. The fallback of -1 keeps an
// object that stored nothing apart from one that stored state 0.
int Stored(Runtime& rt, const std::string& name) { return rt.store().GetInt(name + "-StateNumber", -1); }

// Dereferences the first child's animator without a check, so it may be used only on objects made
// with art.
const std::vector<std::string>& Played(ObjectManager& m) { return m.FirstChildAnimator()->played; }

}  // namespace

TEST(ObjectManager, EnteringAStatePlaysItsKindStoresItAndTheRestoreAppliesIt) {
    // goNextState stores one past the state; the restore at the next start applies
    // what is stored, and leaves an object whose stored number is past its last
    // state as the scene has it.
    struct Case {
        int state;
        bool goNext;
        int stored;
        bool activeAfterRestore;
    };
    const Case cases[] = {
        {0, false, 0, false},  // Hide: switched off on restore
        {1, false, 1, true},   // Create: as authored
        {1, true, 2, false},   // leads on into state 2, Destroy: off
        {2, false, 2, false},
        {2, true, 3, true},    // past the last state: as authored
    };
    // Traced for {1, true, 2, false}: entering state 1 plays Create and stores 1 + 1 = 2; the
    // second runtime restores state 2, which is Destroy, and the table ends up off. With {2, true,
    // 3, true} the stored 3 is beyond the last index, 2, so nothing is applied.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " goNext " << c.goNext);
        HeadlessRuntime rt;
        auto states = std::vector{S(Kind::Hide), S(Kind::Create), S(Kind::Destroy)};
        states[c.state].goNextState = c.goNext;
        ObjectManager& table = MakeObject(rt, "Table", states);
        table.DoState(c.state);
        // No time has passed since DoState, so the table is still on here even for Hide and
        // Destroy. Being switched off is checked only after the restore.
        EXPECT_TRUE(table.gameObject().activeSelf());
        EXPECT_EQ(table.CurrentStateNumber, c.state);
        EXPECT_EQ(Stored(rt, "Table"), c.stored);
        const std::vector<std::string> expected =
            c.state == 0 ? std::vector<std::string>{} : std::vector<std::string>{c.state == 1 ? "Create" : "Destroy"};
        EXPECT_EQ(Played(table), expected);

        // The next start: the object as authored, then restored.
        HeadlessRuntime next;
        next.store().SetInt("Table-StateNumber", c.stored);
        ObjectManager& again = MakeObject(next, "Table", states);
        // The object and its stored number must both be in place by now: no frame is stepped
        // before the check, so the restore does its work while the component is being added.
        next.CreateObject("Restore").AddComponent<AllObjectsStates>();
        EXPECT_EQ(again.gameObject().activeSelf(), c.activeAfterRestore);
    }
}

TEST(ObjectManager, ReplacementWaitsForTheAnimationUnderDoStateAndNotUnderNextState) {
    HeadlessRuntime rt;
    GameObject& fixed = rt.CreateObject("Fixed Table");
    fixed.SetActive(false);
    auto states = std::vector{S(Kind::Show), S(Kind::Destroy)};
    states[1].replaceOtherObject = fixed;
    ObjectManager& broken = MakeObject(rt, "Broken Table", states);

    broken.DoState(1);
    // The swap is due 0.2 s after the clip ends, at 0.4 + 0.2 = 0.6 s. This run stops at 0.55 s,
    // still before it, and the next 0.1 s leads to 0.65 s, just past it.
    rt.RunFor(kDestroy + 0.2 - 0.05);
    EXPECT_FALSE(fixed.activeSelf());
    EXPECT_TRUE(broken.gameObject().activeSelf());
    rt.RunFor(0.1);
    EXPECT_TRUE(fixed.activeSelf());
    EXPECT_FALSE(broken.gameObject().activeSelf());

    // NextState swaps in the same call.
    HeadlessRuntime rt2;
    GameObject& fixed2 = rt2.CreateObject("Fixed Table");
    fixed2.SetActive(false);
    // The states are reused, but the reference in them still points to the table of the first
    // runtime, so it is set again for each new runtime before MakeObject takes its copy.
    states[1].replaceOtherObject = fixed2;
    ObjectManager& broken2 = MakeObject(rt2, "Broken Table", states);
    broken2.NextState();
    EXPECT_TRUE(fixed2.activeSelf());
    EXPECT_FALSE(broken2.gameObject().activeSelf());
    EXPECT_EQ(Stored(rt2, "Broken Table"), 1);
    // And the restore swaps at once too.
    HeadlessRuntime rt3;
    rt3.store().SetInt("Broken Table-StateNumber", 1);
    GameObject& fixed3 = rt3.CreateObject("Fixed Table");
    fixed3.SetActive(false);
    states[1].replaceOtherObject = fixed3;
    ObjectManager& broken3 = MakeObject(rt3, "Broken Table", states);
    rt3.CreateObject("Restore").AddComponent<AllObjectsStates>();
    EXPECT_TRUE(fixed3.activeSelf());
    EXPECT_FALSE(broken3.gameObject().activeSelf());
}

TEST(ObjectManager, StateSoundsFollowTheEffectsSwitch) {
    struct Case {
        std::optional<int> effects;
        bool loop;
        bool heard;
    };
    // A missing setting counts as on: with no value the sound is heard, just as with 1. A 0
    // silences both the one-shot and the looping sound.
    const Case cases[] = {{std::nullopt, false, true}, {1, true, true}, {0, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effects " << c.effects.value_or(-1) << " loop " << c.loop);
        HeadlessRuntime rt;
        if (c.effects) rt.store().SetInt("AudioEffects", *c.effects);
        GameObject& cameraObject = rt.CreateObject("Main Camera");
        cameraObject.AddComponent<Camera>();
        auto states = std::vector{S(Kind::Hide), S(Kind::Create)};
        states[1].audio = AudioClip{"hammer", 0.5f};
        states[1].loop = c.loop;
        ObjectManager& o = MakeObject(rt, "Fountain", states);
        o.DoState(1);
        GameObject& where = c.loop ? o.gameObject() : cameraObject;
        auto* source = where.GetComponent<AudioSource>();
        // Silence has two valid forms: no AudioSource was added at all, or there is one that
        // played nothing. The pointer is tested first because it may be null.
        EXPECT_EQ(source != nullptr && !source->played.empty(), c.heard);
        if (c.heard && c.loop) {
            EXPECT_TRUE(source->loop);
            EXPECT_TRUE(source->isPlaying());
        }
        // Never on the other player.
        GameObject& other = c.loop ? cameraObject : o.gameObject();
        auto* otherSource = other.GetComponent<AudioSource>();
        EXPECT_TRUE(otherSource == nullptr || otherSource->played.empty());
    }
}

TEST(ObjectManager, SkeletalAnimationsOfStates) {
    HeadlessRuntime rt;
    auto states = std::vector{S(Kind::Hide), S(Kind::Create, "Swing"), S(Kind::Skeletal, "Opened", true),
                              S(Kind::Skeletal, "Loop")};
    ObjectManager& door = MakeObject(rt, "Door", states, true, true);
    SkeletonAnimation& player = *door.skeletonAnim;

    // A state that is not skeletal starts its skeletal animation 2 s after.
    door.DoState(1);
    // The two runs bracket the 2 s delay: nothing has played at 1.9 s, and Swing is running at 2.1
    // s.
    rt.RunFor(1.9);
    EXPECT_TRUE(player.played.empty());
    rt.RunFor(0.2);
    EXPECT_EQ(player.current(0), "Swing");

    // A skeletal state that leads on: at once, then NextState after its duration.
    door.DoState(2);
    EXPECT_EQ(player.current(0), "Opened");
    // The store is already one state ahead while Opened is still playing, so a game closed at this
    // moment would restore Loop and not play Opened again.
    EXPECT_EQ(Stored(rt, "Door"), 3);
    // Opened is 0.8 s long, so at 0.75 s the door is still in state 2, and at 0.85 s NextState has
    // moved it to 3.
    rt.RunFor(0.75);
    EXPECT_EQ(door.CurrentStateNumber, 2);
    rt.RunFor(0.1);
    EXPECT_EQ(door.CurrentStateNumber, 3);
    EXPECT_EQ(player.current(0), "Loop");
    EXPECT_TRUE(player.loop(0));

    // The restore puts the figure straight into its stored animation.
    HeadlessRuntime next;
    next.store().SetInt("Door-StateNumber", 3);
    ObjectManager& again = MakeObject(next, "Door", states, true, true);
    again.SkeletalChild()->SetActive(false);
    next.CreateObject("Restore").AddComponent<AllObjectsStates>();
    EXPECT_TRUE(again.SkeletalChild()->activeSelf());
    EXPECT_EQ(again.skeletonAnim->current(0), "Loop");
    EXPECT_TRUE(again.skeletonAnim->loop(0));
}

TEST(ObjectManager, StatesThatDoNotExist) {
    HeadlessRuntime rt;
    ObjectManager& o = MakeObject(rt, "Rug", {S(Kind::Hide), S(Kind::Create)});
    LogCapture log;
    // With two states, 5 is out of range. The call logs, switches the object off and leaves the
    // store untouched, so a bad number is not carried into the next start.
    o.DoState(5);
    EXPECT_TRUE(log.Contains("State 5 not defined."));
    EXPECT_FALSE(o.gameObject().activeSelf());
    EXPECT_EQ(Stored(rt, "Rug"), -1);

    o.DoState(1);
    o.NextState();
    EXPECT_TRUE(log.Contains("Rug has no state defined for next."));
    EXPECT_EQ(o.CurrentStateNumber, 1);
    EXPECT_EQ(Stored(rt, "Rug"), 1);

    // An object without states, or with a stored number past its states, is left alone.
    HeadlessRuntime next;
    next.store().SetInt("Rug-StateNumber", 7);
    // For an object with an empty state list even 0 is past the end, so the restore must not take
    // a stored 0 as a usable index.
    next.store().SetInt("Empty-StateNumber", 0);
    ObjectManager& rug = MakeObject(next, "Rug", {S(Kind::Hide), S(Kind::Create)});
    ObjectManager& empty = MakeObject(next, "Empty", {});
    next.CreateObject("Restore").AddComponent<AllObjectsStates>();
    EXPECT_TRUE(rug.gameObject().activeSelf());
    EXPECT_TRUE(empty.gameObject().activeSelf());
}

TEST(ObjectManager, PreviewShowsWithoutStoringOrSound) {
    HeadlessRuntime rt;
    auto states = std::vector{S(Kind::Hide), S(Kind::Create)};
    states[1].audio = AudioClip{"saw"};
    ObjectManager& plain = MakeObject(rt, "Sofa", states);
    ObjectManager& door = MakeObject(rt, "Door", {S(Kind::Hide), S(Kind::Skeletal, "Loop")}, true, true);
    plain.gameObject().SetActive(false);
    plain.ShowPreview(1);
    door.ShowPreview(1);
    EXPECT_TRUE(plain.gameObject().activeSelf());
    EXPECT_EQ(Played(plain), std::vector<std::string>{"Preview"});
    // A skeletal preview plays Opened first and then the state's own animation, here Loop; the Art
    // animator gets no Preview clip in that case.
    EXPECT_EQ(door.skeletonAnim->played, (std::vector<std::string>{"Opened", "Loop"}));
    EXPECT_TRUE(Played(door).empty());
    EXPECT_FALSE(rt.store().HasKey("Sofa-StateNumber"));
    EXPECT_FALSE(rt.store().HasKey("Door-StateNumber"));
    EXPECT_EQ(plain.GetComponent<AudioSource>(), nullptr);
}

// ---- A place and its versions ------------------------------------------------------

namespace {

// Owns the runtime the pointers lead into, so they are valid no longer than the Place itself.
// versions[v][i] is the same object as entry i of group v in groupOfObjects, so tests can inspect
// it without going through the manager.
struct Place {
    HeadlessRuntime rt;
    ObjectsManager* place = nullptr;
    GameObject* window = nullptr;
    std::vector<std::vector<ObjectManager*>> versions;

    // `objects` objects per version, each with the given states.
    Place(int versionCount, int objects, const std::vector<ObjectManager::state>& states) {
        window = &rt.CreateObject("Select Type Of Object");
        place = &rt.CreateObject("Sofa Place").AddComponent<ObjectsManager>();
        place->SelectUI = *window;
        for (int v = 0; v < versionCount; ++v) {
            ObjectsManager::GroupOfObjects g;
            versions.emplace_back();
            for (int i = 0; i < objects; ++i) {
                ObjectManager& o = MakeObject(rt, "Sofa" + std::to_string(v) + "_" + std::to_string(i), states,
                                              true, states.back().animationType == Kind::Skeletal);
                versions.back().push_back(&o);
                g.objects.push_back(o);
            }
            place->groupOfObjects.push_back(g);
        }
    }
};

}  // namespace

TEST(ObjectsManager, SubmitEntersTheLastStateOrTheOneBeforeASkeletalLastState) {
    struct Case {
        Kind last;
        int entered;
    };
    // Four states have indexes 0 to 3. When the last is skeletal, submitting enters 3 - 1 = 2,
    // FadeInLeft; when it is Create, submitting enters 3 itself.
    for (const Case c : {Case{Kind::Skeletal, 2}, Case{Kind::Create, 3}}) {
        SCOPED_TRACE(AnimationTypeName(c.last));
        Place p(2, 3, {S(Kind::Hide), S(Kind::Create), S(Kind::FadeInLeft), S(c.last, "Loop")});
        // Gives one object of the version that is not chosen a stored number, so the check after
        // the submit can show that the key is deleted.
        p.rt.store().SetInt("Sofa0_1-StateNumber", 1);
        p.place->SelectObject(1);
        for (ObjectManager* o : p.versions[0]) EXPECT_FALSE(o->gameObject().activeSelf());
        for (ObjectManager* o : p.versions[1]) EXPECT_EQ(o->CurrentStateNumber, 3);  // previewed
        EXPECT_EQ(p.place->selectedObject, 1);
        // Submitting acts on the version SelectObject picked, so the two calls must come in this
        // order. The preview leaves CurrentStateNumber at 3, and in the skeletal case the submit
        // moves it back to 2.
        p.place->SubmitObject();
        for (ObjectManager* o : p.versions[1]) {
            EXPECT_EQ(o->CurrentStateNumber, c.entered);
            EXPECT_EQ(Stored(p.rt, o->gameObject().name), c.entered);
        }
        EXPECT_FALSE(p.rt.store().HasKey("Sofa0_1-StateNumber"));
        EXPECT_FALSE(p.window->activeSelf());
    }
}

TEST(ObjectsManager, CloseUIPutsTheVersionsBackAndHidesTheWindowHalfASecondLater) {
    Place p(2, 1, {S(Kind::Hide), S(Kind::Create)});
    // Version 0 is the one in place: it has a stored Create state, while version 1 has no stored
    // number. Closing without a submit must bring back this picture.
    p.rt.store().SetInt("Sofa0_0-StateNumber", 1);
    p.place->SelectObject(1);
    EXPECT_FALSE(p.versions[0][0]->gameObject().activeSelf());
    EXPECT_TRUE(p.versions[1][0]->gameObject().activeSelf());
    p.place->CloseUI();
    EXPECT_TRUE(p.versions[0][0]->gameObject().activeSelf());
    EXPECT_FALSE(p.versions[1][0]->gameObject().activeSelf());
    // The window goes off 0.5 s after the close: it is still on at 0.45 s and off at 0.55 s.
    p.rt.RunFor(0.45);
    EXPECT_TRUE(p.window->activeSelf());
    p.rt.RunFor(0.1);
    EXPECT_FALSE(p.window->activeSelf());
    EXPECT_EQ(Stored(p.rt, "Sofa0_0"), 1);
}

// ---- Hooks and one-shot helpers ----------------------------------------------------------

TEST(ActiveObject, EnteringItsStateSwitchesAccessoriesAndPlaysTheirSound) {
    struct Case {
        bool disableAll, enable;
        int audio;
        bool loop;
    };
    // The third case sets both flags: disableAll wins over enable, so the cloth stays off too.
    // Audio -1 means no sound, and 1 picks the empty clip, which must not count as played.
    const Case cases[] = {{false, true, -1, false}, {false, false, 0, true}, {true, true, 1, false}};
    for (const Case& c : cases) {
        HeadlessRuntime rt;
        GameObject& art = rt.CreateObject("Art");
        auto& animator = art.AddComponent<Animator>();
        GameObject& cloth = rt.CreateObject("ClearingCloth");
        GameObject& bucket = rt.CreateObject("Bucket");
        // Starts in the opposite state to the one enableObject asks for, so a hook that fired on
        // the wrong animator state would show up at the check after Show.
        cloth.SetActive(!c.enable);
        auto& accessories = art.AddComponent<AccessoryObjects>();
        accessories.objects = {cloth, bucket};
        accessories.audios = {AudioClip{"wipe"}, AudioClip{}};
        auto& hook = art.AddComponent<ActiveObject>();
        hook.stateName = "Create";
        hook.objectNumber = 0;
        hook.enableObject = c.enable;
        hook.disableAll = c.disableAll;
        hook.audioNumber = c.audio;
        hook.loop = c.loop;
        hook.Hook();
        animator.Play("Show");
        EXPECT_EQ(cloth.activeSelf(), !c.enable);
        animator.Play("Create");
        EXPECT_EQ(cloth.activeSelf(), c.disableAll ? false : c.enable);
        EXPECT_EQ(bucket.activeSelf(), !c.disableAll);
        auto* source = art.GetComponent<AudioSource>();
        if (c.audio == 0) {
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(source->played, std::vector<std::string>{"wipe"});
            EXPECT_EQ(source->loop, c.loop);
        } else {
            EXPECT_TRUE(source == nullptr || source->played.empty());  // none, or an empty clip
        }
    }
}

TEST(OneShotHelpers, ActWhenCreated) {
    HeadlessRuntime rt;
    ObjectManager& fish = MakeObject(rt, "fish1", {S(Kind::Hide), S(Kind::Create)});
    GameObject& pan = rt.CreateObject("Pan");
    pan.SetActive(false);
    auto& sprite = rt.CreateObject("Wall").AddComponent<SpriteRenderer>();
    sprite.sprite = Sprite{"house/wall_old"};
    Ref<ObjectManager> fishRef = fish;
    Ref<GameObject> panRef = pan;
    Ref<SpriteRenderer> wallRef = sprite;
    // The builder sets each field before the components wake, so the helpers find their targets
    // when they act. It captures locals by reference, which holds because the template is used
    // only within this statement.
    rt.Instantiate(Template("Script", [&](GameObject& o) {
        o.AddComponent<ObjectDoNext>().objects = {fishRef};
        o.AddComponent<ObjectSetActive>().objects = {panRef};
        auto& m = o.AddComponent<ChangeMaterial>();
        m.Object = wallRef;
        m.newMaterial = {Sprite{"house/wall_new"}, Color::FromHex("#ffeecc")};
    }));
    // No frame is stepped between Instantiate and these checks: the helpers do their work at
    // creation. The fish moves on by one, from state 0.
    EXPECT_EQ(fish.CurrentStateNumber, 1);
    EXPECT_EQ(Stored(rt, "fish1"), 1);
    EXPECT_TRUE(pan.activeSelf());
    EXPECT_EQ(sprite.sprite.name, "house/wall_new");
    EXPECT_EQ(sprite.color, Color::FromHex("#ffeecc"));
    auto& toggle = pan.AddComponent<ObjectActive>();
    toggle.Active(false);
    EXPECT_FALSE(pan.activeSelf());
}
