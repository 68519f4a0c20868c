// A plain main page until the real one comes: the level to play next and a play
// button, so that winning, leaving and the next level form a loop.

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

    GameObject& play = canvas.CreateChild("Play");
    play.transform.position = {0, -200, 0};
    auto& image = play.AddComponent<Image>();
    image.sprite = Sprite{"ui/button_green"};
    image.size = {420, 160};
    Runtime* runtime = &rt;
    play.AddComponent<Button>().AddListener([runtime] { runtime->LoadScene("Match3"); });
}

}  // namespace tav
