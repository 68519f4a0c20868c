/*
 * Reads tunes written as text scores and renders them to loopable 16-bit samples by adding up sine
 * waves and noise. ShippedTune loads the scores once through ParseScores, which builds notes with
 * ParseNote and NoteFrequency and gathers problems instead of stopping at the first.
 * SynthesizeTune moves each voice along its own clock and mixes its notes into one shared LoopMix.
 * Scaling to the peak happens once, after the last note, so the voices' gains count only relative
 * to each other.
 */
#include "platform/sdl/music.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/sdl/pcm.h"
#include "platform/services.h"

namespace tav::sdl {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The tune's samples, folded at its end so that the loop has no seam.
class LoopMix {
public:
    // At least one sample is kept, so the modulo in Add has no zero divisor.
    LoopMix(double seconds, int rate) : rate_(rate), samples_(static_cast<size_t>(std::max(1.0, seconds * rate)), 0.f) {}

    // The index wraps: in a tune of 1000 samples, sample 1010 of a ringing note is added to sample
    // 10.
    void Add(size_t at, float v) { samples_[at % samples_.size()] += v; }
    int rate() const { return rate_; }

    // Partials (ratio, amplitude) that fade at their own speed: struck strings and bells.
    void Struck(double start, double freq, double ring, double gain, std::initializer_list<std::pair<double, double>> partials) {
        const size_t first = static_cast<size_t>(start * rate_);
        const size_t count = static_cast<size_t>(ring * rate_);
        for (auto [ratio, amp] : partials) {
            const double f = freq * ratio;
            // A partial above half the sample rate would fold back as a wrong, lower pitch, so it
            // is left out.
            if (f > rate_ / 2.0) continue;
            const double w = 2 * kPi * f / rate_;
            for (size_t i = 0; i < count; ++i) {
                const double t = static_cast<double>(i) / rate_;
                // A 3 ms rise and a 20 ms fade at the end prevent clicks. Between them the decay
                // is faster for higher ratios: by the end of the ring the fundamental is down to
                // exp(-4), about 0.018, and the octave to exp(-8), about 0.0003.
                const double env = std::min(1.0, t / 0.003) * std::exp(-4.0 * ratio * t / ring) *
                                   std::min(1.0, (ring - t) / 0.02);
                Add(first + i, static_cast<float>(std::sin(w * static_cast<double>(i)) * env * gain * amp));
            }
        }
    }

    // A held tone with attack and release, a little of its octave and fifth above.
    void Held(double start, double freq, double length, double attack, double gain) {
        const size_t first = static_cast<size_t>(start * rate_);
        // The release comes after the written length and is at most half of it: a tone of 0.4 s
        // fades for 0.2 s and takes 0.6 s in all.
        const double release = std::min(0.3, length * 0.5);
        const size_t count = static_cast<size_t>((length + release) * rate_);
        const double w = 2 * kPi * freq / rate_;
        for (size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / rate_;
            double env = std::min(1.0, t / attack);
            if (t > length) env *= std::max(0.0, 1 - (t - length) / release);
            const double x = w * static_cast<double>(i);
            const double v = std::sin(x) + 0.25 * std::sin(2 * x) + 0.08 * std::sin(3 * x);
            Add(first + i, static_cast<float>(v * env * gain));
        }
    }

    // A frame drum: the deep stroke falls in pitch, the rim is a short bright knock.
    void Drum(double start, bool deep, double gain, uint32_t& noise) {
        const size_t first = static_cast<size_t>(start * rate_);
        const double length = deep ? 0.35 : 0.09;
        const size_t count = static_cast<size_t>(length * rate_);
        double phase = 0;
        for (size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / rate_;
            // One step of a linear congruential generator, relying on unsigned wrap-around. The
            // state belongs to the caller, so successive strokes get different noise.
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits, mapped to the range from -1 up to but not including 1.
            const double n = (static_cast<double>(noise >> 8) / (1 << 24)) * 2 - 1;
            double v;
            if (deep) {
                const double f = 55 + 70 * std::exp(-t * 25);
                // The pitch falls from 125 Hz towards 55 Hz during the stroke, so the phase is
                // summed sample by sample; computing it from the time and the current pitch would
                // bend the glide.
                phase += 2 * kPi * f / rate_;
                v = std::sin(phase) * std::exp(-t * 9) + n * 0.05 * std::exp(-t * 60);
            } else {
                phase += 2 * kPi * 620 / rate_;
                v = (n * 0.6 + std::sin(phase) * 0.4) * std::exp(-t * 55);
            }
            Add(first + i, static_cast<float>(v * gain * std::min(1.0, (length - t) / 0.005)));
        }
    }

