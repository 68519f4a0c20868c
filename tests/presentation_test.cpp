// The presentation components as the headless backend keeps them: what would be
// shown and heard, and how it moves with game time and pointer input.

#include "platform/presentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/services.h"

namespace tav {
namespace {

float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Builds one object with its values set before it wakes up, like a scene does.
template <class T>
T& Spawn(Runtime& rt, const std::string& name, std::function<void(T&)> configure, Vec3 at = {}) {
    // Filled in while Instantiate runs the template, so it is set by the time it is dereferenced.
    // The returned reference belongs to the spawned object and is good only while that object
    // lives.
    T* made = nullptr;
    rt.Instantiate(Template(name,
                            [&](GameObject& o) {
                                made = &o.AddComponent<T>();
                                configure(*made);
                            }),
                   at);
    return *made;
}

// ---- Color ------------------------------------------------------------------------

TEST(ColorFromHex, ReadsRgbAndRgbaAndFallsBackToWhite) {
    // The default colour doubles as the fallback. One bad digit rejects the whole text:
    // "#FF0000Z0" gives white, not red with full alpha. Digits may be in either case, and an alpha
    // of 80 is 128 of 255, about 0.5.
    const Color white{};
    struct Case {
        const char* hex;
        Color expected;
    } cases[] = {
        {"#FF0000", {1, 0, 0, 1}},
        {"#00ff0080", {0, 1, 0, 128 / 255.0f}},
        {"#336699", {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1}},
        {"#000000", {0, 0, 0, 1}},
        {"FF0000", white},     // no '#'
        {"#FF000", white},     // too short
        {"#FF00000", white},   // between the two lengths
        {"#GG0000", white},    // not hexadecimal
        {"#FF0000Z0", white},  // bad alpha
        {"", white},
    };
    for (const auto& c : cases) {
        const Color got = Color::FromHex(c.hex);
        EXPECT_FLOAT_EQ(got.r, c.expected.r) << c.hex;
        EXPECT_FLOAT_EQ(got.g, c.expected.g) << c.hex;
        EXPECT_FLOAT_EQ(got.b, c.expected.b) << c.hex;
        EXPECT_FLOAT_EQ(got.a, c.expected.a) << c.hex;
    }
}

// ---- Animator ---------------------------------------------------------------------------

// A window: closed by default, opened by a trigger, with a one-off opening clip.
Animator& WindowAnimator(Runtime& rt, int& openedHooks) {
    // The hook keeps a reference to the caller's counter, so the counter must live for as long as
    // the animator can enter "Open".
    return Spawn<Animator>(rt, "Window", [&](Animator& a) {
        // The values are the name, the clip length in seconds and whether it loops.
        a.AddState({"Closed", 1.0f, true});
        a.AddState({"Open", 0.5f, false});
        a.transitions.push_back({.from = "Closed", .to = "Open", .trigger = "Open"});
        a.transitions.push_back({.from = "Open", .to = "Closed", .trigger = "Close"});
        a.defaultState = "Closed";
        a.OnStateEnter("Open", [&] { ++openedHooks; });
    });
}

TEST(Animator, TriggerMovesAtOnceRunsHookAndWaitsWhenNoTransitionMatches) {
    HeadlessRuntime rt;
    int opened = 0;
    Animator& a = WindowAnimator(rt, opened);
    EXPECT_EQ(a.currentState(), "Closed");  // entered on enable

    // Lets some time pass in "Closed" so that the stateTime of 0 checked below shows a restart on
    // entry.
    rt.RunFor(0.3);
    // A trigger is tried against the current state's transitions inside the call, so the new
    // state, the hook and the consumed trigger are visible without a frame.
    a.SetTrigger("Open");
    EXPECT_EQ(a.currentState(), "Open");
    EXPECT_EQ(a.stateTime(), 0);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(a.triggerPending("Open"));  // consumed

    // Nothing leaves "Open" on "Open": the trigger waits for a state that takes it.
    a.SetTrigger("Open");
    EXPECT_TRUE(a.triggerPending("Open"));
    // This call makes one move only. "Closed" would accept the waiting "Open" trigger, but that is
    // left for the next update, so the state can be read as "Closed" in between.
    a.SetTrigger("Close");
    EXPECT_EQ(a.currentState(), "Closed");
    rt.Step();  // the waiting trigger is taken on the next update
    EXPECT_EQ(a.currentState(), "Open");
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(a.played, (std::vector<std::string>{"Closed", "Open", "Closed", "Open"}));
    // Lists the triggers as they were set, including the one that had to wait, while played lists
    // the states entered.
    EXPECT_EQ(a.triggers, (std::vector<std::string>{"Open", "Open", "Close"}));

    // A reset trigger is forgotten.
    a.SetTrigger("Open");
    a.ResetTrigger("Open");
    // Without the reset, the pending "Open" would reopen the window on the first of the three
    // frames that follow.
    a.SetTrigger("Close");
    rt.Frames(3);
    EXPECT_EQ(a.currentState(), "Closed");
}

TEST(Animator, BoolsAndIntegersMoveWhileTheyMatchWithoutReenteringEveryFrame) {
    HeadlessRuntime rt;
    Animator& a = Spawn<Animator>(rt, "Character", [](Animator& c) {
        c.AddState({"Idle", 1.0f, true});
        c.AddState({"Walk", 0.8f, true});
        c.AddState({"Cheer", 1.5f, false});
        // An empty from matches whatever state the animator is in. The condition stays true while
        // walking is set, so the animator has to skip a move into the state it is already in, or
        // the clip would restart at every check.
        c.transitions.push_back({.from = "", .to = "Walk", .boolName = "walking", .boolValue = true});
        c.transitions.push_back({.from = "Walk", .to = "Idle", .boolName = "walking", .boolValue = false});
        c.transitions.push_back({.from = "Idle", .to = "Cheer", .intName = "mood", .intValue = 2});
        c.defaultState = "Idle";
    });

    a.SetBool("walking", true);
    EXPECT_EQ(a.currentState(), "Walk");
    rt.Frames(10);  // the condition still holds; "Walk" is not entered again
    EXPECT_EQ(a.played, (std::vector<std::string>{"Idle", "Walk"}));
    EXPECT_GT(a.stateTime(), 0);

    a.SetInteger("mood", 2);  // only from "Idle"
    EXPECT_EQ(a.currentState(), "Walk");
    // Two moves are now possible in a row, "Walk" to "Idle" and "Idle" to "Cheer", but the call
    // makes just the first. The integer is not used up the way a trigger is, so it still matches
    // on the next frame.
    a.SetBool("walking", false);
    EXPECT_EQ(a.currentState(), "Idle");
    rt.Step();  // mood is still 2: from "Idle" to "Cheer" on the next check
    EXPECT_EQ(a.currentState(), "Cheer");
    EXPECT_EQ(a.played, (std::vector<std::string>{"Idle", "Walk", "Idle", "Cheer"}));
    EXPECT_TRUE(a.GetBool("walking") == false && a.GetInteger("mood") == 2);
    // A parameter that was never set reads as 0 and not as an error.
    EXPECT_EQ(a.GetInteger("unknown"), 0);
}

TEST(Animator, NonLoopingClipStaysAtItsEndAndLoopingClipKeepsPlaying) {
    HeadlessRuntime rt;
    int opened = 0;
    Animator& a = WindowAnimator(rt, opened);
    a.speed = 2;
    // Enters the state directly, without a transition, and still runs the enter hook.
    a.Play("Open");
    EXPECT_EQ(opened, 1);
    EXPECT_FLOAT_EQ(a.currentLength(), 0.5f);
    rt.RunFor(0.1);  // 0.2 s of clip at double speed
    EXPECT_NEAR(a.stateTime(), 0.2f, 1e-3);
    // At double speed this adds 4 s of clip time to a clip of 0.5 s, so the time must stop at 0.5
    // and the state must not be left or entered again.
    rt.RunFor(2.0);
    EXPECT_EQ(a.currentState(), "Open");
    EXPECT_FLOAT_EQ(a.stateTime(), 0.5f);
    EXPECT_EQ(a.played, (std::vector<std::string>{"Closed", "Open"}));

    // "Closed" lasts 1 s, so half way is 0.5 s. Another second at double speed brings the time to
    // about 2.5: a looping state keeps counting past its length and does not wrap to 0.
    a.Play("Closed", 0.5f);  // looping, started half way
    EXPECT_FLOAT_EQ(a.stateTime(), 0.5f);
    rt.RunFor(1.0);
    EXPECT_GT(a.stateTime(), 1.0f);
    EXPECT_EQ(a.currentState(), "Closed");

    a.Play("NoSuchState");  // entered with no clip
    EXPECT_EQ(a.currentLength(), 0);
}

TEST(Animator, HookThatPlaysAnotherStateWins) {
    HeadlessRuntime rt;
    Animator& a = Spawn<Animator>(rt, "Flash", [](Animator& f) {
        f.AddState({"Flash", 0.3f, false});
        f.AddState({"Idle", 1.0f, true});
    });
    // The hook calls Play from inside the outer Play. Once the hook returns, the outer call must
    // not apply its own start offset, or "Idle" would begin part way through instead of at 0.
    a.OnStateEnter("Flash", [&] { a.Play("Idle"); });
    a.Play("Flash", 0.5f);
    EXPECT_EQ(a.currentState(), "Idle");
    EXPECT_EQ(a.stateTime(), 0);
    EXPECT_EQ(a.played, (std::vector<std::string>{"Flash", "Idle"}));
}

TEST(Animator, LayerWeights) {
    HeadlessRuntime rt;
    Animator& a = Spawn<Animator>(rt, "Character", [](Animator&) {});
    // Layer 0 has full weight from the start, while layer 1 has none until it is set.
    EXPECT_EQ(a.GetLayerWeight(0), 1);
    EXPECT_EQ(a.GetLayerWeight(1), 0);
    a.SetLayerWeight(1, 0.25f);
    EXPECT_EQ(a.GetLayerWeight(1), 0.25f);
}

// ---- SkeletonAnimation -----------------------------------------------------------------

TEST(SkeletonAnimation, KnownNamesPlayWithTheirDurationUnknownOnesWarn) {
    HeadlessRuntime rt;
    // Maps an animation name to its length in seconds. SetAnimation returns that length, and the
    // first argument picks a track that keeps its own animation and loop flag.
    auto& s = Spawn<SkeletonAnimation>(rt, "Girl", [](SkeletonAnimation& s) {
        s.animations = {{"idle", 2.0f}, {"talk", 1.25f}};
    });
    EXPECT_FLOAT_EQ(s.SetAnimation(0, "talk", true), 1.25f);
    EXPECT_FLOAT_EQ(s.SetAnimation(1, "idle", false), 2.0f);
    EXPECT_EQ(s.current(0), "talk");
    EXPECT_TRUE(s.loop(0));
    EXPECT_EQ(s.current(1), "idle");
    EXPECT_FALSE(s.loop(1));

    LogCapture log;
    // An unknown name returns 0, logs a warning that contains the name, and leaves the track
    // playing what it had. The failed call is not added to played either.
    EXPECT_EQ(s.SetAnimation(0, "dance", true), 0);
    EXPECT_TRUE(log.Contains("dance"));
    EXPECT_EQ(s.current(0), "talk");
    EXPECT_EQ(s.current(7), "");
    EXPECT_EQ(s.played, (std::vector<std::string>{"talk", "idle"}));
    EXPECT_EQ(s.Duration("dance"), 0);
}

// ---- Button ---------------------------------------------------------------------------------

TEST(Button, TapCallsListenersInOrderOnlyWhenReleasedOnItAndUsable) {
    struct Case {
        const char* name;
        // These names are looked up with Find and dereferenced without a check, so they must match
        // the objects created below.
        std::vector<std::string> slideOver;  // objects entered between press and release
        bool interactable;
        bool enabled;
        bool active;
        int clicks;
    } cases[] = {
        {"tap", {}, true, true, true, 1},
        {"slid off", {"Other"}, true, true, true, 0},
        {"slid off and back", {"Other", "Play"}, true, true, true, 1},
        {"not interactable", {}, false, true, true, 0},
        {"component disabled", {}, true, false, true, 0},
        {"object inactive", {}, true, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessRuntime rt;
        GameObject& play = rt.CreateObject("Play");
        auto& button = play.AddComponent<Button>();
        ASSERT_NE(play.GetComponent<PointerTarget>(), nullptr);  // added by the button
        GameObject& other = rt.CreateObject("Other");
        other.AddComponent<PointerTarget>();

        std::vector<int> calls;
        button.AddListener([&] { calls.push_back(1); });
        button.AddListener([&] { calls.push_back(2); });
        button.interactable = c.interactable;
        // The two usability flags are set before the press, while the inactive case is applied
        // between press and release. That case therefore covers a press that began on a working
        // button.
        button.SetEnabled(c.enabled);

        rt.Press(play);
        rt.Step();
        // Entering "Other" takes the pointer off the button and cancels the tap, and entering
        // "Play" again restores it. A frame is stepped after each entry so that they are handled
        // one at a time.
        for (const auto& name : c.slideOver) {
            rt.Enter(*rt.Find(name));
            rt.Step();
        }
        if (!c.active) play.SetActive(false);
        rt.Release();
        rt.Step();

        EXPECT_EQ(button.clicks, c.clicks);
        // Two listeners with different numbers show the order of the calls as well as their count.
        EXPECT_EQ(calls, (c.clicks ? std::vector<int>{1, 2} : std::vector<int>{}));

        // Click() taps directly, under the same rules.
        const bool usable = c.interactable && c.enabled && c.active;
        button.Click();
        // Click() involves no pointer, so the "slid off" case, which had 0 clicks, goes to 1 here.
        // The unusable cases stay at 0.
        EXPECT_EQ(button.clicks, c.clicks + (usable ? 1 : 0));
    }
}

TEST(Button, ReleaseWithoutPressDoesNothingAndListenerMayCloseItsWindow) {
    HeadlessRuntime rt;
    GameObject& window = rt.CreateObject("Window");
    // Made from a template: the button wakes up with its object.
    GameObject& close = *rt.Instantiate(
        Template("Close", [](GameObject& o) { o.AddComponent<Button>(); }), {}, 0, &window);
    auto& button = *close.GetComponent<Button>();
    ASSERT_NE(close.GetComponent<PointerTarget>(), nullptr);
    int later = 0;
    // This listener deactivates the button's own parent in the middle of the tap. The second
    // listener must still be called, so the usable check belongs before the calls and not between
    // them.
    button.AddListener([&] { window.SetActive(false); });
    button.AddListener([&] { ++later; });

    // No press came before this release, so there is no tap to complete.
    rt.Release();
    rt.Step();
    EXPECT_EQ(button.clicks, 0);

    rt.Tap(close);
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(later, 1);  // every listener of the tap runs
    EXPECT_FALSE(window.activeInHierarchy());
}

// ---- Camera ----------------------------------------------------------------------------------

TEST(Camera, ScreenAndWorldRoundTripAtTwoAspects) {
    struct Case {
        int width, height;
    } aspects[] = {{1080, 1920}, {1920, 1080}};
    for (const auto& aspect : aspects) {
        SCOPED_TRACE(std::to_string(aspect.width) + "x" + std::to_string(aspect.height));
        HeadlessRuntime rt;
        Camera& cam = Spawn<Camera>(
            rt, "Main Camera",
            [&](Camera& c) {
                c.orthographicSize = 5;
                c.pixelWidth = aspect.width;
                c.pixelHeight = aspect.height;
            },
            {2, -3, -10});
        // The height is fixed at twice orthographicSize, and the width follows the aspect: half of
        // it is 5 * 1080 / 1920 = 2.8125 in portrait and about 8.89 in landscape.
        const float halfW = 5.0f * aspect.width / aspect.height;
        EXPECT_FLOAT_EQ(cam.visibleSize().x, 2 * halfW);
        EXPECT_FLOAT_EQ(cam.visibleSize().y, 10);

        const float w = static_cast<float>(aspect.width), h = static_cast<float>(aspect.height);
        // Screen y grows downwards from the top left while world y grows upwards. With the camera
        // at y = -3 and a half height of 5, the top edge is at world y 2 and the bottom edge at
        // -8.
        struct Point {
            Vec2 screen, world;
        } corners[] = {
            {{w / 2, h / 2}, {2, -3}},
            {{0, 0}, {2 - halfW, 2}},   // top left
            {{w, h}, {2 + halfW, -8}},  // bottom right
            {{w, 0}, {2 + halfW, 2}},
        };
        for (const auto& p : corners) {
            const Vec2 world = cam.ScreenToWorld(p.screen);
            EXPECT_NEAR(world.x, p.world.x, 1e-4);
            EXPECT_NEAR(world.y, p.world.y, 1e-4);
            const Vec2 back = cam.WorldToScreen(p.world);
            // The tolerance is wider than for world units because one unit covers 192 pixels in
            // portrait and 108 in landscape, which enlarges rounding errors.
            EXPECT_NEAR(back.x, p.screen.x, 1e-2);
            EXPECT_NEAR(back.y, p.screen.y, 1e-2);
        }
        // These points lie inside both screen sizes and away from the corners, so they check that
        // the two conversions undo each other without world values worked out by hand.
        for (Vec2 s : {Vec2{17, 905}, Vec2{333.5f, 12}, Vec2{1000, 1000}}) {
            const Vec2 back = cam.WorldToScreen(cam.ScreenToWorld(s));
            EXPECT_NEAR(back.x, s.x, 1e-2);
            EXPECT_NEAR(back.y, s.y, 1e-2);
        }
        // The view follows the camera object.
        cam.gameObject().SetPosition(Vec2{0, 0});
        // No frame is stepped after the move, so the conversion has to use the camera object's
        // position at the time of the call.
        const Vec2 centre = cam.ScreenToWorld({w / 2, h / 2});
        EXPECT_NEAR(centre.x, 0, 1e-4);
        EXPECT_NEAR(centre.y, 0, 1e-4);
    }
}

TEST(Camera, MainIsTheFirstActiveEnabledCamera) {
    HeadlessRuntime rt;
    EXPECT_EQ(Camera::Main(rt), nullptr);
    GameObject& off = rt.CreateObject("Off Camera");
    off.AddComponent<Camera>();
    off.SetActive(false);
    GameObject& disabled = rt.CreateObject("Disabled Camera");
    disabled.AddComponent<Camera>().SetEnabled(false);
    GameObject& main = rt.CreateObject("Main Camera");
    Camera& cam = main.AddComponent<Camera>();
    // Both earlier cameras are passed over, one because its object is inactive and the other
    // because the component is disabled.
    EXPECT_EQ(Camera::Main(rt), &cam);
    off.SetActive(true);
    // The choice is made afresh on each call and follows the order of creation, so the reactivated
    // older camera takes over from the one returned before.
    EXPECT_EQ(Camera::Main(rt), off.GetComponent<Camera>());
}

// ---- AudioSource ------------------------------------------------------------------------------

// Collects what the backend would play.
struct HeardClips {
    std::vector<std::string> names;
    explicit HeardClips(Runtime& rt) {
        // The callback holds a pointer to this object, so it must not be copied or moved while the
        // runtime can still play sounds. The assignment also replaces a callback set earlier, so
        // one collector per runtime is the limit.
        rt.onAudioPlay = [this](const AudioSource&, const AudioClip& c) { names.push_back(c.name); };
    }
};

TEST(AudioSource, PlaysForTheClipLengthOfGameTime) {
    HeadlessRuntime rt;
    HeardClips heard(rt);
    // The clip is a name and a length in seconds. Play is checked at 0.4 s, inside the 0.5 s clip,
    // and again at 0.6 s, past its end.
    auto& src = Spawn<AudioSource>(rt, "Sfx", [](AudioSource& s) { s.clip = {"coin", 0.5f}; });
    EXPECT_FALSE(src.isPlaying());
    rt.RunFor(1.0);  // playing starts from the moment of Play, not from zero
    src.Play();
    EXPECT_TRUE(src.isPlaying());
    rt.RunFor(0.4);
    EXPECT_TRUE(src.isPlaying());
    rt.RunFor(0.2);
    EXPECT_FALSE(src.isPlaying());

    // Half time: the clip lasts twice as long in frames but the same in game time.
    rt.time().timeScale = 0.5f;
    src.Play();
    rt.RunFor(0.4);
    EXPECT_TRUE(src.isPlaying());
    rt.time().timeScale = 1;

    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.played, (std::vector<std::string>{"coin", "coin"}));
    // For a source that is not muted, what the backend hears matches what the source records.
    EXPECT_EQ(heard.names, src.played);
}

TEST(AudioSource, LoopingPauseAndOneShots) {
    HeadlessRuntime rt;
    HeardClips heard(rt);
    // These values must be set before the object wakes, because playOnAwake takes effect at that
    // moment. The collector is also created first, so that it hears "theme".
    auto& music = Spawn<AudioSource>(rt, "Music", [](AudioSource& s) {
        s.clip = {"theme", 2.0f};
        s.loop = true;
        s.playOnAwake = true;
    });
    EXPECT_TRUE(music.isPlaying());  // started on awake
    // Ten seconds is five times the length of the clip, so the source would have stopped long ago
    // without the loop.
    rt.RunFor(10);
    EXPECT_TRUE(music.isPlaying());
    music.Pause();
    EXPECT_FALSE(music.isPlaying());
    music.UnPause();
    EXPECT_TRUE(music.isPlaying());
    music.Stop();
    EXPECT_FALSE(music.isPlaying());

    auto& sfx = Spawn<AudioSource>(rt, "Sfx", [](AudioSource& s) { s.clip = {"swap", 1.0f}; });
    sfx.Play();
    // The clip lasts 1 s. It has played 0.5 s at the pause, 0.9 s at the check after UnPause and
    // 1.1 s at the last one, so the 3 s spent paused must be left out of the sum.
    rt.RunFor(0.5);
    sfx.Pause();
    rt.RunFor(3);  // paused time does not count
    EXPECT_FALSE(sfx.isPlaying());
    sfx.UnPause();
    rt.RunFor(0.4);
    EXPECT_TRUE(sfx.isPlaying());
    rt.RunFor(0.2);
    EXPECT_FALSE(sfx.isPlaying());

    sfx.PlayOneShot({"bomb", 0.3f});
    EXPECT_TRUE(sfx.isPlaying());
    sfx.PlayOneShot({});  // nothing to play
    // With an empty clip, Play is ignored in the same way as the empty one-shot above: neither
    // adds an entry to played or reaches the backend.
    sfx.clip = {};
    sfx.Play();
    EXPECT_EQ(sfx.played, (std::vector<std::string>{"swap", "bomb"}));
    // The backend's list covers both sources in the order they were heard, while played belongs to
    // a single source.
    EXPECT_EQ(heard.names, (std::vector<std::string>{"theme", "swap", "bomb"}));
}

TEST(AudioSource, MutedSourceRecordsButPlaysNothing) {
    HeadlessRuntime rt;
    HeardClips heard(rt);
    auto& src = Spawn<AudioSource>(rt, "Sfx", [](AudioSource& s) {
        s.clip = {"coin", 0.5f};
        s.mute = true;
        s.playOnAwake = true;
    });
    src.PlayOneShot({"star", 0.5f});
    EXPECT_FALSE(src.isPlaying());
    // A muted play leaves a prefixed entry, so a test can tell a sound that was asked for and
    // silenced from one that was never asked for.
    EXPECT_EQ(src.played, (std::vector<std::string>{"muted:coin", "muted:star"}));
    EXPECT_TRUE(heard.names.empty());

    src.mute = false;
    src.Play();
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(heard.names, (std::vector<std::string>{"coin"}));
}

// ---- NavAgent -------------------------------------------------------------------------------------

TEST(NavAgent, WalksToItsDestinationAndStopsShortByTheStoppingDistance) {
    struct Case {
        float speed, stoppingDistance;
        // Where the agent comes to rest. The target (3, 4) is 5 units away, so stopping 1 unit
        // short covers 4/5 of the way and ends at (2.4, 3.2).
        Vec2 end;
    } cases[] = {
        {2, 0, {3, 4}},
        {7, 0, {3, 4}},  // overshoot in one frame is clamped
        {2, 1, {2.4f, 3.2f}},
        {2, 6, {0, 0}},  // already close enough
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " stop " + std::to_string(c.stoppingDistance));
        HeadlessRuntime rt;
        auto& agent = Spawn<NavAgent>(rt, "Boy", [&](NavAgent& a) {
            a.speed = c.speed;
            a.stoppingDistance = c.stoppingDistance;
        });
        // Without a destination the remaining distance is 0, so code that waits for arrival does
        // not wait.
        EXPECT_EQ(agent.remainingDistance(), 0);
        agent.SetDestination({3, 4});
        EXPECT_FLOAT_EQ(agent.remainingDistance(), 5);
        rt.RunFor(0.5);
        // With a stopping distance of 6 the agent does not move and the remaining distance stays
        // 5, while the formula below would give 6, so that case is left out.
        if (c.stoppingDistance < 5) {
            // After half a second, a speed of 2 leaves 5 - 1 = 4 units and a speed of 7 leaves
            // 1.5.
            EXPECT_NEAR(agent.remainingDistance(), std::max(5 - c.speed * 0.5f, c.stoppingDistance), 1e-3);
        }
        ASSERT_TRUE(rt.RunUntil([&] { return agent.remainingDistance() <= c.stoppingDistance + 1e-4f; }, 10));
        // Extra frames after arrival let the velocity return to zero and would show an agent that
        // creeps on past its stopping point.
        rt.Frames(2);
        const Vec2 at = agent.gameObject().position().xy();
        EXPECT_NEAR(Distance(at, c.end), 0, 1e-3);
        EXPECT_EQ(agent.velocity(), (Vec2{}));  // arrived: no longer walking
    }
}

TEST(NavAgent, VelocityFacesTheWayAndStopHaltsIt) {
    HeadlessRuntime rt;
    GameObject& room = rt.CreateObject("Room");
    // Moves the parent so that the girl starts at world (10, 0) with a local position of (0, 0).
    // An agent that mixed up the two spaces would walk sideways.
    room.SetPosition(Vec3{10, 0, 0});
    GameObject& girl = rt.CreateObject("Girl", &room);
    auto& agent = girl.AddComponent<NavAgent>();
    agent.speed = 1;
    agent.SetDestination({10, -5});  // world units, straight down
    // One frame is enough for a velocity: the target is straight below and the speed is 1, which
    // gives (0, -1).
    rt.Step();
    EXPECT_NEAR(agent.velocity().x, 0, 1e-5);
    EXPECT_NEAR(agent.velocity().y, -1, 1e-5);

    // Halts the walk but keeps the destination, so Resume below finishes it without a second
    // SetDestination.
    agent.Stop();
    const Vec2 held = girl.position().xy();
    rt.RunFor(1);
    EXPECT_EQ(girl.position().xy(), held);
    EXPECT_EQ(agent.velocity(), (Vec2{}));

    agent.Resume();
    ASSERT_TRUE(rt.RunUntil([&] { return agent.remainingDistance() < 1e-4f; }, 10));
    // This position is relative to the room, so world (10, -5) minus the room's (10, 0) gives (0,
    // -5).
    EXPECT_NEAR(girl.transform.position.y, -5, 1e-3);  // moved in world space, under its parent
    EXPECT_NEAR(girl.transform.position.x, 0, 1e-3);
}

}  // namespace
}  // namespace tav
