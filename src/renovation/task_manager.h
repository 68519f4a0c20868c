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

namespace tav {

struct TaskProperty {
    bool enabled = false;
    std::string title;  // Persian
    Sprite icon;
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
    std::vector<Sprite> daySymbols;
    std::vector<TaskProperty> tasks;
    std::vector<std::vector<Change>> changes;  // per task
    std::vector<std::string> places;           // per task; empty for none

    static Result<TaskContent> FromJson(const std::string& text);
    static const TaskContent& Shipped();
};

class TaskManager : public Component {
public:
    int lastTaskNumber = 0;
    bool UseProgressStore = true;
    int day = 1;
    Ref<Text> dayUI;
    int dayPercent = 0;
    Ref<Text> dayPercentUI;
    Ref<Image> daySymbolInUI;
    int taskNumber = 0;
    Ref<GameObject> tasksUI;
    Ref<Text> Stars;
    Ref<GameObject> NotEnoughStar;
    WindowOpener windowManager;
    Ref<GameObject> taskItem1, taskItem2, taskItem3;
    Ref<GameObject> AdvButton;
    Ref<CutsceneSequencer> cutsceneManager;
    Ref<GameObject> noTask;
    std::vector<Sprite> daySymbols;
    std::vector<TaskProperty> taskProperties;

    // The video button's handler, given the window: the ad coordinator's.
    std::function<void(TaskManager&)> showVideo;

    // How long the window's closing plays before the task starts.
    static constexpr float kCloseWait = 1.0f;

    void OnAwake() { FirstShow(); }
    void FirstShow();
    void CheckAvailableTasks();
    // The handler of a slot's purchase button: its "Task Number" label.
    void CheckEnoughStars(const Text& currentTaskNumber);
    Sequence CloseTasksUI(int currentTaskNumber);
    void DoTask(int currentTaskNumber);
    // The video button pressed.
    void OnAdvButton();

private:
    void FillSlot(GameObject& slot, int task);
};

}  // namespace tav
