// The buy window of the in-game boosters.

#include "level/booster_properties.h"

#include "platform/runtime.h"
#include "platform/services.h"
#include "progress/player_keys.h"
#include "presentation/persian_digits.h"

namespace {

// Bounds-checked lookup: a pointer into the list, or null for a negative or too large index. The
// pointer holds only while the list is not changed.
template <class T>
const T* Entry(const std::vector<T>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

void BoosterProperties::OnEnable() {
    if (OutOfCoin) OutOfCoin->SetActive(false);
}

int BoosterProperties::Price() const {
    const int* price = Entry(boosterPrices, type);
    return price ? *price : -1;
}

// Only the price is required. A missing icon, name or description entry leaves what that element
// showed before.
bool BoosterProperties::ShowFor(int index) {
    if (!Entry(boosterPrices, index)) {
        tav::LogWarning("BoosterProperties: no price for booster {}; the buy window stays closed", index + 1);
        return false;
    }
    // Must be set before Price() is called below, which reads the entry for this type.
    type = index;
    if (const tav::Sprite* icon = Entry(boosterIcons, index); icon && boosterIcon) boosterIcon->sprite = *icon;
    if (const tav::Sprite* name = Entry(boosterTexts, index); name && boosterText) boosterText->sprite = *name;
    if (const std::string* name = Entry(boosterNames, index); name && boosterName) boosterName->SetText(*name);
    if (const std::string* does = Entry(boosterDescriptions, index); does && boosterDescription)
        boosterDescription->SetText(*does);
    if (boosterPrice) boosterPrice->SetText(PersianNumber(Price()));
    if (coinsNumber) coinsNumber->SetText(PersianNumber(GetInt(runtime().store(), keys::Coins)));
    gameObject().SetActive(true);
    return true;
}

void BoosterProperties::BuyBooster() {
    tav::PlayerStore& store = runtime().store();
    const int coins = GetInt(store, keys::Coins);
    tav::LogInfo("Coins = {}", coins);
    const int price = Price();
    // Price() reports a missing entry as -1. Without this exit a balance of 0 would pass the check
    // below, and subtracting -1 would add a coin.
    if (price < 0) {
        tav::LogWarning("BoosterProperties: no price for booster {}; nothing sold", type + 1);
        return;
    }
    // A balance equal to the price is enough: 100 coins at a price of 100 leave 0.
    if (coins < price) {
        if (OutOfCoin) OutOfCoin->SetActive(true);
    } else {
        const int left = AddInt(store, keys::Coins, -price);
        if (coinsNumber) coinsNumber->SetText(PersianNumber(left));
        // Sets the count instead of adding to it, so the player owns exactly three afterwards,
        // whatever was stored before.
        SetInt(store, keys::InGameBoosterCount(type + 1), kBoostersPerPurchase);
        tav::LogInfo("buy {}", type + 1);
        // The bar reads the store only in OpenBooster, so its label is updated here directly.
        if (const tav::Ref<tav::Text>* label = Entry(boosterCounts, type); label && *label)
            (*label)->SetText(PersianNumber(kBoostersPerPurchase));
        CloseWindow();
    }
    // The panel goes 4 s after the latest press.
    StopSequence(hideOutOfCoin_);
    // The handle is kept so that the next press can cancel this wait: presses at 0 s and 3 s hide
    // the panel at 7 s.
    hideOutOfCoin_ = StartSequence(HideOutOfCoinLater());
}

tav::Sequence BoosterProperties::HideOutOfCoinLater() {
    co_await tav::Wait(kOutOfCoinSeconds);
    if (OutOfCoin) OutOfCoin->SetActive(false);
}

// The closing animation belongs to the parent's animator. The window itself stays active until
// DeactivateLater ends, leaving the animation time to play.
void BoosterProperties::CloseWindow() {
    if (tav::GameObject* parent = gameObject().parent())
        if (auto* animator = parent->GetComponent<tav::Animator>()) animator->Play("CloseBuyBooster");
    if (panelOut) {
        auto* audio = GetComponent<tav::AudioSource>();
        if (!audio) audio = &gameObject().AddComponent<tav::AudioSource>();
        audio->PlayOneShot(panelOut);
    }
    StartSequence(DeactivateLater());
}

tav::Sequence BoosterProperties::DeactivateLater() {
    co_await tav::Wait(kCloseSeconds);
    gameObject().SetActive(false);
}
