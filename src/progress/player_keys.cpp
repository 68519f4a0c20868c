/*
 * Builds the key names made at run time and puts typed access over the store's calls, which take
 * plain names. Integer reads pass along the key's own value for absence, so callers need not
 * repeat it. AddInt combines such a read, a clamped sum and a write. The overloads for fixed and
 * built keys behave alike.
 */
#include "progress/player_keys.h"

#include <algorithm>
#include <limits>

using tav::PlayerStore;

namespace keys {

namespace {
// Appends the number without a separator or a range check: "PreGameBooster" and 2 give
// "PreGameBooster2". Values are stored under these exact texts, so a changed prefix would no
// longer find saved progress.
NamedIntKey Numbered(std::string_view prefix, int n, int32_t absent) {
    return {std::string(prefix) + std::to_string(n), absent};
}
}  // namespace

NamedIntKey InGameBoosterCount(int n) { return Numbered("InGameBoosterCount", n, 0); }
NamedIntKey PreGameBooster(int n) { return Numbered("PreGameBooster", n, 0); }
NamedIntKey UsePreGameBooster(int n) { return Numbered("UsePreGameBooster", n, 0); }
NamedIntKey EventForMainBasedOnLevel(int level) { return Numbered("EventForMainBasedOnLevel", level, 0); }
NamedIntKey StateNumber(std::string_view objectName) {
    return {std::string(objectName) + "-StateNumber", 0};
}
NamedIntKey IsBought(std::string_view firstObjectName) {
    return {std::string(firstObjectName) + "-IsBought", 0};
}
// No hyphen here, unlike the two names above: "Spin" gives "SpinEndTime".
NamedTextKey EndTime(std::string_view timerName) { return {std::string(timerName) + "EndTime"}; }

}  // namespace keys

namespace {
// A balance that would leave the 32-bit range stops at its edge instead of
// wrapping round to the other sign.
int32_t SaturatedAdd(int32_t a, int32_t b) {
    // Adding in 64 bits keeps the sum exact before the clamp: 2147483647 + 1 gives 2147483648,
    // which is cut back to 2147483647.
    const int64_t sum = int64_t{a} + int64_t{b};
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
}  // namespace

int32_t GetInt(const PlayerStore& store, const IntKey& key) {
    // A string_view does not convert to std::string by itself, so fixed keys build one for the
    // call.
    return store.GetInt(std::string(key.name), key.absent);
}
int32_t GetInt(const PlayerStore& store, const NamedIntKey& key) { return store.GetInt(key.name, key.absent); }
void SetInt(PlayerStore& store, const IntKey& key, int32_t value) { store.SetInt(std::string(key.name), value); }
void SetInt(PlayerStore& store, const NamedIntKey& key, int32_t value) { store.SetInt(key.name, value); }

// An absent key counts from its default: taking 1 from an absent currentLives stores 4. Nothing
// stops at zero, so 20 coins less 50 stores -30.
int32_t AddInt(PlayerStore& store, const IntKey& key, int32_t delta) {
    const int32_t v = SaturatedAdd(GetInt(store, key), delta);
    SetInt(store, key, v);
    return v;
}
int32_t AddInt(PlayerStore& store, const NamedIntKey& key, int32_t delta) {
    const int32_t v = SaturatedAdd(GetInt(store, key), delta);
    SetInt(store, key, v);
    return v;
}
// Tells a stored value from a default, which GetInt cannot do.
bool HasKey(const PlayerStore& store, const IntKey& key) { return store.HasKey(std::string(key.name)); }
bool HasKey(const PlayerStore& store, const NamedIntKey& key) { return store.HasKey(key.name); }

std::string GetString(const PlayerStore& store, const TextKey& key) { return store.GetString(std::string(key.name)); }
std::string GetString(const PlayerStore& store, const NamedTextKey& key) { return store.GetString(key.name); }
void SetString(PlayerStore& store, const TextKey& key, const std::string& value) {
    store.SetString(std::string(key.name), value);
}
void SetString(PlayerStore& store, const NamedTextKey& key, const std::string& value) {
    store.SetString(key.name, value);
}
