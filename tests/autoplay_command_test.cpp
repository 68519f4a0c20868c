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
    EXPECT_NE(out.find("level 5, play 2 (seed " + std::to_string(tav::PlaySeed(11, 5, 1)) + "): its worker crashed"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("level 6, play 1 (seed " + std::to_string(tav::PlaySeed(11, 6, 0)) + "): hung"),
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.Autoplay(c.args), c.status) << c.args;
        EXPECT_NE(f.Read("out.txt").find(c.says), std::string::npos) << c.args << "\n" << f.Read("out.txt");
    }
    // A level missing from the table is skipped; the others are played.
    ASSERT_EQ(f.Autoplay("--levels 5-7 --seed 1 --jobs 1"), 0) << f.Read("out.txt");
    EXPECT_NE(f.Read("out.txt").find("level 7 skipped: it is not in"), std::string::npos) << f.Read("out.txt");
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
