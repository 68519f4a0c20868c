// The lucky-spin window of the main page.

#include <cctype>
#include <cmath>

#include "platform/presentation.h"
#include "platform/runtime.h"
#include "presentation/persian_digits.h"
#include "presentation/ui_kit.h"
#include "scenes/main_page_windows.h"

using tav::AnimationClip;
using tav::Animator;
using tav::AudioSource;
using tav::Button;
using tav::Color;
using tav::Component;
using tav::GameObject;
using tav::Image;
using tav::Ref;
using tav::SkeletonAnimation;
using tav::Sprite;
using tav::Text;
using tav::Vec2;
using tav::Vec3;

namespace {

constexpr Color kWhite{};  // the words' colour on the window's pictures
constexpr float kDegToRad = 3.14159265358979f / 180.f;
constexpr float kWheelY = 60;  // centre of the wheel in the window

// A point at `radius` from the centre, `degrees` clockwise from the top.
Vec3 Around(float radius, float degrees, float y0 = 0) {
    return {radius * std::sin(degrees * kDegToRad), y0 + radius * std::cos(degrees * kDegToRad), 0};
}

// The companion beside the wheel: a 2-D figure of parts (body, pointing arm, head
// with its eyes and mouth) whose animator plays what its skeleton player is told,
// "Lose_Sad" and "Pointing To Side"; the page's pose player moves the parts by the
// clips of the same names.
class FigureFollowsSkeleton : public Component {
public:
    std::string shown;
    void Update() override {
        auto* skeleton = GetComponent<SkeletonAnimation>();
        auto* animator = GetComponent<Animator>();
        if (!skeleton || !animator) return;
        const std::string& pose = skeleton->current(0);
        if (pose == shown) return;
        shown = pose;
        if (animator->HasState(pose)) animator->Play(pose);
    }
};

// The figure is drawn 1.3 times its art's size; each part's picture has its pivot
// (the neck, the shoulder) in its middle.
GameObject& BuildCompanion(GameObject& window) {
    constexpr float k = 1.3f;
    GameObject& figure = window.CreateChild("Character");
    figure.transform.position = {-380, -560, 0};
    ui::AddPicture(figure, "Body", "ui/spin_character_body", {0, -65 * k}, {200 * k, 170 * k});
    ui::AddPicture(figure, "Arm", "ui/spin_character_arm", {34 * k, -10 * k}, {120 * k, 120 * k});
    GameObject& head = ui::AddPicture(figure, "Head", "ui/spin_character_head", {0, 0}, {244 * k, 244 * k});
    const std::pair<const char*, bool> features[] = {
        {"Eyes", true}, {"Eyes Shut", false}, {"Smile", true}, {"Frown", false}, {"Tear", false}};
    for (const auto& [name, shownAtRest] : features) {
        std::string sprite = std::string("ui/spin_character_") + name;
        for (char& c : sprite) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        GameObject& part = ui::AddPicture(head, name, sprite, {0, 0}, {244 * k, 244 * k});
        part.GetComponent<Image>()->color.a = shownAtRest ? 1.f : 0.f;
    }
    auto& skeleton = figure.AddComponent<SkeletonAnimation>();
    skeleton.animations = {{"Lose_Sad", 1.2f}, {"Pointing To Side", 1.6f}};
    auto& animator = figure.AddComponent<Animator>();
    animator.AddState(AnimationClip{"Lose_Sad", 1.2f, false});
    animator.AddState(AnimationClip{"Pointing To Side", 1.6f, true});
    figure.AddComponent<FigureFollowsSkeleton>();
    return figure;
}

// A balance label that follows its key: whatever credits or spends it (a prize, a
// paid spin), the label shows the store's value.
class BalanceFollower : public Component {
public:
    std::string key;
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Refresh() {
        auto* label = GetComponent<Text>();
        const std::string text = PersianNumber(runtime().store().GetInt(key, 0));
        if (label && label->text != text) label->SetText(text);
    }
};

}  // namespace

std::string PrizeCountText(const LuckySpin::RewardDetail& prize) {
    return prize.type == 0 ? std::string() : PersianNumber(prize.count);
}

