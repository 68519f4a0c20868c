#pragma once
// Main-page fix-up of two renovation objects' stored states: the first tableau
// is put away (state 2) once the player is past level 2, and a washing machine
// that has reached any state is moved to state 2.

#include "platform/ref.h"
#include "platform/scene.h"
#include "renovation/renovation_object.h"

class TemporarySettings : public tav::Component {
public:
    bool HideTableau1 = true;
    tav::Ref<ObjectManager> Tableau1;
    tav::Ref<ObjectManager> Sajjadeh;  // kept with the scene; the patch leaves it alone
    tav::Ref<tav::GameObject> washingMachine;

    void Start() override;
};
