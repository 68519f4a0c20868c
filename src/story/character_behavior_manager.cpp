// The story characters' walking, flags and turns.

#include "story/character_behavior_manager.h"

#include <cmath>
#include <optional>

#include "platform/runtime.h"
#include "platform/services.h"

using tav::Animator;
using tav::GameObject;
using tav::LogWarning;
using tav::NavAgent;
using tav::NavMesh;
using tav::Vec2;

namespace {
// fmod keeps the sign of its input, so a negative remainder is raised by a full turn: -90 becomes
// 270, and 450 becomes 90.
float Normalised(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    return d < 0 ? d + 360 : d;
}
float Dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void CharacterBehaviorManager::Awake() {
    if (!anim) anim = GetComponent<Animator>();
    if (!agent) agent = GetComponent<NavAgent>();
}

void CharacterBehaviorManager::SetBoolTrue(const std::string& StateName) {
    if (anim) anim->SetBool(StateName, true);
}
void CharacterBehaviorManager::SetBoolFalse(const std::string& StateName) {
    if (anim) anim->SetBool(StateName, false);
}
void CharacterBehaviorManager::SetTrigger(const std::string& StateName) {
    if (anim) anim->SetTrigger(StateName);
}

// A place's number is its index among the children of navigationPoints, so reordering them changes
// where the walks lead. A number out of range is logged and gives null.
GameObject* CharacterBehaviorManager::Point(int navPoint) const {
    if (!navigationPoints || navPoint < 0 || navPoint >= int(navigationPoints->children().size())) {
        LogWarning("{} has no navigation point {}", gameObject().name, navPoint);
        return nullptr;
    }
    return navigationPoints->children()[size_t(navPoint)].get();
}

// The agent is enabled and resumed before it gets its destination, because SetPosition disables it
// and Arrive stops it. The old flags are cleared before the new one is set, so two ways of moving
// do not show together. An unknown place returns first and leaves the current walk as it was.
void CharacterBehaviorManager::GoTo(int navPoint, float speed, const char* flag) {
    GameObject* p = Point(navPoint);
    if (!p) return;
    if (agent) {
        agent->speed = speed;
        agent->SetEnabled(true);
        agent->Resume();
        agent->SetDestination(p->position().xy());
    }
    finalTarget = p;
    steppingAside_ = false;
    ResetAnimatorParameters();
    SetBoolTrue(flag);
}

void CharacterBehaviorManager::WalkTo(int navPoint) { GoTo(navPoint, speedWalking, kWalking1); }
void CharacterBehaviorManager::WalkWithSuitcaseTo(int navPoint) { GoTo(navPoint, speedWalking, kWalkingWithSuitcase); }
void CharacterBehaviorManager::RunTo(int navPoint) { GoTo(navPoint, speedRunning, kRunning); }

void CharacterBehaviorManager::ResetAnimatorParameters() {
    if (!anim) return;
    for (const auto& t : anim->transitions) {
        if (!t.trigger.empty()) anim->ResetTrigger(t.trigger);
        if (!t.boolName.empty()) anim->SetBool(t.boolName, false);
    }
    // The movement flags are cleared by name as well, for an animator whose transitions do not
    // mention them.
    for (const char* flag : kMovementFlags) anim->SetBool(flag, false);
    anim->ResetTrigger(kPuttingDownSuitcase);
}

// Only notes whom to face and the heading wanted; Update does the turning while `talking` is set.
// A number without a character changes nothing.
void CharacterBehaviorManager::Talking(int characterNumber) {
    if (characterNumber < 0 || characterNumber >= int(otherCharacters.size()) || !otherCharacters[size_t(characterNumber)])
        return;
    lookAtTarget = otherCharacters[size_t(characterNumber)];
    const float dx = lookAtTarget->position().x - gameObject().position().x;
    targetRotation = dx >= 0 ? 0.0f : 180.0f;
    talking = true;
}

void CharacterBehaviorManager::Agent(bool Enable) {
    if (agent) agent->SetEnabled(Enable);
}

void CharacterBehaviorManager::Active(bool active) { gameObject().SetActive(active); }

void CharacterBehaviorManager::SetPosition(int newPosition) {
    // The walk is ended before the place is looked up, so an unknown number still leaves the
    // character with its agent off.
    for (const char* flag : {kWalking1, kWalking2, kRunning}) SetBoolFalse(flag);
    steppingAside_ = false;
    if (agent) agent->SetEnabled(false);
    if (GameObject* p = Point(newPosition)) gameObject().SetPosition(p->position().xy());
}

float CharacterBehaviorManager::heading() const { return Normalised(gameObject().transform.yaw); }

bool CharacterBehaviorManager::walking() const {
    if (!anim) return false;
    for (const char* flag : kMovementFlags)
        if (anim->GetBool(flag)) return true;
    return false;
}

std::optional<Vec2> CharacterBehaviorManager::standingPlace() const {
    if (!gameObject().activeInHierarchy()) return std::nullopt;
    // Tested before walking(), because the movement flag stays on during a step aside and the
    // place being taken must already count for the others.
    if (steppingAside_) return aside_;
    if (walking()) return std::nullopt;
    return gameObject().position().xy();
}

bool CharacterBehaviorManager::StepAside() {
    if (!agent || !agent->isActiveAndEnabled()) return false;
    const Vec2 here = gameObject().position().xy();
    // Where the others stand or are stepping aside to (those walking on their way
    // hold no place yet).
    std::vector<Vec2> standing;
    for (const auto& other : otherCharacters) {
        if (!other || other.get() == &gameObject() || !other->activeInHierarchy()) continue;
        const auto* c = other->GetComponent<CharacterBehaviorManager>();
        if (const auto place = c ? c->standingPlace() : std::optional<Vec2>(other->position().xy())) standing.push_back(*place);
    }
    auto free = [&](Vec2 p) {
        // The 5% of slack keeps a spot exactly keepApart away from failing through rounding or a
        // small shift onto the floor: with 0.8, a distance of 0.76 or more is free.
        for (Vec2 s : standing)
            if (Dist(p, s) < keepApart * 0.95f) return false;
        return true;
    };
    std::optional<Vec2> inTheWay;
    // Of all those standing too close, the nearest is the one to step away from.
    for (Vec2 s : standing)
        if (Dist(here, s) < keepApart && (!inTheWay || Dist(here, s) < Dist(here, *inTheWay))) inTheWay = s;
    if (!inTheWay) return false;
    // Beside it along the floor, a body or more away: the free spot nearest to it,
    // on the side it came from when both are as near.
    const float side = here.x >= inTheWay->x ? 1.0f : -1.0f;
    const NavMesh* mesh = agent->surface() ? agent->surface()->mesh() : nullptr;
    // With the other at x = 2, this one at 2.3 and keepApart 0.8, the spots tried are 2.8, 1.2,
    // 3.6, 0.4 and so on, up to four steps out on either side.
    for (int k = 1; k <= 4; ++k)
        for (float s : {side, -side}) {
            Vec2 spot{inTheWay->x + s * float(k) * keepApart, here.y};
            if (mesh) {
                // A spot with no floor within half of keepApart is given up rather than moved far
                // from where it was meant.
                const auto onFloor = mesh->NearestPoint(spot, keepApart / 2);
                if (!onFloor) continue;
                spot = *onFloor;
            }
            if (!free(spot)) continue;
            agent->Resume();
            agent->SetDestination(spot);
            aside_ = spot;
            return true;
        }
    return false;
}

// finalTarget stays set after a walk, so Update comes here again on later frames. Clearing the
// suitcase flag before setting the trigger makes the suitcase go down once per walk.
void CharacterBehaviorManager::Arrive() {
    if (agent && agent->enabled()) agent->Stop();
    if (anim && anim->GetBool(kWalkingWithSuitcase)) {
        anim->SetBool(kWalkingWithSuitcase, false);
        anim->SetTrigger(kPuttingDownSuitcase);
    }
    for (const char* flag : {kWalking1, kWalking2, kRunning}) SetBoolFalse(flag);
}

void CharacterBehaviorManager::FaceTravel() {
    if (!agent || !agent->isActiveAndEnabled()) return;
    const Vec2 v = agent->velocity();
    // Below this sideways speed the facing is kept, so a nearly still or purely vertical movement
    // does not flip the figure.
    if (std::abs(v.x) > 0.05f) gameObject().transform.yaw = v.x > 0 ? 0.0f : 180.0f;
}

void CharacterBehaviorManager::Update() {
    if (finalTarget && steppingAside_) {
        // The step aside ends where the agent's walk does.
        if (!agent || !agent->isActiveAndEnabled() || !agent->hasDestination() || agent->arrived()) {
            steppingAside_ = false;
            Arrive();
        } else {
            FaceTravel();
        }
    } else if (finalTarget) {
        const float stopping = agent ? agent->stoppingDistance : 0;
        const bool near = Dist(gameObject().position().xy(), finalTarget->position().xy()) <= stopping + 1;
        // A place off the floor or out of reach: the agent ends its walk at the
        // nearest point it can reach, which counts as arrived.
        const bool endedShort = agent && agent->isActiveAndEnabled() && agent->hasDestination() && agent->arrived();
        // walking() limits the step aside to the end of a walk: once Arrive has cleared the flags,
        // a character at rest is not moved because another comes close.
        if ((near || endedShort) && walking() && StepAside()) {
            steppingAside_ = true;
            FaceTravel();
        } else if (near || endedShort) {
            Arrive();
        } else {
            FaceTravel();
        }
    }
    if (talking) {
        if (!lookAtTarget) {
            talking = false;
            return;
        }
        float diff = std::abs(heading() - Normalised(targetRotation));
        // Takes the shorter way round: headings of 350 and 0 differ by 10, not 350.
        diff = std::min(diff, 360 - diff);
        if (diff > 3) {
            const float dx = lookAtTarget->position().x - gameObject().position().x;
            // The turn is made in one go, and a later frame finds the heading within 3 degrees and
            // ends `talking`.
            gameObject().transform.yaw = dx >= 0 ? 0.0f : 180.0f;
        } else {
            talking = false;
        }
    }
}
