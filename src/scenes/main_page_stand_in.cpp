// A plain main page until the real one comes: the level to play next and a play
// button, so that winning, leaving and the next level form a loop; and the back
// key, which asks whether to leave the game.

#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/runtime.h"
#include "progress/player_keys.h"
#include "scenes/match3_scene.h"

namespace tav {

namespace {

// Shows "FinalLevel" whenever the page is shown.
class FinalLevelLabel : public Component {
public:
    void OnEnable() override {
        if (auto* label = GetComponent<Text>()) label->SetText(std::to_string(GetInt(runtime().store(), keys::FinalLevel)));
    }
};

// The back key opens the exit window, or closes it when it is open.
class BackKeyToExitWindow : public Component {
public:
    Ref<GameObject> exitWindow;

    void Update() override {
        if (Input().backPressedThisFrame && exitWindow) exitWindow->SetActive(!exitWindow->activeSelf());
    }
};

GameObject& LabelledButton(GameObject& parent, const char* name, Vec2 at, const char* sprite, const char* label,
                           std::function<void()> onClick) {
    GameObject& o = parent.CreateChild(name);
    o.transform.position = {at.x, at.y, 0};
    auto& image = o.AddComponent<Image>();
    image.sprite = Sprite{sprite};
    image.size = {420, 160};
    o.AddComponent<Button>().AddListener(std::move(onClick));
    auto& text = o.CreateChild("Label").AddComponent<Text>();
    text.text = label;
    text.fontSize = 64;
    text.size = {340, 120};
    text.bold = true;
    return o;
}

}  // namespace

void BuildMainPageStandIn(Runtime& rt) {
    rt.CreateObject("Main Camera").AddComponent<Camera>();
    GameObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();

    GameObject& level = canvas.CreateChild("FinalLevel");
    level.transform.position = {0, 200, 0};
    auto& label = level.AddComponent<Text>();
    label.fontSize = 120;
    label.size = {600, 200};
    level.AddComponent<FinalLevelLabel>();

    Runtime* runtime = &rt;
    LabelledButton(canvas, "Play", {0, -200}, "ui/button_green", "بازی", [runtime] { runtime->LoadScene("Match3"); });

    // The exit window: leave the game, or stay.
    GameObject& exitWindow = canvas.CreateChild("Exit Window");
    auto& dim = exitWindow.AddComponent<Image>();
    dim.size = {1080, 1920};
    dim.color = Color{0, 0, 0, 0.7f};
    auto& question = exitWindow.CreateChild("Text").AddComponent<Text>();
    question.gameObject().transform.position = {0, 480, 0};
    question.text = "از بازی خارج می‌شوید؟";
    question.fontSize = 64;
    question.size = {900, 160};
    LabelledButton(exitWindow, "Quit", {0, 0}, "ui/button_red", "خروج", [runtime] { runtime->Quit(); });
    Ref<GameObject> windowRef(exitWindow);
    LabelledButton(exitWindow, "Stay", {0, -220}, "ui/button_green", "ماندن", [windowRef] {
        if (windowRef) windowRef->SetActive(false);
    });
    exitWindow.SetActive(false);
    canvas.AddComponent<BackKeyToExitWindow>().exitWindow = exitWindow;
}

}  // namespace tav
