#include "story/character_figure.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/runtime.h"
#include "story/dialogue.h"

namespace tav {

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
        // Standing while it speaks, it talks with its hands.
        const bool talking = anim->GetLayerWeight(DialogueManager::kTalkingLayer) > 0;
        std::string clip = anim->currentState();
        if (talking && clip == "Idle" && skeleton->Duration(DialogueManager::kTalkingLayerName) > 0)
            clip = DialogueManager::kTalkingLayerName;
        if (clip != shown_ && skeleton->Duration(clip) > 0) {
            const auto it = anim->states.find(clip);
            const bool loop = clip == DialogueManager::kTalkingLayerName || (it != anim->states.end() && it->second.loop);
            skeleton->SetAnimation(0, clip, loop);
            shown_ = clip;
        }
    }
    const int order = OrderAt(gameObject().position().y, baseOrder, floors);
    if (order == order_) return;
    const int shift = order - order_;
    order_ = order;
    std::vector<SpriteRenderer*> sprites;
    gameObject().GetComponentsInChildren(sprites);
    for (auto* s : sprites) s->sortingOrder += shift;
}

}  // namespace tav
