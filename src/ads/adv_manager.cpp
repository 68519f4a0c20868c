/*
 * Runs rewarded videos through two ad networks and pays the reward once one was watched. Start
 * sets up the enabled networks and picks the one to use first; ShowAd keeps the wanted reward in
 * selectedIndex and turns to the chosen network. The outcome comes back through Listener for
 * Adivery and through callbacks for Tapsell, and a closed video leads to RewardUser or
 * PleaseCompleteView, which read selectedIndex to know what it was for. Scene objects are taken
 * from refObject by position, so their order there matters.
 */
#include "ads/adv_manager.h"

#include "ads/single_network_adv.h"

#include <algorithm>
#include <charconv>

#include "level/level_manager.h"
#include "platform/ad_networks.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "presentation/ui_kit.h"
#include "progress/lucky_spin.h"
#include "progress/message_manager.h"
#include "progress/number_counter.h"
#include "progress/player_keys.h"

using tav::AdiveryClient;
using tav::AdiveryListener;
using tav::Log;
using tav::LogInfo;
using tav::LogWarning;
using tav::PlayerStore;
using tav::Ref;
using tav::TapsellClient;
using tav::Text;

// Adivery's events, handed to the manager while it lives.
class AdvManager::Listener : public AdiveryListener {
public:
    explicit Listener(Ref<AdvManager> owner) : owner_(std::move(owner)) {}
    void OnError(const std::string& p, const std::string& r) override {
        if (owner_) owner_->OnAdiveryError(p, r);
    }
    void OnRewardedAdLoaded(const std::string& p) override {
        if (owner_) owner_->OnAdiveryLoaded(p);
    }
    void OnRewardedAdClosed(const std::string& p, bool isRewarded) override {
        if (owner_) owner_->OnAdiveryClosed(p, isRewarded);
    }

private:
    Ref<AdvManager> owner_;
};

namespace {

// Reads a shown number, in Persian or ASCII digits; nullopt when it is none.
std::optional<long long> ShownNumber(const std::string& text) {
    std::string ascii;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The Persian digits U+06F0 to U+06F9 are the byte pairs DB B0 to DB B9, so DB B1 DB B2
        // becomes "12". Other bytes are copied unchanged and left for the parse below to judge.
        if (c == 0xDB && i + 1 < text.size()) {
            const unsigned char d = static_cast<unsigned char>(text[i + 1]);
            if (d >= 0xB0 && d <= 0xB9) {
                ascii += static_cast<char>('0' + (d - 0xB0));
                ++i;
                continue;
            }
        }
        ascii += static_cast<char>(c);
    }
    long long n = 0;
    const char* end = ascii.data() + ascii.size();
    const auto [at, ec] = std::from_chars(ascii.data(), end, n);
    // The whole text has to be the number: "120 × 2" stops at the first space and gives nullopt,
    // and so does a value too large for long long.
    if (ascii.empty() || ec != std::errc() || at != end) return std::nullopt;
    return n;
}

}  // namespace

// ---- Start ------------------------------------------------------------------------

void AdvManager::Start() {
    // Each enabled network is started, not just the chosen one, because the choice can flip after
    // a reward.
    if (adivery) StartAdivery();
    if (tapsell) StartTapsell();
    ChooseFirstNetwork();
}

void AdvManager::StartAdivery() {
    if (_adivery < 0 || static_cast<size_t>(_adivery) >= keys.size()) {
        LogWarning("Adivery has no keys (entry {} of {}); it is not configured.", _adivery, keys.size());
        return;
    }
    AdiveryClient& client = runtime().ads().adivery();
    client.Configure(keys[_adivery].generalKey);
    // The zones are prepared up front, because ShowAd opens only a placement that is already
    // loaded.
    for (const AdvManager::Key& zone : keys[_adivery].zoneKey) client.PrepareRewardedAd(zone.key);
    listener = std::make_shared<Listener>(Ref<AdvManager>(this));
    client.AddListener(listener);
    Log("Adivery configured.");
}

void AdvManager::StartTapsell() {
    if (_tapsell < 0 || static_cast<size_t>(_tapsell) >= keys.size()) {
        LogWarning("Tapsell has no keys (entry {} of {}); it is not initialised.", _tapsell, keys.size());
        return;
    }
    TapsellClient& client = runtime().ads().tapsell();
    // The callbacks hold a Ref and test it first, since an answer may come when the manager is
    // gone. TapsellRequest and TapsellShow do the same.
    Ref<AdvManager> self(this);
    client.Initialize(
        keys[_tapsell].generalKey,
        [self](const std::string&) {
            if (self) self->Log("Tapsell initialized.");
        },
        [self](const std::string& error) {
            if (!self) return;
            self->tapsellInitializingfailed = true;
            self->Log("Tapsell initialized error = " + error);
        });
    client.SetConsent(true);
    TapsellRequest(0);
}

