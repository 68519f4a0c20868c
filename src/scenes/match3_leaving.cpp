/*
 * Gives the player a way out of a running level and control of its sound by attaching handlers to
 * objects the scene has already built. The first function wires the exit window and dresses the
 * curtain; the second sets up the tune and the two sound switches. Both look objects up by path
 * under the canvas and act only through Settings, which handlers hold as a Ref and test on each
 * press. Settings must have its Curtain set before either runs, or the curtain steps are passed
 * over.
 */
#include "scenes/match3_leaving.h"

#include "platform/presentation.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "progress/settings.h"

using tav::AudioClip;
using tav::AudioSource;
using tav::Button;
using tav::Canvas;
using tav::GameObject;
using tav::Image;
using tav::LogWarning;
using tav::Ref;
using tav::Runtime;
using tav::Sprite;
using tav::Vec2;

namespace {

constexpr Vec2 kCloseInExitWindow{380, 310};  // on the exit window's top right corner
constexpr Vec2 kCloseSize{100, 100};
constexpr int kCurtainOrder = 1000;  // over the level's interface and all its windows

// Reuses a button the object already has, so a new listener joins that button instead of a second
// one being added.
Button& ButtonOn(GameObject& o) {
    if (auto* button = o.GetComponent<Button>()) return *button;
    return o.AddComponent<Button>();
}

}  // namespace

// If either looked-up object is missing, it returns before the curtain part as well, so the
// curtain gets no canvas or picture.
void AddLevelLeavingButtons(GameObject& canvas, Settings& settings) {
    GameObject* settingsButton = canvas.Find("Quick Buttons/Settings Bar Closed");
    GameObject* exitWindow = canvas.Find("Exit Window");
    if (!settingsButton || !exitWindow) {
        LogWarning("The level scene has no settings button or exit window; the player cannot leave the level.");
        return;
    }
    Ref<Settings> settingsRef(settings);
    ButtonOn(*settingsButton).AddListener([settingsRef] {
        if (settingsRef) settingsRef->Exit();
    });

    GameObject& close = exitWindow->CreateChild("Close");
    close.transform.position = {kCloseInExitWindow.x, kCloseInExitWindow.y, 0};
    auto& image = close.AddComponent<Image>();
    image.sprite = Sprite{"ui/close_button"};
    image.size = kCloseSize;
    ButtonOn(close).AddListener([settingsRef] {
        if (settingsRef) settingsRef->Continue();
    });
    // Once the player leaves, the window's buttons go (as the win window's does),
    // so the press is seen to have taken while the return waits.
    if (GameObject* leave = exitWindow->Find("Leave")) {
        Ref<GameObject> leaveRef(leave), closeRef(close);
        // Comes in addition to the click that the scene builder gives "Leave", which calls
        // LoadMainPage; this listener only hides the two buttons.
        ButtonOn(*leave).AddListener([leaveRef, closeRef] {
            if (leaveRef) leaveRef->SetActive(false);
            if (closeRef) closeRef->SetActive(false);
        });
    }

    // The curtain: its clip ("Close Curtain") brings it up over the level.
    if (settings.Curtain) {
        GameObject& curtain = settings.Curtain->gameObject();
        // The curtain is a child of the Settings object, outside the level's canvas (order 10), so
        // it needs a canvas of its own to be drawn over it.
        curtain.AddComponent<Canvas>().sortingOrder = kCurtainOrder;
        auto& cloth = curtain.AddComponent<Image>();
        cloth.sprite = Sprite{"ui/black_page"};
        cloth.size = {1080, 1920};
    }
}

void AddLevelSoundSwitches(Runtime& rt, GameObject& canvas, Settings& settings) {
    auto& music = settings.gameObject().AddComponent<AudioSource>();
    music.clip = AudioClip{"music/level", 1.0f};
    music.loop = true;
    music.playOnAwake = false;  // Settings starts it unless "Music" is 0
    settings.MusicOn = Sprite{"ui/music_on"};
    settings.MusicOff = Sprite{"ui/music_off"};
    settings.AudioEffectsOn = Sprite{"ui/effects_on"};
    settings.AudioEffectsOff = Sprite{"ui/effects_off"};
    // Null without a curtain; the comparison below then excludes nothing but the tune.
    const AudioSource* curtain = settings.Curtain ? settings.Curtain->GetComponent<AudioSource>() : nullptr;
    // The list is filled once, here: a source added to the scene later is not in it. The tune was
    // added above, so it has to be skipped by address.
    for (AudioSource* source : rt.FindComponents<AudioSource>())
        if (source != &music && source != curtain) settings.AudioSources.emplace_back(source);

    Ref<Settings> settingsRef(settings);
    // Pairs each switch's path with the Settings method it runs: a press on "Exit Window/Music"
    // calls SwitchMusic on the Settings object. A missing switch is logged and the other is still
    // wired.
    const std::pair<const char*, void (Settings::*)()> switches[] = {
        {"Exit Window/Music", &Settings::SwitchMusic},
        {"Exit Window/Audio Effects", &Settings::SwitchAudioEffects},
    };
    for (const auto& [path, flip] : switches) {
        GameObject* button = canvas.Find(path);
        if (!button) {
            LogWarning("The level scene has no switch {}", path);
            continue;
        }
        ButtonOn(*button).AddListener([settingsRef, flip = flip] {  // clang 14 captures no structured binding
            if (settingsRef) (settingsRef.get()->*flip)();
        });
    }
    GameObject* musicButton = canvas.Find("Exit Window/Music");
    GameObject* effectsButton = canvas.Find("Exit Window/Audio Effects");
    // Stays null when the switch is missing or has no Image.
    settings.MusicInQuickButtons = musicButton ? musicButton->GetComponent<Image>() : nullptr;
    settings.AudioEffectsInQuickButtons = effectsButton ? effectsButton->GetComponent<Image>() : nullptr;
}
