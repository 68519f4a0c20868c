#pragma once
// The headless backend: no window, no sound. Frames of a fixed 1/60 s of real
// time (scaled by timeScale). Tests, the automatic player and the tools run here.

#include <functional>
#include <memory>

#include "platform/runtime.h"

namespace tav {

class HeadlessRuntime : public Runtime {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit HeadlessRuntime(std::unique_ptr<PlayerStore> store = nullptr) : Runtime(std::move(store)) {}

    void Step() { Runtime::Step(kFrame); }
    // Runs frames until `seconds` of game time have passed.
    void RunFor(double seconds);
    // Runs frames until the condition holds (checked before each frame) or `limit`
    // seconds of game time have passed; true when the condition held.
    bool RunUntil(const std::function<bool()>& cond, double limit);
    // Steps `n` frames.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Step();
    }

    // Simulated pointer input, delivered in the next frame.
    void Press(GameObject& target) { QueuePointerDown(target); }
    void Enter(GameObject& target) { QueuePointerEnter(target); }
    void Release() { QueuePointerUp(); }
    // Press and release on one object (a tap), over two frames.
    void Tap(GameObject& target) {
        Press(target);
        Step();
        Release();
        Step();
    }
};

}  // namespace tav
