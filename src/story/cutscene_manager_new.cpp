// The cutscene sequencer: the start table, starting a cutscene, camera travel,
// the operations of the markers and the end of a cutscene.

#include "story/cutscene_manager_new.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"
#include "platform/services.h"
#include "progress/player_keys.h"
#include "story/character_behavior_manager.h"
#include "story/cutscene_operations.h"

using tav::Animator;
using tav::Camera;
using tav::GameObject;
using tav::LogError;
using tav::LogInfo;
using tav::LogWarning;
using tav::NavAgent;
using tav::PlayerStore;
using tav::Ref;
using tav::Sequence;
using tav::Text;
using tav::Vec2;
using tav::Vec3;
using tav::Wait;

// Gathers one character's separate fields under its number, so that StartCutscene can treat the
// four alike in a loop. Any number other than 0, 1 or 2 gives the father's friend.
CutsceneCreator::Setup CutsceneCreator::SetupOf(int character) const {
    switch (character) {
        case 0: return {manPosition, manDefaultState, manActive, manEnableAgent};
        case 1: return {womanPosition, womanDefaultState, womanActive, womanEnableAgent};
        case 2: return {girlPosition, girlDefaultState, girlActive, girlEnableAgent};
        default: return {fatherFriendPosition, fatherFriendDefaultState, fatherFriendActive, fatherFriendEnableAgent};
    }
}

// ---- The start table ----------------------------------------------------------------------------

void CutsceneManagerNew::Start() {
    if (!PD) PD = GetComponent<SequencePlayer>();
    if (PD) {
        // Both callbacks use this object's current cutscene, so they are set before any branch
        // below can start a timeline.
        PD->onMarker = [this](const TimelineMarker& m) { return RunMarker(m); };
        PD->onUnknown = [this](const TimelineMarker& m) {
            const CutsceneCreator* cs = CS.get();
            LogError("Cutscene {} ({}): marker {} at {:.2f} s names the unknown operation \"{}{}{}\"", current_,
                     cs ? cs->gameObject().name : "none", m.index, m.time, m.target, m.target.empty() ? "" : ".",
                     m.operation);
        };
    }
    PlayerStore& store = runtime().store();
    auto taskButton = [&](bool usable) {
        if (TaskButton) TaskButton->interactable = usable;
    };
    if (runCutscene >= 0 || runLastCutscene) {
        // Testing mode.
        taskButton(true);
        const int last = cutsceneCount() - 1;
        // The task number is three less than the cutscene's: cutscene 5 stores 2. Cutscenes 0 to 2
        // leave the stored number alone.
        if (runCutscene > 2) store.SetInt(std::string(keys::TaskNumber.name), runCutscene - 3);
        else if (runLastCutscene && last > 2) store.SetInt(std::string(keys::TaskNumber.name), last - 3);
        // runCutscene is now the last index instead of -1, and with it at 0 or more neither
        // StartCutscene nor EndCutscene writes the progress of normal play.
        if (runLastCutscene) runCutscene = last;
        StartCutscene(runCutscene);
        return;
    }
    // A task's cutscene cut short (the game stopped in it) plays again: its stars
    // are spent and the counters have not moved on.
    if (store.HasKey(kCutsceneInProgress)) {
        const int cut = store.GetInt(kCutsceneInProgress, -1);
        // Cutscenes 0 and 1 are never recorded as in progress, so a smaller number, or one past
        // the last cutscene, is dropped and the table below decides.
        if (cut >= 2 && cut < cutsceneCount()) {
            taskButton(true);
            StartCutscene(cut);
            return;
        }
        store.DeleteKey(kCutsceneInProgress);
    }
    const bool hasNext = store.HasKey(std::string(keys::NextCutsceneNumber.name));
    const int next = store.GetInt(std::string(keys::NextCutsceneNumber.name), 1);
    const bool hasFinal = store.HasKey(std::string(keys::FinalLevel.name));
    const int finalLevel = store.GetInt(std::string(keys::FinalLevel.name), 1);
    // The stored counters choose the start. With no next number, cutscene 0 plays; next 1 with
    // final level 2 plays cutscene 1; next 2 waits until the final level is 3. Past these, the
    // next cutscene starts only if runCutsceneEnable is set. The order matters, since each test
    // relies on the earlier ones having failed.
    if (!hasNext) {
        taskButton(false);
        StartCutscene(0);
    } else if (!hasFinal || finalLevel < 2) {
        taskButton(false);
        return;
    } else if (next == 1 && finalLevel == 2) {
        taskButton(false);
        StartCutscene(1);
    } else if (next == 2 && finalLevel < 3) {
        taskButton(false);
        return;
    } else if (runCutsceneEnable) {
        taskButton(true);
        StartCutscene(next);
    }
    // The waiting branches have returned by now; this is reached at next 2 and final level 3
    // whether or not runCutsceneEnable let the cutscene start.
    if (next == 2 && finalLevel == 3 && hasNext) {
        if (Help1) Help1->SetActive(true);
        if (Help2) Help2->SetActive(true);
    }
}

