// The level-start window's tutorials: an EventManager on the window whose children,
// named by level, are its events, built from the "startWindow" list of
// data/tutorials.json and switched on each time the window shows their level.

#include "scenes/intro_window_tutorials.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "level/intro_to_match3_window.h"
#include "platform/presentation.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/animation_clips.h"
#include "presentation/ui_layout.h"
#include "tutorials/event_manager.h"
#include "tutorials/window_tutorials.h"

using tav::AnimationClip;
using tav::Animator;
using tav::GameObject;
using tav::Image;
using tav::LogWarning;
using tav::ReadTextAsset;
using tav::Ref;

namespace {

using nlohmann::json;

// Above the booster button: the arrow's tip on the button's top edge.
constexpr float kArrowAbove = 150;

// The arrow over booster `number` of the window (data/ui/tutorial_arrow.json), pointing
// down at it; off until shown.
Ref<GameObject> BoosterArrow(IntroToMatch3Window& window, GameObject& event, int number) {
    const Ref<GameObject> button = number == 1 ? window.booster1 : number == 2 ? window.booster2 : window.booster3;
    GameObject* parent = button ? button->parent() : nullptr;
    GameObject& holder = parent ? *parent : event;
    GameObject* built = ui::BuildScreen(holder, "tutorial_arrow").Find("Arrow");
    GameObject& arrow = built ? *built : holder.CreateChild("Arrow");
    arrow.name = "Tutorial Arrow";
    arrow.SetActive(false);
    if (button) arrow.transform.position = {button->transform.position.x, button->transform.position.y + kArrowAbove, 0};
    if (arrow.children().empty()) return arrow;
    GameObject& picture = *arrow.children().front();
    if (auto* image = picture.GetComponent<Image>()) image->size = {120, 120};  // the window's buttons are small
    auto& animator = picture.AddComponent<Animator>();
    const KeyframeClip* clip = AnimationLibrary::Shipped().Find("DownToTop");
    animator.AddState(AnimationClip{"DownToTop", clip ? clip->length : 0.4f, clip && clip->loop});
    animator.defaultState = "DownToTop";
    return arrow;
}

}  // namespace

void BuildIntroWindowTutorials(IntroToMatch3Window& window) {
    GameObject& managerObject = window.gameObject().CreateChild("Tutorials");
    auto& manager = managerObject.AddComponent<EventManager>();
    window.eventManager = manager;

    const std::string name = "data/tutorials.json";
    const auto text = ReadTextAsset(name);
    if (!text) return;
    const json content = json::parse(*text, nullptr, false);
    const json events = content.is_object() ? content.value("startWindow", json::array()) : json();
    if (!events.is_array()) {
        LogWarning("{}: startWindow is not a list; the level-start window has no tutorials", name);
        return;
    }
    for (const json& entry : events) {
        if (!entry.is_object() || !entry.value("level", json()).is_number_integer()) continue;
        const int level = entry["level"].get<int>();
        if (level != 15) {
            LogWarning("{}: level {} has no level-start window tutorial", name, level);
            continue;
        }
        GameObject& event = managerObject.CreateChild(std::to_string(level));
        event.SetActive(false);
        auto& tutorial = event.AddComponent<EventForLevel0015>();
        const json number = entry.value("boosterNumber", json(1));
        tutorial.boosterNumber = number.is_number_integer() ? std::clamp(number.get<int>(), 1, 3) : 1;
        tutorial.intoWindow = window;
        tutorial.arrow = BoosterArrow(window, event, tutorial.boosterNumber);
    }
}
