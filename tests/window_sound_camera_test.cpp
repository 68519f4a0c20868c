// Windows, sound effects, the house view's camera control, the start-up step and
// the one-purpose components.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "presentation/intro.h"
#include "presentation/one_purpose.h"
#include "presentation/pan_zoom.h"
#include "presentation/ui_kit.h"
#include "presentation/window_manager.h"

using namespace tav;

namespace {

// Bundles a runtime with an active sound-effects object, so that the static SFXManager calls have
// a source to play on and a test can read the clip names, in order, from `sfx->played`. The source
// is added before the manager, and the tree is activated only when both are there.
struct Scene {
    HeadlessRuntime rt;
    GameObject* sfxObject = nullptr;
    AudioSource* sfx = nullptr;
    Scene() {
        sfxObject = &rt.CreateObject("SFX");
        sfx = &sfxObject->AddComponent<AudioSource>();
        sfxObject->AddComponent<SFXManager>();
        rt.ActivateTree(*sfxObject);
    }
    ~Scene() = default;
    // An object whose components wake up once it is switched on, with their values set.
    GameObject& Object(const char* name) {
        GameObject& o = rt.CreateObject(name);
        o.SetActive(false);
        return o;
    }
};

const AudioClip kClick{"click", 0.1f};

}  // namespace

TEST(SFXManager, EffectsSwitchedOffSilenceExactlyTheCallsThatFollowIt) {
    // Each pass builds its own Scene, so the store and the `played` lists start fresh for both
    // values of the switch.
    for (int effects : {1, 0}) {
        Scene s;
        // Written after Scene has already activated the SFX object, so the test passes only if the
        // switch is read later than that activation.
        s.rt.store().SetInt("AudioEffects", effects);
        GameObject& byCalling = s.Object("By Calling");
        auto& own = byCalling.AddComponent<AudioSource>();
        own.clip = AudioClip{"chime", 0.3f};
        auto& caller = byCalling.AddComponent<PlayAudioByCalling>();
        GameObject& always = s.Object("Always");
        auto& alwaysSource = always.AddComponent<AudioSource>();
        alwaysSource.clip = AudioClip{"bell", 0.3f};
        always.AddComponent<PlayAudio>();
        byCalling.SetActive(true);

        SFXManager::PlaySFX(kClick);
        // The delay has to be set before PlayWithDelay. At 0.5 s it runs out inside the 0.6 s run
        // below.
        SFXManager::SetDelay(0.5f);
        SFXManager::PlayWithDelay(AudioClip{"late", 0.1f});
        caller.playAudio();
        SFXManager::PlaySFX2(AudioClip{"always", 0.1f});
        always.SetActive(true);
        s.rt.RunFor(0.6);

        // "late" is asked for before "always" but is heard last, because its delay runs out only
        // during RunFor. With the switch at 0 only the PlaySFX2 clip is left in the list.
        const std::vector<std::string> expected =
            effects == 1 ? std::vector<std::string>{"click", "always", "late"} : std::vector<std::string>{"always"};
        EXPECT_EQ(s.sfx->played, expected) << "AudioEffects " << effects;
        EXPECT_EQ(own.played.size(), effects == 1 ? 1u : 0u);
        EXPECT_EQ(alwaysSource.played.size(), 1u);  // PlayAudio plays whatever the switch says
    }
}

TEST(SFXManager, AFreshStoreHasEffectsOn) {
    // No "AudioEffects" value is written here, so this pins what a missing key means.
    Scene s;
    SFXManager::PlaySFX(kClick);
    EXPECT_EQ(s.sfx->played.size(), 1u);
}

