#pragma once
// A player's journey through the real program, for tests: an X server of its own
// (Xvfb), the game started on a fresh data directory, real pointer presses from
// xdotool, pictures of the window taken from the X server (ImageMagick's import),
// and the store read beside the running game.
//
// Set TAVORIN_JOURNEY_SHOTS=DIR to keep the pictures.
#ifdef TAVORIN_HAVE_SDL
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_backend.h"

extern char** environ;

namespace tav::journey {

namespace fs = std::filesystem;

constexpr int kWidth = 540, kHeight = 960;  // the window: half the reference layout

inline bool Have(const char* program) {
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

inline std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

inline void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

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
    // A press held for `seconds` at a point of the reference layout, without moving.
    void Hold(float x, float y, double seconds) {
        const int px = static_cast<int>((x + 540) * kWidth / 1080), py = static_cast<int>((960 - y) * kHeight / 1920);
        Run("DISPLAY=" + display + " xdotool mousemove --window " + window + " " + std::to_string(px) + " " +
            std::to_string(py) + " mousedown 1 sleep " + std::to_string(seconds) + " mouseup 1");
    }
    // Sets a value of the store of the data directory (before the game is started).
    bool SetStored(const std::string& key, int value) {
        return std::system((std::string("ASAN_OPTIONS=detect_leaks=0 ") + TAVORIN_BINARY + " --data-dir " + (dir / "data").string() + " store set " +
                            key + " " + std::to_string(value) + " > /dev/null 2>&1")
                               .c_str()) == 0;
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
inline Rgb At(const sdl::RgbaImage& img, float x, float y) {
    const auto p = img.at(static_cast<int>((x + 540) * img.width / 1080), static_cast<int>((960 - y) * img.height / 1920));
    return {p.r, p.g, p.b};
}
inline bool Near(Rgb a, Rgb b, int tolerance = 40) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
inline bool Reddish(Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; }
inline bool Greenish(Rgb c) { return c.g > 120 && c.g > c.r + 50 && c.g > c.b + 50; }
inline bool Bluish(Rgb c) { return c.b > 100 && c.b > c.r + 40; }

// The main page: the lapis top bar, the profile's red disc, the green play button.
inline bool MainPageShown(const sdl::RgbaImage& img) {
    return Bluish(At(img, 0, 930)) && Reddish(At(img, 475, 690)) && Greenish(At(img, 0, -760));
}
// The start window: its green play button under the booster row.
inline bool StartWindowShown(const sdl::RgbaImage& img) { return Greenish(At(img, 120, -370)) && !Greenish(At(img, 0, -760)); }
// A window of the message family: its red title ribbon over the dimmed page.
inline bool MessageFamilyWindowShown(const sdl::RgbaImage& img) { return Reddish(At(img, 0, 290)); }

}  // namespace tav::journey

#endif  // TAVORIN_HAVE_SDL
