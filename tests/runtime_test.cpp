// The runtime's contracts: lifecycle order, waits, sequence ownership,
// destruction at the end of the frame, scene loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/presentation.h"

using namespace tav;

namespace {

// Where each Recorder writes. The fixture points it at its list for the length of a test and
// clears it in TearDown, which runs before the runtime member is destroyed, so callbacks from that
// destruction are dropped by the null check in Note.
std::vector<std::string>* g_events = nullptr;

class Recorder : public Component {
public:
    std::string tag = "c";
    void Note(const std::string& what) {
        if (g_events) g_events->push_back(tag + ":" + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    // Only the first Update is noted, so the expected lists do not depend on how many frames a
    // case steps.
    void Update() override {
        if (!updated_) Note("Update");
        updated_ = true;
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    bool updated_ = false;
};

struct RuntimeTest : ::testing::Test {
    std::vector<std::string> events;
    HeadlessRuntime rt;
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
};

}  // namespace

TEST_F(RuntimeTest, LifecycleOrder) {
    struct Case {
        const char* name;
        std::function<void(HeadlessRuntime&)> act;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"created on an active object",
         [](HeadlessRuntime& r) {
             r.CreateObject("a").AddComponent<Recorder>();
             r.Step();
         },
         {"c:Awake", "c:OnEnable", "c:Start", "c:Update"}},
        {"created on an inactive object, then activated",
         [](HeadlessRuntime& r) {
             auto& o = r.CreateObject("a");
             // Switched off before the component is added, so even Awake waits: the step notes
             // nothing, and the activation then brings Awake and OnEnable ahead of the first
             // Start.
             o.SetActive(false);
             o.AddComponent<Recorder>();
             r.Step();
             g_events->push_back("activate");
             o.SetActive(true);
             r.Step();
         },
         {"activate", "c:Awake", "c:OnEnable", "c:Start", "c:Update"}},
        {"disabled component wakes but is not enabled",
         [](HeadlessRuntime& r) {
             auto& o = r.CreateObject("a");
             o.SetActive(false);
             // Disabled while the object is still inactive, that is before Awake. Activation then
             // wakes the component, but OnEnable and Start wait until it is enabled.
             o.AddComponent<Recorder>().SetEnabled(false);
             o.SetActive(true);
             r.Step();
             g_events->push_back("enable");
             o.GetComponent<Recorder>()->SetEnabled(true);
             r.Step();
         },
         {"c:Awake", "enable", "c:OnEnable", "c:Start", "c:Update"}},
        {"deactivation and destruction",
         [](HeadlessRuntime& r) {
             auto& o = r.CreateObject("a");
             o.AddComponent<Recorder>();
             r.Step();
             // Switching off and on again repeats OnDisable and OnEnable but not Awake or Start.
             // Destroy only marks the object, so the last OnDisable and OnDestroy come after the
             // marked entry, during the step.
             o.SetActive(false);
             o.SetActive(true);
             r.Destroy(o);
             g_events->push_back("marked");
             r.Step();
         },
         {"c:Awake", "c:OnEnable", "c:Start", "c:Update", "c:OnDisable", "c:OnEnable", "marked",
          "c:OnDisable", "c:OnDestroy"}},
        {"instantiated template: values set before Awake",
         [](HeadlessRuntime& r) {
             Template t("Piece", [](GameObject& o) {
                 // The tags are set after AddComponent returns, yet Awake is already noted under
                 // them, so an instantiated template wakes its components only after the builder
                 // has finished, parent before child. Without a step there is no Start.
                 o.AddComponent<Recorder>().tag = "piece";
                 o.CreateChild("Sprite").AddComponent<Recorder>().tag = "sprite";
             });
             r.Instantiate(t, {1, 2, 0});
         },
         {"piece:Awake", "piece:OnEnable", "sprite:Awake", "sprite:OnEnable"}},
    };
    for (const auto& c : cases) {
        HeadlessRuntime local;
        // Cleared after the runtime of the previous case is gone, so nothing noted during its
        // destruction can leak into this case.
        events.clear();
        c.act(local);
        EXPECT_EQ(events, c.expected) << c.name;
    }
}

TEST_F(RuntimeTest, SceneLoadDestroysOldSceneAndKeepsStore) {
    rt.RegisterScene("A", [](Runtime& r) { r.CreateObject("a").AddComponent<Recorder>().tag = "a"; });
    rt.RegisterScene("B", [](Runtime& r) { r.CreateObject("b").AddComponent<Recorder>().tag = "b"; });
    ASSERT_TRUE(rt.LoadSceneNow("A"));
    rt.Step();
    Ref<GameObject> a = rt.Find("a");
    rt.store().SetInt("Coins", 42);
    // LoadScene only asks for the change; the swap happens in the next Step. The old scene is
    // taken down before the new one is built, which is why both entries tagged a come first.
    rt.LoadScene("B");
    events.clear();
    rt.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"a:OnDisable", "a:OnDestroy", "b:Awake", "b:OnEnable"}));
    EXPECT_FALSE(a);
    EXPECT_NE(rt.Find("b"), nullptr);
    EXPECT_EQ(rt.sceneName(), "B");
    EXPECT_EQ(rt.store().GetInt("Coins", 0), 42);
}

