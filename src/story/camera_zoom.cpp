/*
 * Eases the camera's orthographic size toward a close or a wide value whenever its animator enters
 * one of two states. The state callbacks record the start and end sizes, and Update then moves the
 * size each frame until the time is up. AddCameraZoom makes sure the animator and both states
 * exist before it adds the component, since Awake gives up without an animator.
 */
#include "story/camera_zoom.h"

#include <algorithm>

#include "platform/runtime.h"

using tav::AnimationClip;
using tav::Animator;
using tav::Camera;
using tav::GameObject;
using tav::Ref;

void CameraZoom::Awake() {
    auto* animator = GetComponent<Animator>();
    if (!animator) return;
    Ref<CameraZoom> self(*this);
    animator->OnStateEnter(kZoomIn, [self] {
        if (self) self->Begin(self->sizes.zoomIn);
    });
    animator->OnStateEnter(kZoomOut, [self] {
        if (self) self->Begin(self->sizes.zoomOut);
    });
}

void CameraZoom::Begin(float to) {
    auto* camera = GetComponent<Camera>();
    if (!camera) return;
    // Starting from the size of the moment lets a zoom that interrupts another go on without a
    // jump.
    from_ = camera->orthographicSize;
    to_ = to;
    elapsed_ = 0;
    moving_ = true;
    if (sizes.seconds <= 0) Update();
}

void CameraZoom::Update() {
    if (!moving_) return;
    auto* camera = GetComponent<Camera>();
    if (!camera) {
        moving_ = false;
        return;
    }
    elapsed_ += float(runtime().time().deltaTime);
    const float t = sizes.seconds > 0 ? std::clamp(elapsed_ / sizes.seconds, 0.0f, 1.0f) : 1.0f;
    // Smoothstep: slow at both ends, so t = 0.25 gives about 0.16 and t = 0.5 gives 0.5.
    const float eased = t * t * (3 - 2 * t);
    camera->orthographicSize = from_ + (to_ - from_) * eased;
    if (t >= 1) moving_ = false;
}

Animator& AddCameraZoom(GameObject& camera, const StoryContent::CameraZoom& sizes) {
    Animator* animator = camera.GetComponent<Animator>();
    if (!animator) {
        animator = &camera.AddComponent<Animator>();
        // Off until a cutscene plays on it: the sequencer enables it.
        animator->SetEnabled(false);
    }
    for (const char* state : {CameraZoom::kZoomIn, CameraZoom::kZoomOut})
        if (!animator->HasState(state)) animator->AddState(AnimationClip{state, sizes.seconds, false});
    camera.AddComponent<CameraZoom>().sizes = sizes;
    return *animator;
}
