// The key-frame player poses the objects that animators' clips name, puts them
// back when the clip is over, replays a clip entered again and holds the pose of
// a stopped animator.

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "presentation/keyframe_player.h"

using namespace tav;

namespace {

// "Pop": the child "Sprite" grows from 1 to 2 and back over 1 s, and moves right;
// "Fade": the object itself fades from 1 to 0 over 1 s and is switched off at the end.
constexpr const char* kClips = R"({"clips": {
    "Pop": {"length": 1, "tracks": [{"path": "Sprite", "keys": [
        {"time": 0, "scale": 1, "offset": [0, 0]}, {"time": 0.5, "scale": 2, "offset": [1, 0]},
        {"time": 1, "scale": 1, "offset": [0, 0]}]}]},
    "Spin": {"length": 1, "loop": true, "tracks": [{"path": "Sprite", "keys": [
        {"time": 0, "rotation": 0}, {"time": 1, "rotation": 360}]}]},
    "Fade": {"length": 1, "tracks": [{"path": "Sprite", "hideAtEnd": true, "keys": [
        {"time": 0, "alpha": 1}, {"time": 1, "alpha": 0}]}]}
}})";

struct Fixture {
    HeadlessRuntime rt;
    AnimationLibrary library;
    Animator* animator = nullptr;
    GameObject* sprite = nullptr;

    Fixture() {
        auto read = AnimationLibrary::FromJson(kClips);
        EXPECT_TRUE(read.problems().empty()) << read.Describe();
        library = std::move(*read);
        GameObject& player = rt.CreateObject("Keyframes");
        player.AddComponent<KeyframePlayer>().library = &library;
        GameObject& piece = rt.CreateObject("Piece");
        sprite = &piece.CreateChild("Sprite");
        sprite->transform.position = {0.25f, 0.5f, 0};
        sprite->transform.scale = {0.5f, 0.5f};
        sprite->AddComponent<SpriteRenderer>().color = Color{1, 0, 0, 0.8f};
        animator = &piece.AddComponent<Animator>();
        for (const char* s : {"Pop", "Spin", "Fade"}) animator->AddState(AnimationClip{s, 1, std::string(s) == "Spin"});
        animator->AddState(AnimationClip{"Idle", 0, true});
        animator->defaultState = "Idle";
        rt.Step();
    }
    // Runs frames until `seconds` of the current state have played.
    void PlayFor(double seconds) { rt.RunFor(seconds); }
    float Alpha() const { return sprite->GetComponent<SpriteRenderer>()->color.a; }
};

}  // namespace

TEST(KeyframePlayer, PosesTheNamedChildRelativeToItsRest) {
    Fixture f;
    f.animator->Play("Pop");
    f.PlayFor(0.5);
    // Rest: at (0.25, 0.5), scale 0.5; the clip doubles it and moves it one unit right.
    EXPECT_NEAR(f.sprite->transform.scale.x, 1.0f, 0.05f);
    EXPECT_NEAR(f.sprite->transform.position.x, 1.25f, 0.05f);
    EXPECT_FLOAT_EQ(f.sprite->transform.position.y, 0.5f);
}

TEST(KeyframePlayer, PutsTheObjectBackWhenTheNextStateLeavesItAlone) {
    Fixture f;
    f.animator->Play("Pop");
    f.PlayFor(0.3);
    f.animator->Play("Idle");  // no clip in the library
    f.rt.Step();
    EXPECT_EQ(f.sprite->transform.position, (Vec3{0.25f, 0.5f, 0}));
    EXPECT_EQ(f.sprite->transform.scale, (Vec2{0.5f, 0.5f}));
}

TEST(KeyframePlayer, ANewClipKeepsWhatItPosesAndRestoresTheRest) {
    Fixture f;
    f.animator->Play("Pop");
    f.PlayFor(0.5);
    f.animator->Play("Spin");
    f.PlayFor(0.25);
    EXPECT_EQ(f.sprite->transform.scale, (Vec2{0.5f, 0.5f})) << "Spin does not scale: back to rest";
    EXPECT_NEAR(f.sprite->transform.rotation, 90, 8);
}

TEST(KeyframePlayer, ALoopingClipStartsAgain) {
    Fixture f;
    f.animator->Play("Spin");
    f.PlayFor(1.25);
    EXPECT_NEAR(f.sprite->transform.rotation, 90, 8);
}

TEST(KeyframePlayer, EnteringTheSameStateAgainReplaysIt) {
    // The move counter's warning plays on every move from five down.
    Fixture f;
    f.animator->Play("Pop");
    f.PlayFor(1.5);
    EXPECT_NEAR(f.sprite->transform.scale.x, 0.5f, 1e-4) << "over and at rest";
    f.animator->Play("Pop");
    f.PlayFor(0.5);
    EXPECT_NEAR(f.sprite->transform.scale.x, 1.0f, 0.05f);
}

TEST(KeyframePlayer, AStoppedAnimatorHoldsItsPose) {
    Fixture f;
    f.animator->Play("Spin");
    f.PlayFor(0.25);
    const float held = f.sprite->transform.rotation;
    f.animator->SetEnabled(false);
    f.PlayFor(0.5);
    EXPECT_FLOAT_EQ(f.sprite->transform.rotation, held);
}

TEST(KeyframePlayer, FadesAndSwitchesOffAtTheEnd) {
    Fixture f;
    f.animator->Play("Fade");
    f.PlayFor(0.5);
    EXPECT_NEAR(f.Alpha(), 0.5f, 0.05f);
    EXPECT_EQ(f.sprite->GetComponent<SpriteRenderer>()->color.r, 1) << "only the opacity changes";
    EXPECT_TRUE(f.sprite->activeSelf());
    f.PlayFor(0.6);
    EXPECT_FALSE(f.sprite->activeSelf());
    // Shown again and back at rest: its own opacity returns.
    f.sprite->SetActive(true);
    f.animator->Play("Idle");
    f.rt.Step();
    EXPECT_FLOAT_EQ(f.Alpha(), 0.8f);
}

TEST(KeyframePlayer, ForgetsAnimatorsThatAreGone) {
    Fixture f;
    EXPECT_EQ(f.rt.FindComponent<KeyframePlayer>()->boundAnimators(), 1u);
    f.rt.Destroy(f.animator->gameObject());
    f.rt.RunFor(3);
    EXPECT_EQ(f.rt.FindComponent<KeyframePlayer>()->boundAnimators(), 0u);
}