TEST(WindowManager, OpensAtOnceAndClosesAfterItsClipGivingTheCameraBack) {
    Scene s;
    GameObject& cam = s.Object("Main Camera");
    cam.AddComponent<Camera>();
    auto& panZoom = cam.AddComponent<PanZoom>();
    GameObject& canvas = s.Object("Canvas");
    canvas.AddComponent<Canvas>();
    ui::UiWindow& window = ui::AddWindow(canvas, "Window", "ui/exit_window", {900, 1000});
    auto& manager = s.Object("Window Manager").AddComponent<WindowManager>();
    manager.panelIn = AudioClip{"in", 0.1f};
    manager.panelOut = AudioClip{"out", 0.1f};
    manager.EnvironmentCamera = Ref<Component>(&panZoom);
    // Everything was created switched off and goes on only now, when the clips and the camera
    // reference are set.
    for (GameObject* o : {&cam, &canvas, &manager.gameObject()}) o->SetActive(true);

    // No frame is run before the checks, so showing the window and switching the camera control
    // off must both happen inside the call.
    manager.OpenWindow(window.gameObject());
    EXPECT_TRUE(window.gameObject().activeSelf());
    EXPECT_FALSE(panZoom.enabled());
    manager.CloseWindow(window.gameObject());
    EXPECT_EQ(window.GetComponent<Animator>()->currentState(), ui::UiWindow::kCloseClip);
    // The two runs bracket the end of the closing: the window is still there after 0.6 s and gone
    // after 0.75 s in all. A change to the length of the close clip has to stay between these or
    // move them.
    s.rt.RunFor(0.6);
    EXPECT_TRUE(window.gameObject().activeSelf());  // still closing
    s.rt.RunFor(0.15);
    EXPECT_FALSE(window.gameObject().activeSelf());
    EXPECT_TRUE(panZoom.enabled());
    EXPECT_EQ(s.sfx->played, (std::vector<std::string>{"in", "out"}));

    // With a style choice of a cutscene open, the camera stays off.
    manager.selectObjectInTimeline = [] { return true; };
    manager.OpenWindow(window.gameObject());
    manager.CloseWindow(window.gameObject());
    s.rt.RunFor(1.0);
    EXPECT_FALSE(window.gameObject().activeSelf());
    // The control was enabled again after the first close, so finding it off here shows that this
    // second opening took it and the close did not give it back.
    EXPECT_FALSE(panZoom.enabled());
}

TEST(WindowManager, AWindowOpenedAgainWhileItClosesStaysOpen) {
    Scene s;
    GameObject& canvas = s.Object("Canvas");
    canvas.AddComponent<Canvas>();
    ui::UiWindow& window = ui::AddWindow(canvas, "Window", "ui/message_window", {900, 900});
    // The manager gets no clips and no camera in this test, so opening and closing must also work
    // with those fields left unset.
    auto& manager = s.Object("Window Manager").AddComponent<WindowManager>();
    canvas.SetActive(true);
    manager.gameObject().SetActive(true);

    manager.OpenWindow(window.gameObject());
    manager.CloseWindow(window.gameObject());
    // Well inside the closing, which the test above shows to last more than 0.6 s.
    s.rt.RunFor(0.3);
    manager.OpenWindow(window.gameObject());  // the next message, in the same window
    EXPECT_EQ(window.GetComponent<Animator>()->currentState(), ui::UiWindow::kOpenClip);
    // Long past the moment the interrupted close would have hidden the window, so a leftover of
    // that close would show up here.
    s.rt.RunFor(2.0);
    EXPECT_TRUE(window.gameObject().activeSelf());
    // Closed again, it goes as before.
    manager.CloseWindow(window.gameObject());
    s.rt.RunFor(1.0);
    EXPECT_FALSE(window.gameObject().activeSelf());
}

namespace {

// A Scene with one camera under PanZoom control. The zoom limits and bounds are set before the
// camera object is switched on. Tests set the input for one frame, call Frame and then read the
// camera.
struct View {
    Scene s;
    Camera* camera = nullptr;
    PanZoom* panZoom = nullptr;
    View() {
        GameObject& cam = s.Object("Main Camera");
        camera = &cam.AddComponent<Camera>();
        camera->orthographicSize = 5;
        panZoom = &cam.AddComponent<PanZoom>();
        panZoom->zoomOutMin = 2;
        panZoom->zoomOutMax = 8;
        panZoom->EnvironmentBounds = Bounds{{0, 0}, {10, 10}};
        cam.SetActive(true);
    }
    Vec2 at() const { return camera->gameObject().position().xy(); }
    InputState& in() { return s.rt.input(); }
    // Step comes first so that the components still see the input a test has just set; BeginFrame
    // then readies the input for the next frame. Tests set `pointerDownThisFrame` and
    // `mouseWheelDelta` once and do not reset them.
    void Frame() {
        s.rt.Step();
        in().BeginFrame();
    }
};

}  // namespace

