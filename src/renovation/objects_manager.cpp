/*
 * Lets the player compare the versions of a place and keep one, and brings stored states back when
 * AllObjectsStates is enabled. SelectObject previews a group and remembers its index, and
 * SubmitObject later acts on that index. CloseUI submits nothing and sets each object's visibility
 * from its stored state number. AllObjectsStates works apart from the selection and applies stored
 * states directly, without DoState.
 */
#include "renovation/objects_manager.h"

#include "platform/runtime.h"
#include "platform/services.h"

using tav::GameObject;
using tav::Ref;
using tav::Sequence;
using tav::SkeletonAnimation;
using tav::Wait;

namespace {

// The replacement of the state an object has stored, if that state has one.
GameObject* StoredReplacement(const ObjectManager& o) {
    const int stored = o.StoredStateNumber();
    if (stored < 0 || stored > o.lastStateNumber()) return nullptr;
    return o.states[stored].replaceOtherObject.get();
}

}  // namespace

// An index outside the groups, such as -1, switches them all off and leaves selectedObject as it
// was.
void ObjectsManager::SelectObject(int objectNumber) {
    for (int g = 0; g < static_cast<int>(groupOfObjects.size()); ++g) {
        for (const Ref<ObjectManager>& o : groupOfObjects[g].objects) {
            if (!o) continue;
            if (g == objectNumber) {
                o->ShowPreview(o->lastStateNumber());
            } else {
                o->gameObject().SetActive(false);
                // The stored state may have put another object in this one's place; that one must
                // go too, or it would stay visible beside the preview.
                if (GameObject* other = StoredReplacement(*o)) other->SetActive(false);
            }
        }
    }
    if (objectNumber >= 0 && objectNumber < static_cast<int>(groupOfObjects.size())) selectedObject = objectNumber;
}

void ObjectsManager::SubmitObject() {
    if (selectedObject >= 0 && selectedObject < static_cast<int>(groupOfObjects.size())) {
        const auto& chosen = groupOfObjects[selectedObject].objects;
        const ObjectManager* first = chosen.empty() ? nullptr : chosen.front().get();
        // The first object's last state decides for the whole group. With four states an object
        // goes to state 3, or to state 2 when that last state is Skeletal; each object counts its
        // own states.
        const bool skeletalLast = first && !first->states.empty() &&
                                  first->states.back().animationType == animationTypes::Skeletal;
        for (const Ref<ObjectManager>& o : chosen)
            if (o) {
                const int count = static_cast<int>(o->states.size());
                o->DoState(skeletalLast ? count - 2 : count - 1);
            }
    }
    for (int g = 0; g < static_cast<int>(groupOfObjects.size()); ++g) {
        if (g == selectedObject) continue;
        // Forgetting the other versions' states keeps the next restore from applying them again.
        for (const Ref<ObjectManager>& o : groupOfObjects[g].objects)
            if (o) runtime().store().DeleteKey(o->StateKey().name);
    }
    if (SelectUI) SelectUI->SetActive(false);
}

void ObjectsManager::CloseUI() {
    for (const auto& group : groupOfObjects)
        for (const Ref<ObjectManager>& o : group.objects)
            if (o) o->gameObject().SetActive(o->StoredStateNumber() != 0);
    StartSequence(HideWindowLater());
}

Sequence ObjectsManager::HideWindowLater() {
    // SelectUI is tested after the wait, since it may be gone by then.
    co_await Wait(kCloseDelay);
    if (SelectUI) SelectUI->SetActive(false);
}

void AllObjectsStates::Restore(ObjectManager& object) {
    const int i = object.StoredStateNumber();
    if (object.states.empty() || i < 0 || i > object.lastStateNumber()) return;  // as authored
    const ObjectManager::state& s = object.states[i];
    // A state with a replacement is settled by the swap alone; its animationType is not looked at.
    if (s.replaceOtherObject) {
        s.replaceOtherObject->SetActive(true);
        object.gameObject().SetActive(false);
        return;
    }
    switch (s.animationType) {
        case animationTypes::Hide:
        case animationTypes::Destroy:
        case animationTypes::FadeOutLeft:
        case animationTypes::FadeOutRight:
            object.gameObject().SetActive(false);
            break;
        case animationTypes::Skeletal: {
            GameObject* skeletal = object.SkeletalChild();
            auto* player = skeletal ? skeletal->GetComponent<SkeletonAnimation>() : nullptr;
            if (!player) break;
            skeletal->SetActive(true);
            const bool loop = s.animationName == "Loop";
            player->SetAnimation(0, s.animationName, loop);
            // A figure that was left in its final pose shows it at once.
            if (!loop) player->SkipTo(0, player->Duration(s.animationName));
            break;
        }
        default:
            break;  // Create, FadeInLeft, FadeInRight, Show: as the scene has it
    }
}

void AllObjectsStates::OnEnable() {
    // An object that is inactive when its turn comes is left alone, whatever state it has stored.
    for (ObjectManager* o : runtime().FindComponents<ObjectManager>(false))
        if (o->gameObject().activeInHierarchy()) Restore(*o);
}