    // Quieter than the effects: music sits behind the game.
    std::vector<int16_t> Finish() const { return PeakScaled16(samples_, 0.32f); }

private:
    int rate_;
    std::vector<float> samples_;
};

std::optional<ScoreNote> ParseNote(const std::string& token) {
    const size_t colon = token.find(':');
    ScoreNote note;
    // Without a colon, find gives npos and substr takes the whole token; the length then stays at
    // one beat.
    const std::string name = token.substr(0, colon);
    if (colon != std::string::npos) {
        char* end = nullptr;
        const std::string len = token.substr(colon + 1);
        note.beats = std::strtod(len.c_str(), &end);
        // An empty length, as in "D5:", needs its own test because strtod then stops at the
        // terminator just as after a good number. The negated comparison also refuses NaN, and the
        // limit of 64 refuses infinity.
        if (len.empty() || *end != '\0' || !(note.beats > 0) || note.beats > 64) return std::nullopt;
    }
    if (name == "R") return note;
    note.frequency = NoteFrequency(name);
    if (note.frequency <= 0) return std::nullopt;
    // The inverse of the formula in NoteFrequency, with A4 at 69. SynthesizeTune uses it to choose
    // the drum stroke.
    note.midi = 69 + 12 * std::log2(note.frequency / 440);
    return note;
}

}  // namespace

double ScoreVoice::Beats() const {
    double b = 0;
    for (const auto& n : notes) b += n.beats;
    return b;
}

double Tune::Seconds() const {
    double beats = 0;
    // The longest voice sets the length; shorter ones are silent until the loop comes round. 16
    // beats at tempo 96 last 16 * 60 / 96 = 10 seconds.
    for (const auto& v : voices) beats = std::max(beats, v.Beats());
    return tempo > 0 ? beats * 60 / tempo : 0;
}

