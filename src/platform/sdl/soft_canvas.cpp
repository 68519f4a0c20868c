/*
 * Composes frames in a Cairo image in memory. Clearing, filling and drawing only queue operations,
 * each with the clip in force at that moment; Flush then walks the queue from the top down to find
 * what opaque operations hide, and paints what is left from the bottom up. Reading the frame
 * flushes first, so it includes everything queued. A Resize must have succeeded before anything
 * can be queued, since without a Cairo context the drawing calls return at once. Tinted copies of
 * a picture are cached on the picture's own surface.
 */
#include "platform/sdl/soft_canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace tav::sdl {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Clamps before scaling, so values out of range cannot wrap; 0.5 gives 127.5 and rounds to 128.
uint8_t Byte(float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.f, 1.f) * 255)); }
int Round(double v) { return static_cast<int>(std::lround(v)); }

// Tinted copies of a picture, kept on the picture itself so that they go with it.
struct TintVariants {
    // `rgb` is the tint packed as 0xRRGGBB and serves as the lookup key; `lastUsed` is the frame
    // number that decides which copy is dropped first.
    struct Variant {
        uint32_t rgb = 0;
        CairoSurface surface;
        uint64_t lastUsed = 0;
    };
    std::vector<Variant> variants;
};
// Each tint is a full-size copy of the picture, so a fifth one replaces the least recently used.
constexpr size_t kMaxTintsPerPicture = 4;
// Cairo tells user data apart by the key's address; its contents do not matter.
cairo_user_data_key_t tintKey;

// Cairo calls this when the picture is destroyed. The temporary unique_ptr takes the pointer and
// deletes it at the end of the statement.
void FreeTints(void* p) { std::unique_ptr<TintVariants>(static_cast<TintVariants*>(p)); }

// The rectangle of whole pixels that SDL's software renderer covers for a copy: its
// corner and size each cut to whole pixels, at least one pixel.
PixelRect WholePixels(double x, double y, double w, double h) {
    // Corner and size are cut separately: x = 10.7 and w = 5.9 cover pixels 10 up to 15, although
    // 10.7 + 5.9 reaches past 16. The casts cut towards zero, so a corner at -0.5 becomes 0.
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    return {x0, y0, x0 + std::max(1, static_cast<int>(w)), y0 + std::max(1, static_cast<int>(h))};
}

// Maps a rectangle's own space (origin at its top-left, w x h) onto a picture's part
// of sw x sh pixels, mirrored as asked.
cairo_matrix_t PictureFromRect(double originX, double originY, double w, double h, int sw, int sh, bool flipX,
                               bool flipY) {
    // A Cairo pattern matrix runs from drawing space to picture space, hence picture size over
    // rectangle size. With originX 10, w 50 and sw 100, x = 10 maps to 0 and x = 60 to 100;
    // mirrored, the offset becomes 100 + 20, so x = 10 maps to 100 and x = 60 to 0.
    const double sx = sw / w, sy = sh / h;
    cairo_matrix_t m;
    cairo_matrix_init(&m, flipX ? -sx : sx, 0, 0, flipY ? -sy : sy, flipX ? sw + originX * sx : -originX * sx,
                      flipY ? sh + originY * sy : -originY * sy);
    return m;
}

// The clip is narrowed further, never widened, so the caller must bracket this with cairo_save and
// cairo_restore.
void ClipTo(cairo_t* cr, const cairo_region_t* region) {
    for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_clip(cr);
}

struct RegionDeleter {
    void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
};
using Region = std::unique_ptr<cairo_region_t, RegionDeleter>;

cairo_rectangle_int_t CairoRect(const PixelRect& r) { return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}; }

}  // namespace

// One thing asked of the canvas, kept until Flush.
struct SoftCanvas::Op {
    enum Kind { Clear, Picture, Rect } kind = Clear;
    CairoSurface picture;  // Picture: a reference of its own, so it outlives the cache's
    int sw = 0, texH = 0;  // Picture: the part of it shown
    Placement at;          // Picture, Rect
    uint8_t r = 0, g = 0, b = 0, alpha = 255;
    PixelRect clip;        // the clip it was asked under
    PixelRect area;        // the window pixels it may change; upright, exactly those it paints
    bool covers = false;   // every pixel of `area` ends opaque whatever lay below
};

