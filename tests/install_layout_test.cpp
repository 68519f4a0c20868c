// Where the program finds its assets: the source tree's from the build tree, and
// share/tavorin beside bin/ once installed, wherever the prefix is; when they are
// nowhere, one line says which folders were looked in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Prefix {
    fs::path dir;
    Prefix() {
        char tmpl[] = "/tmp/tavorin-install-XXXXXX";
        dir = mkdtemp(tmpl);
        fs::create_directories(dir / "bin");
        fs::copy_file(TAVORIN_BINARY, dir / "bin" / "tavorin");
    }
    ~Prefix() { fs::remove_all(dir); }
    // Runs the copied program with TAVORIN_ASSETS unset; returns its exit code.
    int Run(const std::string& args, std::string& output) const {
        const fs::path out = dir / "out.txt";
        const std::string cmd = "env -u TAVORIN_ASSETS '" + (dir / "bin" / "tavorin").string() + "' --data-dir '" +
                                (dir / "data").string() + "' " + args + " > '" + out.string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream f(out);
        output.assign(std::istreambuf_iterator<char>(f), {});
        return WEXITSTATUS(status);
    }
};

TEST(InstallLayout, AnInstalledProgramReadsTheAssetsBesideItsBinFolder) {
    Prefix prefix;
    fs::create_directories(prefix.dir / "share");
    fs::copy(TAVORIN_SOURCE_DIR "/assets", prefix.dir / "share" / "tavorin", fs::copy_options::recursive);
    std::string out;
    EXPECT_EQ(prefix.Run("validate-levels", out), 0) << out;
    EXPECT_NE(out.find((prefix.dir / "share" / "tavorin" / "levels.csv").string()), std::string::npos) << out;
}

TEST(InstallLayout, MissingAssetsNameTheFoldersLookedIn) {
    if (fs::exists("/usr/share/tavorin/levels.csv")) GTEST_SKIP() << "the game is installed on this machine";
    Prefix prefix;
    std::string out;
    EXPECT_EQ(prefix.Run("validate-levels", out), 1);
    EXPECT_NE(out.find("the game's files are missing"), std::string::npos) << out;
    EXPECT_NE(out.find((prefix.dir / "share" / "tavorin").string()), std::string::npos) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
}

}  // namespace
