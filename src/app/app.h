#pragma once
// The program `tavorin`: plays the game by default; subcommands for the tools.

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tav {

// Options shared by every subcommand.
struct GlobalOptions {
    bool seeded = false;
    unsigned long long seed = 0;
    std::string dataDir;
};

// A subcommand registers its options on `app` and returns the code to run once
// the command line parsed; the code returns the exit status.
using SubcommandRun = std::function<int(const GlobalOptions&)>;
using SubcommandSetup = std::function<SubcommandRun(CLI::App& app)>;

// Subcommands add themselves here at start-up (see cmd_*.cpp).
struct SubcommandRegistration {
    SubcommandRegistration(std::string name, std::string help, SubcommandSetup setup);
};

int RunApp(int argc, char** argv);

}  // namespace tav
