// The window backend's cost per frame: a 9 x 9 board in a cascade (every piece
// falling, some pulsing), its cell backgrounds, and a level's interface with
// Persian labels, one of them counting. Drawn without a display, in software.
#ifdef TAVORIN_HAVE_SDL

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services.h"

using namespace tav;

namespace {

namespace fs = std::filesystem;

// Art of about the real pieces' make: a shaded disc with a symbol on it.
class BenchArt {
public:
    // Saves the current asset root, writes the pictures and only then points the asset root at
    // them; the process number in the directory name keeps benchmarks running side by side apart.
    BenchArt() : previous_(AssetRoot()) {
        dir_ = fs::temp_directory_path() / ("tavorin_bench_art_" + std::to_string(getpid()));
        fs::create_directories(dir_ / "art" / "bench");
        const char* colours[] = {"#f5c518", "#e53935", "#ec407a", "#1e88e5", "#43a047"};
        for (int i = 0; i < 5; ++i)
            Write("bench/piece" + std::to_string(i),
                  std::string(R"svg(<defs><radialGradient id="g" cx="40%" cy="35%" r="70%"><stop offset="0" stop-color="#fff"/>)svg"
                              R"svg(<stop offset="0.35" stop-color=")svg") + colours[i] +
                      R"svg("/><stop offset="1" stop-color="#333"/></radialGradient></defs>)svg"
                      R"svg(<circle cx="50" cy="50" r="44" fill="url(#g)" stroke="#222" stroke-width="3"/>)svg"
                      R"svg(<path d="M50 22 L60 45 L84 47 L65 62 L71 86 L50 73 L29 86 L35 62 L16 47 L40 45 Z" fill="#fff" opacity="0.8"/>)svg");
        Write("bench/cell", R"svg(<rect x="2" y="2" width="96" height="96" rx="12" fill="#2b3a67" stroke="#8fa3d9" stroke-width="2"/>)svg");
        Write("bench/panel", R"svg(<rect x="2" y="2" width="96" height="96" rx="18" fill="#fbe9c6" stroke="#a0522d" stroke-width="4"/>)svg");
        SetAssetRoot(dir_.string());
    }
    // The old root comes back before the files go, so the asset root is not left naming a deleted
    // directory.
    ~BenchArt() {
        SetAssetRoot(previous_);
        fs::remove_all(dir_);
    }

private:
    // The name has no extension and matches the sprite names, such as bench/cell. The temporary
    // stream closes the file when the statement ends, before anything reads it.
    void Write(const std::string& name, const std::string& body) {
        std::ofstream(dir_ / "art" / (name + ".svg"))
            << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)svg" << body
            << "</svg>";
    }
    fs::path dir_;
    std::string previous_;
};

// A piece that keeps falling through the board and comes in again at the top.
class Faller : public Component {
public:
    float speed = 6;
    float phase = 0;
    void Update() override {
        Vec3 p = transform().position;
        p.y -= speed * runtime().time().deltaTime;
        // Adds the board's height of 9 rather than setting a fixed top, so the overshoot is kept
        // and the pieces of a column stay one unit apart: -4.55 becomes 4.45.
        if (p.y < -4.5f) p.y += 9;
        transform().position = p;
        phase += runtime().time().deltaTime;
        // The negative half of the sine is cut to 0, so a piece rests at scale 1 for half of each
        // period of about 0.9 seconds and swells to at most 1.15 in the other half.
        const float pulse = 1 + 0.15f * std::max(0.f, std::sin(phase * 7));
        transform().scale = {pulse, pulse};
    }
};

// Counts up, as the score does during a cascade.
class Counter : public Component {
public:
    int value = 0;
    void Update() override {
        // The text changes on every sixth frame, ten times a second at 60 frames, so the label
        // keeps changing while frames are measured. There must be a Text on the same object.
        if (runtime().time().frameCount % 6 == 0) GetComponent<Text>()->SetText("امتیاز " + std::to_string(value += 30));
    }
};

void BuildLevelScene(Runtime& rt) {
    GameObject& camObj = rt.CreateObject("Main Camera");
    camObj.AddComponent<Camera>().orthographicSize = 8;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            GameObject& cell = rt.CreateObject("cell");
            // Columns and rows 0 to 8 land on -4 to 4, which centres the board on the origin and
            // fits the wrap at -4.5 in Faller.
            cell.transform.position = {x - 4.f, y - 4.f, 0};
            auto& sr = cell.AddComponent<SpriteRenderer>();
            sr.sprite = {"bench/cell"};
            GameObject& piece = rt.CreateObject("piece");
            piece.transform.position = {x - 4.f, y - 4.f, 0};
            auto& ps = piece.AddComponent<SpriteRenderer>();
            // One step in x moves the picture number on by 2 and one step in y by 3, modulo 5, so
            // neighbours start with different pictures: cell (2, 1) gives 17 % 5 = 2.
            ps.sprite = {"bench/piece" + std::to_string((x * 7 + y * 3) % 5)};
            ps.size = {0.9f, 0.9f};
            ps.sortingOrder = 1;
            piece.AddComponent<PointerTarget>();
            auto& f = piece.AddComponent<Faller>();
            f.phase = static_cast<float>(x + y);
        }
    GameObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    // A null sprite leaves the image without a picture, as for the progress bar, which gets a
    // colour instead.
    auto addImage = [&](const char* name, Vec2 at, Vec2 size, const char* sprite) -> GameObject& {
        GameObject& o = canvas.CreateChild(name);
        o.transform.position = {at.x, at.y, 0};
        auto& img = o.AddComponent<Image>();
        img.size = size;
        if (sprite) img.sprite = {sprite};
        return o;
    };
    auto addText = [&](GameObject& parent, const std::string& text, float size) -> Text& {
        GameObject& o = parent.CreateChild("label");
        auto& t = o.AddComponent<Text>();
        t.SetText(text);
        t.fontSize = size;
        t.size = {400, 120};
        t.color = {0.2f, 0.1f, 0.05f, 1};
        return t;
    };
    addText(addImage("goals", {-250, 800}, {450, 220}, "bench/panel"), "<color=#e53935>۲۰</color> قرمز", 56);
    addText(addImage("moves", {250, 800}, {450, 220}, "bench/panel"), "۲۵<br><size=36>حرکت</size>", 64);
    addImage("goal icon", {-400, 800}, {100, 100}, "bench/piece1");
    GameObject& score = addImage("score", {0, -820}, {700, 160}, "bench/panel");
    // Counter goes on the label's object and not on the panel, because it looks for the Text
    // beside it.
    addText(score, "امتیاز ۰", 56).gameObject().AddComponent<Counter>();
    GameObject& bar = addImage("progress", {0, -700}, {600, 40}, nullptr);
    bar.GetComponent<Image>()->color = {0.3f, 0.8f, 0.3f, 1};
    bar.GetComponent<Image>()->fillAmount = 0.6f;
}

using sdl::PeakMemoryMiB;
using sdl::Percentile;

void BM_SdlCascadeFrame(benchmark::State& state) {
    // Declared before the runtime and the window, so it is destroyed after them and the pictures
    // outlast whatever may still read them.
    BenchArt art;
    HeadlessRuntime rt;
    BuildLevelScene(rt);
    const int w = static_cast<int>(state.range(0)), h = w * 16 / 9;
    sdl::OffscreenWindow window(rt, w, h);
    if (!window.ok()) {
        state.SkipWithError("no offscreen window");
        return;
    }
    for (int i = 0; i < 30; ++i) window.Frame(1.0 / 60);  // warm the texture caches
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        window.Frame(1.0 / 60);
        // The clock is read before push_back runs, so the growth of the vector isn't part of a
        // sample.
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["median_ms"] = Percentile(ms, 50);
    state.counters["p99_ms"] = Percentile(ms, 99);
    state.counters["max_ms"] = Percentile(ms, 100);
    state.counters["peak_MiB"] = PeakMemoryMiB();
}
BENCHMARK(BM_SdlCascadeFrame)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond)->Iterations(600);

// Building the scene and drawing its first frame with cold caches: every SVG
// parsed and rasterised, every label laid out (the fonts were found before).
void BM_SdlFirstFrame(benchmark::State& state) {
    // Art, runtime and window are made anew in each iteration to start cold, so the reported time
    // also includes writing and deleting the SVG files.
    for (auto _ : state) {
        BenchArt art;
        HeadlessRuntime rt;
        BuildLevelScene(rt);
        sdl::OffscreenWindow window(rt, 540, 960);
        window.Frame(1.0 / 60);
    }
}
BENCHMARK(BM_SdlFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

#endif  // TAVORIN_HAVE_SDL
