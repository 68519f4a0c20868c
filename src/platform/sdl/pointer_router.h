#pragma once
// Presses, moves and releases of the pointer (in window pixels) turned into the
// runtime's pointer events on the objects under it, and into the input state.
//
// A press goes to the topmost object with a pointer target (see DrawList); while
// the pointer is held, moving onto another such object enters it, so a swipe
// reaches the neighbouring piece; the release goes to the pressed object and
// names the object under the pointer.

#include "platform/sdl/draw_list.h"

namespace tav::sdl {

class PointerRouter {
public:
    void Down(Runtime& rt, const Viewport& vp, Vec2 window);
    void Move(Runtime& rt, const Viewport& vp, Vec2 window);
    void Up(Runtime& rt, const Viewport& vp, Vec2 window);
    bool held() const { return held_; }

private:
    bool held_ = false;
    Ref<GameObject> hovered_;  // the object under the held pointer
};

}  // namespace tav::sdl
