// `tavorin store`: the player store read and written by hand, typed as the game
// uses each key.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/store.h"
#include "progress/lives_manager.h"
#include "progress/store_editing.h"

using namespace tav;

// Drives the store-editing functions directly on an in-memory store, then the built binary as a
// child process on a temporary data directory. The direct tests pin which keys are known, what
// kind of value each takes and when force is needed. The process tests pass shell commands through
// StoreTool::Run and compare exit codes and printed text. Commands within one test share one
// player.db, so each expectation depends on the commands before it. The last step of the long tool
// test opens that file with OpenSqliteStore to read the values back.
TEST(StoreEditing, KnowsTheGamesKeysAndTheirKinds) {
    struct Case {
        const char* key;
        std::optional<StoreKeyKind> kind;
    };
    // Names match exactly and numbered keys have bounds: booster count 5 is known but 6 is not,
    // level 14 is but 014 is not, and "coins" differs from "Coins". A bare "EndTime" is unknown
    // although "LuckySpinEndTime" is known.
    const Case cases[] = {
        {"Coins", StoreKeyKind::Int},
        {"FinalLevel", StoreKeyKind::Int},
        {"PlayerName", StoreKeyKind::Text},
        {"FirstNeedTimeForLive", StoreKeyKind::Text},
        {"InGameBoosterCount5", StoreKeyKind::Int},
        {"InGameBoosterCount6", std::nullopt},
        {"PreGameBooster0", std::nullopt},
        {"UsePreGameBooster3", StoreKeyKind::Int},
        {"EventForMainBasedOnLevel14", StoreKeyKind::Int},
        {"EventForMainBasedOnLevel014", std::nullopt},
        {"Sofa-StateNumber", StoreKeyKind::Int},
        {"Sofa-IsBought", StoreKeyKind::Int},
        {"LuckySpinEndTime", StoreKeyKind::Text},
        {"CutsceneInProgress", StoreKeyKind::Int},
        {"EndTime", std::nullopt},
        {"coins", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto known = KnownKey(c.key);
        EXPECT_EQ(known.has_value(), c.kind.has_value()) << c.key;
        // Both sides must hold a kind before either is dereferenced; a mismatch in presence has
        // already been reported by the check above.
        if (known && c.kind) {
            EXPECT_EQ(known->kind, *c.kind) << c.key;
        }
    }
    // The absent value differs by key, so it cannot be taken as 0 for all of them.
    EXPECT_EQ(KnownKey("FinalLevel")->absent, 1);
    EXPECT_EQ(KnownKey("currentLives")->absent, 5);
    EXPECT_EQ(KnownKey("CutsceneInProgress")->absent, -1);
}

TEST(StoreEditing, ValuesAreTypedByTheKey) {
    auto store = MakeMemoryStore();
    struct Case {
        const char* key;
        const char* value;
        bool force;
        bool ok;
    };
    // The rows run in order on one store, so later checks see the last accepted value. 3000000000
    // is refused because it exceeds 2147483647, the top of a 32-bit int, while "12" under
    // PlayerName is accepted and stays text.
    const Case cases[] = {
        {"Coins", "1200", false, true},   {"Coins", "-5", false, true},      {"Coins", "12.5", false, false},
        {"Coins", "lots", false, false},  {"Coins", "3000000000", false, false}, {"Coins", "", false, false},
        {"PlayerName", "سارا", false, true}, {"PlayerName", "12", false, true}, {"Cheat", "1", false, false},
        {"Cheat", "1", true, true},       {"CheatText", "on", true, true},
    };
    for (const Case& c : cases) {
        const StoreEditResult r = SetStoreValue(*store, c.key, c.value, c.force);
        EXPECT_EQ(r.ok, c.ok) << c.key << " " << c.value << ": " << r.message;
    }
    // Four refused Coins values followed -5, so reading -5 here shows that a refusal leaves the
    // stored value alone.
    EXPECT_EQ(store->GetInt("Coins", 0), -5);
    EXPECT_FALSE(store->HoldsText("Coins"));
    EXPECT_EQ(store->GetString("PlayerName"), "12");
    EXPECT_TRUE(store->HoldsText("PlayerName"));
    EXPECT_EQ(store->GetInt("Cheat", 0), 1);
    EXPECT_EQ(store->GetString("CheatText"), "on");
    // Removing an unknown key needs force just as writing it does.
    EXPECT_FALSE(UnsetStoreValue(*store, "Cheat", false).ok);
    EXPECT_TRUE(UnsetStoreValue(*store, "Cheat", true).ok);
    EXPECT_FALSE(store->HasKey("Cheat"));
}

TEST(StoreEditing, TheLivesPeriodStartTakesALocalTime) {
    auto store = MakeMemoryStore();
    ASSERT_TRUE(SetStoreValue(*store, "FirstNeedTimeForLive", "2026-12-24T10:30:15", false).ok);
    // The moment is the local clock reading counted as seconds from 1970 with no zone offset:
    // 1798070400 for the start of 24 December 2026 plus 37815 for 10:30:15.
    EXPECT_EQ(TicksTextToLocalMoment(store->GetString("FirstNeedTimeForLive")), 1'798'108'215);
    EXPECT_EQ(DescribeStoredValue(*store, "FirstNeedTimeForLive"),
              "\"" + LocalMomentToTicksText(1'798'108'215) + "\" (2026-12-24T10:30:15)");
    EXPECT_FALSE(SetStoreValue(*store, "FirstNeedTimeForLive", "soon", false).ok);
    EXPECT_TRUE(SetStoreValue(*store, "FirstNeedTimeForLive", "", false).ok);  // lives full
}

namespace {
struct StoreTool {
    std::string dir;
    StoreTool() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tavorin-store-tool-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~StoreTool() { std::filesystem::remove_all(dir); }
    int Run(const std::string& args, std::string* out = nullptr) const {
        // The shell parses args, so a value with a space needs its own quotes. Each run truncates
        // out.txt, and stderr joins it so that messages can be searched too.
        const std::string cmd =
            std::string(TAVORIN_BINARY) + " --data-dir " + dir + " store " + args + " > " + dir + "/out.txt 2>&1";
        // std::system returns a wait status, from which WEXITSTATUS takes the exit code.
        const int code = WEXITSTATUS(std::system(cmd.c_str()));
        if (out) {
            std::ifstream f(dir + "/out.txt");
            *out = std::string(std::istreambuf_iterator<char>(f), {});
        }
        return code;
    }
};
}  // namespace

TEST(StoreTool, SetGetListUnsetOnTheDataDirectorysStore) {
    StoreTool tool;
    std::string out;
    EXPECT_EQ(tool.Run("list", &out), 0);
    EXPECT_EQ(out, "");
    // Exit code 1 means a missing or refused value, while 2 further down means a malformed
    // command.
    EXPECT_EQ(tool.Run("get Coins", &out), 1);
    EXPECT_NE(out.find("not stored"), std::string::npos) << out;

    EXPECT_EQ(tool.Run("set Coins 900"), 0);
    EXPECT_EQ(tool.Run("set currentLives 0"), 0);
    EXPECT_EQ(tool.Run("set PlayerName 'Sara K'"), 0);
    EXPECT_EQ(tool.Run("get Coins", &out), 0);
    EXPECT_EQ(out, "900\n");
    EXPECT_EQ(tool.Run("list", &out), 0);
    // The order is by key bytes, not by time of writing: capitals sort before "currentLives". Text
    // is quoted and numbers are not.
    EXPECT_EQ(out, "Coins = 900\nPlayerName = \"Sara K\"\ncurrentLives = 0\n");

    EXPECT_EQ(tool.Run("set Coins many", &out), 1);
    EXPECT_NE(out.find("whole number"), std::string::npos) << out;
    EXPECT_EQ(tool.Run("set Cheat 1", &out), 1);
    EXPECT_NE(out.find("--force"), std::string::npos) << out;
    EXPECT_EQ(tool.Run("set Coins", &out), 2);
    EXPECT_EQ(tool.Run("fly"), 2);

    EXPECT_EQ(tool.Run("unset Coins"), 0);
    EXPECT_EQ(tool.Run("get currentLives", &out), 0);
    EXPECT_EQ(out, "0\n");
    EXPECT_EQ(tool.Run("get Coins", &out), 1);
    EXPECT_NE(out.find("the game reads 0"), std::string::npos) << out;

    // What the tool wrote is what the game opens.
    auto store = OpenSqliteStore(tool.dir + "/player.db");
    ASSERT_TRUE(store) << store.Describe();
    // The fallback is 5, so a result of 0 proves the key was really stored.
    EXPECT_EQ((*store)->GetInt("currentLives", 5), 0);
    EXPECT_FALSE((*store)->HasKey("Coins"));
}

TEST(StoreTool, NowRefusesWhatIsNotAMomentAndThePeriodStartReadsAsOne) {
    StoreTool tool;
    const std::string base = std::string(TAVORIN_BINARY) + " --data-dir " + tool.dir;
    // --now goes before the word store, where Run has no room for it, so the command is built by
    // hand. Month 13 and hour 25 must both be refused with code 2.
    EXPECT_EQ(WEXITSTATUS(std::system((base + " --now 2026-13-01 store list > /dev/null 2>&1").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((base + " --now 2026-12-24T25:00 store list > /dev/null 2>&1").c_str())), 2);
    // A period start written at a set moment lists as that moment.
    ASSERT_EQ(tool.Run("set FirstNeedTimeForLive 2026-12-24T10:00"), 0);
    std::string out;
    EXPECT_EQ(tool.Run("list", &out), 0);
    EXPECT_NE(out.find("(2026-12-24T10:00:00)"), std::string::npos) << out;
}
