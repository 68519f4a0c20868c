// The player's journey through the real program: its own X server (Xvfb), the
// program started on a fresh data directory, real pointer presses from xdotool,
// pictures of the window taken from the X server, and the store read at each
// step. Skipped where Xvfb, xdotool or ImageMagick's import are missing.
//
// Set TAVORIN_JOURNEY_SHOTS=DIR to keep the pictures.
#ifdef TAVORIN_HAVE_SDL
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/store.h"

extern char** environ;

using namespace tav;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 540, kHeight = 960;  // the window: half the reference layout

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

// A program started with posix_spawn (no shell), ended by its pid.
class Process {
public:
    Process(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int stdoutFd = -1) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> env;
        // The extra variables replace the ones of the same name (the first one counts).
        auto overridden = [&](const char* e) {
            for (const auto& x : extraEnv)
                if (const auto eq = x.find('='); std::string_view(e).substr(0, eq + 1) == x.substr(0, eq + 1)) return true;
            return false;
        };
        for (char** e = environ; *e; ++e)
            if (!overridden(*e)) env.emplace_back(*e);
        for (const auto& e : extraEnv) env.push_back(e);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 3);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { Stop(); }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            pid_ = -1;
            return false;
        }
        return true;
    }
    // Waits for the end; the exit code, or nothing when it did not end in time.
    std::optional<int> Wait(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (running()) {
            if (std::chrono::steady_clock::now() > until) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return exitCode_;
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        if (!Wait(5)) {
            kill(pid_, SIGKILL);
            Wait(5);
        }
    }

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

struct Rgb {
    int r, g, b;
};

class Journey {
public:
    fs::path dir;
    std::string display;
    std::unique_ptr<Process> xserver, game;
    std::string window;  // the X window id of the game
    int shot = 0;

    Journey() {
        dir = fs::temp_directory_path() / ("tavorin-journey-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    ~Journey() {
        game.reset();
        xserver.reset();
        if (const char* keep = std::getenv("TAVORIN_JOURNEY_SHOTS")) {
            fs::create_directories(keep);
            for (const auto& f : fs::directory_iterator(dir))
                if (f.path().extension() == ".png") fs::copy_file(f.path(), fs::path(keep) / f.path().filename(),
                                                                  fs::copy_options::overwrite_existing);
        }
        fs::remove_all(dir);
    }

    // An X server of its own: it names its display on a pipe when ready.
    bool StartX() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        xserver = std::make_unique<Process>(
            std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1100x24", "-nolisten", "tcp"},
            std::vector<std::string>{}, fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        fcntl(fds[0], F_SETFL, 0);
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display = ":" + number;
        return true;
    }

    bool StartGame() {
        game = std::make_unique<Process>(
            std::vector<std::string>{TAVORIN_BINARY, "--data-dir", (dir / "data").string(), "play", "--autoplay", "4"},
            // Leaks of the X and D-Bus libraries are not the game's.
            std::vector<std::string>{"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                                     "ASAN_OPTIONS=detect_leaks=0"});
        for (int i = 0; i < 200 && window.empty(); ++i) {
            window = Run("DISPLAY=" + display + " xdotool search --name '^Tavorin$' 2>/dev/null | head -1");
            if (window.empty()) Pause(0.1);
        }
        return !window.empty();
    }

    // A press and release at a point of the reference layout (1080 x 1920, origin at
    // the centre, y up), as the mouse does it.
    void Tap(float x, float y) {
        const int px = static_cast<int>((x + 540) * kWidth / 1080), py = static_cast<int>((960 - y) * kHeight / 1920);
        Run("DISPLAY=" + display + " xdotool mousemove --window " + window + " " + std::to_string(px) + " " +
            std::to_string(py) + " mousedown 1 sleep 0.08 mouseup 1");
    }
    void Key(const char* key) { Run("DISPLAY=" + display + " xdotool key --window " + window + " " + key); }

    // The window's picture, kept as NN-name.png.
    sdl::RgbaImage Picture(const std::string& name) {
        const fs::path file = dir / (std::to_string(100 + ++shot).substr(1) + "-" + name + ".png");
        Run("DISPLAY=" + display + " import -window " + window + " " + file.string() + " 2>/dev/null");
        auto img = sdl::LoadPng(file.string());
        return img ? *img : sdl::RgbaImage{};
    }

    // One value of the store as its text, read afresh beside the running game (which
    // holds the store, so the game's own opening refuses it); empty when absent, and
    // nothing when the file cannot be read.
    std::optional<std::string> StoredValue(const char* key) {
        sqlite3* db = nullptr;
        const std::string path = (dir / "data" / "player.db").string();
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return std::nullopt;
        }
        std::optional<std::string> out;
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM player_state WHERE key = ?", -1, &select, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(select, 1, key, -1, SQLITE_TRANSIENT);
            const int step = sqlite3_step(select);
            if (step == SQLITE_ROW) {
                const auto* text = sqlite3_column_text(select, 0);
                out = text ? reinterpret_cast<const char*>(text) : "";
            } else if (step == SQLITE_DONE) {
                out = "";
            }
        }
        sqlite3_finalize(select);
        sqlite3_close(db);
        return out;
    }

    // One value of the store, read afresh.
    int Stored(const char* key, int absent) {
        const auto value = StoredValue(key);
        return !value ? -999 : value->empty() ? absent : std::atoi(value->c_str());
    }
    // Waits until a value of the store is `expected`, looking every tenth of a second:
    // a frame of a loaded machine may come late.
    bool WaitForStored(const char* key, int absent, int expected, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (Stored(key, absent) != expected) {
            if (std::chrono::steady_clock::now() > until) return false;
            Pause(0.1);
        }
        return true;
    }
    std::string StoredText(const char* key) {
        return StoredValue(key).value_or("");
    }

    // Waits until the picture passes the test, taking one every half second.
    bool WaitForPicture(const std::string& name, const std::function<bool(const sdl::RgbaImage&)>& test,
                        double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (test(Picture(name))) return true;
            --shot;  // only the last try is kept under this name
            Pause(0.5);
        }
        ++shot;
        return false;
    }
};

// The colour at a point of the reference layout.
Rgb At(const sdl::RgbaImage& img, float x, float y) {
    const auto p = img.at(static_cast<int>((x + 540) * img.width / 1080), static_cast<int>((960 - y) * img.height / 1920));
    return {p.r, p.g, p.b};
}
bool Near(Rgb a, Rgb b, int tolerance = 40) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
bool Reddish(Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; }
bool Greenish(Rgb c) { return c.g > 120 && c.g > c.r + 50 && c.g > c.b + 50; }
bool Bluish(Rgb c) { return c.b > 100 && c.b > c.r + 40; }

// The main page: the lapis top bar, the profile's red disc, the green play button.
bool MainPageShown(const sdl::RgbaImage& img) {
    return Bluish(At(img, 0, 930)) && Reddish(At(img, 475, 690)) && Greenish(At(img, 0, -760));
}
// The start window: its green play button under the booster row.
bool StartWindowShown(const sdl::RgbaImage& img) { return Greenish(At(img, 120, -370)) && !Greenish(At(img, 0, -760)); }
// A window of the message family: its red title ribbon over the dimmed page.
bool MessageFamilyWindowShown(const sdl::RgbaImage& img) { return Reddish(At(img, 0, 290)); }
// The level's win window: its green confirm button.
bool WinWindowShown(const sdl::RgbaImage& img) { return Greenish(At(img, 150, -445)) && Greenish(At(img, -150, -445)); }

}  // namespace

