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

namespace tav {

class CutsceneManager : public Component {
public:
    struct cutscenceProperty {
        std::string name;
        Ref<GameObject> scriptBefore;
        Ref<GameObject> isoCamSource, isoCamTarget;
        Ref<DialogueCreator> dialogueBefore;
        Ref<GameObject> objectFocused;
        std::shared_ptr<const Timeline> timeline;
        Ref<DialogueCreator> dialogueAfter;
        Ref<GameObject> scriptAfter;
        bool fadeIn = false;
        bool cameraZoom = true;
    };

    int runCutscene = 0;
    Ref<Animator> isoCamera, blackPage;
    Ref<GameObject> generalUI;
    float followSpeed = 0.15f;
    Ref<DialogueManager> dialogueManager;
    Ref<CharacterBehaviorManager> man, woman;
    std::vector<cutscenceProperty> cutscenes;
    int cutsceneNumber = 0;
    bool moveCameraToObject = false;
    float distanceWithTarget = 0.1f;
    float distance = 0;
    bool dialogueisFinised = false;
    Ref<Component> cameraPanZoom;  // the camera's pan-and-zoom control

    void StartCutscene(int number);
    void StartNextCutscene();
    bool WaitForDialogueIsFinised() const { return dialogueisFinised; }
    Sequence ActingObjects();
    Sequence DisableAnimator();

private:
    Sequence WaitASecond();
};

}  // namespace tav
