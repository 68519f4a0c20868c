#pragma once
// Small components that each do one thing: switch objects off, destroy them after a
// while, play an animation or a sound when they are enabled, show a text, fly a
// figure toward a goal, and the hooks that animation states run.

#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

// The label shows `text` whenever this is enabled.
class DefineText : public tav::Component {
public:
    std::string text;
    tav::Ref<tav::Text> textInUI;
    void OnEnable() override;
};

class CloudForIntro : public tav::Component {
public:
    tav::Ref<tav::GameObject> loopedCloud;
    // Shows the looped cloud and switches itself off.
    void ReplaceCloud();
};

// A 2-D figure that turns toward the point where its target was when it was made,
// and moves on once it faces it.
class Fly : public tav::Component {
public:
    float speed = 1.5f, rotateSpeed = 5;
    tav::Ref<tav::GameObject> target;
    tav::Vec2 newPosition;
    void Awake() override;
    void Update() override;
};

class DeactiveAfterTime : public tav::Component {
public:
    float time = 1;
    void OnEnable() override;

private:
    tav::Sequence Deactivate();
};

class DestroyAfterTime : public tav::Component {
public:
    float time = 1;
    void Awake() override;

private:
    tav::Sequence DestroyLater();
};

class DisactiveObject : public tav::Component {
public:
    void Disactive();
};

class DeactiveObjects : public tav::Component {
public:
    std::vector<tav::Ref<tav::GameObject>> objects;
    void Awake() override;
};

// A particle effect as the runtime shows it: alive for `duration` seconds after it is
// enabled, or for ever when it loops.
class ParticleEffect : public tav::Component {
public:
    float duration = 1;
    bool loop = false;
    void OnEnable() override { startedAt_ = Now(); }
    bool IsAlive() const { return loop || Now() - startedAt_ < duration; }

private:
    double Now() const;
    double startedAt_ = 0;
};

class AutoDestructAfterParticleSystem : public tav::Component {
public:
    static constexpr double kCheckEvery = 0.5;
    bool OnlyDeactivate = false;
    void OnEnable() override;

private:
    tav::Sequence CheckIfAlive();
};

class PlayAnimation : public tav::Component {
public:
    std::string AnimationName;
    bool EnableUpdate = false;
    void OnEnable() override;
    void Update() override;
};

// Plays its own sound when enabled, whatever "AudioEffects" says.
class PlayAudio : public tav::Component {
public:
    void OnEnable() override;
};

class PlayAudioByCalling : public tav::Component {
public:
    // Plays its own sound if "AudioEffects" is 1.
    void playAudio();
};

// On entering `state` of the animator on this object, pauses this object's sound
// if it is playing.
class StopAudio : public tav::Component {
public:
    std::string state;
    void Awake() override;
};

// While the animator on this object is in `state`, whether the animation moves the
// object is `ApplyRootMotion`; on leaving the state the earlier value comes back.
class SetAnimateProperties : public tav::Component {
public:
    std::string state;
    bool lastRootMotion = false;
    bool ApplyRootMotion = true;
    void Update() override;

private:
    bool inState_ = false;
};
