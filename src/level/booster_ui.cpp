// Building the boosters' interface of the level scene.

#include "level/booster_ui.h"

#include <array>
#include <string>

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/presentation.h"
#include "platform/runtime.h"
#include "progress/player_keys.h"
#include "presentation/persian_digits.h"
#include "presentation/ui_kit.h"

namespace {

struct BoosterLook {
    const char* object;  // name of its button
    const char* image;   // its icon
    const char* name;    // its name, as the buy window writes it
    const char* does;    // what it does, in the buy window
    const char* armed;   // what to do with it once armed
};

// In bar order: hammer, broom, kettle bell, fan, glove.
constexpr std::array<BoosterLook, BoosterManager::kBoosterCount> kBoosters = {{
    {"Hammer", "ui/booster_hammer", "چکش", "مهره‌ای را که بزنید با یک ضربه می‌شکند.",
     "روی مهره‌ای بزنید تا بشکند."},
    {"Broom", "ui/booster_broom", "جارو", "ردیف مهره‌ای را که بزنید جارو می‌کند.",
     "روی مهره‌ای بزنید تا ردیفش جارو شود."},
    {"KettleBell", "ui/booster_kettle_bell", "وزنه", "ستون مهره‌ای را که بزنید پاک می‌کند.",
     "روی مهره‌ای بزنید تا ستونش پاک شود."},
    {"Fan", "ui/booster_fan", "پنکه", "همه‌ی مهره‌ها را می‌برد و صفحه را نو می‌چیند.",
     "روی یک مهره بزنید تا صفحه نو شود."},
    {"Glove", "ui/booster_glove", "دستکش", "دو مهره‌ی کنار هم را بی‌قید و شرط جابه‌جا می‌کند.",
     "مهره‌ای را به خانه‌ی کنارش بکشید."},
}};

// Reference pixels: the bar sits under the board (a 9-row board reaches down to
// -540), above the quick buttons; the first booster is on the right, as the
// interface reads right to left. The armed booster shows on a plate under the bar,
// beside the settings button.
constexpr float kBarY = -700, kButtonStep = 190, kButtonSize = 150;
constexpr float kArmedY = -862;
constexpr tav::Vec2 kArmedPlate{800, 150};

// Words written on the window's light plates, and on its red ribbon and badges.
constexpr tav::Color kInk{0.33f, 0.2f, 0.09f, 1};
constexpr tav::Color kOnRibbon{1, 0.965f, 0.9f, 1};

// While the page is up, the level's background is drawn this much darker.
constexpr float kShade = 0.45f;

// Darkens a picture while its object is shown and gives it back its colour after.
class ShadeWhileShown : public tav::Component {
public:
    tav::Ref<tav::SpriteRenderer> background;

    void OnEnable() override {
        tav::SpriteRenderer* b = background.get();
        if (!b || shaded_) return;
        saved_ = b->color;
        b->color = tav::Color{saved_.r * kShade, saved_.g * kShade, saved_.b * kShade, saved_.a};
        shaded_ = true;
    }
    void OnDisable() override {
        if (tav::SpriteRenderer* b = background.get(); b && shaded_) b->color = saved_;
        shaded_ = false;
    }

private:
    tav::Color saved_;
    bool shaded_ = false;
};

// Built with the interface kit's helpers; these labels keep the plain Text look
// (white, regular) and record their first words like every later one.
using ui::AddImage;
using ui::Child;

tav::Text& AddText(tav::GameObject& o, std::string text, float fontSize, tav::Vec2 size) {
    tav::Text& label = ui::AddText(o, "", fontSize, size, tav::Color{}, false);
    label.SetText(std::move(text));
    return label;
}

void OnPress(tav::GameObject& o, std::function<void()> onClick) { ui::ButtonOn(o).AddListener(std::move(onClick)); }

BoosterManager& BuildBar(tav::GameObject& canvas, MyGrid& grid, const Match3Content& content,
                         std::vector<tav::Ref<tav::Text>>& labels) {
    tav::GameObject& barObject = Child(canvas, "Booster Bar", {0, kBarY});
    auto& bar = barObject.AddComponent<BoosterManager>();
    bar.boostersOpeningLevel = content.boostersOpeningLevel;
    tav::Ref<MyGrid> board(grid);
    for (size_t i = 0; i < kBoosters.size(); ++i) {
        const float x = 2 * kButtonStep - kButtonStep * static_cast<float>(i);
        tav::GameObject& button = Child(barObject, kBoosters[i].object, {x, 0});
        // A round plate with the booster's icon on it.
        AddImage(button, "ui/booster_slot", {kButtonSize, kButtonSize});
        AddImage(Child(button, "Icon", {0, 8}), kBoosters[i].image, {kButtonSize * 0.7f, kButtonSize * 0.7f});
        const int type = static_cast<int>(i) + 1;
        OnPress(button, [board, type] {
            if (board) board->UseInGameBooster(type);
        });
        tav::GameObject& badge = Child(button, "Badge", {kButtonSize / 2 - 26, -kButtonSize / 2 + 30});
        AddImage(badge, "ui/badge", {64, 64});
        tav::GameObject& count = Child(badge, "Count", {0, 2});
        tav::Text& label = AddText(count, "+", 38, {60, 56});
        label.color = kOnRibbon;
        label.bold = true;
        labels.emplace_back(label);
        bar.boosters.emplace_back(button);
    }
    return bar;
}

// Says what to do with the armed booster, under the booster bar.
class ArmedBoosterWords : public tav::Component {
public:
    tav::Ref<MyGrid> grid;
    tav::Ref<tav::Text> words;

