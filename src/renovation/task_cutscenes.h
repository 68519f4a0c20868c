#pragma once
// Stands in for the story's cutscene sequencer while a scene has none: a bought
// task's cutscene (number task + 2) puts the task's renovation objects into their
// states at the moments tasks.json gives, lets the player choose the task's style
// in the style window when it names a place, and ends as a story cutscene ends:
// "NextCutsceneNumber" one up and, past 2, "TaskNumber" one up. So a win buys a
// task and the house changes before the story's cutscenes exist.

#include <functional>

#include "platform/ref.h"
#include "platform/sequence.h"
#include "renovation/cutscene_seam.h"
#include "renovation/house.h"
#include "renovation/task_manager.h"

class SelectTypeOfObject;

class TaskCutscenes : public CutsceneSequencer {
public:
    const TaskContent* tasks = nullptr;  // the shipped tasks unless set
    House house;
    tav::Ref<SelectTypeOfObject> selectTypeOfObjects;
    tav::Ref<tav::GameObject> generalUI;  // hidden while a cutscene plays
    // Called when a cutscene has ended (the task window refreshes).
    std::function<void()> onEnd;

    // How long a cutscene without a style choice lasts after its last change.
    static constexpr float kEndWait = 1.5f;

    void StartCutscene(int cutsceneNumber) override;
    bool TimelinePlaying() const override { return playing_; }
    void ResumeTimeline() override { resumed_ = true; }
    int cutscenesStarted = 0;

private:
    tav::Sequence Play(int cutsceneNumber);
    void EndCutscene(int cutsceneNumber);
    bool playing_ = false;
    bool resumed_ = false;
};
