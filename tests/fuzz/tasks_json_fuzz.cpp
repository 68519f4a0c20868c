// Feeds arbitrary text to the renovation tasks' reader (data/tasks.json) and the
// task window arbitrary stored counters, as a player's store may hold anything:
// the input is the content, or a first line of whole numbers stored under
// "TaskNumber", "Day", "DayPercent", "Stars" and "TaskWindowAdvCsNumber" (in that
// order, any 32-bit value) followed by the content.
//
// Reading never crashes or hangs and reads the same twice; every task keeps its
// place (one list entry per task for its properties, changes and style), the last
// task number is within the list, prices are not negative. The window built on
// what was read shows at most the due task and the two after it, each slot
// naming its own task; buying from each slot shown either opens the not-enough-
// stars window or takes exactly the price and starts that task's cutscene.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "leading_numbers.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "progress/player_keys.h"
#include "renovation/task_manager.h"

using namespace tav;

namespace {

class RecordingSequencer : public CutsceneSequencer {
public:
    std::vector<int> started;
    void StartCutscene(int n) override { started.push_back(n); }
    bool TimelinePlaying() const override { return false; }
    void ResumeTimeline() override {}
};

GameObject& Slot(GameObject& window, const std::string& name) {
    GameObject& slot = window.CreateChild(name);
    slot.CreateChild("Text").AddComponent<Text>();
    slot.CreateChild("Image").AddComponent<Image>();
    slot.CreateChild("Button").CreateChild("Star Number").AddComponent<Text>();
    slot.CreateChild("Task Number").AddComponent<Text>();
    return slot;
}

bool Same(const TaskContent& a, const TaskContent& b) {
    if (a.lastTaskNumber != b.lastTaskNumber || a.tasks.size() != b.tasks.size() || a.places != b.places ||
        a.daySymbols.size() != b.daySymbols.size())
        return false;
    for (size_t i = 0; i < a.tasks.size(); ++i)
        if (a.tasks[i].title != b.tasks[i].title || a.tasks[i].star != b.tasks[i].star ||
            a.changes[i].size() != b.changes[i].size())
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<int32_t> stored = TakeLeadingNumbers(text, 5);
    LogCapture quiet;

    const Result<TaskContent> a = TaskContent::FromJson(text);
    const Result<TaskContent> b = TaskContent::FromJson(text);
    if (!a || !b || !Same(*a, *b) || a.problems().size() != b.problems().size()) std::abort();
    const TaskContent& content = *a;
    const size_t count = content.tasks.size();
    if (content.changes.size() != count || content.places.size() != count) std::abort();
    if (content.lastTaskNumber < 0 || size_t(content.lastTaskNumber) > count) std::abort();
    for (const TaskProperty& t : content.tasks)
        if (t.star < 0 || t.mobileItems < 0 || t.mobileItems > 2) std::abort();

    HeadlessRuntime rt;
    PlayerStore& store = rt.store();
    const IntKey* keys[] = {&keys::TaskNumber, &keys::Day, &keys::DayPercent, &keys::Stars, &keys::TaskWindowAdvCsNumber};
    for (size_t i = 0; i < stored.size(); ++i) SetInt(store, *keys[i], stored[i]);

    GameObject& canvas = rt.CreateObject("Canvas");
    GameObject& window = canvas.CreateChild("Tasks Window");
    GameObject* slots[3];
    for (int i = 0; i < 3; ++i) slots[i] = &Slot(window, "Task " + std::to_string(i + 1));
    GameObject& notEnough = canvas.CreateChild("Not Enough Star");
    notEnough.SetActive(false);
    auto& sequencer = rt.CreateObject("Cutscenes").AddComponent<RecordingSequencer>();
    auto& tasks = rt.CreateObject("Task Manager").AddComponent<TaskManager>();
    tasks.lastTaskNumber = content.lastTaskNumber;
    tasks.taskProperties = content.tasks;
    tasks.daySymbols = content.daySymbols;
    tasks.tasksUI = window;
    tasks.taskItem1 = *slots[0];
    tasks.taskItem2 = *slots[1];
    tasks.taskItem3 = *slots[2];
    tasks.AdvButton = window.CreateChild("Adv");
    tasks.noTask = window.CreateChild("No Task");
    tasks.NotEnoughStar = notEnough;
    tasks.cutsceneManager = sequencer;
    tasks.Stars = window.CreateChild("Stars").AddComponent<Text>();
    tasks.dayUI = window.CreateChild("Day").AddComponent<Text>();
    tasks.dayPercentUI = window.CreateChild("Percent").AddComponent<Text>();
    tasks.daySymbolInUI = window.CreateChild("Symbol").AddComponent<Image>();
    tasks.FirstShow();

    const int due = tasks.taskNumber;
    for (int i = 0; i < 3; ++i) {
        if (!slots[i]->activeSelf()) continue;
        const Text& label = *slots[i]->Find("Task Number")->GetComponent<Text>();
        if (label.text != std::to_string(due + i)) std::abort();  // a slot shows its own task
        const int balance = GetInt(store, keys::Stars);
        const size_t startedBefore = sequencer.started.size();
        notEnough.SetActive(false);
        tasks.CheckEnoughStars(label);
        rt.RunFor(TaskManager::kCloseWait + 0.1);
        const int price = content.tasks[size_t(due + i)].star;
        if (balance < price) {
            if (!notEnough.activeSelf() || GetInt(store, keys::Stars) != balance) std::abort();
        } else if (GetInt(store, keys::Stars) != balance - price || sequencer.started.size() != startedBefore + 1 ||
                   sequencer.started.back() != due + i + 2 || GetInt(store, keys::TaskNumber) != due + i) {
            std::abort();
        }
        window.SetActive(true);
    }
    return 0;
}
