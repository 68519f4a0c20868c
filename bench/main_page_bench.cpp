// The main page without a display, in software: from the program's start to the
// main page's first frame, and frames while the player drags and pinches the garden.
#ifdef TAVORIN_HAVE_SDL

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services.h"
#include "platform/store.h"
#include "scenes/scenes.h"

using namespace tav;

namespace {

// The real program, started afresh on an empty data directory without a display:
// what its --stats report says about the main page's first frame.
void BM_StartToMainPageFirstFrame(benchmark::State& state) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("tavorin-bench-start-" + std::to_string(::getpid()));
    std::vector<double> ms, peaks;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        const std::string command = std::string(TAVORIN_BINARY) + " --data-dir " + data.string() +
                                    " play --offscreen --stats --seconds 1 2>/dev/null";
        FILE* out = popen(command.c_str(), "r");
        if (!out) {
            state.SkipWithError("cannot start the program");
            return;
        }
        char line[256];
        double value = -1, peak = -1;
        while (std::fgets(line, sizeof line, out)) {
            double v = 0;
            if (std::sscanf(line, "Start to first frame of MainPage: %lf ms", &v) == 1) value = v;
            if (std::sscanf(line, "Peak memory (VmHWM): %lf MiB", &v) == 1) peak = v;
        }
        pclose(out);
        if (value < 0) {
            state.SkipWithError("the program showed no main page");
            return;
        }
        ms.push_back(value);
        peaks.push_back(peak);
    }
    std::filesystem::remove_all(data);
    state.counters["median_ms"] = sdl::Percentile(ms, 50);
    state.counters["max_ms"] = sdl::Percentile(ms, 100);
    // The program's own peak over its second on the main page.
    state.counters["peak_MiB"] = sdl::Percentile(peaks, 100);
}
BENCHMARK(BM_StartToMainPageFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The main page with the whole house, loaded and drawn for the first time in software
// (every picture it shows rasterised), at 540 x 960 and 1080 x 1920.
void BM_MainPageFirstFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = w * 16 / 9;
    std::vector<double> ms;
    sdl::ResetPeakMemory();
    for (auto _ : state) {
        HeadlessRuntime rt{MakeMemoryStore()};
        RegisterGameScenes(rt);
        const auto t0 = std::chrono::steady_clock::now();
        rt.LoadSceneNow("MainPage");
        sdl::OffscreenWindow window(rt, w, h);
        if (!window.ok()) {
            state.SkipWithError("no offscreen window");
            return;
        }
        window.Frame(1.0 / 60);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["median_ms"] = sdl::Percentile(ms, 50);
    state.counters["max_ms"] = sdl::Percentile(ms, 100);
    state.counters["peak_MiB"] = sdl::PeakMemoryMiB();
}
BENCHMARK(BM_MainPageFirstFrame)->Arg(540)->Arg(1080)->ArgName("width")->Unit(benchmark::kMillisecond)->Iterations(5);

// Frames of the main page while a finger drags the garden in circles and the wheel
// zooms in and out: the camera moves every frame, so the whole garden is drawn anew.
// peak_MiB is this benchmark's own peak resident memory.
void BM_MainPagePanZoomFrame(benchmark::State& state) {
    sdl::ResetPeakMemory();  // this benchmark's own peak, not the ones before it
    HeadlessRuntime rt{MakeMemoryStore()};
    RegisterGameScenes(rt);
    // The story's opening cutscenes seen: no cutscene holds the camera while the finger drags.
    rt.store().SetInt("NextCutsceneNumber", 2);
    rt.LoadSceneNow("MainPage");
    const int w = static_cast<int>(state.range(0)), h = w * 16 / 9;
    sdl::OffscreenWindow window(rt, w, h);
    if (!window.ok()) {
        state.SkipWithError("no offscreen window");
        return;
    }
    for (int i = 0; i < 60; ++i) window.Frame(1.0 / 60);  // warm caches
    InputState& in = rt.input();
    in.pointerHeld = in.pointerDownThisFrame = true;
    in.pointerScreen = {540, 960};
    std::vector<double> frames;
    int frame = 0;
    for (auto _ : state) {
        const double a = frame * 0.05;
        in.pointerScreen = {540 + 250 * static_cast<float>(std::cos(a)), 960 + 250 * static_cast<float>(std::sin(a))};
        in.mouseWheelDelta = frame % 120 < 60 ? 0.05f : -0.05f;
        const auto t0 = std::chrono::steady_clock::now();
        window.Frame(1.0 / 60);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        in.BeginFrame();
        ++frame;
    }
    in = InputState{};
    state.counters["median_ms"] = sdl::Percentile(frames, 50);
    state.counters["p99_ms"] = sdl::Percentile(frames, 99);
    state.counters["peak_MiB"] = sdl::PeakMemoryMiB();
}
BENCHMARK(BM_MainPagePanZoomFrame)
    ->Arg(540)
    ->Arg(1080)
    ->ArgName("width")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

}  // namespace

#endif  // TAVORIN_HAVE_SDL
