#pragma once
// A renovation object of the house: a piece of furniture or decoration that the
// story moves through numbered states. The state it has reached is kept in the
// store under its scene name followed by "-StateNumber", so the house looks the
// same the next time the main page is shown.
//
// This is the part of the object that the store-patching helpers need; the
// states themselves and how entering one looks and sounds live with the house.

#include "platform/scene.h"
#include "progress/player_keys.h"

namespace tav {

class ObjectManager : public Component {
public:
    // The state last entered in this run.
    int CurrentStateNumber = 0;

    // The store key of this object: its scene name + "-StateNumber".
    NamedIntKey StateKey() const { return keys::StateNumber(gameObject().name); }
    // The stored state number (0 while absent).
    int StoredStateNumber() const;
    void StoreStateNumber(int stateNumber);
};

}  // namespace tav