// ---- Cutscenes ----------------------------------------------------------------------------------

int CutsceneManagerNew::cutsceneCount() const {
    int n = 0;
    // Children without a CutsceneCreator are passed over here and in Cutscene, so the count and
    // the numbering agree.
    for (auto& c : gameObject().children())
        if (c->GetComponent<CutsceneCreator>()) ++n;
    return n;
}

// A cutscene's number is its position, from 0, among the children that carry a CutsceneCreator.
// The saved counters hold these numbers, so inserting or reordering such children changes what a
// saved game plays next.
CutsceneCreator* CutsceneManagerNew::Cutscene(int number) const {
    int n = 0;
    for (auto& c : gameObject().children())
        if (auto* cc = c->GetComponent<CutsceneCreator>())
            if (n++ == number) return cc;
    return nullptr;
}

GameObject* CutsceneManagerNew::Character(int who) const {
    switch (who) {
        case 0: return man.get();
        case 1: return woman.get();
        case 2: return girl.get();
        case 3: return fatherFriend.get();
        default: return nullptr;
    }
}

GameObject* CutsceneManagerNew::CharacterByName(const std::string& name) const {
    const auto& names = StoryCharacterNames();
    // A name's index is used as the character's number, so the list of names must keep the order
    // of Character().
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return Character(int(i));
    return nullptr;
}

Camera* CutsceneManagerNew::TheCamera() const {
    // The camera beside the cutscene animator comes first; the main camera stands in when there is
    // no animator or its object has no camera.
    if (isoCamera)
        if (auto* cam = isoCamera->gameObject().GetComponent<Camera>()) return cam;
    return Camera::Main(runtime());
}