// Both are defined after Op because creating and destroying the queue needs the complete type.
SoftCanvas::SoftCanvas() = default;
SoftCanvas::~SoftCanvas() = default;

// Rectangles that do not meet give an inverted result, such as x0 = 20 with x1 = 10, so test
// empty() before using the size.
PixelRect PixelRect::Intersect(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

PixelRect Placement::Bounds() const {
    // `fill` cuts from the right: with w = 100 and fill = 0.25 the rectangle spans -50 to -25
    // around the centre.
    const double left = -w / 2, top = -h / 2, right = left + w * std::clamp(fill, 0.f, 1.f), bottom = h / 2;
    if (angle == 0) return WholePixels(cx + left, cy + top, right - left, bottom - top);
    // The corners turn about the centre of the full rectangle, not of its filled part, just as
    // Compose does. Rounding outwards below takes in pixels that are only partly touched.
    const double c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (double x : {left, right})
        for (double y : {top, bottom}) {
            const double px = cx + x * c - y * s, py = cy + x * s + y * c;
            minX = std::min(minX, px), maxX = std::max(maxX, px);
            minY = std::min(minY, py), maxY = std::max(maxY, py);
        }
    return {static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)), static_cast<int>(std::ceil(maxX)),
            static_cast<int>(std::ceil(maxY))};
}

// Converts straight alpha to the premultiplied form Cairo blends with. `opaque` selects RGB24, the
// format by which Draw recognises pictures that hide what lies below, so pass it only when no
// pixel is see-through. Null when Cairo cannot make the surface.
CairoSurface CanvasPicture(const Pixels& px, bool opaque) {
    CairoSurface s(cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, std::max(1, px.width),
                                              std::max(1, px.height)));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards.
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < px.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        const uint32_t* in = &px.argb[static_cast<size_t>(y) * px.width];
        for (int x = 0; x < px.width; ++x) {
            const uint32_t p = in[x], a = p >> 24;
            if (opaque || a == 255) {
                row[x] = p | 0xFF000000u;
            } else {
                // Adding 127 rounds to nearest: a channel of 200 at alpha 128 becomes 25727 / 255
                // = 100.
                auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
                row[x] = (a << 24) | (pre((p >> 16) & 255) << 16) | (pre((p >> 8) & 255) << 8) | pre(p & 255);
            }
        }
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

CairoSurface AsOpaque(CairoSurface argb) {
    // The same pixels read as RGB24 (the alpha byte is ignored): no copy, the new
    // surface keeps the old one alive.
    cairo_surface_t* in = argb.get();
    // Brings any pending drawing into the bytes before they are shared. Since the colours are
    // premultiplied, a see-through pixel would look as if laid over black, so this suits pictures
    // without any.
    cairo_surface_flush(in);
    CairoSurface s(cairo_image_surface_create_for_data(cairo_image_surface_get_data(in), CAIRO_FORMAT_RGB24,
                                                       cairo_image_surface_get_width(in),
                                                       cairo_image_surface_get_height(in),
                                                       cairo_image_surface_get_stride(in)));
    // The user data ties the old surface's lifetime to the new one, which does not own the pixels.
    // If attaching it fails, `argb` still holds the old surface and frees it on return, which is
    // why its release waits for success.
    static cairo_user_data_key_t pixelsKey;
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s.get(), &pixelsKey, in, [](void* p) {
            cairo_surface_destroy(static_cast<cairo_surface_t*>(p));
        }) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    argb.release();  // owned by the new surface now
    return s;
}

