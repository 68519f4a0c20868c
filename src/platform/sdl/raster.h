#pragma once
// Pictures in memory: vector art rasterised with librsvg, and PNG files.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/problems.h"

namespace tav::sdl {

// 32-bit 0xAARRGGBB pixels with straight (not premultiplied) alpha, rows top first.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

// One parsed SVG file, rasterised at any size.
class SvgImage {
public:
    // The picture, or why not when the file is missing or not an SVG.
    static Result<std::unique_ptr<SvgImage>> Load(const std::string& path);
    ~SvgImage();
    SvgImage(const SvgImage&) = delete;
    SvgImage& operator=(const SvgImage&) = delete;

    // The whole picture stretched to width x height pixels.
    Pixels Render(int width, int height) const;
    double width() const { return width_; }
    // The librsvg handle, for drawing with Cairo (platform/sdl/cairo_util.h).
    void* handle() const { return handle_; }
    double height() const { return height_; }

private:
    SvgImage() = default;
    void* handle_ = nullptr;  // RsvgHandle
    double width_ = 0, height_ = 0;
};

bool WritePng(const Pixels& pixels, const std::string& path);
std::optional<Pixels> ReadPng(const std::string& path);

}  // namespace tav::sdl
