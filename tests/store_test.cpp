// The player state store: the kinds of values, keeping them across sessions and
// crashes, and leaving damaged files alone.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "temp_dir.h"

#include "platform/services.h"
#include "platform/store.h"

namespace fs = std::filesystem;

namespace tav {
namespace {

// Nothing reports a failed open: a missing path or a folder reads as "", just like an empty file.
// A caller that has to tell these apart must ask the file system too, as DamagedFile does with
// fs::exists.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

// Replaces the whole content, and with "" leaves a file of zero bytes, which some tests need. The
// folder must exist already, since a stream does not create one.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The sequence of mt19937 is fixed by the C++ standard, so one seed gives the same bytes on every
// run and a failure can be repeated.
std::string RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

// Asks for more than success: a store that opens but reports problems fails the test too. ASSERT
// macros cannot be used in a function that returns a value, so after a failure this goes on and
// returns null, and the caller has to check the pointer.
std::unique_ptr<PlayerStore> OpenOrFail(const std::string& path) {
    auto store = OpenSqliteStore(path);
    EXPECT_TRUE(store) << store.Describe();
    EXPECT_TRUE(store.problems().empty()) << store.Describe();
    return store ? std::move(*store) : nullptr;
}

// Direct access to the file, to look at it the way a later session would.
class RawDb {
public:
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of being silently created as
    // an empty database.
    explicit RawDb(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
        }
    }
    // SQLite hands out a handle even when opening fails, so it is closed in both cases. Text
    // finalizes its statement on every path, so none is left open to make the close fail.
    ~RawDb() { sqlite3_close(db_); }
    // A copy would close the same connection a second time.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // The first column of the first row, as text ("" when there is none).
    std::string Text(const std::string& sql) {
        // Stays null when the SQL cannot be prepared. Finalizing null does nothing, so the one
        // finalize below serves every path.
        sqlite3_stmt* stmt = nullptr;
        std::string result;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            // The text belongs to the statement and is gone after the finalize, so it is copied
            // first. An SQL NULL gives a null pointer.
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            result = t ? t : "";
        }
        sqlite3_finalize(stmt);
        return result;
    }
    // Only returns false on an error, so callers wrap it in ASSERT_TRUE where the rest of the test
    // depends on it.
    bool Exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* db_ = nullptr;
};

// ---- The same rules for both stores ----------------------------------------------

struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<PlayerStore>(const TempDir&)> open;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.name; }

class StoreSemantics : public testing::TestWithParam<StoreKind> {
protected:
    // Must stay declared before store_: members are initialized in this order, and opening the
    // store needs the folder. Destruction runs the other way, so the store closes first.
    TempDir dir_;
    // Opened while the fixture is constructed, where a failed open cannot stop the test. The
    // pointer may be null, which is why each test starts with ASSERT_TRUE(store_).
    std::unique_ptr<PlayerStore> store_ = GetParam().open(dir_);
};

TEST_P(StoreSemantics, AbsentKeysReadAsTheCallersDefault) {
    ASSERT_TRUE(store_);
    EXPECT_EQ(store_->GetInt("FinalLevel", 1), 1);
    EXPECT_EQ(store_->GetInt("currentLives", 5), 5);
    EXPECT_EQ(store_->GetInt("Coins"), 0);
    EXPECT_EQ(store_->GetString("PlayerName"), "");
    EXPECT_FALSE(store_->HasKey("Coins"));
}

TEST_P(StoreSemantics, AKeyHoldsOneKindAndTheOtherKindReplacesIt) {
    ASSERT_TRUE(store_);
    store_->SetInt("Coins", 150);
    // The default 7 differs from every number stored here, so a read that wrongly fell back to it
    // would show.
    EXPECT_EQ(store_->GetInt("Coins", 7), 150);
    EXPECT_EQ(store_->GetString("Coins"), "");  // an integer is not a text
    EXPECT_TRUE(store_->HasKey("Coins"));

    store_->SetString("Coins", "many");
    EXPECT_EQ(store_->GetString("Coins"), "many");
    EXPECT_EQ(store_->GetInt("Coins", 7), 7);  // a text reads as the default

    store_->SetInt("Coins", -20);
    EXPECT_EQ(store_->GetInt("Coins", 7), -20);
    EXPECT_EQ(store_->GetString("Coins"), "");
}

