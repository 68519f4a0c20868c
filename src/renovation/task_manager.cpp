/*
 * Reads the renovation tasks from JSON and runs the window that offers and sells them. A task's
 * number is its index in taskProperties, and the same number goes into the slot labels and the
 * player store. FirstShow loads the progress and ends in CheckAvailableTasks, which fills up to
 * three slots. A purchase enters at CheckEnoughStars, which takes the stars and records the task;
 * CloseTasksUI then closes the window, waits, and hands over to DoTask for the cutscene.
 */
#include "renovation/task_manager.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/player_keys.h"

using tav::GameObject;
using tav::Image;
using tav::LogError;
using tav::LogWarning;
using tav::PlayerStore;
using tav::Problems;
using tav::ReadTextAsset;
using tav::Ref;
using tav::Result;
using tav::Sequence;
using tav::Sprite;
using tav::Text;
using tav::Wait;

namespace {

using json = nlohmann::json;
constexpr const char* kFile = "tasks.json";

void Show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

// The whole text must be one decimal number that fits an int: "12" gives 12, while "", " 12" and
// "12a" give nullopt. from_chars stops at a stray character without an error, so the test against
// end is what rejects "12a".
std::optional<int> ParseNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end) return std::nullopt;
    return value;
}

}  // namespace

// A handler that is set replaces the plain switch, so it has to show the window itself. Close
// works the same way.
void WindowOpener::Open(GameObject& window) const {
    if (open)
        open(window);
    else
        window.SetActive(true);
}

void WindowOpener::Close(GameObject& window) const {
    if (close)
        close(window);
    else
        window.SetActive(false);
}

// ---- Content ----------------------------------------------------------------------------

Result<TaskContent> TaskContent::FromJson(const std::string& text) {
    TaskContent content;
    Problems problems;
    // With exceptions off, broken JSON comes back as a discarded value. The tests below keep their
    // order because operator[] on a const json must not be given a missing key.
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("tasks") || !doc["tasks"].is_array()) {
        problems.Add(kFile, 0, "", "no list of \"tasks\"");
        return {std::move(content), std::move(problems)};
    }
    if (doc.contains("daySymbols") && doc["daySymbols"].is_array())
        for (const json& s : doc["daySymbols"])
            if (s.is_string()) content.daySymbols.push_back(Sprite{s.get<std::string>()});
    for (size_t i = 0; i < doc["tasks"].size(); ++i) {
        const json& t = doc["tasks"][i];
        const std::string field = "tasks[" + std::to_string(i) + "]";
        auto bad = [&](const std::string& what) { problems.Add(kFile, 0, field, what); };
        // The price is compared as long long before it is taken as an int, so a large number is
        // refused rather than cut down. A price of 0 is accepted.
        if (!t.is_object() || !t.contains("title") || !t["title"].is_string() || !t.contains("star") ||
            !t["star"].is_number_integer() || t["star"].get<long long>() < 0 || t["star"].get<long long>() > 100000) {
            bad("needs a title and a star price from 0");
            // A task left out would shift every later task's number: keep its place.
            content.tasks.emplace_back();
            // tasks, changes and places share one index, so each pass of the loop must add one
            // entry to all three. The placeholder is disabled, with no title.
            content.changes.emplace_back();
            content.places.emplace_back();
            continue;
        }
        TaskProperty p;
        p.title = t["title"].get<std::string>();
        p.star = t["star"].get<int>();
        if (t.contains("icon") && t["icon"].is_string()) p.icon = Sprite{t["icon"].get<std::string>()};
        if (t.contains("enabled") && t["enabled"].is_boolean()) p.enabled = t["enabled"].get<bool>();
        if (t.contains("mobileItems")) {
            if (t["mobileItems"].is_number_integer() && t["mobileItems"].get<int>() >= 0 && t["mobileItems"].get<int>() <= 2)
                p.mobileItems = t["mobileItems"].get<int>();
            else
                bad("has a mobileItems that is not 0, 1 or 2");
        }
        std::vector<Change> changes;
        if (t.contains("changes") && t["changes"].is_array())
            for (const json& c : t["changes"]) {
                if (!c.is_object() || !c.contains("object") || !c["object"].is_string() || !c.contains("state") ||
                    !c["state"].is_number_integer()) {
                    bad("has a change without an object and a state");
                    continue;
                }
                // A missing, negative or non-numeric "after" leaves 0 seconds, and no problem is
                // reported.
                Change change{c["object"].get<std::string>(), c["state"].get<int>(), 0};
                if (c.contains("after") && c["after"].is_number() && c["after"].get<float>() >= 0)
                    change.after = c["after"].get<float>();
                changes.push_back(std::move(change));
            }
        content.tasks.push_back(std::move(p));
        content.changes.push_back(std::move(changes));
        content.places.push_back(t.contains("place") && t["place"].is_string() ? t["place"].get<std::string>() : "");
    }
    content.lastTaskNumber = static_cast<int>(content.tasks.size());
    if (doc.contains("lastTaskNumber")) {
        const json& n = doc["lastTaskNumber"];
        if (n.is_number_integer() && n.get<int>() >= 0 && n.get<int>() <= static_cast<int>(content.tasks.size()))
            content.lastTaskNumber = n.get<int>();
        else
            problems.Add(kFile, 0, "lastTaskNumber", "must be from 0 to the number of tasks");
    }
    return {std::move(content), std::move(problems)};
}

