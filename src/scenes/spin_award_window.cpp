// The award window of the lucky spin's prizes on the main page.

#include "platform/presentation.h"
#include "platform/runtime.h"
#include "presentation/ui_kit.h"
#include "progress/award.h"
#include "scenes/main_page_windows.h"

using tav::Button;
using tav::Color;
using tav::GameObject;
using tav::Image;
using tav::Ref;
using tav::Sprite;
using tav::Text;
using tav::Vec2;

// Builds the window hidden and links it with the spin in both directions: the spin passes a prize
// in through presentAward, and the award reports a tier back through setLevelOfAward. Each hook
// tests its handle first. Assigning presentAward replaces a hook set on the spin before.
Award& BuildSpinAwardWindow(GameObject& parent, LuckySpin& spin, const SpinAwardWiring& wiring) {
    GameObject& window = parent.CreateChild("Spin Award");
    window.SetActive(false);
    auto& dim = window.AddComponent<Image>();
    dim.sprite = Sprite{"ui/black_page"};
    dim.size = {1080, 1920};
    dim.color = Color{1, 1, 1, 0.8f};
    // The booster window's plate: ribbon (y 40..150), picture disc, plate, button (860 x 900).
    auto& plate = ui::Child(window, "Panel", {0, 0}).AddComponent<Image>();
    plate.sprite = Sprite{"ui/booster_window"};
    plate.size = {860, 900};
    // The ribbon's middle is (40 + 150) / 2 = 95 below the plate's top edge, and that edge is 900
    // / 2 = 450 above the centre, so the title's y is 450 - 95 = 355.
    ui::AddText(ui::Child(window, "Title", {0, 355}), "جایزه‌ی شما", 60, {600, 100}, Color{1, 1, 1, 1});
    GameObject& gift = ui::Child(window, "Gift", {0, 120});
    auto& giftImage = gift.AddComponent<Image>();
    giftImage.size = {230, 230};
    Text& message = ui::AddText(ui::Child(window, "Message", {0, -120}), "", 72, {440, 100}, Color::FromHex("#5a3210"));
    GameObject& confirm = ui::Child(window, "Confirm", {0, -275});
    auto& confirmImage = confirm.AddComponent<Image>();
    confirmImage.sprite = Sprite{"ui/button_green"};
    confirmImage.size = {420, 150};
    ui::AddText(confirm.CreateChild("Label"), "دریافت", 60, {340, 120}, Color{1, 1, 1, 1});

    auto& award = window.AddComponent<Award>();
    award.coins = wiring.coins;
    award.stars = wiring.stars;
    award.message = message;
    award.gift = giftImage;
    award.luckySpin = spin.gameObject();
    // The list carries no keys, so a sprite's position is all that identifies it; entries must not
    // be reordered without checking how Award picks from the list.
    for (const char* sprite : {"ui/coin", "ui/star", "ui/booster_rocket_and_bomb", "ui/booster_rainbow",
                               "ui/booster_multiple_paperplain", "ui/booster_hammer", "ui/booster_broom",
                               "ui/booster_kettle_bell", "ui/booster_fan", "ui/booster_glove"})
        award.giftSprites.push_back(Sprite{sprite});
    // An unset callback is not copied, so Award then keeps the openWindow it already has.
    if (wiring.open) award.openWindow = wiring.open;
    Ref<LuckySpin> spinRef(spin);
    award.setLevelOfAward = [spinRef](int tier) {
        if (spinRef) spinRef->SetLevelOfAward(tier);
    };
    Ref<GameObject> windowRef(window);
    auto close = wiring.close;
    // Confirm only closes the window and grants nothing itself. Without a close callback the
    // window is simply switched off.
    confirm.AddComponent<Button>().AddListener([windowRef, close] {
        if (!windowRef) return;
        if (close)
            close(*windowRef);
        else
            windowRef->SetActive(false);
    });
    Ref<Award> awardRef(award);
    spin.presentAward = [awardRef](int type, int count) {
        if (awardRef) awardRef->PresentAwardToPlayer(type, count);
    };
    return award;
}