TEST_F(RuntimeTest, DestroyedObjectUsableUntilEndOfFrame) {
    auto& o = rt.CreateObject("doomed");
    o.CreateChild("child");
    Ref<GameObject> ref(o), child(o.Find("child"));
    struct Killer : Component {
        Ref<GameObject> victim;
        bool sawAliveAfterDestroy = false;
        void Update() override {
            if (!victim) return;
            // Destroy during Update leaves the object alive until the frame ends, so its name can
            // still be read on the next line. The null check above covers frames after the victim
            // is gone.
            runtime().Destroy(victim.get());
            sawAliveAfterDestroy = static_cast<bool>(victim) && victim->name == "doomed";
        }
    };
    auto& k = rt.CreateObject("killer").AddComponent<Killer>();
    k.victim = ref;
    rt.Step();
    EXPECT_TRUE(k.sawAliveAfterDestroy);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(child);
    EXPECT_EQ(rt.Find("doomed"), nullptr);
}

namespace {
struct Waiter : Component {
    std::vector<double> resumedAt;
    double seconds = 0.5;
    Sequence Run() {
        co_await Wait(seconds);
        resumedAt.push_back(runtime().time().time);
    }
};
}  // namespace

TEST_F(RuntimeTest, WaitResumesOnFirstFrameAtOrAfterItsTime) {
    for (float scale : {1.f, 10.f}) {
        HeadlessRuntime local;
        local.time().timeScale = scale;
        auto& w = local.CreateObject("w").AddComponent<Waiter>();
        w.StartSequence(w.Run());
        const double dt = HeadlessRuntime::kFrame * scale;
        int frames = 0;
        while (w.resumedAt.empty() && frames < 1000) {
            local.Step();
            ++frames;
        }
        ASSERT_EQ(w.resumedAt.size(), 1u);
        // Together these pin the frame: the time has reached 0.5, give or take rounding, while one
        // frame earlier, at resumedAt - dt, it had not. At scale 10 a frame covers ten times as
        // much game time, so dt grows with it.
        EXPECT_GE(w.resumedAt[0] + 1e-6, 0.5) << "scale " << scale;
        EXPECT_LT(w.resumedAt[0] - dt, 0.5) << "scale " << scale;  // not a frame late
    }
}

