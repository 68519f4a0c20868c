#pragma once
// The clients of the two rewarded-video ad networks, Tapsell and Adivery.
//
// The runtime owns one AdNetworks (Runtime::ads()). Every operation is called on
// the game loop; every callback and listener event comes back through the
// runtime's completion queue, so it runs on the game loop right after the
// pointer events of a later frame, never inside the call that caused it.
//
// A caller whose callbacks may outlive it (a component of a scene) checks its own
// handle inside them; listeners are held weakly and skipped once gone.
//
// Application keys and zone (placement) ids belong to the operator's ad accounts:
// nothing here writes them to a log line, and error texts never contain them.
//
// Without networks set, the runtime's AdNetworks reports no connection and its
// clients answer every request with an error.

#include <functional>
#include <memory>
#include <string>

#include "platform/posted.h"

namespace tav {

class TapsellClient {
public:
    using ZoneCallback = std::function<void(const std::string& zoneId)>;
    using TextCallback = std::function<void(const std::string& text)>;
    struct ShowCallbacks {
        ZoneCallback opened, rewarded, closed;
        TextCallback error;
    };

    virtual ~TapsellClient() = default;
    // `success` gets the network's name, `failure` an error text.
    virtual void Initialize(const std::string& appKey, TextCallback success, TextCallback failure) = 0;
    virtual void SetConsent(bool granted) = 0;
    // `response` gets the response id of a filled video, `error` a message.
    virtual void RequestRewardedVideo(const std::string& zoneId, TextCallback response, TextCallback error) = 0;
    // Shows the video of an earlier response; a response id is shown at most once.
    virtual void ShowRewardedVideo(const std::string& responseId, ShowCallbacks callbacks) = 0;
};

class AdiveryListener {
public:
    virtual ~AdiveryListener() = default;
    virtual void OnError(const std::string& placementId, const std::string& reason) = 0;
    virtual void OnRewardedAdLoaded(const std::string& placementId) = 0;
    virtual void OnRewardedAdClosed(const std::string& placementId, bool isRewarded) = 0;
};

class AdiveryClient {
public:
    virtual ~AdiveryClient() = default;
    virtual void Configure(const std::string& appKey) = 0;
    // Starts loading a rewarded ad for the placement; the listener hears the outcome.
    virtual void PrepareRewardedAd(const std::string& placementId) = 0;
    virtual bool IsLoaded(const std::string& placementId) const = 0;
    // Shows a loaded placement; the listener hears when it closes and whether it paid.
    virtual void Show(const std::string& placementId) = 0;
    virtual void AddListener(std::weak_ptr<AdiveryListener> listener) = 0;
};

class AdNetworks {
public:
    virtual ~AdNetworks() = default;
    // Whether the device reports a network connection at all.
    virtual bool Connected() const = 0;
    virtual TapsellClient& tapsell() = 0;
    virtual AdiveryClient& adivery() = 0;
};

// The networks of a device without any: not connected, every request fails.
std::unique_ptr<AdNetworks> MakeNoAdNetworks(std::shared_ptr<CompletionQueue> completions);

// Whether a text has the form of a Tapsell application key (70 lowercase letters)
// or of a zone id (24 hexadecimal digits).
bool LooksLikeTapsellAppKey(const std::string& key);
bool LooksLikeZoneId(const std::string& id);

}  // namespace tav