const TaskContent& TaskContent::Shipped() {
    // Filled on the first call and kept for the rest of the run. Problems in the file are logged,
    // and the entries that could be read are still used.
    static const TaskContent shipped = [] {
        const auto text = ReadTextAsset("data/tasks.json");
        if (!text) {
            LogError("TaskContent: the asset data/tasks.json is missing; there are no tasks");
            return TaskContent{};
        }
        Result<TaskContent> content = FromJson(*text);
        content.problems().Log();
        return std::move(*content);
    }();
    return shipped;
}

// ---- The window -----------------------------------------------------------------------------

void TaskManager::FirstShow() {
    PlayerStore& store = runtime().store();
    // With UseProgressStore off, these three fields keep the values they were given; the star
    // balance below comes from the store either way.
    if (UseProgressStore) {
        day = GetInt(store, keys::Day);
        dayPercent = GetInt(store, keys::DayPercent);
        taskNumber = GetInt(store, keys::TaskNumber);
    }
    if (Stars) Stars->SetText(PersianNumber(GetInt(store, keys::Stars)));
    if (dayUI) dayUI->SetText(PersianNumber(day));
    if (dayPercentUI) dayPercentUI->SetText(PersianNumber(dayPercent) + "%");
    if (daySymbolInUI) {
        // A day the scene has no symbol for keeps the picture it has.
        if (day >= 1 && day <= static_cast<int>(daySymbols.size()))
            daySymbolInUI->sprite = daySymbols[day - 1];
        else
            LogWarning("TaskManager: there is no symbol for day {}", day);
    }
    const int n = taskNumber;
    const int count = static_cast<int>(taskProperties.size());
    // The due task is enabled whatever its data says, because CheckAvailableTasks shows the first
    // slot only for an enabled task. Up to three tasks before it are then disabled: number 5
    // switches off 2, 3 and 4.
    if (n >= 0 && n < count) taskProperties[n].enabled = true;
    for (int k = n > 3 ? n - 3 : 0; k < n; ++k)  // a stored number far below 0 must not wrap
        if (k >= 0 && k < count) taskProperties[k].enabled = false;
    CheckAvailableTasks();
}

void TaskManager::FillSlot(GameObject& slot, int task) {
    const TaskProperty& t = taskProperties[task];
    if (GameObject* o = slot.Find("Text"))
        if (auto* text = o->GetComponent<Text>()) text->SetText(t.title);
    if (GameObject* o = slot.Find("Image"))
        if (auto* image = o->GetComponent<Image>()) image->sprite = t.icon;
    if (GameObject* o = slot.Find("Button/Star Number"))
        if (auto* text = o->GetComponent<Text>()) text->SetText(PersianNumber(t.star));
    // Written in plain digits, unlike the price, because CheckEnoughStars reads this label back
    // through ParseNumber, which takes no Persian digits.
    if (GameObject* o = slot.Find("Task Number"))
        if (auto* text = o->GetComponent<Text>()) text->SetText(std::to_string(task));
}