TEST_P(StoreSemantics, AnEmptyTextIsStillAKey) {
    ASSERT_TRUE(store_);
    // GetString returns "" for an absent key as well, so only HasKey can tell the two apart.
    store_->SetString("FirstNeedTimeForLive", "");
    EXPECT_TRUE(store_->HasKey("FirstNeedTimeForLive"));
    EXPECT_EQ(store_->GetString("FirstNeedTimeForLive"), "");
}

TEST_P(StoreSemantics, DeletedKeysAreAbsent) {
    ASSERT_TRUE(store_);
    store_->SetInt("Sofa-StateNumber", 2);
    store_->SetString("SpinEndTime", "2024-03-01 10:00:00");
    store_->DeleteKey("Sofa-StateNumber");
    store_->DeleteKey("SpinEndTime");
    // Deleting a key that was never set must do no harm.
    store_->DeleteKey("NeverWritten");
    EXPECT_FALSE(store_->HasKey("Sofa-StateNumber"));
    // The default -1 is neither the deleted 2 nor the usual 0, so the result can only come from
    // the caller's default.
    EXPECT_EQ(store_->GetInt("Sofa-StateNumber", -1), -1);
    EXPECT_FALSE(store_->HasKey("SpinEndTime"));
    EXPECT_EQ(store_->GetString("SpinEndTime"), "");
}

TEST_P(StoreSemantics, ExtremeIntegersAreKept) {
    ASSERT_TRUE(store_);
    store_->SetInt("low", INT32_MIN);
    store_->SetInt("high", INT32_MAX);
    // Read without a default, so a lost value would come back as 0 and not as the expected limit.
    EXPECT_EQ(store_->GetInt("low"), INT32_MIN);
    EXPECT_EQ(store_->GetInt("high"), INT32_MAX);
}

// Runs every StoreSemantics test once per kind. The last function turns the kind's name into the
// test's suffix, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreSemantics,
    testing::Values(StoreKind{"Memory", [](const TempDir&) { return MakeMemoryStore(); }},
                    StoreKind{"Sqlite",
                              [](const TempDir& d) { return OpenOrFail(d.File("player.db")); }}),
    [](const testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

// ---- Keeping values across sessions ---------------------------------------------------

TEST(SqliteStore, ValuesSurviveClosingAndReopening) {
    TempDir dir;
    const std::string path = dir.File("player.db");
    // Keys are data, never SQL.
    const std::string oddKey = "x'); DROP TABLE player_state; --";
    const std::string persian = "\u0633\u0644\u0627\u0645 \u0646\u06cc\u0645\u0627";
    {
        // This session never calls CommitFrame: closing the store at the end of the block must
        // save everything by itself.
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        store->SetInt("FinalLevel", 12);
        store->SetInt("Coins", -300);
        store->SetString("PlayerName", persian);
        store->SetString(oddKey, "still here");
        store->SetInt("Nivaro", 1);
        store->SetString("ID", "abc");
        store->SetInt("ID", 4);  // replaced by an integer before anything was saved
        store->SetString("text\0with nul", std::string("a\0b", 3));
    }
    {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("FinalLevel", 1), 12);
        EXPECT_EQ(store->GetInt("Coins"), -300);
        EXPECT_EQ(store->GetString("PlayerName"), persian);
        EXPECT_EQ(store->GetString(oddKey), "still here");
        EXPECT_EQ(store->GetInt("ID", -1), 4);
        EXPECT_EQ(store->GetString("ID"), "");
        EXPECT_EQ(store->GetString("text\0with nul"), std::string("a\0b", 3));
        // Changes of a second session: a delete and a change of kind.
        store->DeleteKey("Nivaro");
        store->SetString("FinalLevel", "twelve");
        store->CommitFrame();
    }
    // The third session sees what the second committed. Coins was not touched in the second, so
    // its -300 also shows that a commit leaves the other rows in place.
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("Nivaro"));
    EXPECT_EQ(store->GetString("FinalLevel"), "twelve");
    EXPECT_EQ(store->GetInt("FinalLevel", 1), 1);
    EXPECT_EQ(store->GetInt("Coins"), -300);
}