void AdvManager::ChooseFirstNetwork() {
    const PlayerStore& store = runtime().store();
    // With one network the choice is fixed and the store is not read. With both, a stored 1 means
    // Adivery and another value Tapsell; with nothing stored yet, a random value decides.
    if (adivery && !tapsell)
        IsNextAdivery = true;
    else if (adivery && tapsell)
        IsNextAdivery = HasKey(store, keys::IsNextAdivery) ? GetInt(store, keys::IsNextAdivery) == 1
                                                           : runtime().random().Value() > 0.5f;
    else
        IsNextAdivery = false;
    Log(std::string("Is Next Adivery? = ") + (IsNextAdivery ? "True" : "False"));
}

// ---- Showing ----------------------------------------------------------------------

const AdvManager::Key* AdvManager::Zone(int network, int index) const {
    // The pointer leads into keys, so it holds only until keys or its zone list is changed. Null
    // stands for an index outside either list.
    if (network < 0 || static_cast<size_t>(network) >= keys.size()) return nullptr;
    const auto& zones = keys[network].zoneKey;
    if (index < 0 || static_cast<size_t>(index) >= zones.size()) return nullptr;
    return &zones[index];
}

std::string AdvManager::ZoneName(const std::string& id) const {
    // Gives logs and messages a label to show in place of the id. If two zones share an id, the
    // first one's label is used.
    for (const AgencyKey& agency : keys)
        for (const AdvManager::Key& zone : agency.zoneKey)
            if (zone.key == id) return zone.name;
    return "unknown zone";
}

void AdvManager::ShowAd(int index) {
    selectedIndex = index;
    ++requests;
    if (!IsConnectedToInternet()) return;
    if (!IsNextAdivery) {
        if (!tapsell) {
            Log("No ad network is enabled.");
            return;
        }
        TapsellRequest(index);
        TapsellShow();
        return;
    }
    Log("Adivery showing...");
    AdiveryClient& client = runtime().ads().adivery();
    if (const AdvManager::Key* zone = Zone(_adivery, index); zone && client.IsLoaded(zone->key)) {
        // Recorded before Show, so that even an error raised during the call is recognised by
        // OnAdiveryError as the player's own.
        awaitedPlacement_ = zone->key;
        client.Show(zone->key);
    }
}

bool AdvManager::IsConnectedToInternet() {
    if (!runtime().ads().Connected()) {
        Log("No Internet.");
        LogInfo("No Internet.");  // also in the game's log: a developer's first question
        Message("No Internet");
        return false;
    }
    Log("Internet is connected.");
    return true;
}

void AdvManager::TapsellRequest(int index) {
    const AdvManager::Key* zone = Zone(_tapsell, index);
    if (!zone) {
        Log("Tapsell request error no zone for reward " + std::to_string(index));
        return;
    }
    Ref<AdvManager> self(this);
    runtime().ads().tapsell().RequestRewardedVideo(
        zone->key,
        [self](const std::string& id) {
            if (!self) return;
            self->Log("Tapsell requested. Response id = " + id);
            self->_responseId = id;
        },
        [self](const std::string& message) {
            if (self) self->Log("Tapsell request error " + message);
        });
}

void AdvManager::TapsellShow() {
    Log("Tapsell showing...");
    // Cleared for each showing, because the closed callback reads it to tell a rewarded view from
    // one broken off.
    rewarded = false;
    Ref<AdvManager> self(this);
    TapsellClient::ShowCallbacks callbacks;
    callbacks.opened = [self](const std::string& zone) {
        if (self) self->Log("onOpenAd " + self->ZoneName(zone));
    };
    callbacks.rewarded = [self](const std::string& zone) {
        if (!self) return;
        self->Log("onReward " + self->ZoneName(zone));
        if (self->rewarded) return;  // a view pays once
        self->RewardUser();
        self->rewarded = true;
    };
    callbacks.closed = [self](const std::string& zone) {
        if (!self) return;
        self->Log("onCloseAd " + self->ZoneName(zone));
        // This relies on the reward being announced before the close: with rewarded already true,
        // closing shows no message.
        if (!self->rewarded) {
            self->Log("Please Complete view");
            self->PleaseCompleteView();
        }
    };
    callbacks.error = [self](const std::string& message) {
        if (self) self->Log("onError " + message);
    };
    runtime().ads().tapsell().ShowRewardedVideo(_responseId, std::move(callbacks));
}

// ---- Adivery's events -------------------------------------------------------------

void AdvManager::OnAdiveryLoaded(const std::string&) { Log("Adivery loaded."); }

void AdvManager::OnAdiveryError(const std::string& placementId, const std::string& reason) {
    const std::string what = "Zone: " + ZoneName(placementId) + " error: " + reason;
    Log("Adivery Error = " + what);
    // Only the player's own video is worth a message: a placement that failed to load
    // in the background (every one of them, when offline) would open the window over
    // the page or the board for nothing asked.
    if (placementId != awaitedPlacement_) return;
    // Cleared so that a further error for the same placement is only logged.
    awaitedPlacement_.clear();
    Message(what);
}

void AdvManager::OnAdiveryClosed(const std::string& placementId, bool isRewarded) {
    if (placementId == awaitedPlacement_) awaitedPlacement_.clear();
    Log("Adivery closed.");
    // Adivery reports the close and the reward in one event, so the rewarded flag of the Tapsell
    // path is not used here.
    if (!isRewarded) {
        PleaseCompleteView();
        return;
    }
    Log("Adivery is rewarded.");
    RewardUser();
}

