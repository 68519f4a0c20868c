#include "scenes/match3_ads.h"

#include "ads/ads_content.h"
#include "ads/adv_manager.h"
#include "level/level_manager.h"
#include "platform/presentation.h"
#include "platform/runtime.h"

namespace tav {

namespace {
void OnTap(GameObject* o, Ref<AdvManager> adv, int kind) {
    if (!o) return;
    Button* button = o->GetComponent<Button>();
    if (!button) button = &o->AddComponent<Button>();
    button->AddListener([adv, kind] {
        if (adv) adv->ShowAd(kind);
    });
}
}  // namespace

void AddLevelVideoOffers(Runtime& rt, ::LevelManager& session, GameObject& counter3) {
    auto& adv = rt.CreateObject("Adv Manager").AddComponent<AdvManager>();
    ConfigureAdvManager(adv, LoadAdsContent());
    adv.refObject = {counter3, Ref<GameObject>(), session.AdWindow, session.additionalMoveByAdv};
    adv.levelManager = session;
    OnTap(session.AdWindow.get(), adv, AdvManager::DoubleCoins);
    OnTap(session.additionalMoveByAdv.get(), adv, AdvManager::FailWindow);
}

}  // namespace tav
