#pragma once
// A renovation object of the house: a piece of furniture or decoration that the
// story moves through numbered states. The state it has reached is kept in the
// store under its scene name followed by "-StateNumber", so the house looks the
// same the next time the main page is shown.
//
// Entering a state plays the animation state of its kind ("Create", "FadeInLeft",
// ...) on the animator of the object's first child (its art), may run a skeletal
// animation on the object's skeletal child (the child named kSkeletalChild, a
// figure of jointed pictures), plays the state's sound when sound effects are on,
// and may swap the object for another scene object.

#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "progress/player_keys.h"

enum class animationTypes { Hide, Create, FadeInLeft, FadeInRight, Show, Destroy, FadeOutLeft, FadeOutRight, Skeletal };

// The animation state a kind plays: the kind's own name.
const char* AnimationTypeName(animationTypes type);
// The kind of a name ("Create" -> Create); false for a name that is no kind.
bool AnimationTypeFromName(const std::string& name, animationTypes& out);

class ObjectManager : public tav::Component {
public:
    // The child that carries the object's skeletal figure.
    static constexpr const char* kSkeletalChild = "Skeleton";
    // How long a state that is not skeletal waits before its skeletal animation.
    static constexpr float kSkeletalDelay = 2.0f;
    // What a replacement waits beyond its animation under DoState.
    static constexpr float kReplaceDelay = 0.2f;

    struct state {
        animationTypes animationType = animationTypes::Hide;
        std::string animationName;  // skeletal animation to run; "Loop" repeats
        tav::AudioClip audio;
        bool loop = false;                    // the sound repeats on the object's own player
        tav::Ref<tav::GameObject> replaceOtherObject;   // switched on in this object's place
        bool goNextState = false;             // the state leads on by itself
    };

    std::vector<state> states;
    // The state last entered in this run.
    int CurrentStateNumber = 0;
    tav::Ref<tav::SkeletonAnimation> skeletonAnim;

    void OnEnable() override;

    void DoState(int stateNumber);
    void NextState();
    void ShowPreview(int stateNumber);
    void ResetStateNumber();
    void ShowStateNumber();
    tav::Sequence RunSkeletalAnimation();
    tav::Sequence ReplaceObject(int stateNumber);

    int lastStateNumber() const { return static_cast<int>(states.size()) - 1; }
    // The object's art (its first child) and that child's animator.
    tav::GameObject* FirstChild() const;
    tav::Animator* FirstChildAnimator() const;
    tav::GameObject* SkeletalChild() const;

    // The store key of this object: its scene name + "-StateNumber".
    NamedIntKey StateKey() const { return keys::StateNumber(gameObject().name); }
    // The stored state number (0 while absent).
    int StoredStateNumber() const;
    void StoreStateNumber(int stateNumber);

private:
    void PlayKind(const char* stateName);
    void PlaySound(const state& s);
};
