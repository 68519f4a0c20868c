/*
 * Plays rewarded videos through one ad client per component and turns the client's callbacks into
 * a reward or a message. Start sets the client up; a later call shows a video, and the payment
 * comes from a callback, not from that call. The two Tapsell components share a pattern:
 * _responseId holds the last answered video, and the rewarded flag makes a view pay once and tells
 * the close callback whether to complain. The Adivery component needs no such flag, because its
 * close event carries the outcome. Callbacks that touch a component hold a Ref and test it first,
 * as they may run after it has gone.
 */
#include "ads/single_network_adv.h"

#include "platform/ad_networks.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "progress/count_down_timer.h"
#include "progress/lucky_spin.h"
#include "progress/player_keys.h"

using tav::AdiveryClient;
using tav::AdiveryListener;
using tav::GameObject;
using tav::LogInfo;
using tav::PlayerStore;
using tav::Ref;
using tav::TapsellClient;

namespace {
// The message hook is optional: calling an empty std::function would throw, so an unset one is
// passed over.
void Say(const std::function<void(const std::string&)>& show, const std::string& type) {
    if (show) show(type);
}
// Gives null for a list too short to have slot i, so a scene may leave its reward objects out.
GameObject* Slot(const std::vector<Ref<GameObject>>& objects, size_t i) {
    return i < objects.size() ? objects[i].get() : nullptr;
}
}  // namespace

void PayFreeCoins(const std::function<void(const std::string&)>& showMessage, GameObject* timerObject) {
    Say(showMessage, "Award 150 Coins");
    // Without a timer object the message still goes out; only the cool-down is skipped.
    if (!timerObject) return;
    if (auto* timer = timerObject->GetComponent<CountDownTimer>()) {
        // The flag is set before enabling, so that whatever enabling sets off already finds it.
        timer->createTimer = true;
        timer->SetEnabled(true);
    }
}

// ---- MyTapsellPlus ------------------------------------------------------------------

void MyTapsellPlus::Start() {
    TapsellClient& client = runtime().ads().tapsell();
    client.Initialize(
        appKey_, [](const std::string& network) { LogInfo("{} Initialized Successfully.", network); },
        [](const std::string& error) { LogInfo("Error {}", error); });
    client.SetConsent(true);
    // Asks for a video ahead of need, so that the first Request can find an id in _responseId.
    RequestVideo();
}

void MyTapsellPlus::RequestVideo() {
    Ref<MyTapsellPlus> self(this);
    runtime().ads().tapsell().RequestRewardedVideo(
        zoneId_,
        [self](const std::string& id) {
            if (!self) return;
            LogInfo("on response {}", id);
            // Only the newest answer is kept; it replaces an id that was not shown yet.
            self->_responseId = id;
        },
        [](const std::string& message) { LogInfo("Error {}", message); });
}

// Each call shows what an earlier request brought and asks for the next. When answers arrive after
// the call has returned, with A answered since Start, the first call shows A and asks for B, and
// the second shows B.
void MyTapsellPlus::Request() {
    RequestVideo();
    // Cleared for the new view; left true from the last one, it would block this payment and
    // silence the message on closing.
    rewarded = false;
    Ref<MyTapsellPlus> self(this);
    TapsellClient::ShowCallbacks cb;
    cb.opened = [](const std::string&) { LogInfo("onOpenAd "); };
    cb.rewarded = [self](const std::string&) {
        // A second reward report for the same view stops here and pays nothing.
        if (!self || self->rewarded) return;
        LogInfo("onReward the video's zone");
        self->rewarded = true;
        self->Reward();
    };
    cb.closed = [self](const std::string&) {
        if (!self) return;
        LogInfo("onCloseAd ");
        if (!self->rewarded) Say(self->showMessage, "No Complete Watching Adv");
    };
    cb.error = [](const std::string& message) { LogInfo("onError {}", message); };
    runtime().ads().tapsell().ShowRewardedVideo(_responseId, std::move(cb));
}

// SourceOfAward is read when the reward arrives, not when the video is asked for, so it must keep
// the asking place's name until then. A name outside these four pays nothing.
void MyTapsellPlus::Reward() {
    PlayerStore& store = runtime().store();
    if (SourceOfAward == "SimpleAdv") {
        PayFreeCoins(showMessage, freeCoinsTimer.get());
    } else if (SourceOfAward == "LuckySpin") {
        if (luckySpin) {
            luckySpin->StartSpin();
            if (luckySpin->accelerationSound) luckySpin->accelerationSound->Play();
            if (luckySpin->Button) {
                luckySpin->Button->gameObject().SetActive(true);
                // Index 1 needs at least two sprites; with fewer the button keeps its picture.
                if (luckySpin->buttonSprite.size() > 1) luckySpin->Button->sprite = luckySpin->buttonSprite[1];
            }
        }
    } else if (SourceOfAward == "TaskWindow") {
        if (TaskAdvButton) TaskAdvButton->SetActive(false);
        // Stores the number of the task whose video was watched: the hook's number when it is set,
        // otherwise the stored one.
        SetInt(store, keys::TaskWindowAdvCsNumber, taskManager ? taskManager() : GetInt(store, keys::TaskNumber));
        Say(showMessage, "Award 100 Coins");
    } else if (SourceOfAward == "AdditionalTwoMovement") {
        if (additionalTwoMovementButton) additionalTwoMovementButton->SetActive(false);
        // Sets the extra moves rather than adding to them: two rewards in a row leave 2, not 4.
        SetInt(store, keys::AdditionalMovement, 2);
        Say(showMessage, "Add Two Movement");
    }
}

