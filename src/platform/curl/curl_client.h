#pragma once
// The HTTPS client over libcurl: one worker thread drives every transfer; results
// go to the runtime's completion queue. Free of curl types: the program includes
// it, nothing else of the game.

#include <memory>
#include <string>

#include "platform/web.h"

namespace tav {

// A client for `settings.server`. When the address is empty or not an https://
// address, or the extra CA file cannot be read, it logs why and gives the client
// without a server instead.
std::unique_ptr<WebClient> MakeCurlClient(const WebSettings& settings,
                                          std::shared_ptr<CompletionQueue> completions);

// Whether the system has a network to reach `host` by: a loopback host needs the
// loopback interface up; any other one an interface that is up, not loopback,
// and has an address.
bool NetworkReachable(const std::string& host);

}  // namespace tav
