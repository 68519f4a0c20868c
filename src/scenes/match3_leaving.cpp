#include "scenes/match3_leaving.h"

#include "platform/presentation.h"
#include "platform/services.h"
#include "progress/settings.h"

namespace tav {

namespace {

constexpr Vec2 kBarAboveButton{0, 290};  // the opened bar stands on the settings button
constexpr Vec2 kExitInBar{0, 130};       // the exit button at the top of the bar
constexpr Vec2 kExitButtonSize{110, 110};
constexpr Vec2 kCloseInExitWindow{390, 440};  // the exit window's top right corner
constexpr Vec2 kCloseSize{100, 100};

GameObject& ButtonChild(GameObject& parent, const char* name, Vec2 at, Vec2 size, const char* sprite) {
    GameObject& o = parent.CreateChild(name);
    o.transform.position = {at.x, at.y, 0};
    auto& image = o.AddComponent<Image>();
    image.sprite = Sprite{sprite};
    image.size = size;
    o.AddComponent<Button>();
    return o;
}

}  // namespace

void AddLevelLeavingButtons(GameObject& canvas, Settings& settings) {
    GameObject* closed = canvas.Find("Quick Buttons/Settings Bar Closed");
    GameObject* opened = canvas.Find("Quick Buttons/Settings Bar Opened");
    GameObject* exitWindow = canvas.Find("Exit Window");
    if (!closed || !opened || !exitWindow) {
        LogWarning("The level scene has no settings bar or exit window; the player cannot leave the level.");
        return;
    }
    Ref<GameObject> bar(opened);
    Ref<Settings> settingsRef(settings);

    opened->transform.position = {kBarAboveButton.x, kBarAboveButton.y, 0};
    auto& toggle = closed->GetComponent<Button>() ? *closed->GetComponent<Button>() : closed->AddComponent<Button>();
    toggle.AddListener([bar] {
        if (bar) bar->SetActive(!bar->activeSelf());
    });

    ButtonChild(*opened, "Exit", kExitInBar, kExitButtonSize, "ui/button_red")
        .GetComponent<Button>()
        ->AddListener([bar, settingsRef] {
            if (bar) bar->SetActive(false);
            if (settingsRef) settingsRef->Exit();
        });

    ButtonChild(*exitWindow, "Close", kCloseInExitWindow, kCloseSize, "ui/button_red")
        .GetComponent<Button>()
        ->AddListener([settingsRef] {
            if (settingsRef) settingsRef->Continue();
        });
}

}  // namespace tav
