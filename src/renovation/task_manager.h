#pragma once
// The task window of the main page: the due renovation task (and, where its data
// allows, the next one or two) with its title, picture and star price; buying one
// takes its stars, closes the window and starts the task's cutscene. The window
// also shows the day, its symbol and percentage, and at some tasks a button that
// offers a rewarded video.
//
// The tasks are content (assets/data/tasks.json):
//   {"lastTaskNumber": 27, "daySymbols": ["ui/day_sun"], "tasks": [{"title", "icon",
//    "star", "mobileItems", "enabled", "changes": [{"object", "state", "after"}],
//    "place"}]}
// "changes" are the renovation objects that the task's cutscene puts into a state,
// "after" seconds into it; "place" is the style the player chooses in it.

#include <functional>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/problems.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "renovation/cutscene_seam.h"

struct TaskProperty {
    bool enabled = false;
    std::string title;  // Persian
    tav::Sprite icon;
    int star = 0;
    int mobileItems = 0;
};

struct TaskContent {
    struct Change {
        std::string object;
        int state = 0;
        float after = 0;
    };
    int lastTaskNumber = 0;
    std::vector<tav::Sprite> daySymbols;
    std::vector<TaskProperty> tasks;
    std::vector<std::vector<Change>> changes;  // per task
    std::vector<std::string> places;           // per task; empty for none

    static tav::Result<TaskContent> FromJson(const std::string& text);
    static const TaskContent& Shipped();
};

class TaskManager : public tav::Component {
public:
    int lastTaskNumber = 0;
    bool UseProgressStore = true;
    int day = 1;
    tav::Ref<tav::Text> dayUI;
    int dayPercent = 0;
    tav::Ref<tav::Text> dayPercentUI;
    tav::Ref<tav::Image> daySymbolInUI;
    int taskNumber = 0;
    tav::Ref<tav::GameObject> tasksUI;
    tav::Ref<tav::Text> Stars;
    tav::Ref<tav::GameObject> NotEnoughStar;
    WindowOpener windowManager;
    tav::Ref<tav::GameObject> taskItem1, taskItem2, taskItem3;
    tav::Ref<tav::GameObject> AdvButton;
    tav::Ref<CutsceneSequencer> cutsceneManager;
    tav::Ref<tav::GameObject> noTask;
    std::vector<tav::Sprite> daySymbols;
    std::vector<TaskProperty> taskProperties;

    // The video button's handler, given the window: the ad coordinator's.
    std::function<void(TaskManager&)> showVideo;

    // How long the window's closing plays before the task starts.
    static constexpr float kCloseWait = 1.0f;

    void OnAwake() { FirstShow(); }
    void FirstShow();
    void CheckAvailableTasks();
    // The handler of a slot's purchase button: its "Task Number" label.
    void CheckEnoughStars(const tav::Text& currentTaskNumber);
    tav::Sequence CloseTasksUI(int currentTaskNumber);
    void DoTask(int currentTaskNumber);
    // The video button pressed.
    void OnAdvButton();

private:
    void FillSlot(tav::GameObject& slot, int task);
};
