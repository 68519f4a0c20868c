#pragma once
// The house and its windows on the main page: the house inside the garden camera's
// view, the task window with its not-enough-stars notice, the style window with
// its not-enough-level notice and the hourglass of the long press, wired to each
// other and to a cutscene sequencer (the story's, or the stand-in until it comes).

#include <functional>

#include "platform/ref.h"
#include "platform/scene.h"
#include "renovation/cutscene_seam.h"
#include "renovation/house.h"
#include "renovation/select_type_of_object.h"
#include "renovation/task_cutscenes.h"
#include "renovation/task_manager.h"

class Store;

struct RenovationWiring {
    WindowOpener windows;                 // the page's window manager
    tav::Ref<tav::GameObject> generals;             // the page's interface, hidden while a window is open
    tav::Ref<tav::Text> paperMoneyInGeneral;        // the page's paper-money balance
    tav::Ref<tav::GameObject> store;                // the store window
    std::function<bool()> isPanning;      // the garden camera is being dragged
    tav::Ref<CutsceneSequencer> sequencer;     // none: the stand-in plays the tasks
    House house;                          // built already (the story's stands on it); none: built here
    std::vector<std::string> pageChildren;  // the canvas's children that are not windows
};

struct Renovation {
    House house;
    tav::Ref<TaskManager> tasks;
    tav::Ref<SelectTypeOfObject> style;
    tav::Ref<TaskCutscenes> standIn;  // null when the story's sequencer plays the tasks
    tav::Ref<tav::GameObject> taskWindow;

    // Opens the task window, filled for the due task.
    void OpenTasks(const WindowOpener& windows) const;
};

// Builds the house under `world` (its origin at the garden's house plot) and the
// windows under `canvas`.
Renovation BuildRenovation(tav::Runtime& rt, tav::GameObject& canvas, tav::GameObject* world, const RenovationWiring& wiring);
