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

// A RIFF/WAVE file in memory holding mono 16-bit samples.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace tav::sdl
