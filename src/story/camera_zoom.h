#pragma once
// The camera's "ZoomIn" and "ZoomOut": when the camera's animator enters either
// state, the view's size eases to the close or the wide size over the given time.
// The cutscenes play them through the sequencer's ZoomIn and ZoomOut.

#include "platform/presentation.h"
#include "platform/scene.h"
#include "story/story_content.h"

class CameraZoom : public tav::Component {
public:
    static constexpr const char* kZoomIn = "ZoomIn";
    static constexpr const char* kZoomOut = "ZoomOut";

    StoryContent::CameraZoom sizes;

    // Listens to the two states of the animator of its object.
    void Awake() override;
    void Update() override;

    bool moving() const { return moving_; }

private:
    void Begin(float to);
    float from_ = 0, to_ = 0, elapsed_ = 0;
    bool moving_ = false;
};

// Puts the zoom on the camera's object, beside its animator (added, disabled, when
// the object has none) with the two states (when missing); returns that animator.
tav::Animator& AddCameraZoom(tav::GameObject& camera, const StoryContent::CameraZoom& sizes);
