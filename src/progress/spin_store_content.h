#pragma once
// The lucky spin's tiers and the store's packs: content of the main page read from
// the "luckySpin" and "store" groups of assets/data/main_page.json.

#include <string>
#include <vector>

#include "platform/presentation.h"
#include "progress/lucky_spin.h"
#include "progress/store.h"

struct LuckySpinContent {
    std::string timerName = "LuckySpin";
    float duration = 10800;  // seconds of cool-down after a free spin
    float perviousAngle = 0;
    tav::Sprite spinningButton;                         // the button while the wheel turns
    std::vector<LuckySpin::LevelDetail> tiers;     // 0 free, 1 video, 2 paid
};

struct StorePack {
    Store::Products product;
    tav::Sprite picture;
    std::string title;  // Persian, shown on the card
    std::string price;  // the price label, Persian
    std::string panel;  // "coins" or "paperMoney": the direct panel that also shows it
};

struct SpinStoreContent {
    LuckySpinContent spin;
    std::vector<StorePack> packs;
};

// The prize kind of a name ("Empty", "Coin", "Star", "RocketAndBomb", "Rainbow",
// "MultiplePaperplain", "Hammer", "Broom", "KettleBell", "Fan", "Glove"), or -1.
int AwardTypeFromName(const std::string& name);

// Reads the two groups from JSON text. A value of the wrong kind is reported in one
// log line naming the file and the field and skipped (a tier or pack with a fault
// is left out whole); returns false when anything was skipped.
bool ParseSpinStoreContent(const std::string& jsonText, SpinStoreContent& out,
                           const std::string& sourceName = "data/main_page.json");

// The shipped content; defaults (no tiers, no packs) with a log line when the asset
// is missing or broken.
SpinStoreContent SpinStoreContentFromAssets();