TEST(SqliteStore, ANewStoreCreatesItsFolder) {
    TempDir dir;
    // The test creates neither "a" nor "a/b", so opening the store has to make both levels.
    const std::string path = dir.File("a/b/player.db");
    {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        store->SetInt("Stars", 3);
    }
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(OpenOrFail(path)->GetInt("Stars"), 3);
}

TEST(SqliteStore, ACommittedFrameIsInTheFileWhileTheStoreIsOpen) {
    TempDir dir;
    const std::string path = dir.File("player.db");
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    store->SetInt("Coins", 900);
    store->SetString("PlayerName", "Sara");
    store->CommitFrame();
    RawDb raw(path);
    EXPECT_EQ(raw.Text("SELECT value FROM player_state WHERE key = 'Coins'"), "900");
    // Text returns every value as text, so "900" above would also match a stored string. typeof
    // shows that the integer was kept as an integer.
    EXPECT_EQ(raw.Text("SELECT typeof(value) FROM player_state WHERE key = 'Coins'"), "integer");
    EXPECT_EQ(raw.Text("SELECT typeof(value) FROM player_state WHERE key = 'PlayerName'"), "text");
    // The WAL mode is recorded in the file, so this separate connection can see it. It is also
    // what lets a reader work while another connection writes.
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
}

TEST(SqliteStore, AFailedCommitKeepsTheChangesForTheNextFrame) {
    TempDir dir;
    const std::string path = dir.File("player.db");
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    RawDb other(path);
    LogCapture log;

    // IMMEDIATE takes the write lock at once instead of at the first write. SQLite allows one
    // writer at a time, so the store's commits fail until the COMMIT below.
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));  // another writer holds the file
    store->SetInt("Coins", 50);
    store->CommitFrame();
    store->SetInt("Stars", 2);
    store->CommitFrame();
    // Two frames failed to reach the file, but the player's log gets a single warning.
    EXPECT_EQ(log.Count("could not save the player state"), 1u);
    EXPECT_EQ(store->GetInt("Coins"), 50);  // still visible to the game
    ASSERT_TRUE(other.Exec("COMMIT"));

    // Nothing is set before this call, so it must carry the changes of both failed frames: Coins
    // 50 from the first and Stars 2 from the second.
    store->CommitFrame();
    EXPECT_EQ(other.Text("SELECT value FROM player_state WHERE key = 'Coins'"), "50");
    EXPECT_EQ(other.Text("SELECT value FROM player_state WHERE key = 'Stars'"), "2");

    // A frame that changed nothing does not touch the file, so a busy file is no
    // trouble; neither is writing a value that is already stored.
    log.Clear();
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));
    // The file already holds 50, so this must not count as a change. If it did, the commit would
    // run into the lock and log a failure.
    store->SetInt("Coins", 50);
    store->CommitFrame();
    store->Save();  // the checkpoint may not get through; Save has nothing to commit
    EXPECT_EQ(log.Count("could not save"), 0u);
    ASSERT_TRUE(other.Exec("COMMIT"));
}

TEST(SqliteStore, ASecondCopyOfTheGameIsRefusedWhileTheFirstHoldsTheStore) {
    TempDir dir;
    const std::string path = dir.File("player.db");
    EXPECT_FALSE(StoreIsHeldByRunningGame(path));
    {
        auto first = OpenOrFail(path);
        ASSERT_TRUE(first);
        first->SetInt("Coins", 7);
        EXPECT_TRUE(StoreIsHeldByRunningGame(path));
        // Opened from the same process, so the hold must also work between two stores of one
        // process. Plain POSIX record locks would not be enough, because a process never conflicts
        // with its own.
        auto second = OpenSqliteStore(path);
        ASSERT_FALSE(second);
        EXPECT_NE(second.Describe().find("another copy of the game is playing with this progress"),
                  std::string::npos)
            << second.Describe();
        // rfind with position 0 tries only the start of the string, so this checks that the
        // message begins with the path.
        EXPECT_EQ(second.Describe().rfind(path + ": ", 0), 0u) << second.Describe();
        EXPECT_EQ(first->GetInt("Coins"), 7);  // the refused copy took nothing away
    }
    // Closing the first store releases the hold, although the file itself stays.
    EXPECT_FALSE(StoreIsHeldByRunningGame(path));
    auto again = OpenOrFail(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetInt("Coins"), 7);
}