// ---- MyTapsell ----------------------------------------------------------------------

void MyTapsell::Start() {
    runtime().ads().tapsell().Initialize(
        appKey, [](const std::string& network) { LogInfo("{} Initialized Successfully.", network); },
        [](const std::string& error) { LogInfo("Error {}", error); });
    runtime().ads().tapsell().SetConsent(true);
}

void MyTapsell::Request(int index) {
    LogInfo("Request {}", index);
    TapsellClient& client = runtime().ads().tapsell();
    Ref<MyTapsell> self(this);
    // With three zone ids, indices 0 to 2 send a request; -1 and 3 send none.
    if (index >= 0 && static_cast<size_t>(index) < rewardedId.size())
        client.RequestRewardedVideo(
            rewardedId[index],
            [self](const std::string& id) {
                if (self) self->_responseId = id;
            },
            [](const std::string& message) { LogInfo("Error {}", message); });
    rewarded = false;
    TapsellClient::ShowCallbacks cb;
    cb.rewarded = [self](const std::string&) {
        if (!self || self->rewarded) return;
        self->rewarded = true;
        // The index chooses the zone only; the payment is the free coins whichever zone was asked
        // for.
        PayFreeCoins(self->showMessage, Slot(self->refObject, 1));
    };
    cb.closed = [self](const std::string&) {
        if (self && !self->rewarded) Say(self->showMessage, "No Complete Watching Adv");
    };
    cb.error = [](const std::string& message) { LogInfo("onError {}", message); };
    client.ShowRewardedVideo(_responseId, std::move(cb));
}

// ---- MyAdivery ----------------------------------------------------------------------

class MyAdivery::Listener : public AdiveryListener {
public:
    // Stands between the client and the component: it holds a Ref, so an event that comes after
    // the component has gone is dropped.
    explicit Listener(Ref<MyAdivery> owner) : owner_(std::move(owner)) {}
    void OnError(const std::string& p, const std::string& r) override {
        if (owner_) owner_->OnError(p, r);
    }
    void OnRewardedAdLoaded(const std::string& p) override {
        if (owner_) owner_->OnLoaded(p);
    }
    void OnRewardedAdClosed(const std::string& p, bool rewarded) override {
        if (owner_) owner_->OnClosed(p, rewarded);
    }

private:
    Ref<MyAdivery> owner_;
};

void MyAdivery::Start() {
    LogInfo("Start = Configuring");
    AdiveryClient& client = runtime().ads().adivery();
    client.Configure(appKey);
    // Every placement is prepared at the start, because ShowAd shows only what is already loaded.
    for (const std::string& id : rewardedId) client.PrepareRewardedAd(id);
    LogInfo("Setting Listener");
    // The component keeps its own share of the listener, so the listener lives at least as long as
    // this member holds it.
    listener_ = std::make_shared<Listener>(Ref<MyAdivery>(this));
    client.AddListener(listener_);
}

void MyAdivery::ShowAd(int index) {
    LogInfo("Start showing {}", index);
    if (index < 0 || static_cast<size_t>(index) >= rewardedId.size()) return;
    AdiveryClient& client = runtime().ads().adivery();
    // A placement that is not loaded yet shows nothing, and the player gets no message from here.
    if (client.IsLoaded(rewardedId[index])) client.Show(rewardedId[index]);
}

void MyAdivery::OnLoaded(const std::string&) { LogInfo("Adv loaded."); }

void MyAdivery::OnError(const std::string& placementId, const std::string& reason) {
    // The placement by its place in the list: its id is the operator's.
    std::string which = "unknown";
    // The third id of the list is logged as "2", and an id outside the list stays "unknown"; of
    // equal ids the last place wins.
    for (size_t i = 0; i < rewardedId.size(); ++i)
        if (rewardedId[i] == placementId) which = std::to_string(i);
    LogInfo("Error = Zone: {} error: {}", which, reason);
}

void MyAdivery::OnClosed(const std::string&, bool isRewarded) {
    // An incomplete view leaves here, before the payment and without starting the cool-down.
    if (!isRewarded) {
        LogInfo("Please Complete view");
        Say(showMessage, "No Complete Watching Adv");
        return;
    }
    LogInfo("Rewarding");
    PayFreeCoins(showMessage, Slot(refObject, 1));
}
