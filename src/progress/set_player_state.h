#pragma once
// A developer tool placed in a scene: when enabled it seeds chosen store keys,
// so a tester can start with a given level, balance or booster stock.

#include <cstdint>
#include <string>

#include "platform/scene.h"
#include "progress/player_keys.h"

class SetPlayerState : public tav::Component {
public:
    struct Setting {
        bool apply = false;
        int32_t value = 0;
    };

    Setting level{false, 1};
    Setting coins{false, 1000};
    Setting lives{false, 5};
    Setting stars{false, 10};
    Setting preGameBooster1{false, 3};
    Setting preGameBooster2{false, 5};
    Setting preGameBooster3{false, 7};
    Setting inGameBooster1{false, 3};
    Setting inGameBooster2{false, 4};
    // Seeds both the kettle bell and the fan: there is no separate kettle-bell setting.
    Setting inGameBooster4{false, 6};
    Setting inGameBooster5{false, 7};
    Setting Papermoney{false, 1000};
    Setting PlayedTimes{false, 0};

    // Writes the value when the setting is switched on; otherwise nothing.
    void ApplySetting(const std::string& key, const Setting& setting);

    void OnEnable() override;
};