TEST_F(RuntimeTest, SequenceRunsSynchronouslyToFirstWaitAndChildrenNest) {
    struct Nest : Component {
        std::vector<std::string> log;
        Sequence Child() {
            log.push_back("child start");
            co_await NextFrame();
            log.push_back("child end");
        }
        Sequence Parent() {
            log.push_back("parent start");
            // Runs the child at once, inside the parent's own start, until its first wait; both
            // start lines are therefore in the log before any step. When the child ends, the
            // parent goes on in the same step as far as WaitUntil.
            co_await Child();
            log.push_back("parent after child");
            co_await WaitUntil([this] { return flag; });
            log.push_back("parent done");
        }
        bool flag = false;
    };
    auto& n = rt.CreateObject("n").AddComponent<Nest>();
    auto h = n.StartSequence(n.Parent());
    EXPECT_EQ(n.log, (std::vector<std::string>{"parent start", "child start"}));
    rt.Step();
    EXPECT_EQ(n.log.back(), "parent after child");
    EXPECT_TRUE(h.Running());
    n.flag = true;
    rt.Step();
    EXPECT_EQ(n.log.back(), "parent done");
    EXPECT_TRUE(h.Done());
}

TEST_F(RuntimeTest, SequencesStopWithTheirObject) {
    struct Counter : Component {
        int ticks = 0;
        // Its use count tells whether the sequence's frame still exists: 2 while the sequence
        // holds its copy in keep, 1 once the frame has been freed.
        std::shared_ptr<int> guard = std::make_shared<int>(0);
        Sequence Tick() {
            auto keep = guard;  // a local freed with the frame
            for (;;) {
                co_await NextFrame();
                ++ticks;
            }
        }
    };
    // Deactivation stops it; reactivation does not restart it.
    auto& o = rt.CreateObject("o");
    auto& c = o.AddComponent<Counter>();
    c.StartSequence(c.Tick());
    // StartSequence runs up to the first wait without a tick, so three frames give exactly three
    // ticks.
    rt.Frames(3);
    EXPECT_EQ(c.ticks, 3);
    EXPECT_EQ(c.guard.use_count(), 2);
    o.SetActive(false);
    EXPECT_EQ(c.guard.use_count(), 1) << "frame freed at deactivation";
    o.SetActive(true);
    rt.Frames(3);
    EXPECT_EQ(c.ticks, 3);

    // Starting on an inactive object does nothing.
    o.SetActive(false);
    EXPECT_FALSE(c.StartSequence(c.Tick()).Running());
    o.SetActive(true);

    // Destruction stops it at the end of the frame; nothing touches the object later.
    c.StartSequence(c.Tick());
    rt.Destroy(o);
    // After the first of these frames the object behind c and o is gone, so the check uses the
    // runtime's task count and not the counter itself.
    rt.Frames(3);
    EXPECT_EQ(rt.liveTaskCount(), 0u);
}

TEST_F(RuntimeTest, SequenceThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    struct SelfStopper : Component {
        int after = 0;
        Sequence Run() {
            gameObject().SetActive(false);
            ++after;  // still runs up to the next wait
            co_await NextFrame();
            ++after;  // never
        }
    };
    auto& s = rt.CreateObject("s").AddComponent<SelfStopper>();
    s.StartSequence(s.Run());
    rt.Frames(2);
    EXPECT_EQ(s.after, 1);
    EXPECT_EQ(rt.liveTaskCount(), 0u);
}

TEST_F(RuntimeTest, EndOfFrameRunsAfterLateUpdateAndBeforeDestruction) {
    struct Order : Component {
        std::vector<std::string> log;
        void LateUpdate() override { log.push_back("late"); }
        Sequence Run() {
            co_await EndOfFrame();
            log.push_back("end of frame");
        }
    };
    auto& o = rt.CreateObject("o").AddComponent<Order>();
    rt.Step();
    o.log.clear();
    o.StartSequence(o.Run());
    rt.Step();
    EXPECT_EQ(o.log, (std::vector<std::string>{"late", "end of frame"}));
}

