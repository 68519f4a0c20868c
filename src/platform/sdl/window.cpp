// The frame loop of the window, the screenshot without a display, and the
// frame-time report of `--stats`.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/sdl/sdl_internal.h"
#include "platform/services.h"

namespace tav::sdl {
namespace {

// Taken while the program's statics are made, just before main().
const auto kProgramStart = std::chrono::steady_clock::now();

double MillisecondsSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProgramStart).count();
}


struct FrameStats {
    std::vector<double> cpuMs;  // per frame, without the wait for the next frame
    double firstFrameMs = -1;   // from the program's start to the first frame shown
    // From the program's start to the first frame shown of each scene after the first.
    std::vector<std::pair<std::string, double>> sceneFirstFrameMs;

    void Print(const char* renderer) const {
        std::printf("Frames: %zu (renderer %s)\n", cpuMs.size(), renderer);
        std::printf("Start to first frame: %.1f ms\n", firstFrameMs);
        for (const auto& [scene, ms] : sceneFirstFrameMs)
            std::printf("Start to first frame of %s: %.1f ms\n", scene.c_str(), ms);
        std::printf("Frame CPU time (ms): median %.2f, 90th %.2f, 99th %.2f, max %.2f\n", Percentile(cpuMs, 50),
                    Percentile(cpuMs, 90), Percentile(cpuMs, 99), Percentile(cpuMs, 100));
        std::printf("Peak memory (VmHWM): %.1f MiB\n", PeakMemoryMiB());
        std::fflush(stdout);
    }
};

