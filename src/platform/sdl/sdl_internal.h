#pragma once
// The pieces of the window backend that deal in SDL types: textures of art and
// labels, the sound player, and the window itself.

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/presentation.h"
#include "platform/runtime.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/pointer_router.h"
#include "platform/sdl/raster.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/soft_canvas.h"
#include "platform/sdl/synth.h"
#include "platform/sdl/text_render.h"

namespace tav::sdl {

struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;

// A texture holding the pixels, blended by alpha; null if the renderer refuses.
Texture MakeTexture(SDL_Renderer* renderer, const Pixels& pixels);

// Textures by key; past its memory budget the least recently used are dropped
// (never one used in the current frame). Drawing in software keeps Cairo images
// instead of renderer textures.
class TextureCache {
public:
    struct Entry {
        Texture texture;
        CairoSurface image;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
        bool opaque = false;  // no pixel lets anything behind it show
    };

    explicit TextureCache(size_t budgetBytes) : budget_(budgetBytes) {}
    Entry* Find(const std::string& key, uint64_t frame);
    // Of the entries whose key starts with `prefix`, the one nearest `width` wide.
    Entry* FindNearest(const std::string& prefix, int width, uint64_t frame);
    Entry& Put(const std::string& key, Texture texture, int width, int height, uint64_t frame, bool opaque = false);
    Entry& Put(const std::string& key, CairoSurface image, int width, int height, uint64_t frame, bool opaque);
    void Trim(uint64_t frame);
    void SetBudget(size_t budgetBytes) { budget_ = budgetBytes; }
    size_t budget() const { return budget_; }
    size_t bytes() const { return bytes_; }
    size_t size() const { return entries_.size(); }

private:
    std::map<std::string, Entry> entries_;
    size_t bytes_ = 0;
    size_t budget_;
};

// Sprites of assets/art rasterised at the size they are drawn, rounded up to a
// step of 1.25 so that small changes of size reuse one texture; a large picture
// (a backdrop the camera zooms over) in steps of the square root of two at its
// proportions, so that it is drawn once and scaled while the camera zooms. Null renderer: software drawing,
// the pictures are Cairo images for the SoftCanvas.
class ArtLibrary {
public:
    explicit ArtLibrary(SDL_Renderer* renderer) : renderer_(renderer) {}
    // Null when the sprite has no picture (a warning is logged once per name).
    const TextureCache::Entry* Get(const std::string& name, float width, float height, uint64_t frame);
    void Trim(uint64_t frame) { cache_.Trim(frame); }
    const TextureCache& cache() const { return cache_; }
    // Pictures kept for a window of this many pixels: a dozen windows' worth, from
    // 24 MiB (540 x 960 and smaller) to 48 MiB (1080 x 1920 and larger).
    static size_t BudgetFor(int windowWidth, int windowHeight);
    void FitWindow(int windowWidth, int windowHeight) { cache_.SetBudget(BudgetFor(windowWidth, windowHeight)); }

    // The rasterised size for a drawn size: a step of 1.25 up from it, at most 2048.
    static int Bucket(float pixels);
    // The rasterised size of a picture drawn width x height pixels.
    static std::pair<int, int> RasterSize(float width, float height);

private:
    const SvgImage* Document(const std::string& name);

    SDL_Renderer* renderer_;
    std::map<std::string, std::unique_ptr<SvgImage>> documents_;  // null: no usable file
    uint64_t largeRasterFrame_ = 0;  // the frame that last rasterised a large picture
    TextureCache cache_{48u << 20};
};

// Labels drawn once per (text, size, colour, box) and kept while they are used.
// Null renderer: software drawing, as for the art.
class TextLibrary {
public:
    explicit TextLibrary(SDL_Renderer* renderer) : renderer_(renderer) {}
    const TextureCache::Entry* Get(const TextRequest& request, uint64_t frame);
    void Trim(uint64_t frame) { cache_.Trim(frame); }
    const TextureCache& cache() const { return cache_; }
    static std::string Key(const TextRequest& request);

private:
    SDL_Renderer* renderer_;
    TextureCache cache_{32u << 20};
};

// The sounds that audio sources start, synthesised once per clip and pitch.
class SoundPlayer {
public:
    SoundPlayer();  // silent (with one log line) when no audio device opens
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void Play(const AudioSource& source, const AudioClip& clip);
    // Stops looping sounds whose source has stopped, been muted or destroyed.
    void Update();
    // Holds every sound where it is (the window minimised), or lets them go on.
    void Pause(bool paused);
    bool open() const { return open_; }

private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
    };
    static std::string Key(const AudioClip& clip);
    Mix_Chunk* Chunk(const AudioClip& clip);

