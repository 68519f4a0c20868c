// The level's settings bar: the music and sound-effect switches, which share the
// stored "Music" and "AudioEffects" with the main page's.

#include "board/my_grid.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "progress/player_keys.h"
#include "progress/settings.h"

using tav::AudioSource;
using tav::Image;
using tav::LogWarning;
using tav::PlayerStore;
using tav::Ref;
using tav::Sprite;

namespace {

void ShowSwitch(const Ref<Image>& image, const Sprite& picture) {
    if (image && picture) image->sprite = picture;
}

// Switched off, a source is also muted: the level switches some of its sources on
// by itself a while after it starts (the match sounds), and a switched-off source
// still sounds what is played on it.
void EnableSources(const std::vector<Ref<AudioSource>>& sources, bool on) {
    for (const auto& s : sources)
        if (s) {
            s->SetEnabled(on);
            s->mute = !on;
        }
}

}  // namespace

void Settings::Awake() {
    PlayerStore& store = runtime().store();
    auto* music = GetComponent<AudioSource>();
    if (GetInt(store, keys::Music) == 0) {
        if (music) music->Stop();
        ShowSwitch(MusicInQuickButtons, MusicOff);
        MusicState = false;
    } else if (music && music->clip && !music->isPlaying()) {
        music->Play();
    }
    if (GetInt(store, keys::AudioEffects) == 0) {
        EnableSources(AudioSources, false);
        ShowSwitch(AudioEffectsInQuickButtons, AudioEffectsOff);
        AudioEffectsState = false;
    }
}

void Settings::SwitchMusic() {
    MusicState = !MusicState;
    auto* music = GetComponent<AudioSource>();
    if (!MusicState) {
        ShowSwitch(MusicInQuickButtons, MusicOff);
        if (music) music->Pause();
        SetInt(runtime().store(), keys::Music, 0);
    } else {
        ShowSwitch(MusicInQuickButtons, MusicOn);
        if (music) music->Play();
        SetInt(runtime().store(), keys::Music, 1);
    }
}

void Settings::SwitchAudioEffects() {
    AudioEffectsState = !AudioEffectsState;
    ShowSwitch(AudioEffectsInQuickButtons, AudioEffectsState ? AudioEffectsOn : AudioEffectsOff);
    EnableSources(AudioSources, AudioEffectsState);
    SetInt(runtime().store(), keys::AudioEffects, AudioEffectsState ? 1 : 0);
}

void Settings::DeactiveBlackPageForInGameBoosters() {
    if (!blackPageForBoosters) return;
    if (Grid && Grid->glove) return;
    blackPageForBoosters->SetActive(false);
}

void Settings::ShowAdv(int type) {
    if (showAdv) {
        showAdv(type);
        return;
    }
    LogWarning("There is no Adv Manager in the scene for the video of type {}", type);
}