TEST_F(RuntimeTest, RefsAndFindByPath) {
    auto& root = rt.CreateObject("Canvas");
    auto& button = root.CreateChild("Button");
    button.CreateChild("Star Number");
    EXPECT_EQ(root.Find("Button/Star Number")->name, "Star Number");
    // Searching from the runtime, the path starts with the root's own name; searching from an
    // object, it starts below that object.
    EXPECT_EQ(rt.Find("Canvas/Button/Star Number"), root.Find("Button/Star Number"));
    EXPECT_EQ(root.Find("Button/None"), nullptr);
    Ref<GameObject> r(button);
    Ref<GameObject> copy = r;
    EXPECT_TRUE(r.SameAs(copy));
    rt.Destroy(root);
    rt.Step();
    EXPECT_FALSE(copy);
    EXPECT_TRUE(r.SameAs(copy)) << "identity survives death";
    EXPECT_TRUE(r == nullptr);
}

TEST_F(RuntimeTest, PointerEventsReachTargetsAndReleaseGoesToPressedObject) {
    struct Touch : Component {
        std::vector<std::string> log;
        void OnPointerDown(const PointerEvent&) override { log.push_back("down " + gameObject().name); }
        void OnPointerEnter(const PointerEvent&) override { log.push_back("enter " + gameObject().name); }
        void OnPointerUp(const PointerEvent&) override { log.push_back("up " + gameObject().name); }
    };
    auto& a = rt.CreateObject("a");
    a.AddComponent<PointerTarget>();
    auto& ta = a.AddComponent<Touch>();
    auto& b = rt.CreateObject("b");
    b.AddComponent<PointerTarget>();
    auto& tb = b.AddComponent<Touch>();
    auto& c = rt.CreateObject("c");  // no pointer target
    auto& tc = c.AddComponent<Touch>();
    rt.Press(a);
    rt.Enter(b);
    rt.Enter(c);
    // Release takes no target: it goes to the object that was pressed, a, although the pointer has
    // entered b since. The object c hears nothing because it has no PointerTarget.
    rt.Release();
    rt.Step();
    EXPECT_EQ(ta.log, (std::vector<std::string>{"down a", "up a"}));
    EXPECT_EQ(tb.log, (std::vector<std::string>{"enter b"}));
    EXPECT_TRUE(tc.log.empty());
}

TEST_F(RuntimeTest, FixedStepsFollowGameTime) {
    struct Fixed : Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto& f = rt.CreateObject("f").AddComponent<Fixed>();
    rt.RunFor(1.0);
    EXPECT_NEAR(f.steps, 50, 1);
    rt.time().timeScale = 10;
    // RunFor counts game seconds: at scale 10 this again adds about 50 fixed steps, roughly one
    // per 0.02 s, for a total near 100. The tolerance allows for a step at the edge of each run.
    rt.RunFor(1.0);
    EXPECT_NEAR(f.steps, 100, 2);
}

// ---- Handles, waiting for another sequence, sequence owners ---------------------------

TEST_F(RuntimeTest, AHandleIsEightBytesAndNeverTakesANewObjectForTheOldOne) {
    static_assert(sizeof(Ref<GameObject>) == 8);
    static_assert(sizeof(Ref<Component>) == 8);
    // Objects made and destroyed over and over reuse freed memory and entries of the
    // object table; every handle to an old one stays null and keeps its identity.
    std::vector<Ref<GameObject>> old;
    for (int round = 0; round < 50; ++round) {
        auto& o = rt.CreateObject("piece");
        Ref<GameObject> fresh(o);
        // The old handles are tested while a new object is alive, the moment when a reused table
        // entry could make one of them point to it.
        for (const auto& r : old) {
            EXPECT_FALSE(r) << "round " << round;
            EXPECT_FALSE(r.SameAs(fresh));
            // One direction must be true and the other false. If both were false, an ordered
            // container would take a dead and a live object for the same key.
            EXPECT_FALSE(RefLess()(r, fresh) == RefLess()(fresh, r)) << "distinct identities are ordered";
        }
        rt.Destroy(o);
        rt.Step();
        old.push_back(fresh);
    }
    // A component outlives nothing of its object: both read null once it is gone.
    auto& o = rt.CreateObject("o");
    Ref<Recorder> c(o.AddComponent<Recorder>());
    Ref<Component> base = c;
    EXPECT_TRUE(base.SameAs(Ref<Component>(c.get())));
    rt.Destroy(o);
    rt.Step();
    EXPECT_FALSE(c);
    EXPECT_FALSE(base);
}

