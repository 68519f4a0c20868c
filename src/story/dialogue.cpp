// The dialogue window: portraits enter, the speaker zooms, lines follow on taps.

#include "story/dialogue.h"

#include <algorithm>
#include <string>

#include "platform/runtime.h"
#include "platform/services.h"
#include "story/character_behavior_manager.h"
#include "story/cutscene_manager_new.h"

using tav::Animator;
using tav::Button;
using tav::GameObject;
using tav::Image;
using tav::LogWarning;
using tav::Sequence;
using tav::Text;
using tav::Wait;

// ---- DialogueCreator names ----------------------------------------------------------------------

namespace {
// These three tables must keep the order of their enums, because FromName casts the position found
// straight to the enum. kTalkNames begins with none, so its numbers are one higher than those of
// kCharacterNames.
constexpr const char* kCharacterNames[] = {"man", "woman", "girl", "fatherFriend"};
constexpr const char* kModeNames[] = {"smile", "sad", "happy"};
constexpr const char* kTalkNames[] = {"none", "man", "woman", "girl", "fatherFriend"};

// On an unknown name it returns false and leaves out as it was, so a default set by the caller
// survives.
template <class E, size_t N>
bool FromName(const char* const (&names)[N], const std::string& name, E& out) {
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}
}  // namespace

bool DialogueCreator::CharacterFromName(const std::string& name, characterType& out) {
    return FromName(kCharacterNames, name, out);
}
bool DialogueCreator::ModeFromName(const std::string& name, characterMode& out) {
    return FromName(kModeNames, name, out);
}
bool DialogueCreator::TalkWithFromName(const std::string& name, talkWith& out) {
    return FromName(kTalkNames, name, out);
}
const char* DialogueCreator::CharacterName(characterType c) { return kCharacterNames[int(c)]; }

// ---- DialogueManager ----------------------------------------------------------------------------

Button* DialogueManager::WindowButton() const {
    return dialoguesInUI ? dialoguesInUI->GetComponent<Button>() : nullptr;
}

// Prepares the window from a clean state, since the same object is switched on again for each
// dialogue. Speakers get portrait slots in the order of their first lines, and ShowText then
// brings in the first line after the entrance.
void DialogueManager::OnEnable() {
    if (dialoguesInUI) dialoguesInUI->SetActive(false);
    if (dialoguesTextInUI) dialoguesTextInUI->gameObject().SetActive(false);
    if (dialogueNextInUI) dialogueNextInUI->SetActive(false);
    startClose = false;
    charactersTypes.clear();
    slotOrder.assign(charactersInUI.size(), 1);
    // With nothing to show, the script is still resumed, because otherwise it would stay paused
    // waiting for this dialogue to close.
    if (!dialogue || dialogue->dialogues.empty()) {
        LogWarning("DialogueManager: switched on without a dialogue to show");
        if (cutsceneManagerNew) cutsceneManagerNew->ResumeTimeline();
        gameObject().SetActive(false);
        return;
    }
    for (const auto& line : dialogue->dialogues) {
        const int who = int(line.character);
        // Each speaker is entered once: lines by woman, man, woman give charactersTypes {1, 0}, so
        // the woman has slot 0 and the man slot 1.
        if (std::find(charactersTypes.begin(), charactersTypes.end(), who) != charactersTypes.end()) continue;
        charactersTypes.push_back(who);
        const int slot = int(charactersTypes.size()) - 1;
        // A speaker without a slot stays in charactersTypes, and so still counts for the animator
        // and for the entrance wait.
        if (slot >= int(charactersInUI.size()) || !charactersInUI[size_t(slot)]) continue;
        ShowPortrait(slot, line);
        GameObject& s = *charactersInUI[size_t(slot)];
        if (who < int(characters.size()))
            if (auto* name = s.Find("Image/BackgroundForName/Name"))
                if (auto* t = name->GetComponent<Text>()) t->SetText(characters[size_t(who)].persianName);
        if (auto* plate = s.Find("Image/BackgroundForName")) plate->SetActive(false);
        s.SetActive(true);
    }
    if (dialoguesInUI) {
        dialoguesInUI->SetActive(true);
        anim = dialoguesInUI->GetComponent<Animator>();
        if (anim) anim->SetInteger("CharactersCount", int(charactersTypes.size()));
        // Taps are refused until ShowText turns the button on again, so no line can be skipped
        // during the entrance.
        if (Button* b = WindowButton()) b->interactable = false;
    }
    textNumber = 0;
    if (isoCamera) isoCamera->SetEnabled(false);
    StartSequence(ShowText());
}

// When the slot, character or mode is out of range, the slot keeps the picture it had.
void DialogueManager::ShowPortrait(int slot, const DialogueCreator::dialogue& line) {
    if (slot < 0 || slot >= int(charactersInUI.size()) || !charactersInUI[size_t(slot)]) return;
    const int who = int(line.character);
    if (who >= int(characters.size())) return;
    const auto& modes = characters[size_t(who)].modes;
    if (int(line.mode) >= int(modes.size())) return;
    if (auto* image = charactersInUI[size_t(slot)]->Find("Image"))
        if (auto* img = image->GetComponent<Image>()) {
            img->sprite = modes[size_t(line.mode)].image;
            img->size = modes[size_t(line.mode)].size;
        }
}