// Declared early because this test needs it; the body stands with the damaged files below.
std::string MakeSoundStore(const TempDir& dir, const std::string& name);

TEST(SqliteStore, AStoreThatCannotBeWrittenIsRefusedAtTheStart) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
    TempDir dir;
    const std::string path = MakeSoundStore(dir, "player.db");
    const std::string before = ReadBytes(path);
    // Two ways to be unwritable: first the file itself, then its folder while the file is writable
    // again. The folder matters because SQLite creates its own files beside the database.
    for (const std::string& locked : {path, dir.path()}) {
        fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        auto store = OpenSqliteStore(path);
        EXPECT_FALSE(store) << locked;
        EXPECT_NE(store.Describe().find("so the progress would not be kept"), std::string::npos)
            << store.Describe();
        // Restored within the loop so that the second round tests the folder alone and the folder
        // can be emptied afterwards.
        fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
    }
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(SqliteStore, SavesThatFailAgainAndAgainWarnOnce) {
    // A disk that fills up, is freed and fills up again: one warning, every value saved in the end.
    TempDir dir;
    const std::string path = dir.File("player.db");
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    RawDb other(path);
    LogCapture log;
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));
        store->SetInt("Coins", round);
        store->CommitFrame();
        ASSERT_TRUE(other.Exec("COMMIT"));
        // Nothing new is set here: the value left over from the failed commit is saved now that
        // the lock is gone.
        store->CommitFrame();
    }
    // Three rounds give three failures, one logged as the full warning and two as "failed again",
    // and three recoveries. Each round stores a new number, so there is always something to save.
    EXPECT_EQ(log.Count("could not save the player state"), 1u);
    EXPECT_EQ(log.Count("saving the player state failed again"), 2u);
    EXPECT_EQ(log.Count("saved again"), 3u);
    EXPECT_EQ(other.Text("SELECT value FROM player_state WHERE key = 'Coins'"), "3");
}

