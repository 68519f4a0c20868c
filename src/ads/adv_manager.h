#pragma once
// The rewarded-video coordinator of a scene: it owns the two ad networks (Tapsell
// and Adivery, through the runtime's clients), chooses which one serves the next
// video, shows it, and when a view is reported complete pays the reward of the
// place that asked for it. The networks take turns after every paid view, and the
// turn is kept in the store across restarts.
//
// A window asks for a video with ShowAd(kind); the reward arrives later, through
// the network's callbacks, on the game loop. Each scene that offers videos has one,
// on the scene object "Adv Manager".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

class LevelManager;

class AdvManager : public tav::Component {
public:
    // A network's keys: its application key and a zone (placement) id per reward kind.
    struct Key {
        std::string name;  // a label: what log lines and messages name the zone by
        std::string key;   // the zone or placement id; never logged or shown
    };
    struct AgencyKey {
        std::string name;
        std::string generalKey;  // the application key; never logged or shown
        std::vector<Key> zoneKey;
    };

    // Reward kinds by the place that asks for them.
    enum Kind {
        FreeCoins = 0,
        LuckySpinVideo = 1,
        TaskWindow = 2,
        AdditionalTwoMovement = 3,
        DoubleCoins = 4,
        FailWindow = 5,
    };

    bool adivery = true;
    bool tapsell = true;
    std::vector<AgencyKey> keys;
    // The objects each reward touches: [0] the message window (the win window's total
    // label in the level scene), [1] the free-coins button with its CountDownTimer,
    // [2] the lucky spin (the win window's video button in the level scene), [3] the
    // task window's video button (the out-of-moves offer in the level scene), [4] the
    // level-start window's extra-moves button, [5] the task window (TaskManager).
    std::vector<tav::Ref<tav::GameObject>> refObject;
    tav::Ref<tav::Text> consoleText;
    std::string rewardedId;  // not read here
    int _adivery = 0;
    int _tapsell = 1;
    std::string SourceOfAward;
    int sourceOfAdv = -1;
    std::vector<bool> isAdiveryNextArray;
    bool tapsellInitializingfailed = false;
    std::string _responseId;
    int selectedIndex = -1;
    bool IsNextAdivery = false;
    bool rewarded = false;

    // The level whose out-of-moves offer pays moves for a watched video.
    tav::Ref<::LevelManager> levelManager;
    // The task window's current task number (its TaskManager's taskNumber); the
    // stored "TaskNumber" when not set.
    std::function<int()> taskNumber;
    // Shows a message by type where refObject[0] carries no MessageManager.
    std::function<void(const std::string&)> showMessage;

    void Start() override;

    // Requests and shows a video for reward kind `index`; the reward comes later.
    void ShowAd(int index);
    void Retry() { ShowAd(selectedIndex); }
    void TapsellRequest(int index);
    void TapsellShow();
    void RewardUser();
    void PleaseCompleteView();
    bool IsConnectedToInternet();
    // The manager's own log: the on-screen console, when the scene has one.
    void Log(const std::string& message);

    void OnAdiveryError(const std::string& placementId, const std::string& reason);
    void OnAdiveryLoaded(const std::string& placementId);
    void OnAdiveryClosed(const std::string& placementId, bool isRewarded);

    int requests = 0;  // videos asked for so far

private:
    class Listener;
    void StartAdivery();
    void StartTapsell();
    void ChooseFirstNetwork();
    void Message(const std::string& type);
    void Hide(size_t slot);
    void DoubleTheWinTotal();
    // A zone's label by its id, so that log lines never carry the id.
    std::string ZoneName(const std::string& id) const;
    const Key* Zone(int network, int index) const;

    std::shared_ptr<Listener> listener;
    // The Adivery placement of the video the player is waiting for; empty when none.
    // Errors of the other placements (those prepared in the background) are logged only.
    std::string awaitedPlacement_;
};

using AgencyKey = AdvManager::AgencyKey;
