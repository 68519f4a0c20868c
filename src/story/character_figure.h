#pragma once
// How a story character looks: the animator's state (idle, walking, running, with
// the suitcase, putting it down) played as the skeletal animation of the same name
// on track 0, and talking on track 1 as a layer over it (its head and hand talk
// while its legs walk on) by the weight of the animator's "Talking" layer, eased in
// and out;
// and where it is drawn among the house's furniture: in front of what stands behind
// its feet and behind what stands in front of them, so that it passes behind the
// sofa and in front of it.

#include <memory>
#include <utility>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

// A piece of furniture a character passes in front of or behind: what its pictures
// cover (world units; its foot is `bottom`) and its drawing order. Counted only
// while its object is active.
struct DepthObject {
    tav::Ref<tav::GameObject> object;
    float left = 0, right = 0, bottom = 0, top = 0;
    int order = 0;
};

// Where a figure is drawn: its drawing order, and whether it goes over (-1) or
// under (+1) the furniture of that same order.
struct DrawPlace {
    int order = 0;
    int tie = -1;
    bool operator==(const DrawPlace&) const = default;
};

class CharacterFigure : public tav::Component {
public:
    // The child that carries the figure of jointed parts.
    static constexpr const char* kFigureChild = "Figure";
    int character = 0;  // characterType
    int baseOrder = 0;  // drawing order of the house's furniture band
    // The floors' extents in y (from, to): with no furniture to go by, the back of a
    // floor draws behind its front.
    std::vector<std::pair<float, float>> floors;
    // The house's furniture, shared by the characters.
    std::shared_ptr<const std::vector<DepthObject>> furniture;
    // What the figure covers about its feet, for what it overlaps.
    float halfWidth = 0.3f, height = 2.1f;

    // The drawing order for feet at height y: base + 1 at the back of its floor ..
    // base + 8 at the front (base + 4 off every floor).
    static int OrderAt(float y, int base, const std::vector<std::pair<float, float>>& floors);
    // Where a figure with its feet at `feet` is drawn among `furniture`: over every
    // piece it overlaps whose foot is behind its feet (higher up the picture), under
    // every piece whose foot is in front; at `base` when it overlaps none.
    static DrawPlace PlaceAmong(tav::Vec2 feet, float halfWidth, float height, int base,
                                const std::vector<DepthObject>& furniture);
    int order() const { return place_.order; }
    DrawPlace place() const { return place_; }

    void LateUpdate() override;

private:
    // Puts every picture of the figure at one drawing order, the parts' own orders
    // kept as their depth within it.
    void Flatten();
    void BlendTalking(const tav::Animator& anim, tav::SkeletonAnimation& skeleton, tav::GameObject& figure);
    std::string shown_;
    DrawPlace place_;
    bool flattened_ = false, flattenedOrderSet_ = false;
    std::vector<tav::Ref<tav::SpriteRenderer>> sprites_;
};
