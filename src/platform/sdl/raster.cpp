/*
 * Loads SVG files with librsvg, draws them with Cairo at a requested size, and carries pictures
 * between Cairo surfaces, pixel arrays and PNG files. Pixels holds plain colour with alpha in the
 * top byte, whereas Cairo's ARGB32 holds colour multiplied by alpha. PixelsOf therefore divides on
 * the way out and WritePng multiplies on the way in.
 */
#include "platform/sdl/raster.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstring>

#include "platform/sdl/cairo_util.h"

namespace tav::sdl {

// Reads each pixel as one 32-bit word, so the surface must be an ARGB32 image; ReadPng converts
// other formats first.
Pixels PixelsOf(cairo_surface_t* surface) {
    Pixels px;
    // Finishes pending drawing before the memory is read directly.
    cairo_surface_flush(surface);
    px.width = cairo_image_surface_get_width(surface);
    px.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    px.argb.resize(static_cast<size_t>(px.width) * px.height);
    // A surface in an error state has no data; the result then stays transparent.
    if (!data) return px;
    for (int y = 0; y < px.height; ++y) {
        // The stride counts bytes and may exceed four times the width, so rows are found through
        // it and not by pixel count.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        uint32_t* out = &px.argb[static_cast<size_t>(y) * px.width];
        for (int x = 0; x < px.width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            if (a == 0) {
                out[x] = 0;
            } else if (a == 255) {
                out[x] = p;
            } else {  // Cairo keeps colour multiplied by alpha; undo it
                // Adding a / 2 rounds to nearest: 64 stored at alpha 128 gives (16320 + 64) / 128
                // = 128. The cap keeps a colour larger than its alpha from spilling into the next
                // channel.
                auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                out[x] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
            }
        }
    }
    return px;
}

Result<std::unique_ptr<SvgImage>> SvgImage::Load(const std::string& path) {
    GError* err = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &err);
    if (!handle) {
        Problem why{"", 0, "", err ? err->message : "cannot be read"};
        if (err) g_error_free(err);
        return why;
    }
    std::unique_ptr<SvgImage> img(new SvgImage());
    // From here the image owns the handle, and its destructor drops the reference.
    img->handle_ = handle;
    rsvg_handle_set_dpi(handle, 96);
    gdouble w = 0, h = 0;
    // Fails when the width or height is missing or is a percentage, since neither gives a size in
    // pixels.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w <= 0 || h <= 0) {
        // Only a viewBox (or nothing): take its proportions.
        gboolean hasW, hasH, hasViewBox;
        RsvgLength lw, lh;
        RsvgRectangle viewBox;
        rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &lw, &hasH, &lh, &hasViewBox, &viewBox);
        if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
            w = viewBox.width;
            h = viewBox.height;
        } else {
            // Any positive size will do here; RenderSvgImage divides by it, so it must not be
            // zero.
            w = h = 100;
        }
    }
    img->width_ = w;
    img->height_ = h;
    return img;
}

SvgImage::~SvgImage() {
    if (handle_) g_object_unref(handle_);
}

// Returns null only when the surface cannot be created. A failed render still returns the surface,
// with whatever was drawn before the error.
CairoSurface RenderSvgImage(const SvgImage& svg, int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    CairoContext cr(cairo_create(surface.get()));
    // Stretch the picture's own frame onto the requested size.
    cairo_scale(cr.get(), width / svg.width(), height / svg.height());
    const RsvgRectangle viewport{0, 0, svg.width(), svg.height()};
    GError* err = nullptr;
    if (!rsvg_handle_render_document(static_cast<RsvgHandle*>(svg.handle()), cr.get(), &viewport, &err) && err)
        g_error_free(err);
    cairo_surface_flush(surface.get());
    return surface;
}

Pixels SvgImage::Render(int width, int height) const {
    CairoSurface surface = RenderSvgImage(*this, width, height);
    // Without a surface the result is transparent but has the clamped size, so the array still
    // matches its width and height.
    if (!surface) return Pixels{std::max(1, width), std::max(1, height),
                                std::vector<uint32_t>(static_cast<size_t>(std::max(1, width)) * std::max(1, height))};
    return PixelsOf(surface.get());
}

bool WritePng(const Pixels& px, const std::string& path) {
    if (px.width <= 0 || px.height <= 0) return false;
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px.width, px.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < px.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < px.width; ++x) {
            const uint32_t p = px.argb[static_cast<size_t>(y) * px.width + x];
            const uint32_t a = p >> 24;
            // Multiplies by alpha with rounding: 128 at alpha 128 gives (16384 + 127) / 255 = 64,
            // which PixelsOf turns back into 128.
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre((p >> 16) & 255) << 16) | (pre((p >> 8) & 255) << 8) | pre(p & 255);
        }
    }
    // Tells Cairo that the pixels were changed directly, so it does not go on using older cached
    // contents.
    cairo_surface_mark_dirty(surface.get());
    return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::optional<Pixels> ReadPng(const std::string& path) {
    CairoSurface surface(cairo_image_surface_create_from_png(path.c_str()));
    // Cairo reports an unreadable file through the status of the returned surface, not through a
    // null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    if (cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_ARGB32) return PixelsOf(surface.get());
    // Opaque or grey pictures: paint them into ARGB32 first.
    const int w = cairo_image_surface_get_width(surface.get());
    const int h = cairo_image_surface_get_height(surface.get());
    CairoSurface argb(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    CairoContext cr(cairo_create(argb.get()));
    // The new surface starts transparent, so painting the picture at the origin copies it while
    // Cairo converts the format.
    cairo_set_source_surface(cr.get(), surface.get(), 0, 0);
    cairo_paint(cr.get());
    return PixelsOf(argb.get());
}

}  // namespace tav::sdl
