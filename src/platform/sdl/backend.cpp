// The window: drawing a frame, and the mouse, touch screen and keys.

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/input.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/services.h"

namespace tav::sdl {

namespace {

Uint8 Byte(float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.f, 1.f) * 255)); }

// SDL's software renderer draws into the window's surface, which SDL puts on the screen
// through an OpenGL texture unless told otherwise. Where OpenGL is itself drawn in
// software (no graphics card, a virtual display) that costs more than the frame: on
// X11 the surface is shown as it is.
void ShowTheWindowSurfaceDirectly() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace

Result<std::unique_ptr<Backend>> Backend::Open(const WindowOptions& o) {
    // Pictures come and go as the camera zooms: big blocks are mapped on their own and
    // handed back when freed, instead of staying in the heap for ever after.
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
    std::unique_ptr<Backend> b(new Backend());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is no finger
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // a finger also moves the pointer
    // Without a display there is no window at all: SDL's software renderer draws
    // into a surface in memory (no video driver, so no GL library is loaded).
    if (SDL_Init(o.offscreen ? SDL_INIT_EVENTS : SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return Problem{"", 0, "", SDL_GetError()};
    }
    b->sdlStarted_ = true;
    const int w = std::max(1, o.width), h = std::max(1, o.height);
    if (o.offscreen) {
        b->surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (b->surface_) b->renderer_ = SDL_CreateSoftwareRenderer(b->surface_);
    } else {
        b->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!b->window_) {
            return Problem{"", 0, "", SDL_GetError()};
        }
        SDL_SetWindowMinimumSize(b->window_, 180, 320);
        ShowTheWindowSurfaceDirectly();  // an accelerated renderer does not draw through the surface
        b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED);
        if (!b->renderer_) b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!b->renderer_) {
        return Problem{"", 0, "", SDL_GetError()};
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(b->renderer_, &info) == 0) b->rendererName_ = info.name;
    // SDL's software renderer scales and turns pictures through whole temporary
    // copies; drawing in software is done on a canvas of our own instead.
    b->software_ = o.offscreen || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (b->software_) b->rendererName_ += " (canvas)";

    Pixels white{1, 1, {0xFFFFFFFFu}};
    b->white_ = MakeTexture(b->renderer_, white);
    b->art_ = std::make_unique<ArtLibrary>(b->software_ ? nullptr : b->renderer_);
    b->text_ = std::make_unique<TextLibrary>(b->software_ ? nullptr : b->renderer_);
    if (!o.offscreen) b->sound_ = std::make_unique<SoundPlayer>();
    return b;
}

Backend::~Backend() {
    sound_.reset();
    frameTexture_.reset();
    text_.reset();
    art_.reset();
    white_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
    if (sdlStarted_) SDL_Quit();
}

Viewport Backend::CurrentViewport() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Viewport::LetterBox(w, h);
}

// Mouse positions come in window points; drawing is in output pixels (high-DPI screens differ).
Vec2 Backend::ToOutputPixels(int x, int y) const {
    int ow = 1, oh = 1;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    int ww = ow, wh = oh;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    return {static_cast<float>(x) * ow / std::max(1, ww), static_cast<float>(y) * oh / std::max(1, wh)};
}

// ---- Drawing -------------------------------------------------------------------

