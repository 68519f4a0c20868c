#pragma once
// The game server's requests and the reading of its answers: texts of fields
// separated by ":". Pure functions, so that tests and fuzzers reach them without
// a network.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tav {
class PlayerStore;
}  // namespace tav

// "UserInitializing.php?&id=...&game=Tavorin": the player's summary, in this order;
// only the name is escaped.
std::string PlayerUploadPath(tav::PlayerStore& store, const std::string& version);
// "Leaderboards.php?level=...&coin=...&id=...&game=Tavorin".
std::string RankingPath(tav::PlayerStore& store);
constexpr const char* kTopGamersPath = "TVR-TopGamers.php";
constexpr const char* kVersionCodePath = "TavorinVersionCode.txt";

// Every field, empty ones kept.
std::vector<std::string> SplitFields(std::string_view text);

struct RankingRow {
    std::string id, name, level, coins;
};
struct Ranking {
    int startRank = 0;  // the rank before the first row: the first row is startRank + 1
    std::vector<RankingRow> rows;
};
// Rows of five fields (id, name, ignored, level, coins) between a leading field
// and three trailing ones, the last the player's own rank. At most `capacity`
// rows. Nothing when the last field is not a whole number.
std::optional<Ranking> ParseRanking(std::string_view text, size_t capacity);

struct TopGamer {
    std::string name, level, coins;
};
// Triples of name, level and coins; the last field is not used.
std::vector<TopGamer> ParseTopGamers(std::string_view text);

// The body of the version file as a number ("12", "1.5"; a point as decimal
// separator, blanks around allowed). Nothing for anything else.
std::optional<double> ParseVersionCode(std::string_view text);
