#include "ads/adv_manager.h"

#include "platform/services.h"

namespace tav {

void AdvManager::ShowAd(int index) {
    selectedIndex = index;
    ++requests;
    if (!IsConnectedToInternet()) {
        LogInfo("No Internet.");
        if (showMessage) showMessage("No Internet");
        return;
    }
    LogInfo("Internet is connected.");
}

}  // namespace tav
