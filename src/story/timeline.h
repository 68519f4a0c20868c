#pragma once
// The timed scripts of the cutscenes and the sequence player that plays them.
//
// A script is content: its length and its markers, each a moment, the object it
// addresses ("" for the cutscene sequencer, or a character: "man", "woman",
// "girl", "fatherFriend"), an operation name and at most one argument:
//
//   {"length": 12, "markers": [
//       {"time": 0.5, "op": "ShowDialogue", "arg": 0},
//       {"time": 1.0, "target": "man", "op": "WalkTo", "arg": 3},
//       {"time": 1.0, "target": "woman", "op": "SetBoolTrue", "arg": "Walking2"},
//       {"time": 11.5, "op": "EndCutscene"}]}
//
// The player fires the markers whose moment has come, in their order, each frame;
// a marker may pause the script (a dialogue, the style choice) and whoever it
// handed over to resumes it. Markers after a pausing one wait for the resume.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

struct TimelineMarker {
    float time = 0;
    std::string target;  // "" for the sequencer
    std::string operation;
    enum class Arg { None, Int, Text } arg = Arg::None;
    int intArg = 0;
    std::string textArg;
    int index = 0;  // its place in the script, for reports
};

struct Timeline {
    std::string name;
    float length = 0;
    std::vector<TimelineMarker> markers;  // in order of time
};

// The sequence player of the cutscenes ("PD").
class SequencePlayer : public tav::Component {
public:
    // Runs one marker; false when it names an operation nobody has.
    std::function<bool(const TimelineMarker&)> onMarker;
    // Told when a marker names an unknown operation (after it was tried).
    std::function<void(const TimelineMarker&)> onUnknown;

    // Starts the script from its beginning; the same script already playing goes on.
    void Play(std::shared_ptr<const Timeline> timeline);
    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }
    void Stop();

    bool playing() const { return static_cast<bool>(timeline_); }
    bool paused() const { return paused_; }
    double time() const { return time_; }
    const Timeline* timeline() const { return timeline_.get(); }

    // Every marker fired, "target.operation" (or "operation"), oldest first.
    std::vector<std::string> fired;

    void Update() override;

private:
    void FireDue();
    std::shared_ptr<const Timeline> timeline_;
    double time_ = 0;
    size_t next_ = 0;
    bool paused_ = false;
};
