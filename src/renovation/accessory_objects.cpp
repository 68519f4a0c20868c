/*
 * Lets an animation state switch accessories and play a sound, and lets set-up components act as
 * they wake. ActiveObject registers a callback on its animator, and the callback picks its targets
 * by index from the AccessoryObjects on the same object.
 */
#include "renovation/accessory_objects.h"

using tav::Animator;
using tav::AudioSource;
using tav::GameObject;
using tav::Ref;

void ActiveObject::Hook() {
    if (hooked_ || stateName.empty()) return;
    auto* animator = GetComponent<Animator>();
    if (!animator) return;
    // Set only after an animator is found, so a call from Awake without one leaves OnEnable free
    // to try again.
    hooked_ = true;
    // The callback tests this Ref because the animator can outlive the hook.
    Ref<ActiveObject> self = *this;
    animator->OnStateEnter(stateName, [self] {
        if (self) self->OnStateEntered();
    });
}

void ActiveObject::OnStateEntered() {
    auto* accessories = GetComponent<AccessoryObjects>();
    if (disableAll && accessories && !accessories->objects.empty()) {
        for (const Ref<GameObject>& o : accessories->objects)
            if (o) o->SetActive(false);
    } else if (accessories && objectNumber >= 0 && objectNumber < static_cast<int>(accessories->objects.size())) {
        if (const Ref<GameObject>& o = accessories->objects[objectNumber]) o->SetActive(enableObject);
    }
    // The sound is chosen apart from the switching above; the default audioNumber of -1 plays
    // nothing.
    if (audioNumber >= 0 && accessories && audioNumber < static_cast<int>(accessories->audios.size()) &&
        accessories->audios[audioNumber]) {
        auto* source = GetComponent<AudioSource>();
        if (!source) source = &gameObject().AddComponent<AudioSource>();
        source->clip = accessories->audios[audioNumber];
        source->loop = loop;
        source->Play();
    }
}

void ObjectDoNext::Awake() {
    for (const Ref<ObjectManager>& o : objects)
        if (o) o->NextState();
}

void ObjectSetActive::Awake() {
    for (const Ref<GameObject>& o : objects)
        if (o) o->SetActive(true);
}

void ChangeMaterial::Awake() {
    if (!Object) return;
    if (newMaterial.sprite) Object->sprite = newMaterial.sprite;
    Object->color = newMaterial.color;
}
