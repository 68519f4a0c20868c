// The player store kept in an SQLite database.
//
// All values live in memory, so reads and writes are hash-map operations. The keys
// written since the last commit are remembered and written together in one
// transaction at the end of the frame, at Save, and when the store closes. The
// database runs in WAL mode: a crash at any moment leaves the last committed frame
// and a sound file behind.
//
// A file that is not a sound store (unreadable, not a database, damaged, or holding
// other tables) is never touched: opening fails and names the file.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "platform/services.h"
#include "platform/store.h"
#include "platform/store_values.h"

namespace tav {
namespace {

// Marks the file as a Tavorin player store ("TAVO") and gives its layout's version.
constexpr int32_t kApplicationId = 0x5441564F;
constexpr int32_t kSchemaVersion = 1;

// One table for both kinds: the value column has no declared type, so SQLite keeps
// each value as the integer or text it was written as.
constexpr const char* kCreateTable =
    "CREATE TABLE player_state (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

StmtPtr Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return StmtPtr(stmt);
}

// Runs a statement that returns no rows; leaves it reset and unbound.
bool Run(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Reads the first column of a single-row query as an integer.
bool QueryInt(sqlite3* db, const char* sql, int64_t& out) {
    StmtPtr stmt = Prepare(db, sql);
    if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return false;
    out = sqlite3_column_int64(stmt.get(), 0);
    return true;
}

// The lock a running game holds on its store for its whole life: an advisory
// lock on a file beside the store, released by the system however the game ends.
class StoreLock {
public:
    StoreLock() = default;
    explicit StoreLock(int fd) : fd_(fd) {}
    StoreLock(StoreLock&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    StoreLock& operator=(StoreLock&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_ = -1;
};

std::string LockPath(const std::string& path) { return path + ".lock"; }

Result<StoreLock> LockStore(const std::string& path) {
    const std::string lockPath = LockPath(path);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return Problem{path, 0, "", std::string("cannot be written (its lock file: ") + std::strerror(errno) +
                                        "), so the progress would not be kept"};
    StoreLock lock(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return Problem{path, 0, "", "another copy of the game is playing with this progress (" + lockPath +
                                            " is held)"};
        return Problem{path, 0, "", std::string("cannot be locked: ") + std::strerror(errno)};
    }
    return lock;
}

// How the database was opened (OpenDb).
struct OpenedDb {
    DbPtr db;
    bool noRoom = false;      // the disk is full: the values read, nothing can be saved yet
    bool needsLayout = false;  // a new file whose table could not be made yet
};

Result<OpenedDb> OpenDb(const std::string& path, bool existed, bool exclusive);
bool CreateLayout(sqlite3* db);
// Makes a new, empty store at `path`; false when the disk has no room for it.
Result<bool> MakeNewStore(const std::string& path);

class SqliteStore final : public PlayerStore {
public:
    // `db` may be null: a new store on a full disk, made once there is room.
    SqliteStore(std::string path, DbPtr db, StoreLock lock)
        : path_(std::move(path)), db_(std::move(db)), lock_(std::move(lock)) {}

    ~SqliteStore() override {
        // Quitting may wait a moment for a reader; a frame never does.
        if (db_) sqlite3_busy_timeout(db_.get(), 2000);
        Commit();
    }

    // Prepares the statements and reads every stored value; false on a failure,
    // with `error` set.
    bool Load(std::string& error);
    // Opened on a full disk: the player is told once now, and every frame tries
    // to save again; `needsLayout`, the store's table is made first.
    void StartWithoutRoom(bool needsLayout);
    std::string SavingProblem() const override { return failing_ ? lastError_ : std::string(); }

    int32_t GetInt(const std::string& key, int32_t def) const override {
        return values_.GetInt(key, def);
    }
    void SetInt(const std::string& key, int32_t value) override {
        if (values_.SetInt(key, value)) dirty_.insert(key);
    }
    std::string GetString(const std::string& key) const override {
        return values_.GetString(key);
    }
    void SetString(const std::string& key, const std::string& value) override {
        if (values_.SetString(key, value)) dirty_.insert(key);
    }
    bool HasKey(const std::string& key) const override { return values_.HasKey(key); }
    void DeleteKey(const std::string& key) override {
        if (values_.DeleteKey(key)) dirty_.insert(key);
    }

    std::vector<std::string> Keys() const override { return values_.Keys(); }
    bool HoldsText(const std::string& key) const override { return values_.HoldsText(key); }
    void Save() override {
        Commit();
        // Commits are not synced one by one; a checkpoint syncs the log and the file.
        if (db_)
            sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                      nullptr);
    }

    void CommitFrame() override { Commit(); }

private:
    bool PrepareStatements();
    void Commit();
    bool MakeFileNow();
    bool WriteKey(const std::string& key);
    void ReportCommitFailure();
    void AbandonTransaction() {
        if (!sqlite3_get_autocommit(db_.get())) Run(rollback_.get());
    }

    std::string path_;
    DbPtr db_;  // declared before the statements: they are finalized first
    StoreLock lock_;
    StmtPtr begin_, commit_, rollback_, upsert_, erase_;
    StoreValues values_;
    std::unordered_set<std::string> dirty_;
    bool failing_ = false;  // a commit failed; retried every frame
    bool warned_ = false;   // the player was warned once; a disk that keeps filling up says no more
    bool needsLayout_ = false;  // the table is made by the first commit that can write
    int makeTries_ = 0;         // attempts to make a store that could not be made at the start
    std::string lastError_;
};

bool SqliteStore::PrepareStatements() {
    sqlite3* db = db_.get();
    begin_ = Prepare(db, "BEGIN IMMEDIATE");
    commit_ = Prepare(db, "COMMIT");
    rollback_ = Prepare(db, "ROLLBACK");
    upsert_ = Prepare(db, "INSERT OR REPLACE INTO player_state (key, value) VALUES (?1, ?2)");
    erase_ = Prepare(db, "DELETE FROM player_state WHERE key = ?1");
    return begin_ && commit_ && rollback_ && upsert_ && erase_;
}

bool SqliteStore::Load(std::string& error) {
    sqlite3* db = db_.get();
    StmtPtr select = Prepare(db, "SELECT key, value FROM player_state");
    if (!PrepareStatements() || !select) {
        error = path_ + ": " + sqlite3_errmsg(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)));
        switch (sqlite3_column_type(select.get(), 1)) {
        case SQLITE_INTEGER: {
            const int64_t v = sqlite3_column_int64(select.get(), 1);
            if (v < INT32_MIN || v > INT32_MAX) {
                LogWarning("{}: the stored value of \"{}\" does not fit in 32 bits and is ignored", path_, key);
                break;
            }
            values_.SetInt(key, static_cast<int32_t>(v));
            break;
        }
        case SQLITE_TEXT: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
            values_.SetString(key, std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(
                                                                select.get(), 1))));
            break;
        }
        default:
            LogWarning("{}: the stored value of \"{}\" is neither a number nor a text and is ignored", path_, key);
        }
    }
    if (rc != SQLITE_DONE) {
        error = path_ + ": " + sqlite3_errmsg(db);
        return false;
    }
    return true;
}

