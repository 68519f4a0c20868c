#include "scenes/match3_ads.h"

#include "ads/ads_content.h"
#include "ads/adv_manager.h"
#include "level/level_manager.h"
#include "platform/presentation.h"
#include "platform/runtime.h"
#include "presentation/ui_layout.h"
#include "progress/message_manager.h"
#include "scenes/video_messages.h"

using tav::Button;
using tav::GameObject;
using tav::Ref;
using tav::Runtime;

namespace {
void OnTap(GameObject* o, Ref<AdvManager> adv, int kind) {
    if (!o) return;
    Button* button = o->GetComponent<Button>();
    if (!button) button = &o->AddComponent<Button>();
    button->AddListener([adv, kind] {
        if (adv) adv->ShowAd(kind);
    });
}

// The level's own message window, over its end windows: a video not shown or not
// watched to the end says so there, with "again" and "close".
void AddMessageWindow(Runtime& rt, AdvManager& adv) {
    GameObject* canvas = rt.Find("Canvas");
    MessageManager* messages = canvas ? BuildMessageWindow(*canvas) : nullptr;
    if (!messages) return;
    Ref<MessageManager> ref(*messages);
    adv.showMessage = [ref](const std::string& type) {
        if (!ref) return;
        ref->gameObject().SetAsLastSibling();  // over whatever the canvas has gained since
        ref->ShowMessage(type);
    };
    RetryVideoFromMessage(ui::Screen(*canvas), "Message Window", adv);
}
}  // namespace

void AddLevelVideoOffers(Runtime& rt, ::LevelManager& session, GameObject& counter3) {
    auto& adv = rt.CreateObject("Adv Manager").AddComponent<AdvManager>();
    ConfigureAdvManager(adv, LoadAdsContent());
    adv.refObject = {counter3, Ref<GameObject>(), session.AdWindow, session.additionalMoveByAdv};
    adv.levelManager = session;
    OnTap(session.AdWindow.get(), adv, AdvManager::DoubleCoins);
    OnTap(session.additionalMoveByAdv.get(), adv, AdvManager::FailWindow);
    AddMessageWindow(rt, adv);
}
