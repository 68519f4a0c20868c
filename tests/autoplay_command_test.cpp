// `tavorin autoplay` end to end: the merged log, the same log for a seed
// whatever the number of workers, failed workers reported, bad input refused.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/autoplay_worker.h"

namespace {

// Three small levels nobody can win in two moves.
const char* kTable =
    "4,30,False,1,100,0,0,6,6,0,0,0,0,5,0,1,2,3,4\n"
    "5,30,False,1,100,0,0,6,6,0,0,0,0,5,0,1,2,3,4\n"
    "6,30,False,3,100,0,0,7,6,0,0,0,0,5,0,1,2,3,4\n";

struct Files {
    std::string dir;
    Files() {
        char tmpl[] = "/tmp/tavorin-autoplay-cmd-XXXXXX";
        dir = mkdtemp(tmpl);
        Write("levels.csv", kTable);
    }
    ~Files() { std::filesystem::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Runs the tool on the small table; its output goes to out.txt.
    int Autoplay(const std::string& args) const {
        const std::string cmd = std::string(TAVORIN_BINARY) + " --data-dir " + dir + " autoplay --table " + dir +
                                "/levels.csv --custom-moves 2 " + args + " > " + dir + "/out.txt 2>&1";
        return WEXITSTATUS(std::system(cmd.c_str()));
    }
    // The same with a temporary folder of its own, so that what the tool leaves there is seen.
    int AutoplayWithTemp(const std::string& args) const {
        std::filesystem::create_directories(dir + "/tmp");
        const std::string cmd = "TMPDIR=" + dir + "/tmp " + std::string(TAVORIN_BINARY) + " --data-dir " + dir +
                                " autoplay --table " + dir + "/levels.csv --custom-moves 2 " + args + " > " + dir +
                                "/out.txt 2>&1";
        return std::system(cmd.c_str());
    }
    // The tool on a table of its own, with nothing added to the arguments.
    int AutoplayAs(const std::string& args) const {
        const std::string cmd = std::string(TAVORIN_BINARY) + " --data-dir " + dir + " autoplay " + args + " > " +
                                dir + "/out.txt 2>&1";
        return WEXITSTATUS(std::system(cmd.c_str()));
    }
    std::string LastLine() const {
        std::string out = Read("out.txt");
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out.substr(out.rfind('\n') + 1);
    }
};

// "autoplay: P plays, W won, G s game time in S s wall time (X× real time)",
// with G to one decimal, S to two and X whole.
bool IsSummary(const std::string& line, int plays, int won) {
    int p = 0, w = 0;
    double g = 0, s = 0, x = 0;
    if (std::sscanf(line.c_str(), "autoplay: %d plays, %d won, %lf s game time in %lf s wall time (%lf", &p, &w, &g,
                    &s, &x) != 5)
        return false;
    char again[160];
    std::snprintf(again, sizeof again, "autoplay: %d plays, %d won, %.1f s game time in %.2f s wall time (%.0f\u00d7 real time)",
                  p, w, g, s, x);
    return p == plays && w == won && line == again;
}

// Processes still running (not ended, not waiting to be reaped) whose command line names `part`.
int RunningWith(const std::string& part) {
    int found = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream f(e.path() / "cmdline", std::ios::binary);
        const std::string cmdline(std::istreambuf_iterator<char>(f), {});
        if (cmdline.find(part) != std::string::npos) ++found;
    }
    return found;
}

// Waits for the system to finish ending processes that were told to end.
bool NoneRunningWith(const std::string& part) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (RunningWith(part) > 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

size_t Fields(const std::string& line) { return static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1; }

}  // namespace

// Small levels the automatic player wins in a few moves, by a number of moves
// that depends on the seed.
const char* kWinnable =
    "1,12,False,0,6,0,0,5,5,0,0,0,0,3,0,1,2\n"
    "2,12,False,1,6,0,0,5,5,0,0,0,0,3,0,1,2\n"
    "3,12,False,2,6,0,0,5,6,0,0,0,0,3,0,1,2\n";

// The seed decides the plays, the number of workers does not: two job counts give
// one log, and another seed another log.
TEST(AutoplayCommand, ASeedGivesOneLogWhateverTheWorkersAndAnotherSeedAnother) {
    Files f;
    f.Write("winnable.csv", kWinnable);
    std::map<std::string, std::string> logs;
    for (const char* run : {"11 --jobs 1", "11 --jobs 3", "12 --jobs 2"}) {
        const std::string out = f.dir + "/log-" + std::to_string(logs.size()) + ".csv";
        ASSERT_EQ(f.AutoplayAs("--table " + f.dir + "/winnable.csv --levels 1-3 --repeats 3 --seed " + run +
                               " --out " + out),
                  0)
            << f.Read("out.txt");
        logs[run] = f.Read(out.substr(f.dir.size() + 1));
    }
    EXPECT_EQ(logs["11 --jobs 1"], logs["11 --jobs 3"]);
    EXPECT_NE(logs["11 --jobs 1"], logs["12 --jobs 2"]);
    EXPECT_NE(logs["11 --jobs 1"].find("True"), std::string::npos) << logs["11 --jobs 1"];
}

// Two runs at once on one log: each appends under the log's lock, neither loses
// the other's plays.
TEST(AutoplayCommand, TwoRunsOnOneLogKeepEachOthersPlays) {
    Files f;
    const std::string run = std::string(TAVORIN_BINARY) + " --data-dir " + f.dir + " autoplay --table " + f.dir +
                            "/levels.csv --custom-moves 2 --levels 4-6 --jobs 1 --out " + f.dir + "/both.csv";
    const std::string cmd = "(" + run + " --seed 1 & " + run + " --seed 2 & wait) > " + f.dir + "/out.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(f.Read("both.csv"), "4,2,False,2,False\n5,2,False,2,False\n6,2,False,2,False\n") << f.Read("out.txt");
}

TEST(AutoplayCommand, SameSeedSameLogWhateverTheWorkers) {
    Files f;
    ASSERT_EQ(f.Autoplay("--levels 4-6 --repeats 2 --seed 11 --jobs 1 --out " + f.dir + "/one.csv"), 0)
        << f.Read("out.txt");
    const std::string one = f.Read("one.csv");
    EXPECT_TRUE(IsSummary(f.LastLine(), 6, 0)) << f.LastLine();
    EXPECT_NE(f.Read("out.txt").find("    5      2      0     0.0 %         2.0"), std::string::npos)
        << f.Read("out.txt");

    ASSERT_EQ(f.Autoplay("--levels 4-6 --repeats 2 --seed 11 --jobs 3 --out " + f.dir + "/three.csv"), 0)
        << f.Read("out.txt");
    EXPECT_EQ(f.Read("three.csv"), one);
    std::istringstream lines(one);
    int level = 4;
    for (std::string line; std::getline(lines, line); ++level) {
        EXPECT_EQ(line.substr(0, 2), std::to_string(level) + ",");
        EXPECT_EQ(Fields(line), 5u) << line;
    }
    EXPECT_EQ(level, 7);
}

TEST(AutoplayCommand, AppendsToTheLogLikeTheGame) {
    Files f;
    f.Write("AutoplayResult.csv", "5,9,True\n12,3,False\n");
    ASSERT_EQ(f.Autoplay("--levels 4-5 --seed 2 --jobs 2"), 0) << f.Read("out.txt");
    EXPECT_EQ(f.Read("AutoplayResult.csv"), "5,9,True,2,False\n12,3,False\n4,2,False\n");
}

TEST(AutoplayCommand, CrashedAndHungWorkersAreReportedAndTheRestWritten) {
    Files f;
    const int status =
        f.Autoplay("--levels 4-6 --repeats 2 --seed 11 --jobs 2 --fail-play 5:2 --hang-play 6:1 --limit 2");
    EXPECT_EQ(status, 1);
    const std::string out = f.Read("out.txt");
    EXPECT_NE(out.find("level 5, play 2 (seed " + std::to_string(PlaySeed(11, 5, 1)) + "): its worker crashed"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("level 6, play 1 (seed " + std::to_string(PlaySeed(11, 6, 0)) + "): hung"),
              std::string::npos)
        << out;
    EXPECT_EQ(f.Read("AutoplayResult.csv"), "4,2,False,2,False\n5,2,False\n6,2,False\n");
    EXPECT_NE(f.LastLine().find("autoplay: 4 plays, 0 won"), std::string::npos) << f.LastLine();
}

TEST(AutoplayCommand, RefusesWhatItCannotPlay) {
    Files f;
    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"--levels 6-4", 2, "1 <= A <= B"},
        {"--levels 4-5 --repeats 0", 2, "must be above 0"},
        {"--levels 9-12", 1, "no level of 9-12 can be played"},
        {"--levels six", 2, "--levels wants a range"},
        // Numbers that used to overflow, wrap, exhaust memory or start a worker per play.
        {"--levels 4-5 --repeats 2147483647", 2, "--repeats: at most 10000 plays of each level"},
        {"--levels 1-2000000000 --repeats 2", 2, "at most 1000000 plays in one run"},
        {"--levels 4-5 --jobs 100000", 2, "cores; give --jobs-above-cores"},
        {"--levels 4-5 --jobs 100000 --jobs-above-cores", 2, "--jobs: at most 256 workers"},
        {"--levels 4-5 --seed -1", 2, "a seed is a whole number from 0 to 18446744073709551615"},
        {"--levels 4-5 --seed 18446744073709551616", 2, "a seed is a whole number"},
        {"--levels 4-5 --time-scale 1e30", 2, "--time-scale: from 1 to 10"},
        {"--levels 4-5 --time-scale 1e-30", 2, "--time-scale: from 1 to 10"},
        {"--levels 4-5 --time-scale nan", 2, "--time-scale: from 1 to 10"},
        {"--levels 4-5 --limit inf", 2, "--limit and --game-limit must be above 0"},
        {"--levels 2147483647-2147483647", 1, "1 level of 2147483647-2147483647 is not in"},
        // Found before the first play, not after the last.
        {"--levels 4-5 --out /dev/null", 1, "/dev/null: is a character device, not a file that can be written"},
        {"--levels 4-5 --out /tmp", 1, "/tmp: is a directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.Autoplay(c.args), c.status) << c.args;
        EXPECT_NE(f.Read("out.txt").find(c.says), std::string::npos) << c.args << "\n" << f.Read("out.txt");
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    // Levels missing from the table are summed up in one line; the others are played.
    ASSERT_EQ(f.Autoplay("--levels 5-99999 --seed 1 --jobs 1"), 0) << f.Read("out.txt");
    EXPECT_NE(f.Read("out.txt").find("99993 levels of 5-99999 are not in " + f.dir + "/levels.csv and skipped: "
                                     "7-99999\n"),
              std::string::npos)
        << f.Read("out.txt");
    const std::string said = f.Read("out.txt");
    size_t skipped = 0;
    for (size_t at = said.find("skipped"); at != std::string::npos; at = said.find("skipped", at + 1)) ++skipped;
    EXPECT_EQ(skipped, 1u) << said;
    // A move limit of 0 is refused rather than read as "the table's".
    EXPECT_EQ(f.AutoplayAs("--table " + f.dir + "/levels.csv --levels 4-5 --custom-moves 0"), 2);
    EXPECT_NE(f.Read("out.txt").find("--custom-moves: from 1 to 1000 moves"), std::string::npos) << f.Read("out.txt");
    EXPECT_EQ(f.Read("AutoplayResult.csv"), "5,2,False\n6,2,False\n");
    EXPECT_FALSE(std::filesystem::exists(f.dir + "/AutoplayResult.csv.tmp"));
}

// A run stopped by SIGINT or SIGTERM writes the plays it finished, says it was cut
// short, removes its folder and exits with the signal's status; one whose tool is
// killed outright leaves no worker behind. The worker signals its tool at the
// third play, so the first two are finished.
TEST(AutoplayCommand, AnInterruptedRunKeepsWhatItFinishedAndLeavesNothingRunning) {
    struct Case {
        int signal;
        const char* name;
    };
    for (const Case& c : {Case{SIGINT, "SIGINT"}, Case{SIGTERM, "SIGTERM"}}) {
        Files f;
        const int status =
            f.AutoplayWithTemp("--levels 4-6 --seed 3 --jobs 1 --interrupt-play 6:1:" + std::to_string(c.signal));
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << c.name << "\n" << f.Read("out.txt");
        EXPECT_EQ(f.Read("AutoplayResult.csv"), "4,2,False\n5,2,False\n") << c.name;
        EXPECT_NE(f.Read("out.txt").find(std::string("cut short by ") + c.name + ": 2 of 3 plays finished"),
                  std::string::npos)
            << f.Read("out.txt");
        EXPECT_TRUE(std::filesystem::is_empty(f.dir + "/tmp")) << c.name;
        EXPECT_TRUE(NoneRunningWith(f.dir + "/tmp/")) << c.name;
    }
    Files f;
    const int status = f.AutoplayWithTemp("--levels 4-6 --seed 3 --jobs 2 --interrupt-play 5:1:" +
                                          std::to_string(SIGKILL));
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL)) << status;
    EXPECT_TRUE(NoneRunningWith(f.dir + "/tmp/"));  // the workers ended with their tool
}
