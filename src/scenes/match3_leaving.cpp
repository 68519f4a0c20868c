#include "scenes/match3_leaving.h"

#include "platform/presentation.h"
#include "platform/services.h"
#include "progress/settings.h"

namespace tav {

namespace {

constexpr Vec2 kCloseInExitWindow{380, 310};  // on the exit window's top right corner
constexpr Vec2 kCloseSize{100, 100};
constexpr int kCurtainOrder = 1000;  // over the level's interface and all its windows

Button& ButtonOn(GameObject& o) {
    if (auto* button = o.GetComponent<Button>()) return *button;
    return o.AddComponent<Button>();
}

}  // namespace

void AddLevelLeavingButtons(GameObject& canvas, Settings& settings) {
    GameObject* settingsButton = canvas.Find("Quick Buttons/Settings Bar Closed");
    GameObject* exitWindow = canvas.Find("Exit Window");
    if (!settingsButton || !exitWindow) {
        LogWarning("The level scene has no settings button or exit window; the player cannot leave the level.");
        return;
    }
    Ref<Settings> settingsRef(settings);
    ButtonOn(*settingsButton).AddListener([settingsRef] {
        if (settingsRef) settingsRef->Exit();
    });

    GameObject& close = exitWindow->CreateChild("Close");
    close.transform.position = {kCloseInExitWindow.x, kCloseInExitWindow.y, 0};
    auto& image = close.AddComponent<Image>();
    image.sprite = Sprite{"ui/close_button"};
    image.size = kCloseSize;
    ButtonOn(close).AddListener([settingsRef] {
        if (settingsRef) settingsRef->Continue();
    });
    // Once the player leaves, the window's buttons go (as the win window's does),
    // so the press is seen to have taken while the return waits.
    if (GameObject* leave = exitWindow->Find("Leave")) {
        Ref<GameObject> leaveRef(leave), closeRef(close);
        ButtonOn(*leave).AddListener([leaveRef, closeRef] {
            if (leaveRef) leaveRef->SetActive(false);
            if (closeRef) closeRef->SetActive(false);
        });
    }

    // The curtain: its clip ("Close Curtain") brings it up over the level.
    if (settings.Curtain) {
        GameObject& curtain = settings.Curtain->gameObject();
        curtain.AddComponent<Canvas>().sortingOrder = kCurtainOrder;
        auto& cloth = curtain.AddComponent<Image>();
        cloth.sprite = Sprite{"ui/black_page"};
        cloth.size = {1080, 1920};
    }
}

}  // namespace tav