    bool open_ = false;
    EffectStarts starts_;
    int sampleRate_ = 44100;
    std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>> chunks_;
    struct Loop {
        Ref<const AudioSource> source;
        int channel = -1;
    };
    std::vector<Loop> loops_;
};

// The window (or, without a display, a surface in memory), its renderer and
// everything drawn in it.
class Backend final : public FrameHooks {
public:
    // Starts SDL and opens the window, or says why it cannot.
    static Result<std::unique_ptr<Backend>> Open(const WindowOptions& options);
    ~Backend() override;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // Called by the runtime in the drawing phase of a frame.
    void Draw(Runtime& rt) override;
    // Reads this frame's events into pointer events and the input state; false
    // once the window has been closed.
    bool HandleEvents(Runtime& rt);
    void Present();
    // What the frame drawn last shows, before it is presented.
    std::optional<Pixels> ReadPixels();

    bool drewThisFrame = false;
    // Off: the drawing phase is skipped (stepping quickly through a screenshot's frames).
    void SetDrawing(bool on) { drawing_ = on; }
    SoundPlayer* sound() { return sound_.get(); }
    const char* rendererName() const { return rendererName_.c_str(); }

private:
    Backend() = default;
    Viewport CurrentViewport() const;
    Vec2 ToOutputPixels(int windowX, int windowY) const;

    void DrawItemTexture(SDL_Texture* tex, int texW, int texH, const DrawItem& item, Vec2 size, const Color& tint,
                         bool opaque = false);
    // A cached picture (a texture, or in software an image of the canvas) and a plain
    // coloured rectangle, placed as the item says.
    void DrawPicture(const TextureCache::Entry& picture, const DrawItem& item, Vec2 size, const Color& tint);
    void DrawPlain(const DrawItem& item, Vec2 size, const Color& color);
    // Whether any of the item's rectangle falls inside the current clip.
    bool Seen(const DrawItem& item, Vec2 size) const;
    void SetClip(const SDL_Rect& clip);
    void DrawSprite(const DrawItem& item);
    // The world's WindowBackdrop sprites, over the whole window (before the game's part).
    void DrawBackdrops(const DrawList& list);
    void DrawImage(const DrawItem& item);
    void DrawText(const DrawItem& item);

    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // what is drawn into without a display
    SDL_Renderer* renderer_ = nullptr;
    std::string rendererName_;
    Texture white_;
    std::unique_ptr<ArtLibrary> art_;
    std::unique_ptr<TextLibrary> text_;
    std::unique_ptr<SoundPlayer> sound_;
    uint64_t frame_ = 0;
    bool drawing_ = true;
    SDL_Rect viewClip_{0, 0, 0, 0};  // the game's part of the window, this frame
    SDL_Rect clip_{0, 0, 0, 0};      // what drawing is kept inside now
    // Software drawing (no display, or no GPU renderer): frames are composed in memory
    // and, in a window, shown through one streaming texture.
    bool software_ = false;
    SoftCanvas canvas_;
    Texture frameTexture_;
    int frameTextureW_ = 0, frameTextureH_ = 0;

    // Pointer state between events.
    PointerRouter pointer_;
    std::map<SDL_FingerID, Vec2> fingers_;
    std::vector<SDL_FingerID> fingerOrder_;
    std::set<SDL_Scancode> keysDown_;
};

}  // namespace tav::sdl
