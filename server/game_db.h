#pragma once
// The server's players, in SQLite (WAL mode). Ranking order: level, then coins,
// both descending, then id; ranks are counted in SQL on an index, never by
// loading the players. Every query is a prepared statement with bound values.
// One connection, used by one thread at a time.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "requests.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tav::server {

class GameDb {
public:
    // Opens or creates the database; nothing and a reason when it cannot.
    static std::unique_ptr<GameDb> Open(const std::string& path, std::string& error);
    ~GameDb();
    GameDb(const GameDb&) = delete;
    GameDb& operator=(const GameDb&) = delete;

    bool Store(const Upload& u, std::string& error);

    struct Window {
        std::vector<Ranked> rows;
        int64_t players = 0, firstRank = 1, askerRank = 1;
    };
    // The rows around a player: from 8 places above (or the top) on, at most `count`.
    // The rank is the stored player's, or where the asked values would stand.
    std::optional<Window> Around(const RankingAsk& a, int count, std::string& error);
    std::optional<std::vector<Ranked>> Top(const std::string& game, int count, std::string& error);
    // Rank of a stored player (tests and the load test); nothing when absent.
    std::optional<int64_t> RankOf(const std::string& game, const std::string& id);
    std::optional<Ranked> Player(const std::string& game, const std::string& id);
    int64_t Count(const std::string& game);

private:
    GameDb() = default;
    sqlite3_stmt* Prepare(const char* sql);
    int64_t Better(const std::string& game, int32_t level, int32_t coins, const std::string& id);
    std::optional<Ranked> PlayerLocked(const std::string& game, const std::string& id);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* better_ = nullptr;
    sqlite3_stmt* player_ = nullptr;
    sqlite3_stmt* window_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
};

}  // namespace tav::server
