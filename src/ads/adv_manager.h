#pragma once
// The rewarded-video coordinator. This build has no ad network, so every request
// takes the path of a device without a connection: it is logged and the player
// sees the "No Internet" message; nothing is paid.

#include <functional>
#include <string>
#include <vector>

#include "platform/ref.h"
#include "platform/scene.h"

namespace tav {

class AdvManager : public Component {
public:
    // Reward kinds by the place that asks for them.
    enum Kind {
        FreeCoins = 0,
        LuckySpinVideo = 1,
        TaskWindow = 2,
        AdditionalTwoMovement = 3,
        DoubleCoins = 4,
        FailWindow = 5,
    };

    // The objects each reward touches; refObject[0] carries the message window.
    std::vector<Ref<GameObject>> refObject;
    int selectedIndex = -1;
    // Shows a message of the message window by type ("No Internet").
    std::function<void(const std::string&)> showMessage;

    // Requests a video for reward kind `index`.
    void ShowAd(int index);
    // Whether an ad network can be reached: never, in this build.
    bool IsConnectedToInternet() const { return false; }
    int requests = 0;  // videos asked for so far
};

}  // namespace tav
