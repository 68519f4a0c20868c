// Textures of the art and of the labels, made when first drawn and kept while used.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/sdl/cairo_util.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/services.h"

namespace tav::sdl {

namespace {
// Turns vector art and laid-out labels into pictures the drawing code can use, and keeps them in
// caches bounded by a byte budget. A request is reduced to a string key; a hit refreshes the
// entry's frame stamp, while a miss draws the picture and stores it under that key. With an SDL
// renderer the entry holds a texture, without one a Cairo image. The frame number passed through
// the calls is what lets trimming spare pictures used in the current frame.
constexpr int kMaxArtPixels = 2048;
// Above this many pixels a side, pictures are rasterised in steps of two.
constexpr int kLargeArtPixels = 512;

// Reads each pixel as a native 32-bit word with alpha in the top byte, so the surface must be a
// 32-bit ARGB image. A surface without data counts as not opaque, which keeps the picture on the
// blended path.
bool AllOpaque(cairo_surface_t* s) {
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    if (!data) return false;
    for (int y = 0; y < h; ++y) {
        // Cairo may pad rows, so they are found by stride rather than by width times four.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}
}  // namespace

// An empty picture or a failed creation gives a null texture, which the callers take as "nothing
// to draw" and do not cache.
Texture MakeTexture(SDL_Renderer* renderer, const Pixels& px) {
    if (px.width <= 0 || px.height <= 0) return nullptr;
    Texture tex(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, px.width, px.height));
    if (!tex) return nullptr;
    // The pitch is width * 4 because the rows of `argb` are packed without padding.
    SDL_UpdateTexture(tex.get(), nullptr, px.argb.data(), px.width * 4);
    SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
    return tex;
}

// ---- TextureCache ---------------------------------------------------------

TextureCache::Entry* TextureCache::Find(const std::string& key, uint64_t frame) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.lastUsed = frame;
    return &it->second;
}

// Keys are sorted, so those sharing the prefix stand together from lower_bound on. Callers end the
// prefix with '@' so that "tree@" does not match the pictures of "tree2".
TextureCache::Entry* TextureCache::FindNearest(const std::string& prefix, int width, uint64_t frame) {
    Entry* best = nullptr;
    double bestDistance = 0;
    for (auto it = entries_.lower_bound(prefix); it != entries_.end() && it->first.starts_with(prefix); ++it) {
        // The distance is the logarithm of the width ratio, so half and double size are equally
        // far: for a wanted 400, widths 200 and 800 both score about 0.69, and the first in key
        // order wins. The max keeps a width of zero from dividing.
        const double distance = std::abs(std::log(static_cast<double>(it->second.width) / std::max(1, width)));
        if (!best || distance < bestDistance) best = &it->second, bestDistance = distance;
    }
    if (best) best->lastUsed = frame;
    return best;
}

// The returned reference survives later insertions, since map nodes don't move, but not a Trim
// that erases the entry.
TextureCache::Entry& TextureCache::Put(const std::string& key, Texture texture, int width, int height,
                                       uint64_t frame, bool opaque) {
    auto& e = entries_[key];
    // Replacing a picture first takes its old size off the total. An entry just made by operator[]
    // holds neither picture and was not counted, so nothing is subtracted for it.
    if (e.texture || e.image) bytes_ -= static_cast<size_t>(e.width) * e.height * 4;
    e = Entry{};
    e.texture = std::move(texture);
    e.width = width, e.height = height, e.lastUsed = frame, e.opaque = opaque;
    bytes_ += static_cast<size_t>(width) * height * 4;
    return e;
}

TextureCache::Entry& TextureCache::Put(const std::string& key, CairoSurface image, int width, int height,
                                       uint64_t frame, bool opaque) {
    // Stored through the other overload with an empty texture, so that the bytes are counted in
    // one place; the image is attached afterwards and marks the entry as counted.
    Entry& e = Put(key, Texture{}, width, height, frame, opaque);
    e.image = std::move(image);
    return e;
}

// Entries stamped with the current frame are not candidates, so the total may stay above the
// budget when one frame needs that much.
void TextureCache::Trim(uint64_t frame) {
    if (bytes_ <= budget_) return;
    std::vector<std::map<std::string, Entry>::iterator> old;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->second.lastUsed < frame) old.push_back(it);
    // Erasing from a map leaves the other iterators valid, so they can be gathered, sorted by age
    // and erased one by one.
    std::sort(old.begin(), old.end(), [](auto a, auto b) { return a->second.lastUsed < b->second.lastUsed; });
    for (auto it : old) {
        // Stops at three quarters of the budget to leave room before the next trim: a budget of 24
        // MiB is cut to 18 MiB.
        if (bytes_ <= budget_ / 4 * 3) break;
        bytes_ -= static_cast<size_t>(it->second.width) * it->second.height * 4;
        entries_.erase(it);
    }
}

// ---- ArtLibrary -------------------------------------------------------------

size_t ArtLibrary::BudgetFor(int windowWidth, int windowHeight) {
    // Twelve windows of four-byte pixels, held between 24 and 48 MiB: 1280x720 gives about 42 MiB,
    // while 1920x1080 would give about 95 and is cut to 48.
    const size_t window = static_cast<size_t>(std::max(1, windowWidth)) * std::max(1, windowHeight) * 4;
    return std::clamp<size_t>(12 * window, size_t{24} << 20, size_t{48} << 20);
}

