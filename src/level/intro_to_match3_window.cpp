/*
 * Runs the level-start window from opening until the player either leaves for the match scene or
 * goes back to the main page. CheckLevelNumberAndShowIntroWindow switches the window on, OnEnable
 * fills it from the player store and the level table, and the buttons call the rest. FinalLevel in
 * the store picks the level shown, and booster choices go back to the store as flags.
 * GoingToMatch3 and returning keep the two exits apart: once one has begun, the other does nothing
 * while its flag is set.
 */
#include "level/intro_to_match3_window.h"

#include <string>
#include <string_view>

#include "ads/adv_manager.h"
#include "board/level_table.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "presentation/text_tags.h"
#include "progress/player_keys.h"
#include "tutorials/event_manager.h"

using tav::Animator;
using tav::AudioClip;
using tav::AudioSource;
using tav::GameObject;
using tav::Image;
using tav::PlayerStore;
using tav::ReadTextAsset;
using tav::Ref;
using tav::Sequence;
using tav::Text;
using tav::Transform;
using tav::Wait;

namespace {

void SetActive(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

// ---- Opening ---------------------------------------------------------------------------

void IntroToMatch3Window::SetWindowOpen(GameObject& o) {
    if (openWindow)
        openWindow(o);
    else
        o.SetActive(true);
}

// The AudioEffects setting is read only on the fallback path; a playSFX handler gets the clip
// whatever the setting is.
void IntroToMatch3Window::PlayEffect(const AudioClip& clip) {
    if (!clip) return;
    if (playSFX) {
        playSFX(clip);
        return;
    }
    if (GetInt(runtime().store(), keys::AudioEffects) != 1) return;
    if (auto* source = GetComponent<AudioSource>()) source->PlayOneShot(clip);
}

void IntroToMatch3Window::CheckLevelNumberAndShowIntroWindow() {
    // lastLevelNumber is itself playable: with the default of 140, FinalLevel 140 still opens the
    // window and 141 leads to noLevel.
    if (lastLevelNumber < GetInt(runtime().store(), keys::FinalLevel)) {
        // Every level is won: nothing to start.
        if (noLevel) SetWindowOpen(*noLevel);
        return;
    }
    // Both are switched on because this component may sit below introUI rather than on it.
    SetActive(introUI, true);
    gameObject().SetActive(true);
    if (mainCamera) mainCamera->SetEnabled(false);
    PlayEffect(CurtainSound);
    for (const Ref<GameObject>& part : generalUI) SetActive(part, false);
    SetActive(notEnoughStars, false);
    SetActive(taskWindow, false);
}

void IntroToMatch3Window::OnEnable() {
    PlayerStore& store = runtime().store();
    const int level = GetInt(store, keys::FinalLevel);
    // A window opened again after a level was started (and the scene not left)
    // starts fresh: its play button works again.
    GoingToMatch3 = false;
    returning = false;
    // Undoes what GoMatch3 switched off when the level was started.
    if (submitButton) {
        submitButton->interactable = true;
        submitButton->SetEnabled(true);
    }
    if (blackPage) blackPage->SetEnabled(true);

    if (LevelNumber) LevelNumber->SetText(LevelNumberCaption + PersianNumber(level));
    LoadLevelProperties(level);
    if (eventManager) eventManager->RunEvent(level);

    // No booster is chosen when the window opens.
    for (int n = 1; n <= 3; ++n) SetInt(store, keys::UsePreGameBooster(n), 0);
    // Draws the owned boosters as unchosen, which matches the flags just cleared.
    ShowBoosters();

    // After running out of moves on this level, two extra moves for a video.
    SetActive(AddMovementByAdvButton, GetInt(store, keys::PlayedTimes) > 0);
}

// Without a table, or when no lines come back for the level, this returns early and the goals and
// theme keep their previous look. If several lines come back, the last one decides.
void IntroToMatch3Window::LoadLevelProperties(int level) {
    if (!textFile) return;
    const auto lines = ReadLevelLines(*textFile, "levels.csv", level);
    if (!lines) return;
    for (const LevelLine& line : *lines) {
        TwoGoals = line.twoGoals;
        const auto showGoal = [&](const Ref<Image>& icon, const Ref<Text>& counter, int type, int amount) {
            if (icon) {
                icon->gameObject().SetActive(true);
                // A type outside the icon list keeps the old picture, while the amount is still
                // written.
                if (type >= 0 && type < static_cast<int>(GoalsTypes.size()))
                    icon->sprite = GoalsTypes[static_cast<size_t>(type)];
            }
            if (counter) counter->SetText(PersianNumber(amount));
        };
        showGoal(Goal1Sprite, Goal1Counter, line.goal1Type, line.goal1Number);
        if (TwoGoals)
            showGoal(Goal2Sprite, Goal2Counter, line.goal2Type, line.goal2Number);
        else if (Goal2Sprite)
            Goal2Sprite->gameObject().SetActive(false);

        if (difficultyLevels.empty()) continue;
        // A difficulty the list does not have falls back to entry 0: with three entries, both 3
        // and -1 use the first.
        const int index = line.difficulty >= 0 && line.difficulty < static_cast<int>(difficultyLevels.size())
                              ? line.difficulty
                              : 0;
        const DifficultyLevels& d = difficultyLevels[static_cast<size_t>(index)];
        if (window && d.IntroWindow) window->sprite = d.IntroWindow;
        if (closeButton && d.CloseButton) closeButton->sprite = d.CloseButton;
        if (levelNumber) {
            levelNumber->color = d.TextColor();
            levelNumber->SetText(WithoutColorTags(levelNumber->text));
        }
    }
    // Must follow the theming above, which assigns a fresh window picture and would overwrite the
    // one-slot variant chosen here.
    PlaceGoals(TwoGoals);
}

// Two goals stand in the window picture's two slots. One goal stands alone midway
// between them, on the picture's variant with one slot in the middle ("NAME_single")
// when there is one, so that no empty slot is left beside it; the next window of
// two goals puts both back.
void IntroToMatch3Window::PlaceGoals(bool twoGoals) {
    if (!Goal1Sprite || !Goal2Sprite) return;
    Transform& goal1 = Goal1Sprite->gameObject().transform;
    // Remembered once, before goal 1 is first moved, so that repeated openings do not drift. With
    // slots at 100 and 200 a single goal stands at 150 each time; averaging from the current
    // position would give 175 on the second opening.
    if (!goal1X_) goal1X_ = goal1.position.x;
    goal1.position.x = twoGoals ? *goal1X_ : (*goal1X_ + Goal2Sprite->gameObject().transform.position.x) / 2;
    if (!window || !window->sprite) return;
    constexpr std::string_view kSingle = "_single";
    std::string name = window->sprite.name;
    // The picture may still carry the suffix from an earlier opening; it is cut first so that it
    // is never added twice and two goals get the plain name back.
    if (name.ends_with(kSingle)) name.resize(name.size() - kSingle.size());
    const std::string single = name + std::string(kSingle);
    window->sprite.name = !twoGoals && ReadTextAsset("art/" + single + ".svg") ? single : name;
}

// ---- Boosters ----------------------------------------------------------------------------

Ref<GameObject> IntroToMatch3Window::BoosterButton(int n) const {
    // Any other number gives an empty reference, which the callers skip.
    return n == 1 ? booster1 : n == 2 ? booster2 : n == 3 ? booster3 : Ref<GameObject>{};
}

Ref<Text> IntroToMatch3Window::BoosterCount(int n) const {
    return n == 1 ? booster1Count : n == 2 ? booster2Count : n == 3 ? booster3Count : Ref<Text>{};
}

void IntroToMatch3Window::ShowChosen(int n, bool chosen) {
    const Ref<GameObject> button = BoosterButton(n);
    if (!button) return;
    const auto& children = button->children();
    if (children.size() > 0) children[0]->SetActive(!chosen);  // the count badge
    if (children.size() > 1) children[1]->SetActive(chosen);   // the "selected" mark
}

// With enableBoosters off, the buttons stay as the scene has them.
void IntroToMatch3Window::ShowBoosters() {
    if (!enableBoosters) return;
    const PlayerStore& store = runtime().store();
    for (int n = 1; n <= 3; ++n) {
        const int count = GetInt(store, keys::PreGameBooster(n));
        const Ref<GameObject> button = BoosterButton(n);
        if (count > 0) {
            SetActive(button, true);
            if (const Ref<Text> label = BoosterCount(n)) label->SetText(PersianNumber(count));
            ShowChosen(n, false);
        } else {
            // A booster the player does not own cannot be chosen.
            SetActive(button, false);
        }
    }
}

// Flips the stored flag: 1 becomes 0, anything else becomes 1. The owned count is not reduced
// here.
void IntroToMatch3Window::UseBooster(int type) {
    PlayerStore& store = runtime().store();
    const NamedIntKey key = keys::UsePreGameBooster(type);
    const bool chosen = GetInt(store, key) != 1;
    SetInt(store, key, chosen ? 1 : 0);
    ShowChosen(type, chosen);
}

void IntroToMatch3Window::AskForExtraMovesVideo() {
    if (advManager) advManager->ShowAd(AdvManager::AdditionalTwoMovement);
}

// ---- Starting the level ----------------------------------------------------------------

void IntroToMatch3Window::GoMatch3() {
    // Closing already: the window goes, and a level started now would never load.
    if (returning) return;
    // Checked before the button is disabled, so the player can press play again after refilling
    // lives.
    if (GetInt(runtime().store(), keys::currentLives) <= 0) {
        if (refillLives) SetWindowOpen(*refillLives);
        return;
    }
    if (submitButton) {
        submitButton->interactable = false;
        submitButton->SetEnabled(false);
    }
    if (blackPage) blackPage->SetEnabled(false);
    if (curtain) curtain->Play(kHalfCurtainReverse);
    // A repeated call may replay the visual steps above, but must not start a second loading
    // sequence.
    if (GoingToMatch3) return;
    GoingToMatch3 = true;
    StartSequence(LoadLevelAfterDelay());
}

// The scene loads 2.8 s after the press (0.8 + 2.0), whether or not curtainFull is set.
Sequence IntroToMatch3Window::LoadLevelAfterDelay() {
    co_await Wait(kCurtainDelay);
    if (curtainFull) {
        curtainFull->gameObject().SetActive(true);
        if (auto* sound = curtainFull->GetComponent<AudioSource>()) sound->Play();
        curtainFull->Play(kCloseCurtain);
    }
    co_await Wait(kCurtainTime);
    runtime().LoadScene(kMatch3Scene);
}

// ---- Closing ------------------------------------------------------------------------------

void IntroToMatch3Window::ReturnFrom() {
    // Once the level is on its way the window stays until the scene changes.
    if (returning || GoingToMatch3) return;
    returning = true;
    if (auto* animator = GetComponent<Animator>()) animator->Play(kCloseWindow);
    if (curtain) curtain->Play(kHalfCurtainReverse);
    StartSequence(RetrunFromIntro());
}

// Brings the main page back halfway through the curtain sound: for a clip of 1.5 s that is 0.4 +
// 0.75 = 1.15 s after the press. It reverses the opening, except that notEnoughStars and
// taskWindow stay hidden.
Sequence IntroToMatch3Window::RetrunFromIntro() {
    co_await Wait(kReturnDelay);
    PlayEffect(CurtainSound);
    co_await Wait(CurtainSound.length / 2);
    for (const Ref<GameObject>& part : generalUI) SetActive(part, true);
    if (mainCamera) mainCamera->SetEnabled(true);
    // Cleared before introUI goes off, because this object is introUI or lies below it and becomes
    // inactive with it.
    returning = false;
    SetActive(introUI, false);
}
