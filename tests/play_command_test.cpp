// `tavorin play` as a new player starts it: on a machine without a display it says
// so in one line and ends, instead of running a game nobody can see.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifdef TAVORIN_HAVE_SDL

namespace fs = std::filesystem;

TEST(PlayCommand, WithoutADisplayItSaysSoInOneLineAndEnds) {
    const fs::path dir = fs::temp_directory_path() / ("tavorin_play_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string out = (dir / "out.txt").string();
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(TAVORIN_BINARY) +
                            " --data-dir " + (dir / "data").string() + " play --seconds 2 > " + out + " 2>&1";
    const int status = std::system(cmd.c_str());
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    const std::string said = text.str();
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(said.find("no display"), std::string::npos) << said;
    EXPECT_NE(said.find("--offscreen"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

#endif
