#pragma once
// The lucky-spin window and the store window of the main page, built from their
// content (data/main_page.json) onto the page's canvas. Both are built hidden;
// opening one is showing it.

#include <functional>
#include <string>

#include "platform/ref.h"
#include "platform/scene.h"
#include "progress/lucky_spin.h"
#include "progress/spin_store_content.h"
#include "progress/store.h"

class Award;

// The wheel in its frame with lamps and pointer, the spin button, the caption, the
// coin balance, the next free spin's count-down and a close button; and after it,
// its award window ("Spin Award", see BuildSpinAwardWindow), shown and hidden plainly
// until the page sets the award's openWindow.
LuckySpin& BuildLuckySpinWindow(tav::GameObject& canvas, const SpinStoreContent& content);

// The store: the balances, the general panel with every pack and the two panels of
// coin packs and paper-money packs, each pack a card whose button chooses it.
Store& BuildStoreWindow(tav::GameObject& canvas, const SpinStoreContent& content);

// Shows the store on one of its panels: "General", "Coins Complete" or "Paper Money Complete".
void OpenStore(class Store& store, const std::string& panel);

// How the spin's award window meets the page: the balances it refreshes and how
// windows open and close there (shown and hidden when not given).
struct SpinAwardWiring {
    tav::Ref<tav::Text> coins, stars;
    std::function<void(tav::GameObject&)> open, close;
};
// The award window of the lucky spin's prizes ("Spin Award", hidden): the prize's
// picture, "×" and its count, a confirm button that closes it, which raises the
// wheel's tier. Becomes the spin's presentAward.
Award& BuildSpinAwardWindow(tav::GameObject& parent, LuckySpin& spin, const SpinAwardWiring& wiring);

// The count written on a wheel segment ("۵۰"); empty for nothing.
std::string PrizeCountText(const LuckySpin::RewardDetail& prize);
// What a pack card lists: "۱۰۰۰ سکه", "۳۰۰ اسکناس", "+ ۲ چکش"..., one line each.
std::string PackAmountsText(const Store::Products& pack);
