/*
 * Two kinds of component that do their work on Awake. One applies its lists of changes to the
 * house in a fixed order and finishes at once; the other runs a timed sequence that closes the
 * curtain and then loads the Match3 scene.
 */
#include "story/cutscene_scripts.h"

#include "platform/runtime.h"
#include "platform/services.h"
#include "progress/player_keys.h"

using tav::AudioSource;
using tav::Color;
using tav::GameObject;
using tav::Image;
using tav::PlayerStore;
using tav::Sequence;
using tav::Wait;

// Later steps win over earlier ones: an object listed in both on and off ends up off.
void CutsceneScript::Awake() {
    acted = true;
    for (auto& o : on)
        if (o) o->SetActive(true);
    for (auto& o : off)
        if (o) o->SetActive(false);
    // This only stores the number; the object enters a state through the next loop.
    for (auto& s : storeStates)
        if (s.object && objects && objects->storeState) objects->storeState(*s.object, s.state);
    for (auto& s : states)
        if (s.object && objects && objects->doState) {
            s.object->SetActive(true);
            objects->doState(*s.object, s.state);
        }
    // Runs after the states are entered, since entering a state can switch its replacement on.
    for (auto& s : replacementsOff)
        if (s.object && objects && objects->replacementOfState)
            if (GameObject* r = objects->replacementOfState(*s.object, s.state)) r->SetActive(false);
    if (isoCamera && cameraFirstPosition) {
        isoCamera->gameObject().SetPosition(cameraFirstPosition->position());
        isoCamera->SetEnabled(true);
    }
}

void CS0000_After::Awake() {
    StartSequence(CloseAndPlay());
}

Sequence CS0000_After::CloseAndPlay() {
    Image* picture = curtainFull ? curtainFull->gameObject().GetComponent<Image>() : nullptr;
    // The picture is made transparent before its object is switched on, so the curtain does not
    // show during the short wait.
    newColor.a = 0;
    if (picture) picture->color = newColor;
    if (curtainFull) curtainFull->gameObject().SetActive(true);
    PlayerStore& store = runtime().store();
    // A stored number of 3 or more raises TaskNumber by one; 2 or less leaves it alone.
    if (store.GetInt(std::string(keys::NextCutsceneNumber.name), 0) > 2)
        store.SetInt(std::string(keys::TaskNumber.name), store.GetInt(std::string(keys::TaskNumber.name), 0) + 1);
    co_await Wait(0.1);
    if (curtainFull) curtainFull->Play("Close Curtain");
    newColor = Color{1, 1, 1, 1};
    if (picture) picture->color = newColor;
    if (curtainFull)
        if (auto* sound = curtainFull->gameObject().GetComponent<AudioSource>()) sound->Play();
    co_await Wait(2.0);
    runtime().LoadScene("Match3");
}
