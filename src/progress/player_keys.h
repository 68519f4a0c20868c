#pragma once
// Every key of the player state store, in one place.
//
// The store is the only thing that survives a change of scene or a restart, so
// every component that keeps progress reads and writes it through these names.
// Each integer key carries the value a reader gets while the key is absent; the
// few readers that deliberately pass another default say so where they read.
//
// Counters and balances are changed read-modify-write at the moment of the
// change (AddInt), and labels are refreshed from the store right after.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/store.h"

// An integer key and the value read while it is absent.
struct IntKey {
    std::string_view name;
    int32_t absent = 0;
};

// A key of a family whose name is built at run time ("InGameBoosterCount3",
// "Table-StateNumber", ...).
struct NamedIntKey {
    std::string name;
    int32_t absent = 0;
};

// A text key; an absent text key reads as the empty text.
struct TextKey {
    std::string_view name;
};
struct NamedTextKey {
    std::string name;
};

namespace keys {

// ---- Progress ----------------------------------------------------------------
// The level to play next; every lower level is won.
inline constexpr IntKey FinalLevel{"FinalLevel", 1};
// Times the current level ran out of moves since it was last won.
inline constexpr IntKey PlayedTimes{"PlayedTimes", 0};
// Coin-for-moves purchases made in the current level run (indexes the price list).
inline constexpr IntKey CoinConvertTimes{"CoinConvertTimes", 0};
// Extra moves granted for the next level start; used up when a level starts.
inline constexpr IntKey AdditionalMovement{"AdditionalMovement", 0};
// Set to 2 when a rewarded video doubled the win's coins. Nothing reads it.
inline constexpr IntKey Counter3Multiple{"Counter3Multiple", 0};

// ---- Currencies and lives ------------------------------------------------------
inline constexpr IntKey Coins{"Coins", 0};
inline constexpr IntKey Stars{"Stars", 0};
inline constexpr IntKey PaperMoney{"PaperMoney", 0};
// The lives manager creates it with its default number of lives on first use.
inline constexpr IntKey currentLives{"currentLives", 5};
// Start of the running life-regeneration period (64-bit ticks as decimal text);
// empty while the lives are full.
inline constexpr TextKey FirstNeedTimeForLive{"FirstNeedTimeForLive"};

// ---- Lucky spin ------------------------------------------------------------------
inline constexpr IntKey LevelOfAward{"LevelOfAward", 0};

// ---- Renovation and story --------------------------------------------------------
inline constexpr IntKey TaskNumber{"TaskNumber", 0};
inline constexpr IntKey TaskWindowAdvCsNumber{"TaskWindowAdvCsNumber", 0};
inline constexpr IntKey Day{"Day", 1};
inline constexpr IntKey DayPercent{"DayPercent", 0};
inline constexpr IntKey NextCutsceneNumber{"NextCutsceneNumber", 0};
// The task cutscene a restart cut short, played again at the next start; absent otherwise.
inline constexpr IntKey CutsceneInProgress{"CutsceneInProgress", -1};

// ---- Switches and launch bookkeeping ----------------------------------------------
inline constexpr IntKey Music{"Music", 1};
inline constexpr IntKey AudioEffects{"AudioEffects", 1};
// 0 at every launch, 1 when a level returns to the main page. Nothing reads it.
inline constexpr IntKey ShowFullCurtain{"ShowFullCurtain", 0};
inline constexpr TextKey ID{"ID"};
// Launch count. The server queries read it with 1 so that a player whose intro
// never ran is still counted once.
inline constexpr IntKey NumberOfEnteries{"NumberOfEnteries", 0};
inline constexpr int32_t NumberOfEnteriesForServer = 1;
inline constexpr TextKey PlayerName{"PlayerName"};
// Present (1) once the player was sent to the store's rating page. Nothing reads it.
inline constexpr IntKey PlayerPostedCommenting{"PlayerPostedCommenting", 0};
// Present (1) once the campaign window's action ran; only its presence matters.
inline constexpr IntKey Nivaro{"Nivaro", 0};
// Which ad network serves the next rewarded video; while absent it is drawn at
// even odds, so readers test HasKey first.
inline constexpr IntKey IsNextAdivery{"IsNextAdivery", 0};

// ---- Developer runs and the automatic player ----------------------------------------
inline constexpr IntKey LastPlayedLevel{"LastPlayedLevel", 0};
inline constexpr IntKey AutoPlayedTimes{"AutoPlayedTimes", 0};
inline constexpr IntKey LevelNumber{"LevelNumber", 1};
inline constexpr IntKey ContinueToNextLevel{"ContinueToNextLevel", 0};

// ---- Families -------------------------------------------------------------------------
// Owned in-game boosters 1..5: hammer, broom, kettle bell, fan, glove.
NamedIntKey InGameBoosterCount(int n);
// Owned pre-game boosters 1..3: rocket and bomb, rainbow, several paper planes.
NamedIntKey PreGameBooster(int n);
// 1 while that pre-game booster is selected for the coming level.
NamedIntKey UsePreGameBooster(int n);
// Present once the main-page event of that level was shown.
NamedIntKey EventForMainBasedOnLevel(int level);
// Current state index of the renovation object of that scene name.
NamedIntKey StateNumber(std::string_view objectName);
// Present (1) once the style group starting with that object was bought.
NamedIntKey IsBought(std::string_view firstObjectName);
// End moment of a countdown timer, as general date-time text; absent when none runs.
NamedTextKey EndTime(std::string_view timerName);

}  // namespace keys

// ---- Reading and writing through the keys ---------------------------------------------

int32_t GetInt(const tav::PlayerStore& store, const IntKey& key);
int32_t GetInt(const tav::PlayerStore& store, const NamedIntKey& key);
void SetInt(tav::PlayerStore& store, const IntKey& key, int32_t value);
void SetInt(tav::PlayerStore& store, const NamedIntKey& key, int32_t value);
// Read-modify-write; returns the new value.
int32_t AddInt(tav::PlayerStore& store, const IntKey& key, int32_t delta);
int32_t AddInt(tav::PlayerStore& store, const NamedIntKey& key, int32_t delta);
bool HasKey(const tav::PlayerStore& store, const IntKey& key);
bool HasKey(const tav::PlayerStore& store, const NamedIntKey& key);

std::string GetString(const tav::PlayerStore& store, const TextKey& key);
std::string GetString(const tav::PlayerStore& store, const NamedTextKey& key);
void SetString(tav::PlayerStore& store, const TextKey& key, const std::string& value);
void SetString(tav::PlayerStore& store, const NamedTextKey& key, const std::string& value);