int ArtLibrary::Bucket(float pixels) {
    // Written as a negation so that NaN also lands here.
    if (!(pixels > 1)) return 1;
    // Rounds up to a power of 1.25, so nearby sizes share a picture: 100 needs 20.6 steps, taken
    // as 21, which gives 108.4 and so 109 pixels. The small subtractions keep an exact power from
    // slipping to the next step through rounding error.
    const double steps = std::ceil(std::log(static_cast<double>(pixels)) / std::log(1.25) - 1e-9);
    const double size = std::ceil(std::pow(1.25, steps) - 1e-6);
    return static_cast<int>(std::min<double>(size, kMaxArtPixels));
}

std::pair<int, int> ArtLibrary::RasterSize(float width, float height) {
    const float big = std::max(width, height), small = std::min(width, height);
    if (!(big > kLargeArtPixels)) return {Bucket(width), Bucket(height)};
    // Its longer side in steps of the square root of two; the other keeps the
    // proportions, so a picture keeps one size while the camera zooms within a step.
    double level = kLargeArtPixels;
    while (level < big && level < kMaxArtPixels) level *= std::sqrt(2.0);
    // For 600x200 the level goes from 512 to 724.08, so the longer side is 725 and the shorter 200
    // * 725 / 600, rounded to 242. The subtraction absorbs the error of repeated multiplication,
    // so two steps give 1024 and not 1025.
    const int longer = std::min(kMaxArtPixels, static_cast<int>(std::ceil(level - 1e-6)));
    // At least one pixel, or a very thin picture would round to nothing.
    const int shorter = std::clamp(static_cast<int>(std::lround(small * longer / big)), 1, kMaxArtPixels);
    return width >= height ? std::pair{longer, shorter} : std::pair{shorter, longer};
}

const SvgImage* ArtLibrary::Document(const std::string& name) {
    auto it = documents_.find(name);
    if (it != documents_.end()) return it->second.get();
    const std::string path = AssetRoot() + "/art/" + name + ".svg";
    auto doc = SvgImage::Load(path);
    if (!doc) LogWarning("Sprite \"{}\" has no picture ({}: {}); drawn as a magenta square", name, path, doc.Describe());
    // A failed load is remembered as null, so the file is not read again and the warning is not
    // repeated at every draw.
    return documents_.emplace(name, doc ? std::move(*doc) : nullptr).first->second.get();
}

const TextureCache::Entry* ArtLibrary::Get(const std::string& name, float width, float height, uint64_t frame) {
    const SvgImage* doc = Document(name);
    if (!doc) return nullptr;
    const auto [w, h] = RasterSize(width, height);
    const std::string key = name + '@' + std::to_string(w) + 'x' + std::to_string(h);
    if (auto* e = cache_.Find(key, frame)) return e;
    // One large picture is rasterised a frame: when a zoom takes several past a step at
    // once, the others are drawn from the size they had until their turn comes.
    const bool large = std::max(w, h) > kLargeArtPixels;
    // If no size of this picture is cached yet there is nothing to show instead, so it is
    // rasterised now even though the frame's turn is spent.
    if (large && largeRasterFrame_ == frame)
        if (auto* e = cache_.FindNearest(name + '@', w, frame)) return e;
    // Set before drawing, so an attempt that fails uses up the turn too.
    if (large) largeRasterFrame_ = frame;
    if (!renderer_) {  // software drawing: the picture stays a Cairo image
        CairoSurface image = RenderSvgImage(*doc, w, h);
        if (!image) return nullptr;
        const bool opaque = AllOpaque(image.get());
        // AsOpaque takes the image over and may return nothing, hence the second null check.
        if (opaque) image = AsOpaque(std::move(image));
        if (!image) return nullptr;
        return &cache_.Put(key, std::move(image), w, h, frame, opaque);
    }
    const Pixels px = doc->Render(w, h);
    Texture tex = MakeTexture(renderer_, px);
    if (!tex) return nullptr;
    // A picture that covers all of its square (a background) can be copied instead of blended.
    const bool opaque = std::all_of(px.argb.begin(), px.argb.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
    return &cache_.Put(key, std::move(tex), w, h, frame, opaque);
}

// ---- TextLibrary --------------------------------------------------------------

std::string TextLibrary::Key(const TextRequest& r) {
    char fields[160];
    // Colours are compared as bytes, so shades that round to the same byte share one picture.
    auto byte = [](float c) { return static_cast<int>(std::lround(std::clamp(c, 0.f, 1.f) * 255)); };
    // Every field that changes the drawn pixels must be in the key, or two different labels would
    // share a picture. Font sizes equal to two decimals, and scales equal to four, count as the
    // same.
    std::snprintf(fields, sizeof fields, "|%.2f|%.4f|%d|%d|%d|%d|%02x%02x%02x", r.fontPixels, r.unitScale, r.boxWidth,
                  r.boxHeight, static_cast<int>(r.align), r.bold ? 1 : 0, byte(r.color.r), byte(r.color.g),
                  byte(r.color.b));
    // The text is joined outside the fixed buffer, so its length is not limited by it.
    return r.text + fields;
}

const TextureCache::Entry* TextLibrary::Get(const TextRequest& r, uint64_t frame) {
    const std::string key = Key(r);
    if (auto* e = cache_.Find(key, frame)) return e;
    Pixels px = RenderText(r);
    if (!renderer_) {
        CairoSurface image = CanvasPicture(px, false);
        if (!image) return nullptr;
        return &cache_.Put(key, std::move(image), px.width, px.height, frame, false);
    }
    Texture tex = MakeTexture(renderer_, px);
    if (!tex) return nullptr;
    // Stores the picture's own size, not the box's, since tall text makes the picture higher than
    // its box.
    return &cache_.Put(key, std::move(tex), px.width, px.height, frame);
}

}  // namespace tav::sdl
