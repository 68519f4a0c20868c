// Animation clips as data: reading animations.json, sampling key frames, and the
// shipped clips that the game's animators play.

#include <gtest/gtest.h>

#include <cmath>

#include "board/piece_catalog.h"
#include "platform/services.h"
#include "presentation/animation_clips.h"

namespace {

// The library read from JSON text, with its problems described one by one.
AnimationLibrary Read(const std::string& text, std::vector<std::string>& problems) {
    // The reader hands back a library together with its problems, and the library is taken without
    // a check, because the tests expect one (perhaps with no clips) even from text that is not
    // JSON.
    auto library = AnimationLibrary::FromJson(text);
    // Problems are appended, so a caller that reuses its vector must clear it between reads.
    for (const tav::Problem& p : library.problems()) problems.push_back(p.Describe());
    return std::move(*library);
}

// Takes the inside of the "clips" object rather than a whole file, so one string can hold several
// clips separated by commas.
AnimationLibrary Parse(const std::string& clips, std::vector<std::string>& problems) {
    return Read("{\"clips\": {" + clips + "}}", problems);
}

// A clip that must read without a problem.
KeyframeClip OnlyClip(const std::string& clips) {
    std::vector<std::string> problems;
    const AnimationLibrary library = Parse(clips, problems);
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this helper
    // must return a clip. The streamed front() is evaluated only when the check fails, when there
    // is a problem to show.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // The clip is copied out because the library ends with this call. A failed expectation does
    // not stop the helper, so an empty library must yield a default clip here.
    return library.clips().empty() ? KeyframeClip{} : library.clips().front();
}

}  // namespace

struct SampleCase {
    const char* what;
    float time;
    float scale;  // expected uniform scale
};

class ScaleSampling : public testing::TestWithParam<SampleCase> {};

// One track: scale 1 at 0, 2 at 0.5 (linear), 1 at 1.0 (eased out).
TEST_P(ScaleSampling, FollowsTheKeyFrames) {
    // An ease belongs to the stretch that ends at the key naming it: "out" on the last key shapes
    // the move from 0.5 to 1.0, while the first stretch stays linear.
    const KeyframeClip clip = OnlyClip(R"("Pulse": {"length": 1.0, "tracks": [{"path": "Sprite", "keys": [
        {"time": 0, "scale": 1}, {"time": 0.5, "scale": 2}, {"time": 1.0, "scale": 1, "ease": "out"}]}]})");
    const SampleCase& c = GetParam();
    // At 0.25 the time is half way from key 0 to key 0.5, so the scale is 1.5. At 0.75 the eased
    // share is 0.75, giving 2 - 0.75 = 1.25.
    const Pose pose = Sample(clip.tracks.at(0), c.time);
    ASSERT_TRUE(pose.scale.has_value());
    EXPECT_NEAR(pose.scale->x, c.scale, 1e-4) << c.what;
    EXPECT_NEAR(pose.scale->y, c.scale, 1e-4) << c.what;
    // A property that no key frame names stays empty in the pose instead of getting a default
    // value.
    EXPECT_FALSE(pose.offset || pose.rotation || pose.alpha) << "only scale is keyed";
}

// Cases are named by index because test names cannot hold the spaces and commas of the
// descriptions. Inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Keys, ScaleSampling,
    testing::Values(SampleCase{"at the first key", 0, 1}, SampleCase{"half way, linear", 0.25f, 1.5f},
                    SampleCase{"on a key", 0.5f, 2},
                    // Eased out: 1 - (1 - 0.5)^2 = 0.75 of the way from 2 to 1.
                    SampleCase{"half way, eased out", 0.75f, 1.25f},
                    SampleCase{"past the last key holds it", 1.0f, 1}, SampleCase{"before time 0 holds the first", -1, 1}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(AnimationClips, PropertiesAreSampledFromTheirOwnKeyFrames) {
    // The offset is keyed at 0 and 1, the alpha only at 0.5: each moves between its own keys.
    const KeyframeClip clip = OnlyClip(R"("Nudge": {"length": 1, "tracks": [{"keys": [
        {"time": 0, "offset": [0, 0]}, {"time": 0.5, "alpha": 0.4}, {"time": 1, "offset": [0.2, -0.4]}]}]})");
    // A quarter of the way between the offset keys gives 0.25 * (0.2, -0.4) = (0.05, -0.1); the
    // alpha key in between does not split that stretch. The single alpha key also holds before its
    // own time.
    const Pose pose = Sample(clip.tracks.at(0), 0.25f);
    ASSERT_TRUE(pose.offset && pose.alpha);
    EXPECT_NEAR(pose.offset->x, 0.05f, 1e-5);
    EXPECT_NEAR(pose.offset->y, -0.1f, 1e-5);
    EXPECT_FLOAT_EQ(*pose.alpha, 0.4f);
    // The track leaves out "path", which is allowed and reads as an empty path.
    EXPECT_EQ(clip.tracks.at(0).path, "");
}

