/*
 * Applies button presses at once to the player store or the runtime's clock. The balance handlers
 * share Change, which adds a step to one stored integer and shows the sum that AddInt returns.
 */
#include "progress/test_panel.h"

#include <cmath>

#include "platform/runtime.h"
#include "presentation/persian_digits.h"
#include "progress/player_keys.h"

using tav::Component;
using tav::Ref;
using tav::Text;

namespace {
void Change(Component& c, const IntKey& key, int delta, const Ref<Text>& label) {
    const int value = AddInt(c.runtime().store(), key, delta);
    if (label) label->SetText(PersianNumber(value));
}
}  // namespace

void TestPanel::IncreaseStar() { Change(*this, keys::Stars, 1, starsInUI); }
void TestPanel::DecreaseStar() { Change(*this, keys::Stars, -1, starsInUI); }
void TestPanel::IncreasePapermoney() { Change(*this, keys::PaperMoney, 100, paperMoneyOnStoreUI); }
void TestPanel::DecreasePapermoney() { Change(*this, keys::PaperMoney, -100, paperMoneyOnStoreUI); }
void TestPanel::IncreaseCoin() { Change(*this, keys::Coins, 1000, CoinsOnStoreUI); }
void TestPanel::DecreaseCoin() { Change(*this, keys::Coins, -1000, CoinsOnStoreUI); }

void TestPanel::IncreaseSpeed() {
    float& scale = runtime().time().timeScale;
    // Rounding down first brings a fractional speed back to whole steps: 0.5 becomes 1, and 1.5
    // becomes 2.
    scale = std::floor(scale) + 1;
}

void TestPanel::DecreaseCutsceneNumber() { AddInt(runtime().store(), keys::NextCutsceneNumber, 1); }
