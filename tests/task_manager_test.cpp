// The task window: the due task and the ones its data offers beside it, the day,
// the video button's rule, buying with stars, and the stand-in cutscene that lets
// a bought task change the house and move the story's counters on.
#include <gtest/gtest.h>

#include <optional>

#include "platform/headless/headless.h"
#include "platform/services.h"
#include "renovation/house.h"
#include "renovation/task_cutscenes.h"
#include "renovation/task_manager.h"

using namespace tav;

namespace {

// Records the cutscenes a purchase starts.
class RecordingSequencer : public CutsceneSequencer {
public:
    // The numbers in call order. Tests compare the whole vector, so a second start or a wrong
    // number fails as surely as a missing one.
    std::vector<int> started;
    void StartCutscene(int n) override { started.push_back(n); }
    bool TimelinePlaying() const override { return false; }
    void ResumeTimeline() override {}
};

// Builds one task slot under the child names the window's code and the checks look up by path,
// such as "Button/Star Number". A child renamed here must be renamed in the lookups below as well.
GameObject& Slot(GameObject& window, const std::string& name) {
    GameObject& slot = window.CreateChild(name);
    slot.CreateChild("Text").AddComponent<Text>();
    slot.CreateChild("Image").AddComponent<Image>();
    slot.CreateChild("Button").CreateChild("Star Number").AddComponent<Text>();
    slot.CreateChild("Task Number").AddComponent<Text>();
    return slot;
}

// A task window built by hand and wired to a real TaskManager. The constructor only sets the
// scene: each test fills the store and adjusts taskProperties first, then calls FirstShow, which
// reads them.
struct TaskWindow {
    HeadlessRuntime rt;
    TaskManager* tasks = nullptr;
    GameObject *window = nullptr, *slots[3] = {}, *adv = nullptr, *noTask = nullptr, *notEnough = nullptr;
    RecordingSequencer* sequencer = nullptr;

    // `count` tasks, task k priced 10 + k, all enabled, showing `mobileItems` of the due one.
    explicit TaskWindow(int count = 30, int last = 30) {
        GameObject& canvas = rt.CreateObject("Canvas");
        window = &canvas.CreateChild("Tasks Window");
        for (int i = 0; i < 3; ++i) slots[i] = &Slot(*window, "Task " + std::to_string(i + 1));
        adv = &window->CreateChild("Adv");
        noTask = &window->CreateChild("No Task");
        notEnough = &canvas.CreateChild("Not Enough Star");
        // Hidden at the start, so finding it active later proves that a purchase was refused.
        notEnough->SetActive(false);
        sequencer = &rt.CreateObject("Cutscenes").AddComponent<RecordingSequencer>();
        tasks = &rt.CreateObject("Task Manager").AddComponent<TaskManager>();
        // Set apart from the number of records, so that a test can have records beyond the last
        // task.
        tasks->lastTaskNumber = last;
        tasks->tasksUI = *window;
        tasks->taskItem1 = *slots[0];
        tasks->taskItem2 = *slots[1];
        tasks->taskItem3 = *slots[2];
        tasks->AdvButton = *adv;
        tasks->noTask = *noTask;
        tasks->NotEnoughStar = *notEnough;
        tasks->cutsceneManager = *sequencer;
        tasks->Stars = window->CreateChild("Stars").AddComponent<Text>();
        tasks->dayUI = window->CreateChild("Day").AddComponent<Text>();
        tasks->dayPercentUI = window->CreateChild("Percent").AddComponent<Text>();
        tasks->daySymbolInUI = window->CreateChild("Symbol").AddComponent<Image>();
        // Symbols for two days only; a later day in the store has none to show.
        tasks->daySymbols = {Sprite{"ui/day_1"}, Sprite{"ui/day_2"}};
        // A record's index is its task number, and name, icon and price all carry it, so a check
        // can tell which record filled a slot: task 3 has "icon3" and costs 13.
        for (int k = 0; k < count; ++k)
            tasks->taskProperties.push_back({true, "کار " + std::to_string(k), Sprite{"icon" + std::to_string(k)}, 10 + k, 0});
    }
    bool Shown(int slot) const { return slots[slot]->activeSelf(); }
    // The label holds the task number in plain digits ("9"), unlike the prices and the day, which
    // are shown in Persian digits.
    std::string TaskIn(int slot) const { return slots[slot]->Find("Task Number")->GetComponent<Text>()->text; }
    // A purchase is identified by the text of the slot's label, not by the slot's index, so
    // FirstShow must have filled the label first.
    void Buy(int slot) { tasks->CheckEnoughStars(*slots[slot]->Find("Task Number")->GetComponent<Text>()); }
};

}  // namespace

