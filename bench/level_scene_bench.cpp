// The real level scene drawn without a display, in software: a 9 x 9 board of five
// colours that the automatic player keeps playing, so that cascades follow each
// other, with the game's own art, labels, clips and windows.
#ifdef TAVORIN_HAVE_SDL

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services.h"
#include "platform/store.h"
#include "scenes/match3_scene.h"
#include "scenes/scenes.h"

using namespace tav;

namespace {

// Level 1 of this table: 9 x 9, five colours, a goal too large to be reached.
constexpr const char* kNineByNine = "1,99,False,1,900,0,0,9,9,0,0,0,0,5,0,1,2,3,4,0\n";

using sdl::PeakMemoryMiB;
using sdl::Percentile;

// The level scene on the 9 x 9 table, the automatic player moving as soon as the board is still.
struct NineByNine {
    HeadlessRuntime rt{MakeMemoryStore()};

    NineByNine() {
        OverrideTextAsset("levels.csv", kNineByNine);
        rt.random().Seed(3);
        RegisterGameScenes(rt);
        rt.RegisterScene("Match3", [](Runtime& r) {
            BuildMatch3Scene(r, [](GameObject& level) {
                PlayLevelByItself(level, 1);
                level.GetComponent<LevelManager>()->timeBetweenMoves = 0.2f;
            });
        });
    }
    ~NineByNine() { ClearTextAssetOverrides(); }
    MyGrid* Grid() const { return rt.FindComponent<MyGrid>(); }
};

// Frame CPU time while the board is busy (pieces clearing, falling and refilling).
// `draw` 0 measures the game alone, 1 the game and the software drawing.
void BM_LevelSceneCascadeFrame(benchmark::State& state) {
    NineByNine level;
    level.rt.LoadSceneNow("Match3");
    const int w = static_cast<int>(state.range(0)), h = w * 16 / 9;
    const bool draw = state.range(1) != 0;
    sdl::OffscreenWindow window(level.rt, w, h);
    if (!window.ok()) {
        state.SkipWithError("no offscreen window");
        return;
    }
    for (int i = 0; i < 180; ++i) window.Frame(1.0 / 60, draw);  // the first fill, and warm caches
    std::vector<double> busy;
    size_t frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        window.Frame(1.0 / 60, draw);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
        if (MyGrid* g = level.Grid(); g && g->boardIsBusy) busy.push_back(ms);
    }
    state.counters["median_ms"] = Percentile(busy, 50);
    state.counters["p99_ms"] = Percentile(busy, 99);
    state.counters["max_ms"] = Percentile(busy, 100);
    state.counters["busy_frames"] = static_cast<double>(busy.size());
    state.counters["peak_MiB"] = PeakMemoryMiB();
    LevelManager* session = level.rt.FindComponent<LevelManager>();
    state.counters["moves_played"] = session ? session->moveNumber - session->CurrentMoveNumber : 0;
    (void)frames;
}
BENCHMARK(BM_LevelSceneCascadeFrame)
    ->Args({540, 0})
    ->Args({540, 1})
    ->Args({1080, 1})
    ->ArgNames({"width", "draw"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1800);

// Loading the level scene and drawing its first frame with cold caches: every
// picture parsed and rasterised, every label laid out (the fonts were found before).
void BM_LevelSceneFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        NineByNine level;
        level.rt.LoadSceneNow("Match3");
        sdl::OffscreenWindow window(level.rt, 540, 960);
        window.Frame(1.0 / 60);
    }
}
BENCHMARK(BM_LevelSceneFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

#endif  // TAVORIN_HAVE_SDL
