/*
 * Pans and zooms a camera from the frame's input. A press stores the world point under it in
 * touchStart, and a held pointer moves the camera by that anchor minus the world point now under
 * the pointer. The anchor is not advanced after a move, because moving the camera brings it back
 * under the pointer.
 */
#include "presentation/pan_zoom.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/runtime.h"

using tav::Camera;
using tav::GameObject;
using tav::InputState;
using tav::Vec2;
using tav::Vec3;

bool PanZoom::isPainng = false;

void PanZoom::Awake() {
    if (!camera) camera = GetComponent<Camera>();
}

Camera* PanZoom::Cam() { return camera.get(); }

Vec2 PanZoom::WorldUnder(Vec2 screen) { return Cam()->ScreenToWorld(screen); }

void PanZoom::Update() {
    Camera* cam = Cam();
    if (!cam) return;
    const InputState& in = runtime().input();
    if (in.pointerDownThisFrame) {
        touchStart = WorldUnder(in.pointerScreen);
        dragging_ = true;
    }
    if (in.touches.size() == 2) {
        const Vec2 a = in.touches[0], b = in.touches[1];
        const float spread = std::hypot(a.x - b.x, a.y - b.y);
        // Needs the spread of the frame before, so a pinch's first frame only records one. Fingers
        // going from 200 to 300 pixels apart give zoom(1), which takes 1 off orthographicSize.
        if (previousSpread_) zoom((spread - *previousSpread_) * kPinchFactor);
        previousSpread_ = spread;
        // After the pinch, a finger left on the screen drags from where it is.
        touchStart = WorldUnder(in.pointerScreen);
    } else {
        previousSpread_.reset();
        if (in.pointerHeld && dragging_) {
            const Vec2 now = WorldUnder(in.pointerScreen);
            const Vec2 d{touchStart.x - now.x, touchStart.y - now.y};
            if (d.x != 0 || d.y != 0) {
                isPainng = true;
                GameObject& o = cam->gameObject();
                const Vec3 p = o.position();
                const Vec2 candidate{p.x + d.x, p.y + d.y};
                // A step that would end outside the bounds is dropped whole, not clamped to the
                // edge.
                if (EnvironmentBounds.Contains(candidate)) o.SetPosition(Vec3{candidate.x, candidate.y, p.z});
            }
        } else {
            isPainng = false;
            dragging_ = false;
        }
    }
    if (in.mouseWheelDelta != 0) zoom(in.mouseWheelDelta);
}

void PanZoom::OnDisable() {
    // A drag cut short by a window does not go on when the control comes back.
    dragging_ = false;
    previousSpread_.reset();
    // The flag is static and outlives this component, so a drag ended here must clear it.
    isPainng = false;
}

void PanZoom::zoom(float increment) {
    if (Camera* cam = Cam()) cam->orthographicSize = std::clamp(cam->orthographicSize - increment, zoomOutMin, zoomOutMax);
}
