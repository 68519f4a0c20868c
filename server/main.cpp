// tavorin-server: the reference game server (leaderboard, player uploads, version).
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>

#include "game_server.h"

namespace {
// Null until the server is open; the handler does nothing while it is.
tav::server::GameServer* g_server = nullptr;
void OnSignal(int) {
    if (g_server) g_server->Stop();
}
}  // namespace

int main(int argc, char** argv) {
    tav::server::ServerOptions o;
    CLI::App app{
        "tavorin-server: the game server of Tavorin over HTTPS: player uploads, the leaderboard around a player,\n"
        "the top gamers and the newest version code."};
    app.add_option("--cert", o.certFile, "Certificate chain of the server, PEM")->required()->check(CLI::ExistingFile);
    app.add_option("--key", o.keyFile, "Private key of the certificate, PEM")->required()->check(CLI::ExistingFile);
    app.add_option("--host", o.host, "Address to listen on")->capture_default_str();
    app.add_option("--port", o.port, "Port to listen on (0: any free port)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--db", o.dbFile, "SQLite database of the players (created when missing)")->capture_default_str();
    app.add_option("--version-code", o.versionCode, "Newest version code, answered at /TavorinVersionCode.txt")
        ->capture_default_str();
    app.add_option("--threads", o.threads, "Threads that answer requests")->check(CLI::Range(1, 1024))->capture_default_str();
    // On a bad option or on --help the macro prints its text and returns from main, so nothing
    // below runs with unchecked options.
    CLI11_PARSE(app, argc, argv);

    tav::server::GameServer server(o);
    std::string error;
    if (!server.Open(error)) {
        std::fprintf(stderr, "tavorin-server: %s\n", error.c_str());
        return 1;
    }
    // Set before the handlers are installed, so a signal they catch finds the server.
    g_server = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The port is asked of the server, because o.port stays 0 when any free port was requested.
    std::printf("tavorin-server: listening on https://%s:%d/\n", o.host.c_str(), server.port());
    // Stdout to a pipe or a file is usually buffered in blocks, so without the flush a waiting
    // script might not see the line while Serve runs.
    std::fflush(stdout);
    server.Serve();
    return 0;
}
