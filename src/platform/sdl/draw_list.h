#pragma once
// What one frame shows, in window pixels: the world's sprites through the main
// camera and the interface's images and labels, each as a rotated rectangle, in
// drawing order. The same list answers "what is under the pointer?".
//
// Free of SDL types, so the placement rules are testable on their own.

#include <vector>

#include "platform/presentation.h"
#include "platform/runtime.h"

namespace tav::sdl {

// Reference layout of the interface, in reference pixels.
inline constexpr float kReferenceWidth = 1080, kReferenceHeight = 1920;

// The 9:16 area of the window that the game is drawn in (letter-boxed).
struct Viewport {
    float x = 0, y = 0, w = kReferenceWidth, h = kReferenceHeight;
    float pixelsPerReference() const { return w / kReferenceWidth; }
    static Viewport LetterBox(int windowWidth, int windowHeight);
};

// A window pixel as a reference pixel (origin top-left), and back.
Vec2 WindowToReference(const Viewport& vp, Vec2 window);
Vec2 ReferenceToWindow(const Viewport& vp, Vec2 reference);

// How the main camera maps the world into the viewport.
struct WorldView {
    Vec2 center;              // camera position in world units
    float pixelsPerUnit = 0;  // window pixels per world unit
    Viewport vp;

    Vec2 ToWindow(Vec2 world) const;
    Vec2 ToWorld(Vec2 window) const;
    static WorldView Of(const Camera& cam, const Viewport& vp);
};

struct DrawItem {
    enum Kind { Sprite, Image, Text } kind = Sprite;
    GameObject* object = nullptr;
    const Component* component = nullptr;
    GameObject* layerRoot = nullptr;  // the Canvas object of an interface item
    Vec2 center;                      // window pixels
    Vec2 size;                        // window pixels, before fill
    float angle = 0;                  // degrees, clockwise on screen
    bool flipX = false, flipY = false;
    Color color;
    float depth = 0;         // Sprite: world z
    float fill = 1;          // Image: the part shown, from the left
    float unitScale = 1;     // Text: window pixels per reference pixel, without the object's own scale
    Vec2 objectScale{1, 1};  // Text: the object's scale relative to its canvas
    bool clipped = false;    // Sprite: drawn only inside clipMin..clipMax (window pixels)
    Vec2 clipMin, clipMax;

    // Whether a window pixel lies inside the rotated rectangle.
    bool Contains(Vec2 window) const;
};

struct DrawList {
    Viewport vp;
    bool hasCamera = false;
    WorldView view;
    Color background{0, 0, 0, 1};
    std::vector<DrawItem> world;      // back to front
    std::vector<DrawItem> interface;  // back to front, drawn over the world

    static DrawList Collect(const Runtime& rt, const Viewport& vp);

    // The object that a press at this window pixel goes to, or null.
    GameObject* PickTarget(Vec2 window) const;

private:
    // Whether the pixel lies in the target's own area, when it has one.
    bool InTargetArea(const GameObject& target, Vec2 window) const;
};

}  // namespace tav::sdl
