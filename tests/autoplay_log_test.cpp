// The automatic player logs each finished play into the data directory's result log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

#include "autoplay/autoplay_manager.h"
#include "platform/headless/headless.h"
#include "platform/services.h"

using namespace tav;

namespace {

// Points the data directory at a fresh temporary folder for one test, then puts the earlier
// setting back and deletes the folder. The test saves three results through one player and
// compares the whole file and the callback's calls with them.
struct DataDir {
    // Initialised before the constructor body runs, so it holds the old directory.
    std::string previous = DataDirectory();
    std::string path;
    DataDir() {
        char tmpl[] = "/tmp/tavorin-autoplay-XXXXXX";
        path = mkdtemp(tmpl);
        SetDataDirectory(path);
    }
    ~DataDir() {
        SetDataDirectory(previous);
        std::filesystem::remove_all(path);
    }
    std::string Read(const std::string& name) const {
        std::ifstream f(path + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

}  // namespace

TEST(AutoplayLog, SecondPlayOfALevelExtendsItsLine) {
    DataDir dir;
    HeadlessRuntime rt;
    auto& player = rt.CreateObject("Level").AddComponent<AutoplayManager>();
    std::vector<std::tuple<int, int, bool>> told;
    player.onResultSaved = [&](int level, int moves, bool won) { told.emplace_back(level, moves, won); };

    // Level 4 returns after level 5, so its second result must join the first line, not follow the
    // last.
    player.SaveAutoplayResult(4, 17, true);
    player.SaveAutoplayResult(5, 30, false);
    player.SaveAutoplayResult(4, 22, false);

    EXPECT_EQ(dir.Read("AutoplayResult.csv"), "4,17,True,22,False\n5,30,False\n");
    EXPECT_EQ(told, (std::vector<std::tuple<int, int, bool>>{{4, 17, true}, {5, 30, false}, {4, 22, false}}));
}
