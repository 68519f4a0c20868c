#pragma once
// The per-cutscene scripts: small components named after their cutscene's
// four-digit number (CS0015_Before belongs to cutscene 15) that put the house into
// the right condition when the sequencer switches them on. Every one but
// CS0000_After is data (assets/data/cutscenes.json, "scripts"): objects switched on
// and off, renovation objects put into a state or given a stored state, and the
// replacement objects of states switched off.

#include <memory>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "story/cutscene_manager_new.h"

class CutsceneScript : public tav::Component {
public:
    struct StateChange {
        tav::Ref<tav::GameObject> object;
        int state = 0;
    };
    std::string scriptName;
    std::vector<tav::Ref<tav::GameObject>> on, off;
    std::vector<StateChange> storeStates;      // stored under the object's key
    std::vector<StateChange> states;           // the object enters the state
    std::vector<StateChange> replacementsOff;  // the replacement object of the state, off
    // CS0000_Before: the camera place moves to `cameraFirstPosition` and its
    // animation controller is enabled.
    tav::Ref<tav::Animator> isoCamera;
    tav::Ref<tav::GameObject> cameraFirstPosition;
    std::shared_ptr<RenovationObjects> objects;

    // Acts once, when it is created (its object first switched on).
    void Awake() override;
    bool acted = false;
};

class CS0000_After : public tav::Component {
public:
    tav::Ref<tav::Animator> curtainFull;
    tav::Color newColor;
    void Awake() override;

private:
    tav::Sequence CloseAndPlay();
};
