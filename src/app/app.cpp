/*
 * Turns the command line into one run of the game or of a tool. Subcommands register themselves
 * before RunApp starts; RunApp lets each add its options, parses, checks the game's files, applies
 * the clock and data folder, and then runs the chosen one. GlobalOptions carries the shared
 * settings to it. The two Connect functions give a runtime its web client and its ad networks.
 */
#include "app/app.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>

#include "ads/ads_content.h"
#include "platform/curl/curl_client.h"
#include "platform/local_ad_network.h"
#include "platform/runtime.h"
#include "platform/problems.h"
#include "platform/services.h"

using tav::AssetRoot;
using tav::AssetSearchFolders;
using tav::AssetsPresent;
using tav::EscapeControl;
using tav::MakeCurlClient;
using tav::MakeLocalAdNetworks;
using tav::ParseLocalMoment;
using tav::ProgramVersion;
using tav::Runtime;
using tav::SetDataDirectory;
using tav::StartLocalClockAt;
using tav::WebSettings;

namespace {
struct Entry {
    std::string name, help;
    SubcommandSetup setup;
};
// A static inside the function is built on first use, so registrations made during static
// initialisation find the list ready whichever source file comes first.
std::vector<Entry>& Registry() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

SubcommandRegistration::SubcommandRegistration(std::string name, std::string help, SubcommandSetup setup) {
    Registry().push_back({std::move(name), std::move(help), std::move(setup)});
}

int RunPlay(const GlobalOptions& options);  // cmd_play.cpp

CLI::Validator SeedCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            unsigned long long value = 0;
            const char* end = text.data() + text.size();
            const auto [at, ec] = std::from_chars(text.data(), end, value);
            // The digit test refuses signs and spaces, and from_chars reports overflow through ec:
            // 18446744073709551616 is refused, not wrapped to 0.
            if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || ec != std::errc() ||
                at != end)
                return "a seed is a whole number from 0 to 18446744073709551615, not \"" + EscapeControl(text) +
                       "\"";
            // An empty string tells CLI11 that the value is accepted.
            return {};
        },
        "SEED");
}

void ConnectGameServer(Runtime& rt, const GlobalOptions& options) {
    WebSettings settings;
    settings.server = options.server;
    settings.extraCaFile = options.serverCa;
    rt.SetWebClient(MakeCurlClient(settings, rt.completions()));
}

void ConnectAdNetworks(Runtime& rt) { rt.SetAdNetworks(MakeLocalAdNetworks(rt, LoadAdsContent().local)); }

// Returns 2 for a bad command line or moment, 1 when the game's files are missing, and otherwise
// the status of what ran.
int RunApp(int argc, char** argv) {
    CLI::App app{"Tavorin: a match-3 game with a Persian interface, and its level tools."};
    app.set_version_flag("--version", std::string("tavorin ") + ProgramVersion());
    GlobalOptions options;
    app.add_option("--seed", options.seed, "Seed the random generator (tests, autoplay)")->check(SeedCheck());
    app.add_option("--data-dir", options.dataDir, "Where the player's progress and the tools' files live");
    app.add_option("--server", options.server,
                   "Base address of the game server, https://HOST[:PORT]/ (none: no network)")
        ->envname("TAVORIN_SERVER");
    app.add_option("--server-ca", options.serverCa,
                   "A PEM file of certificate authorities to trust besides the system's (private servers)")
        ->envname("TAVORIN_SERVER_CA");
    std::string now;
    app.add_option("--now", now,
                   "Start the clock at this local time (YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS); "
                   "it runs on from there");

    std::vector<std::pair<CLI::App*, SubcommandRun>> commands;
    // Setup must come before parsing, since it declares the subcommand's options; the function it
    // returns is kept beside its subcommand for later.
    for (auto& e : Registry()) {
        CLI::App* sub = app.add_subcommand(e.name, e.help);
        commands.emplace_back(sub, e.setup(*sub));
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help and version requests are exceptions derived from ParseError, so they are caught
        // ahead of it; exit prints their text and returns 0.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // One line, exit code 2.
        std::fprintf(stderr, "tavorin: %s (see --help)\n", e.what());
        return 2;
    }
    // Checked after parsing, so that --help and --version work without the game's files.
    if (!AssetsPresent(AssetRoot())) {
        std::string looked;
        for (const std::string& folder : AssetSearchFolders()) looked += (looked.empty() ? "" : ", ") + folder;
        std::fprintf(stderr, "tavorin: the game's files are missing: no levels.csv in %s (TAVORIN_ASSETS names the folder)\n",
                     looked.c_str());
        return 1;
    }
    if (!now.empty()) {
        const auto moment = ParseLocalMoment(now);
        if (!moment) {
            std::fprintf(stderr, "tavorin: --now: %s (see --help)\n", moment.Describe().c_str());
            return 2;
        }
        options.now = *moment;
        StartLocalClockAt(*moment);
    }
    // Counts the option itself, because a given --seed 0 equals the default value and must still
    // seed the generator.
    options.seeded = app.count("--seed") > 0;
    // Set before any command runs, so that its files are looked for in the chosen folder.
    if (!options.dataDir.empty()) SetDataDirectory(options.dataDir);

    // The first registered subcommand that was given runs; with none given, the game itself
    // starts.
    for (auto& [sub, run] : commands)
        if (sub->parsed()) return run(options);
    return RunPlay(options);
}
