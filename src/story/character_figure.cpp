#include "story/character_figure.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/runtime.h"
#include "presentation/skeletal_figure.h"
#include "story/dialogue.h"

using tav::Animator;
using tav::GameObject;
using tav::SkeletonAnimation;
using tav::SpriteRenderer;
using tav::Vec2;
using tav::Vec3;

namespace {

// Depths (farther drawn first at one drawing order): a figure goes a whole step over
// or under the furniture of its order, characters by where they stand (the nearer
// drawn later), and a figure's parts by their own order.
constexpr float kTieDepth = 0.5f, kStandDepth = 0.01f, kPartDepth = 0.0001f;
// How fast talking comes and goes over the figure (layer weight per second).
constexpr float kTalkingBlendPerSecond = 4;

}  // namespace

int CharacterFigure::OrderAt(float y, int base, const std::vector<std::pair<float, float>>& floors) {
    for (const auto& [from, to] : floors) {
        if (y < from - 0.05f || y > to + 0.05f || to <= from) continue;
        // Where on its floor: 0 at the front edge, 1 at the back.
        const float within = std::clamp((y - from) / (to - from), 0.0f, 1.0f);
        const int lane = int(std::lround((1 - within) * 7));  // 0 at the back .. 7 at the front
        return base + 1 + lane;
    }
    return base + 4;
}

DrawPlace CharacterFigure::PlaceAmong(Vec2 feet, float halfWidth, float height, int base,
                                      const std::vector<DepthObject>& furniture) {
    int behind = INT_MIN, front = INT_MAX;
    for (const DepthObject& f : furniture) {
        if (f.right <= feet.x - halfWidth || f.left >= feet.x + halfWidth) continue;
        if (f.top <= feet.y || f.bottom >= feet.y + height) continue;  // below its feet or over its head
        if (!f.object || !f.object->activeInHierarchy()) continue;
        if (f.bottom >= feet.y)
            behind = std::max(behind, f.order);
        else
            front = std::min(front, f.order);
    }
    if (front != INT_MAX && (behind == INT_MIN || behind >= front)) return {front, +1};
    if (behind != INT_MIN) return {behind, -1};
    return {base, -1};
}

void CharacterFigure::Flatten() {
    flattened_ = true;
    std::vector<SpriteRenderer*> sprites;
    gameObject().GetComponentsInChildren(sprites);
    if (sprites.empty()) return;
    int lowest = INT_MAX;
    for (auto* s : sprites) lowest = std::min(lowest, s->sortingOrder);
    for (auto* s : sprites) {
        s->gameObject().transform.position.z = -kPartDepth * float(s->sortingOrder - lowest);
        sprites_.emplace_back(*s);
    }
}

void CharacterFigure::BlendTalking(const Animator& anim, SkeletonAnimation& skeleton, GameObject& figure) {
    auto* pose = figure.GetComponent<SkeletalFigure>();
    const char* talking = DialogueManager::kTalkingLayerName;
    if (!pose || skeleton.Duration(talking) <= 0) return;
    const float wanted = std::clamp(anim.GetLayerWeight(DialogueManager::kTalkingLayer), 0.0f, 1.0f);
    if (wanted > 0 && skeleton.current(1) != talking) skeleton.SetAnimation(1, talking, true);
    // The hand comes up and goes down over a moment instead of jumping.
    const float step = kTalkingBlendPerSecond * float(runtime().time().deltaTime);
    float& weight = pose->layerWeight;
    weight = wanted > weight ? std::min(wanted, weight + step) : std::max(wanted, weight - step);
    if (weight <= 0 && !skeleton.current(1).empty()) skeleton.ClearTrack(1);
}

void CharacterFigure::LateUpdate() {
    Animator* anim = GetComponent<Animator>();
    GameObject* figure = gameObject().Find(kFigureChild);
    if (figure) {
        // Facing left mirrors the whole figure, its parts' places with it.
        const bool left = std::cos(gameObject().transform.yaw * 3.14159265f / 180) < 0;
        figure->transform.scale.x = left ? -std::abs(figure->transform.scale.x) : std::abs(figure->transform.scale.x);
    }
    SkeletonAnimation* skeleton = figure ? figure->GetComponent<SkeletonAnimation>() : GetComponent<SkeletonAnimation>();
    if (skeleton && anim) {
        const std::string& clip = anim->currentState();
        if (clip != shown_ && skeleton->Duration(clip) > 0) {
            const auto it = anim->states.find(clip);
            skeleton->SetAnimation(0, clip, it != anim->states.end() && it->second.loop);
            shown_ = clip;
        }
        if (figure) BlendTalking(*anim, *skeleton, *figure);
    }
    if (!flattened_) Flatten();
    const Vec3 at = gameObject().position();
    const DrawPlace place = furniture && !furniture->empty()
                                ? PlaceAmong(at.xy(), halfWidth, height, baseOrder, *furniture)
                                : DrawPlace{OrderAt(at.y, baseOrder, floors), -1};
    if (figure) figure->transform.position.z = kTieDepth * float(place.tie) + kStandDepth * at.y;
    if (place == place_ && flattenedOrderSet_) return;
    flattenedOrderSet_ = true;
    place_ = place;
    for (auto& s : sprites_)
        if (s) s->sortingOrder = place.order;
}