bool SqliteStore::WriteKey(const std::string& key) {
    const StoreValue* value = values_.Find(key);
    sqlite3_stmt* stmt = value ? upsert_.get() : erase_.get();
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) {
        if (const auto* i = std::get_if<int32_t>(value))
            sqlite3_bind_int(stmt, 2, *i);
        else {
            const auto& s = std::get<std::string>(*value);
            sqlite3_bind_text(stmt, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
    }
    return Run(stmt);
}

void SqliteStore::StartWithoutRoom(bool needsLayout) {
    needsLayout_ = needsLayout;
    lastError_ = "the disk is full";
    failing_ = warned_ = true;
    LogError("{}: could not save the player state: the disk is full; the game plays on and saves "
             "the progress as soon as there is room (the progress saved before is kept)",
             path_);
}

// A store that could not be made at the start (a full disk) is made by a later
// frame, about once a second; then every value so far is written.
bool SqliteStore::MakeFileNow() {
    if (makeTries_++ % 60 != 0) return false;
    Result<bool> made = MakeNewStore(path_);
    if (!made || !*made) return false;
    Result<OpenedDb> opened = OpenDb(path_, true, false);
    if (!opened || opened->noRoom || !opened->db) return false;
    db_ = std::move(opened->db);
    sqlite3_busy_timeout(db_.get(), 0);
    if (!PrepareStatements()) {
        lastError_ = sqlite3_errmsg(db_.get());
        return false;
    }
    for (const std::string& key : values_.Keys()) dirty_.insert(key);
    return true;
}

void SqliteStore::Commit() {
    if (dirty_.empty()) return;
    if (!db_ && !MakeFileNow()) {
        ReportCommitFailure();
        return;
    }
    if (needsLayout_) {
        if (!CreateLayout(db_.get())) {
            ReportCommitFailure();
            return;
        }
        needsLayout_ = false;
        if (!PrepareStatements()) {
            ReportCommitFailure();
            return;
        }
    }
    if (!Run(begin_.get())) {
        ReportCommitFailure();
        return;
    }
    for (const std::string& key : dirty_) {
        if (!WriteKey(key)) {
            ReportCommitFailure();
            AbandonTransaction();
            return;
        }
    }
    if (!Run(commit_.get())) {
        ReportCommitFailure();
        AbandonTransaction();
        return;
    }
    dirty_.clear();
    if (failing_) LogInfo("{}: the player state is saved again", path_);
    failing_ = false;
}

void SqliteStore::ReportCommitFailure() {
    // The changed keys stay remembered, so the next frame tries again; one line
    // per run of failures keeps the log readable.
    if (failing_) return;
    failing_ = true;
    lastError_ = db_ ? sqlite3_errmsg(db_.get()) : "the disk is full";
    // The player hears of it once a run: a disk that fills up again and again after
    // being freed is told of in the developers' verbose log only.
    if (warned_) {
        LogInfo("{}: saving the player state failed again: {}", path_, lastError_);
        return;
    }
    warned_ = true;
    LogError("{}: could not save the player state: {}", path_, lastError_);
}

// Checks an existing file before anything may write to it. Empty means sound.
std::string CheckExisting(sqlite3* db) {
    StmtPtr check = Prepare(db, "PRAGMA integrity_check(1)");
    if (!check) return sqlite3_errmsg(db);
    const int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return sqlite3_errmsg(db);
    const auto* row = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    const std::string result = row ? row : "";
    if (result != "ok") return "integrity check failed: " + OneLine(result);
    return {};
}

enum class Layout { Empty, Ours, Foreign, Unreadable };

Layout ReadLayout(sqlite3* db) {
    int64_t objects = 0, appId = 0, version = 0;
    if (!QueryInt(db, "SELECT count(*) FROM sqlite_schema", objects) ||
        !QueryInt(db, "PRAGMA application_id", appId) ||
        !QueryInt(db, "PRAGMA user_version", version))
        return Layout::Unreadable;
    if (objects == 0 && appId == 0 && version == 0) return Layout::Empty;
    if (appId != kApplicationId || version != kSchemaVersion) return Layout::Foreign;
    StmtPtr columns = Prepare(db, "SELECT name, pk FROM pragma_table_info('player_state')");
    if (!columns) return Layout::Unreadable;
    std::string names;
    while (sqlite3_step(columns.get()) == SQLITE_ROW) {
        const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
        names += std::string(n ? n : "") + ":" + std::to_string(sqlite3_column_int(columns.get(), 1)) + ";";
    }
    return names == "key:1;value:0;" ? Layout::Ours : Layout::Foreign;
}

// A write that changes nothing, to learn before play starts whether progress can
// be kept at all (a read-only file or folder opens and reads well).
bool ProbeWrite(sqlite3* db) {
    const std::string sql =
        "BEGIN IMMEDIATE; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool CreateLayout(sqlite3* db) {
    const std::string sql = "BEGIN; PRAGMA application_id = " + std::to_string(kApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; " +
                            kCreateTable + "; COMMIT;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}


// Whether the last failure on `db` came from a full disk (the shared-memory index
// of the write-ahead log cannot be made either then, which fails the first read).
bool NoRoom(sqlite3* db, const std::string& path) {
    if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_FULL || sqlite3_system_errno(db) == ENOSPC) return true;
    struct statvfs fs {};
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return ::statvfs(folder.empty() ? "." : folder.c_str(), &fs) == 0 && fs.f_bavail == 0;
}

// Opens the database and checks it. `exclusive`: the write-ahead log's index is
// kept in this process's memory instead of a file beside the store, which a full
// disk has no room for; other processes cannot read the store meanwhile. Without
// `exclusive`, a full disk answers `noRoom` with no database, to be tried again
// with it.
Result<OpenedDb> OpenDb(const std::string& path, bool existed, bool exclusive) {
    auto fail = [&path](std::string what) { return Problem{path, 0, "", std::move(what)}; };
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (existed ? 0 : SQLITE_OPEN_CREATE);
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK) return fail(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db.get(), 1);
    // While it opens, a reader (a tool) may hold the file for a moment.
    sqlite3_busy_timeout(db.get(), 250);
    OpenedDb out;
    auto noRoomYet = [&] {
        if (exclusive || !NoRoom(db.get(), path)) return false;
        out.noRoom = true;
        return true;
    };
    if (exclusive && sqlite3_exec(db.get(), "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(db.get()));

    // Only reads happen until the file is known to be sound.
    if (existed) {
        if (std::string problem = CheckExisting(db.get()); !problem.empty()) {
            if (noRoomYet()) return out;
            return fail(problem);
        }
    }
    const Layout layout = ReadLayout(db.get());
    if (layout == Layout::Unreadable) {
        if (noRoomYet()) return out;
        return fail(sqlite3_errmsg(db.get()));
    }
    if (layout == Layout::Foreign) return fail("not a Tavorin player store (it holds other tables)");
    const char* unwritable = "cannot be written (%s), so the progress would not be kept";
    auto cannotWrite = [&](const std::string& why) {
        char buf[512];
        std::snprintf(buf, sizeof buf, unwritable, why.c_str());
        return fail(buf);
    };
    if (sqlite3_db_readonly(db.get(), "main") == 1) return cannotWrite("it is read-only");

    // Frames commit often: WAL with normal syncing keeps each commit cheap and the
    // file sound after a crash of the program; Save() syncs with a checkpoint.
    StmtPtr wal = Prepare(db.get(), "PRAGMA journal_mode = WAL");
    if (!wal || sqlite3_step(wal.get()) != SQLITE_ROW ||
        sqlite3_exec(db.get(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (noRoomYet()) return out;
        if (!exclusive || !NoRoom(db.get(), path)) return fail(sqlite3_errmsg(db.get()));
    }
    const auto* mode = wal ? reinterpret_cast<const char*>(sqlite3_column_text(wal.get(), 0)) : nullptr;
    if (!exclusive && (!mode || std::string(mode) != "wal"))
        LogWarning("{}: the store runs without a write-ahead log (journal mode {})", path, (mode ? mode : "unknown"));
    wal.reset();
    if (layout == Layout::Empty ? !CreateLayout(db.get()) : !ProbeWrite(db.get())) {
        if (noRoomYet()) return out;
        if (!exclusive || !NoRoom(db.get(), path)) return cannotWrite(sqlite3_errmsg(db.get()));
        out.noRoom = true;
        out.needsLayout = layout == Layout::Empty;
    }
    out.db = std::move(db);
    return out;
}

Result<bool> MakeNewStore(const std::string& path) {
    // Made under a name of its own and renamed into place once whole, so that a
    // game killed during its first start never leaves an empty or half-made store
    // (which would not start again). The caller holds the store's lock.
    namespace fs = std::filesystem;
    const std::string fresh = path + ".new";
    auto removeFresh = [&fresh] {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(fresh + suffix, ec);
    };
    removeFresh();  // what a start that was cut short left
    Result<OpenedDb> opened = OpenDb(fresh, false, false);
    if (!opened) {
        removeFresh();
        return Problem{path, 0, "", opened.problems().front().what};
    }
    const bool room = !opened->noRoom && opened->db;
    opened->db.reset();  // closing writes the log into the file and removes it
    std::error_code ec;
    if (!room || fs::exists(fresh + "-wal", ec)) {
        removeFresh();
        return false;
    }
    fs::rename(fresh, path, ec);
    if (ec) {
        removeFresh();
        return Problem{path, 0, "", "cannot be made: " + ec.message()};
    }
    return true;
}

}  // namespace

Result<std::unique_ptr<PlayerStore>> OpenSqliteStore(const std::string& path) {
    namespace fs = std::filesystem;
    auto fail = [&path](std::string what) { return Problem{path, 0, "", std::move(what)}; };
    std::error_code ec;
    bool existed = fs::exists(path, ec);
    if (existed && !fs::is_regular_file(path, ec)) return fail("is not a file; not a player store");
    if (existed && fs::file_size(path, ec) == 0 && !ec)
        return fail("is empty, which no player store is; it is kept as it is (move it away to start afresh)");
    if (!existed) {
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty() && !fs::exists(parent, ec) && !fs::create_directories(parent, ec) && ec)
            return fail("cannot create the folder " + parent.string() + ": " + ec.message());
        if (!parent.empty() && fs::exists(parent, ec) && !fs::is_directory(parent, ec))
            return fail("cannot be made: " + parent.string() + " is not a folder");
    }
    Result<StoreLock> lock = LockStore(path);
    if (!lock) return lock.problems();

    if (!existed) {
        Result<bool> made = MakeNewStore(path);
        if (!made) return made.problems();
        existed = *made;
    }
    DbPtr db;
    bool noRoom = !existed, needsLayout = false;
    if (existed) {
        Result<OpenedDb> opened = OpenDb(path, true, false);
        if (!opened) return opened.problems();
        noRoom = opened->noRoom;
        // A full disk: the progress is read all the same, and saved once there is room.
        if (noRoom) opened = OpenDb(path, true, true);
        if (!opened) return opened.problems();
        needsLayout = opened->needsLayout;
        db = std::move(opened->db);
    }
    // Else a new store on a full disk: made by a later frame.

    // From here on a frame's commit never waits for another process: a busy file is
    // retried at the next frame.
    if (db) sqlite3_busy_timeout(db.get(), 0);
    const bool made = db != nullptr;
    auto store = std::make_unique<SqliteStore>(path, std::move(db), std::move(*lock));
    std::string error;
    if (made && !needsLayout && !store->Load(error)) return Problem{"", 0, "", error};
    if (noRoom) store->StartWithoutRoom(needsLayout);
    return std::unique_ptr<PlayerStore>(std::move(store));
}

bool StoreIsHeldByRunningGame(const std::string& path) {
    const int fd = ::open(LockPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

}  // namespace tav
