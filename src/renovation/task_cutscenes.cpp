/*
 * Plays a task's cutscene as a timed list of state changes, then an optional style choice, then
 * the counters. StartCutscene checks the number and starts Play, which drives the house's objects
 * through DoState. For a choice it opens the style window and sleeps until ResumeTimeline sets
 * resumed_. EndCutscene then moves the story on and brings the interface back.
 */
#include "renovation/task_cutscenes.h"

#include <algorithm>

#include "platform/runtime.h"
#include "platform/services.h"
#include "progress/player_keys.h"
#include "renovation/select_type_of_object.h"

using tav::LogWarning;
using tav::PlayerStore;
using tav::Sequence;
using tav::Wait;
using tav::WaitUntil;

void TaskCutscenes::StartCutscene(int cutsceneNumber) {
    const TaskContent& content = tasks ? *tasks : TaskContent::Shipped();
    // Cutscene 5 belongs to task 3. Play indexes the task lists without a check of its own, so it
    // relies on this range test.
    const int task = cutsceneNumber - 2;
    if (task < 0 || task >= static_cast<int>(content.tasks.size())) {
        LogWarning("Cutscene {} file not found. Please define it.", cutsceneNumber);
        return;
    }
    ++cutscenesStarted;
    StartSequence(Play(cutsceneNumber));
}

Sequence TaskCutscenes::Play(int cutsceneNumber) {
    const TaskContent& content = tasks ? *tasks : TaskContent::Shipped();
    const int task = cutsceneNumber - 2;
    playing_ = true;
    resumed_ = false;
    if (generalUI) generalUI->SetActive(false);
    std::vector<TaskContent::Change> changes = content.changes[task];
    // Sorts a copy, leaving the shared content as it is. The stable sort keeps changes of the same
    // moment in their listed order.
    std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.after < b.after; });
    float at = 0;
    for (const TaskContent::Change& change : changes) {
        // Times count from the cutscene's start, so only the difference is waited: changes at 0.5,
        // 0.5 and 2 wait 0.5, nothing and 1.5 seconds.
        if (change.after > at) {
            co_await Wait(change.after - at);
            at = change.after;
        }
        if (ObjectManager* object = house.Renovation(change.object)) {
            object->DoState(change.state);
        } else {
            LogWarning("Cutscene {}: the house has no renovation object '{}'", cutsceneNumber, change.object);
        }
    }
    const std::string& placeName = content.places[task];
    ObjectsManager* place = placeName.empty() ? nullptr : house.Place(placeName);
    if (place && selectTypeOfObjects) {
        co_await Wait(kEndWait);
        // Set before the window opens, since Fill reads it to hide the cancel button and
        // SubmitObject to resume this sequence.
        selectObjectInTimeline = true;
        selectTypeOfObjects->objectsManager = *place;
        selectTypeOfObjects->gameObject().SetActive(true);
        co_await WaitUntil([this] { return resumed_; });
    } else {
        if (!placeName.empty()) LogWarning("Cutscene {}: no style window for the place '{}'", cutsceneNumber, placeName);
        co_await Wait(kEndWait);
    }
    EndCutscene(cutsceneNumber);
}

void TaskCutscenes::EndCutscene(int cutsceneNumber) {
    PlayerStore& store = runtime().store();
    // The story's own cutscenes before this one are not played here: count them as
    // played, so that the end of this one moves the counters as the story's does.
    if (GetInt(store, keys::NextCutsceneNumber) < cutsceneNumber) SetInt(store, keys::NextCutsceneNumber, cutsceneNumber);
    // With 3 stored, the end of cutscene 5 first raises the counter to 5, then to 6.
    const int next = AddInt(store, keys::NextCutsceneNumber, 1);
    if (next > 2) AddInt(store, keys::TaskNumber, 1);
    selectObjectInTimeline = false;
    playing_ = false;
    if (generalUI) generalUI->SetActive(true);
    // Comes last, so the callback finds the counters moved and no cutscene playing.
    if (onEnd) onEnd();
}
