#pragma once
// What tavorin-server accepts and how it writes its answers.
//
// Requests carry their values in the query. A request is bad, and answered 400
// with nothing stored, when its query is over 4 KB, a value is given twice, the
// id is missing or not 1 to 64 of [A-Za-z0-9._-], a number is not plain
// decimal or leaves 32 signed bits, the name is not UTF-8 or longer than 64
// characters, or a text field is too long.
//
// Answers are texts of fields separated by ":". A name is written so that it can
// never add or remove a field: a ":" becomes "∶" (U+2236) and line breaks and
// other control characters become spaces. The stored name stays as it came.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tav::server {

constexpr size_t kMaxQueryBytes = 4096;
constexpr size_t kMaxNameCharacters = 64;
constexpr size_t kMaxIdBytes = 64;

// The decoded query, each key with every value given for it.
using Query = std::multimap<std::string, std::string>;

struct Upload {
    std::string game, id, name, version, market;
    int32_t coin = 0, papermoney = 0, star = 0, level = 1, entery = 1;
};

struct RankingAsk {
    std::string game, id;
    int32_t level = 1, coin = 0;
};

// The parsed request, or the reason it is bad.
template <class T>
struct Checked {
    std::optional<T> value;
    std::string problem;
};

Checked<Upload> CheckUpload(const Query& q, size_t rawQueryBytes);
Checked<RankingAsk> CheckRanking(const Query& q, size_t rawQueryBytes);

// Helpers, public for the tests.
bool IsValidUtf8(std::string_view text);
size_t Utf8Length(std::string_view text);  // code points of valid UTF-8
std::optional<int32_t> ParseInt32(std::string_view text);
std::string FieldText(std::string_view text);  // a value made safe for one field

// A ranked player as the answers show one.
struct Ranked {
    std::string id, name;
    int32_t stars = 0, level = 0, coins = 0;
};

// Leaderboards.php: "OK", then per row id:name:stars:level:coins, then the number
// of players, the rank of the first row and the asking player's rank. Another
// player's id is shown only as a digest (PublicId); the asker's own row keeps
// the id it sent, which is how the game finds its row.
std::string RankingAnswer(const std::vector<Ranked>& rows, const std::string& game, const std::string& askerId,
                          int64_t players, int64_t firstRank, int64_t askerRank);
// TVR-TopGamers.php: name:level:coins per player, then the number of players shown.
std::string TopGamersAnswer(const std::vector<Ranked>& rows);
// A stable stand-in for another player's id: 16 hex digits of its SHA-256.
std::string PublicId(const std::string& game, const std::string& id);

}  // namespace tav::server
