#pragma once
// The house view's camera control: a drag pans the camera, two fingers pinch and
// the mouse wheel zoom it; the camera's position stays inside EnvironmentBounds.

#include <optional>
#include <utility>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

// A box of the world (the house view's bounds volume, seen from the front).
struct Bounds {
    tav::Vec2 center;
    tav::Vec2 size;
    bool Contains(tav::Vec2 p) const {
        return p.x >= center.x - size.x / 2 && p.x <= center.x + size.x / 2 && p.y >= center.y - size.y / 2 &&
               p.y <= center.y + size.y / 2;
    }
};

class PanZoom : public tav::Component {
public:
    static constexpr float kPinchFactor = 0.01f;  // size per screen pixel of spread

    float zoomOutMin = 1, zoomOutMax = 8;
    Bounds EnvironmentBounds;
    tav::Vec2 touchStart;
    tav::Ref<tav::Camera> camera;  // the camera of this object unless set
    // Shared by the whole program: true while the player drags the view.
    static bool isPainng;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void zoom(float increment);

private:
    tav::Camera* Cam();
    tav::Vec2 WorldUnder(tav::Vec2 screen);
    std::optional<float> previousSpread_;  // distance of two fingers one frame ago
    bool dragging_ = false;                // the pointer went down while enabled
};
