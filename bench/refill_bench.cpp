// A full refill cycle: a 9 x 9 board whose every normal piece was cleared at
// once (as the dead-lock reset does) is refilled and swept until it is stable.
// Reports the frames the cycle takes and the wall time it costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "board/my_grid.h"
#include "board/piece_catalog.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/services.h"

namespace {

constexpr int kSize = 9;

struct Board {
    std::unique_ptr<tav::HeadlessRuntime> runtime;
    MyGrid* grid = nullptr;
};

// A settled 9 x 9 board of five colours, with play enabled.
Board MakeBoard(uint64_t seed) {
    Board b;
    b.runtime = std::make_unique<tav::HeadlessRuntime>(tav::MakeMemoryStore());
    b.runtime->random().Seed(seed);
    tav::GameObject& object = b.runtime->CreateObject("Board");
    object.SetActive(false);
    auto& lm = object.AddComponent<LevelManager>();
    auto& grid = object.AddComponent<MyGrid>();
    lm.availableNormalPieces = {0, 1, 2, 3, 4};
    lm.selections.assign(5, true);
    lm.moveNumber = lm.CurrentMoveNumber = 30;
    grid.textFile.clear();
    PieceCatalog::Shipped().ConfigureBoard(grid);
    grid.xDim = grid.yDim = kSize;
    object.SetActive(true);  // builds and first-fills the board
    b.runtime->RunUntil([&] { return grid.GamePlayEnable; }, 5);
    b.grid = &grid;
    return b;
}

void BM_FullRefillCycle(benchmark::State& state) {
    double frames = 0, gameSeconds = 0, wallMicros = 0;
    int cycles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Board b = MakeBoard(17 + static_cast<uint64_t>(cycles));
        for (int x = 0; x < kSize; ++x)
            for (int y = 0; y < kSize; ++y)
                if (MyGamePiece* p = MyGrid::Pieces.At(x, y); p && p->type == PieceType::Normal) p->Clear(true);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const uint64_t firstFrame = b.runtime->time().frameCount;
        const double firstTime = b.runtime->time().time;
        b.grid->Fill();
        while (b.grid->isFilling) b.runtime->Step();
        wallMicros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        frames += static_cast<double>(b.runtime->time().frameCount - firstFrame);
        gameSeconds += b.runtime->time().time - firstTime;
        ++cycles;

        state.PauseTiming();
        b.runtime.reset();
        MyGrid::Pieces.Clear();
        state.ResumeTiming();
    }
    state.counters["frames_per_cycle"] = frames / cycles;
    state.counters["game_s_per_cycle"] = gameSeconds / cycles;
    state.counters["us_per_cycle"] = wallMicros / cycles;
    state.counters["us_per_frame"] = wallMicros / frames;
}
BENCHMARK(BM_FullRefillCycle)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
