// Match detection on a 9 x 9 board: GetMatch (with pattern classification) and
// CanMatch, in nanoseconds per call.
#include <benchmark/benchmark.h>

#include <chrono>

#include "board/my_grid.h"
#include "board/piece_catalog.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/services.h"

using namespace tav;

namespace {

constexpr int kSize = 9;

// A 9 x 9 board of predefined colours. `lines` puts a few ready-made shapes on it
// (rows of three to five, an L, a square), otherwise it is the first fill's board.
struct BenchBoard {
    HeadlessRuntime rt{MakeMemoryStore()};
    MyGrid* grid = nullptr;

    explicit BenchBoard(bool lines) {
        rt.random().Seed(7);
        GameObject& board = rt.CreateObject("Board");
        board.SetActive(false);
        LevelManager& lm = board.AddComponent<LevelManager>();
        lm.availableNormalPieces = {0, 1, 2, 3, 4};
        lm.restrictFourPieceMatches = lm.restrictFivePieceMatches = true;
        grid = &board.AddComponent<MyGrid>();
        grid->textFile.clear();
        PieceCatalog::Shipped().ConfigureBoard(*grid);
        grid->xDim = grid->yDim = kSize;
        if (lines) {
            const char* rows[kSize] = {"RRRGBYYPB", "GBYRRRRGY", "YPGBYPBYG", "RRRRRGBGP", "BGYPBRGYB",
                                       "GRGYGRPBY", "PRBGRRRGP", "GRYBYPBYG", "YBGPGBYGB"};
            const std::string letters = "YRPBG";
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    grid->normalPieces.push_back({static_cast<int>(letters.find(rows[y][x])), x, y});
        }
        board.SetActive(true);
        rt.RunFor(0.3);  // the first fill's clean-up
    }
    ~BenchBoard() { MyGrid::Pieces.Clear(); }
};

double g_loopNanos = 0;
template <class F>
void TimedLoop(benchmark::State& state, F&& body) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    g_loopNanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}
double NanosPerCall(const benchmark::State& state, int calls) {
    return g_loopNanos / (static_cast<double>(state.iterations()) * calls);
}

// GetMatch at every cell, as the sweep after a refill step makes it (without marking).
void BM_GetMatchEveryCell(benchmark::State& state) {
    BenchBoard b(state.range(0) != 0);
    int found = 0;
    TimedLoop(state, [&] {
        for (int x = 0; x < kSize; ++x)
            for (int y = 0; y < kSize; ++y) {
                MatchResult m = b.grid->GetMatch(MyGrid::Pieces.At(x, y), x, y, true, false);
                found += m.found;
                benchmark::DoNotOptimize(m);
            }
    });
    state.counters["ns_per_call"] = NanosPerCall(state, kSize * kSize);
    state.counters["matches"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GetMatchEveryCell)->Arg(0)->Arg(1)->ArgName("with_lines")->Unit(benchmark::kMicrosecond);

// CanMatch of every piece toward each of its four neighbours, as hints and refills ask it.
void BM_CanMatchEveryMove(benchmark::State& state) {
    BenchBoard b(state.range(0) != 0);
    int yes = 0, calls = 0;
    constexpr int dirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    TimedLoop(state, [&] {
        calls = 0;
        for (int x = 0; x < kSize; ++x)
            for (int y = 0; y < kSize; ++y)
                for (const auto& d : dirs) {
                    const int x2 = x + d[0], y2 = y + d[1];
                    if (x2 < 0 || y2 < 0 || x2 >= kSize || y2 >= kSize) continue;
                    yes += b.grid->CanMatch(MyGrid::Pieces.At(x, y), x2, y2);
                    ++calls;
                }
    });
    benchmark::DoNotOptimize(yes);
    state.counters["ns_per_call"] = NanosPerCall(state, calls);
}
BENCHMARK(BM_CanMatchEveryMove)->Arg(0)->Arg(1)->ArgName("with_lines")->Unit(benchmark::kMicrosecond);

}  // namespace
