#pragma once
// The story's cutscenes on the main page, and their sequencer. Each cutscene is a
// child of the sequencer's object with a CutsceneCreator, numbered by child order
// from 0: 0 plays at the first start, 1 after level 1, k + 2 after task k is bought.
// A cutscene starts by setting up its characters and objects, travels the camera to
// its first goal and then plays its timed script, whose markers call the operations
// below by name; dialogues and the style choice pause the script and resume it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "renovation/cutscene_seam.h"
#include "story/dialogue.h"
#include "story/timeline.h"

namespace tav {

// A position with the way it faces (yaw, degrees).
struct Place {
    Vec2 position;
    float rotation = 0;
};

// What the story does with the house's renovation objects. The main page binds it
// to the house's ObjectManager; tests give their own.
struct RenovationObjects {
    std::function<void(GameObject&, int)> doState;                   // enter a state
    std::function<int(GameObject&)> storedState;                     // stored state number (0 absent)
    std::function<void(GameObject&, int)> storeState;                // store a state number
    std::function<bool(GameObject&)> hasSkeletalChild;               // has a figure of jointed parts
    std::function<GameObject*(GameObject&, int)> replacementOfState;  // what a state switches on
};

class CutsceneCreator : public Component {
public:
    std::optional<Place> manPosition;
    std::string manDefaultState;
    bool manActive = false;
    bool manEnableAgent = true;
    std::optional<Place> womanPosition;
    std::string womanDefaultState;
    bool womanActive = false;
    bool womanEnableAgent = true;
    std::optional<Place> girlPosition;
    std::string girlDefaultState;
    bool girlActive = false;
    bool girlEnableAgent = true;
    std::optional<Place> fatherFriendPosition;
    std::string fatherFriendDefaultState;
    bool fatherFriendActive = false;
    bool fatherFriendEnableAgent = true;
    std::vector<Place> cameraTargets;
    Ref<GameObject> scriptBefore;
    bool fadeIn = false;
    std::shared_ptr<const Timeline> timeline;
    std::vector<Ref<DialogueCreator>> dialogues;
    bool DialogueInFront = true;
    bool DialogueHandAnimate = true;
    std::vector<Ref<GameObject>> objectFocusedFirst;  // renovation objects
    std::vector<Ref<GameObject>> objectFocusedSecond;
    Ref<GameObject> objectsManager;  // the place whose style is chosen
    Ref<GameObject> scriptAfter;
    bool newDay = false;

    // One character's four fields, by characterType order.
    struct Setup {
        const std::optional<Place>& position;
        const std::string& defaultState;
        bool active;
        bool enableAgent;
    };
    Setup SetupOf(int character) const;
};

class CutsceneManagerNew : public CutsceneSequencer {
public:
    int runCutscene = -1;
    bool runLastCutscene = false;
    Ref<GameObject> man, woman, girl, fatherFriend;
    Ref<Animator> isoCamera;
    Ref<GameObject> generalUI;
    float distanceWithTarget = 0.1f;
    float followSpeed = 0.15f;
    Ref<Animator> blackPage;
    Ref<DialogueManager> dialogueManager;
    Ref<Button> TaskButton;
    Ref<GameObject> NavigationPoints;
    Ref<GameObject> newDay;
    Ref<GameObject> Help1, Help2;
    Ref<SequencePlayer> PD;
    Ref<CutsceneCreator> CS;
    bool moveCameraToTarget = false;
    Place cameraTarget;
    bool runCutsceneEnable = false;
    Ref<GameObject> selectTypeOfObjects;
    // selectObjectInTimeline: of CutsceneSequencer.

    // The camera's pan-and-zoom control (on the camera's object).
    Ref<Component> cameraPanZoom;
    // The house's renovation objects.
    std::shared_ptr<RenovationObjects> objects = std::make_shared<RenovationObjects>();
    // Gives the style-choice window its place and opens it.
    std::function<void(GameObject& place)> openStyleChoice;

    void StartCutscene(int cutsceneNumber) override;
    void ShowDialogue(int DialogueNumber);
    void DoObjectFirst(int stateNumber);
    void DoObjectSecond(int stateNumber);
    void JumpCamera(int target);
    void ActiveCameraAnimator();
    void SetManLocation(int location);
    void ZoomIn();
    void ZoomOut();
    void DoObjectsManager();
    void StartNextCutscene();
    void StartPerviousCutscene();
    void EndCutscene();

    // Goes on with the running cutscene's script (the dialogue and the style choice).
    void ResumeTimeline() override;
    bool TimelinePlaying() const override;

    int cutsceneCount() const;
    CutsceneCreator* Cutscene(int number) const;
    // The number of the running (or last started) cutscene; -1 before any.
    int currentCutscene() const { return current_; }
    // Counted for tests: cutscenes ended.
    int endedCount = 0;

    // Runs one marker of a script; false when it names no operation.
    bool RunMarker(const TimelineMarker& m);

    void Start() override;
    void FixedUpdate() override;

    static constexpr const char* kNewDayText = "روز جدید";
    // How long the new-day title stays over the cutscene's start.
    static constexpr double kNewDaySeconds = 3.0;
    // The task cutscene started and not yet ended, kept so that it plays again after
    // a restart in the middle of it.
    static constexpr const char* kCutsceneInProgress = "CutsceneInProgress";

private:
    GameObject* Character(int who) const;
    GameObject* CharacterByName(const std::string& name) const;
    Sequence Opening();
    Sequence NewDayTitle();
    void DoObjects(const std::vector<Ref<GameObject>>& list, int stateNumber);
    Camera* TheCamera() const;
    int current_ = -1;
};

}  // namespace tav
