#pragma once
// How a story character looks: the animator's state (idle, walking, running, with
// the suitcase, putting it down) played as the skeletal animation of the same name
// on track 0, talking on track 1 while the animator's "Talking" layer has weight,
// and the drawing order of its pictures by where it stands on its floor, so that
// it passes behind the furniture at the back and in front of that at the front.

#include <utility>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

namespace tav {

class CharacterFigure : public Component {
public:
    // The child that carries the figure of jointed parts.
    static constexpr const char* kFigureChild = "Figure";
    int character = 0;  // characterType
    int baseOrder = 0;  // drawing order of the house's furniture band
    // The floors' extents in y (from, to): the back of a floor draws behind its front.
    std::vector<std::pair<float, float>> floors;

    // The drawing order for feet at height y: base + 1 at the back of its floor ..
    // base + 8 at the front (base + 4 off every floor).
    static int OrderAt(float y, int base, const std::vector<std::pair<float, float>>& floors);
    int order() const { return order_; }

    void LateUpdate() override;

private:
    std::string shown_;
    int order_ = 0;
};

}  // namespace tav