double NoteFrequency(std::string_view name) {
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    int semis = kSemitones[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') ++semis, ++i;
    else if (name[i] == 'b') --semis, ++i;
    // Exactly one character, an octave from 0 to 8, must be left here. "Eb" fails because nothing
    // follows the flat, "C10" because two digits do.
    if (i >= name.size() || i + 1 < name.size() || name[i] < '0' || name[i] > '8') return -1;
    const int octave = name[i] - '0';
    // C4 gives 12 * 5 + 0 = 60, and Eb5 gives 12 * 6 + 3 = 75, six semitones above A4 and so about
    // 622 Hz. A flat may cross the octave: Cb4 is 59, the same as B3.
    const int midi = 12 * (octave + 1) + semis;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Result<std::map<std::string, Tune>> ParseScores(const std::string& text) {
    Problems problems;
    std::map<std::string, Tune> tunes;
    // Exceptions are off and comments allowed in the file; broken text comes back as a discarded
    // value, which the next test catches.
    const auto doc = nlohmann::json::parse(text, nullptr, false, true);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("tunes") || !doc["tunes"].is_object()) {
        return Problem{"", 0, "", "the score file has no \"tunes\" object"};
    }
    for (const auto& [name, t] : doc["tunes"].items()) {
        if (!t.is_object()) {
            problems.Add("", 0, name, "a tune must be an object");
            continue;
        }
        Tune tune;
        if (t.contains("tempo")) {
            if (t["tempo"].is_number() && t["tempo"].get<double>() >= 20 && t["tempo"].get<double>() <= 400)
                tune.tempo = t["tempo"].get<double>();
            else
                problems.Add("", 0, name, "\"tempo\" must be between 20 and 400 beats a minute");
        }
        for (const auto& v : t.value("voices", nlohmann::json::array())) {
            ScoreVoice voice;
            if (!v.is_object()) continue;
            voice.instrument = v.value("instrument", std::string("santur"));
            if (voice.instrument != "santur" && voice.instrument != "bass" && voice.instrument != "pad" &&
                voice.instrument != "drum") {
                problems.Add("", 0, name, "unknown instrument \"" + voice.instrument + "\"");
                continue;
            }
            if (v.contains("gain") && v["gain"].is_number()) voice.gain = std::clamp(v["gain"].get<double>(), 0.0, 2.0);
            const std::string notes = v.value("notes", std::string());
            size_t at = 0;
            while (at < notes.size()) {
                const size_t begin = notes.find_first_not_of(" \t\n|", at);
                if (begin == std::string::npos) break;
                // The last token has no separator after it; npos is then cut to the end of the
                // text.
                const size_t end = std::min(notes.find_first_of(" \t\n|", begin), notes.size());
                const std::string token = notes.substr(begin, end - begin);
                // A bad token is dropped without leaving a rest, so the notes after it in this
                // voice start earlier.
                if (auto note = ParseNote(token)) voice.notes.push_back(*note);
                else problems.Add("", 0, name, "\"" + token + "\" is not a note such as D5:0.5 or R:1");
                at = end;
            }
            tune.voices.push_back(std::move(voice));
        }
        // Catches a tune without voices or with empty ones. A tune made only of rests has a length
        // and passes.
        if (tune.Seconds() <= 0) {
            problems.Add("", 0, name, "the tune has no notes");
            continue;
        }
        tunes[name] = std::move(tune);
    }
    return {std::move(tunes), std::move(problems)};
}

std::vector<int16_t> SynthesizeTune(const Tune& tune, int sampleRate) {
    // Capped at two minutes: a score's mistake must not eat the memory.
    const double seconds = std::min(120.0, tune.Seconds());
    LoopMix mix(seconds, sampleRate);
    // With a tempo of 0, Seconds() is 0 as well and the loop below stops before this value is
    // used.
    const double beat = 60 / tune.tempo;
    // A fixed seed: the same tune gives the same samples each time.
    uint32_t noise = 12345;
    for (const ScoreVoice& v : tune.voices) {
        double at = 0;
        for (const ScoreNote& n : v.notes) {
            // Notes starting after the cap would wrap round and sound over the beginning.
            if (at >= seconds) break;
            if (n.frequency > 0) {
                const double len = n.beats * beat;
                if (v.instrument == "santur") {
                    // Two strings a hair apart, as the santur's pairs are tuned.
                    const double ring = std::clamp(len * 2.5, 0.6, 2.2);
                    // The string rings for 2.5 times its written length, within 0.6 to 2.2
                    // seconds, so neighbouring notes overlap. The fourth partial is slightly off a
                    // whole ratio.
                    std::initializer_list<std::pair<double, double>> partials{{1, 1}, {2, 0.45}, {3, 0.2}, {4.02, 0.08}};
                    mix.Struck(at, n.frequency, ring, v.gain * 0.55, partials);
                    // The two gains add up to the voice's own. At 440 Hz the second string stands
                    // at 441.1, so the pair beats about once a second.
                    mix.Struck(at, n.frequency * 1.0025, ring, v.gain * 0.45, partials);
                } else if (v.instrument == "bass") {
                    mix.Held(at, n.frequency, len * 0.9, 0.015, v.gain);
                } else if (v.instrument == "pad") {
                    // The swell takes 40 percent of the note, at most 0.4 seconds, so short notes
                    // still reach full level.
                    mix.Held(at, n.frequency, len, std::min(0.4, len * 0.4), v.gain * 0.5);
                } else {
                    // ParseScores admits four instruments, so its tunes get here only with "drum".
                    // The pitch just selects the stroke: B2 (47) is deep.
                    mix.Drum(at, n.midi < 48, v.gain, noise);
                }
            }
            // Rests move the clock too; it advances by the written length, however long the note
            // rings.
            at += n.beats * beat;
        }
    }
    return mix.Finish();
}

const Tune* ShippedTune(std::string_view clipName) {
    // Filled on the first call and not changed afterwards, so the returned pointers stay valid. A
    // missing file leaves an empty map, which also means one warning rather than one per clip.
    static const std::map<std::string, Tune> tunes = [] {
        const auto text = ReadTextAsset("data/music.json");
        if (!text) {
            LogWarning("Music: data/music.json is missing; the game plays no music");
            return std::map<std::string, Tune>{};
        }
        auto scores = ParseScores(*text);
        for (const Problem& p : scores.problems()) LogWarning("Music: {}", p.Describe());
        return scores.value_or({});
    }();
    constexpr std::string_view kPrefix = "music/";
    if (clipName.substr(0, kPrefix.size()) != kPrefix) return nullptr;
    auto it = tunes.find(std::string(clipName.substr(kPrefix.size())));
    return it == tunes.end() ? nullptr : &it->second;
}

}  // namespace tav::sdl
