#pragma once
// The window backend: shows the running game in a portrait window, plays its
// sounds and turns the mouse and touch screen into pointer events.
//
// What is drawn, each frame:
// - the world: every visible SpriteRenderer of the scene through the main
//   camera, in order of sortingOrder, then z (a larger z is farther away and
//   drawn first), then scene order;
// - over it, the interface: everything below a Canvas, laid out in reference
//   pixels of the 1080 x 1920 portrait layout (origin at the centre, y up),
//   canvases by sortingOrder, inside a canvas parents before children.
// The 9:16 layout is letter-boxed into the window, whatever its size.
//
// A press goes to the topmost object with an active PointerTarget under the
// pointer (the interface above the world; inside a layer, what is drawn later);
// a drawn object without a target passes the press to its nearest parent that
// has one. A visible interface Image without a target swallows the press, so
// windows shield the board behind them; a Text without a target lets it through.
//
// This header is free of SDL types: the program includes it, nothing else.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tav {
class Runtime;
}

namespace tav::sdl {

struct WindowOptions {
    int width = 540, height = 960;  // window size in pixels
    bool offscreen = false;         // no display: SDL's offscreen driver, software drawing
    bool stats = false;             // print frame-time percentiles and peak memory at exit
    double maxSeconds = 0;          // stop after this much real time (0: until quit)
    std::string title = "Tavorin";
};

// Runs the game in a window at the runtime's target frame rate until it quits
// (the window is closed or the game calls Quit). Returns the exit code.
int RunWindowed(Runtime& rt, const WindowOptions& options);

// Without a display: steps the runtime through `seconds` of game time in frames
// of 1/60 s, then writes what the window would show as a PNG. False (with a log
// line) when drawing or writing fails.
bool RenderScreenshot(Runtime& rt, double seconds, const std::string& pngPath, int width = 540,
                      int height = 960);

// A picture as 8-bit RGBA rows, top row first.
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4

    struct Pixel {
        uint8_t r = 0, g = 0, b = 0, a = 0;
    };
    Pixel at(int x, int y) const;
};

// A window without a display (software drawing into memory), driven frame by
// frame: screenshots, benchmarks, tools. It draws the runtime's frames while it
// lives; one at a time per runtime.
class OffscreenWindow {
public:
    OffscreenWindow(Runtime& rt, int width, int height);
    ~OffscreenWindow();
    OffscreenWindow(const OffscreenWindow&) = delete;
    OffscreenWindow& operator=(const OffscreenWindow&) = delete;

    // False (with a log line) when it could not be made; then Frame only steps.
    bool ok() const;
    // One frame of `realSeconds`; `draw` false skips the drawing (and its cost).
    void Frame(double realSeconds, bool draw = true);
    // What the last drawn frame shows.
    std::optional<RgbaImage> Picture();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes a picture as a PNG file.
bool SavePng(const RgbaImage& image, const std::string& path);
// Reads a PNG file; nothing when it is missing or not a PNG.
std::optional<RgbaImage> LoadPng(const std::string& path);
// Peak resident memory of the process in MiB (VmHWM), or -1.
double PeakMemoryMiB();
// Starts the peak over from the memory resident now (a benchmark's own peak); false
// where the system does not allow it.
bool ResetPeakMemory();
// The nearest-rank p-th percentile (0 to 100) of the values; 0 for none.
double Percentile(std::vector<double> values, double p);
// Draws an SVG file into a PNG file of that many pixels (charts of the tools).
bool SvgFileToPng(const std::string& svgPath, const std::string& pngPath, int width, int height);

}  // namespace tav::sdl
