// A cutscene frame on the main page: the shipped house, its four characters walking
// between the rooms of one floor and back, drawn in software without a display.
#ifdef TAVORIN_HAVE_SDL

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/sdl/sdl_backend.h"
#include "renovation/house.h"
#include "story/house_binding.h"
#include "story/story_builder.h"

using namespace tav;

namespace {

void BM_CutsceneFrameFourWalkers(benchmark::State& state) {
    // Comes before the scene is built, so that peak_MiB at the end takes in the loading of the
    // house and story as well as the frames.
    sdl::ResetPeakMemory();
    HeadlessRuntime rt;
    rt.store().SetInt("NextCutsceneNumber", 2);  // nothing starts by itself
    rt.store().SetInt("FinalLevel", 2);
    GameObject& cam = rt.CreateObject("Main Camera");
    cam.AddComponent<Camera>().orthographicSize = 4;
    cam.SetPosition(Vec3{0, -3, 0});
    GameObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    House house = BuildHouse(rt, nullptr);
    // BuildStory is given these bindings, so the house, the canvas and the figure builder have to
    // be in place before it is called.
    StoryBindings bind;
    BindHouse(bind, house, HouseContent::Shipped());
    bind.canvas = &canvas;
    bind.buildFigure = StoryFigureBuilder(-45);
    Story story = BuildStory(rt, StoryContent::Shipped(), bind);
    rt.Step();
    // Garden points: gate, fountain, front steps, car, bench.
    const int there[] = {0, 1, 10, 11}, back[] = {11, 10, 1, 0};
    // Each walker starts on its own point of there, and the same index numbers later serve as
    // WalkTo targets.
    for (int who = 0; who < 4; ++who) {
        story.characters[who]->SetActive(true);
        story.characters[who]->SetPosition(bind.navigationPoints[size_t(there[who])]);
    }
    sdl::OffscreenWindow window(rt, 540, 960);
    if (!window.ok()) {
        state.SkipWithError("no offscreen window");
        return;
    }
    int leg = 0;
    // Even legs go to back and odd ones to there. As the walkers start on there, leg 0 must use
    // back: walker 0 goes from point 0 to 11 while walker 3 goes from 11 to 0.
    auto walk = [&] {
        for (int who = 0; who < 4; ++who) story.Character(who)->WalkTo(leg % 2 ? there[who] : back[who]);
        ++leg;
    };
    walk();
    for (int i = 0; i < 30; ++i) window.Frame(1.0 / 60);  // warm the caches
    std::vector<double> ms;
    int frame = 0;
    for (auto _ : state) {
        // In 600 frames this sends them off again three times, at 180, 360 and 540, and stays
        // outside the span kept in ms.
        if (++frame % 180 == 0) walk();
        const auto t0 = std::chrono::steady_clock::now();
        window.Frame(1.0 / 60);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["median_ms"] = sdl::Percentile(ms, 50);
    state.counters["p99_ms"] = sdl::Percentile(ms, 99);
    state.counters["peak_MiB"] = sdl::PeakMemoryMiB();
}
BENCHMARK(BM_CutsceneFrameFourWalkers)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

#endif  // TAVORIN_HAVE_SDL
