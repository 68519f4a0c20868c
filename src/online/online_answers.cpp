/*
 * Writes the query paths from the player's store and turns the server's colon-separated answers
 * into rows. Both list parsers cut the text with SplitFields and then go by field position alone,
 * so one extra colon inside a name shifts the fields after it. Numbers are read strictly: trailing
 * characters make the result empty rather than partly read.
 */
#include "online/online_answers.h"

#include <charconv>
#include <cmath>

#include "platform/store.h"
#include "platform/web.h"

using tav::FormEscape;
using tav::PlayerStore;

namespace {

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Reads into 32 bits, so larger values are refused along with "12x", "+5" and blank text; "-3"
// passes.
std::optional<int64_t> WholeNumber(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    int32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string PlayerUploadPath(PlayerStore& store, const std::string& version) {
    // The id and version are escaped too: the game's own ones come out unchanged,
    // and an edited store cannot add parameters to the query.
    return "UserInitializing.php?&id=" + FormEscape(store.GetString("ID")) +
           "&name=" + FormEscape(store.GetString("PlayerName")) +
           "&coin=" + std::to_string(store.GetInt("Coins", 0)) +
           "&papermoney=" + std::to_string(store.GetInt("PaperMoney", 0)) +
           "&star=" + std::to_string(store.GetInt("Stars", 0)) +
           "&level=" + std::to_string(store.GetInt("FinalLevel", 1)) +
           "&entery=" + std::to_string(store.GetInt("NumberOfEnteries", 1)) + "&version=" + FormEscape(version) +
           "&market=Myket&game=Tavorin";
}

std::string RankingPath(PlayerStore& store) {
    return "Leaderboards.php?level=" + std::to_string(store.GetInt("FinalLevel", 1)) +
           "&coin=" + std::to_string(store.GetInt("Coins", 0)) + "&id=" + FormEscape(store.GetString("ID")) +
           "&game=Tavorin";
}

// One colon more gives one field more, and empty text gives a single empty field, so callers may
// use back() unchecked. "a::b" gives "a", "" and "b".
std::vector<std::string> SplitFields(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(':', start);
        if (colon == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, colon - start));
        start = colon + 1;
    }
}

std::optional<Ranking> ParseRanking(std::string_view text, size_t capacity) {
    const auto f = SplitFields(text);
    const auto own = WholeNumber(f.back());
    if (!own) return std::nullopt;
    Ranking r;
    // An own rank of 15 gives 6, so the first row is 7; ranks up to 9 start the list at 1.
    if (*own >= 9) r.startRank = static_cast<int>(*own - 9);
    RankingRow row;
    // f[1] .. f[n-4], counted from 1: id, name, (ignored), level, coins.
    for (size_t i = 1, count = 1; i + 3 < f.size(); ++i, ++count) {
        // With 14 fields the loop reads f[1] to f[10], which is two rows. A group cut short before
        // its coins is not added.
        switch (count % 5) {
            case 1: row.id = f[i]; break;
            case 2: row.name = f[i]; break;
            case 3: break;
            case 4: row.level = f[i]; break;
            case 0:
                row.coins = f[i];
                if (r.rows.size() < capacity) r.rows.push_back(std::move(row));
                // Clears the moved-from strings before the next group.
                row = {};
                break;
        }
    }
    return r;
}

std::vector<TopGamer> ParseTopGamers(std::string_view text) {
    const auto f = SplitFields(text);
    std::vector<TopGamer> out;
    // "a:3:50:" has four fields, the last one empty, and gives one gamer. A new entry opens on
    // each third field, so back() has something to refer to.
    for (size_t i = 0; i + 1 < f.size(); ++i) {
        if (i % 3 == 0) out.emplace_back();
        auto& g = out.back();
        (i % 3 == 0 ? g.name : i % 3 == 1 ? g.level : g.coins) = f[i];
    }
    return out;
}

std::optional<double> ParseVersionCode(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", which the finite test turns away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}
