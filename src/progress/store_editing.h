#pragma once
// Reading and writing the player store by hand (`tavorin store`): which keys the
// game knows and of which kind, how a value typed on the command line becomes a
// stored value, and how a stored value is listed.

#include <optional>
#include <string>
#include <string_view>

#include "platform/store.h"

enum class StoreKeyKind { Int, Text };

struct KnownStoreKey {
    StoreKeyKind kind = StoreKeyKind::Int;
    int absent = 0;  // what the game reads while an integer key is absent
};

// The kind of a key the game uses, fixed names and families ("PreGameBooster2",
// "Sofa-StateNumber", "LuckySpinEndTime", ...); nullopt for a key it does not know.
std::optional<KnownStoreKey> KnownKey(std::string_view key);

struct StoreEditResult {
    bool ok = false;
    std::string message;  // what was done, or why nothing was
};

// Writes `value` under `key`: a known integer key takes a decimal 32-bit number; a
// known text key takes the text as it stands, except "FirstNeedTimeForLive", which
// also takes a local moment (YYYY-MM-DDTHH:MM[:SS]) and stores it as its ticks. An
// unknown key is refused unless `force`, and then holds a number when the value
// reads as one, else the text.
StoreEditResult SetStoreValue(tav::PlayerStore& store, const std::string& key, const std::string& value, bool force);
StoreEditResult UnsetStoreValue(tav::PlayerStore& store, const std::string& key, bool force);

// A stored value as the tool prints it: the number, or the text in double quotes
// (with the moment it stands for, for the lives' period start).
std::string DescribeStoredValue(const tav::PlayerStore& store, const std::string& key);