// Nothing is put in the store here, so this covers the defaults used when the day and the task
// number are absent.
TEST(TaskManager, FreshStoreShowsDayOneAndTaskZeroAlone) {
    TaskWindow w;
    w.tasks->FirstShow();
    EXPECT_EQ(w.tasks->dayUI->text, "۱");
    EXPECT_EQ(w.tasks->dayPercentUI->text, "۰%");
    EXPECT_EQ(w.tasks->daySymbolInUI->sprite.name, "ui/day_1");
    EXPECT_TRUE(w.Shown(0));
    EXPECT_EQ(w.TaskIn(0), "0");
    EXPECT_EQ(w.slots[0]->Find("Text")->GetComponent<Text>()->text, "کار 0");
    EXPECT_EQ(w.slots[0]->Find("Image")->GetComponent<Image>()->sprite.name, "icon0");
    EXPECT_EQ(w.slots[0]->Find("Button/Star Number")->GetComponent<Text>()->text, "۱۰");
    EXPECT_FALSE(w.Shown(1));
    EXPECT_FALSE(w.Shown(2));
    EXPECT_FALSE(w.adv->activeSelf());
    EXPECT_FALSE(w.noTask->activeSelf());
}

TEST(TaskManager, TheDueTasksDataDecidesTheOtherSlots) {
    struct Case {
        int mobileItems;
        bool nextEnabled, thirdEnabled;
        bool second, third;
    };
    // mobileItems sets how many slots beyond the first may be offered, and each of those also
    // needs its own task enabled. In the last case task 8 is off and task 9 on: the second slot
    // stays hidden and task 9 keeps the third, with no moving up.
    const Case cases[] = {
        {0, true, true, false, false}, {1, false, true, false, false}, {1, true, true, true, false},
        {2, true, true, true, true},   {2, true, false, true, false},  {2, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mobileItems << c.nextEnabled << c.thirdEnabled);
        TaskWindow w;
        // With task 7 due, tasks 8 and 9 are the candidates for the other slots, and 4 to 6 are
        // the ones before it.
        w.rt.store().SetInt("TaskNumber", 7);
        w.tasks->taskProperties[7].mobileItems = c.mobileItems;
        w.tasks->taskProperties[8].enabled = c.nextEnabled;
        w.tasks->taskProperties[9].enabled = c.thirdEnabled;
        w.tasks->taskProperties[7].enabled = false;  // the due task is switched on by the window itself
        w.tasks->FirstShow();
        EXPECT_TRUE(w.Shown(0));
        EXPECT_EQ(w.Shown(1), c.second);
        EXPECT_EQ(w.Shown(2), c.third);
        if (c.third) {
            EXPECT_EQ(w.TaskIn(2), "9");
        }
        // The three before the due one are off.
        for (int k : {4, 5, 6}) EXPECT_FALSE(w.tasks->taskProperties[k].enabled);
        // Task 3 lies four before the due one and keeps its flag: the switching off reaches back
        // three tasks and no further.
        EXPECT_TRUE(w.tasks->taskProperties[3].enabled);
    }
}