Sequence DialogueManager::ShowText() {
    // The wait grows with the number of speakers: two give 2 * 0.75 + 1 = 2.5 seconds.
    co_await Wait(double(charactersTypes.size()) * 0.75 + 1);
    if (Button* b = WindowButton()) b->interactable = true;
    ShowDialougePart();
    if (dialoguesTextInUI) dialoguesTextInUI->gameObject().SetActive(true);
    if (dialogue && dialogue->dialogues.size() > 1 && dialogueNextInUI) dialogueNextInUI->SetActive(true);
}

// slotOrder was sized to charactersInUI in OnEnable, so the one range check covers both lists.
void DialogueManager::SetSlotOrder(int slot, int order) {
    if (slot < 0 || slot >= int(charactersInUI.size())) return;
    slotOrder[size_t(slot)] = order;
    // The interface draws siblings in order: the one in front goes last.
    if (order == 2 && charactersInUI[size_t(slot)]) charactersInUI[size_t(slot)]->SetAsLastSibling();
}

// Shows line textNumber and compares it with the line before. Zoom, name plates and drawing order
// change only when the speaker does, while the text and portrait are renewed for every line, as
// the same speaker may change mode.
void DialogueManager::ShowDialougePart() {
    if (!dialogue || textNumber < 0 || textNumber >= int(dialogue->dialogues.size())) return;
    const auto& L = dialogue->dialogues[size_t(textNumber)];
    const DialogueCreator::dialogue* P = textNumber > 0 ? &dialogue->dialogues[size_t(textNumber - 1)] : nullptr;
    if (dialoguesTextInUI) dialoguesTextInUI->SetText(L.text);
    if (textNumber == 0 || L.character != P->character) {
        for (size_t i = 0; i < charactersTypes.size(); ++i) {
            GameObject* slot = i < charactersInUI.size() ? charactersInUI[i].get() : nullptr;
            GameObject* plate = slot ? slot->Find("Image/BackgroundForName") : nullptr;
            if (charactersTypes[i] == int(L.character)) {
                // Trigger names count from 1, slots from 0: slot 0 fires ZoomCharacter1.
                if (anim) anim->SetTrigger("ZoomCharacter" + std::to_string(i + 1));
                SetSlotOrder(int(i), 2);
                if (plate) plate->SetActive(true);
                // Kept for later lines by the same speaker, which skip this loop but still need
                // the slot for ShowPortrait.
                currentCharacterInUI = int(i);
            } else if (P && charactersTypes[i] == int(P->character)) {
                if (anim) anim->SetTrigger("ZoomOutCharacter" + std::to_string(i + 1));
                SetSlotOrder(int(i), 1);
                if (plate) plate->SetActive(false);
            }
        }
    }
    ShowPortrait(currentCharacterInUI, L);
    const int speaker = int(L.character);
    Animator* figure = speaker < int(characters3d.size()) ? characters3d[size_t(speaker)].get() : nullptr;
    // talkWith has none at 0, so subtracting 1 gives the characterType number: woman is 2 there
    // and becomes 1. The test for none keeps -1 from being passed.
    if (dialougeInFront && L.talkingMode != DialogueCreator::talkWith::none && figure)
        if (auto* cbm = figure->GetComponent<CharacterBehaviorManager>()) cbm->Talking(int(L.talkingMode) - 1);
    if (animateHand) {
        if (figure) figure->SetLayerWeight(kTalkingLayer, 1);
        // The previous figure's layer is cleared only if the speaker changed; otherwise this would
        // undo the weight just set on the same figure.
        if (P && P->character != L.character && int(P->character) < int(characters3d.size()))
            if (Animator* before = characters3d[size_t(P->character)].get()) before->SetLayerWeight(kTalkingLayer, 0);
    }
}

void DialogueManager::NextText() {
    if (!dialogue) return;
    ++textNumber;
    const int lines = int(dialogue->dialogues.size());
    if (textNumber < lines) ShowDialougePart();
    else if (!startClose) StartSequence(Close());
    // The next sign goes as soon as the last line is up; with two lines that is after the first
    // tap.
    if (textNumber == lines - 1 && dialogueNextInUI) dialogueNextInUI->SetActive(false);
}

// Plays the exit, clears the window and hands control back to the cutscene. The wait leaves the
// portraits 1.5 seconds to go out before the window is switched off.
Sequence DialogueManager::Close() {
    startClose = true;
    if (anim) anim->SetTrigger("ExitCharacters");
    if (dialoguesTextInUI) dialoguesTextInUI->gameObject().SetActive(false);
    co_await Wait(1.5);
    if (dialoguesInUI) dialoguesInUI->SetActive(false);
    // The last speaker's talking layer is still at 1 here, as ShowDialougePart lowers it only when
    // another character speaks.
    for (auto& a : characters3d)
        if (a) a->SetLayerWeight(kTalkingLayer, 0);
    // Slots are switched off so that a later dialogue with fewer speakers does not show leftover
    // portraits.
    for (auto& slot : charactersInUI)
        if (slot) slot->SetActive(false);
    if (cutsceneManagerNew) cutsceneManagerNew->ResumeTimeline();
    gameObject().SetActive(false);
}