TEST(PanZoom, APinchThatSpreadsTheFingersBy100PixelsZoomsInByOne) {
    View v;
    v.in().touches = {{400, 900}, {600, 900}};
    v.Frame();
    EXPECT_FLOAT_EQ(v.camera->orthographicSize, 5);  // the first frame of two fingers only measures
    // The gap grows from 200 to 300 pixels, and the size goes from 5 to 4: 0.01 per pixel.
    v.in().touches = {{350, 900}, {650, 900}};  // 100 pixels wider
    v.Frame();
    EXPECT_FLOAT_EQ(v.camera->orthographicSize, 4);
    for (int i = 0; i < 10; ++i) {
        // The gap starts at 320 pixels and grows by 80 a frame. At 0.01 per pixel the size runs
        // 3.8, 3.0, 2.2 and would then pass 2, so the later frames push against the limit.
        v.in().touches = {{340.f - 40 * i, 900}, {660.f + 40 * i, 900}};
        v.Frame();
    }
    EXPECT_FLOAT_EQ(v.camera->orthographicSize, 2);  // never below zoomOutMin
    // The fingers are lifted first, so that only the wheel acts on the zoom in this frame.
    v.in().touches.clear();
    v.in().mouseWheelDelta = -100;  // the wheel zooms out, never beyond zoomOutMax
    v.Frame();
    EXPECT_FLOAT_EQ(v.camera->orthographicSize, 8);
}

TEST(PanZoom, DragMovesTheViewWithTheFingerAndStopsAtTheBounds) {
    View v;
    // World units per pixel at the starting zoom. Nothing in this test zooms, so the value holds
    // to the end.
    const float unit = v.camera->worldPerPixel();
    v.in().pointerHeld = v.in().pointerDownThisFrame = true;
    v.in().pointerScreen = {540, 960};
    v.Frame();
    // Dragging 100 pixels to the right moves the view left, so the garden follows the finger.
    v.in().pointerScreen = {640, 960};
    v.Frame();
    EXPECT_NEAR(v.at().x, -100 * unit, 1e-4);
    EXPECT_TRUE(PanZoom::isPainng);
    // A drag that would leave the bounds leaves the camera where it is.
    const Vec2 before = v.at();
    // 6 / unit pixels are 6 world units, too far for these bounds. The exact comparison below
    // means the whole move is refused, not shortened to stop at the edge.
    v.in().pointerScreen = {640 + 6 / unit, 960};
    v.Frame();
    EXPECT_EQ(v.at(), before);
    v.in().pointerHeld = false;
    v.Frame();
    EXPECT_FALSE(PanZoom::isPainng);
}

TEST(Intro, TheFirstStartWritesTheIdOnceAndEveryStartIsCounted) {
    HeadlessRuntime rt;
    rt.RegisterScene("MainPage", [](Runtime& r) { r.CreateObject("Page"); });
    // Plays one start of the app. Both starts share `rt` and so its store, which is how the second
    // one finds what the first one saved.
    auto start = [&] {
        rt.RegisterScene("Intro", [](Runtime& r) {
            GameObject& o = r.CreateObject("Intro");
            o.AddComponent<AudioSource>().clip = AudioClip{"chime", 0.5f};
            o.AddComponent<Intro>();
        });
        rt.LoadSceneNow("Intro");
        // Set after the scene is loaded, so the 60 checked below must be written during the two
        // frames that follow.
        rt.time().targetFrameRate = 30;
        rt.Frames(2);
    };
    rt.store().SetInt("ShowFullCurtain", 1);
    start();
    EXPECT_EQ(rt.sceneName(), "MainPage");
    EXPECT_EQ(rt.time().targetFrameRate, 60);
    // The fallback 9 differs from both the 1 stored before and the 0 expected, so a missing key
    // cannot pass for a reset one.
    EXPECT_EQ(rt.store().GetInt("ShowFullCurtain", 9), 0);
    EXPECT_EQ(rt.store().GetInt("NumberOfEnteries", 0), 1);
    const std::string id = rt.store().GetString("ID");
    EXPECT_FALSE(id.empty());
    // A known value takes the place of the generated id; a second start that wrote an id again
    // would overwrite it.
    rt.store().SetString("ID", "kept");
    start();
    EXPECT_EQ(rt.store().GetString("ID"), "kept");
    EXPECT_EQ(rt.store().GetInt("NumberOfEnteries", 0), 2);
}

TEST(OnePurpose, TimedSwitchesAndTexts) {
    Scene s;
    GameObject& off = s.Object("Off");
    off.AddComponent<DeactiveAfterTime>().time = 0.5f;
    GameObject& gone = s.Object("Gone");
    gone.AddComponent<DestroyAfterTime>().time = 0.5f;
    // Tells whether the object still exists. After the destruction only this may be used, not the
    // plain reference `gone`.
    Ref<GameObject> goneRef(gone);
    GameObject& label = s.Object("Label");
    auto& text = label.AddComponent<Text>();
    auto& define = label.AddComponent<DefineText>();
    define.text = "سلام";
    define.textInUI = text;
    GameObject& a = s.Object("A");
    GameObject& b = s.Object("B");
    GameObject& lister = s.Object("Lister");
    auto& list = lister.AddComponent<DeactiveObjects>();
    list.objects = {Ref<GameObject>(a), Ref<GameObject>(b)};
    // The order matters: `lister` comes last, after `a` and `b`. It switches them off as it wakes,
    // and if it came earlier this loop would switch them on again.
    for (GameObject* o : {&off, &gone, &label, &a, &b, &lister}) o->SetActive(true);

    EXPECT_EQ(text.text, "سلام");
    EXPECT_FALSE(a.activeSelf());
    EXPECT_FALSE(b.activeSelf());
    // The checks at 0.4 s and 0.6 s lie on either side of the 0.5 s set for both timers.
    s.rt.RunFor(0.4);
    EXPECT_TRUE(off.activeSelf());
    EXPECT_TRUE(goneRef);
    s.rt.RunFor(0.2);
    EXPECT_FALSE(off.activeSelf());
    EXPECT_FALSE(goneRef);
}