    void LateUpdate() override {
        const MyGrid* board = grid.get();
        tav::Text* label = words.get();
        if (!board || !label) return;
        const int type = board->InGameBoosterType;
        if (type < 1 || type > static_cast<int>(kBoosters.size()) || type == shown_) return;
        shown_ = type;
        label->SetText(kBoosters[static_cast<size_t>(type - 1)].armed);
    }

private:
    int shown_ = 0;
};

tav::GameObject& BuildBlackPage(tav::GameObject& canvas, MyGrid& grid) {
    // The armed booster is applied to the piece the player taps next, so nothing
    // of the page may lie over the board: an interface picture there would catch
    // the tap. The page darkens the level's background instead, so the board
    // stays bright where the tap is wanted. The booster's image, what to do with it
    // and the cancel button sit on a plate under the booster bar, clear of the top
    // bar's labels.
    tav::GameObject& page = Child(canvas, "Black Page For Boosters", {70, kArmedY});
    tav::GameObject& armed = Child(page, "Booster", {kArmedPlate.x / 2 - 80, 0});
    AddImage(armed, kBoosters[0].image, {120, 120});
    AddImage(page, "ui/tutorial_box", kArmedPlate);
    tav::Text& words = AddText(Child(page, "Words", {-10, 2}), kBoosters[0].armed, 38, {520, 100});
    words.color = kInk;
    words.bold = true;
    tav::GameObject& cancel = Child(page, "Cancel", {-kArmedPlate.x / 2 + 75, 0});
    AddImage(cancel, "ui/close_button", {100, 100});
    tav::Ref<MyGrid> board(grid);
    OnPress(cancel, [board] {
        if (board) board->DeactiveInGameBooster();
    });
    auto& hint = page.AddComponent<ArmedBoosterWords>();
    hint.grid = grid;
    hint.words = words;
    auto& shade = page.AddComponent<ShadeWhileShown>();
    if (grid.LM) shade.background = grid.LM->backgroundObject;
    page.SetActive(false);
    return page;
}

BoosterProperties& BuildBuyWindow(tav::GameObject& canvas, const Match3Content& content,
                                  std::vector<tav::Ref<tav::Text>> counts) {
    tav::GameObject& holder = Child(canvas, "Buy Booster");
    holder.AddComponent<tav::Animator>().AddState(tav::AnimationClip{"CloseBuyBooster", 1.2f, false});
    tav::GameObject& window = Child(holder, "Window");
    // The window's picture (a difficulty theme may give it another, BuyBoosterWindow):
    // the name on its ribbon, the booster on its disc, the price on its plate.
    AddImage(window, "ui/booster_window", {860, 900});
    window.AddComponent<tav::AudioSource>();
    auto& props = window.AddComponent<BoosterProperties>();
    for (const BoosterLook& look : kBoosters) {
        props.boosterIcons.push_back(tav::Sprite{look.image});
        props.boosterTexts.push_back(tav::Sprite{});  // the art draws no words: the name is written
        props.boosterNames.emplace_back(look.name);
        props.boosterDescriptions.emplace_back(look.does);
    }
    props.boosterPrices = content.boosterPrices;
    props.boosterCounts = std::move(counts);
    props.panelOut = tav::AudioClip{"panel-out", 0.4f};

    props.boosterIcon = &AddImage(Child(window, "Icon", {0, 120}), kBoosters[0].image, {210, 210});
    tav::GameObject& name = Child(window, "Name", {0, 355});
    props.boosterText = &AddImage(name, "", {520, 100}, tav::Color{1, 1, 1, 0});
    props.boosterName = &AddText(Child(name, "Text", {0, 4}), kBoosters[0].name, 64, {520, 100});
    props.boosterName->color = kOnRibbon;
    props.boosterName->bold = true;
    // What it does, on one line between the disc and the price plate.
    props.boosterDescription = &AddText(Child(window, "Description", {0, -40}), kBoosters[0].does, 34, {760, 56});
    props.boosterDescription->color = kInk;
    props.boosterPrice = &AddText(Child(window, "Price", {40, -120}), "", 60, {260, 90});
    props.boosterPrice->color = kInk;
    props.boosterPrice->bold = true;
    AddImage(Child(window, "Coin", {-130, -120}), "ui/coin", {80, 80});
    tav::GameObject& buy = Child(window, "Buy", {0, -280});
    AddImage(buy, "ui/button_green", {380, 136});
    tav::Text& buyLabel = AddText(Child(buy, "Label", {0, 6}), "خرید", 60, {300, 100});
    buyLabel.color = kOnRibbon;
    buyLabel.bold = true;
    tav::Ref<BoosterProperties> sale(props);
    OnPress(buy, [sale] {
        if (sale) sale->BuyBooster();
    });
    tav::GameObject& close = Child(window, "Close", {380, 410});
    AddImage(close, "ui/close_button", {100, 100});
    OnPress(close, [sale] {
        if (sale) sale->CloseWindow();
    });
    AddImage(Child(window, "Coins Icon", {-90, -382}), "ui/coin", {60, 60});
    props.coinsNumber = &AddText(Child(window, "Coins", {30, -382}), "", 48, {200, 70});
    props.coinsNumber->color = kInk;

    tav::GameObject& outOfCoin = Child(window, "Out Of Coin", {0, 0});
    // The panel's text plate: x 80..520, y 95..210 of its 760 x 320.
    AddImage(outOfCoin, "ui/out_of_coins_panel", {760, 320});
    AddText(Child(outOfCoin, "Text", {-80, 8}), "سکه‌هایت کافی نیست", 46, {440, 115}).color = kInk;
    props.OutOfCoin = outOfCoin;
    outOfCoin.SetActive(false);

    window.SetActive(false);
    return props;
}

}  // namespace

BoosterInterface BuildBoosterInterface(tav::GameObject& canvas, MyGrid& grid, const Match3Content& content) {
    std::vector<tav::Ref<tav::Text>> labels;
    BoosterManager& bar = BuildBar(canvas, grid, content, labels);
    tav::GameObject& page = BuildBlackPage(canvas, grid);
    BoosterProperties& window = BuildBuyWindow(canvas, content, labels);
    if (window.coinsNumber)
        window.coinsNumber->SetText(PersianNumber(GetInt(canvas.runtime().store(), keys::Coins)));

    auto* animator = canvas.GetComponent<tav::Animator>();
    if (!animator) animator = &canvas.AddComponent<tav::Animator>();
    if (!animator->HasState("BuyBooster")) animator->AddState(tav::AnimationClip{"BuyBooster", 0.5f, false});

    grid.boosterManager = bar;
    grid.BlackPageForBoosters = page;
    grid.BoostersProperties.clear();
    for (const BoosterLook& look : kBoosters) grid.BoostersProperties.push_back(tav::Sprite{look.image});
    grid.buybooster = window.gameObject();
    grid.canvas = *animator;
    return {bar, page, window};
}
