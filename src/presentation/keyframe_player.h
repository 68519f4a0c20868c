#pragma once
// Shows what the animators of a scene play. Every frame, after the game's own
// updates, it looks at each animator of the scene, finds the clip of its current
// state in the animation library and puts the objects the clip's tracks name into
// the clip's pose for that moment: offset, scale, rotation and opacity.
//
// An object is posed relative to how it rests: the first time a clip moves it,
// its position, scale, rotation and opacity are kept, and when its animator moves
// on to a state whose clip leaves it alone (or to a state without a clip) it is
// put back. A disabled animator holds its last pose, as a hint does when it stops
// at the end of its cycle. One player serves the whole scene, so pieces, planes
// and windows made from any template move without knowing about it.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "presentation/animation_clips.h"

class KeyframePlayer : public tav::Component {
public:
    // The clips to show; the shipped library unless a test gives its own.
    const AnimationLibrary* library = nullptr;

    void LateUpdate() override;

    // Poses every animator of the scene now (what LateUpdate does).
    void ApplyAll();
    // Poses one animator's objects for its current state.
    void Apply(tav::Animator& animator);

    size_t boundAnimators() const { return bindings_.size(); }

private:
    // How an object posed by a clip rests.
    struct Rest {
        tav::Ref<tav::GameObject> object;
        tav::Vec3 position;
        tav::Vec2 scale;
        float rotation = 0;
        float alpha = 1;
        bool moved = false, scaled = false, turned = false, faded = false;
    };
    struct Binding {
        tav::Ref<tav::Animator> animator;
        std::vector<Rest> rests;
        // What was shown last, so that a clip that has come to rest is not posed again.
        const KeyframeClip* clip = nullptr;
        const AnimationLibrary* library = nullptr;  // where `clip` was found for `state`
        std::string state;
        size_t entries = 0;  // states entered so far
        bool settled = false;
    };

    const AnimationLibrary& Library() const;
    void ApplyWith(tav::Animator& animator, const AnimationLibrary& library);
    Binding& BindingOf(tav::Animator& animator, bool& fresh);
    Rest& RestOf(Binding& b, tav::GameObject& object);
    void PoseTrack(Binding& b, tav::GameObject& root, const ClipTrack& track, float time, bool atEnd);
    void RestoreUnposed(Binding& b, const KeyframeClip* clip, tav::GameObject& root);

    std::unordered_map<const tav::Animator*, Binding> bindings_;  // nodes stay put: animators point at them
    uint64_t lastSweep_ = 0;
    const uint64_t serial_ = NextSerial();  // tells this player from one made later at its address
    static uint64_t NextSerial();
};

// Opacity of an object's sprite, image or label (1 when it has none).
float AlphaOf(const tav::GameObject& o);
void SetAlpha(tav::GameObject& o, float alpha);
