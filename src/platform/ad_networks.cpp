/*
 * Plays the ad networks of a device without a connection: NoAdNetworks owns one client for each
 * network and hands them out by reference. The Tapsell client answers requests by posting their
 * error callback to the completion queue, while the Adivery client stays silent and its placements
 * never count as loaded. Two separate checks judge the form of keys and ids.
 */
#include "platform/ad_networks.h"

#include <algorithm>
#include <vector>

namespace tav {

namespace {

constexpr const char* kNoNetwork = "no network connection";

class NoTapsell : public TapsellClient {
public:
    explicit NoTapsell(std::shared_ptr<CompletionQueue> q) : queue_(std::move(q)) {}
    void Initialize(const std::string&, TextCallback, TextCallback failure) override { Fail(std::move(failure)); }
    void SetConsent(bool) override {}
    void RequestRewardedVideo(const std::string&, TextCallback, TextCallback error) override {
        Fail(std::move(error));
    }
    void ShowRewardedVideo(const std::string&, ShowCallbacks callbacks) override { Fail(std::move(callbacks.error)); }

private:
    // Posting keeps the callback out of the call that caused it. The closure owns the callback and
    // not the client, so it can still run after the client is gone. An empty callback posts
    // nothing, since calling it would throw.
    void Fail(TextCallback f) {
        if (f) queue_->Post([f = std::move(f)] { f(kNoNetwork); });
    }
    std::shared_ptr<CompletionQueue> queue_;
};

class NoAdivery : public AdiveryClient {
public:
    void Configure(const std::string&) override {}
    // Nothing can load without a connection; like the network's library offline,
    // it waits quietly instead of reporting every placement as failed.
    void PrepareRewardedAd(const std::string&) override {}
    bool IsLoaded(const std::string&) const override { return false; }
    void Show(const std::string&) override {}
    // Expired listeners are dropped first, so repeated registration does not pile up dead entries.
    void AddListener(std::weak_ptr<AdiveryListener> listener) override {
        std::erase_if(listeners_, [](const auto& w) { return w.expired(); });
        listeners_.push_back(std::move(listener));
    }

private:
    std::vector<std::weak_ptr<AdiveryListener>> listeners_;
};

class NoAdNetworks : public AdNetworks {
public:
    explicit NoAdNetworks(std::shared_ptr<CompletionQueue> q) : tapsell_(std::move(q)) {}
    bool Connected() const override { return false; }
    TapsellClient& tapsell() override { return tapsell_; }
    AdiveryClient& adivery() override { return adivery_; }

private:
    NoTapsell tapsell_;
    NoAdivery adivery_;
};

}  // namespace

std::unique_ptr<AdNetworks> MakeNoAdNetworks(std::shared_ptr<CompletionQueue> completions) {
    return std::make_unique<NoAdNetworks>(std::move(completions));
}

// The length is tested too because all_of is true for an empty text.
bool LooksLikeTapsellAppKey(const std::string& key) {
    return key.size() == 70 && std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool LooksLikeZoneId(const std::string& id) {
    return id.size() == 24 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

}  // namespace tav
