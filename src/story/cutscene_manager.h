/*
 * Declares a sequencer whose steps are coroutines and whose state is public fields. The start
 * methods set the cutscene number, while ActingObjects polls the dialogue flag and goes on to
 * DisableAnimator, which uses the camera, page and character references and skips those that are
 * unset.
 */
#pragma once
// The older, simpler cutscene sequencer. Nothing of the game calls it; it is kept
// for scenes made with it.

#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "story/character_behavior_manager.h"
#include "story/dialogue.h"
#include "story/timeline.h"

class CutsceneManager : public tav::Component {
public:
    struct cutscenceProperty {
        std::string name;
        tav::Ref<tav::GameObject> scriptBefore;
        tav::Ref<tav::GameObject> isoCamSource, isoCamTarget;
        tav::Ref<DialogueCreator> dialogueBefore;
        tav::Ref<tav::GameObject> objectFocused;
        // Shared and const, so several holders can use one timeline and none can change it through
        // this pointer.
        std::shared_ptr<const Timeline> timeline;
        tav::Ref<DialogueCreator> dialogueAfter;
        tav::Ref<tav::GameObject> scriptAfter;
        bool fadeIn = false;
        bool cameraZoom = true;
    };

    int runCutscene = 0;
    tav::Ref<tav::Animator> isoCamera, blackPage;
    tav::Ref<tav::GameObject> generalUI;
    float followSpeed = 0.15f;
    tav::Ref<DialogueManager> dialogueManager;
    tav::Ref<CharacterBehaviorManager> man, woman;
    std::vector<cutscenceProperty> cutscenes;
    int cutsceneNumber = 0;
    bool moveCameraToObject = false;
    float distanceWithTarget = 0.1f;
    float distance = 0;
    // Polled by ActingObjects through WaitForDialogueIsFinised; it must be false when that wait
    // begins, or the wait ends at once.
    bool dialogueisFinised = false;
    tav::Ref<tav::Component> cameraPanZoom;  // the camera's pan-and-zoom control

    void StartCutscene(int number);
    void StartNextCutscene();
    bool WaitForDialogueIsFinised() const { return dialogueisFinised; }
    tav::Sequence ActingObjects();
    tav::Sequence DisableAnimator();

private:
    tav::Sequence WaitASecond();
};
