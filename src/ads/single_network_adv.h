#pragma once
// Rewarded videos through one network only, for scenes that need no turns between
// networks: MyTapsellPlus pays by the name of the place that asked, MyTapsell and
// MyAdivery pay the free coins only. They follow AdvManager's flows.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ref.h"
#include "platform/scene.h"

class LuckySpin;

class MyTapsellPlus : public tav::Component {
public:
    // The application key and the one zone; from content (ConfigureSingleNetworks).
    MyTapsellPlus(std::string appKey, std::string zoneId) : appKey_(std::move(appKey)), zoneId_(std::move(zoneId)) {}

    std::string SourceOfAward;
    std::string _responseId;
    bool rewarded = false;
    // What the rewards touch: the free-coins button's CountDownTimer object, the
    // wheel, the task window's video button and the level-start window's one.
    tav::Ref<tav::GameObject> freeCoinsTimer;
    tav::Ref<LuckySpin> luckySpin;
    tav::Ref<tav::GameObject> TaskAdvButton, additionalTwoMovementButton;
    std::function<int()> taskManager;  // the task window's taskNumber
    std::function<void(const std::string&)> showMessage;

    void Start() override;
    void SetSourceOfAward(const std::string& source) { SourceOfAward = source; }
    // Requests a video and shows the one answered before.
    void Request();

private:
    void RequestVideo();
    void Reward();
    std::string appKey_, zoneId_;
};

class MyTapsell : public tav::Component {
public:
    std::string appKey;
    std::vector<std::string> rewardedId;  // zone ids by index
    std::vector<tav::Ref<tav::GameObject>> refObject;  // [1] the free-coins button's timer
    std::string _responseId;
    bool rewarded = false;
    std::function<void(const std::string&)> showMessage;

    void Start() override;
    void Request(int index);
};

class MyAdivery : public tav::Component {
public:
    std::string appKey;
    std::vector<std::string> rewardedId;  // placement ids by index
    std::vector<tav::Ref<tav::GameObject>> refObject;  // [1] the free-coins button's timer
    std::function<void(const std::string&)> showMessage;

    void Start() override;
    void ShowAd(int index);

    void OnLoaded(const std::string& placementId);
    void OnError(const std::string& placementId, const std::string& reason);
    void OnClosed(const std::string& placementId, bool isRewarded);

private:
    class Listener;
    std::shared_ptr<Listener> listener_;
};

// The free coins' reward: the message that pays 150 coins as it closes, then the
// button's cool-down armed on the CountDownTimer of `timerObject`.
void PayFreeCoins(const std::function<void(const std::string&)>& showMessage, tav::GameObject* timerObject);