// Runs `body` in a child process, in a mount namespace of its own with a 2 MB tmpfs
// at `dir` (gone with the child). Returns the child's exit status; 77 when no tmpfs
// can be mounted here (not root, or no namespaces).
int InSmallTmpfs(const std::string& dir, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The order matters. The child first gets its own mount table, then "/" is made private
        // all the way down so that no mount spreads back to the parent, and only then is the tmpfs
        // mounted.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=2m") != 0)
            _exit(77);
        // _exit skips the exit handlers and the destructors of objects copied from the parent,
        // such as its TempDir. Objects local to the body are already destroyed when it returns, so
        // its stores are closed by then.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives 129 or more, so a crash is never taken for success or for
    // the 77 that means skip.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Writes blocks until one fails and leaves the file in place to hold the space. The flush after
// each block brings the error out at once instead of leaving it in the stream's buffer. Use it
// only on the small tmpfs, since it would fill a real disk just the same.
void FillDisk(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
}

// In the child: a failed expectation names itself and ends the child with its line.
#define CHILD_EXPECT(cond)                                                       \
    do {                                                                         \
        if (!(cond)) {                                                           \
            std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #cond); \
            return __LINE__ % 200 + 1;                                           \
        }                                                                        \
    } while (0)

TEST(SqliteStore, TheGameStartsOnAFullDiskAndSavesOnceThereIsRoom) {
    TempDir dir;
    const std::string disk = dir.path();
    // All of this runs in the child, where a failed GoogleTest expectation would be recorded in
    // the child's memory and lost. CHILD_EXPECT returns a nonzero status instead, which the parent
    // checks.
    const int status = InSmallTmpfs(disk, [&disk]() -> int {
        const std::string path = disk + "/data/player.db", filler = disk + "/filler";
        {
            auto store = OpenSqliteStore(path);
            CHILD_EXPECT(store);
            (*store)->SetInt("Coins", 7);
            (*store)->SetString("PlayerName", "سارا");
        }
        // Comes after the block above has closed the store, so both values are already on the
        // disk.
        FillDisk(filler);
        LogCapture log;
        {
            auto store = OpenSqliteStore(path);  // the progress is read all the same
            CHILD_EXPECT(store);
            PlayerStore& s = **store;
            CHILD_EXPECT(s.GetInt("Coins") == 7 && s.GetString("PlayerName") == "سارا");
            // Checked before any frame is committed: opening alone must already notice that saving
            // is not possible.
            CHILD_EXPECT(!s.SavingProblem().empty());
            for (int frame = 0; frame < 5; ++frame) {
                // Coins runs through 8, 9, 10, 11 and 12. No frame is saved while the disk is
                // full, yet the last value, 12, must be there after the reopening below.
                s.SetInt("Coins", 8 + frame);
                s.CommitFrame();
            }
            CHILD_EXPECT(log.Count("could not save the player state") == 1);
            fs::remove(filler);
            s.CommitFrame();
            CHILD_EXPECT(s.SavingProblem().empty() && log.Count("saved again") == 1);
        }
        {
            auto again = OpenSqliteStore(path);
            CHILD_EXPECT(again && (*again)->GetInt("Coins") == 12 && (*again)->GetString("PlayerName") == "سارا");
        }

        // No store yet on a full disk: none is made (no empty file to refuse later)
        // until there is room; then everything played so far is in it.
        FillDisk(filler);
        const std::string fresh = disk + "/fresh/player.db";
        {
            auto first = OpenSqliteStore(fresh);
            // The store opens although there is no file behind it, and the game can play on with
            // its values in memory.
            CHILD_EXPECT(first && !(*first)->SavingProblem().empty());
            (*first)->SetInt("FinalLevel", 3);
            (*first)->CommitFrame();
            // A failed attempt must clean up after itself: an empty file left at the path would be
            // refused at the next start, as the AnEmptyFile case shows.
            CHILD_EXPECT(!fs::exists(fresh) && !fs::exists(fresh + ".new"));
            fs::remove(filler);
            // The existing store above had to recover on its very next commit. A store that still
            // has to be created may take more frames, so up to 61 are allowed, stopping as soon as
            // the problem is gone.
            for (int frame = 0; frame < 61 && !(*first)->SavingProblem().empty(); ++frame) (*first)->CommitFrame();
            CHILD_EXPECT((*first)->SavingProblem().empty());
        }
        auto reopened = OpenSqliteStore(fresh);
        CHILD_EXPECT(reopened && (*reopened)->GetInt("FinalLevel") == 3);
        return 0;
    });
    // Must come before the check for 0, or a machine that cannot mount a tmpfs would report a
    // failure instead of a skip.
    if (status == 77) GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
    EXPECT_EQ(status, 0) << "see the line named above";
}

TEST(SqliteStore, AFirstStartCutShortLeavesNothingThatKeepsTheGameFromStarting) {
    // Killed while the new store was being made: what it left beside the store.
    TempDir dir;
    const std::string path = dir.File("player.db");
    WriteBytes(path + ".new", "");
    WriteBytes(path + ".new-wal", "half");
    // OpenOrFail also expects no problems, so the leftovers must not even be reported.
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    store->SetInt("Coins", 5);
    // Closes the store first, which saves Coins and releases the hold. The assignment below opens
    // the new store before it drops the old one, so without this reset the opening would be
    // refused as a second copy.
    store.reset();
    EXPECT_FALSE(fs::exists(path + ".new"));
    EXPECT_FALSE(fs::exists(path + ".new-wal"));
    store = OpenOrFail(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Coins"), 5);
}

TEST(SqliteStore, StoredValuesOfAnotherKindAreSkippedButKept) {
    TempDir dir;
    const std::string path = dir.File("player.db");
    {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        store->SetInt("Coins", 10);
    }
    {
        RawDb raw(path);
        // Huge is beyond the largest 32-bit integer, 2147483647, Real has a fraction and Blob is
        // raw bytes, so none of them is an integer or text the store can hold.
        ASSERT_TRUE(raw.Exec("INSERT INTO player_state VALUES ('Huge', 5000000000), "
                             "('Real', 1.5), ('Blob', x'00ff')"));
    }
    // Created before the store opens so that lines logged while loading are counted.
    LogCapture log;
    {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("Coins"), 10);
        EXPECT_FALSE(store->HasKey("Huge"));
        EXPECT_FALSE(store->HasKey("Real"));
        EXPECT_EQ(log.Count("is ignored"), 3u);
        EXPECT_TRUE(log.Contains("\"Huge\""));
        // Gives the store something to save, so the checks below also show that a save leaves the
        // ignored rows alone.
        store->SetInt("Coins", 11);
    }
    RawDb raw(path);
    EXPECT_EQ(raw.Text("SELECT value FROM player_state WHERE key = 'Huge'"), "5000000000");
    // Coins and the three ignored rows.
    EXPECT_EQ(raw.Text("SELECT count(*) FROM player_state"), "4");
}

// ---- A crash loses at most the frame in progress ---------------------------------

constexpr int kFrameParts = 20;

// The child plays frames as fast as it can and reports each committed one; it is
// killed at an arbitrary moment, possibly in the middle of a commit.
[[noreturn]] void PlayFramesUntilKilled(const std::string& path, int reportFd) {
    auto opened = OpenSqliteStore(path);
    if (!opened) _exit(2);
    auto& store = *opened;
    for (int32_t frame = 1; frame < 50'000'000; ++frame) {
        // Every value of a frame is derived from its number, so a file that mixed two frames would
        // give itself away.
        store->SetInt("frame", frame);
        store->SetString("note", "frame " + std::to_string(frame));
        for (int part = 0; part < kFrameParts; ++part)
            store->SetInt("part" + std::to_string(part), frame);
        // Makes frames contain deletes as well as writes: the key exists after an even frame and
        // is gone after an odd one.
        if (frame % 2 == 0)
            store->SetInt("even", frame);
        else
            store->DeleteKey("even");
        store->CommitFrame();
        // Sent only after CommitFrame has returned, so the parent may count every number it reads
        // as committed.
        if (write(reportFd, &frame, sizeof frame) != sizeof frame) _exit(0);
    }
    _exit(0);
}

TEST(SqliteStore, AKilledProcessKeepsEveryCommittedFrameAndASoundFile) {
    TempDir dir;
    const std::string path = dir.File("player.db");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        PlayFramesUntilKilled(path, fds[1]);
    }
    // The parent must give up its own write end. Otherwise the pipe would never reach its end
    // after the child dies, and the draining loop below would block forever.
    close(fds[1]);

    // Read a few hundred reports, within a few seconds at most.
    int32_t last = 0;
    int reports = 0;
    // One deadline for the whole loop, not for each report. The steady clock is not moved by
    // changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (reports < 400) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // Waits no longer than the time left, since a plain read would block for good if the child
        // hung.
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        int32_t frame;
        if (read(fds[0], &frame, sizeof frame) != sizeof frame) break;
        last = frame;
        ++reports;
    }
    // A second reader meanwhile sees a sound file. Its work also takes a while of
    // its own, so the kill below falls at any point of the child's frame.
    {
        RawDb reader(path);
        EXPECT_EQ(reader.Text("PRAGMA integrity_check"), "ok");
    }
    // SIGKILL cannot be caught, so no destructor or last save runs in the child. What it had
    // already handed to the system survives, so this tests the death of a process and not a power
    // cut.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Reports still in the pipe were committed too.
    int32_t frame;
    while (read(fds[0], &frame, sizeof frame) == sizeof frame) last = frame;
    close(fds[0]);
    // Keeps the test from passing when hardly anything was committed before the kill.
    ASSERT_GT(reports, 50) << "the child reported too few frames";
    // The child must have been killed while playing, not have ended by itself.
    EXPECT_TRUE(WIFSIGNALED(status));

    {
        RawDb raw(path);
        EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
        const int stored =
            std::atoi(raw.Text("SELECT value FROM player_state WHERE key = 'frame'").c_str());
        // Every reported frame is kept; the one being reported may be kept as well.
        EXPECT_GE(stored, last);
        // The child cannot start another frame before its report is written, and all reports have
        // been drained. If the last one was 400, the file holds 400, or 401 when the kill fell
        // between commit and report.
        EXPECT_LE(stored, last + 1);
        // A frame is kept whole: every value written in it belongs to the same frame.
        EXPECT_EQ(raw.Text("SELECT value FROM player_state WHERE key = 'note'"),
                  "frame " + std::to_string(stored));
        EXPECT_EQ(raw.Text("SELECT count(*) FROM player_state WHERE key LIKE 'part%' AND "
                           "value = " + std::to_string(stored)),
                  std::to_string(kFrameParts));
        EXPECT_EQ(raw.Text("SELECT count(*) FROM player_state WHERE key = 'even'"),
                  stored % 2 == 0 ? "1" : "0");
    }
    // The store itself must open the file too, so a killed game may not leave a hold behind that
    // blocks the next start.
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    EXPECT_GE(store->GetInt("frame"), last);
}

