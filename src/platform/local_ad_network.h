#pragma once
// A local stand-in for both ad networks, for the desktop build: it fills requests
// after a delay, keeps what it filled, and shows a "video" as an overlay on top of
// every scene: an animated card with a count-down and a close button. A video
// watched to the end pays; one closed before its end does not.
//
// How often it fills, how long it waits and how often it fails come from content
// (assets/data/ads.json, read by the game's ad settings). Application keys and zone
// ids are checked for their form only, and never written anywhere.

#include <cstdint>
#include <memory>

#include "platform/ad_networks.h"

namespace tav {

class Runtime;

struct LocalAdSettings {
    bool connected = true;           // what the device reports
    double fillRate = 1;             // share of requests filled, 0 to 1
    double fillDelay = 1;            // seconds from a request to its answer
    double videoSeconds = 5;         // length of a video
    double requestFailureRate = 0;   // share of requests that fail with a network error
    double showFailureRate = 0;      // share of shows that fail to play
    bool initializeFails = false;    // Tapsell's initialisation fails
    uint64_t seed = 0;               // 0: drawn from the device
};

// Shows its videos in `rt`, whose completion queue carries every callback. The
// runtime owns the result (Runtime::SetAdNetworks).
std::unique_ptr<AdNetworks> MakeLocalAdNetworks(Runtime& rt, const LocalAdSettings& settings);

// The name of the overlay's root object while a video shows; its "Card/Close" is the
// close button and "Card/Count Down" the seconds left.
inline constexpr const char* kAdVideoOverlay = "Ad Video";

}  // namespace tav
