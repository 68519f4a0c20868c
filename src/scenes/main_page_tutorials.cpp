// The main page's tutorial events: a feature that comes with a level (the gift, the
// free coins' video, the lucky spin) is pointed at the first time the page opens at
// that level. Each event is a child of the page's EventManager ("Canvas/Tutorials")
// named by its level, laid out by data/ui/main_page_event.json, with its button and
// words from data/tutorials.json's "mainPage" list.

#include "scenes/main_page_tutorials.h"

#include <nlohmann/json.hpp>
#include <string>

#include "platform/presentation.h"
#include "platform/services.h"
#include "presentation/animation_clips.h"
#include "presentation/ui_kit.h"
#include "presentation/ui_layout.h"
#include "tutorials/main_page_events.h"
#include "tutorials/tutorial_visuals.h"

using tav::AnimationClip;
using tav::Animator;
using tav::Button;
using tav::GameObject;
using tav::LogWarning;
using tav::ReadTextAsset;
using tav::Ref;
using tav::Vec3;

namespace {

using nlohmann::json;

// The box sits this far under its button's centre, or over it where it would leave the
// screen (reference pixels; the screen is 1920 high, the box 300).
constexpr float kBoxDistance = 270, kLowestBox = -960 + 170;

void AddClips(GameObject* o, std::initializer_list<const char*> states) {
    if (!o) return;
    auto& animator = o->AddComponent<Animator>();
    for (const char* state : states) {
        const KeyframeClip* clip = AnimationLibrary::Shipped().Find(state);
        animator.AddState(AnimationClip{state, clip ? clip->length : 0.4f, clip && clip->loop});
    }
}

void BuildEvent(GameObject& event, GameObject& button, const std::string& words, const std::string& gesture) {
    const ui::Screen look = ui::BuildScreen(event, "main_page_event");
    auto& script = event.AddComponent<EventForMainPage>();
    script.button = button;
    script.cursorAnimation = gesture;

    if (GameObject* page = look.Find("Black Page")) {
        auto& dim = page->AddComponent<TutorialInterfaceDimPage>();
        dim.target = button;
        AddClips(look.Find("Black Page/Bands"), {"FadeIn"});
        script.blackPage = page;
    }
    if (GameObject* box = look.Find("Dialoug Box")) {
        look.SetText("Dialoug Box/Text", words);
        const Vec3 at = button.position();
        const float below = at.y - kBoxDistance;
        box->transform.position = {0, below >= kLowestBox ? below : at.y + kBoxDistance, 0};
        AddClips(box, {"Close"});
        script.DialougBox1 = box;
    }
    if (GameObject* cursor = look.Find("Cursor")) {
        cursor->AddComponent<TutorialInterfaceAnchor>().target = button;
        AddClips(look.Find("Cursor/Hand"), {"DoubleClick", "DownToTop", "RightToLeft"});
        script.cursor = cursor;
    }
    // The feature's own press takes the event away; the hand over the button is pressed
    // as the button itself.
    if (auto* press = button.GetComponent<Button>()) {
        Ref<EventForMainPage> self(script);
        press->AddListener([self] {
            if (self) self->ButtonPressed();
        });
        if (GameObject* hand = look.Find("Cursor/Hand"))
            ui::ButtonOn(*hand).AddListener([target = Ref<Button>(*press)] {
                if (target) target->Click();
            });
    }
}

}  // namespace

void BuildMainPageTutorials(GameObject& tutorials, const ui::Screen& page) {
    const std::string name = "data/tutorials.json";
    const auto text = ReadTextAsset(name);
    if (!text) return;
    const json content = json::parse(*text, nullptr, false);
    const json events = content.is_object() ? content.value("mainPage", json::array()) : json();
    if (!events.is_array()) {
        LogWarning("{}: mainPage is not a list; the main page has no tutorials", name);
        return;
    }
    for (const json& entry : events) {
        if (!entry.is_object() || !entry.value("level", json()).is_number_integer()) {
            LogWarning("{}: a mainPage event without a level number", name);
            continue;
        }
        const int level = entry["level"].get<int>();
        const json path = entry.value("button", json());
        GameObject* button = path.is_string() ? page.Find(path.get<std::string>()) : nullptr;
        if (!button) {
            LogWarning("{}: the main page has no button {} for level {}'s event", name, path.dump(), level);
            continue;
        }
        GameObject& event = tutorials.CreateChild(std::to_string(level));
        event.SetActive(false);
        const json words = entry.value("box", json());
        const json gesture = entry.value("gesture", json("DoubleClick"));
        BuildEvent(event, *button, words.is_string() ? words.get<std::string>() : std::string(),
                   gesture.is_string() ? gesture.get<std::string>() : std::string("DoubleClick"));
    }
}
