#pragma once
// The program `tavorin`: plays the game by default; subcommands for the tools.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/random.h"

namespace CLI {
class App;
class Validator;
}  // namespace CLI
namespace tav {
class Runtime;
}

// Options shared by every subcommand.
struct GlobalOptions {
    bool seeded = false;
    unsigned long long seed = 0;
    std::string dataDir;
    // The game server: --server / TAVORIN_SERVER, --server-ca / TAVORIN_SERVER_CA.
    std::string server, serverCa;
    // --now: the local moment at which the clock started (seconds of the clock).
    std::optional<long long> now;

    // Seeds the game's random generator when --seed was given.
    void SeedRandom(tav::RandomGenerator& random) const {
        if (seeded) random.Seed(seed);
    }
};

// Gives the runtime its HTTPS client for the game server of the options (none
// set: the game plays without the network).
void ConnectGameServer(tav::Runtime& rt, const GlobalOptions& options);
// The desktop build's rewarded videos: the local ad network, as content sets it.
void ConnectAdNetworks(tav::Runtime& rt);

// A subcommand registers its options on `app` and returns the code to run once
// the command line parsed; the code returns the exit status.
using SubcommandRun = std::function<int(const GlobalOptions&)>;
using SubcommandSetup = std::function<SubcommandRun(CLI::App& app)>;

// Subcommands add themselves here at start-up (see cmd_*.cpp).
struct SubcommandRegistration {
    SubcommandRegistration(std::string name, std::string help, SubcommandSetup setup);
};

int RunApp(int argc, char** argv);

// The check of a seed option: a decimal whole number from 0 to 2^64 - 1 (no sign,
// nothing wrapped around or capped).
CLI::Validator SeedCheck();
