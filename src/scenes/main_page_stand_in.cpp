// A plain main page until the real one comes: the level to play next and a play
// button, so that winning, leaving and the next level form a loop; and the back
// key, which asks whether to leave the game.

#include "online/initial_upload.h"
#include "online/online_windows.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/award.h"
#include "progress/player_keys.h"
#include "scenes/main_page_windows.h"
#include "scenes/match3_scene.h"
#include "presentation/persian_digits.h"

namespace tav {

namespace {

// Shows "FinalLevel" whenever the page is shown.
class FinalLevelLabel : public Component {
public:
    void OnEnable() override {
        if (auto* label = GetComponent<Text>()) label->SetText(PersianNumber(GetInt(runtime().store(), keys::FinalLevel)));
    }
};

// The back key opens the exit window, or closes it when it is open.
class BackKeyToExitWindow : public Component {
public:
    Ref<GameObject> exitWindow;

    void Update() override {
        if (runtime().input().backPressedThisFrame && exitWindow) exitWindow->SetActive(!exitWindow->activeSelf());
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

// The balances of the top bar, shown whenever the page is shown.
class BalanceLabel : public Component {
public:
    IntKey key;
    void OnEnable() override {
        if (auto* label = GetComponent<Text>()) label->SetText(PersianNumber(GetInt(runtime().store(), key)));
    }
};

void MakeButton(GameObject& o, Vec2 at, const char* sprite, Vec2 size, std::function<void()> onClick) {
    o.transform.position = {at.x, at.y, 0};
    auto& image = o.AddComponent<Image>();
    image.sprite = Sprite{sprite};
    image.size = size;
    o.AddComponent<Button>().AddListener(std::move(onClick));
}

// A balance on the top bar: its label, the number, and a plus that opens the store
// on the panel of that currency.
Text& Balance(GameObject& bar, const char* name, float x, const char* icon, IntKey key, std::function<void()> plus) {
    GameObject& o = bar.CreateChild(name);
    o.transform.position = {x, 0, 0};
    auto& plate = o.AddComponent<Image>();
    plate.sprite = Sprite{"ui/coin_label"};
    plate.size = {330, 110};
    GameObject& picture = o.CreateChild("Icon");
    picture.transform.position = {125, 0, 0};
    auto& iconImage = picture.AddComponent<Image>();
    iconImage.sprite = Sprite{icon};
    iconImage.size = {100, 100};
    GameObject& number = o.CreateChild("Number");
    number.transform.position = {-20, 0, 0};
    auto& text = number.AddComponent<Text>();
    text.fontSize = 46;
    text.size = {200, 80};
    text.bold = true;
    number.AddComponent<BalanceLabel>().key = key;
    MakeButton(o.CreateChild("Plus"), {-175, 0}, "ui/plus_button", {90, 90}, std::move(plus));
    return text;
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

    // The top bar with the balances and the ways into the store, the lucky spin's
    // button (from level 16), and their windows over the page.
    // Created before the windows, so that these are drawn under them.
    GameObject& generals = canvas.CreateChild("Generals");
    GameObject& bar = generals.CreateChild("Top Bar");
    bar.transform.position = {0, 850, 0};
    GameObject& spinButton = generals.CreateChild("Lucky Spin Button");
    GameObject& storeButton = generals.CreateChild("Store Button");

    const SpinStoreContent content = SpinStoreContentFromAssets();
    LuckySpin& spin = BuildLuckySpinWindow(canvas, content);
    class Store& store = BuildStoreWindow(canvas, content);
    Ref<class Store> storeRef(store);
    auto open = [storeRef](const char* panel) {
        return [storeRef, panel] {
            if (storeRef) OpenStore(*storeRef, panel);
        };
    };
    Text& coins = Balance(bar, "Coins", 300, "ui/coin", keys::Coins, open("Coins Complete"));
    Text& paper = Balance(bar, "Paper Money", -160, "ui/paper_money", keys::PaperMoney, open("Paper Money Complete"));
    MakeButton(storeButton, {0, -470}, "ui/button_blue", {420, 150}, open("General"));
    auto& storeLabel = storeButton.CreateChild("Label").AddComponent<Text>();
    storeLabel.text = "فروشگاه";
    storeLabel.fontSize = 60;
    storeLabel.size = {340, 120};
    storeLabel.bold = true;
    Ref<GameObject> spinWindow(spin.gameObject());
    MakeButton(spinButton, {-380, -700}, "ui/spin_icon", {190, 190}, [spinWindow] {
        if (spinWindow) spinWindow->SetActive(true);
    });
    spinButton.SetActive(GetInt(rt.store(), keys::FinalLevel) > 15);

    // The award window of the wheel's prizes refreshes the top bar's coins.
    if (GameObject* award = canvas.Find("Spin Award"))
        if (auto* a = award->GetComponent<Award>()) a->coins = coins;

    store.Generals = generals;
    store.coinsOnGeneralUI = coins;
    store.paperMoneyOnGeneralUI = paper;
    spin.showAd = nullptr;  // no video on this build yet

    // The player's summary goes to the game server on every visit; the leaderboard,
    // the version check and the rating window. Addresses open with the desktop's
    // opener once the platform has one; until then the address is only noted.
    canvas.AddComponent<InitialUpload>();
    BuildOnlineWindows(canvas, [](const std::string& url) { LogInfo("Would open " + url); }, &generals);
}

}  // namespace tav
