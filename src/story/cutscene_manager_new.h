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

// A position with the way it faces (yaw, degrees).
struct Place {
    tav::Vec2 position;
    float rotation = 0;
};

// What the story does with the house's renovation objects. The main page binds it
// to the house's ObjectManager; tests give their own.
struct RenovationObjects {
    std::function<void(tav::GameObject&, int)> doState;                   // enter a state
    std::function<int(tav::GameObject&)> storedState;                     // stored state number (0 absent)
    std::function<void(tav::GameObject&, int)> storeState;                // store a state number
    std::function<bool(tav::GameObject&)> hasSkeletalChild;               // has a figure of jointed parts
    std::function<tav::GameObject*(tav::GameObject&, int)> replacementOfState;  // what a state switches on
};

class CutsceneCreator : public tav::Component {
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
    tav::Ref<tav::GameObject> scriptBefore;
    bool fadeIn = false;
    std::shared_ptr<const Timeline> timeline;
    std::vector<tav::Ref<DialogueCreator>> dialogues;
    bool DialogueInFront = true;
    bool DialogueHandAnimate = true;
    std::vector<tav::Ref<tav::GameObject>> objectFocusedFirst;  // renovation objects
    std::vector<tav::Ref<tav::GameObject>> objectFocusedSecond;
    tav::Ref<tav::GameObject> objectsManager;  // the place whose style is chosen
    tav::Ref<tav::GameObject> scriptAfter;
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
    tav::Ref<tav::GameObject> man, woman, girl, fatherFriend;
    tav::Ref<tav::Animator> isoCamera;
    tav::Ref<tav::GameObject> generalUI;
    float distanceWithTarget = 0.1f;
    float followSpeed = 0.15f;
    tav::Ref<tav::Animator> blackPage;
    tav::Ref<DialogueManager> dialogueManager;
    tav::Ref<tav::Button> TaskButton;
    tav::Ref<tav::GameObject> NavigationPoints;
    tav::Ref<tav::GameObject> newDay;
    tav::Ref<tav::GameObject> Help1, Help2;
    tav::Ref<SequencePlayer> PD;
    tav::Ref<CutsceneCreator> CS;
    bool moveCameraToTarget = false;
    Place cameraTarget;
    bool runCutsceneEnable = false;
    tav::Ref<tav::GameObject> selectTypeOfObjects;
    // selectObjectInTimeline: of CutsceneSequencer.

    // The camera's pan-and-zoom control (on the camera's object).
    tav::Ref<tav::Component> cameraPanZoom;
    // The house's renovation objects.
    std::shared_ptr<RenovationObjects> objects = std::make_shared<RenovationObjects>();
    // Gives the style-choice window its place and opens it.
    std::function<void(tav::GameObject& place)> openStyleChoice;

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
    tav::GameObject* Character(int who) const;
    tav::GameObject* CharacterByName(const std::string& name) const;
    tav::Sequence Opening();
    tav::Sequence NewDayTitle();
    void DoObjects(const std::vector<tav::Ref<tav::GameObject>>& list, int stateNumber);
    tav::Camera* TheCamera() const;
    int current_ = -1;
};
