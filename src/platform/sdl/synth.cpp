/*
 * Turns a clip's name, pitch and sample rate into mono 16-bit samples. A name that belongs to a
 * shipped tune is rendered as music; any other is sorted by the words in it into a kind of sound.
 * Each kind adds a few tones, bells and glides into a float buffer of fixed length, which is
 * scaled to a common peak at the end, so the gains matter only relative to each other within one
 * clip. MakeWav then wraps samples for a WAV loader, and EffectStarts separately remembers when
 * each key last started, to space out repeats.
 */
#include "platform/sdl/synth.h"

#include "platform/sdl/music.h"
#include "platform/sdl/pcm.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace tav::sdl {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Lower-case letters and digits only: "Clear All", "clear_all" and "ClearAll" read alike.
std::string Normalize(std::string_view name) {
    std::string out;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Words match anywhere, even inside longer ones: "sticker" contains "tick". They are compared with
// a normalised name, so they must be lower-case without spaces or punctuation.
bool HasAny(const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.find(w) != std::string::npos) return true;
    return false;
}

// A buffer of float samples that voices are mixed into.
class Mix {
public:
    // At least one sample is kept even for a zero length. The buffer starts at silence because
    // voices add to it: 0.4 s at 44100 Hz is 17640 samples.
    Mix(double seconds, int rate) : rate_(rate), samples_(static_cast<size_t>(std::max(1.0, seconds * rate)), 0.f) {}

    // A bell-like note: a few partials, each fading at its own speed.
    void Bell(double start, double freq, double length, double gain) {
        static constexpr std::array<std::pair<double, double>, 4> kPartials{
            {{1.0, 1.0}, {2.0, 0.35}, {3.01, 0.15}, {4.2, 0.06}}};
        // Dividing the length by the ratio makes higher partials die sooner: for a 0.4 s note at
        // 523.25 Hz, the second partial is 1046.5 Hz, lasts 0.2 s and has 0.35 of the gain.
        for (auto [ratio, amp] : kPartials) Tone(start, freq * ratio, length / ratio, gain * amp, 0.004, false);
    }

    // A plain tone; `square` rounds it into a softened square wave (for buzzes).
    void Tone(double start, double freq, double length, double gain, double attack, bool square) {
        const size_t first = static_cast<size_t>(start * rate_);
        const size_t count = static_cast<size_t>(length * rate_);
        // The buffer never grows; whatever a voice would add past its end is dropped.
        for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
            const double t = static_cast<double>(i) / rate_;
            // A straight rise over the attack, multiplied by a decay that reaches e^-5, under 1%
            // of the start, at the full length.
            double env = std::min(1.0, t / attack) * std::exp(-5.0 * t / length);
            env *= std::min(1.0, (length - t) / 0.01);  // no click at the end
            double phase = 2 * kPi * freq * t;
            // tanh flattens the tops of the sine, which adds the buzz; the factor 0.6 keeps this
            // richer wave from drowning plain tones of the same gain.
            double v = square ? std::tanh(3 * std::sin(phase)) * 0.6 : std::sin(phase);
            samples_[first + i] += static_cast<float>(v * env * gain);
        }
    }

    // A tone whose pitch glides from f0 to f1.
    void Glide(double start, double f0, double f1, double length, double gain) {
        const size_t first = static_cast<size_t>(start * rate_);
        const size_t count = static_cast<size_t>(length * rate_);
        double phase = 0;
        for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
            const double t = static_cast<double>(i) / rate_;
            // The pitch moves by equal musical intervals in equal times: 220 to 1760 Hz over 0.6 s
            // passes 440 at 0.2 s and 880 at 0.4 s. Both ends must be above zero.
            const double f = f0 * std::pow(f1 / f0, t / length);
            // The phase is summed sample by sample because the frequency changes; computing it as
            // f * t would bend the pitch away from f.
            phase += 2 * kPi * f / rate_;
            double env = std::min(1.0, t / 0.01) * std::min(1.0, (length - t) / 0.05);
            samples_[first + i] += static_cast<float>(std::sin(phase) * env * gain);
        }
    }

    // Peak at about -6 dB, as 16-bit samples.
    std::vector<int16_t> Finish() const { return PeakScaled16(samples_, 0.5f); }

private:
    int rate_;
    std::vector<float> samples_;
};