TEST(TaskManager, VideoButtonAtEveryFifthTaskAndItsNextUnlessJustRewarded) {
    struct Case {
        int task;
        // Empty leaves the key out of the store altogether, which is a different case from a
        // stored number; the -1 below appears only in the trace.
        std::optional<int> rewardedAt;
        bool shown;
    };
    // The button shows at 5, 6, 10, 11 and so on, but not at 0 or 1. A reward taken at 5 hides it
    // at 5 and 6, and it is back at 10. The int limits guard the comparison against overflow: 10
    // minus -2147483648 does not fit in an int, nor does 2147483647 plus one.
    const Case cases[] = {
        {0, {}, false}, {1, {}, false}, {2, {}, false}, {4, {}, false}, {5, {}, true},  {6, {}, true},
        {7, {}, false}, {10, {}, true}, {11, {}, true}, {12, {}, false}, {15, {}, true}, {6, 5, false},
        {5, 5, false},  {10, 5, true},  {11, 10, false}, {15, 10, true}, {16, 15, false},
        // Whatever a store holds: the ends of an int.
        {5, 2147483647, false}, {10, -2147483648, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "task " << c.task << " rewarded at " << c.rewardedAt.value_or(-1));
        TaskWindow w;
        w.rt.store().SetInt("TaskNumber", c.task);
        if (c.rewardedAt) w.rt.store().SetInt("TaskWindowAdvCsNumber", *c.rewardedAt);
        w.tasks->FirstShow();
        EXPECT_EQ(w.adv->activeSelf(), c.shown);
    }
}

TEST(TaskManager, BuyingTakesTheStarsClosesTheWindowAndStartsTheCutsceneASecondLater) {
    struct Case {
        int stars;
        bool bought;
    };
    // The exact price, one star short, and more than enough: 40 - 13 leaves the 27 expected on the
    // star counter.
    for (const Case c : {Case{13, true}, Case{12, false}, Case{40, true}}) {
        SCOPED_TRACE(c.stars);
        TaskWindow w;
        w.rt.store().SetInt("TaskNumber", 3);
        w.rt.store().SetInt("Stars", c.stars);
        w.tasks->FirstShow();
        w.Buy(0);  // task 3 costs 13
        EXPECT_EQ(w.rt.store().GetInt("Stars", -1), c.bought ? c.stars - 13 : c.stars);
        EXPECT_EQ(w.notEnough->activeSelf(), !c.bought);
        EXPECT_EQ(w.window->activeSelf(), !c.bought);
        if (c.bought) {
            EXPECT_EQ(w.tasks->Stars->text, c.stars == 13 ? "۰" : "۲۷");
        }
        // The two runs bracket the delay: nothing may have started at 0.95 s, and the cutscene
        // must have by 1.05 s.
        w.rt.RunFor(0.95);
        EXPECT_TRUE(w.sequencer->started.empty());
        w.rt.RunFor(0.1);
        // The cutscene's number is the task's plus two: task 3 starts 5, and task 4 below starts
        // 6.
        EXPECT_EQ(w.sequencer->started, c.bought ? std::vector<int>{5} : std::vector<int>{});
        // Paying does not advance the story. The number stays at the bought task, since the
        // recorder plays nothing; moving on belongs to the real cutscenes, tested at the end.
        EXPECT_EQ(w.rt.store().GetInt("TaskNumber", -1), 3);
    }
    // Buying the slot after the due one skips to it.
    TaskWindow w;
    w.rt.store().SetInt("TaskNumber", 3);
    w.rt.store().SetInt("Stars", 100);
    // Without this the second slot would not be offered, and the purchase below needs its label to
    // read "4".
    w.tasks->taskProperties[3].mobileItems = 1;
    w.tasks->FirstShow();
    w.Buy(1);
    w.rt.RunFor(1.1);
    EXPECT_EQ(w.rt.store().GetInt("TaskNumber", -1), 4);
    EXPECT_EQ(w.sequencer->started, std::vector<int>{6});
}