TEST(OnePurpose, ParticlesEndTheirObjectOnlyWhenTheyHaveDied) {
    for (bool onlyDeactivate : {true, false}) {
        Scene s;
        GameObject& effect = s.Object("Effect");
        // The particles sit on a child while the component sits on the parent, so the search has
        // to reach below its own object. The checks at 0.6 s and 1.2 s lie on either side of the
        // 0.8 s duration.
        effect.CreateChild("Sparks").AddComponent<ParticleEffect>().duration = 0.8f;
        effect.AddComponent<AutoDestructAfterParticleSystem>().OnlyDeactivate = onlyDeactivate;
        GameObject& plain = s.Object("Plain");
        plain.AddComponent<AutoDestructAfterParticleSystem>();
        Ref<GameObject> effectRef(effect), plainRef(plain);
        effect.SetActive(true);
        plain.SetActive(true);
        s.rt.RunFor(0.6);
        EXPECT_TRUE(effectRef && effect.activeSelf());
        s.rt.RunFor(0.6);
        if (onlyDeactivate) {
            // Stops the test here if the object was destroyed, since the next line would otherwise
            // use a dead reference.
            ASSERT_TRUE(effectRef);
            EXPECT_FALSE(effect.activeSelf());
        } else {
            EXPECT_FALSE(effectRef);
        }
        s.rt.RunFor(2);
        EXPECT_TRUE(plainRef && plain.activeSelf());  // no particle effect: left alone
    }
}

TEST(OnePurpose, FlyTurnsTowardItsGoalBeforeMoving) {
    Scene s;
    GameObject& target = s.Object("Target");
    target.transform.position = {10, 0, 0};  // to the right: atan2(10, 0) = 90 degrees
    GameObject& bird = s.Object("Bird");
    bird.AddComponent<Fly>().target = target;
    target.SetActive(true);
    bird.SetActive(true);
    s.rt.Step();
    EXPECT_GT(bird.transform.rotation, 0);
    EXPECT_EQ(bird.position().x, 0);  // still turning: no move yet
    // Long enough to finish the turn and set off, but not to arrive: x must lie strictly between
    // the start at 0 and the target at 10.
    s.rt.RunFor(3);
    EXPECT_NEAR(bird.transform.rotation, 90, 1);
    EXPECT_GT(bird.position().x, 0);
    EXPECT_LT(bird.position().x, 10);
}

TEST(OnePurpose, AnimationStateHooks) {
    Scene s;
    GameObject& o = s.Object("Door");
    auto& animator = o.AddComponent<Animator>();
    animator.AddState(AnimationClip{"Open", 1});
    animator.AddState(AnimationClip{"Closed", 1});
    auto& sound = o.AddComponent<AudioSource>();
    // Five seconds long, so the clip cannot simply run out before the check that it has stopped.
    sound.clip = AudioClip{"creak", 5};
    o.AddComponent<StopAudio>().state = "Closed";
    auto& props = o.AddComponent<SetAnimateProperties>();
    props.state = "Open";
    props.ApplyRootMotion = true;
    auto& play = o.AddComponent<PlayAnimation>();
    play.AnimationName = "Open";
    o.SetActive(true);
    EXPECT_EQ(animator.currentState(), "Open");
    s.rt.Step();
    EXPECT_TRUE(animator.applyRootMotion);
    sound.Play();
    // The sound must stop within this call, as no frame is run before the check; the root motion
    // setting is checked only after the next step.
    animator.Play("Closed");
    EXPECT_FALSE(sound.isPlaying());  // paused on entering the state
    s.rt.Step();
    EXPECT_FALSE(animator.applyRootMotion);  // back to what it was before "Open"
    play.EnableUpdate = true;
    s.rt.Step();
    EXPECT_EQ(animator.currentState(), "Open");  // asked for again every frame
}