// Semitones above C5 of the n-th note of the chain: a major pentatonic climb.
int ChainSemitones(int step) {
    static constexpr std::array<int, 11> kScale{0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24};
    // Steps beyond the table stay on its top note, two octaves up, so a long chain stops climbing
    // instead of reading past the end.
    step = std::clamp(step, 0, static_cast<int>(kScale.size()) - 1);
    return kScale[static_cast<size_t>(step)];
}

double Note(int semitonesAboveC5, double pitch) {
    // Twelve semitones double the frequency: 12 gives 1046.5 Hz at pitch 1, and negative values go
    // below C5, -17 giving about 196 Hz.
    return 523.25 * std::pow(2.0, semitonesAboveC5 / 12.0) * pitch;
}

}  // namespace

ClipSound ClassifyClip(std::string_view name) {
    const std::string n = Normalize(name);
    // The first hit wins, so the order of these tests matters: "no match" must be caught as a
    // refusal before "match" is tried, and "special match" is a special.
    if (HasAny(n, {"special"})) return ClipSound::SpecialCreated;
    if (HasAny(n, {"clearall", "resetboard", "shuffle"})) return ClipSound::ClearAll;
    if (HasAny(n, {"refus", "impossible", "invalid", "wrong", "nomatch", "notenough"})) return ClipSound::Refusal;
    if (HasAny(n, {"decelerat", "spindown", "slowdown"})) return ClipSound::SpinDown;
    if (HasAny(n, {"accelerat", "spinup", "speedup"})) return ClipSound::SpinUp;
    if (HasAny(n, {"tick", "ratchet"})) return ClipSound::WheelTick;
    if (HasAny(n, {"goal", "complete", "victory"})) return ClipSound::GoalComplete;
    if (HasAny(n, {"lose", "lost", "fail", "outofmove", "gameover"})) return ClipSound::Lose;
    if (HasAny(n, {"button", "click", "tap"})) return ClipSound::Button;
    if (HasAny(n, {"match", "chain", "combo"})) return ClipSound::MatchNote;
    return ClipSound::Blip;
}

int ChainStep(std::string_view name) {
    size_t end = name.size();
    size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(name[begin - 1]))) --begin;
    // Without trailing digits, or with more than three, the answer is 0; the limit also keeps stoi
    // within range. "match 12" gives 12, "match 2024" gives 0.
    if (begin == end || end - begin > 3) return 0;
    return std::stoi(std::string(name.substr(begin, end - begin)));
}

