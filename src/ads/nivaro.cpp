/*
 * Keeps or destroys the gift's object at each enabling: the taken mark counts by its presence
 * alone, whatever its value.
 */
#include "ads/nivaro.h"

#include "platform/runtime.h"
#include "progress/player_keys.h"

using tav::PlayerStore;

void Nivaro::OnEnable() {
    const PlayerStore& store = runtime().store();
    if (HasKey(store, keys::Nivaro) || GetInt(store, keys::FinalLevel) < kFromLevel) runtime().Destroy(gameObject());
}

void Nivaro::SetNivaro() { SetInt(runtime().store(), keys::Nivaro, 1); }
