#pragma once
// The lucky-spin window and the store window of the main page, built from their
// content (data/main_page.json) onto the page's canvas. Both are built hidden;
// opening one is showing it.

#include <functional>
#include <string>

#include "platform/scene.h"
#include "progress/lucky_spin.h"
#include "progress/spin_store_content.h"
#include "progress/store.h"

namespace tav {

// The wheel in its frame with lamps and pointer, the spin button, the caption, the
// coin balance, the next free spin's count-down and a close button.
LuckySpin& BuildLuckySpinWindow(GameObject& canvas, const SpinStoreContent& content);

// The store: the balances, the general panel with every pack and the two panels of
// coin packs and paper-money packs, each pack a card whose button chooses it.
class Store& BuildStoreWindow(GameObject& canvas, const SpinStoreContent& content);

// Shows the store on one of its panels: "General", "Coins Complete" or "Paper Money Complete".
void OpenStore(class Store& store, const std::string& panel);

// The count written on a wheel segment ("۵۰"); empty for nothing.
std::string PrizeCountText(const LuckySpin::RewardDetail& prize);
// What a pack card lists: "۱۰۰۰ سکه", "۳۰۰ اسکناس", "+ ۲ چکش"..., one line each.
std::string PackAmountsText(const Store::Products& pack);

}  // namespace tav
