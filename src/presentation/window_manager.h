#pragma once
// Opening and closing windows with their sounds, and the sound-effect player that
// follows the "AudioEffects" switch.

#include <functional>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

namespace tav {

class SFXManager : public Component {
public:
    // Shared by the whole program: the sound player of the one SFXManager, taken
    // when that component is created, and the wait of PlayWithDelay.
    static Ref<AudioSource> audioSource;
    static float delay;

    void Awake() override;
    void OnDestroy() override;

    // Plays `type` once on the shared player if "AudioEffects" is 1 (sounds overlap).
    static void PlaySFX(const AudioClip& type);
    // Plays `type` once whatever "AudioEffects" says.
    static void PlaySFX2(const AudioClip& type);
    static void SetDelay(float seconds) { delay = seconds; }
    // If "AudioEffects" is 1: waits `delay` seconds, then plays `type` once.
    static void PlayWithDelay(const AudioClip& type);

private:
    Sequence Play(AudioClip type, float wait);
    static bool EffectsOn();
};

class WindowManager : public Component {
public:
    static constexpr double kCloseTime = 0.7;  // the close clip, before the window goes

    AudioClip panelOut, panelIn;
    Ref<Component> EnvironmentCamera;  // the house view's PanZoom
    // Whether a style choice inside a cutscene is open; the camera then stays off.
    // Until the cutscene sequencer comes, none is.
    std::function<bool()> selectObjectInTimeline;

    // Opening a window that is still closing keeps it: its close is called off and
    // its open clip plays again (a message window's "again" shows the next message
    // in the same window).
    void OpenWindow(GameObject& window);
    void CloseWindow(GameObject& window);

private:
    Sequence Close(Ref<GameObject> window);
    struct Closing {
        Ref<GameObject> window;
        SequenceHandle close;
    };
    std::vector<Closing> closing_;
};

}  // namespace tav
