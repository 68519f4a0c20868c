/*
 * Doubles for the Tapsell and Adivery clients that let a test play the network's part. Calls from
 * the code under test land in public vectors, and the test answers them later, by index for
 * Tapsell and by placement for Adivery. The Tapsell double keeps the callbacks handed over with
 * each call, while the Adivery double speaks to registered listeners. Both post to the one queue
 * they are built with, so the runtime has to step before an answer is seen.
 */
#pragma once
// A scripted double of the two ad networks' clients: it records every call and
// answers only when the test says so. Every answer is posted to the runtime's
// completion queue, as the real clients' are, so it arrives with the next frame.
//
//   auto& ads = ScriptedAdNetworks::Install(rt);
//   ads.tapsell.AnswerRequest(0, "resp-1");   // the first request filled
//   ads.tapsell.Reward(0); ads.tapsell.Close(0);
//   rt.Step();

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ad_networks.h"
#include "platform/runtime.h"

namespace tav::test {

class ScriptedTapsell : public TapsellClient {
public:
    // One entry for each RequestRewardedVideo call, in call order; its index is what AnswerRequest
    // and FailRequest take.
    struct Request {
        std::string zoneId;
        TextCallback response, error;
    };
    struct Shown {
        std::string responseId;
        ShowCallbacks callbacks;
    };

    explicit ScriptedTapsell(std::shared_ptr<CompletionQueue> q) : queue_(std::move(q)) {}

    std::vector<std::string> initialisedWith;
    // A second Initialize replaces this pair, while its key is added to the list, so only the
    // latest caller can be answered.
    TextCallback initSuccess, initFailure;
    bool consent = false;
    std::vector<Request> requests;
    std::vector<Shown> shows;

    void Initialize(const std::string& appKey, TextCallback success, TextCallback failure) override {
        initialisedWith.push_back(appKey);
        initSuccess = std::move(success);
        initFailure = std::move(failure);
    }
    void SetConsent(bool granted) override { consent = granted; }
    void RequestRewardedVideo(const std::string& zoneId, TextCallback response, TextCallback error) override {
        requests.push_back({zoneId, std::move(response), std::move(error)});
    }
    void ShowRewardedVideo(const std::string& responseId, ShowCallbacks callbacks) override {
        shows.push_back({responseId, std::move(callbacks)});
    }

    void Initialised() { Send(initSuccess, "Tapsell"); }
    void InitFailed(const std::string& why) { Send(initFailure, why); }
    // An index with no request throws from at(). Answering does not use the entry up, so a test
    // can also send a late or repeated answer.
    void AnswerRequest(size_t i, const std::string& id) { Send(requests.at(i).response, id); }
    void FailRequest(size_t i, const std::string& why) { Send(requests.at(i).error, why); }
    void Opened(size_t k) { Send(shows.at(k).callbacks.opened, ZoneOf(k)); }
    // Sends the reward alone; the closing is a separate event, which lets a test close a video
    // without a reward.
    void Reward(size_t k) { Send(shows.at(k).callbacks.rewarded, ZoneOf(k)); }
    void Close(size_t k) { Send(shows.at(k).callbacks.closed, ZoneOf(k)); }
    void ShowError(size_t k, const std::string& why) { Send(shows.at(k).callbacks.error, why); }
    // The zone a shown video is reported with: the one of the request its response answered.
    std::string zoneOfShows = "zone";

private:
    // The index is ignored: all shows report the zone set at the moment the event is sent.
    std::string ZoneOf(size_t) const { return zoneOfShows; }
    // Callback and text are copied into the posted job, so later changes to the vectors do not
    // affect it. An empty callback posts nothing, as with Initialised before any Initialize.
    void Send(const TextCallback& f, const std::string& text) {
        if (f) queue_->Post([f, text] { f(text); });
    }
    std::shared_ptr<CompletionQueue> queue_;
};

class ScriptedAdivery : public AdiveryClient {
public:
    explicit ScriptedAdivery(std::shared_ptr<CompletionQueue> q) : queue_(std::move(q)) {}

    std::vector<std::string> configuredWith, prepared, shown;
    std::set<std::string> loaded;
    // Counts registrations, including listeners that have since died.
    size_t listeners() const { return listeners_.size(); }

    void Configure(const std::string& appKey) override { configuredWith.push_back(appKey); }
    void PrepareRewardedAd(const std::string& placementId) override { prepared.push_back(placementId); }
    bool IsLoaded(const std::string& placementId) const override { return loaded.count(placementId) > 0; }
    void Show(const std::string& placementId) override {
        shown.push_back(placementId);
        // Showing uses the ad up: IsLoaded is false until the next Load is delivered.
        loaded.erase(placementId);
    }
    void AddListener(std::weak_ptr<AdiveryListener> l) override { listeners_.push_back(std::move(l)); }

    // The placement becomes loaded inside the posted job, just before the listener hears of it, so
    // IsLoaded is still false right after this call. With no living listener it stays unloaded.
    void Load(const std::string& placement) {
        Tell([this, placement](AdiveryListener& l) {
            loaded.insert(placement);
            l.OnRewardedAdLoaded(placement);
        });
    }
    void Error(const std::string& placement, const std::string& why) {
        Tell([placement, why](AdiveryListener& l) { l.OnError(placement, why); });
    }
    void Closed(const std::string& placement, bool rewarded) {
        Tell([placement, rewarded](AdiveryListener& l) { l.OnRewardedAdClosed(placement, rewarded); });
    }

private:
    template <class F>
    void Tell(F f) {
        // One job per listener registered now. The weak pointer is locked on delivery, so a
        // listener destroyed in between is skipped.
        for (auto& w : listeners_)
            queue_->Post([w, f] {
                if (auto l = w.lock()) f(*l);
            });
    }
    std::shared_ptr<CompletionQueue> queue_;
    std::vector<std::weak_ptr<AdiveryListener>> listeners_;
};

class ScriptedAdNetworks : public AdNetworks {
public:
    explicit ScriptedAdNetworks(std::shared_ptr<CompletionQueue> q) : tapsellDouble(q), adiveryDouble(q) {}
    // Sets a double as the runtime's networks and gives it back.
    static ScriptedAdNetworks& Install(Runtime& rt) {
        auto owned = std::make_unique<ScriptedAdNetworks>(rt.completions());
        // Taken before the move, which leaves the owning pointer null; it is valid for as long as
        // the runtime keeps these networks.
        ScriptedAdNetworks& self = *owned;
        rt.SetAdNetworks(std::move(owned));
        return self;
    }

    bool connected = true;
    ScriptedTapsell tapsellDouble;
    ScriptedAdivery adiveryDouble;

    bool Connected() const override { return connected; }
    TapsellClient& tapsell() override { return tapsellDouble; }
    AdiveryClient& adivery() override { return adiveryDouble; }
};

}  // namespace tav::test
