#pragma once
// Background tunes, synthesised from scores in content (data/music.json):
//
//   { "tunes": { "main page": { "tempo": 96, "voices": [
//       { "instrument": "santur", "gain": 0.6, "notes": "D5:0.5 Eb5:0.5 F5:1 | R:1 ..." } ] } } }
//
// A note is a name (C to B, then "#" or "b", then the octave; "R" a rest) and its
// length in beats after ":"; "|" marks a bar and is skipped. Instruments: "santur"
// (a struck string, doubled), "bass", "pad" (slow swell), "drum" (a frame drum: notes
// below C3 are the deep stroke, others the rim). The tune loops: what rings past its
// end sounds again at its start, so the loop has no seam.
//
// A clip whose name starts with "music/" plays the tune named after it
// ("music/main page").

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/problems.h"

namespace tav::sdl {

struct ScoreNote {
    double frequency = 0;  // 0 for a rest
    double beats = 1;
    double midi = 0;
};

struct ScoreVoice {
    std::string instrument = "santur";
    double gain = 0.5;
    std::vector<ScoreNote> notes;
    double Beats() const;
};

struct Tune {
    double tempo = 100;  // beats per minute
    std::vector<ScoreVoice> voices;
    double Seconds() const;
};

// The frequency of a note name ("A4" 440, "Eb5"), or a negative number.
double NoteFrequency(std::string_view name);
// Reads the score file: the tunes that read, each problem (with its tune and note) a
// warning beside them; no tunes when the file has no "tunes" object.
Result<std::map<std::string, Tune>> ParseScores(const std::string& json);
// Mono samples of one pass of the tune, ready to loop.
std::vector<int16_t> SynthesizeTune(const Tune& tune, int sampleRate);
// The shipped tune of a "music/NAME" clip (read once), or null.
const Tune* ShippedTune(std::string_view clipName);

}  // namespace tav::sdl
