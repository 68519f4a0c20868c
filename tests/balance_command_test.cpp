// `tavorin balance` end to end: the table it writes and what it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

struct Files {
    std::string dir;
    Files() {
        char tmpl[] = "/tmp/tavorin-balance-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~Files() { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
        return dir + "/" + name;
    }
    std::string Read(const std::string& name) const {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    int Balance(const std::string& args) const {
        std::string cmd = std::string(TAVORIN_BINARY) + " --data-dir " + dir + " balance " + args + " > " + dir +
                          "/out.txt 2>&1";
        return WEXITSTATUS(std::system(cmd.c_str()));
    }
};

const char* kTable =
    "1,20,False,1,20,0,0,7,8,0,0,0,0,3,0,1,2\r\n"
    "2,25,False,1,20,0,0,7,8,2,1,0,0,6,0,3,4,Stone,0,2,4,0,1,2,3,0\r\n"
    "3,30,False,1,20,0,0,7,8,0,0,0\r\n";

}  // namespace

TEST(BalanceCommand, WritesOnlyTheMoveLimitsOfPlayedLevelsAndKeepsACopy) {
    Files f;
    auto table = f.Write("levels.csv", kTable);
    auto results = f.Write("AutoplayResult.csv", "1,5,True,7,False\n2,9,True,8,True,10,True\n");
    ASSERT_EQ(f.Balance("--results " + results + " --levels " + table + " --write"), 0) << f.Read("out.txt");
    EXPECT_EQ(f.Read("levels.csv"),
              "1,19,False,1,20,0,0,7,8,0,0,0,0,3,0,1,2\r\n"
              "2,23,False,1,20,0,0,7,8,2,1,0,0,6,0,3,4,Stone,0,2,4,0,1,2,3,0\r\n"
              "3,30,False,1,20,0,0,7,8,0,0,0\r\n");
    EXPECT_EQ(f.Read("levels.csv.bak"), kTable);
    EXPECT_NE(f.Read("balance-chart.svg").find("<polyline"), std::string::npos);
#ifdef TAVORIN_HAVE_SDL
    EXPECT_EQ(f.Read("balance-chart.png").substr(1, 3), "PNG");
#endif
    EXPECT_NE(f.Read("out.txt").find("Hard"), std::string::npos);
}

// Level 2 above is far easier than its target (cds 0.18 against tds 0.63): the
// default sensitivity takes 2 of its 25 moves, a sensitivity of 1 takes 11.
TEST(BalanceCommand, SensitivityScalesTheProposedChange) {
    Files f;
    auto results = f.Write("AutoplayResult.csv", "1,5,True,7,False\n2,9,True,8,True,10,True\n");
    for (auto [sensitivity, moves] : {std::pair{"", "23"}, std::pair{" --sensitivity 1", "14"}}) {
        auto table = f.Write("levels.csv", kTable);
        ASSERT_EQ(f.Balance("--results " + results + " --levels " + table + " --write" + sensitivity), 0)
            << f.Read("out.txt");
        EXPECT_EQ(f.Read("levels.csv").substr(f.Read("levels.csv").find("\n2,") + 1, 4), std::string("2,") + moves)
            << sensitivity;
    }
    EXPECT_NE(f.Balance("--results " + results + " --sensitivity -1"), 0);
}

// Level 1 was never won: by the numbers it looks easy (cds 0.4 against tds 0.46) and
// would lose moves; it gets more instead, at least one.
TEST(BalanceCommand, ALevelNeverWonGetsMoreMoves) {
    Files f;
    auto table = f.Write("levels.csv", kTable);
    auto results = f.Write("AutoplayResult.csv", "1,20,False,20,False\n2,9,True,8,True,10,True\n");
    ASSERT_EQ(f.Balance("--results " + results + " --levels " + table + " --write"), 0) << f.Read("out.txt");
    EXPECT_EQ(f.Read("levels.csv").substr(0, 5), "1,22,");
    EXPECT_NE(f.Read("out.txt").find("never won, so proposed with more moves: 1\n"), std::string::npos)
        << f.Read("out.txt");
}

TEST(BalanceCommand, MalformedLogWritesNothing) {
    Files f;
    auto table = f.Write("levels.csv", kTable);
    auto results = f.Write("AutoplayResult.csv", "1,5,True\n2,x,False\n");
    EXPECT_EQ(f.Balance("--results " + results + " --levels " + table + " --write"), 1);
    EXPECT_NE(f.Read("out.txt").find("line 2"), std::string::npos) << f.Read("out.txt");
    EXPECT_EQ(f.Read("levels.csv"), kTable);
    EXPECT_FALSE(std::filesystem::exists(f.dir + "/levels.csv.bak"));
}