void Backend::Draw(Runtime& rt) {
    if (!drawing_) return;
    ++frame_;
    const Viewport vp = CurrentViewport();
    const DrawList list = DrawList::Collect(rt, vp);

    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const SDL_Rect whole{0, 0, w, h};
    if (software_ && !canvas_.Resize(w, h)) return;
    SetClip(whole);
    if (software_) {
        canvas_.Clear({0, 0, w, h}, Color{0, 0, 0, 1});
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    DrawBackdrops(list);
    const SDL_Rect clip{static_cast<int>(std::lround(vp.x)), static_cast<int>(std::lround(vp.y)),
                        static_cast<int>(std::lround(vp.w)), static_cast<int>(std::lround(vp.h))};
    SetClip(clip);
    viewClip_ = clip;
    if (software_) {
        canvas_.Clear({clip.x, clip.y, clip.x + clip.w, clip.y + clip.h}, list.background);
    } else {
        SDL_SetRenderDrawColor(renderer_, Byte(list.background.r), Byte(list.background.g), Byte(list.background.b),
                               255);
        SDL_RenderFillRect(renderer_, &clip);
    }

    for (const DrawItem& item : list.world) DrawSprite(item);
    for (const DrawItem& item : list.interface) {
        if (item.kind == DrawItem::Image) DrawImage(item);
        else DrawText(item);
    }
    if (software_) canvas_.Flush();
    art_->FitWindow(w, h);
    art_->Trim(frame_);
    text_->Trim(frame_);
    if (sound_) sound_->Update();
    drewThisFrame = true;
}

namespace {
// The backdrop beside the game is drawn this much darker.
constexpr float kBackdropShade = 0.8f;
}  // namespace

void Backend::DrawBackdrops(const DrawList& list) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const Viewport& vp = list.vp;
    if (vp.w >= static_cast<float>(w) - 0.5f && vp.h >= static_cast<float>(h) - 0.5f) return;  // no bars
    for (const DrawItem& item : list.world) {
        const auto* backdrop = item.object->GetComponent<WindowBackdrop>();
        if (!backdrop || !backdrop->isActiveAndEnabled() || item.size.x < 1 || item.size.y < 1) continue;
        // Scaled about the game's centre until it covers the window, a little darker so
        // that the game's own part stands out.
        const float scale = std::max(static_cast<float>(w) / item.size.x, static_cast<float>(h) / item.size.y);
        const float grow = std::max(1.f, scale);
        DrawItem cover = item;
        const Vec2 mid{vp.x + vp.w / 2, vp.y + vp.h / 2};
        cover.center = {mid.x + (item.center.x - mid.x) * grow, mid.y + (item.center.y - mid.y) * grow};
        cover.size = {item.size.x * grow, item.size.y * grow};
        const auto* sr = static_cast<const SpriteRenderer*>(item.component);
        if (!sr->sprite) continue;
        const Color shade{sr->color.r * kBackdropShade, sr->color.g * kBackdropShade, sr->color.b * kBackdropShade,
                          sr->color.a};
        if (!Seen(cover, cover.size)) continue;
        if (auto* e = art_->Get(sr->sprite.name, cover.size.x, cover.size.y, frame_))
            DrawPicture(*e, cover, cover.size, shade);
    }
}

void Backend::SetClip(const SDL_Rect& clip) {
    clip_ = clip;
    if (software_) canvas_.SetClip({clip.x, clip.y, clip.x + clip.w, clip.y + clip.h});
    else SDL_RenderSetClipRect(renderer_, &clip);
}

namespace {
Placement PlacementOf(const DrawItem& item, Vec2 size) {
    Placement at;
    at.cx = item.center.x, at.cy = item.center.y, at.w = size.x, at.h = size.y;
    at.fill = item.kind == DrawItem::Image ? item.fill : 1.f;
    at.angle = item.angle;
    at.flipX = item.flipX, at.flipY = item.flipY;
    return at;
}
}  // namespace

bool Backend::Seen(const DrawItem& item, Vec2 size) const {
    const PixelRect clip{clip_.x, clip_.y, clip_.x + clip_.w, clip_.y + clip_.h};
    return !PlacementOf(item, size).Bounds().Intersect(clip).empty();
}

void Backend::DrawPicture(const TextureCache::Entry& e, const DrawItem& item, Vec2 size, const Color& tint) {
    if (size.x < 0.25f || size.y < 0.25f) return;
    if (software_) canvas_.Draw(e.image.get(), e.width, e.height, PlacementOf(item, size), tint, frame_);
    else DrawItemTexture(e.texture.get(), e.width, e.height, item, size, tint, e.opaque);
}

void Backend::DrawPlain(const DrawItem& item, Vec2 size, const Color& color) {
    if (size.x < 0.25f || size.y < 0.25f) return;
    if (software_) canvas_.Fill(PlacementOf(item, size), color);
    else DrawItemTexture(white_.get(), 1, 1, item, size, color);
}

