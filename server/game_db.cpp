/*
 * Stores each game's players in one SQLite table and answers ranking questions from it. Open
 * creates the schema, then compiles the statements that the other methods reuse for the life of
 * the object. The public store and query methods take mutex_, bind, step, and let Use reset the
 * statement; Better and PlayerLocked rely on the caller holding the lock. A rank is the number of
 * players ahead plus one, so better_ and window_ must keep the same order.
 */
#include "game_db.h"

#include <sqlite3.h>

#include <ctime>

namespace tav::server {

namespace {

// The upsert's ON CONFLICT clause needs this primary key, and the index has the column order that
// the ranking queries sort and count by.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players (
    game       TEXT NOT NULL,
    id         TEXT NOT NULL,
    name       TEXT NOT NULL DEFAULT '',
    coins      INTEGER NOT NULL,
    papermoney INTEGER NOT NULL,
    stars      INTEGER NOT NULL,
    level      INTEGER NOT NULL,
    entries    INTEGER NOT NULL,
    version    TEXT NOT NULL,
    market     TEXT NOT NULL,
    updated    INTEGER NOT NULL,
    PRIMARY KEY (game, id)
);
CREATE INDEX IF NOT EXISTS players_by_rank ON players (game, level DESC, coins DESC, id);
)sql";

