#pragma once
// The one-off promotional gift of the main page: offered from level 6 until the
// player has taken it once. Its button shows the message "Nivaro" and takes it.

#include "platform/scene.h"

class Nivaro : public tav::Component {
public:
    static constexpr int kFromLevel = 6;

    // Gone when the gift was taken or the player is below level 6.
    void OnEnable() override;
    // The gift's button: "Nivaro" := 1, so the gift is offered once.
    void SetNivaro();
};
