#pragma once
// What the renovation windows need of the cutscene sequencer. The story's
// CutsceneManagerNew derives from it; until a scene has one, TaskCutscenes stands
// in (renovation/task_cutscenes.h).

#include <functional>

#include "platform/scene.h"

namespace tav {

class GameObject;

}  // namespace tav

class CutsceneSequencer : public tav::Component {
public:
    // A style choice opened by the running cutscene is in progress.
    bool selectObjectInTimeline = false;

    // Starts cutscene `cutsceneNumber` (task k leads to cutscene k + 2).
    virtual void StartCutscene(int cutsceneNumber) = 0;
    // A timed script of a cutscene is playing.
    virtual bool TimelinePlaying() const = 0;
    // The style choice the running cutscene waits for is confirmed.
    virtual void ResumeTimeline() = 0;
};

// How the renovation windows open and close: the main page's window manager with
// its clips and sounds, or, while none is given, plain switching.
struct WindowOpener {
    std::function<void(tav::GameObject&)> open, close;
    void Open(tav::GameObject& window) const;
    void Close(tav::GameObject& window) const;
};