void Backend::DrawItemTexture(SDL_Texture* tex, int texW, int texH, const DrawItem& item, Vec2 size,
                              const Color& tint, bool opaque) {
    if (!tex || tint.a <= 0 || size.x < 0.25f || size.y < 0.25f) return;
    const float fill = item.kind == DrawItem::Image ? item.fill : 1.f;
    if (fill <= 0) return;
    const SDL_FRect dst{item.center.x - size.x / 2, item.center.y - size.y / 2, size.x * fill, size.y};
    const SDL_FPoint pivot{size.x / 2, size.y / 2};
    const SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(texW * fill))), texH};
    const int flip = (item.flipX ? SDL_FLIP_HORIZONTAL : 0) | (item.flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_SetTextureColorMod(tex, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(tex, Byte(tint.a));
    // An opaque picture shown whole, upright and fully opaque is copied: far cheaper in
    // software than blending, and the same picture.
    const bool copy = opaque && Byte(tint.a) == 255 && item.angle == 0 && fill >= 1;
    SDL_SetTextureBlendMode(tex, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopyExF(renderer_, tex, fill < 1 ? &src : nullptr, &dst, item.angle, &pivot,
                      static_cast<SDL_RendererFlip>(flip));
}

void Backend::DrawSprite(const DrawItem& item) {
    const auto* sr = static_cast<const SpriteRenderer*>(item.component);
    if (!sr->sprite) return;  // nothing to show, though it can still be pressed
    if (item.clipped) {
        // Its clip area, within the game's part of the window.
        const int x0 = std::max(viewClip_.x, static_cast<int>(std::lround(item.clipMin.x)));
        const int y0 = std::max(viewClip_.y, static_cast<int>(std::lround(item.clipMin.y)));
        const int x1 = std::min(viewClip_.x + viewClip_.w, static_cast<int>(std::lround(item.clipMax.x)));
        const int y1 = std::min(viewClip_.y + viewClip_.h, static_cast<int>(std::lround(item.clipMax.y)));
        if (x1 <= x0 || y1 <= y0) return;
        SetClip(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
    }
    // What lies outside the window is not drawn, nor rasterised.
    if (Seen(item, item.size)) {
        if (auto* e = art_->Get(sr->sprite.name, item.size.x, item.size.y, frame_))
            DrawPicture(*e, item, item.size, sr->color);
        else  // no picture: a magenta square says so
            DrawPlain(item, item.size, Color{1, 0, 1, sr->color.a});
    }
    if (item.clipped) SetClip(viewClip_);
}

void Backend::DrawImage(const DrawItem& item) {
    const auto* img = static_cast<const Image*>(item.component);
    if (!Seen(item, item.size)) return;
    if (!img->sprite) {  // a plain coloured panel
        DrawPlain(item, item.size, img->color);
    } else if (auto* e = art_->Get(img->sprite.name, item.size.x, item.size.y, frame_)) {
        DrawPicture(*e, item, item.size, img->color);
    } else {
        DrawPlain(item, item.size, Color{1, 0, 1, img->color.a});
    }
}

void Backend::DrawText(const DrawItem& item) {
    const auto* txt = static_cast<const Text*>(item.component);
    // Drawn at the layout's scale; the object's own scale (a pulse, a pop) stretches
    // the texture, so an animated label is not drawn again every frame.
    const TextRequest r = LabelRequest(*txt, item.unitScale);
    if (r.fontPixels < 1 || r.boxWidth < 1 || r.boxHeight < 1) return;
    if (auto* e = text_->Get(r, frame_)) {
        const Vec2 size{e->width * item.objectScale.x, e->height * item.objectScale.y};
        DrawPicture(*e, item, size, Color{1, 1, 1, txt->color.a});
    }
}

void Backend::Present() {
    if (software_ && window_ && canvas_.surface()) {
        // The canvas's frame, shown through one texture of its size.
        if (!frameTexture_ || frameTextureW_ != canvas_.width() || frameTextureH_ != canvas_.height()) {
            frameTexture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                                  canvas_.width(), canvas_.height()));
            frameTextureW_ = canvas_.width(), frameTextureH_ = canvas_.height();
        }
        if (frameTexture_) {
            cairo_surface_flush(canvas_.surface());
            SDL_UpdateTexture(frameTexture_.get(), nullptr, cairo_image_surface_get_data(canvas_.surface()),
                              cairo_image_surface_get_stride(canvas_.surface()));
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_RenderCopy(renderer_, frameTexture_.get(), nullptr, nullptr);
        }
    }
    SDL_RenderPresent(renderer_);
    drewThisFrame = false;
}

std::optional<Pixels> Backend::ReadPixels() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) return std::nullopt;
    if (software_) {
        if (!canvas_.surface()) return std::nullopt;
        return canvas_.Read();
    }
    Pixels px{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.argb.data(), w * 4) != 0) {
        LogError("Cannot read the window's pixels: {}", SDL_GetError());
        return std::nullopt;
    }
    for (uint32_t& p : px.argb) p |= 0xFF000000u;  // the window is opaque
    return px;
}