// Keeps a statement's bindings from one use to the next from leaking.
struct Use {
    explicit Use(sqlite3_stmt* s) : s(s) {}
    ~Use() {
        // A stepped statement must be reset before it can be bound again. The reset also ends its
        // read.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    sqlite3_stmt* s;
};

// SQLITE_TRANSIENT makes SQLite copy the bytes, so t need not outlive the call.
void BindText(sqlite3_stmt* s, int i, const std::string& t) {
    sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* s, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

// The column numbers follow the SELECT lists of player_ and window_; a change to one of the three
// needs the same change in the others.
Ranked ReadRanked(sqlite3_stmt* s) {
    Ranked r;
    r.id = ColumnText(s, 0);
    r.name = ColumnText(s, 1);
    r.stars = sqlite3_column_int(s, 2);
    r.level = sqlite3_column_int(s, 3);
    r.coins = sqlite3_column_int(s, 4);
    return r;
}

}  // namespace

std::unique_ptr<GameDb> GameDb::Open(const std::string& path, std::string& error) {
    std::unique_ptr<GameDb> g(new GameDb());
    // NOMUTEX turns off SQLite's own locking for this connection, which leaves mutex_ to keep
    // threads apart. A failed open can still leave a handle; g owns it, so returning closes it.
    if (sqlite3_open_v2(path.c_str(), &g->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = g->db_ ? sqlite3_errmsg(g->db_) : "out of memory";
        return nullptr;
    }
    sqlite3_busy_timeout(g->db_, 5000);
    char* message = nullptr;
    // This runs before Prepare, since a statement on players compiles only once the table exists.
    // With WAL and NORMAL, a power cut may lose the latest commits but does not corrupt the file.
    const std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") + kSchema;
    if (sqlite3_exec(g->db_, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : "the database cannot be set up";
        sqlite3_free(message);
        return nullptr;
    }
    // A repeated upload for the same game and id replaces all the other columns, even with a lower
    // level or fewer coins.
    g->upsert_ = g->Prepare(
        "INSERT INTO players (game, id, name, coins, papermoney, stars, level, entries, version, market, updated) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
        "ON CONFLICT (game, id) DO UPDATE SET name = ?3, coins = ?4, papermoney = ?5, stars = ?6, level = ?7, "
        "entries = ?8, version = ?9, market = ?10, updated = ?11");
    // Three index ranges: a higher level; the same level and more coins; the same
    // level and coins and an id before it.
    g->better_ = g->Prepare(
        "SELECT (SELECT COUNT(*) FROM players WHERE game = ?1 AND level > ?2)"
        " + (SELECT COUNT(*) FROM players WHERE game = ?1 AND level = ?2 AND coins > ?3)"
        " + (SELECT COUNT(*) FROM players WHERE game = ?1 AND level = ?2 AND coins = ?3 AND id < ?4)");
    g->player_ = g->Prepare("SELECT id, name, stars, level, coins FROM players WHERE game = ?1 AND id = ?2");
    g->window_ = g->Prepare(
        "SELECT id, name, stars, level, coins FROM players WHERE game = ?1 "
        "ORDER BY level DESC, coins DESC, id LIMIT ?2 OFFSET ?3");
    g->count_ = g->Prepare("SELECT COUNT(*) FROM players WHERE game = ?1");
    for (auto* s : g->statements_)
        if (!s) {
            error = sqlite3_errmsg(g->db_);
            return nullptr;
        }
    return g;
}

// Statements go first, because sqlite3_close refuses a connection that still has some. Finalizing
// a null entry, left by a failed Prepare, does nothing.
GameDb::~GameDb() {
    for (auto* s : statements_) sqlite3_finalize(s);
    if (db_) sqlite3_close(db_);
}

sqlite3_stmt* GameDb::Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    statements_.push_back(s);
    return s;
}

bool GameDb::Store(const Upload& u, std::string& error) {
    std::lock_guard lock(mutex_);
    Use use(upsert_);
    BindText(upsert_, 1, u.game);
    BindText(upsert_, 2, u.id);
    BindText(upsert_, 3, u.name);
    sqlite3_bind_int(upsert_, 4, u.coin);
    sqlite3_bind_int(upsert_, 5, u.papermoney);
    sqlite3_bind_int(upsert_, 6, u.star);
    sqlite3_bind_int(upsert_, 7, u.level);
    sqlite3_bind_int(upsert_, 8, u.entery);
    BindText(upsert_, 9, u.version);
    BindText(upsert_, 10, u.market);
    sqlite3_bind_int64(upsert_, 11, static_cast<sqlite3_int64>(std::time(nullptr)));
    if (sqlite3_step(upsert_) != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

// The caller holds mutex_. Counts the players ahead, or gives -1 on failure. For level 5, 200
// coins and id b, against stored players (7, 10, x), (5, 300, y) and (5, 200, a), each subquery
// counts one: the result is 3 and the rank 4.
int64_t GameDb::Better(const std::string& game, int32_t level, int32_t coins, const std::string& id) {
    Use use(better_);
    BindText(better_, 1, game);
    sqlite3_bind_int(better_, 2, level);
    sqlite3_bind_int(better_, 3, coins);
    BindText(better_, 4, id);
    return sqlite3_step(better_) == SQLITE_ROW ? sqlite3_column_int64(better_, 0) : -1;
}

std::optional<Ranked> GameDb::PlayerLocked(const std::string& game, const std::string& id) {
    Use use(player_);
    BindText(player_, 1, game);
    BindText(player_, 2, id);
    if (sqlite3_step(player_) != SQLITE_ROW) return std::nullopt;
    return ReadRanked(player_);
}

std::optional<GameDb::Window> GameDb::Around(const RankingAsk& a, int count, std::string& error) {
    std::lock_guard lock(mutex_);
    // One read transaction: the rank and the rows see the same players.
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    // Commits on every way out. It is declared before the Use objects below, so it is destroyed
    // after them and window_ is reset before the COMMIT runs.
    struct End {
        sqlite3* db;
        ~End() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
    } end{db_};
    Window w;
    const auto stored = PlayerLocked(a.game, a.id);
    const int64_t better = stored ? Better(a.game, stored->level, stored->coins, a.id)
                                  : Better(a.game, a.level, a.coin, a.id);
    if (better < 0) {
        error = sqlite3_errmsg(db_);
        return std::nullopt;
    }
    w.askerRank = better + 1;
    // Rank 20 gives firstRank 12 and offset 11, so with 17 rows the answer runs from 12 to 28 with
    // the asker in the middle. Ranks 1 to 9 start at 1.
    w.firstRank = w.askerRank >= 9 ? w.askerRank - 8 : 1;
    {
        Use use(count_);
        BindText(count_, 1, a.game);
        w.players = sqlite3_step(count_) == SQLITE_ROW ? sqlite3_column_int64(count_, 0) : 0;
    }
    Use use(window_);
    BindText(window_, 1, a.game);
    sqlite3_bind_int(window_, 2, count);
    sqlite3_bind_int64(window_, 3, w.firstRank - 1);
    while (sqlite3_step(window_) == SQLITE_ROW) w.rows.push_back(ReadRanked(window_));
    return w;
}

std::optional<std::vector<Ranked>> GameDb::Top(const std::string& game, int count, std::string& error) {
    std::lock_guard lock(mutex_);
    Use use(window_);
    BindText(window_, 1, game);
    sqlite3_bind_int(window_, 2, count);
    sqlite3_bind_int64(window_, 3, 0);
    std::vector<Ranked> rows;
    int rc;
    while ((rc = sqlite3_step(window_)) == SQLITE_ROW) rows.push_back(ReadRanked(window_));
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        return std::nullopt;
    }
    return rows;
}

std::optional<int64_t> GameDb::RankOf(const std::string& game, const std::string& id) {
    std::lock_guard lock(mutex_);
    // PlayerLocked rather than Player, since mutex_ is not recursive. One lock over both queries
    // keeps a Store from changing the player in between.
    const auto p = PlayerLocked(game, id);
    if (!p) return std::nullopt;
    return Better(game, p->level, p->coins, id) + 1;
}

std::optional<Ranked> GameDb::Player(const std::string& game, const std::string& id) {
    std::lock_guard lock(mutex_);
    return PlayerLocked(game, id);
}

int64_t GameDb::Count(const std::string& game) {
    std::lock_guard lock(mutex_);
    Use use(count_);
    BindText(count_, 1, game);
    return sqlite3_step(count_) == SQLITE_ROW ? sqlite3_column_int64(count_, 0) : 0;
}

}  // namespace tav::server
