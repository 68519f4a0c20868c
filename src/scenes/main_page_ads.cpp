/*
 * Connects the main page's video offers to one AdvManager. WireVideos is the entry: it finds or
 * creates the coordinator, configures it, fills its refObject slots and gives the spin, start and
 * task windows their way to it. It then wires the free-coins button, the message window's buttons
 * and the Nivaro gift. The click handlers and callbacks hold Refs and test them before use, so one
 * that outlives its target does nothing.
 */
#include "scenes/main_page_ads.h"

#include "ads/ads_content.h"
#include "ads/adv_manager.h"
#include "ads/nivaro.h"
#include "level/intro_to_match3_window.h"
#include "platform/runtime.h"
#include "presentation/ui_kit.h"
#include "presentation/ui_layout.h"
#include "progress/count_down_timer.h"
#include "progress/lucky_spin.h"
#include "progress/message_manager.h"
#include "progress/player_keys.h"
#include "progress/simple_adv.h"
#include "renovation/task_manager.h"
#include "scenes/video_messages.h"

using tav::Component;
using tav::GameObject;
using tav::Ref;
using tav::Runtime;
using tav::Text;

namespace {

void RefreshCoins(const ui::Screen& screen) {
    if (auto* chip = screen.Get<ui::BalanceChip>("Generals/Top Bar/Coins")) chip->Refresh();
}

// A page without the button gets no free-coins offer at all, while a missing message window only
// leaves SimpleAdv without its message.
void WireFreeCoins(const ui::Screen& screen, AdvManager& adv, const AdsContent& content) {
    GameObject* button = screen.Find("Generals/Features/Adv");
    if (!button) return;
    // The cool-down on a plate under the button, shown while it runs.
    GameObject& plate = ui::Child(*button, "Timer Background", {0, -82}, false);
    ui::AddImage(plate, "ui/coin_label", {170, 56});
    // The words stay left of the plate's coin.
    Text& label = ui::AddText(ui::Child(plate, "Timer", {-22, 2}), "", 28, {116, 44}, ui::kTextOnRibbon);
    auto& timer = button->AddComponent<CountDownTimer>();
    timer.name = content.freeCoinsTimerName;
    timer.duration = content.freeCoinsCooldown;
    timer.clearStoredEndTime = false;  // the cool-down outlives the page
    timer.timerText = label;
    auto& simple = button->AddComponent<SimpleAdv>();
    simple.countDownTimer = Ref<Component>(&timer);
    if (GameObject* w = screen.Find("Message Window")) simple.message = w->GetComponent<MessageManager>();
    Ref<AdvManager> ref(adv);
    simple.advManager = [ref](int type) {
        if (ref) ref->ShowAd(type);
    };
    Ref<SimpleAdv> simpleRef(simple);
    // The click goes to SimpleAdv, which holds the timer, and not straight to ShowAd; the
    // advManager callback set above is its way to the video.
    screen.OnClick("Generals/Features/Adv", [simpleRef] {
        if (simpleRef) simpleRef->CheckTimer();
    });
}

void WireMessageButtons(const ui::Screen& screen, AdvManager& adv) {
    GameObject* window = screen.Find("Message Window");
    MessageManager* messages = window ? window->GetComponent<MessageManager>() : nullptr;
    if (!messages) return;
    Ref<MessageManager> m(*messages);
    // "Again" under the messages of a video not shown or not watched to the end.
    RetryVideoFromMessage(screen, "Message Window", adv);
    // The award windows pay as they close (150 coins in the window itself); the balance follows.
    screen.OnClick("Message Window/Panel/Button 2", [screen] { RefreshCoins(screen); });
    // Pays only while the window's message is "Award 100 Coins". The type is cleared before the
    // coins are added, so a second press fails the test above it and pays nothing.
    screen.OnClick("Message Window/Panel/Button 6", [m, screen] {
        if (!m || m->typeOfMessage != "Award 100 Coins") return;
        m->typeOfMessage.clear();  // paid once
        // A set addCoins takes over the payment; the store is credited directly only without one,
        // so the 100 coins are not added twice.
        if (m->addCoins)
            m->addCoins(100);
        else
            AddInt(m->runtime().store(), keys::Coins, 100);
        RefreshCoins(screen);
    });
}

void WireNivaro(const ui::Screen& screen) {
    GameObject* features = screen.Find("Generals/Features");
    GameObject* window = screen.Find("Message Window");
    if (!features) return;
    // Created switched off and activated at the end, once its component and button are in place.
    GameObject& gift = ui::Child(*features, "Nivaro", {0, -480}, false);
    auto& nivaro = gift.AddComponent<Nivaro>();
    Ref<Nivaro> ref(nivaro);
    Ref<MessageManager> messages(window ? window->GetComponent<MessageManager>() : nullptr);
    // Destroying the gift comes last because the steps before it still use the component that sits
    // on it.
    ui::AddButton(gift, "ui/nivaro_gift", {130, 130}, [ref, messages] {
        if (!ref) return;
        if (messages) messages->ShowMessage("Nivaro");
        ref->SetNivaro();
        ref->runtime().Destroy(ref->gameObject());
    });
    gift.SetActive(true);  // gone at once below level 6 or once taken
}

}  // namespace