// An unchanged size keeps both the frame and the queue. On failure the old surface, context and
// size remain, but the operations queued for them are gone.
bool SoftCanvas::Resize(int width, int height) {
    width = std::max(1, width), height = std::max(1, height);
    if (surface_ && width == width_ && height == height_) return true;
    ops_.clear();  // asked of the old frame
    CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return false;
    cr_.reset(cairo_create(s.get()));
    surface_ = std::move(s);
    width_ = width, height_ = height;
    clip_ = {0, 0, width, height};
    // Needs the new size and context set above. Flushing at once makes the new frame black before
    // anything else is asked of it.
    Clear(clip_, Color{0, 0, 0, 1});
    Flush();
    return true;
}

// Limited by the canvas only, not by the current clip, and the colour's alpha is ignored: the area
// ends up opaque.
void SoftCanvas::Clear(const PixelRect& area, Color color) {
    const PixelRect seen = area.Intersect({0, 0, width_, height_});
    if (!cr_ || seen.empty()) return;
    Op op;
    op.kind = Op::Clear;
    op.r = Byte(color.r), op.g = Byte(color.g), op.b = Byte(color.b);
    op.clip = op.area = seen;
    op.covers = true;
    ops_.push_back(std::move(op));
}

// The result is borrowed from the picture and may be evicted by a later tint, so a caller that
// keeps it must take its own reference, as Draw does. When a copy cannot be made, the untinted
// picture is returned instead. Copies are not refreshed, so the picture's pixels must not change
// once it has been tinted.
cairo_surface_t* SoftCanvas::Tinted(cairo_surface_t* picture, uint8_t r, uint8_t g, uint8_t b, uint64_t frame) {
    auto* tints = static_cast<TintVariants*>(cairo_surface_get_user_data(picture, &tintKey));
    if (!tints) {
        auto made = std::make_unique<TintVariants>();
        if (cairo_surface_set_user_data(picture, &tintKey, made.get(), FreeTints) != CAIRO_STATUS_SUCCESS)
            return picture;
        tints = made.release();  // the picture owns it now
    }
    const uint32_t rgb = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    for (auto& v : tints->variants)
        if (v.rgb == rgb) {
            v.lastUsed = frame;
            return v.surface.get();
        }
    const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
    const cairo_format_t format = cairo_image_surface_get_format(picture);
    // Keeping the format means a tinted RGB24 picture is still seen as opaque by Draw.
    CairoSurface s(cairo_image_surface_create(format, w, h));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return picture;
    cairo_surface_flush(picture);
    cairo_surface_flush(s.get());
    const unsigned char* in = cairo_image_surface_get_data(picture);
    unsigned char* out = cairo_image_surface_get_data(s.get());
    const int inStride = cairo_image_surface_get_stride(picture), outStride = cairo_image_surface_get_stride(s.get());
    // Colour is kept multiplied by alpha, so each channel scales alike.
    auto mul = [](uint32_t c, uint32_t k) { return (c * k + 127) / 255; };
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(in + static_cast<ptrdiff_t>(y) * inStride);
        auto* dst = reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(y) * outStride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = src[x];
            // Alpha stays as it is; a channel of 200 under a tint of 128 becomes 100.
            dst[x] = (p & 0xFF000000u) | (mul((p >> 16) & 255, r) << 16) | (mul((p >> 8) & 255, g) << 8) |
                     mul(p & 255, b);
        }
    }
    cairo_surface_mark_dirty(s.get());
    // Queued operations hold references of their own, so dropping a copy here does not disturb a
    // picture still waiting for Flush.
    if (tints->variants.size() >= kMaxTintsPerPicture) {
        auto oldest = std::min_element(tints->variants.begin(), tints->variants.end(),
                                       [](const auto& a, const auto& b) { return a.lastUsed < b.lastUsed; });
        tints->variants.erase(oldest);
    }
    tints->variants.push_back({rgb, std::move(s), frame});
    return tints->variants.back().surface.get();
}

