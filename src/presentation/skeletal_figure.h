#pragma once
// Figures made of jointed pictures: a door with its leaf on hinges, a fountain's
// jets, a character's arms and head. A figure is a tree of bones; each bone is an
// object at its joint (so turning it swings everything hung on it) with its picture
// on a child "Picture" placed from the joint. Its animations are key-framed clips in
// the format of assets/data/animations.json, whose tracks name bones: offset [x, y]
// moves a bone's joint from where it rests, rotation turns it about the joint, scale
// and alpha act on it and its picture.
//
// The figures are content (assets/data/figures.json):
//
//   {"figures": {"Door": {
//       "bones": [{"name": "Frame", "sprite": "house/door_frame", "size": [1.2, 2.2]},
//                 {"name": "Leaf", "parent": "Frame", "sprite": "house/door_leaf",
//                  "size": [1, 2], "joint": [-0.5, 0], "pivot": [0.5, 0], "order": 1}],
//       "animations": {"Opened": {"length": 0.8, "tracks": [
//           {"path": "Leaf", "keys": [{"time": 0, "scale": [1, 1]}, {"time": 0.8, "scale": [0.2, 1]}]}]}}}}}
//
// `joint` is where a bone hangs in its parent bone (the figure's own origin for a
// root bone), `pivot` where its picture's centre is from the joint, `rotation` its
// resting turn, `order` its drawing order above the figure's base order.
//
// `SkeletalFigure` sits beside a `SkeletonAnimation` on the figure's object: that
// player says which animation plays on track 0, since when and whether it repeats
// (its durations are the clips' lengths), and the figure poses its bones for that
// moment every frame. An animation that does not repeat holds its last pose. An
// animation on track 1 plays over it as a layer (talking over walking): the bones its
// clip names follow it by `layerWeight`, the others keep track 0's pose.

#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/problems.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "presentation/animation_clips.h"

struct FigureBone {
    std::string name;    // unique in the figure; the bone object's name
    std::string parent;  // "" for a bone on the figure's own object
    tav::Sprite sprite;       // none: a joint without a picture
    tav::Vec2 size{1, 1};     // the picture's size: world units, or reference pixels in the interface
    tav::Vec2 joint;          // where it hangs, from its parent's joint
    tav::Vec2 pivot;          // its picture's centre, from its own joint
    float rotation = 0;  // resting turn, degrees counter-clockwise
    int order = 0;       // drawing order above the figure's base order
};

struct FigureDefinition {
    std::string name;
    std::vector<FigureBone> bones;  // parents before their children
    AnimationLibrary animations;
    // Every animation's duration by name (what a SkeletonAnimation is given).
    std::map<std::string, float> Durations() const;
};

class FigureLibrary {
public:
    // Reads the content file; a figure with a problem is reported and left out,
    // the others are kept.
    static tav::Result<FigureLibrary> FromJson(const std::string& text);
    // The shipped figures (data/figures.json), read once; problems are logged.
    static const FigureLibrary& Shipped();

    const FigureDefinition* Find(const std::string& name) const;
    const std::vector<FigureDefinition>& figures() const { return figures_; }

private:
    std::vector<FigureDefinition> figures_;
};

class SkeletalFigure : public tav::Component {
public:
    // The figure shown; set by BuildFigure.
    const FigureDefinition* figure = nullptr;
    tav::Ref<tav::SkeletonAnimation> player;
    // How much track 1's animation shows over track 0's, 0..1 (0: not at all).
    float layerWeight = 0;

    void LateUpdate() override;
    // Puts the bones into `animation`'s pose at `time` seconds (rest for an unknown
    // animation or an empty name), and the bones that `layer` names `weight` of the
    // way on to its pose at `layerTime`.
    void Pose(const std::string& animation, float time, const std::string& layer = {}, float layerTime = 0,
              float weight = 0);
    tav::GameObject* Bone(const std::string& name) const;

private:
    friend SkeletalFigure& BuildFigure(tav::GameObject&, const FigureDefinition&, int, bool);
    struct BoneState {
        tav::Ref<tav::GameObject> bone, picture;
        tav::Transform rest;
        float alpha = 1;
    };
    std::vector<BoneState> bones_;
    std::string shownAnimation_, shownLayer_;
    float shownTime_ = -1, shownLayerTime_ = -1, shownWeight_ = 0;
    // The time into a track's clip: wrapped when it repeats, else held at its end.
    float ClipTime(int track, const std::string& animation) const;
};

// Builds the figure's bones under `object`, adds the SkeletonAnimation (with the
// figure's durations) and the SkeletalFigure, and returns the latter. Pictures are
// sprites in the world, or interface images when `interfaceLayer` is set;
// `sortingOrder` is the base drawing order of its sprites.
SkeletalFigure& BuildFigure(tav::GameObject& object, const FigureDefinition& figure, int sortingOrder = 0,
                            bool interfaceLayer = false);