LuckySpin& BuildLuckySpinWindow(GameObject& canvas, const SpinStoreContent& content) {
    GameObject& window = canvas.CreateChild("Lucky Spin");
    auto& dim = window.AddComponent<Image>();
    dim.sprite = Sprite{"ui/black_page"};
    dim.size = {1080, 1920};
    dim.color = Color{1, 1, 1, 0.97f};

    // Caption box, hidden while the wheel turns.
    GameObject& caption = ui::AddPicture(window, "Caption", "ui/level_label", {0, 700}, {820, 170});
    Text& captionText = ui::AddText(caption, "", 50, {700, 120}, Color::FromHex("#5a3210"));

    GameObject& coins = ui::AddPicture(window, "Coins", "ui/coin_label", {-300, 860}, {300, 110});
    Text& coinsText = ui::AddText(coins.CreateChild("Number"), PersianNumber(0), 46, {200, 80}, kWhite);
    coinsText.gameObject().transform.position = {-20, 0, 0};
    coinsText.gameObject().AddComponent<BalanceFollower>().key = "Coins";

    ui::AddPicture(window, "Frame", "ui/spin_frame", {0, kWheelY}, {900, 900});
    GameObject& wheel = ui::AddPicture(window, "Wheel", "ui/spin_wheel_free", {0, kWheelY}, {800, 800});
    for (int s = 0; s < LuckySpin::kSegments; ++s) {
        const float middle = LuckySpin::kSegmentDegrees * (s + 0.5f);
        GameObject& count = wheel.CreateChild("Count " + std::to_string(s));
        count.transform.position = Around(300, middle);
        count.transform.rotation = -middle;
        ui::AddText(count, "", 54, {160, 80}, Color::FromHex("#3a1a06"));
    }

    LuckySpin& spin = window.AddComponent<LuckySpin>();
    for (int i = 0; i < 16; ++i) {
        GameObject& lamp = ui::AddPicture(window, "Lamp " + std::to_string(i), "ui/spin_lamp", {}, {70, 70});
        lamp.transform.position = Around(418, 22.5f * i, kWheelY);
        lamp.SetActive(i == 0);
        spin.lights.push_back(lamp);
    }
    GameObject& pointer = ui::AddPicture(window, "Pointer", "ui/spin_pointer", {0, kWheelY + 440}, {105, 140});

    GameObject& button = ui::AddPicture(window, "Spin Button", "ui/spin_button_free", {0, -530}, {250, 250});
    button.AddComponent<Button>();
    button.AddComponent<AudioSource>().clip = {"button click"};

    // The next free spin, shown while the wheel offers the video and paid spins.
    GameObject& accessory = window.CreateChild("Accessory");
    accessory.transform.position = {0, -740, 0};
    ui::AddText(accessory.CreateChild("Text"), "چرخش رایگان بعدی", 40, {700, 70}, kWhite).gameObject().transform.position = {0, 40, 0};
    GameObject& timerObject = accessory.CreateChild("Timer");
    GameObject& timerBackground = timerObject.CreateChild("Timer Background");
    timerBackground.transform.position = {0, -30, 0};
    Text& timerText = ui::AddText(timerBackground, "", 46, {400, 70}, Color::FromHex("#ffe27a"));
    auto& timer = timerObject.AddComponent<CountDownTimer>();
    timer.name = content.spin.timerName;
    timer.duration = content.spin.duration;
    timer.clearStoredEndTime = false;  // the cool-down must outlive the window
    timer.disableButtonToEndTimer = false;
    timer.timerText = timerText;
    timerBackground.SetActive(false);

    GameObject& character = BuildCompanion(window);

    GameObject& close = ui::AddPicture(window, "Close", "ui/close_button", {440, 860}, {120, 120});
    auto& closeButton = close.AddComponent<Button>();

    auto sound = [&](const char* name) -> AudioSource& {
        auto& s = window.CreateChild(std::string("Sound ") + name).AddComponent<AudioSource>();
        s.clip = {name};
        return s;
    };

    spin.levelDetails = content.spin.tiers;
    spin.buttonSprite = {content.spin.tiers.empty() ? Sprite{} : content.spin.tiers[0].buttonSprite,
                         content.spin.spinningButton};
    spin.perviousAngle = content.spin.perviousAngle;
    spin.wheel = wheel;
    spin.pointer = pointer;
    spin.timer = timer;
    spin.quatoBox = captionText;
    spin.Button = *button.GetComponent<Image>();
    spin.coins = coinsText;
    spin.tickSound = sound("wheel tick");
    spin.accelerationSound = sound("acceleration");
    spin.decelerationSound = sound("deceleration");
    spin.accessoryMessage = accessory;
    spin.sfxManager = sound("effects");
    spin.notEnoguhCoins = {"not enough coins"};
    spin.PanelOut = {"panel out"};
    spin.character = *character.GetComponent<SkeletonAnimation>();

    Ref<LuckySpin> spinRef(spin);
    button.GetComponent<Button>()->AddListener([spinRef] {
        if (spinRef) spinRef->DoButton();
    });
    closeButton.AddListener([spinRef] {
        if (spinRef) spinRef->CloseAfterSpining();
    });
    // The counts written on the wheel follow the tier's prizes.
    class SegmentCounts : public Component {
    public:
        Ref<LuckySpin> spin;
        Ref<GameObject> wheel;
        int shownTier = -1;
        void Update() override {
            if (!spin || !wheel) return;
            const int tier = runtime().store().GetInt("LevelOfAward", 0);
            if (tier == shownTier || tier < 0 || static_cast<size_t>(tier) >= spin->levelDetails.size()) return;
            shownTier = tier;
            const auto& prizes = spin->levelDetails[static_cast<size_t>(tier)].rewards;
            for (size_t s = 0; s < prizes.size(); ++s)
                if (GameObject* count = wheel->Find("Count " + std::to_string(s)))
                    if (auto* text = count->GetComponent<Text>()) text->SetText(PrizeCountText(prizes[s]));
        }
    };
    auto& counts = window.AddComponent<SegmentCounts>();
    counts.spin = spin;
    counts.wheel = wheel;

    coinsText.text = PersianNumber(canvas.runtime().store().GetInt("Coins", 0));
    window.SetActive(false);
    // Its prizes come in the award window, over it.
    BuildSpinAwardWindow(canvas, spin, SpinAwardWiring{});
    return spin;
}
