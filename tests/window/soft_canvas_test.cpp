// Drawing in software on the canvas: a picture lands where SDL's renderer puts it,
// the same way up, mirrored, turned, faded, tinted, partly shown and clipped.
#ifdef TAVORIN_HAVE_SDL

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/cairo_util.h"
#include "platform/sdl/soft_canvas.h"

namespace tav::sdl {
namespace {

constexpr int kSize = 160;

// 40 x 24 pixels in four quadrants of their own colours, the top-left one half
// clear, so that a picture drawn the wrong way round or cut on the wrong side shows.
Pixels Quadrants() {
    Pixels px{40, 24, {}};
    px.argb.resize(40 * 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool right = x >= 20, bottom = y >= 12;
            uint32_t p = !right && !bottom ? 0x80FF0000u : right && !bottom ? 0xFF00FF00u
                         : !right            ? 0xFF0000FFu
                                             : 0xFFFFFF00u;
            px.argb[static_cast<size_t>(y) * 40 + x] = p;
        }
    return px;
}

struct Case {
    std::string name;
    Placement at;
    Color tint{1, 1, 1, 1};
    PixelRect clip{0, 0, kSize, kSize};
};

// What SDL's software renderer draws for the case, as the window backend asked it to.
Pixels DrawnBySdl(const Pixels& picture, const Case& c) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_SetRenderDrawColor(renderer, 20, 30, 40, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect clip{c.clip.x0, c.clip.y0, c.clip.x1 - c.clip.x0, c.clip.y1 - c.clip.y0};
    SDL_RenderSetClipRect(renderer, &clip);
    SDL_Texture* tex =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, picture.width, picture.height);
    SDL_UpdateTexture(tex, nullptr, picture.argb.data(), picture.width * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(v * 255)); };
    SDL_SetTextureColorMod(tex, byte(c.tint.r), byte(c.tint.g), byte(c.tint.b));
    SDL_SetTextureAlphaMod(tex, byte(c.tint.a));
    const Placement& a = c.at;
    const SDL_FRect dst{a.cx - a.w / 2, a.cy - a.h / 2, a.w * a.fill, a.h};
    const SDL_FPoint pivot{a.w / 2, a.h / 2};
    const SDL_Rect src{0, 0, static_cast<int>(std::lround(picture.width * a.fill)), picture.height};
    const int flip = (a.flipX ? SDL_FLIP_HORIZONTAL : 0) | (a.flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(renderer, tex, &src, &dst, a.angle, &pivot, static_cast<SDL_RendererFlip>(flip));
    SDL_RenderPresent(renderer);
    Pixels out{kSize, kSize, std::vector<uint32_t>(kSize * kSize)};
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.argb.data(), kSize * 4);
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return out;
}

Pixels DrawnOnCanvas(const Pixels& picture, const Case& c) {
    SoftCanvas canvas;
    EXPECT_TRUE(canvas.Resize(kSize, kSize));
    canvas.Clear({0, 0, kSize, kSize}, Color{20 / 255.f, 30 / 255.f, 40 / 255.f, 1});
    canvas.SetClip(c.clip);
    CairoSurface image = CanvasPicture(picture, false);
    canvas.Draw(image.get(), picture.width, picture.height, c.at, c.tint, 1);
    return canvas.Read();
}

int Distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {16, 8, 0}) d += std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255));
    return d;
}

TEST(SoftCanvas, DrawsPicturesWhereAndHowTheRenderersCopyDoes) {
    const Pixels picture = Quadrants();
    const Case cases[] = {
        {"upright, its own size", {60, 50, 40, 24}},
        {"scaled up", {80, 80, 100, 60}},
        {"scaled down", {70, 40, 24, 15}},
        {"mirrored across", {80, 80, 100, 60, 1, 0, true}},
        {"upside down", {80, 80, 100, 60, 1, 0, false, true}},
        {"turned", {80, 80, 90, 54, 1, 30}},
        {"turned and mirrored", {80, 80, 90, 54, 1, -75, true}},
        {"faded", {80, 80, 100, 60}, {1, 1, 1, 0.5f}},
        {"tinted", {80, 80, 100, 60}, {0.5f, 1, 0.25f, 1}},
        {"partly filled from the left", {80, 80, 100, 60, 0.6f}},
        {"hanging out of the window", {10, 150, 120, 80}},
        {"clipped", {80, 80, 100, 60}, {1, 1, 1, 1}, {50, 60, 120, 100}},
    };
    for (const Case& c : cases) {
        const Pixels sdl = DrawnBySdl(picture, c), canvas = DrawnOnCanvas(picture, c);
        ASSERT_EQ(canvas.argb.size(), sdl.argb.size()) << c.name;
        // The canvas filters where the renderer takes the nearest pixel, so the two differ
        // along edges and where the colours meet (a few hundred pixels); a picture the
        // wrong way round, in the wrong place or cut on the wrong side differs by thousands.
        int differing = 0;
        for (size_t i = 0; i < sdl.argb.size(); ++i)
            if (Distance(sdl.argb[i], canvas.argb[i]) > 60) ++differing;
        EXPECT_LT(differing, kSize * kSize / 50) << c.name << ": " << differing << " pixels differ";
    }
}