// The backend stands in for drawing and sound while it lives.
class Installed {
public:
    Installed(Runtime& rt, Backend& b) : rt_(rt), previousOnPlay_(rt.onAudioPlay) {
        rt.SetFrameHooks(&b);
        if (SoundPlayer* s = b.sound(); s && s->open())
            rt.onAudioPlay = [s](const AudioSource& src, const AudioClip& clip) { s->Play(src, clip); };
    }
    ~Installed() {
        rt_.SetFrameHooks(nullptr);
        rt_.onAudioPlay = previousOnPlay_;
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    Runtime& rt_;
    std::function<void(const AudioSource&, const AudioClip&)> previousOnPlay_;
};

RgbaImage ToRgba(const Pixels& px) {
    RgbaImage img;
    img.width = px.width;
    img.height = px.height;
    img.pixels.resize(px.argb.size() * 4);
    for (size_t i = 0; i < px.argb.size(); ++i) {
        const uint32_t p = px.argb[i];
        img.pixels[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
        img.pixels[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        img.pixels[i * 4 + 2] = static_cast<uint8_t>(p);
        img.pixels[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
    return img;
}

}  // namespace

double PeakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

bool ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

double Percentile(std::vector<double> sorted, double p) {
    if (sorted.empty()) return 0;
    std::sort(sorted.begin(), sorted.end());
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

int RunWindowed(Runtime& rt, const WindowOptions& options) {
    auto opened = Backend::Open(options);
    if (!opened) {
        LogError("Cannot open the game window: {}", opened.Describe());
        return 1;
    }
    std::unique_ptr<Backend> backend = std::move(*opened);
    Installed installed(rt, *backend);
    LogInfo("Drawing with the {} renderer", backend->rendererName());

    FrameStats stats;
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 runStart = SDL_GetPerformanceCounter();
    Uint64 previousStart = runStart;
    double deadline = 0;  // seconds since runStart when the next frame is due
    uint64_t shownLoads = 0;  // scene loads when the last frame was shown
    for (bool first = true;; first = false) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        const int fps = rt.time().targetFrameRate > 0 ? rt.time().targetFrameRate : 60;
        // The real length of the last frame; a long stall (a dragged window) counts as a quarter second.
        const double real = first ? 1.0 / fps : std::min(0.25, (frameStart - previousStart) / ticksPerSecond);
        previousStart = frameStart;

        const bool windowOpen = backend->HandleEvents(rt);
        if (!windowOpen) rt.Quit();
        // The frame draws the scene of its start; a load it asks for comes at its end.
        const uint64_t drawnLoads = rt.sceneLoads();
        const std::string drawnScene = rt.sceneName();
        rt.Step(real);
        if (!backend->drewThisFrame) backend->Draw(rt);
        backend->Present();

        const double now = (SDL_GetPerformanceCounter() - runStart) / ticksPerSecond;
        stats.cpuMs.push_back((SDL_GetPerformanceCounter() - frameStart) / ticksPerSecond * 1000.0);
        if (first) {
            stats.firstFrameMs = MillisecondsSinceStart();
            shownLoads = drawnLoads;
        } else if (drawnLoads != shownLoads) {
            // The frame just shown is the first of a scene loaded at the end of the one before.
            shownLoads = drawnLoads;
            stats.sceneFirstFrameMs.emplace_back(drawnScene, MillisecondsSinceStart());
        }
        if (!windowOpen || rt.quitRequested()) break;
        if (options.maxSeconds > 0 && now >= options.maxSeconds) {
            rt.Quit();
            break;
        }
        // Wait for the next frame's moment; after falling behind, start counting afresh.
        deadline += 1.0 / fps;
        if (now > deadline + 1.0 / fps) deadline = now;
        const double waitMs = (deadline - now) * 1000.0;
        if (waitMs >= 1) SDL_Delay(static_cast<Uint32>(waitMs));
    }
    if (options.stats) stats.Print(backend->rendererName());
    return 0;
}

struct OffscreenWindow::Impl {
    Runtime& rt;
    std::unique_ptr<Backend> backend;
    std::optional<Installed> installed;
    explicit Impl(Runtime& r) : rt(r) {}
};

OffscreenWindow::OffscreenWindow(Runtime& rt, int width, int height) : impl_(std::make_unique<Impl>(rt)) {
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.offscreen = true;
    auto opened = Backend::Open(options);
    if (!opened) {
        LogError("Cannot draw without a display: {}", opened.Describe());
        return;
    }
    impl_->backend = std::move(*opened);
    impl_->installed.emplace(rt, *impl_->backend);
}

OffscreenWindow::~OffscreenWindow() {
    impl_->installed.reset();
    impl_->backend.reset();
}

bool OffscreenWindow::ok() const { return impl_->backend != nullptr; }

void OffscreenWindow::Frame(double realSeconds, bool draw) {
    Backend* b = impl_->backend.get();
    if (!b) {
        impl_->rt.Step(realSeconds);
        return;
    }
    b->SetDrawing(draw);
    b->drewThisFrame = false;
    impl_->rt.Step(realSeconds);
    b->SetDrawing(true);
    if (draw && !b->drewThisFrame) b->Draw(impl_->rt);
}

std::optional<RgbaImage> OffscreenWindow::Picture() {
    if (!impl_->backend) return std::nullopt;
    std::optional<Pixels> px = impl_->backend->ReadPixels();
    if (!px) return std::nullopt;
    return ToRgba(*px);
}

bool RenderScreenshot(Runtime& rt, double seconds, const std::string& pngPath, int width, int height) {
    OffscreenWindow window(rt, width, height);
    if (!window.ok()) return false;
    constexpr double kFrame = 1.0 / 60;
    seconds = std::max(0.0, seconds);
    const double target = rt.time().time + seconds - 1e-9;
    const double realStart = rt.time().unscaledTime;
    for (long frames = 1;; ++frames) {
        // Only the frame that reaches the time is drawn (in its drawing phase).
        const double scale = std::max(0.f, rt.time().timeScale);
        window.Frame(kFrame, rt.time().time + kFrame * scale >= target);
        if (rt.time().time >= target || rt.quitRequested() || frames >= 10'000'000) break;
        // A game whose clock stands still ends once the same real time has passed.
        if (rt.time().timeScale <= 0 && rt.time().unscaledTime - realStart >= seconds) break;
    }
    std::optional<RgbaImage> picture = window.Picture();
    if (!picture || !SavePng(*picture, pngPath)) {
        LogError("Cannot write the screenshot {}", pngPath);
        return false;
    }
    LogInfo("Screenshot of {:f} s written to {}", rt.time().time, pngPath);
    return true;
}

RgbaImage::Pixel RgbaImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

std::optional<RgbaImage> LoadPng(const std::string& path) {
    std::optional<Pixels> px = ReadPng(path);
    if (!px) return std::nullopt;
    return ToRgba(*px);
}

bool SavePng(const RgbaImage& img, const std::string& path) {
    Pixels px{img.width, img.height, std::vector<uint32_t>(static_cast<size_t>(img.width) * img.height)};
    if (img.pixels.size() < px.argb.size() * 4) return false;
    for (size_t i = 0; i < px.argb.size(); ++i) {
        const uint8_t* p = &img.pixels[i * 4];
        px.argb[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
    return WritePng(px, path);
}

bool SvgFileToPng(const std::string& svgPath, const std::string& pngPath, int width, int height) {
    const auto svg = SvgImage::Load(svgPath);
    if (!svg) {
        LogWarning("Couldn't draw {}: {}", svgPath, svg.Describe());
        return false;
    }
    return WritePng((*svg)->Render(width, height), pngPath);
}

}  // namespace tav::sdl