void SoftCanvas::Draw(cairo_surface_t* picture, int texW, int texH, const Placement& at, const Color& tint,
                      uint64_t frame) {
    const uint8_t alpha = Byte(tint.a);
    // Tested after rounding to a byte, so a tint alpha of 0.001 counts as invisible.
    if (!cr_ || !picture || alpha == 0 || texW <= 0 || texH <= 0) return;
    const float fill = std::clamp(at.fill, 0.f, 1.f);
    if (fill <= 0 || at.Bounds().Intersect(clip_).empty()) return;
    const uint8_t r = Byte(tint.r), g = Byte(tint.g), b = Byte(tint.b);
    // Done after the visibility tests, so that a picture outside the clip costs no tinted copy.
    if (r != 255 || g != 255 || b != 255) picture = Tinted(picture, r, g, b, frame);
    Op op;
    op.kind = Op::Picture;
    op.picture.reset(cairo_surface_reference(picture));
    // The picture is cut along with the rectangle rather than squeezed: 200 columns at fill 0.25
    // show the first 50. At least one column is kept so that there is something to sample.
    op.sw = fill >= 1 ? texW : std::max(1, Round(texW * fill));
    op.texH = texH;
    op.at = at;
    op.at.fill = fill;
    op.alpha = alpha;
    op.clip = clip_;
    if (at.angle == 0) {
        // Must stay the same rectangle that Compose paints. If it were larger, an opaque picture
        // would hide pixels below that it never fills.
        op.area = WholePixels(at.cx - at.w / 2.0, at.cy - at.h / 2.0, at.w * fill, at.h).Intersect(clip_);
        // An opaque picture (RGB24) drawn upright at full alpha paints all of its pixels.
        op.covers = alpha == 255 && cairo_image_surface_get_format(picture) == CAIRO_FORMAT_RGB24;
    } else {
        // The bounding box has corners the turned picture does not paint, so `covers` stays false.
        op.area = at.Bounds().Intersect(clip_);
    }
    if (!op.area.empty()) ops_.push_back(std::move(op));
}

void SoftCanvas::Fill(const Placement& at, const Color& color) {
    const uint8_t alpha = Byte(color.a);
    if (!cr_ || alpha == 0 || at.fill <= 0 || at.Bounds().Intersect(clip_).empty()) return;
    Op op;
    op.kind = Op::Rect;
    op.at = at;
    // Only the upper end needs a limit, since a fill of zero or less has already returned.
    op.at.fill = std::min(at.fill, 1.f);
    op.r = Byte(color.r), op.g = Byte(color.g), op.b = Byte(color.b), op.alpha = alpha;
    op.clip = clip_;
    if (at.angle == 0) {
        op.area = WholePixels(at.cx - at.w / 2.0, at.cy - at.h / 2.0, at.w * op.at.fill, at.h).Intersect(clip_);
        // An upright rectangle fills whole pixels, so full alpha is enough to hide everything
        // below it.
        op.covers = alpha == 255;
    } else {
        op.area = at.Bounds().Intersect(clip_);
    }
    if (!op.area.empty()) ops_.push_back(std::move(op));
}

void SoftCanvas::Flush() {
    if (!cr_ || ops_.empty()) return;
    // From the top down: what each op still shows is its area less what the opaque
    // ones above it cover.
    Region covered(cairo_region_create());
    std::vector<Region> visible(ops_.size());
    // Subtracting before adding the operation's own area keeps it from hiding itself. For example,
    // a 100 x 100 clear under an opaque 100 x 60 rectangle at the top is left with the lower 40
    // rows. The test i-- > 0 lets the unsigned index reach 0 without wrapping.
    for (size_t i = ops_.size(); i-- > 0;) {
        const cairo_rectangle_int_t area = CairoRect(ops_[i].area);
        visible[i].reset(cairo_region_create_rectangle(&area));
        cairo_region_subtract(visible[i].get(), covered.get());
        if (ops_[i].covers) cairo_region_union_rectangle(covered.get(), &area);
    }
    // Painting runs in the order of asking, so translucent operations blend over what was drawn
    // before them.
    for (size_t i = 0; i < ops_.size(); ++i)
        if (!cairo_region_is_empty(visible[i].get())) Compose(ops_[i], visible[i].get());
    ops_.clear();
}

