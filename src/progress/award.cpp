/*
 * Credits a prize to the player's store and shows it in the reward window. PresentAwardToPlayer
 * opens the window, picks the sprite, adds to the balance through the key from KeyOf and then
 * writes the texts. Closing the window while the lucky spin is showing raises the wheel's tier.
 */
#include "progress/award.h"

#include <algorithm>
#include <optional>

#include "platform/runtime.h"
#include "presentation/persian_digits.h"
#include "progress/player_keys.h"

using tav::PlayerStore;

namespace {

// The store key a prize is credited to.
std::optional<NamedIntKey> KeyOf(Award::AwardType type) {
    using T = Award::AwardType;
    // Empty is the listed type without a key; PresentAwardToPlayer turns it away before it
    // dereferences the result.
    switch (type) {
        case T::Coin: return NamedIntKey{std::string(keys::Coins.name), keys::Coins.absent};
        case T::Star: return NamedIntKey{std::string(keys::Stars.name), keys::Stars.absent};
        case T::RocketAndBomb: return keys::PreGameBooster(1);
        case T::Rainbow: return keys::PreGameBooster(2);
        case T::MultiplePaperplain: return keys::PreGameBooster(3);
        case T::Hammer: return keys::InGameBoosterCount(1);
        case T::Broom: return keys::InGameBoosterCount(2);
        case T::KettleBell: return keys::InGameBoosterCount(3);
        case T::Fan: return keys::InGameBoosterCount(4);
        case T::Glove: return keys::InGameBoosterCount(5);
        case T::Empty: break;
    }
    return std::nullopt;
}

}  // namespace

void Award::OnEnable() {
    if (message) message->SetText("");
    if (giftBox) giftBox->Play(kOpenGiftBox);
}

void Award::OnDisable() {
    // Closing the window after a lucky-spin prize raises the wheel's prize tier,
    // up to the top tier 2.
    if (luckySpin && luckySpin->activeInHierarchy()) {
        PlayerStore& store = runtime().store();
        // A stored 0 becomes 1, and a stored 2 stays at min(3, 2) = 2.
        const int tier = std::min(GetInt(store, keys::LevelOfAward) + 1, 2);
        if (setLevelOfAward)
            setLevelOfAward(tier);
        else
            SetInt(store, keys::LevelOfAward, tier);
    }
}

void Award::PresentAwardToPlayer(int type, int count) {
    // Opening comes before the message is written, because OnEnable clears it.
    if (!gameObject().activeSelf()) {
        if (openWindow)
            openWindow(gameObject());
        else
            gameObject().SetActive(true);
    }
    if (type < static_cast<int>(AwardType::Coin) || type > static_cast<int>(AwardType::Glove)) return;
    const auto kind = static_cast<AwardType>(type);
    // The sprites start at Coin, so type 1 takes index 0 and type 10 index 9. If the list is too
    // short, the old picture stays.
    const size_t sprite = static_cast<size_t>(type - 1);
    if (gift && sprite < giftSprites.size()) gift->sprite = giftSprites[sprite];

    PlayerStore& store = runtime().store();
    const int balance = AddInt(store, *KeyOf(kind), count);
    if (kind == AwardType::Coin && coins) coins->SetText(PersianNumber(balance));
    if (kind == AwardType::Star && stars) stars->SetText(PersianNumber(balance));
    if (message) message->SetText("×" + PersianNumber(count));
}