void ConnectTaskWindow(AdvManager& adv, TaskManager& tasks) {
    Ref<AdvManager> ref(adv);
    Ref<TaskManager> taskRef(tasks);
    tasks.showVideo = [ref](TaskManager&) {
        if (ref) ref->ShowAd(AdvManager::TaskWindow);
    };
    // Reads the window's number at each call instead of copying it now, so a later change is seen.
    // A window that is gone gives 0.
    adv.taskNumber = [taskRef] { return taskRef ? taskRef->taskNumber : 0; };
    // Grows the list only when it is too short, so the slots filled by WireVideos are kept and
    // this function also works when called by itself.
    if (adv.refObject.size() < 6) adv.refObject.resize(6);
    adv.refObject[3] = tasks.AdvButton;
    adv.refObject[5] = tasks.gameObject();
}

void WireVideos(Runtime& rt, const ui::Screen& screen) {
    const AdsContent content = LoadAdsContent();
    // The page may have made its coordinator already (the start window holds it).
    GameObject* existing = rt.Find("Adv Manager");
    // An "Adv Manager" object without the component counts as not found, and a new object is
    // created.
    AdvManager* found = existing ? existing->GetComponent<AdvManager>() : nullptr;
    AdvManager& adv = found ? *found : rt.CreateObject("Adv Manager").AddComponent<AdvManager>();
    ConfigureAdvManager(adv, content);
    Ref<AdvManager> ref(adv);

    // Must come before the slots are filled by index, and before ConnectTaskWindow writes slots 3
    // and 5.
    adv.refObject.resize(6);
    adv.refObject[0] = screen.Find("Message Window");
    adv.refObject[1] = screen.Find("Generals/Features/Adv");
    // Each spin window gets its own callback, but slot 2 holds a single object: with several
    // windows, the last one found stays there.
    for (LuckySpin* spin : rt.FindComponents<LuckySpin>()) {
        adv.refObject[2] = spin->gameObject();
        spin->showAd = [ref](int index) {
            if (ref) ref->ShowAd(index);
        };
    }
    // The start window's button asks through its IntroToMatch3Window.
    adv.refObject[4] = screen.Find("Intro Window/Panel/Add Movement By Adv");
    for (IntroToMatch3Window* intro : rt.FindComponents<IntroToMatch3Window>()) intro->advManager = adv;
    for (TaskManager* tasks : rt.FindComponents<TaskManager>()) ConnectTaskWindow(adv, *tasks);

    WireFreeCoins(screen, adv, content);
    WireMessageButtons(screen, adv);
    WireNivaro(screen);
}
