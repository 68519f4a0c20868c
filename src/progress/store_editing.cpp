/*
 * Edits and describes stored player values by key, with the new value given as text. KnownKey
 * tells whether a key is recognised and whether it holds a number or a text; SetStoreValue parses
 * the value accordingly, and UnsetStoreValue uses it to guard removal. Both refuse an unrecognised
 * key unless forced, and report the outcome as a flag with a message. DescribeStoredValue turns
 * what is stored into one readable line, which also serves as the message for a text that was set.
 */
#include "progress/store_editing.h"

#include <array>
#include <charconv>

#include "platform/services.h"
#include "progress/lives_manager.h"
#include "progress/player_keys.h"

using tav::FormatLocalMoment;
using tav::ParseLocalMoment;
using tav::PlayerStore;

namespace {

// A fixed key missing from this list and matching no pattern in KnownKey is treated as unknown.
// The size is written out, so adding a key means raising 27 as well.
constexpr std::array<IntKey, 27> kIntKeys = {
    keys::FinalLevel,       keys::PlayedTimes,      keys::CoinConvertTimes,   keys::AdditionalMovement,
    keys::Counter3Multiple, keys::Coins,            keys::Stars,              keys::PaperMoney,
    keys::currentLives,     keys::LevelOfAward,     keys::TaskNumber,         keys::TaskWindowAdvCsNumber,
    keys::Day,              keys::DayPercent,       keys::NextCutsceneNumber, keys::Music,
    keys::AudioEffects,     keys::ShowFullCurtain,  keys::NumberOfEnteries,   keys::PlayerPostedCommenting,
    keys::Nivaro,           keys::IsNextAdivery,    keys::LastPlayedLevel,    keys::AutoPlayedTimes,
    keys::LevelNumber,      keys::ContinueToNextLevel, keys::CutsceneInProgress,
};
constexpr std::array<TextKey, 3> kTextKeys = {keys::FirstNeedTimeForLive, keys::ID, keys::PlayerName};

bool EndsWith(std::string_view s, std::string_view suffix) {
    // The comparison is strict, so something must stand before the suffix: "Sofa-IsBought"
    // matches, "-IsBought" alone does not.
    return s.size() > suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// "Prefix" + a decimal number in [low, high].
bool Numbered(std::string_view key, std::string_view prefix, long low, long high) {
    if (key.size() <= prefix.size() || key.substr(0, prefix.size()) != prefix) return false;
    const std::string_view digits = key.substr(prefix.size());
    // A leading zero is refused, so "PreGameBooster01" is not taken for "PreGameBooster1". The
    // length test above ensures there is a first character to look at.
    if (digits.front() == '0') return false;
    long n = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The parse must use up the whole rest of the key: "PreGameBooster2x" stops at the x and
    // fails. With the range 1 to 3, "PreGameBooster4" parses but is refused.
    return ec == std::errc{} && ptr == digits.data() + digits.size() && n >= low && n <= high;
}

std::optional<int32_t> ParseInt32(const std::string& text) {
    int32_t v = 0;
    const char* begin = text.data();
    // from_chars does not accept a plus sign, so it is stepped over here: "+5" gives 5, while "+"
    // alone leaves nothing to read and is refused.
    if (!text.empty() && text.front() == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), v);
    // A value beyond 32 bits, such as 2147483648, sets the error code and gives no number.
    if (ec != std::errc{} || ptr != text.data() + text.size() || begin == text.data() + text.size())
        return std::nullopt;
    return v;
}

}  // namespace

std::optional<KnownStoreKey> KnownKey(std::string_view key) {
    // Exact names are tried before the patterns, so a listed key reports its own absent value,
    // where a pattern match reports 0.
    for (const IntKey& k : kIntKeys)
        if (k.name == key) return KnownStoreKey{StoreKeyKind::Int, k.absent};
    for (const TextKey& k : kTextKeys)
        if (k.name == key) return KnownStoreKey{StoreKeyKind::Text, 0};
    if (Numbered(key, "InGameBoosterCount", 1, 5) || Numbered(key, "PreGameBooster", 1, 3) ||
        Numbered(key, "UsePreGameBooster", 1, 3) || Numbered(key, "EventForMainBasedOnLevel", 1, 1'000'000))
        return KnownStoreKey{StoreKeyKind::Int, 0};
    if (EndsWith(key, "-StateNumber") || EndsWith(key, "-IsBought")) return KnownStoreKey{StoreKeyKind::Int, 0};
    if (EndsWith(key, "EndTime")) return KnownStoreKey{StoreKeyKind::Text, 0};
    return std::nullopt;
}

StoreEditResult SetStoreValue(PlayerStore& store, const std::string& key, const std::string& value, bool force) {
    const auto known = KnownKey(key);
    if (!known && !force)
        return {false, "\"" + key + "\" is not a key of the game (give --force to write it all the same)"};
    // For a forced unknown key the value decides the kind: "12" is stored as a number, "12a" as a
    // text.
    const bool wantsInt = known ? known->kind == StoreKeyKind::Int : ParseInt32(value).has_value();
    if (wantsInt) {
        const auto number = ParseInt32(value);
        if (!number) return {false, "\"" + key + "\" holds a whole number (32 bits); '" + value + "' is not one"};
        store.SetInt(key, *number);
        return {true, key + " = " + std::to_string(*number)};
    }
    std::string text = value;
    // An empty value or one that already reads as ticks is stored unchanged. Anything else must
    // parse as a local time and is converted to ticks, so this key keeps one format.
    if (key == keys::FirstNeedTimeForLive.name && !value.empty() && !TicksTextToLocalMoment(value)) {
        const auto moment = ParseLocalMoment(value);
        if (!moment) return {false, "\"" + key + "\" holds a moment (ticks, or a local time): " + moment.Describe()};
        text = LocalMomentToTicksText(*moment);
    }
    store.SetString(key, text);
    // Read back from the store, so the message shows a converted moment as it was stored and not
    // as it was typed.
    return {true, key + " = " + DescribeStoredValue(store, key)};
}

StoreEditResult UnsetStoreValue(PlayerStore& store, const std::string& key, bool force) {
    if (!KnownKey(key) && !force)
        return {false, "\"" + key + "\" is not a key of the game (give --force to remove it all the same)"};
    // Removing a key that is not stored counts as success, so repeating a removal does no harm.
    if (!store.HasKey(key)) return {true, key + " was not stored"};
    store.DeleteKey(key);
    return {true, key + " removed"};
}

std::string DescribeStoredValue(const PlayerStore& store, const std::string& key) {
    if (!store.HoldsText(key)) return std::to_string(store.GetInt(key, 0));
    const std::string text = store.GetString(key);
    std::string out = "\"";
    for (const char c : text) {
        // Quotes and backslashes get a backslash in front, so a"b is shown as a\"b; a line break
        // becomes \n in letters, which keeps the description on one line.
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    out += "\"";
    // The readable time follows the closing quote, and is left out when the text does not read as
    // ticks.
    if (key == keys::FirstNeedTimeForLive.name)
        if (const auto moment = TicksTextToLocalMoment(text)) out += " (" + FormatLocalMoment(*moment) + ")";
    return out;
}
