// Work finished on other threads comes back to the frame loop: where in the
// frame it runs, in which order, and which waiting sequences it may resume.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/posted.h"
#include "platform/presentation.h"

using namespace tav;

namespace {

// Notes the frame phases it sees, and waits in a sequence for a pending number.
class Phases : public Component {
public:
    // Points into the scene that owns the list. It must be set before the first frame, because
    // Update uses it without a check.
    std::vector<std::string>* events = nullptr;
    // Copies share one result: the tests resolve a copy and the sequence waiting on this member
    // resumes.
    Pending<int> answer;
    int got = -1;

    void Update() override { events->push_back("Update"); }
    void OnPointerDown(const PointerEvent&) override { events->push_back("PointerDown"); }
    void Wait() { StartSequence(Await()); }

private:
    // Runs at once up to the wait. If the result is already there it goes on to the end inside
    // Wait(), with no frame needed.
    Sequence Await() {
        got = co_await WaitForResult(answer);
        events->push_back("resumed " + std::to_string(got));
    }
};

// One object waiting on the loop, after its first frame.
struct WaiterScene {
    // Declared before the runtime so that it is destroyed after it, since the component in the
    // runtime points here. The initializers of obj and phases use rt, so they must stay below it.
    std::vector<std::string> events;
    HeadlessRuntime rt;
    GameObject& obj = rt.CreateObject("waiter");
    Phases& phases = obj.AddComponent<Phases>();

    WaiterScene() {
        obj.AddComponent<PointerTarget>();
        phases.events = &events;
        // The first frame records an Update of its own, which is cleared so that tests start from
        // an empty list.
        rt.Step();
        events.clear();
    }
};

struct PostedTest : ::testing::Test, WaiterScene {};

}  // namespace

TEST_F(PostedTest, CompletionsRunAfterThePointerEventsAndBeforeUpdateInTheOrderPosted) {
    // The worker only posts. The closures that touch events run later on the test's thread, so the
    // vector needs no lock.
    std::thread worker([q = rt.completions(), this] {
        for (int i = 0; i < 3; ++i) q->Post([this, i] { events.push_back("posted " + std::to_string(i)); });
    });
    worker.join();
    // Pressed after the posts were made, yet expected first in the list: the order comes from the
    // phases of the frame, not from the time of the calls.
    rt.Press(obj);
    EXPECT_TRUE(events.empty()) << "nothing runs before the frame";
    rt.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"PointerDown", "posted 0", "posted 1", "posted 2", "Update"}));
}

TEST_F(PostedTest, WhatACompletionPostsRunsInTheNextFrame) {
    rt.Post([this] {
        events.push_back("first");
        // Posted while completions are being run. Leaving it for the next frame keeps a completion
        // that posts again from holding up the current one.
        rt.Post([this] { events.push_back("second"); });
    });
    rt.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"first", "Update"}));
    rt.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"first", "Update", "second", "Update"}));
}

TEST_F(PostedTest, AWaitingSequenceResumesWhereCompletionsRun) {
    phases.Wait();
    rt.Frames(3);
    EXPECT_EQ(phases.got, -1);
    events.clear();
    std::thread([q = rt.completions(), answer = phases.answer] {
        // The worker posts the call to Resolve instead of making it, so the sequence resumes on
        // the frame loop's thread.
        q->Post([answer] { answer.Resolve(7); });
    }).join();
    rt.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"resumed 7", "Update"}));
}

TEST_F(PostedTest, AResultAlreadyThereDoesNotWait) {
    phases.answer.Resolve(3);
    phases.Wait();
    EXPECT_EQ(phases.got, 3);
}

TEST(PostedWaits, ASequenceWhoseOwnerIsGoneIsNotResumed) {
    struct Case {
        const char* name;
        std::function<void(WaiterScene&)> leave;
    };
    const std::vector<Case> cases = {
        {"object destroyed", [](WaiterScene& t) { t.rt.Destroy(t.obj); }},
        {"object deactivated", [](WaiterScene& t) { t.obj.SetActive(false); }},
        {"sequences stopped", [](WaiterScene& t) { t.phases.StopAllSequences(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaiterScene t;
        t.phases.Wait();
        t.rt.Step();
        // Copied before the owner goes, because phases must not be used once its object is
        // destroyed.
        Pending<int> answer = t.phases.answer;
        c.leave(t);
        t.rt.Step();
        t.rt.Post([answer] { answer.Resolve(5); });
        t.rt.Step();
        EXPECT_EQ(t.rt.liveTaskCount(), 0u);
        EXPECT_EQ(std::count(t.events.begin(), t.events.end(), "resumed 5"), 0);
        // The destroyed case skips this block because its component is gone. The name is compared
        // as a string, since comparing two char pointers would compare addresses.
        if (c.name != std::string("object destroyed")) {
            EXPECT_EQ(t.phases.got, -1);
            // The result has been there since the last frame, so a wait that was merely paused
            // would resume now and set got to 5.
            t.obj.SetActive(true);
            t.rt.Step();
            EXPECT_EQ(t.phases.got, -1) << "a stopped wait stays stopped";
        }
    }
}

TEST(PostedQueue, PostsAfterTheRuntimeEndedAreDropped) {
    std::shared_ptr<CompletionQueue> queue;
    bool ran = false;
    {
        HeadlessRuntime rt;
        // Shared ownership keeps the queue usable after the runtime ends, so a late worker gets
        // false from Post and not a dangling pointer.
        queue = rt.completions();
        queue->Post([&] { ran = true; });  // never run: the runtime ends first
    }
    EXPECT_FALSE(queue->Post([&] { ran = true; }));
    EXPECT_EQ(queue->waiting(), 0u);
    EXPECT_FALSE(ran);
}

TEST(PostedQueue, ManyThreadsPostingLoseNothingAndKeepEachThreadsOrder) {
    HeadlessRuntime rt;
    constexpr int kThreads = 4, kEach = 500;
    // One list per thread. The order between threads is not fixed, so only the order within a
    // thread is checked, after a single frame has run all 2000 completions.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([q = rt.completions(), &seen, t] {
            for (int i = 0; i < kEach; ++i) q->Post([&seen, t, i] { seen[t].push_back(i); });
        });
    for (auto& w : workers) w.join();
    rt.Step();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach));
        EXPECT_TRUE(std::is_sorted(seen[t].begin(), seen[t].end()));
    }
}