TEST(TaskManager, NoTaskLeftShowsThePanelEvenWithMoreRecords) {
    // The last task number is an exclusive bound: task 24 has a record among the 30, yet counts as
    // none left.
    TaskWindow w(30, 24);
    w.rt.store().SetInt("TaskNumber", 24);
    // Made before FirstShow so that it is listening when the message is logged.
    LogCapture log;
    w.tasks->FirstShow();
    EXPECT_TRUE(w.noTask->activeSelf());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.Shown(i));
    EXPECT_FALSE(w.adv->activeSelf());
    EXPECT_TRUE(log.Contains("There is no properties for this task. Please complete Task Properties."));
}

TEST(TaskManager, LabelsAndDaysThatNameNothingChangeNothing) {
    TaskWindow w;
    w.rt.store().SetInt("Stars", 100);
    w.rt.store().SetInt("Day", 9);  // no symbol for day 9
    // Given a known sprite beforehand, so the check can tell a symbol left alone from one replaced
    // or cleared.
    w.tasks->daySymbolInUI->sprite = Sprite{"ui/day_1"};
    w.tasks->FirstShow();
    EXPECT_EQ(w.tasks->daySymbolInUI->sprite.name, "ui/day_1");
    EXPECT_EQ(w.tasks->dayUI->text, "۹");
    // Empty, not a number, past the 30 records, negative, and a number with a trailing blank. The
    // last matters because task 2 exists and costs 12, so with 100 stars only the strict reading
    // of the label stops the purchase.
    for (const char* label : {"", "x", "99", "-1", "2 "}) {
        Text t;
        t.text = label;
        w.tasks->CheckEnoughStars(t);
    }
    // Longer than the one-second delay, so a cutscene wrongly scheduled would have started by now.
    w.rt.RunFor(1.5);
    EXPECT_EQ(w.rt.store().GetInt("Stars", -1), 100);
    EXPECT_TRUE(w.sequencer->started.empty());
}

TEST(TaskCutscenes, ABoughtTaskChangesTheHouseAndMovesTheStoryOn) {
    HeadlessRuntime rt;
    House house = BuildHouse(rt, nullptr);
    auto& cutscenes = rt.CreateObject("Cutscenes").AddComponent<TaskCutscenes>();
    cutscenes.house = house;
    // Counts the calls, so the check for 1 also catches an end reported twice.
    int ended = 0;
    cutscenes.onEnd = [&] { ++ended; };
    rt.store().SetInt("Stars", 2);
    rt.store().SetInt("FinalLevel", 3);
    rt.store().SetInt("TaskNumber", 1);  // what the purchase stores
    ASSERT_TRUE(house.Object("BrokenGardenDoor")->activeSelf());
    // Task 1: the broken gate goes, the gate comes and opens a second later.
    cutscenes.StartCutscene(3);
    // True straight after the call, before the runtime has run any time.
    EXPECT_TRUE(cutscenes.TimelinePlaying());
    // Time enough for the gate to come, its opening a second later and the end of the timeline;
    // all the checks that follow rely on it.
    rt.RunFor(3.0);
    EXPECT_FALSE(house.Object("BrokenGardenDoor")->activeSelf());
    EXPECT_TRUE(house.Object("GardenDoor")->activeSelf());
    EXPECT_EQ(house.Renovation("GardenDoor")->skeletonAnim->current(0), "Opened");
    // The change is also stored for each object, not just made in the scene.
    EXPECT_EQ(rt.store().GetInt("BrokenGardenDoor-StateNumber", -1), 1);
    EXPECT_EQ(rt.store().GetInt("GardenDoor-StateNumber", -1), 1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(cutscenes.TimelinePlaying());
    // Counted as if the story's cutscenes before it had played: the next task is due.
    EXPECT_EQ(rt.store().GetInt("NextCutsceneNumber", -1), 4);
    EXPECT_EQ(rt.store().GetInt("TaskNumber", -1), 2);
    LogCapture log;
    cutscenes.StartCutscene(1);
    cutscenes.StartCutscene(400);
    EXPECT_TRUE(log.Contains("Cutscene 400 file not found. Please define it."));
    // Neither of the two calls above counts as a start, so the total still stands at the one
    // cutscene that played.
    EXPECT_EQ(cutscenes.cutscenesStarted, 1);
}
