/*
 * Overwrites the chosen store keys each time the component is enabled, while settings left off
 * keep their keys untouched. Values replace what is stored and are not added to it, so progress on
 * a chosen key is lost at the next enabling.
 */
#include "progress/set_player_state.h"

#include "platform/runtime.h"

void SetPlayerState::ApplySetting(const std::string& key, const Setting& setting) {
    if (setting.apply) runtime().store().SetInt(key, setting.value);
}

void SetPlayerState::OnEnable() {
    // Taking a string_view lets one lambda serve fixed and built keys; a built name is a temporary
    // that lives until the call ends.
    auto apply = [this](std::string_view key, const Setting& s) { ApplySetting(std::string(key), s); };
    apply(keys::PaperMoney.name, Papermoney);
    apply(keys::FinalLevel.name, level);
    apply(keys::Coins.name, coins);
    apply(keys::currentLives.name, lives);
    apply(keys::Stars.name, stars);
    apply(keys::PreGameBooster(1).name, preGameBooster1);
    apply(keys::PreGameBooster(2).name, preGameBooster2);
    apply(keys::PreGameBooster(3).name, preGameBooster3);
    apply(keys::InGameBoosterCount(1).name, inGameBooster1);
    apply(keys::InGameBoosterCount(2).name, inGameBooster2);
    apply(keys::InGameBoosterCount(3).name, inGameBooster4);
    apply(keys::InGameBoosterCount(4).name, inGameBooster4);
    apply(keys::InGameBoosterCount(5).name, inGameBooster5);
    apply(keys::PlayedTimes.name, PlayedTimes);
}