// A stack of pictures composed at once leaves out what opaque ones above cover; it
// must show what the same stack shows drawn and composed one picture at a time.
TEST(SoftCanvas, PicturesUnderOpaqueOnesShowWhereverTheyAreNotCovered) {
    auto solid = [](uint32_t argb) {
        Pixels px{30, 20, std::vector<uint32_t>(30 * 20, argb)};
        return px;
    };
    const CairoSurface quadrants = CanvasPicture(Quadrants(), false);
    const CairoSurface green = CanvasPicture(solid(0xFF00C000u), true), red = CanvasPicture(solid(0xFFE00000u), true);
    const CairoSurface glass = CanvasPicture(solid(0x800000FFu), false);  // half see-through
    struct Layer {
        cairo_surface_t* picture;  // null: a plain rectangle
        Placement at;
        Color tint{1, 1, 1, 1};
        PixelRect clip{0, 0, kSize, kSize};
    };
    struct Stack {
        std::string name;
        std::vector<Layer> layers;  // bottom first, over the whole canvas in green
    };
    const Placement cover{80, 80, 120, 120};
    const Stack stacks[] = {
        {"opaque over a picture", {{quadrants.get(), {80, 80, 150, 90}}, {red.get(), cover}}},
        {"opaque but faded", {{quadrants.get(), {80, 80, 150, 90}}, {red.get(), cover, {1, 1, 1, 0.5f}}}},
        {"opaque and tinted", {{quadrants.get(), {80, 80, 150, 90}}, {red.get(), cover, {0.5f, 0.5f, 1, 1}}}},
        {"opaque, partly filled", {{quadrants.get(), {80, 80, 150, 90}}, {red.get(), {80, 80, 120, 120, 0.4f}}}},
        {"opaque and turned", {{quadrants.get(), {80, 80, 150, 90}}, {red.get(), {80, 80, 120, 120, 1, 20}}}},
        {"opaque inside a clip", {{quadrants.get(), {80, 80, 150, 90}}, {red.get(), cover, {1, 1, 1, 1}, {30, 40, 90, 150}}}},
        {"see-through over opaque", {{red.get(), cover}, {glass.get(), {90, 70, 100, 100}}}},
        {"between two opaque ones", {{quadrants.get(), {60, 60, 100, 60}}, {red.get(), {100, 100, 80, 80}},
                                     {glass.get(), {80, 80, 140, 50}}, {red.get(), {40, 120, 60, 60, 1, 0, true}}}},
        {"opaque plain rectangle", {{quadrants.get(), {80, 80, 150, 90}}, {nullptr, {70, 90, 60, 40}}}},
        {"translucent plain rectangle", {{quadrants.get(), {80, 80, 150, 90}}, {nullptr, {70, 90, 60, 40}, {0, 0, 1, 0.4f}}}},
    };
    for (const Stack& s : stacks) {
        SoftCanvas atOnce, oneByOne;
        ASSERT_TRUE(atOnce.Resize(kSize, kSize) && oneByOne.Resize(kSize, kSize));
        for (SoftCanvas* canvas : {&atOnce, &oneByOne}) {
            canvas->Clear({0, 0, kSize, kSize}, Color{0, 0.75f, 0, 1});
            for (const Layer& l : s.layers) {
                canvas->SetClip(l.clip);
                if (l.picture)
                    canvas->Draw(l.picture, cairo_image_surface_get_width(l.picture),
                                 cairo_image_surface_get_height(l.picture), l.at, l.tint, 1);
                else canvas->Fill(l.at, l.tint);
                if (canvas == &oneByOne) canvas->Flush();
            }
        }
        const Pixels a = atOnce.Read(), b = oneByOne.Read();
        int differing = 0, worst = 0;
        for (size_t i = 0; i < a.argb.size(); ++i)
            if (const int d = Distance(a.argb[i], b.argb[i]); d > 0) ++differing, worst = std::max(worst, d);
        // Filtering a picture in parts may round a channel one step the other way.
        EXPECT_LE(worst, 3) << s.name << ": " << differing << " pixels differ";
    }
}

TEST(SoftCanvas, PlainRectanglesFillTheirPixelsOnly) {
    SoftCanvas canvas;
    ASSERT_TRUE(canvas.Resize(40, 30));
    canvas.Fill(Placement{20, 15, 10, 6}, Color{1, 0, 0, 1});
    canvas.SetClip({0, 0, 18, 30});
    canvas.Fill(Placement{20, 5, 10, 4}, Color{0, 1, 0, 1});
    const Pixels px = canvas.Read();
    auto at = [&](int x, int y) { return px.argb[static_cast<size_t>(y) * 40 + x]; };
    EXPECT_EQ(at(15, 12), 0xFFFF0000u);
    EXPECT_EQ(at(24, 17), 0xFFFF0000u);
    EXPECT_EQ(at(14, 15), 0xFF000000u);  // just left of it
    EXPECT_EQ(at(25, 15), 0xFF000000u);  // just right of it
    EXPECT_EQ(at(16, 4), 0xFF00FF00u);
    EXPECT_EQ(at(19, 4), 0xFF000000u);  // past the clip
}

}  // namespace
}  // namespace tav::sdl

#endif  // TAVORIN_HAVE_SDL
