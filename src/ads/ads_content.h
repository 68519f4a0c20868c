#pragma once
// What the rewarded videos take from content (assets/data/ads.json): the keys of the
// two networks, which of them are used, the free-coins button's cool-down, and how
// the desktop build's local network behaves.
//
// The application keys and zone ids are the operator's: each may be replaced from
// the environment (TAVORIN_ADIVERY_APP_KEY, TAVORIN_ADIVERY_PLACEMENTS,
// TAVORIN_TAPSELL_APP_KEY, TAVORIN_TAPSELL_ZONES; ids separated by commas), and no
// problem report or log line quotes them.

#include <string>
#include <vector>

#include "ads/adv_manager.h"
#include "platform/local_ad_network.h"

struct AdsContent {
    bool adivery = true, tapsell = true;
    std::vector<AgencyKey> keys;  // entry 0 Adivery's, entry 1 Tapsell's
    std::string freeCoinsTimerName = "FreeCoinsAdv";
    float freeCoinsCooldown = 3600;  // seconds
    tav::LocalAdSettings local;
};

// Read once per call; a bad field is reported and its default kept.
AdsContent LoadAdsContent();

// Sets a scene's AdvManager up from content: the keys and the enabled networks.
void ConfigureAdvManager(AdvManager& adv, const AdsContent& content);