TEST(AnimationClips, LoopsWrapAndOtherClipsHoldTheirEnd) {
    KeyframeClip clip;
    clip.length = 0.4f;
    clip.loop = true;
    EXPECT_NEAR(clip.LocalTime(0.5f), 0.1f, 1e-5);
    // Two whole cycles of 0.4 land on 0, not on 0.4: a looping clip's local time at its end is its
    // start again.
    EXPECT_NEAR(clip.LocalTime(0.8f), 0.0f, 1e-5);
    clip.loop = false;
    EXPECT_FLOAT_EQ(clip.LocalTime(0.5f), 0.4f);
    EXPECT_FLOAT_EQ(clip.LocalTime(0.1f), 0.1f);
    // A clip of no length must still give a usable time, here 0 whatever time is asked for.
    clip.length = 0;
    EXPECT_FLOAT_EQ(clip.LocalTime(3), 0);
}

struct BadClip {
    const char* json;
    const char* problem;  // part of the problem reported
};

class AnimationClipProblems : public testing::TestWithParam<BadClip> {};

TEST_P(AnimationClipProblems, AreReportedWithWhereTheyAre) {
    std::vector<std::string> problems;
    const AnimationLibrary library = Parse(GetParam().json, problems);
    ASSERT_FALSE(problems.empty());
    // Only the first problem is compared, so the expected one must be reported ahead of any that
    // follow from it.
    EXPECT_NE(problems.front().find(GetParam().problem), std::string::npos) << problems.front();
    // A good clip beside the bad one is still read.
    std::vector<std::string> more;
    // The good clip comes after the bad one, so reading has to carry on past the problem to reach
    // it.
    const AnimationLibrary both = Parse(std::string(GetParam().json) +
                                            R"(, "Good": {"length": 1, "tracks": [{"keys": [{"time": 0, "alpha": 1}]}]})",
                                        more);
    EXPECT_NE(both.Find("Good"), nullptr);
}

