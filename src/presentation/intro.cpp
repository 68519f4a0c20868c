/*
 * Writes the launch's values to the player store, plays a sound if the stored setting allows it,
 * and finally asks for the next scene.
 */
#include "presentation/intro.h"

#include "platform/presentation.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "progress/player_keys.h"

using tav::AudioSource;
using tav::InstallationId;
using tav::PlayerStore;
using tav::Runtime;

void Intro::LoadMainPage() {
    Runtime& rt = runtime();
    PlayerStore& store = rt.store();
    rt.time().targetFrameRate = 60;
    SetInt(store, keys::ShowFullCurtain, 0);
    // Written only when absent, so later launches keep the first ID.
    if (!store.HasKey(std::string(keys::ID.name))) SetString(store, keys::ID, InstallationId());
    AddInt(store, keys::NumberOfEnteries, 1);
    if (GetInt(store, keys::AudioEffects) == 1)
        if (auto* sound = GetComponent<AudioSource>()) sound->Play();
    rt.LoadScene(kMainPageScene);
}
