// Reading the game server's answers and writing its requests.
#include <gtest/gtest.h>

#include "online/online_answers.h"
#include "platform/store.h"

using namespace tav;

// The answer is split at colons: one leading field, then five per row (id, name, one skipped,
// level, coins), then two unused fields and the player's rank. The nine-field example is therefore
// 1 + 5 + 3, one row.
TEST(RankingAnswer, RowsStartingRankAndCapacity) {
    struct Case {
        const char* name;
        const char* text;
        // The most rows to return; with 1, the second row of a two-row answer is dropped.
        size_t capacity;
        // Counted from zero, and never below it: rank 20 gives 11, so the first row shown is the
        // 12th, while rank 9 gives 0.
        int startRank;
        std::vector<RankingRow> rows;
    };
    const std::vector<Case> cases = {
        {"the nine-field example", "x:abc:Sara:ignored:12:900:a:b:3", 20, 0, {{"abc", "Sara", "12", "900"}}},
        {"ranked 20th: the list starts 8 places above", "x:p:n:i:5:50:a:b:20", 20, 11, {{"p", "n", "5", "50"}}},
        {"ranked 9th: the first rank shown is 1", "x:p:n:i:5:50:a:b:9", 20, 0, {{"p", "n", "5", "50"}}},
        {"empty fields are kept", "x:::i:::a:b:1", 20, 0, {{"", "", "", ""}}},
        {"two rows, capacity one", "x:p:n:i:1:2:q:m:i:3:4:a:b:1", 1, 0, {{"p", "n", "1", "2"}}},
        {"a partial row is no row", "x:p:n:i:1:2:q:m:a:b:1", 20, 0, {{"p", "n", "1", "2"}}},
        {"no rows", "OK:0:1:1", 20, 0, {}},
        {"only the rank", "4", 20, 0, {}},
        {"blanks around the rank", "x:p:n:i:1:2:a:b: 12\n", 20, 3, {{"p", "n", "1", "2"}}},
        {"a negative rank starts at the top", "x:p:n:i:1:2:a:b:-4", 20, 0, {{"p", "n", "1", "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = ParseRanking(c.text, c.capacity);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->startRank, c.startRank);
        // Fatal on purpose: the loop below indexes r->rows by the expected count and would read
        // past the end of a shorter result.
        ASSERT_EQ(r->rows.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(r->rows[i].id, c.rows[i].id);
            EXPECT_EQ(r->rows[i].name, c.rows[i].name);
            EXPECT_EQ(r->rows[i].level, c.rows[i].level);
            EXPECT_EQ(r->rows[i].coins, c.rows[i].coins);
        }
    }
}

// No value differs from a value without rows: "4" alone is a valid rank with an empty list, but
// here the rank itself cannot be read. 99999999999 is all digits yet too large for a 32-bit int.
TEST(RankingAnswer, ALastFieldThatIsNotAWholeNumberShowsNothing) {
    for (const char* text : {"x:p:n:i:1:2:a:b:three", "x:p:n:i:1:2:a:b:", "x:p:n:i:1:2:a:b:3.5", "", "<html>",
                             "x:p:n:i:1:2:a:b:99999999999", "x:p:n:i:1:2:a:b:3x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseRanking(text, 20).has_value());
    }
}

TEST(TopGamersAnswer, TriplesAndTheUnusedLastField) {
    // Seven fields make two gamers of name, level and coins; the final 2 belongs to neither.
    const auto g = ParseTopGamers("Sara:40:9000:Ali:38:100:2");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].name, "Sara");
    EXPECT_EQ(g[0].level, "40");
    EXPECT_EQ(g[0].coins, "9000");
    EXPECT_EQ(g[1].name, "Ali");
    EXPECT_EQ(g[1].coins, "100");
    EXPECT_TRUE(ParseTopGamers("").empty());
    EXPECT_TRUE(ParseTopGamers("only").empty());
    // The last field is set aside even when a triple is incomplete, so "x" is not taken as coins
    // and Sara keeps an empty coins field.
    const auto partial = ParseTopGamers("Sara:40:x");
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(partial[0].level, "40");
    EXPECT_EQ(partial[0].coins, "");
}

TEST(VersionCodeAnswer, NumbersInInvariantNotationOnly) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Blanks at either end are accepted, but other text after the number voids the whole answer.
    // Zero and negative numbers are values, distinct from nullopt.
    const std::vector<Case> cases = {
        {"12", 12}, {"1.5", 1.5}, {" 3\n", 3}, {"0", 0}, {"-2", -2}, {"1e2", 100},
        {"", std::nullopt}, {"1,5", std::nullopt}, {"abc", std::nullopt}, {"2 beta", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {"\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Two optionals are equal when both are empty or both hold the same number, so one check
        // serves both kinds of case.
        EXPECT_EQ(ParseVersionCode(c.text), c.value);
    }
}

TEST(ServerRequests, UploadAndRankingQueriesInTheirOrderWithOnlyTheNameEscaped) {
    auto store = MakeMemoryStore();
    store->SetString("ID", "0123abcd");
    // In the query each Persian letter becomes its two UTF-8 bytes in percent form, a space
    // becomes + and a real plus becomes %2B.
    store->SetString("PlayerName", "سارا & Ali=1+2 100%");
    store->SetInt("Coins", 900);
    store->SetInt("PaperMoney", 30);
    store->SetInt("Stars", -2);
    // FinalLevel and NumberOfEnteries are not stored yet, so both appear as 1; they are set
    // further down to show that stored values replace the defaults.
    EXPECT_EQ(PlayerUploadPath(*store, "0.1.0"),
              "UserInitializing.php?&id=0123abcd&name=%D8%B3%D8%A7%D8%B1%D8%A7+%26+Ali%3D1%2B2+100%25"
              "&coin=900&papermoney=30&star=-2&level=1&entery=1&version=0.1.0&market=Myket&game=Tavorin");
    EXPECT_EQ(RankingPath(*store), "Leaderboards.php?level=1&coin=900&id=0123abcd&game=Tavorin");
    store->SetInt("FinalLevel", 14);
    store->SetInt("NumberOfEnteries", 3);
    EXPECT_NE(PlayerUploadPath(*store, "0.1.0").find("&level=14&entery=3&"), std::string::npos);
}

TEST(ServerRequests, AnEditedIdCannotAddParameters) {
    auto store = MakeMemoryStore();
    store->SetString("ID", "me&level=999");
    // The & and = of the id come out as %26 and %3D, so 999 stays part of the id and level keeps
    // its default of 1. Coins were never stored and read as 0.
    EXPECT_EQ(RankingPath(*store), "Leaderboards.php?level=1&coin=0&id=me%26level%3D999&game=Tavorin");
}