// Each entry breaks one rule: a positive length, key times within the clip and in order, alpha
// from 0 to 1, known property and ease names, and a key list in each track. The expected texts
// also pin how the clip, track and key index are named.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimationClipProblems,
    testing::Values(
        BadClip{R"("A": {"tracks": []})", "clip \"A\" needs a length"},
        BadClip{R"("A": {"length": -1})", "clip \"A\" needs a length"},
        BadClip{R"("A": {"length": 1, "tracks": [{"path": "Sprite", "keys": [{"time": 2, "alpha": 1}]}]})",
                "clip \"A\", track \"Sprite\", key frame 0 is at 2 s, outside the clip's 1 s"},
        BadClip{R"("A": {"length": 1, "tracks": [{"keys": [{"time": 0.5, "alpha": 1}, {"time": 0.2, "alpha": 0}]}]})",
                "key frame 1 is at 0.2 s, before the key frame ahead of it"},
        BadClip{R"("A": {"length": 1, "tracks": [{"keys": [{"time": 0, "alpha": 3}]}]})", "alpha outside 0 to 1"},
        BadClip{R"("A": {"length": 1, "tracks": [{"keys": [{"time": 0, "offset": [1]}]}]})",
                "offset that is not [x, y]"},
        BadClip{R"("A": {"length": 1, "tracks": [{"keys": [{"time": 0, "colour": 1}]}]})",
                "names \"colour\", which is not offset, scale, rotation or alpha"},
        BadClip{R"("A": {"length": 1, "tracks": [{"keys": [{"time": 0, "alpha": 1, "ease": "bounce"}]}]})",
                "ease that is not linear"},
        BadClip{R"("A": {"length": 1, "tracks": [{"path": "X"}]})", "track \"X\" has no list of key frames"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(AnimationClips, TextThatIsNotAClipTableIsReported) {
    std::vector<std::string> problems;
    EXPECT_TRUE(Read("[1, 2", problems).clips().empty());
    // The whole vector is compared, so exactly one problem may be reported, with no follow-up
    // about missing clips.
    EXPECT_EQ(problems, std::vector<std::string>{"animations.json: not a JSON object"});
    problems.clear();
    EXPECT_TRUE(Read("{\"clip\": {}}", problems).clips().empty());
    EXPECT_EQ(problems, std::vector<std::string>{"animations.json: no \"clips\" by name"});
}

// ---- The shipped clips ----------------------------------------------------------------

TEST(ShippedAnimations, ReadWithoutProblems) {
    const auto text = tav::ReadTextAsset("data/animations.json");
    ASSERT_TRUE(text.has_value());
    std::vector<std::string> problems;
    Read(*text, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(ShippedAnimations, HaveEveryClipTheGamePlays) {
    const AnimationLibrary& library = AnimationLibrary::Shipped();
    for (const char* name : {"Idle", "Clear", "Help", "HelpRight", "HelpLeft", "HelpTop", "HelpBottom", "Vibration",
                             "PaperPlaneTakeOff", "Panel-MoveCounter", "Canvas-CompleteLevel", "Canvas-OutOfMove",
                             "Canvas-OutOfMove-Back", "Canvas-OutOfCoin"}) {
        const KeyframeClip* clip = library.Find(name);
        // Fatal, because the next line dereferences the clip; the first missing name therefore
        // ends the test.
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_FALSE(clip->tracks.empty()) << name;
    }
}

TEST(ShippedAnimations, PieceClipsLastAsLongAsThePiecesWaitForThem) {
    // A cleared piece waits the length its template gives its clip before it counts
    // its goal; the picture must be over by then, and not long before.
    const PieceCatalog& catalog = PieceCatalog::Shipped();
    const AnimationLibrary& library = AnimationLibrary::Shipped();
    // No valid clip has a length of -1, so that argument cannot be mistaken for a real length.
    EXPECT_FLOAT_EQ(library.LengthOf("Clear", -1), catalog.clearClipLength);
    for (const char* hint : {"Help", "HelpRight", "HelpLeft", "HelpTop", "HelpBottom"}) {
        EXPECT_FLOAT_EQ(library.LengthOf(hint, -1), catalog.helpClipLength) << hint;
        EXPECT_TRUE(library.Find(hint)->loop) << hint << " repeats until the hint ends";
    }
    EXPECT_FLOAT_EQ(library.LengthOf("Vibration", -1), catalog.vibrationClipLength);
}

TEST(ShippedAnimations, LoopingHintsStartAndEndAtRest) {
    // A hint stops at the end of a cycle and holds that pose: it must be the resting one.
    const AnimationLibrary& library = AnimationLibrary::Shipped();
    for (const char* hint : {"Help", "HelpRight", "HelpLeft", "HelpTop", "HelpBottom"}) {
        for (const ClipTrack& track : library.Find(hint)->tracks) {
            // The track is sampled at the full length directly. Going through LocalTime would wrap
            // a looping clip back to 0 and test the first pose instead of the last.
            const Pose end = Sample(track, library.Find(hint)->length);
            // Tracks key different properties, so each is checked only where the pose has it. The
            // comparisons are exact: the final key must hold the resting value itself.
            if (end.offset) {
                EXPECT_EQ(*end.offset, (tav::Vec2{0, 0})) << hint << " " << track.path;
            }
            if (end.scale && track.path == "Sprite") {
                EXPECT_EQ(*end.scale, (tav::Vec2{1, 1})) << hint;
            }
            if (end.alpha && track.path == "Background For Help") {
                EXPECT_EQ(*end.alpha, 0) << hint;
            }
        }
    }
}

TEST(ShippedAnimations, DirectionHintsNudgeTheWayThePieceShouldMove) {
    const AnimationLibrary& library = AnimationLibrary::Shipped();
    struct Direction {
        const char* clip;
        float dx, dy;  // world: y up
    };
    for (const Direction& d : {Direction{"HelpRight", 1, 0}, Direction{"HelpLeft", -1, 0}, Direction{"HelpTop", 0, 1},
                               Direction{"HelpBottom", 0, -1}}) {
        const KeyframeClip* clip = library.Find(d.clip);
        ASSERT_NE(clip, nullptr);
        // The nudge is measured half way through the clip, on the first track, so the order of
        // tracks in the JSON matters here.
        const Pose mid = Sample(clip->tracks.at(0), clip->length / 2);
        ASSERT_TRUE(mid.offset) << d.clip;
        // The dot product is the distance moved along the wanted direction. For HelpLeft, an
        // offset of (-0.1, 0) gives -0.1 * -1 = 0.1, which passes; a move to the right would be
        // negative.
        EXPECT_GT(mid.offset->x * d.dx + mid.offset->y * d.dy, 0.05f) << d.clip;
        // The cross product is the drift across that direction. For HelpTop it reduces to the x
        // offset, which must be 0.
        EXPECT_NEAR(mid.offset->x * d.dy - mid.offset->y * d.dx, 0, 1e-5) << d.clip << " moves sideways";
    }
}