TEST(Journey, FromAFreshStartThroughALevelWonALevelLeftAndNoLivesLeft) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!Have(tool)) GTEST_SKIP() << tool << " is missing";
    Journey j;
    {
        // One booster to choose in the start window, as the store tool would set it.
        auto opened = OpenSqliteStore((j.dir / "data" / "player.db").string());
        ASSERT_TRUE(opened) << opened.Describe();
        (*opened)->SetInt("PreGameBooster1", 1);
        (*opened)->Save();
    }
    ASSERT_TRUE(j.StartX()) << "Xvfb did not start";
    ASSERT_TRUE(j.StartGame()) << "the game's window did not appear";

    // 1. The start-up scene leads to the main page; the launch is recorded.
    ASSERT_TRUE(j.WaitForPicture("main-page", MainPageShown, 20)) << "no main page";
    EXPECT_EQ(j.Stored("NumberOfEnteries", 0), 1);
    EXPECT_FALSE(j.StoredText("ID").empty());
    EXPECT_EQ(j.Stored("FinalLevel", 1), 1);

    // 2. Music off and on in the settings window.
    j.Tap(-440, -860);
    ASSERT_TRUE(j.WaitForPicture("settings-window", MessageFamilyWindowShown, 5));
    Pause(1);  // the window's opening clip ends before its buttons are pressed
    j.Tap(160, 80);
    EXPECT_TRUE(j.WaitForStored("Music", 1, 0, 5));
    const sdl::RgbaImage off = j.Picture("music-off");
    EXPECT_FALSE(Near(At(off, 100, 80), {31, 181, 176}, 50)) << "the music switch still shows on";
    j.Tap(160, 80);
    EXPECT_TRUE(j.WaitForStored("Music", 0, 1, 5));
    j.Tap(380, 330);  // the window's close button
    ASSERT_TRUE(j.WaitForPicture("settings-closed", MainPageShown, 5));

    // 3. The start window with a booster chosen; the level, won by the automatic player;
    // its confirm button brings the main page back.
    j.Tap(60, -720);
    ASSERT_TRUE(j.WaitForPicture("start-window", StartWindowShown, 5)) << "no start window";
    Pause(1);
    j.Tap(200, -190);  // the first booster
    EXPECT_TRUE(j.WaitForStored("UsePreGameBooster1", 0, 1, 5));
    j.Picture("booster-chosen");
    j.Tap(0, -370);
    ASSERT_TRUE(j.WaitForPicture("level", [](const sdl::RgbaImage& img) { return !MainPageShown(img); }, 10));
    ASSERT_TRUE(j.WaitForPicture("level-won", WinWindowShown, 240)) << "the level was not won";
    Pause(3);  // the counters count up
    j.Tap(0, -445);
    ASSERT_TRUE(j.WaitForPicture("back-on-main-page", MainPageShown, 15));
    EXPECT_EQ(j.Stored("FinalLevel", 1), 2);
    EXPECT_GT(j.Stored("Coins", 0), 0);
    EXPECT_GT(j.Stored("Stars", 0), 0);
    EXPECT_EQ(j.Stored("currentLives", 5), 5);

    // 4. A level left through the exit window costs a life.
    auto leaveALevel = [&](const std::string& name) {
        j.Tap(60, -720);
        if (!j.WaitForPicture(name + "-start-window", StartWindowShown, 5)) return false;
        Pause(1);
        j.Tap(0, -370);
        if (!j.WaitForPicture(name + "-level", [](const sdl::RgbaImage& img) { return !MainPageShown(img); }, 10))
            return false;
        Pause(3);
        j.Tap(-440, -870);  // the level's settings button opens its exit window
        Pause(1);
        j.Picture(name + "-exit-window");
        j.Tap(0, -370);  // leave
        return j.WaitForPicture(name + "-main-page", MainPageShown, 15);
    };
    ASSERT_TRUE(leaveALevel("left-once"));
    EXPECT_TRUE(j.WaitForStored("currentLives", 5, 4, 5));
    // The count-down to the next life runs: its period started.
    EXPECT_FALSE(j.StoredText("FirstNeedTimeForLive").empty());
    EXPECT_EQ(j.Stored("FinalLevel", 1), 2);

    // 5. With no lives left the play button opens the refill window.
    for (int lives = 3; lives >= 0; --lives) {
        ASSERT_TRUE(leaveALevel("left-to-" + std::to_string(lives)));
        EXPECT_TRUE(j.WaitForStored("currentLives", 5, lives, 5));
    }
    j.Tap(60, -720);
    ASSERT_TRUE(j.WaitForPicture("refill-window", MessageFamilyWindowShown, 5));
    EXPECT_EQ(j.Stored("currentLives", 5), 0);
    Pause(1);

    // 6. The back key, twice, and the exit window's quit button end the game.
    j.Tap(380, 330);  // close the refill window
    Pause(1);
    j.Key("Escape");
    ASSERT_TRUE(j.WaitForPicture("exit-window", MessageFamilyWindowShown, 5));
    Pause(1);
    j.Tap(-190, -300);
    EXPECT_EQ(j.game->Wait(10), std::optional<int>(0)) << "the game did not quit";
}

#endif  // TAVORIN_HAVE_SDL