// Puts the stage in order for one cutscene and leaves the rest to Opening. An unknown number is
// logged and only turns the camera animator off, so a cutscene already under way keeps its creator
// and timeline.
void CutsceneManagerNew::StartCutscene(int cutsceneNumber) {
    CutsceneCreator* cs = cutsceneNumber >= 0 ? Cutscene(cutsceneNumber) : nullptr;
    if (!cs) {
        LogWarning("Cutscene {} file not found. Please define it.", cutsceneNumber);
        if (isoCamera) isoCamera->SetEnabled(false);
        return;
    }
    LogInfo("Cutscene Number = {}, Object = {}", runCutscene, cs->gameObject().name);
    current_ = cutsceneNumber;
    if (generalUI) generalUI->SetActive(false);
    if (cameraPanZoom) cameraPanZoom->SetEnabled(false);
    // All four are hidden first, so that a character from the previous cutscene stays only if this
    // one's setup shows it.
    for (int who = 0; who < 4; ++who)
        if (GameObject* c = Character(who)) c->SetActive(false);
    CS = cs;
    // Marker operations act on CS, so the previous timeline must not run on now that CS is the new
    // cutscene.
    if (PD) PD->Stop();
    // Recorded only in normal play. Cutscenes 0 and 1 need no record: the counter moves on in
    // EndCutscene, so the start table chooses them again after a stop.
    if (runCutscene == -1 && cutsceneNumber >= 2) runtime().store().SetInt(kCutsceneInProgress, cutsceneNumber);
    moveCameraToTarget = false;
    if (cs->newDay && newDay) {
        if (auto* t = newDay->GetComponentInChildren<Text>(true)) t->SetText(kNewDayText);
        newDay->SetActive(true);
        StartSequence(NewDayTitle());
    }
    for (int who = 0; who < 4; ++who) {
        GameObject* c = Character(who);
        if (!c) continue;
        const auto setup = cs->SetupOf(who);
        if (setup.active) c->SetActive(true);
        // A character without a position in the setup stays where the last cutscene or walk left
        // it.
        if (setup.position) {
            c->SetPosition(setup.position->position);
            c->transform.yaw = setup.position->rotation;
        }
        if (!setup.defaultState.empty())
            if (auto* a = c->GetComponent<Animator>()) a->SetBool(setup.defaultState, true);
        if (auto* agent = c->GetComponent<NavAgent>()) agent->SetEnabled(setup.enableAgent);
    }
    for (auto& o : cs->objectFocusedFirst) {
        if (!o || !objects->storedState) continue;
        const int stored = objects->storedState(*o);
        const bool skeletal = objects->hasSkeletalChild && objects->hasSkeletalChild(*o);
        // The stored state counts from 1 and doState from 0, so a stored 3 is shown as state 2.
        // With 0 stored there is nothing to restore, and objects with a skeletal child are left as
        // they are.
        if (stored > 0 && !skeletal && objects->doState) objects->doState(*o, stored - 1);
    }
    if (cs->scriptBefore) cs->scriptBefore->SetActive(true);
    StartSequence(Opening());
}

Sequence CutsceneManagerNew::Opening() {
    if (CS && CS->fadeIn && blackPage) {
        blackPage->gameObject().SetActive(true);
        blackPage->Play("FadeIn");
        co_await Wait(1.0);
    }
    // Tested again because the cutscene's object may have gone during the fade's wait.
    if (!CS) co_return;
    if (CS->cameraTargets.empty()) {
        // Nowhere to travel: the script starts at once.
        if (CS->timeline && PD) PD->Play(CS->timeline);
        co_return;
    }
    // Only the target is set here; FixedUpdate moves the camera and plays the timeline once it has
    // arrived, so the script does not begin during the travel.
    cameraTarget = CS->cameraTargets[0];
    moveCameraToTarget = true;
}

// The new day is told at the cutscene's start; the title does not stay over the
// dialogues or, after the cutscene, over the page.
Sequence CutsceneManagerNew::NewDayTitle() {
    // Runs beside Opening as its own sequence, so the title's time does not hold up the camera or
    // the script.
    co_await Wait(kNewDaySeconds);
    if (newDay) newDay->SetActive(false);
}

// Closes a fixed share of the remaining distance at each step, so the camera slows as it nears the
// target. With followSpeed 0.15, a distance of 10 becomes 8.5 and then 7.225. The approach never
// quite reaches the target, which is why distanceWithTarget decides the arrival; it must be above
// 0, and so must followSpeed.
void CutsceneManagerNew::FixedUpdate() {
    if (!moveCameraToTarget) return;
    GameObject* cam = isoCamera ? &isoCamera->gameObject() : nullptr;
    if (!cam) {
        if (Camera* c = Camera::Main(runtime())) cam = &c->gameObject();
    }
    if (!cam) return;
    const Vec3 at = cam->position();
    const Vec2 to{cameraTarget.position.x - at.x, cameraTarget.position.y - at.y};
    const float distance = std::hypot(to.x, to.y);
    if (distance > distanceWithTarget) {
        const float f = std::clamp(followSpeed, 0.0f, 1.0f);
        // Depth is kept: the target steers x and y only.
        cam->SetPosition(Vec3{at.x + to.x * f, at.y + to.y * f, at.z});
        return;
    }
    moveCameraToTarget = false;
    if (CS && CS->timeline && PD) PD->Play(CS->timeline);
}

void CutsceneManagerNew::ResumeTimeline() {
    if (PD) PD->Resume();
}

bool CutsceneManagerNew::TimelinePlaying() const { return PD && PD->playing(); }

