// `tavorin screenshot`: runs a scene without a display for some seconds of game
// time and writes what the window shows as a PNG.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>

#include "app/app.h"
#include "board/level_table.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/store_values.h"
#include "progress/player_keys.h"
#include "scenes/match3_scene.h"
#include "scenes/scenes.h"
#ifdef TAVORIN_HAVE_SDL
#include "platform/sdl/sdl_backend.h"

using tav::GameObject;
using tav::MakeMemoryStore;
using tav::OutputTarget;
using tav::ReadTextAsset;
using tav::Runtime;
#endif

namespace {

// CLI11 writes the parsed options straight into these fields, so an option left out keeps the
// default given here. A level of 0 means none was asked for, as the option's PositiveNumber check
// refuses a typed 0.
struct ScreenshotOptions {
    std::string scene = "Match3";
    int level = 0;
    double seconds = 3;
    bool autoplay = false;
    std::string out;
    int width = 540, height = 960;
};
ScreenshotOptions g_shot;
// An hour of game time: a picture taken later than that is not worth the wait.
constexpr double kMostSeconds = 3600;

// Checks the arguments first, then loads the scene and lets RenderScreenshot run it and write the
// picture. Returns 2 for an unknown scene or too long a time, 1 when the output, level, loading or
// drawing fails, and 0 once the picture is written.
int RunScreenshot(const GlobalOptions& global) {
#ifdef TAVORIN_HAVE_SDL
    // The same picture for the same command line, unless a seed says otherwise.
    // The player's own progress is neither read nor changed.
    Runtime rt(MakeMemoryStore());
    rt.random().Seed(1);
    // Comes after the fixed seed, so that a seed from the command line has the last word.
    global.SeedRandom(rt.random());
    RegisterGameScenes(rt);
    if (!rt.HasScene(g_shot.scene)) {
        std::fprintf(stderr, "tavorin screenshot: there is no scene \"%s\"\n", g_shot.scene.c_str());
        return 2;
    }
    // The option's NonNegativeNumber check sets no upper limit, so a huge or infinite time is
    // stopped here: 3600 passes, 3600.5 does not.
    if (!std::isfinite(g_shot.seconds) || g_shot.seconds > kMostSeconds) {
        std::fprintf(stderr, "tavorin screenshot: --seconds: at most %.0f s of game time\n", kMostSeconds);
        return 2;
    }
    // Tried before the scene runs, so that an unusable path fails at once and not after up to an
    // hour of game time.
    if (auto target = OutputTarget(g_shot.out); !target) {
        std::fprintf(stderr, "tavorin screenshot: %s\n", target.Describe().c_str());
        return 1;
    }
    if (g_shot.level > 0 && g_shot.scene == "Match3") {
        const auto table = ReadTextAsset("levels.csv");
        // No value when the table or the level's line cannot be read, an empty list when the table
        // lacks the level. Both end the command, but only the first adds the note in brackets.
        const auto lines = table ? ReadLevelLines(*table, "levels.csv", g_shot.level) : std::nullopt;
        if (!lines || lines->empty()) {
            std::fprintf(stderr, "tavorin screenshot: level %d is not in the level table%s\n", g_shot.level,
                         lines ? "" : " (or its line cannot be read)");
            return 1;
        }
    }
    // The level reaches the scene through the store, as the player's next level, so it has to be
    // set before LoadSceneNow.
    if (g_shot.level > 0) SetInt(rt.store(), keys::FinalLevel, g_shot.level);
    if (g_shot.scene == "Match3" && g_shot.autoplay) {
        const int played = g_shot.level > 0 ? g_shot.level : GetInt(rt.store(), keys::FinalLevel);
        // Registers Match3 again with a builder that also starts the automatic player, so this
        // belongs after RegisterGameScenes and before LoadSceneNow. The builder runs later, hence
        // the level is captured by value.
        rt.RegisterScene("Match3", [played](Runtime& r) {
            BuildMatch3Scene(r, [played](GameObject& level) { PlayLevelByItself(level, played); });
        });
    } else if (g_shot.autoplay) {
        // Only a notice: the scene is still drawn, without the automatic player.
        std::fprintf(stderr, "tavorin screenshot: --autoplay plays a level; the scene \"%s\" has none\n",
                     g_shot.scene.c_str());
    }
    if (!rt.LoadSceneNow(g_shot.scene)) {
        std::fprintf(stderr, "tavorin screenshot: the scene \"%s\" could not be loaded\n", g_shot.scene.c_str());
        return 1;
    }
    if (!tav::sdl::RenderScreenshot(rt, g_shot.seconds, g_shot.out, g_shot.width, g_shot.height)) {
        std::fprintf(stderr, "tavorin screenshot: no picture was written to %s\n", g_shot.out.c_str());
        return 1;
    }
    return 0;
#else
    (void)global;
    std::fprintf(stderr, "tavorin screenshot: this build has no window backend\n");
    return 1;
#endif
}

}  // namespace

static SubcommandRegistration screenshotCommand(
    "screenshot", "Draw a scene into a PNG without a display", [](CLI::App& app) {
        app.add_option("--scene", g_shot.scene, "The scene to draw (Match3, MainPage)");
        app.add_option("--level", g_shot.level, "The level to play (as the player's next level)")
            ->check(CLI::PositiveNumber);
        app.add_option("--seconds", g_shot.seconds, "Game time to run before the picture is taken")
            ->check(CLI::NonNegativeNumber);
        app.add_flag("--autoplay", g_shot.autoplay, "Let the automatic player play the level");
        app.add_option("--out", g_shot.out, "The PNG file to write")->required();
        app.add_option("--width", g_shot.width, "Picture width in pixels")->check(CLI::Range(90, 4096));
        app.add_option("--height", g_shot.height, "Picture height in pixels")->check(CLI::Range(160, 4096));
        return SubcommandRun(RunScreenshot);
    });
