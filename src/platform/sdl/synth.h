#pragma once
// The game's sound effects, made in code as short tones and chimes.
//
// A clip is recognised by words in its name: "match" / "chain" (a bell note; a
// number at the end of the name, "match 3", climbs the scale, and the clip's
// pitch multiplies it), "special" (a piece made), "impossible" / "refus" (a
// swap refused), "clear all" (the board cleared), "goal" / "complete" / "victory",
// "lose" / "fail", "button" / "click", "not enough" (a refusal), and the lucky
// wheel's "tick" (a ratchet click), "acceleration" / "spin up" (clicks closing up
// over a rising whirr) and "deceleration" / "spin down" (a falling whirr). Any
// other name gets a soft blip.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tav::sdl {

enum class ClipSound {
    MatchNote,
    SpecialCreated,
    Refusal,
    ClearAll,
    GoalComplete,
    Lose,
    Button,
    WheelTick,
    SpinUp,
    SpinDown,
    Blip
};

ClipSound ClassifyClip(std::string_view name);

// The number at the end of a clip name ("match 3" -> 3), or 0.
int ChainStep(std::string_view name);

// Mono 16-bit samples of the clip at the given rate.
std::vector<int16_t> SynthesizeClip(std::string_view name, float pitch, int sampleRate);

// Effects that play at once add up in the mixer, which cuts off whatever passes full
// scale (a crackle). Each clip peaks at half of full scale; every channel plays at
// kEffectGain of its source's volume, so four clips at their peaks together stay below
// full scale. A clip started again within kSameClipGapMs of its last start (five
// stones hit by one blast) is not laid over itself: the one playing is the same sound.
inline constexpr float kEffectGain = 0.5f;
inline constexpr uint32_t kSameClipGapMs = 40;

class EffectStarts {
public:
    // Whether the clip `key` may start at `nowMs` (milliseconds of any clock that only
    // goes forward); a start that is let through is remembered.
    bool Admit(const std::string& key, uint32_t nowMs);

private:
    std::map<std::string, uint32_t> last_;
};

// A RIFF/WAVE file in memory holding mono 16-bit samples.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace tav::sdl
