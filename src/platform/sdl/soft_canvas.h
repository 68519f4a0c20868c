#pragma once
// Drawing in software without SDL's renderer: a frame in memory that pictures are
// composed into with Cairo (Pixman underneath), scaled with bilinear filtering and
// clipped to what is seen, so a picture far larger than the window (the garden at
// full zoom) costs only the pixels it covers.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/presentation.h"
#include "platform/sdl/cairo_util.h"

namespace tav::sdl {

// A rectangle of whole pixels, [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelRect Intersect(const PixelRect& o) const;
};

// Where a picture goes, as the renderer's copy takes it: a rectangle `size` around
// `center`, turned `angle` degrees clockwise about its centre, mirrored inside it, and
// only its part `fill` from the left shown.
struct Placement {
    float cx = 0, cy = 0, w = 0, h = 0;
    float fill = 1;
    float angle = 0;
    bool flipX = false, flipY = false;
    // Window pixels that the placement may touch (its turned rectangle's bounds).
    PixelRect Bounds() const;
};

// A picture made ready for the canvas: premultiplied ARGB32, or RGB24 when opaque.
CairoSurface CanvasPicture(const Pixels& pixels, bool opaque);
// An ARGB32 surface whose every pixel is opaque, taken as RGB24 (drawn faster).
CairoSurface AsOpaque(CairoSurface argb);

class SoftCanvas {
public:
    SoftCanvas();
    ~SoftCanvas();
    SoftCanvas(const SoftCanvas&) = delete;
    SoftCanvas& operator=(const SoftCanvas&) = delete;

    // A black frame of width x height pixels; false when Cairo cannot make it.
    bool Resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // The frame's pixels, as of the last Flush.
    cairo_surface_t* surface() const { return surface_.get(); }

    // Clearing, drawing and filling are kept until Flush, which composes them in their
    // order but leaves out what a later opaque picture or rectangle covers anyway: the
    // same frame, with fewer pixels filtered and blended.
    void Clear(const PixelRect& area, Color color);
    // Later drawing stays inside this rectangle.
    void SetClip(const PixelRect& clip) { clip_ = clip; }
    const PixelRect& clip() const { return clip_; }

    // A picture of texW x texH pixels, tinted as the renderer's colour and alpha
    // modulation would (colours and alpha taken as whole bytes). The picture is held
    // until Flush.
    void Draw(cairo_surface_t* picture, int texW, int texH, const Placement& at, const Color& tint, uint64_t frame);
    // A plain coloured rectangle.
    void Fill(const Placement& at, const Color& color);
    // Composes what was asked since the last Flush into the frame.
    void Flush();

    // The frame as straight ARGB pixels, opaque (flushed first).
    Pixels Read();

private:
    struct Op;
    cairo_surface_t* Tinted(cairo_surface_t* picture, uint8_t r, uint8_t g, uint8_t b, uint64_t frame);
    void Compose(const Op& op, const cairo_region_t* visible);

    CairoSurface surface_;
    CairoContext cr_;
    int width_ = 0, height_ = 0;
    PixelRect clip_;
    std::vector<Op> ops_;
};

}  // namespace tav::sdl
