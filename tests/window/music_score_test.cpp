// The background tunes: their scores, and the samples made from them.
#ifdef TAVORIN_HAVE_SDL
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdl/music.h"
#include "platform/sdl/synth.h"

using namespace tav::sdl;

// Pitches follow equal temperament from A4 = 440 Hz: Eb5 lies six semitones up, so 440 * 2^(6/12)
// = 622.25. A malformed name, such as one with no octave or with two octave digits, must give -1.
TEST(MusicScore, NoteNamesGiveTheirFrequencies) {
    const std::pair<const char*, double> cases[] = {
        {"A4", 440}, {"A5", 880}, {"C4", 261.63}, {"Eb5", 622.25}, {"F#4", 369.99}, {"D2", 73.42},
        {"H4", -1}, {"A", -1}, {"A9", -1}, {"Ab", -1}, {"C44", -1},
    };
    for (auto [name, hz] : cases) EXPECT_NEAR(NoteFrequency(name), hz, 0.01) << name;
}

TEST(MusicScore, ReadsTunesAndReportsEachProblem) {
    // One text mixes good and bad tunes, so a problem in one must not cost the caller the others:
    // the result holds a value and a list of problems together.
    const auto scores = ParseScores(R"({"tunes": {
        "calm": {"tempo": 120, "voices": [
            {"instrument": "santur", "notes": "A4:1 | R:0.5 C5:0.5 | D5"},
            {"instrument": "bass", "notes": "A2:2 E2:1"}]},
        "broken": {"tempo": 1000, "voices": [{"instrument": "kazoo", "notes": "A4:1"},
                                              {"notes": "Q4:1 A4:-1 A4:x"}]},
        "empty": {"voices": []}}})");
    ASSERT_TRUE(scores);
    const auto& tunes = *scores;
    ASSERT_EQ(tunes.count("calm"), 1u);
    const Tune& calm = tunes.at("calm");
    EXPECT_EQ(calm.voices.size(), 2u);
    // The bar sign "|" is not counted, but the rest "R:0.5" is a note of its own.
    EXPECT_EQ(calm.voices[0].notes.size(), 4u);
    // 1 + 0.5 + 0.5 + 1: D5 names no length and lasts one beat, not the 0.5 of the note before it.
    EXPECT_DOUBLE_EQ(calm.voices[0].Beats(), 3);
    EXPECT_DOUBLE_EQ(calm.Seconds(), 1.5);  // the longest voice, at 120 beats a minute
    EXPECT_EQ(tunes.count("empty"), 0u);
    auto reported = [&](const std::string& part) {
        for (const auto& p : scores.problems())
            if (p.Describe().find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("broken: \"tempo\""));
    EXPECT_TRUE(reported("unknown instrument \"kazoo\""));
    EXPECT_TRUE(reported("\"Q4:1\" is not a note"));
    EXPECT_TRUE(reported("\"A4:-1\" is not a note"));
    EXPECT_TRUE(reported("\"A4:x\" is not a note"));
    EXPECT_TRUE(reported("empty: the tune has no notes"));
    const auto none = ParseScores("[]");
    // Passes whether the wrong root type leaves no value or an empty map; the problem list must
    // say why.
    EXPECT_TRUE(none.value_or({}).empty());
    EXPECT_FALSE(none.problems().empty());
}

TEST(MusicScore, ShippedTunesLoopWithoutASeam) {
    for (const char* name : {"music/main page", "music/level"}) {
        const Tune* tune = ShippedTune(name);
        ASSERT_NE(tune, nullptr) << name;
        // Every voice fills the same bars, so the loop keeps the beat.
        for (const auto& v : tune->voices) EXPECT_DOUBLE_EQ(v.Beats(), tune->voices[0].Beats()) << name;
        const int rate = 8000;
        // At this rate a tune of 1.5 s would be about 12000 samples.
        const std::vector<int16_t> samples = SynthesizeClip(name, 1, rate);
        EXPECT_NEAR(static_cast<double>(samples.size()) / rate, tune->Seconds(), 0.01) << name;
        // Sound throughout, and the end runs into the start without a jump.
        int peak = 0;
        for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 5000) << name;
        // When looped, the last sample is followed by the first, so their difference is the step
        // heard at the join: with a peak of 6000 it must stay below 1500.
        EXPECT_LT(std::abs(samples.front() - samples.back()), peak / 4) << name;
    }
    EXPECT_EQ(ShippedTune("music/nothing"), nullptr);
    EXPECT_EQ(ShippedTune("match 3"), nullptr);
}
#endif