std::vector<int16_t> SynthesizeClip(std::string_view name, float pitchValue, int sampleRate) {
    // Tunes come before any word matching and ignore the pitch.
    if (const Tune* tune = ShippedTune(name)) return SynthesizeTune(*tune, sampleRate);
    // A pitch of zero would make both ends of a glide zero, and Glide divides one by the other.
    const double pitch = std::clamp(static_cast<double>(pitchValue), 0.25, 4.0);
    switch (ClassifyClip(name)) {
        case ClipSound::MatchNote: {
            Mix m(0.4, sampleRate);
            // Chain numbers count from 1 and the scale from 0: "match 3" gives step 2, 4
            // semitones, about 659 Hz. A name with no number, 0 or 1 gets the lowest note.
            const int step = std::max(0, ChainStep(name) - 1);
            m.Bell(0, Note(ChainSemitones(step), pitch), 0.4, 1.0);
            return m.Finish();
        }
        case ClipSound::SpecialCreated: {  // a quick rising sparkle
            Mix m(0.55, sampleRate);
            const int notes[] = {0, 4, 7, 12, 16};
            // Bells start 60 ms apart but last 300 ms, so they overlap; the last ends at 0.54 s,
            // just inside the buffer.
            for (int i = 0; i < 5; ++i) m.Bell(i * 0.06, Note(notes[i] + 7, pitch), 0.3, 0.8);
            return m.Finish();
        }
        case ClipSound::Refusal: {  // two low soft buzzes, the second lower
            Mix m(0.3, sampleRate);
            m.Tone(0, 196 * pitch, 0.12, 0.8, 0.005, true);
            // Starts 20 ms after the first buzz ends, so the two are heard apart.
            m.Tone(0.14, 165 * pitch, 0.15, 0.8, 0.005, true);
            return m.Finish();
        }
        case ClipSound::ClearAll: {  // a sweep up with a shimmer on top
            Mix m(0.9, sampleRate);
            m.Glide(0, 220 * pitch, 1760 * pitch, 0.6, 0.5);
            // The bells enter halfway through the glide and run twice through 12, 16 and 20
            // semitones. The last starts at 0.65 s, and its nearly silent tail is cut at 0.9 s.
            for (int i = 0; i < 6; ++i) m.Bell(0.3 + i * 0.07, Note(12 + (i % 3) * 4, pitch), 0.3, 0.4);
            return m.Finish();
        }
        case ClipSound::GoalComplete: {  // a major chord, broken then held
            Mix m(1.0, sampleRate);
            const int notes[] = {0, 4, 7, 12};
            for (int i = 0; i < 4; ++i) m.Bell(i * 0.09, Note(notes[i], pitch), 0.75, 0.8);
            return m.Finish();
        }
        case ClipSound::Lose: {  // a slow fall in a minor key
            Mix m(1.2, sampleRate);
            const int notes[] = {7, 3, 0, -5};
            // Taken down an octave, the notes are -5, -9, -12 and -17 semitones from C5.
            for (int i = 0; i < 4; ++i) m.Bell(i * 0.22, Note(notes[i] - 12, pitch), 0.5, 0.9);
            return m.Finish();
        }
        case ClipSound::Button: {
            Mix m(0.08, sampleRate);
            m.Tone(0, 880 * pitch, 0.07, 1.0, 0.002, false);
            return m.Finish();
        }
        case ClipSound::WheelTick: {  // a wooden peg flicking the pointer
            Mix m(0.06, sampleRate);
            m.Tone(0, 2400 * pitch, 0.025, 0.7, 0.0005, false);
            m.Tone(0, 340 * pitch, 0.05, 0.8, 0.001, false);
            return m.Finish();
        }
        case ClipSound::SpinUp: {  // ratchet clicks closing up over a rising whirr
            Mix m(1.0, sampleRate);
            m.Glide(0, 180 * pitch, 720 * pitch, 0.95, 0.35);
            double at = 0, gap = 0.16;
            while (at < 0.9) {
                m.Tone(at, 2200 * pitch, 0.02, 0.5, 0.0005, false);
                at += gap;
                // The lower bound also ends the loop: gaps shrinking by 0.8 without it would add
                // up to only 0.16 / 0.2 = 0.8 s, and `at` would never reach 0.9.
                gap = std::max(0.035, gap * 0.8);
            }
            return m.Finish();
        }
        case ClipSound::SpinDown: {  // the whirr falls away, clicks spreading out
            Mix m(1.3, sampleRate);
            m.Glide(0, 700 * pitch, 160 * pitch, 1.25, 0.35);
            double at = 0, gap = 0.04;
            while (at < 1.2) {
                m.Tone(at, 2000 * pitch, 0.02, 0.45, 0.0005, false);
                at += gap;
                // Growing gaps put nine clicks in the clip, the last at about 0.95 s, while the
                // whirr runs on to 1.25 s.
                gap *= 1.3;
            }
            return m.Finish();
        }
        case ClipSound::Blip: break;
    }
    Mix m(0.12, sampleRate);
    m.Tone(0, 660 * pitch, 0.11, 1.0, 0.004, false);
    return m.Finish();
}

bool EffectStarts::Admit(const std::string& key, uint32_t nowMs) {
    auto [it, fresh] = last_.try_emplace(key, nowMs);
    if (fresh) return true;
    // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 10
    // is 16 ms. A refused start leaves the stored time alone, so requests every 10 ms still get
    // through every 40 ms.
    if (nowMs - it->second < kSameClipGapMs) return false;
    it->second = nowMs;
    return true;
}

std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int sampleRate) {
    std::vector<uint8_t> out;
    out.reserve(44 + samples.size() * 2);
    // Bytes are written lowest first by hand, as WAV requires, whatever the byte order of the
    // machine.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 17640 samples
    // give 36 + 35280 = 35316.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<uint32_t>(sampleRate));
    // Bytes per second, then bytes per sample frame and bits per sample; all three must agree with
    // mono 16-bit data.
    put32(static_cast<uint32_t>(sampleRate) * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataBytes);
    for (int16_t s : samples) put16(static_cast<uint16_t>(s));
    return out;
}

}  // namespace tav::sdl
