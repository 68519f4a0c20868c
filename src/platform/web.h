#pragma once
// HTTPS GET requests to the one game server, done off the game loop.
//
// The runtime owns one WebClient (Runtime::web()). A request runs on a worker;
// its result comes back through the runtime's completion queue, so `done` runs
// on the game loop, right after the pointer events of a later frame, never
// inside Get itself. Results of requests come back in the order they finish.
//
// Without a configured server the runtime's client answers every request with a
// failure and reports no reachability: the game behaves as with no network.
//
// Nothing here logs the address, its query or the answer: queries carry the
// player's identifier and name.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/posted.h"

namespace tav {

class Runtime;

struct WebResult {
    bool ok = false;    // a 2xx answer arrived
    long status = 0;    // its HTTP status; 0 when none arrived
    std::string text;   // the body
    std::string error;  // why it failed, for the log; holds neither the address nor the query
};

struct WebSettings {
    // Base address of the game server, "https://host[:port][/folder/]"; empty: no network.
    std::string server;
    // A PEM file of certificate authorities trusted besides the system's (tests,
    // private servers). Certificates and host names are always verified.
    std::string extraCaFile;
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
    size_t maxAnswerBytes = size_t{1} << 20;
};

class WebClient {
public:
    virtual ~WebClient() = default;
    // Starts a GET of the server's base address followed by `path` (with its query).
    // `done` runs once, on the game loop, with the result.
    virtual void Get(const std::string& path, std::function<void(WebResult)> done) = 0;
    // Whether the system's network state lets the server be reached at all.
    virtual bool Reachable() const = 0;
};

// The client of a game without a server: every request fails, nothing is reachable.
std::unique_ptr<WebClient> MakeNoServerClient(std::shared_ptr<CompletionQueue> completions);

// A request whose result a sequence can wait for with WaitForResult.
Pending<WebResult> WebGet(Runtime& rt, const std::string& path);

// Form-style escaping of UTF-8 text for a query value: letters, digits and "-_.~"
// stay, a space becomes "+", every other byte "%XX".
std::string FormEscape(std::string_view text);

}  // namespace tav
