#pragma once
// Small companions of the renovation objects: hooks on animation states that
// switch accessories and play their sounds, and one-shot helpers that act when
// they are created (the per-cutscene set-up switches them on).

#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "renovation/renovation_object.h"

// Beside an animator: what its ActiveObject hooks switch and play, by index.
class AccessoryObjects : public tav::Component {
public:
    std::vector<tav::Ref<tav::GameObject>> objects;
    std::vector<tav::AudioClip> audios;
};

// A hook on one state of the animator of its object: when the animator enters
// `stateName`, it switches an accessory and may play one of their sounds.
class ActiveObject : public tav::Component {
public:
    std::string stateName;  // the animation state it is attached to
    int objectNumber = 0;
    bool enableObject = true;
    bool disableAll = false;
    int audioNumber = -1;
    bool loop = false;

    void Awake() override { Hook(); }
    void OnEnable() override { Hook(); }
    // Attaches the hook to `stateName` of the animator beside it (once).
    void Hook();
    // What entering the state does.
    void OnStateEntered();

private:
    bool hooked_ = false;
};

// Switches its own object on or off (bound to buttons and markers in the scene).
class ObjectActive : public tav::Component {
public:
    void Active(bool active) { gameObject().SetActive(active); }
};

// When created: every listed object enters its next state.
class ObjectDoNext : public tav::Component {
public:
    std::vector<tav::Ref<ObjectManager>> objects;
    void Awake() override;
};

// When created: switches every listed object on.
class ObjectSetActive : public tav::Component {
public:
    std::vector<tav::Ref<tav::GameObject>> objects;
    void Awake() override;
};

// A look for a sprite: a picture swap, a tint, or both.
struct Material {
    tav::Sprite sprite;  // none keeps the picture
    tav::Color color;
};

// When created: gives the renderer `Object` the material `newMaterial`.
class ChangeMaterial : public tav::Component {
public:
    tav::Ref<tav::SpriteRenderer> Object;
    Material newMaterial;
    void Awake() override;
};
