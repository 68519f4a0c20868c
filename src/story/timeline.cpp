// The sequence player: markers fired in order as game time passes.

#include "story/timeline.h"

#include "platform/runtime.h"

void SequencePlayer::Play(std::shared_ptr<const Timeline> timeline) {
    if (!timeline) return;
    if (timeline_ == timeline) return;  // already playing: it goes on
    timeline_ = std::move(timeline);
    time_ = 0;
    next_ = 0;
    paused_ = false;
    FireDue();
}

void SequencePlayer::Stop() {
    timeline_.reset();
    time_ = 0;
    next_ = 0;
    paused_ = false;
}

void SequencePlayer::Update() {
    if (!timeline_ || paused_) return;
    time_ += runtime().time().deltaTime;
    FireDue();
}

void SequencePlayer::FireDue() {
    // A marker may stop the script or start another one: hold on to this one.
    const auto script = timeline_;
    while (script && timeline_ == script && !paused_ && next_ < script->markers.size() &&
           script->markers[next_].time <= time_) {
        const TimelineMarker& m = script->markers[next_++];
        fired.push_back(m.target.empty() ? m.operation : m.target + "." + m.operation);
        const bool known = onMarker && onMarker(m);
        if (!known && onUnknown) onUnknown(m);
    }
    if (timeline_ == script && script && next_ >= script->markers.size() && time_ >= script->length) timeline_.reset();
}
