#pragma once
// The button that asks for the rewarded-coins video: while its count-down runs it
// tells the player to wait; otherwise it asks the ad coordinator for video 0.

#include <functional>

#include "platform/ref.h"
#include "platform/scene.h"

class MessageManager;

class SimpleAdv : public tav::Component {
public:
    tav::Ref<MessageManager> message;
    // The count-down timer on this button's object: running while it is enabled.
    tav::Ref<tav::Component> countDownTimer;
    // The ad coordinator's request for a rewarded video of a type. Until the ads
    // come there is no video: the player is told there is no connection.
    std::function<void(int type)> advManager;

    void CheckTimer();
};
