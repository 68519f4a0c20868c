/*
 * Advances the game in fixed frames until a span of game time passes, a condition holds or
 * quitting is requested.
 */
#include "platform/headless/headless.h"

namespace tav {

void HeadlessRuntime::RunFor(double seconds) {
    // The small slack keeps rounding in summed sixtieths from adding a frame.
    const double end = time().time + seconds - 1e-6;
    while (time().time < end && !quitRequested()) Step();
}

bool HeadlessRuntime::RunUntil(const std::function<bool()>& cond, double limit) {
    const double end = time().time + limit;
    while (!cond()) {
        if (time().time >= end || quitRequested()) return cond();
        Step();
    }
    return true;
}

}  // namespace tav
