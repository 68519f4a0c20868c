// The automatic player: the time it takes to decide a move on a full 9 x 9
// board, and the autoplay tool's own figures (plays per second, times real time
// on one worker, and the speed-up with 2, 4 and 8 workers).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "app/autoplay_pool.h"
#include "autoplay/autoplay_manager.h"
#include "board/my_grid.h"
#include "board/piece_catalog.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/services.h"

using namespace tav;

namespace {

// A 9 x 9 board after its first fill, with a red goal open and a few specials
// and stones, as boards are in the middle of a level.
struct DecisionBoard {
    HeadlessRuntime rt{MakeMemoryStore()};
    MyGrid* grid = nullptr;
    AutoplayManager* player = nullptr;

    explicit DecisionBoard(uint64_t seed) {
        rt.random().Seed(seed);
        GameObject& board = rt.CreateObject("Board");
        board.SetActive(false);
        LevelManager& lm = board.AddComponent<LevelManager>();
        lm.availableNormalPieces = {0, 1, 2, 3, 4};
        lm.Goal1Type = 1;
        lm.Goal1Number = 30;
        grid = &board.AddComponent<MyGrid>();
        grid->textFile.clear();
        PieceCatalog::Shipped().ConfigureBoard(*grid);
        grid->xDim = grid->yDim = 9;
        grid->ObstaclesPieces = {{PieceType::Stone, 2, 6}, {PieceType::Stone, 6, 6}, {PieceType::Clear_Row, 4, 2},
                                 {PieceType::Bomb, 1, 1}, {PieceType::PaperPlane, 7, 3}};
        board.SetActive(true);
        rt.RunFor(2.5);  // the first fill's clean-up and the hand-off to play
        player = &board.AddComponent<AutoplayManager>();
    }
    ~DecisionBoard() { MyGrid::Pieces.Clear(); }
};

void BM_AutoplayDecision(benchmark::State& state) {
    DecisionBoard b(static_cast<uint64_t>(state.range(0)));
    size_t candidates = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        AutoplayDecision d = b.player->ChooseMove();
        benchmark::DoNotOptimize(d);
    }
    const double micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    candidates = b.player->CollectCandidates().size();
    state.counters["us_per_decision"] = micros / static_cast<double>(state.iterations());
    state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK(BM_AutoplayDecision)->Arg(1)->Arg(2)->Arg(3)->ArgName("board")->Unit(benchmark::kMicrosecond);

// Levels 1 to 10 of the shipped table, 3 plays each, at time scale 1.
std::map<int, double> g_wall;  // workers -> wall seconds

void BM_AutoplayTool(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    AutoplayPoolOptions o;
    for (int level = 1; level <= 10; ++level) o.levels.push_back(level);
    o.repeats = 3;
    o.jobs = jobs;
    o.settings.seed = 2024;
    o.workerBinary = TAVORIN_BINARY;
    AutoplayPoolOutcome out;
    for (auto _ : state) out = RunAutoplayPool(o);
    if (!out.failures.empty() || out.results.empty()) {
        state.SkipWithError("plays failed");
        return;
    }
    g_wall[jobs] = out.wallSeconds;
    state.counters["plays"] = static_cast<double>(out.results.size());
    state.counters["plays_per_s"] = static_cast<double>(out.results.size()) / out.wallSeconds;
    state.counters["x_real_time"] = out.gameSeconds / out.wallSeconds;
    if (g_wall.count(1)) {
        const double speedup = g_wall[1] / out.wallSeconds;
        state.counters["speedup"] = speedup;
        state.counters["efficiency"] = speedup / jobs;
    }
}
BENCHMARK(BM_AutoplayTool)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->ArgName("workers")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