// ---- Damaged or foreign files are reported and left alone -------------------------

std::string MakeSoundStore(const TempDir& dir, const std::string& name) {
    const std::string path = dir.File(name);
    auto store = OpenOrFail(path);
    // At least 120,000 bytes of text, enough to fill many pages, so the cases that overwrite or
    // cut the file hit real content. The store closes when the function returns, and callers get a
    // file that nobody holds.
    for (int i = 0; i < 3000; ++i)
        store->SetString("key" + std::to_string(i), std::string(40, static_cast<char>('a' + i % 26)));
    return path;
}

struct DamageCase {
    const char* name;
    // Makes the file at the path; returns its path.
    std::function<std::string(const TempDir&)> make;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedFile : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, IsReportedWithItsPathAndLeftUnchanged) {
    TempDir dir;
    const std::string path = GetParam().make(dir);
    const std::string before = ReadBytes(path);

    for (int attempt = 0; attempt < 2; ++attempt) {  // a second try finds it just the same
        auto store = OpenSqliteStore(path);
        EXPECT_FALSE(store);
        const std::string error = store.Describe();
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        // The 2 stands for the ": " after the path, so some reason must follow it.
        EXPECT_GT(error.size(), path.size() + 2) << "no reason given";
    }
    // Needed beside the comparison below, because ReadBytes gives "" for a missing file just as it
    // does for the empty file and the folder.
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(ReadBytes(path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFile,
    testing::Values(
        DamageCase{"RandomBytes",
                   [](const TempDir& d) {
                       const auto p = d.File("player.db");
                       WriteBytes(p, RandomBytes(8192, 7));
                       return p;
                   }},
        DamageCase{"TextFile",
                   [](const TempDir& d) {
                       const auto p = d.File("player.db");
                       WriteBytes(p, "FinalLevel=12\nCoins=300\n");
                       return p;
                   }},
        DamageCase{"GarbagePages",
                   [](const TempDir& d) {
                       const auto p = MakeSoundStore(d, "player.db");
                       std::string bytes = ReadBytes(p);
                       const std::string junk = RandomBytes(4096 * 3, 11);
                       // Overwrites bytes 8192 to 20479 and keeps the size. The header at the
                       // start stays valid, so the damage only shows when more of the file is
                       // read.
                       bytes.replace(4096 * 2, junk.size(), junk);
                       WriteBytes(p, bytes);
                       return p;
                   }},
        DamageCase{"Truncated",
                   [](const TempDir& d) {
                       const auto p = MakeSoundStore(d, "player.db");
                       // The header survives, but half of the content it describes is gone.
                       fs::resize_file(p, fs::file_size(p) / 2);
                       return p;
                   }},
        DamageCase{"TruncatedInsideTheHeader",
                   [](const TempDir& d) {
                       const auto p = MakeSoundStore(d, "player.db");
                       // An SQLite header is 100 bytes long, so this cuts it in the middle.
                       fs::resize_file(p, 60);
                       return p;
                   }},
        DamageCase{"ADatabaseOfSomethingElse",
                   [](const TempDir& d) {
                       const auto p = d.File("scores.db");
                       sqlite3* db = nullptr;
                       sqlite3_open(p.c_str(), &db);
                       // A perfectly sound database, but without a player_state table: it has to
                       // be refused for its content, not for damage.
                       sqlite3_exec(db, "CREATE TABLE scores (name TEXT, points INTEGER);"
                                        "INSERT INTO scores VALUES ('Sara', 1200);",
                                    nullptr, nullptr, nullptr);
                       sqlite3_close(db);
                       return p;
                   }},
        DamageCase{"AnEmptyFile",  // used to be taken for a fresh store and overwritten
                   [](const TempDir& d) {
                       const auto p = d.File("player.db");
                       // SQLite takes a file of zero bytes for a new, empty database, so the store
                       // has to notice this case itself.
                       WriteBytes(p, "");
                       return p;
                   }},
        DamageCase{"AFolder",
                   [](const TempDir& d) {
                       const auto p = d.File("player.db");
                       fs::create_directory(p);
                       return p;
                   }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tav
