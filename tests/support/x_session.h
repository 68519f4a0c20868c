#pragma once
// Playing the real program under an X server of its own (Xvfb) with real pointer
// events (xdotool), and reading its screen (xwd): the pieces the journey tests share.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace x_session {

namespace fs = std::filesystem;

inline bool OnPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process started without a shell; stopped with SIGTERM when the guard goes.
class Child {
public:
    Child(std::vector<std::string> argv, const std::map<std::string, std::string>& env, int stdoutFd = -1) {
        pid_ = fork();
        if (pid_ == 0) {
            for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
            if (stdoutFd >= 0) dup2(stdoutFd, 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// A screenshot of the whole X screen, read from xwd's 32-bit ZPixmap output.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, rows from the top
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

inline uint32_t Be32(const std::string& d, size_t at) {
    return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) | (uint32_t(uint8_t(d[at + 2])) << 8) |
           uint32_t(uint8_t(d[at + 3]));
}

inline bool TakeShot(const std::string& display, const fs::path& file, Shot& shot) {
    if (std::system(("xwd -root -silent -display " + display + " > " + file.string()).c_str()) != 0) return false;
    std::ifstream in(file, std::ios::binary);
    std::string d((std::istreambuf_iterator<char>(in)), {});
    if (d.size() < 100) return false;
    const uint32_t headerSize = Be32(d, 0), format = Be32(d, 8), w = Be32(d, 16), h = Be32(d, 20),
                   byteOrder = Be32(d, 28), bpp = Be32(d, 44), stride = Be32(d, 48), colors = Be32(d, 76);
    const uint32_t bytes = bpp / 8;  // 3 or 4; lines are `stride` bytes apart
    if (format != 2 || (bpp != 24 && bpp != 32) || stride < w * bytes) return false;
    const size_t pixels = headerSize + colors * 12;
    if (d.size() < pixels + size_t(stride) * h) return false;
    shot.width = int(w);
    shot.height = int(h);
    shot.rgb.resize(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const size_t at = pixels + size_t(y) * stride + x * bytes;
            uint32_t v = byteOrder == 0 ? (uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
                                           uint32_t(uint8_t(d[at + 2])) << 16)
                                        : (uint32_t(uint8_t(d[at + bytes - 3])) << 16 | uint32_t(uint8_t(d[at + bytes - 2])) << 8 |
                                           uint32_t(uint8_t(d[at + bytes - 1])));
            shot.rgb[size_t(y) * w + x] = v & 0xffffff;
        }
    return true;
}

// How many pixels of a box differ between two shots.
inline int Differing(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

// Whether a box around (x, y) is mostly strong colour (the wheel's segments), not
// the page's dark grey.
inline bool Colourful(const Shot& s, int x, int y) {
    int n = 0, all = 0;
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -20; dx <= 20; ++dx) {
            const uint32_t c = s.At(x + dx, y + dy);
            const int r = int(c >> 16), g = int((c >> 8) & 255), b = int(c & 255);
            n += std::max({r, g, b}) - std::min({r, g, b}) > 60;
            ++all;
        }
    return n * 2 > all;
}

// Whether a box around (x, y) is mostly the green of a confirm button.
inline bool Green(const Shot& s, int x, int y) {
    int n = 0, all = 0;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -30; dx <= 30; ++dx) {
            const uint32_t c = s.At(x + dx, y + dy);
            const int r = int(c >> 16), g = int((c >> 8) & 255), b = int(c & 255);
            n += g > 140 && r < 130 && b < 130;
            ++all;
        }
    return n * 2 > all;
}

class Journey {
public:
    Journey(std::string display, int wx, int wy, int ww, int wh)
        : display_(std::move(display)), wx_(wx), wy_(wy), ww_(ww), wh_(wh) {}
    // Reference pixels (1080 x 1920, origin at the centre, y up) to the screen.
    std::pair<int, int> Screen(float rx, float ry) const {
        const float s = std::min(ww_ / 1080.f, wh_ / 1920.f);
        const float ox = (ww_ - 1080 * s) / 2, oy = (wh_ - 1920 * s) / 2;
        return {wx_ + int(ox + (540 + rx) * s), wy_ + int(oy + (960 - ry) * s)};
    }
    void Click(float rx, float ry) const {
        const auto [x, y] = Screen(rx, ry);
        std::system(("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
                     " mousedown 1 mouseup 1 >/dev/null 2>&1")
                        .c_str());
    }
    // A finger pressed at one point and slid to another in small steps, then lifted.
    void Drag(float rx0, float ry0, float rx1, float ry1) const {
        const auto [x0, y0] = Screen(rx0, ry0);
        const auto [x1, y1] = Screen(rx1, ry1);
        std::string command = "xdotool mousemove --sync " + std::to_string(x0) + " " + std::to_string(y0) +
                              " mousedown 1";
        for (int step = 1; step <= 6; ++step)
            command += " sleep 0.03 mousemove --sync " + std::to_string(x0 + (x1 - x0) * step / 6) + " " +
                       std::to_string(y0 + (y1 - y0) * step / 6);
        std::system((command + " sleep 0.05 mouseup 1 >/dev/null 2>&1").c_str());
    }
    // Screen pixels per reference pixel.
    float scale() const { return std::min(ww_ / 1080.f, wh_ / 1920.f); }

private:
    std::string display_;
    int wx_, wy_, ww_, wh_;
};

// Polls `ready` every 50 ms of real time for up to `seconds`.
inline bool Within(double seconds, const std::function<bool()>& ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ready();
}

// An X server of the test's own and the game on it, with its window found.
class Session {
public:
    // Starts Xvfb (`screen` as "WxHxD") and `tavorin --data-dir DATA play` on it.
    Session(const std::string& binary, const fs::path& dataDir, const std::string& screen = "600x1000x24") {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        xvfb_ = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipeFds[1]),
                                                                 "-screen", "0", screen, "-nolisten", "tcp"},
                                        std::map<std::string, std::string>{}, -1);
        close(pipeFds[1]);
        std::string number;
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeFds[0]);
        if (number.empty()) return;
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        game_ = std::make_unique<Child>(std::vector<std::string>{binary, "--data-dir", dataDir.string(), "play"},
                                        std::map<std::string, std::string>{{"DISPLAY", display_},
                                                                           {"SDL_AUDIODRIVER", "dummy"}});
        std::string geometry;
        if (!Within(20, [&] {
                geometry = Output("xdotool search --onlyvisible --name '^Tavorin$' getwindowgeometry --shell 2>/dev/null");
                return geometry.find("WIDTH=") != std::string::npos;
            }))
            return;
        std::istringstream lines(geometry);
        for (std::string line; std::getline(lines, line);)
            if (auto eq = line.find('='); eq != std::string::npos && line.substr(0, eq) != "WINDOW" &&
                                          line.substr(0, eq) != "SCREEN")
                window_[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
        journey_ = std::make_unique<Journey>(display_, window_["X"], window_["Y"], window_["WIDTH"], window_["HEIGHT"]);
    }
    ~Session() { Stop(); }
    // The X server and the game's window are up.
    bool ready() const { return journey_ != nullptr; }
    const std::string& display() const { return display_; }
    const Journey& journey() const { return *journey_; }
    int window(const char* field) const {
        auto it = window_.find(field);
        return it == window_.end() ? 0 : it->second;
    }
    void Stop() {
        if (game_) game_->Stop();
        if (xvfb_) xvfb_->Stop();
    }

private:
    std::unique_ptr<Child> xvfb_, game_;
    std::string display_;
    std::map<std::string, int> window_;
    std::unique_ptr<Journey> journey_;
};

}  // namespace x_session
