#pragma once
// Opening and closing windows with their sounds, and the sound-effect player that
// follows the "AudioEffects" switch.

#include <functional>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class SFXManager : public tav::Component {
public:
    // Shared by the whole program: the sound player of the one SFXManager, taken
    // when that component is created, and the wait of PlayWithDelay.
    static tav::Ref<tav::AudioSource> audioSource;
    static float delay;

    void Awake() override;
    void OnDestroy() override;

    // Plays `type` once on the shared player if "AudioEffects" is 1 (sounds overlap).
    static void PlaySFX(const tav::AudioClip& type);
    // Plays `type` once whatever "AudioEffects" says.
    static void PlaySFX2(const tav::AudioClip& type);
    static void SetDelay(float seconds) { delay = seconds; }
    // If "AudioEffects" is 1: waits `delay` seconds, then plays `type` once.
    static void PlayWithDelay(const tav::AudioClip& type);

private:
    tav::Sequence Play(tav::AudioClip type, float wait);
    static bool EffectsOn();
};

class WindowManager : public tav::Component {
public:
    static constexpr double kCloseTime = 0.7;  // the close clip, before the window goes

    tav::AudioClip panelOut, panelIn;
    tav::Ref<tav::Component> EnvironmentCamera;  // the house view's PanZoom
    // Whether a style choice inside a cutscene is open; the camera then stays off.
    // Until the cutscene sequencer comes, none is.
    std::function<bool()> selectObjectInTimeline;

    // Opening a window that is still closing keeps it: its close is called off and
    // its open clip plays again (a message window's "again" shows the next message
    // in the same window).
    void OpenWindow(tav::GameObject& window);
    void CloseWindow(tav::GameObject& window);

private:
    tav::Sequence Close(tav::Ref<tav::GameObject> window);
    struct Closing {
        tav::Ref<tav::GameObject> window;
        tav::SequenceHandle close;
    };
    std::vector<Closing> closing_;
};
