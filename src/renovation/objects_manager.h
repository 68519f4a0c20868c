#pragma once
// Places of the house that can be furnished in several versions (styles), and the
// restore of every renovation object from the store when the main page starts.

#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "renovation/renovation_object.h"

// One place with its versions. The style-choice window previews a version on the
// real objects and applies the one the player confirms.
class ObjectsManager : public tav::Component {
public:
    struct GroupOfObjects {
        std::vector<tav::Ref<ObjectManager>> objects;  // what makes up this version
        tav::Sprite sprite;                            // its picture on its choice button
        bool isLocked = false;                    // bought with paper money before use
        int openInLevelNumber = 0;                // the level the player must have reached
        int price = 0;                            // in paper money
    };

    std::vector<GroupOfObjects> groupOfObjects;
    tav::Ref<tav::GameObject> SelectUI;  // the style-choice window serving this place
    int selectedObject = 0;

    // Previews version `objectNumber` and hides the others.
    void SelectObject(int objectNumber);
    // Applies the version last previewed, forgets the others' states, hides the window.
    void SubmitObject();
    // Puts every version back by its stored state; hides the window half a second later.
    void CloseUI();

    static constexpr float kCloseDelay = 0.5f;

private:
    tav::Sequence HideWindowLater();
};

// Restores every active renovation object of the scene from its stored state when
// it is enabled.
class AllObjectsStates : public tav::Component {
public:
    void OnEnable() override;
    // Restores one object (what OnEnable does for each).
    static void Restore(ObjectManager& object);
};
