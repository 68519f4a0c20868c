// Sound through SDL2_mixer: every clip is synthesised the first time it plays.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/synth.h"
#include "platform/services.h"

namespace tav::sdl {

SoundPlayer::SoundPlayer() {
    // Nothing past this block runs without a device, so open_ is set only once the mixer is up;
    // Play, Pause and the destructor return early on it.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        LogWarning("No audio device ({}); the game runs silent", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The mixer may settle on another rate than the 44100 asked for, so clips are made at the rate
    // it reports.
    if (Mix_QuerySpec(&freq, &format, &channels) && freq > 0) sampleRate_ = freq;
    Mix_AllocateChannels(24);
    open_ = true;
}

SoundPlayer::~SoundPlayer() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    // Chunks are freed while the mixer is still open; left to the member's own destructor they
    // would outlive Mix_CloseAudio.
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SoundPlayer::Key(const AudioClip& clip) {
    // Three decimals of pitch are part of the key, so pitches of 1.0 and 1.0001 share "@1.000" and
    // one chunk.
    char pitch[32];
    std::snprintf(pitch, sizeof pitch, "@%.3f", clip.pitch);
    return clip.name + pitch;
}

Mix_Chunk* SoundPlayer::Chunk(const AudioClip& clip) {
    const std::string key = Key(clip);
    auto it = chunks_.find(key);
    if (it != chunks_.end()) return it->second.get();
    const std::vector<uint8_t> wav = MakeWav(SynthesizeClip(clip.name, clip.pitch, sampleRate_), sampleRate_);
    // The final 1 makes the mixer close the stream. The samples are copied into the chunk, so wav
    // may go out of scope afterwards.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk) LogWarning("Sound \"{}\" could not be made: {}", clip.name, Mix_GetError());
    // A null chunk is stored as well, so a clip that fails is logged once and not made again.
    return chunks_.emplace(key, chunk).first->second.get();
}

void SoundPlayer::Play(const AudioSource& source, const AudioClip& clip) {
    if (!open_ || source.mute || !clip) return;
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    // The source's own clip on a looping source loops until the source stops.
    const bool loop = source.loop && clip.name == source.clip.name;
    // Loops skip this gate. The start is recorded before a channel is found, so a dropped one
    // counts too.
    if (!loop && !starts_.Admit(Key(clip), SDL_GetTicks())) return;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return;  // every channel busy: this one is dropped
    // Volume belongs to the channel and outlasts a sound, so it is set on each start: a
    // full-volume source gets 128 * 0.5 = 64.
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(source.volume, 0.f, 1.f) * kEffectGain * MIX_MAX_VOLUME)));
    if (loop) loops_.push_back({Ref<const AudioSource>(&source), channel});
}

void SoundPlayer::Pause(bool paused) {
    if (!open_) return;
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
}

void SoundPlayer::Update() {
    // A loop played with -1 does not end by itself, so its channel is halted here once the source
    // is gone, disabled, muted or stopped. Unmuting does not bring it back; that takes another
    // Play.
    std::erase_if(loops_, [](const Loop& l) {
        const AudioSource* s = l.source.get();
        if (s && s->isActiveAndEnabled() && !s->mute && s->isPlaying()) return false;
        Mix_HaltChannel(l.channel);
        return true;
    });
}

}  // namespace tav::sdl
