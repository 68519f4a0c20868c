// `tavorin` with no subcommand, or `tavorin play`: the game itself.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "autoplay/autoplay_manager.h"
#include "platform/store_values.h"
#include "progress/player_keys.h"
#include "scenes/match3_scene.h"
#include "scenes/scenes.h"
#ifdef TAVORIN_HAVE_SDL
#include "platform/sdl/sdl_backend.h"

using tav::DataDirectory;
using tav::GameObject;
using tav::HeadlessRuntime;
using tav::OpenSqliteStore;
using tav::PlayerStore;
using tav::Runtime;
#endif

namespace {
bool g_stats = false;
bool g_offscreen = false;
double g_seconds = 0;
float g_playAutoplaySpeed = 0;  // the automatic player plays each level at this speed; 0: the player does

// With --autoplay the level scene lets the automatic player play the player's next
// level once, and stays on the window that ends it for the player to press.
void RegisterAutoplayedLevels(Runtime& rt) {
    if (g_playAutoplaySpeed <= 0) return;
    const float speed = g_playAutoplaySpeed;
    rt.RegisterScene("Match3", [speed](Runtime& r) {
        const int level = GetInt(r.store(), keys::FinalLevel);
        BuildMatch3Scene(r, [level, speed](GameObject& o) {
            PlayLevelByItself(o, level);
            if (auto* player = o.GetComponent<AutoplayManager>()) player->timeScale = speed;
        });
    });
}

std::unique_ptr<PlayerStore> OpenPlayerStore() {
    auto store = OpenSqliteStore(DataDirectory() + "/player.db");
    if (!store) {
        std::fprintf(stderr, "tavorin: the player's progress cannot be opened: %s\n"
                             "tavorin: not starting, so that nothing is lost or overwritten.\n",
                     store.Describe().c_str());
        return nullptr;
    }
    return std::move(*store);
}
}  // namespace

#ifdef TAVORIN_HAVE_SDL
// Whether a window can be shown: a desktop session names its display, or the
// player chose SDL's video driver. Without one the game would run unseen and
// never end.
static bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}
#endif

int RunPlay(const GlobalOptions& options) {
#ifdef TAVORIN_HAVE_SDL
    if (!g_offscreen && !HasDisplay()) {
        std::fprintf(stderr, "tavorin: no display to show the game on (DISPLAY and WAYLAND_DISPLAY are not set): "
                             "start it from a desktop session, or give --offscreen to run it unseen\n");
        return 1;
    }
#endif
    auto store = OpenPlayerStore();
    if (!store) return 1;
#ifdef TAVORIN_HAVE_SDL
    Runtime rt(std::move(store));
    ConnectGameServer(rt, options);
    ConnectAdNetworks(rt);
    options.SeedRandom(rt.random());
    RegisterGameScenes(rt);
    RegisterAutoplayedLevels(rt);
    if (const char* first = FirstScene(rt)) rt.LoadSceneNow(first);
    tav::sdl::WindowOptions window;
    window.stats = g_stats;
    window.offscreen = g_offscreen;
    window.maxSeconds = g_seconds;
    return tav::sdl::RunWindowed(rt, window);
#else
    HeadlessRuntime rt(std::move(store));
    ConnectGameServer(rt, options);
    ConnectAdNetworks(rt);
    options.SeedRandom(rt.random());
    RegisterGameScenes(rt);
    const char* first = FirstScene(rt);
    if (first) rt.LoadSceneNow(first);
    std::printf("tavorin: this build has no window; the game runs headless for 5 s of game time.\n");
    rt.RunFor(5.0);
    rt.Quit();
    return 0;
#endif
}

static SubcommandRegistration playCommand("play", "Play the game (the default)", [](CLI::App& app) {
    app.add_flag("--stats", g_stats, "At exit, print frame-time percentiles and peak memory");
    app.add_flag("--offscreen", g_offscreen, "No display: draw into memory (measurements, CI)");
    app.add_option("--autoplay", g_playAutoplaySpeed,
                   "The automatic player plays every level at this speed (1 real time); the windows are yours")
        ->check(CLI::Range(0.0, 20.0));
    app.add_option("--seconds", g_seconds, "Quit after this many seconds (0: when the window closes)")
        ->check(CLI::NonNegativeNumber);
    return SubcommandRun(RunPlay);
});
