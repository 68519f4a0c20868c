// The runtime's per-frame costs: component updates, sequence resumes, object size.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>

#include "platform/headless/headless.h"

using namespace tav;

namespace {

struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += runtime().time().deltaTime; }
};

struct Ticker : Component {
    int ticks = 0;
    Sequence Tick() {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }
};

constexpr int kCount = 2000;

// Wall time of the measured loop per item, in nanoseconds (set by the loop below).
double g_loopNanos = 0;
double NanosPerItem(const benchmark::State& state, int perIteration) {
    return g_loopNanos / (static_cast<double>(state.iterations()) * perIteration);
}
template <class F>
void TimedLoop(benchmark::State& state, F&& body) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    g_loopNanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// One frame of 2,000 objects that each have an Update; reports ns per update.
void BM_FrameUpdates(benchmark::State& state) {
    HeadlessRuntime rt;
    for (int i = 0; i < kCount; ++i) rt.CreateObject("o").AddComponent<Spinner>();
    rt.Step();
    TimedLoop(state, [&] { rt.Step(); });
    state.counters["ns_per_update"] = NanosPerItem(state, kCount);
}
BENCHMARK(BM_FrameUpdates)->Unit(benchmark::kMicrosecond);

// One frame in which 2,000 sequences resume and wait again; reports ns per resume.
void BM_FrameSequenceResumes(benchmark::State& state) {
    HeadlessRuntime rt;
    for (int i = 0; i < kCount; ++i) {
        auto& t = rt.CreateObject("o").AddComponent<Ticker>();
        t.StartSequence(t.Tick());
    }
    rt.Step();
    TimedLoop(state, [&] { rt.Step(); });
    state.counters["ns_per_resume"] = NanosPerItem(state, kCount);
}
BENCHMARK(BM_FrameSequenceResumes)->Unit(benchmark::kMicrosecond);

// Heap bytes of one empty scene object.
void BM_EmptyObjectBytes(benchmark::State& state) {
    double bytes = 0;
    for (auto _ : state) {
        HeadlessRuntime rt;
        rt.CreateObject("warm-up");
        size_t before = mallinfo2().uordblks;
        for (int i = 0; i < kCount; ++i) rt.CreateObject("Normal (3,4)");
        size_t after = mallinfo2().uordblks;
        bytes = static_cast<double>(after - before) / kCount;
    }
    state.counters["bytes_per_object"] = bytes;
}
BENCHMARK(BM_EmptyObjectBytes)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