// ---- Input ------------------------------------------------------------------------

bool Backend::HandleEvents(Runtime& rt) {
    InputState& in = rt.input();
    in.BeginFrame();
    // Keys become text only while a text box has the focus (SDL starts with it on).
    if (window_ && in.textInputWanted != static_cast<bool>(SDL_IsTextInputActive())) {
        if (in.textInputWanted) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    bool open = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: open = false; break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    pointer_.Down(rt, CurrentViewport(), ToOutputPixels(ev.button.x, ev.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    pointer_.Up(rt, CurrentViewport(), ToOutputPixels(ev.button.x, ev.button.y));
                break;
            case SDL_MOUSEMOTION:  // every step of a held pointer: a quick swipe enters each piece it crosses
                pointer_.Move(rt, CurrentViewport(), ToOutputPixels(ev.motion.x, ev.motion.y));
                break;
            case SDL_MOUSEWHEEL: {
                float y = ev.wheel.preciseY;
                if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
                in.mouseWheelDelta += y;
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION: {
                int ow = 1, oh = 1;
                SDL_GetRendererOutputSize(renderer_, &ow, &oh);
                const Vec2 output{ev.tfinger.x * ow, ev.tfinger.y * oh};
                if (!fingers_.count(ev.tfinger.fingerId)) fingerOrder_.push_back(ev.tfinger.fingerId);
                fingers_[ev.tfinger.fingerId] = WindowToReference(CurrentViewport(), output);
                break;
            }
            case SDL_FINGERUP:
                fingers_.erase(ev.tfinger.fingerId);
                std::erase(fingerOrder_, ev.tfinger.fingerId);
                break;
            case SDL_TEXTINPUT:
                if (in.textInputWanted) in.textTyped += ev.text.text;
                break;
            case SDL_KEYDOWN:
                if (in.textInputWanted && ev.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) ++in.erasesThisFrame;
                if (in.textInputWanted && (ev.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                                           ev.key.keysym.scancode == SDL_SCANCODE_KP_ENTER))
                    in.submitThisFrame = true;
                if (ev.key.repeat) break;
                keysDown_.insert(ev.key.keysym.scancode);
                if (ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE || ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                    in.backPressedThisFrame = true;
                break;
            case SDL_KEYUP: keysDown_.erase(ev.key.keysym.scancode); break;
            case SDL_WINDOWEVENT:
                // A minimised game is silent: its music and sounds wait until it is back.
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    rt.Pause(true);
                    if (sound_) sound_->Pause(true);
                } else if (ev.window.event == SDL_WINDOWEVENT_RESTORED) {
                    rt.Pause(false);
                    if (sound_) sound_->Pause(false);
                }
                break;
            default: break;
        }
    }
    in.keyHeld = !keysDown_.empty();
    in.touches.clear();
    for (SDL_FingerID id : fingerOrder_) in.touches.push_back(fingers_[id]);
    return open;
}

}  // namespace tav::sdl
