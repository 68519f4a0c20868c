// `tavorin balance` end to end: the table it writes and what it refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

struct BalanceFiles {
    std::string dir;
    BalanceFiles() {
        char tmpl[] = "/tmp/tavorin-balance-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~BalanceFiles() { std::filesystem::remove_all(dir); }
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

const char* kBalanceTable =
    "1,20,False,1,20,0,0,7,8,0,0,0,0,3,0,1,2\r\n"
    "2,25,False,1,20,0,0,7,8,2,1,0,0,6,0,3,4,Stone,0,2,4,0,1,2,3,0\r\n"
    "3,30,False,1,20,0,0,7,8,0,0,0\r\n";

}  // namespace

TEST(BalanceCommand, WritesOnlyTheMoveLimitsOfPlayedLevelsAndKeepsACopy) {
    BalanceFiles f;
    auto table = f.Write("levels.csv", kBalanceTable);
    auto results = f.Write("AutoplayResult.csv", "1,5,True,7,False\n2,9,True,8,True,10,True\n");
    ASSERT_EQ(f.Balance("--results " + results + " --levels " + table + " --write"), 0) << f.Read("out.txt");
    EXPECT_EQ(f.Read("levels.csv"),
              "1,19,False,1,20,0,0,7,8,0,0,0,0,3,0,1,2\r\n"
              "2,23,False,1,20,0,0,7,8,2,1,0,0,6,0,3,4,Stone,0,2,4,0,1,2,3,0\r\n"
              "3,30,False,1,20,0,0,7,8,0,0,0\r\n");
    EXPECT_EQ(f.Read("levels.csv.bak"), kBalanceTable);
    EXPECT_NE(f.Read("balance-chart.svg").find("<polyline"), std::string::npos);
#ifdef TAVORIN_HAVE_SDL
    EXPECT_EQ(f.Read("balance-chart.png").substr(1, 3), "PNG");
#endif
    EXPECT_NE(f.Read("out.txt").find("Hard"), std::string::npos);
}

// Level 2 above is far easier than its target (cds 0.18 against tds 0.63): the
// default sensitivity takes 2 of its 25 moves, a sensitivity of 1 takes 11.
TEST(BalanceCommand, SensitivityScalesTheProposedChange) {
    BalanceFiles f;
    auto results = f.Write("AutoplayResult.csv", "1,5,True,7,False\n2,9,True,8,True,10,True\n");
    for (auto [sensitivity, moves] : {std::pair{"", "23"}, std::pair{" --sensitivity 1", "14"}}) {
        auto table = f.Write("levels.csv", kBalanceTable);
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
    BalanceFiles f;
    auto table = f.Write("levels.csv", kBalanceTable);
    auto results = f.Write("AutoplayResult.csv", "1,20,False,20,False\n2,9,True,8,True,10,True\n");
    ASSERT_EQ(f.Balance("--results " + results + " --levels " + table + " --write"), 0) << f.Read("out.txt");
    EXPECT_EQ(f.Read("levels.csv").substr(0, 5), "1,22,");
    EXPECT_NE(f.Read("out.txt").find("never won, so proposed with more moves: 1\n"), std::string::npos)
        << f.Read("out.txt");
}

// Writing twice from one log gives the table of writing once, and the table first
// changed is never lost: each run that changes the table keeps a backup of its own.
TEST(BalanceCommand, WritingAgainFromTheSameLogChangesNothingAndNoBackupIsLost) {
    BalanceFiles f;
    auto table = f.Write("levels.csv", kBalanceTable);
    auto results = f.Write("AutoplayResult.csv", "1,20,False,20,False\n2,9,True,8,True,10,True\n");
    ASSERT_EQ(f.Balance("--results " + results + " --levels " + table + " --write"), 0) << f.Read("out.txt");
    const std::string once = f.Read("levels.csv");
    ASSERT_NE(once, kBalanceTable);
    ASSERT_EQ(f.Balance("--results " + results + " --levels " + table + " --write"), 0) << f.Read("out.txt");
    EXPECT_EQ(f.Read("levels.csv"), once);  // the never-won level 1 got its extra moves once, not twice
    EXPECT_NE(f.Read("out.txt").find("already holds the limits proposed from this result log"), std::string::npos)
        << f.Read("out.txt");
    EXPECT_EQ(f.Read("levels.csv.bak"), kBalanceTable);
    EXPECT_FALSE(std::filesystem::exists(f.dir + "/levels.csv.bak.2"));

    // New plays: the table changes again, and the first backup stays.
    results = f.Write("AutoplayResult.csv", "1,20,False,20,False,21,False\n2,9,True,8,True,10,True\n");
    ASSERT_EQ(f.Balance("--results " + results + " --levels " + table + " --write"), 0) << f.Read("out.txt");
    EXPECT_EQ(f.Read("levels.csv.bak"), kBalanceTable);
    EXPECT_EQ(f.Read("levels.csv.bak.2"), once);
}

// A byte-order mark and Windows line ends: the first level is read and written
// like the others, and every byte but the move limits stays.
TEST(BalanceCommand, AByteOrderMarkAndLineEndsAreKept) {
    BalanceFiles f;
    const std::string marked = "\xEF\xBB\xBF" + std::string(kBalanceTable);
    auto table = f.Write("levels.csv", marked);
    auto results = f.Write("AutoplayResult.csv", "\xEF\xBB\xBF" "1,5,True,7,False\n2,9,True,8,True,10,True\n");
    ASSERT_EQ(f.Balance("--results " + results + " --levels " + table + " --write"), 0) << f.Read("out.txt");
    EXPECT_EQ(f.Read("out.txt").find("skipped"), std::string::npos) << f.Read("out.txt");
    EXPECT_EQ(f.Read("levels.csv"),
              "\xEF\xBB\xBF"
              "1,19,False,1,20,0,0,7,8,0,0,0,0,3,0,1,2\r\n"
              "2,23,False,1,20,0,0,7,8,2,1,0,0,6,0,3,4,Stone,0,2,4,0,1,2,3,0\r\n"
              "3,30,False,1,20,0,0,7,8,0,0,0\r\n");
}

// Input no level can have, files that are not files, and numbers that are not
// numbers: a one-line error, a non-zero exit, and nothing written.
TEST(BalanceCommand, RefusesWhatNoLevelCanHaveAndWritesNothing) {
    BalanceFiles f;
    ASSERT_EQ(mkfifo((f.dir + "/fifo").c_str(), 0600), 0);
    struct Case {
        std::string log;  // the result log's text
        std::string args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"1,5,True\n", "--sensitivity nan", 2, "--sensitivity wants a number from 0 to 5"},
        {"1,5,True\n", "--sensitivity inf", 2, ""},
        {"1,100000000,True\n", "", 1, "line 1, field 2: no play uses below 0 or above 1000 moves"},
        {"1,-3,False\n", "", 1, "line 1, field 2"},
        {"1,5,True\n", "--levels /dev/zero", 1, "/dev/zero: is a character device"},
        {"1,5,True\n", "--levels " + f.dir + "/fifo", 1, "is a FIFO"},
        {"1,5,True\n", "--results " + f.dir + "/fifo", 1, "is a FIFO"},
    };
    for (const Case& c : cases) {
        auto table = f.Write("levels.csv", kBalanceTable);
        auto results = f.Write("AutoplayResult.csv", c.log);
        const bool ownResults = c.args.find("--results") != std::string::npos;
        const bool ownTable = c.args.find("--levels") != std::string::npos;
        EXPECT_EQ(f.Balance((ownResults ? "" : "--results " + results + " ") + (ownTable ? "" : "--levels " + table + " ") +
                            c.args + " --write"),
                  c.status)
            << c.args << "\n" << f.Read("out.txt");
        EXPECT_NE(f.Read("out.txt").find(c.says), std::string::npos) << c.args << "\n" << f.Read("out.txt");
        EXPECT_EQ(f.Read("levels.csv"), kBalanceTable) << c.args;
        EXPECT_FALSE(std::filesystem::exists(f.dir + "/levels.csv.bak")) << c.args;
    }
}

// The chart: a level not played leaves a gap in the observed line, a level never
// won is marked as such, and a level far off the scale neither stalls the chart
// nor blows it up.
TEST(BalanceCommand, TheChartLeavesGapsMarksNeverWonLevelsAndStaysBounded) {
    BalanceFiles f;
    auto table = f.Write("levels.csv",
                         "1,20,False,1,20,0,0,7,8,0,0,0,0,3,0,1,2\n"
                         "2,20,False,1,20,0,0,7,8,0,0,0,0,3,0,1,2\n"
                         "3,1,False,1,20,0,0,7,8,0,0,0,0,3,0,1,2\n"
                         "4,20,False,1,20,0,0,7,8,0,0,0,0,3,0,1,2\n");
    // Level 3 used 1000 moves of its 1: its awmr is 1000.
    auto results = f.Write("AutoplayResult.csv", "1,9,True,8,True\n3,1000,True,2,False\n4,20,False,20,False\n");
    ASSERT_EQ(f.Balance("--results " + results + " --levels " + table), 0) << f.Read("out.txt");
    const std::string svg = f.Read("balance-chart.svg");
    auto count = [&svg](const std::string& what) {
        size_t n = 0;
        for (size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<polyline"), 3u);  // tds, then cds for level 1 and for level 3 apart
    EXPECT_EQ(count("fill=\"#7b2d8b\""), 2u);  // level 4's mark and the legend's
    EXPECT_NE(svg.find("never won"), std::string::npos);
    EXPECT_LT(svg.size(), 20'000u);
}

TEST(BalanceCommand, MalformedLogWritesNothing) {
    BalanceFiles f;
    auto table = f.Write("levels.csv", kBalanceTable);
    auto results = f.Write("AutoplayResult.csv", "1,5,True\n2,x,False\n");
    EXPECT_EQ(f.Balance("--results " + results + " --levels " + table + " --write"), 1);
    EXPECT_NE(f.Read("out.txt").find("line 2"), std::string::npos) << f.Read("out.txt");
    EXPECT_EQ(f.Read("levels.csv"), kBalanceTable);
    EXPECT_FALSE(std::filesystem::exists(f.dir + "/levels.csv.bak"));
}