// Paints one operation inside its visible region, given in window pixels. The save and restore on
// each path keep clip, transformation and source from leaking into the next operation.
void SoftCanvas::Compose(const Op& op, const cairo_region_t* visible) {
    cairo_t* cr = cr_.get();
    cairo_save(cr);
    if (op.kind == Op::Clear) {
        // SOURCE replaces the pixels instead of blending with them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr, op.r / 255.0, op.g / 255.0, op.b / 255.0);
        for (int i = 0, n = cairo_region_num_rectangles(visible); i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(visible, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        }
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    const Placement& at = op.at;
    const double left = at.cx - at.w / 2.0, top = at.cy - at.h / 2.0, w = at.w * at.fill, h = at.h;
    // Must come before any translate or rotate, because the region is in window pixels.
    ClipTo(cr, visible);
    if (op.kind == Op::Rect) {
        cairo_set_source_rgba(cr, op.r / 255.0, op.g / 255.0, op.b / 255.0, op.alpha / 255.0);
        if (at.angle == 0) {
            // The area is already cut to whole pixels, so the edges are not softened.
            cairo_rectangle(cr, op.area.x0, op.area.y0, op.area.x1 - op.area.x0, op.area.y1 - op.area.y0);
        } else {
            cairo_translate(cr, at.cx, at.cy);
            cairo_rotate(cr, at.angle * kDegToRad);
            // Starts from the full width's left edge while `w` is the filled width, so a partly
            // filled bar keeps its left end in place when turned.
            cairo_rectangle(cr, -at.w / 2.0, -at.h / 2.0, w, h);
        }
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    cairo_matrix_t m;
    cairo_filter_t filter = CAIRO_FILTER_BILINEAR;
    if (at.angle == 0) {
        // Upright: onto whole pixels, as the renderer's copy does, so pictures that meet
        // edge to edge leave no seam between them.
        const PixelRect whole = WholePixels(left, top, w, h);
        const int aw = whole.x1 - whole.x0, ah = whole.y1 - whole.y0;
        m = PictureFromRect(whole.x0, whole.y0, aw, ah, op.sw, op.texH, at.flipX, at.flipY);
        if (aw == op.sw && ah == op.texH) filter = CAIRO_FILTER_NEAREST;  // a plain copy
    } else {
        cairo_translate(cr, at.cx, at.cy);
        cairo_rotate(cr, at.angle * kDegToRad);
        // Moves the origin to the rectangle's top-left corner, which is why the matrix below is
        // built with origin 0, 0. The clip is needed because the padded pattern would otherwise go
        // on painting past the rectangle.
        cairo_translate(cr, -at.w / 2.0, -at.h / 2.0);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
        m = PictureFromRect(0, 0, w, h, op.sw, op.texH, at.flipX, at.flipY);
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(op.picture.get());
    // Repeats the edge pixels, so that bilinear sampling at the picture's border does not mix in
    // transparency and leave a faint rim.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, filter);
    cairo_pattern_set_matrix(pattern, &m);
    // Cairo fixes the pattern to the transformation in force at this call, so the translate and
    // rotate above must come first.
    cairo_set_source(cr, pattern);
    if (op.alpha == 255) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, op.alpha / 255.0);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

// Copies out the finished frame, running Flush first. Before a successful Resize the result is
// empty, with size 0 x 0.
Pixels SoftCanvas::Read() {
    Pixels px;
    if (!surface_) return px;
    Flush();
    cairo_surface_flush(surface_.get());
    px.width = width_, px.height = height_;
    px.argb.resize(static_cast<size_t>(width_) * height_);
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        uint32_t* out = &px.argb[static_cast<size_t>(y) * width_];
        // RGB24 leaves the top byte undefined, so alpha is set to opaque here.
        for (int x = 0; x < width_; ++x) out[x] = row[x] | 0xFF000000u;
    }
    return px;
}

}  // namespace tav::sdl