// ---- Marker operations --------------------------------------------------------------------------

void CutsceneManagerNew::ShowDialogue(int DialogueNumber) {
    if (!CS || DialogueNumber < 0 || DialogueNumber >= int(CS->dialogues.size()) || !dialogueManager) {
        LogWarning("Cutscene {}: no dialogue {}", current_, DialogueNumber);
        return;
    }
    // The presenter's fields are filled in before it is activated, so they are in place when it
    // starts up.
    dialogueManager->dialogue = CS->dialogues[size_t(DialogueNumber)];
    dialogueManager->dialougeInFront = CS->DialogueInFront;
    dialogueManager->animateHand = CS->DialogueHandAnimate;
    if (PD) PD->Pause();
    GameObject& presenter = dialogueManager->gameObject();
    if (presenter.activeSelf()) presenter.SetActive(false);  // a dialogue still closing gives way
    presenter.SetActive(true);
}

void CutsceneManagerNew::DoObjects(const std::vector<Ref<GameObject>>& list, int stateNumber) {
    for (auto& o : list) {
        if (!o) continue;
        // Shown before its state is set, so an object that was hidden until this moment of the
        // story appears as well.
        o->SetActive(true);
        if (objects->doState) objects->doState(*o, stateNumber);
    }
}

void CutsceneManagerNew::DoObjectFirst(int stateNumber) {
    if (CS) DoObjects(CS->objectFocusedFirst, stateNumber);
}
void CutsceneManagerNew::DoObjectSecond(int stateNumber) {
    if (CS) DoObjects(CS->objectFocusedSecond, stateNumber);
}

// Sets the target and returns at once; the camera travels there in FixedUpdate, by the same easing
// as in the opening.
void CutsceneManagerNew::JumpCamera(int target) {
    if (!CS || target < 0 || target >= int(CS->cameraTargets.size())) {
        LogWarning("Cutscene {}: no camera target {}", current_, target);
        return;
    }
    cameraTarget = CS->cameraTargets[size_t(target)];
    moveCameraToTarget = true;
}

void CutsceneManagerNew::ActiveCameraAnimator() {
    if (isoCamera) isoCamera->SetEnabled(true);
}

void CutsceneManagerNew::SetManLocation(int location) {
    if (!NavigationPoints || !man || location < 0 || location >= int(NavigationPoints->children().size())) {
        LogWarning("Cutscene {}: no navigation point {}", current_, location);
        return;
    }
    // Moves the object directly, without touching its agent or its animation flags, unlike the
    // SetPosition operation of a character's marker.
    man->SetPosition(NavigationPoints->children()[size_t(location)]->position().xy());
}

void CutsceneManagerNew::ZoomIn() {
    if (!isoCamera) return;
    // EndCutscene leaves the animator disabled, so it is enabled before a state is played on it.
    // Where a CameraZoom listens, entering the state starts the change of size.
    isoCamera->SetEnabled(true);
    isoCamera->Play("ZoomIn");
}

void CutsceneManagerNew::ZoomOut() {
    if (!isoCamera) return;
    isoCamera->SetEnabled(true);
    isoCamera->Play("ZoomOut");
}

// Stops the script while the player chooses a style. The check comes before the pause, so a
// cutscene without a place to choose for is not left standing still.
void CutsceneManagerNew::DoObjectsManager() {
    if (!CS || !CS->objectsManager) {
        LogWarning("Cutscene {}: no place to choose a style for", current_);
        return;
    }
    selectObjectInTimeline = true;
    if (PD) PD->Pause();
    // The callback takes precedence; the plain panel is shown only when no callback is set.
    if (openStyleChoice) openStyleChoice(*CS->objectsManager);
    else if (selectTypeOfObjects) selectTypeOfObjects->SetActive(true);
}

void CutsceneManagerNew::StartNextCutscene() {
    runCutscene += 1;
    StartCutscene(runCutscene);
}

void CutsceneManagerNew::StartPerviousCutscene() {
    runCutscene -= 1;
    StartCutscene(runCutscene);
}

