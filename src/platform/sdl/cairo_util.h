#pragma once
// Between Cairo's surfaces and our pixel buffers.

#include <cairo.h>

#include <memory>

#include "platform/sdl/raster.h"

namespace tav::sdl {

struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoContext = std::unique_ptr<cairo_t, CairoDeleter>;

// The pixels of an ARGB32 image surface, alpha made straight.
Pixels PixelsOf(cairo_surface_t* surface);

// The whole picture stretched onto an ARGB32 image of width x height pixels (colour
// multiplied by alpha); null when Cairo cannot make one.
CairoSurface RenderSvgImage(const SvgImage& svg, int width, int height);

}  // namespace tav::sdl
