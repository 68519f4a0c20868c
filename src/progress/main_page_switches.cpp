// The main page's music and sound-effect switches; the level's settings bar has
// its own pair on the same stored keys.

#include "platform/runtime.h"
#include "progress/enable_by_player_state.h"
#include "progress/main_page_settings.h"
#include "progress/player_keys.h"

using tav::Image;
using tav::PlayerStore;
using tav::Ref;
using tav::Sprite;

namespace {
// A missing picture leaves the one already on the image instead of blanking it.
void ShowPicture(const Ref<Image>& image, const Sprite& picture) {
    if (image && picture) image->sprite = picture;
}
}  // namespace

// Only a stored 0 changes anything: the state fields start as true and an absent key reads as 1,
// so a new player has both music and effects on.
void MainPageSettings::Awake() {
    const PlayerStore& store = runtime().store();
    if (GetInt(store, keys::Music) == 0) {
        if (MusicPlayer) MusicPlayer->Stop();
        ShowPicture(MusicImage, MusicOff);
        MusicState = false;
    }
    if (GetInt(store, keys::AudioEffects) == 0) {
        if (SFXPlayer) SFXPlayer->mute = true;
        ShowPicture(AudioEffectsImage, AudioEffectsOff);
        AudioEffectsState = false;
    }
}

// Flips the field, not the stored value, so it relies on Awake having brought the two into line.
// The store is written on each press, and the next Awake starts from it.
void MainPageSettings::SwitchMusic() {
    MusicState = !MusicState;
    PlayerStore& store = runtime().store();
    if (MusicState) {
        ShowPicture(MusicImage, MusicOn);
        if (MusicPlayer) MusicPlayer->Play();
        SetInt(store, keys::Music, 1);
    } else {
        ShowPicture(MusicImage, MusicOff);
        if (MusicPlayer) MusicPlayer->Pause();
        SetInt(store, keys::Music, 0);
    }
}

void MainPageSettings::SwitchAudioEffects() {
    AudioEffectsState = !AudioEffectsState;
    PlayerStore& store = runtime().store();
    ShowPicture(AudioEffectsImage, AudioEffectsState ? AudioEffectsOn : AudioEffectsOff);
    if (SFXPlayer) SFXPlayer->mute = !AudioEffectsState;
    SetInt(store, keys::AudioEffects, AudioEffectsState ? 1 : 0);
    // The player above belongs to this page alone; this call hands the new state on through the
    // runtime.
    EnableByPlayerState::SwitchAudioOfAll(runtime(), AudioEffectsState);
}
