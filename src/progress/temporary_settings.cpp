#include "progress/temporary_settings.h"

#include "platform/runtime.h"
#include "progress/player_keys.h"

using tav::PlayerStore;

void TemporarySettings::Start() {
    PlayerStore& store = runtime().store();
    // This reader passes 0: a player with no stored level is not past level 2.
    const int finalLevel = store.GetInt(std::string(keys::FinalLevel.name), 0);
    if (HideTableau1 && finalLevel > 2 && Tableau1 && Tableau1->StoredStateNumber() == 1) {
        Tableau1->StoreStateNumber(2);
        Tableau1->gameObject().SetActive(false);
    }
    if (washingMachine) {
        const NamedIntKey key = keys::StateNumber(washingMachine->name);
        if (GetInt(store, key) > 0) SetInt(store, key, 2);
    }
}