// Gives the camera and the page back and, in normal play, saves the progress. It does not stop the
// timeline, and CS stays set until another cutscene starts.
void CutsceneManagerNew::EndCutscene() {
    if (CS && CS->scriptAfter) CS->scriptAfter->SetActive(true);
    if (isoCamera) isoCamera->SetEnabled(false);
    if (cameraPanZoom) cameraPanZoom->SetEnabled(true);
    if (runCutscene == -1) {
        PlayerStore& store = runtime().store();
        const int next = store.GetInt(std::string(keys::NextCutsceneNumber.name), 0) + 1;
        store.SetInt(std::string(keys::NextCutsceneNumber.name), next);
        // The task number moves only from cutscene 2 on: a stored next of 1 becomes 2 and leaves
        // it alone, while 2 becomes 3 and adds one.
        if (next > 2) store.SetInt(std::string(keys::TaskNumber.name), store.GetInt(std::string(keys::TaskNumber.name), 0) + 1);
        // Removed once the counters are stored; if it stayed, Start would play this cutscene
        // again.
        store.DeleteKey(kCutsceneInProgress);
    }
    selectObjectInTimeline = false;
    if (newDay) newDay->SetActive(false);
    if (generalUI) generalUI->SetActive(true);
    ++endedCount;
}

// Carries out one marker: with a target it goes to that character, without one to the sequencer
// itself. False means that the operation or the character was not found, or that the character has
// no CharacterBehaviorManager. True means only that the operation was called; ShowDialogue with a
// wrong number logs its own warning and still counts as run.
bool CutsceneManagerNew::RunMarker(const TimelineMarker& m) {
    using T = CutsceneOperation::Target;
    if (!m.target.empty()) {
        const CutsceneOperation* op = FindCutsceneOperation(T::Character, m.operation);
        GameObject* who = CharacterByName(m.target);
        if (!op || !who) return false;
        auto* c = who->GetComponent<CharacterBehaviorManager>();
        if (!c) return false;
        const std::string& s = m.textArg;
        // Agent and Active read this number as a switch: 0 is off, anything else on.
        const int n = m.intArg;
        const std::string name = op->name;
        // A name must be both in the operations table and in this chain; one added only to the
        // table ends at the final else and is reported as not run.
        if (name == "SetBoolTrue") c->SetBoolTrue(s);
        else if (name == "SetBoolFalse") c->SetBoolFalse(s);
        else if (name == "SetTrigger") c->SetTrigger(s);
        else if (name == "WalkTo") c->WalkTo(n);
        else if (name == "WalkWithSuitcaseTo") c->WalkWithSuitcaseTo(n);
        else if (name == "RunTo") c->RunTo(n);
        else if (name == "ResetAnimatorParameters") c->ResetAnimatorParameters();
        else if (name == "Talking") c->Talking(n);
        else if (name == "Agent") c->Agent(n != 0);
        else if (name == "Active") c->Active(n != 0);
        else if (name == "SetPosition") c->SetPosition(n);
        else return false;
        return true;
    }
    const CutsceneOperation* op = FindCutsceneOperation(T::Sequencer, m.operation);
    if (!op) return false;
    const std::string name = op->name;
    const int n = m.intArg;
    // As with the characters' operations, a new one needs its own branch here; those that take no
    // number ignore the marker's.
    if (name == "ShowDialogue") ShowDialogue(n);
    else if (name == "DoObjectFirst") DoObjectFirst(n);
    else if (name == "DoObjectSecond") DoObjectSecond(n);
    else if (name == "JumpCamera") JumpCamera(n);
    else if (name == "ActiveCameraAnimator") ActiveCameraAnimator();
    else if (name == "SetManLocation") SetManLocation(n);
    else if (name == "ZoomIn") ZoomIn();
    else if (name == "ZoomOut") ZoomOut();
    else if (name == "DoObjectsManager") DoObjectsManager();
    else if (name == "StartNextCutscene") StartNextCutscene();
    else if (name == "StartPerviousCutscene") StartPerviousCutscene();
    else if (name == "EndCutscene") EndCutscene();
    else return false;
    return true;
}
