#pragma once
// Animation clips as data (assets/data/animations.json): each clip has a name,
// a length, whether it loops, and tracks. A track names an object by its path
// below the object that plays the clip ("" for that object itself, "Sprite",
// "Out Of Move/Out Of Coin") and lists key frames of any of four properties:
//
//   offset    [x, y] added to the object's resting position (its parent's units:
//             world units for the board, reference pixels for the interface)
//   scale     [x, y] (or one number) multiplying its resting scale
//   rotation  degrees added to its resting rotation (counter-clockwise)
//   alpha     the opacity of its sprite, image or label, 0 to 1
//
// Between two key frames of a property the value moves linearly, or eased by
// the later key frame's "ease" ("in", "out", "inOut"); before the first and after
// the last key frame of a property it holds. A property no key frame names is
// left as it is. A track with "hideAtEnd" deactivates its object once a clip
// that does not loop has played to its end.

#include <optional>
#include <string>
#include <vector>

#include "platform/problems.h"
#include "platform/scene.h"

enum class Ease { Linear, In, Out, InOut };

template <class V>
struct Key {
    float time = 0;
    V value{};
    Ease ease = Ease::Linear;  // how the value arrives at this key
};

struct ClipTrack {
    std::string path;
    std::vector<Key<tav::Vec2>> offset, scale;
    std::vector<Key<float>> rotation, alpha;
    bool hideAtEnd = false;
};

// What a track says about its object at one moment; unset parts are left alone.
struct Pose {
    std::optional<tav::Vec2> offset, scale;
    std::optional<float> rotation, alpha;
};

struct KeyframeClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<ClipTrack> tracks;

    // The moment of the clip that `stateTime` seconds of play show: wrapped for a
    // loop, held at the end otherwise.
    float LocalTime(float stateTime) const;
};

Pose Sample(const ClipTrack& track, float time);

class AnimationLibrary {
public:
    // Parses the content file. Every problem is added to `problems` with the
    // clip and key frame it concerns; what can be read is kept.
    // The clips that can be read; each problem (named "animations.json") comes with
    // the library as a warning, and the clip it is in is left out.
    static tav::Result<AnimationLibrary> FromJson(const std::string& text);
    // The shipped clips (data/animations.json), read once; problems are logged.
    static const AnimationLibrary& Shipped();

    const KeyframeClip* Find(const std::string& name) const;
    // A clip's length, or `fallback` when there is no such clip.
    float LengthOf(const std::string& name, float fallback) const;
    const std::vector<KeyframeClip>& clips() const { return clips_; }

private:
    std::vector<KeyframeClip> clips_;  // sorted by name
};
