// What one headless play costs: levels 1 to 20 of the shipped table, 5 plays
// each, played in this process by the autoplay worker's own range runner, at
// time scale 1. Reports plays per core-second (the thread's CPU time) and how
// many times faster than real time the game runs.
#include <benchmark/benchmark.h>

#include <ctime>

#include "app/autoplay_worker.h"

using namespace tav;

namespace {

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_PlayCost(benchmark::State& state) {
    size_t plays = 0;
    double cpu = 0, game = 0;
    for (auto _ : state) {
        AutoplaySettings settings;
        settings.seed = 2024;
        AutoplayRangeRunner::Events events;
        size_t ended = 0;
        events.end = [&](const PlayResult&) { ++ended; };
        AutoplayRangeRunner runner(settings, events);
        const double start = ThreadCpuSeconds();
        runner.Run({1, 20, 0, 5});
        cpu += ThreadCpuSeconds() - start;
        game += runner.gameSeconds();
        plays += ended;
    }
    state.counters["plays"] = static_cast<double>(plays);
    state.counters["plays_per_core_s"] = cpu > 0 ? static_cast<double>(plays) / cpu : 0;
    state.counters["x_real_time"] = cpu > 0 ? game / cpu : 0;
}
BENCHMARK(BM_PlayCost)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