void TaskManager::CheckAvailableTasks() {
    const int n = taskNumber;
    const int count = static_cast<int>(taskProperties.size());
    // lastTaskNumber is an exclusive limit: at 27, task 26 is the last one offered. Past this test
    // n is a valid index.
    if (n >= lastTaskNumber || n < 0 || n >= count) {
        Show(taskItem1, false);
        Show(taskItem2, false);
        Show(taskItem3, false);
        Show(AdvButton, false);
        Show(noTask, true);
        LogWarning("There is no properties for this task. Please complete Task Properties.");
        return;
    }
    Show(noTask, false);
    const TaskProperty& due = taskProperties[n];
    const bool first = due.enabled;
    // The due task's mobileItems limits how many further tasks may show, and each must be enabled
    // itself. With task 4 due and mobileItems 2, a disabled task 5 leaves the second slot hidden
    // while task 6 can still fill the third.
    const bool second = n + 1 < count && taskProperties[n + 1].enabled && due.mobileItems > 0;
    const bool third = n + 2 < count && taskProperties[n + 2].enabled && due.mobileItems == 2;
    const std::pair<const Ref<GameObject>*, bool> slots[] = {{&taskItem1, first}, {&taskItem2, second}, {&taskItem3, third}};
    for (int i = 0; i < 3; ++i) {
        const Ref<GameObject>& slot = *slots[i].first;
        Show(slot, slots[i].second);
        if (slot && slots[i].second) FillSlot(*slot, n + i);
    }
    const int rewardedAt = GetInt(runtime().store(), keys::TaskWindowAdvCsNumber);
    // The remainder test picks tasks 5, 6, 10, 11 and so on; n >= 2 keeps out 0 and 1. A stored 5
    // hides the button at 5 (5 < 4 fails) and at 6 (5 < 5 fails), but not at 10.
    Show(AdvButton, n >= 2 && rewardedAt < n - 1 && (n % 5 == 0 || n % 5 == 1));  // any stored number
}

void TaskManager::CheckEnoughStars(const Text& currentTaskNumber) {
    // The label is the window's own, but a number it cannot hold must not pick a task.
    const std::optional<int> k = ParseNumber(currentTaskNumber.text);
    if (!k || *k < 0 || *k >= static_cast<int>(taskProperties.size())) {
        LogWarning("TaskManager: the slot names no task ('{}')", currentTaskNumber.text);
        return;
    }
    const int price = taskProperties[*k].star;
    PlayerStore& store = runtime().store();
    const int balance = GetInt(store, keys::Stars);
    // A balance equal to the price is enough and leaves 0. Nothing has been written yet, so a
    // refusal leaves the store as it was.
    if (balance < price) {
        if (NotEnoughStar) windowManager.Open(*NotEnoughStar);
        return;
    }
    SetInt(store, keys::Stars, balance - price);
    // The task is recorded with its payment, in the same frame: a game stopped while
    // the window closes plays the bought task's cutscene on its next start instead of
    // offering the task again for the stars already spent.
    SetInt(store, keys::TaskNumber, *k);
    // Cutscene numbers run 2 ahead of task numbers, so task 0 records 2. DoTask starts the
    // cutscene with the same offset; change both together.
    SetInt(store, keys::CutsceneInProgress, *k + 2);
    if (Stars) Stars->SetText(PersianNumber(balance - price));
    StartSequence(CloseTasksUI(*k));
}

// The number is passed by value, so the coroutine keeps its own copy across the wait.
Sequence TaskManager::CloseTasksUI(int currentTaskNumber) {
    if (tasksUI) windowManager.Close(*tasksUI);
    co_await Wait(kCloseWait);
    DoTask(currentTaskNumber);
}

void TaskManager::DoTask(int currentTaskNumber) {
    // After a purchase this repeats the value already stored; a direct call to DoTask depends on
    // it.
    SetInt(runtime().store(), keys::TaskNumber, currentTaskNumber);
    if (cutsceneManager)
        cutsceneManager->StartCutscene(currentTaskNumber + 2);
    else
        LogWarning("TaskManager: no cutscene sequencer for task {}", currentTaskNumber);
}

void TaskManager::OnAdvButton() {
    if (showVideo) showVideo(*this);
}
