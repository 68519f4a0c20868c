// The counting number of the reward screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "presentation/persian_digits.h"
#include "progress/number_counter.h"

using namespace tav;

namespace {

// Borrowed pointers to one object and its components. MakeCounter takes them from references the
// runtime hands out, so use them only while that runtime lives.
struct CounterObject {
    GameObject* object;
    NumberCounter* counter;
    Text* label;
    AudioSource* sound;
};

// A counter built inactive, as reward windows hold them until shown.
CounterObject MakeCounter(HeadlessRuntime& rt, const std::string& name, int num, float step) {
    GameObject& o = rt.CreateObject(name);
    // Switched off before the counter is added, so that num, time and the rest can be set before
    // any counting begins; each test starts the count with SetActive(true).
    o.SetActive(false);
    auto& label = o.AddComponent<Text>();
    auto& sound = o.AddComponent<AudioSource>();
    sound.clip = {"counting"};
    auto& c = o.AddComponent<NumberCounter>();
    c.num = num;
    // Seconds between two shown values, not the length of the whole count.
    c.time = step;
    c.CounterEnd = {"counter-end"};
    return {&o, &c, &label, &sound};
}

}  // namespace

TEST(NumberCounterTest, ZeroShowsZeroAtOnceAndStartsTheNext) {
    HeadlessRuntime rt;
    auto first = MakeCounter(rt, "Counter1", 0, 0.1f);
    auto next = MakeCounter(rt, "Counter2", 0, 0.1f);
    first.counter->NextCounter = *next.object;
    // No frame is run in this test, so the zero, the hand-over and the next counter's own zero
    // must come within this one call.
    first.object->SetActive(true);
    EXPECT_EQ(first.label->text, ToPersianDigits("0"));
    EXPECT_TRUE(next.object->activeSelf());
    EXPECT_EQ(next.label->text, ToPersianDigits("0"));
    EXPECT_TRUE(first.sound->played.empty());  // nothing counted, nothing heard
}

TEST(NumberCounterTest, CountsOneStepPerIntervalThenRingsAndHandsOver) {
    HeadlessRuntime rt;
    auto first = MakeCounter(rt, "Counter1", 3, 0.1f);
    auto next = MakeCounter(rt, "Counter2", 2, 0.1f);
    first.counter->NextCounter = *next.object;

    first.object->SetActive(true);
    EXPECT_EQ(first.counter->number, 1);  // the first step is shown at once
    EXPECT_EQ(first.sound->played, std::vector<std::string>{"counting"});

    // 0.15 s lies between the first interval (0.1 s) and the second (0.2 s), so just one more step
    // is due: 1 becomes 2.
    rt.RunFor(0.15);
    EXPECT_EQ(first.counter->number, 2);
    EXPECT_FALSE(next.object->activeSelf());

    // Stopping as soon as the next counter is active catches it at its first value, 1; a longer
    // fixed wait could let it go on to 2.
    rt.RunUntil([&] { return next.object->activeSelf(); }, 2.0);
    EXPECT_EQ(first.label->history, (std::vector<std::string>{PersianNumber(1), PersianNumber(2), PersianNumber(3)}));
    EXPECT_EQ(first.sound->played, (std::vector<std::string>{"counting", "counter-end"}));
    // Chained: the next one counts only now.
    EXPECT_EQ(next.counter->number, 1);
    rt.RunUntil([&] { return next.sound->played.size() == 2; }, 2.0);
    EXPECT_EQ(next.label->history, (std::vector<std::string>{PersianNumber(1), PersianNumber(2)}));
    EXPECT_EQ(first.counter->number, 3);
}

TEST(NumberCounterTest, RestartsFromZeroWhenShownAgain) {
    HeadlessRuntime rt;
    auto c = MakeCounter(rt, "Counter3", 2, 0.05f);
    c.object->SetActive(true);
    rt.RunFor(0.5);
    EXPECT_EQ(c.counter->number, 2);
    c.object->SetActive(false);
    // The target changes while the counter is hidden. The second showing must take the new 4 and
    // begin at 1, not go on from the old 2.
    c.counter->num = 4;
    c.object->SetActive(true);
    EXPECT_EQ(c.counter->number, 1);
    rt.RunFor(0.5);
    EXPECT_EQ(c.counter->number, 4);
    EXPECT_EQ(c.label->text, ToPersianDigits("4"));
}

TEST(NumberCounterTest, SettingTheShownValueToTheTargetEndsTheCount) {
    HeadlessRuntime rt;
    auto c = MakeCounter(rt, "Counter1", 500, 0.1f);
    auto next = MakeCounter(rt, "Counter2", 0, 0.1f);
    c.counter->NextCounter = *next.object;
    c.object->SetActive(true);
    // Counting to 500 at 0.1 s a step would take about 50 s, so a hand-over within 0.2 s can come
    // only from this assignment.
    c.counter->number = c.counter->num;  // the win is paid: no counting left
    rt.RunFor(0.2);
    EXPECT_EQ(c.counter->number, 500);
    EXPECT_TRUE(next.object->activeSelf());
}

// The main page counts a balance up from the one it showed before, in a bounded
// number of steps, and shows a balance that went down at once.
TEST(NumberCounterTest, CountsFromTheLastShownBalance) {
    // With maxSteps 0 the count goes by ones, 1200 to 1203 in three steps. With 3, the distance of
    // 900 is split into steps of 300; a distance of 1 takes one step even when 5 are allowed. A
    // target below `from` is shown directly.
    struct Case {
        int from, num, maxSteps;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {1200, 1203, 0, {1201, 1202, 1203}},
        {100, 1000, 3, {400, 700, 1000}},
        {10, 11, 5, {11}},
        {900, 0, 0, {0}},
        {0, -20, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        HeadlessRuntime rt;
        auto counter = MakeCounter(rt, "Coins", c.num, 0.05f);
        counter.counter->from = c.from;
        counter.counter->maxSteps = c.maxSteps;
        counter.object->SetActive(true);
        // One second has room for about 20 steps of 0.05 s while the longest case needs three, so
        // a surplus step would show up in the history.
        rt.RunFor(1.0);
        std::vector<std::string> expected;
        for (int v : c.shown) expected.push_back(PersianNumber(v));
        EXPECT_EQ(counter.label->history, expected);
        EXPECT_EQ(counter.counter->number, c.shown.back());
    }
}