TEST_F(RuntimeTest, WaitForResumesInTheSequenceStepOnceTheAwaitedSequenceEnds) {
    struct Pair : Component {
        std::vector<std::string> log;
        int frames = 2;
        Sequence Work() {
            for (int i = 0; i < frames; ++i) co_await NextFrame();
            log.push_back("work done");
        }
        Sequence Forever() {
            for (;;) co_await NextFrame();
        }
        Sequence Watch(SequenceHandle h) {
            co_await WaitFor(h);
            log.push_back("watch resumed at frame " + std::to_string(runtime().time().frameCount));
        }
    };
    // Ends on its own: the watcher resumes in the same frame's sequence step.
    auto& p = rt.CreateObject("p").AddComponent<Pair>();
    const uint64_t start = rt.time().frameCount;
    auto work = p.StartSequence(p.Work());
    // Work waits two frames, so it ends at start + 2, and the watcher must report that same
    // number. A result of start + 3 would mean it was resumed a frame late; the third frame run
    // here leaves room to see that.
    p.StartSequence(p.Watch(work));
    rt.Frames(3);
    EXPECT_EQ(p.log, (std::vector<std::string>{"work done",
                                               "watch resumed at frame " + std::to_string(start + 2)}));

    // Already over, or never started: no wait at all.
    p.log.clear();
    // No step is run before the check, so both watchers must pass WaitFor within StartSequence:
    // one handle has ended, the other is empty.
    p.StartSequence(p.Watch(work));
    p.StartSequence(p.Watch(SequenceHandle{}));
    EXPECT_EQ(p.log.size(), 2u);

    // Stopped because its object went away: the watcher on another object resumes.
    auto& doomed = rt.CreateObject("doomed").AddComponent<Pair>();
    auto forever = doomed.StartSequence(doomed.Forever());
    p.log.clear();
    p.StartSequence(p.Watch(forever));
    rt.Step();
    EXPECT_TRUE(p.log.empty());
    // Forever never ends by itself, so the watcher can go on only because destroying the object
    // stops it. The final count of 0 shows that neither sequence was left behind.
    rt.Destroy(doomed.gameObject());
    rt.Frames(2);
    ASSERT_EQ(p.log.size(), 1u);
    EXPECT_EQ(rt.liveTaskCount(), 0u);
}

TEST(SequenceOwner, AMemberSequenceStartedOnAnotherObjectStopsTheGame) {
    struct Board : Component {
        Sequence Fly() { co_await NextFrame(); }
    };
    struct Piece : Component {};
    // Builds its own runtime, because the body runs in the process that is expected to die. Fly
    // belongs to the board, but the piece starts it, and the message has to name the piece.
    auto wrongOwner = [] {
        HeadlessRuntime rt;
        auto& board = rt.CreateObject("Board").AddComponent<Board>();
        auto& piece = rt.CreateObject("Piece").AddComponent<Piece>();
        piece.StartSequence(board.Fly());
    };
    EXPECT_DEATH(wrongOwner(), "member sequence of another component was started on 'Piece'");
    // On its own object it runs.
    HeadlessRuntime rt;
    auto& board = rt.CreateObject("Board").AddComponent<Board>();
    EXPECT_TRUE(board.StartSequence(board.Fly()).Running());
}