// ---- Rewards ----------------------------------------------------------------------

void AdvManager::RewardUser() {
    PlayerStore& store = runtime().store();
    Log("Rewarding User for " + std::to_string(selectedIndex));
    // With both networks enabled, this makes them take turns by paid videos: one left early keeps
    // the same network for the next try. Storing the value carries the turn over to the next
    // Start.
    IsNextAdivery = !IsNextAdivery;
    SetInt(store, keys::IsNextAdivery, IsNextAdivery ? 1 : 0);
    Log("IsNextAdivery new = " + std::to_string(GetInt(store, keys::IsNextAdivery)));

    switch (selectedIndex) {
        case FreeCoins:
            PayFreeCoins([this](const std::string& type) { Message(type); },
                         refObject.size() > 1 ? refObject[1].get() : nullptr);
            break;
        case LuckySpinVideo:
            // Slots are shared between rewards: 2 is the lucky spin's object here but the one
            // hidden for DoubleCoins, and 3 is hidden for both TaskWindow and FailWindow. What a
            // slot must hold depends on which rewards the manager is set up for.
            if (refObject.size() > 2 && refObject[2])
                if (auto* spin = refObject[2]->GetComponent<LuckySpin>()) spin->VideoPaidOut();
            break;
        case TaskWindow:
            Hide(3);
            // The number comes from the taskNumber function when one is set, otherwise from the
            // store.
            SetInt(store, keys::TaskWindowAdvCsNumber, taskNumber ? taskNumber() : GetInt(store, keys::TaskNumber));
            Message("Award 100 Coins");
            break;
        case AdditionalTwoMovement:
            Hide(4);
            SetInt(store, keys::AdditionalMovement, 2);
            Message("Add Two Movement");
            break;
        case DoubleCoins:
            Hide(2);
            DoubleTheWinTotal();
            SetInt(store, keys::Counter3Multiple, 2);
            break;
        case FailWindow:
            Log("Reward for Fail Window");
            Hide(3);
            // The offer promised moves for the video: the ones on sale are given.
            if (levelManager) levelManager->AddMove(levelManager->moveNumber);
            break;
        default:
            break;
    }
}

void AdvManager::DoubleTheWinTotal() {
    if (refObject.empty() || !refObject[0]) return;
    // A total still counting up is shown whole first: the doubling reads the whole of it.
    if (auto* counter = refObject[0]->GetComponent<NumberCounter>()) counter->ShowTarget();
    Text* label = refObject[0]->GetComponent<Text>();
    if (!label) return;
    const std::optional<long long> n = ShownNumber(label->text);
    if (!n) {
        LogWarning("The win window's total \"{}\" is not a number; it is not doubled.", label->text);
        return;
    }
    label->SetText(PersianNumber(*n) + " × " + PersianNumber(2) + " = " + PersianNumber(2 * *n));
    // The sum is longer than the total it replaces: it keeps to one line of the plate
    // (a digit, a sign or a space takes about 0.6 of the font's size).
    const float fits = label->size.x / (0.6f * static_cast<float>(ui::Utf8Length(label->text)));
    // A total of 120 becomes 120 × 2 = 240, which is 13 characters. In a label 300 wide that gives
    // 300 / (0.6 * 13), about 38.5: a font of 50 shrinks to it, while one of 30 stays, since the
    // size is never raised here.
    label->fontSize = std::min(label->fontSize, fits);
}

void AdvManager::PleaseCompleteView() {
    Message("No Complete Watching Adv");
    // For other rewards the message is all there is to do; for the lucky spin its button is also
    // made active again.
    if (selectedIndex != LuckySpinVideo || refObject.size() <= 2 || !refObject[2]) return;
    if (auto* spin = refObject[2]->GetComponent<LuckySpin>()) {
        spin->buttonMode = 1;
        if (spin->Button) spin->Button->gameObject().SetActive(true);
    }
}

// A slot that is absent or empty is passed over, so a reward can be paid where the window to hide
// does not exist.
void AdvManager::Hide(size_t slot) {
    if (slot < refObject.size() && refObject[slot]) refObject[slot]->SetActive(false);
}

void AdvManager::Message(const std::string& type) {
    // Slot 0 serves only if it carries a MessageManager. DoubleTheWinTotal uses the same slot for
    // the win total's label; without a MessageManager on it, the text goes to showMessage, if that
    // is set.
    if (!refObject.empty() && refObject[0])
        if (auto* window = refObject[0]->GetComponent<MessageManager>()) {
            // Over the window that asked for the video (the task window is built after it).
            refObject[0]->SetAsLastSibling();
            window->ShowMessage(type);
            return;
        }
    if (showMessage) showMessage(type);
}

// Inside the manager's methods this member hides tav::Log, so a plain Log call appends a line to
// consoleText and is dropped when there is none.
void AdvManager::Log(const std::string& message) {
    if (consoleText) consoleText->SetText(consoleText->text + message + "\n");
}
