#pragma once
// A story character in the house: walks, runs or carries a suitcase to numbered
// places through its navigation agent, drives its animation flags, is put in place
// at once, and turns toward the character it talks to. It faces the way it walks
// (its yaw: 0 faces right, 180 left) and is drawn in the house's depth order. A walk
// that would end where another character already stands ends a step beside it.

#include <optional>
#include <string>
#include <vector>

#include "platform/navigation.h"
#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

class CharacterBehaviorManager : public tav::Component {
public:
    float speedWalking = 3.5f;
    float speedRunning = 7;
    tav::Ref<tav::GameObject> navigationPoints;
    std::vector<tav::Ref<tav::GameObject>> otherCharacters;  // by characterType
    tav::Ref<tav::Animator> anim;
    tav::Ref<tav::NavAgent> agent;
    tav::Ref<tav::GameObject> finalTarget;
    float targetRotation = 0;  // the heading wanted while turning to talk, degrees
    bool talking = false;
    tav::Ref<tav::GameObject> lookAtTarget;
    // How far apart two characters stand at least when a walk ends (world units).
    float keepApart = 0.8f;

    void SetBoolTrue(const std::string& StateName);
    void SetBoolFalse(const std::string& StateName);
    void SetTrigger(const std::string& StateName);
    void WalkTo(int navPoint);
    void WalkWithSuitcaseTo(int navPoint);
    void RunTo(int navPoint);
    void ResetAnimatorParameters();
    void Talking(int characterNumber);
    void Agent(bool Enable);
    void Active(bool active);
    void SetPosition(int newPosition);

    // The flags and trigger by name.
    static constexpr const char* kWalking1 = "Walking1";
    static constexpr const char* kWalking2 = "Walking2";
    static constexpr const char* kRunning = "Running";
    static constexpr const char* kWalkingWithSuitcase = "WalkingWithSuitcase";
    static constexpr const char* kPuttingDownSuitcase = "PuttingDownSuitcase";
    static constexpr const char* kMovementFlags[] = {kWalking1, kWalking2, kRunning, kWalkingWithSuitcase};

    // The heading (0..360) of the character's object.
    float heading() const;
    // Whether one of the movement flags is on.
    bool walking() const;
    // Where it stands, or is stepping aside to; none while it walks on its way.
    std::optional<tav::Vec2> standingPlace() const;

    void Awake() override;
    void Update() override;

private:
    tav::GameObject* Point(int navPoint) const;
    void GoTo(int navPoint, float speed, const char* flag);
    void Arrive();
    void FaceTravel();
    // Where a walk ending here would end on another character: a spot `keepApart`
    // beside it on the floor, walked to; false when nobody stands in the way.
    bool StepAside();
    bool steppingAside_ = false;
    tav::Vec2 aside_;
};
