/*
 * Turns pointer presses, moves and releases into queued runtime events and input state. Picking
 * uses a DrawList collected afresh each time, so it follows objects that have moved. Down starts a
 * hold, Move tracks the object under it in hovered_, and Up makes a last Move before clearing
 * both; without a Down, neither Move nor Up queues an event.
 */
#include "platform/sdl/pointer_router.h"

#include "platform/input.h"

namespace tav::sdl {
namespace {

PointerEvent MakeEvent(const DrawList& list, Vec2 window) {
    PointerEvent e;
    e.screen = WindowToReference(list.vp, window);
    e.world = list.hasCamera ? list.view.ToWorld(window) : Vec2{};
    return e;
}

bool Inside(const Viewport& vp, Vec2 p) {
    return p.x >= vp.x && p.x < vp.x + vp.w && p.y >= vp.y && p.y < vp.y + vp.h;
}

}  // namespace

void PointerRouter::Down(Runtime& rt, const Viewport& vp, Vec2 window) {
    // A second press during a hold is ignored, so each hold has one press and one release.
    if (held_) return;
    const DrawList list = DrawList::Collect(rt, vp);
    const PointerEvent e = MakeEvent(list, window);
    InputState& in = rt.input();
    in.pointerHeld = in.pointerDownThisFrame = true;
    in.pointerScreen = e.screen;
    held_ = true;
    // A press on the bars beside the game reaches nothing.
    GameObject* target = Inside(vp, window) ? list.PickTarget(window) : nullptr;
    hovered_ = target;
    if (target) rt.QueuePointerDown(*target, e);
}

void PointerRouter::Move(Runtime& rt, const Viewport& vp, Vec2 window) {
    rt.input().pointerScreen = WindowToReference(vp, window);
    if (!held_) return;
    const DrawList list = DrawList::Collect(rt, vp);
    GameObject* target = Inside(vp, window) ? list.PickTarget(window) : nullptr;
    if (target && !hovered_.SameAs(Ref<GameObject>(target))) rt.QueuePointerEnter(*target, MakeEvent(list, window));
    // Stored even when null: sliding off an object and back onto it enters it again.
    hovered_ = target;
}

void PointerRouter::Up(Runtime& rt, const Viewport& vp, Vec2 window) {
    if (!held_) return;
    Move(rt, vp, window);  // where it was let go counts as a last move
    const DrawList list = DrawList::Collect(rt, vp);
    PointerEvent e = MakeEvent(list, window);
    // Set by the Move call above, so it must be read before hovered_ is cleared below.
    e.over = Ref<GameObject>(hovered_.get());
    e.overKnown = true;  // over nothing stays null: a button slid off does not click
    InputState& in = rt.input();
    in.pointerHeld = false;
    in.pointerScreen = e.screen;
    held_ = false;
    hovered_ = nullptr;
    rt.QueuePointerUp(e);
}

}  // namespace tav::sdl
