/*
 * Runs the real game on a private Xvfb display, drives it with xdotool and judges it by
 * screenshots and by its SQLite store. A Session is used in order: StartX sets the display,
 * StartGame needs that display and records the window's id and frame, and input and pictures rely
 * on both. Points are given in a 1080 x 1920 layout with the origin at the centre and y up; the
 * frame turns them into pixels of the whole screen, which is what a Shot holds. Pictures come from
 * xwd, are tested by sampling colours, and are also written as PNGs for people. Store values are
 * read beside the running game through a separate read-only connection.
 */
#include "x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/files.h"

extern char** environ;

namespace x_session {

// The name goes into the shell command unquoted, so it must be a plain word. A shell is needed
// because `command` is a shell builtin.
bool OnPath(const char* program) {
    return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

// Gives the first tool that is absent, or an empty string when all three are there. xwininfo is
// not checked: only StartGame's failure report uses it.
std::string MissingXTool() {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
        if (!OnPath(tool)) return tool;
    return "";
}

// Blocks until the command closes its output and ends, which is what makes clicks and drags
// finished when their methods return. The exit status is dropped, so a failed command shows only
// as missing text.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Within takes its seconds literally; this variant stretches them by kPatience.
bool Patiently(double seconds, const std::function<bool()>& ready) { return Within(seconds * kPatience, ready); }

bool Within(double seconds, const std::function<bool()>& ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last look after the deadline: it catches a condition that came true during the final
    // sleep, and it makes a wait of zero seconds still test once.
    return ready();
}

// --- Child ---

Child::Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& extraEnv, int fd3,
             bool quiet) {
    // The pointers borrow the strings of `args`, which outlive the spawn call; the list must end
    // in a null pointer.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        // An inherited variable that extraEnv also names is left out, so the child sees that name
        // once, with the new value. For "DISPLAY=:0" the part compared is "DISPLAY".
        if (!extraEnv.count(std::string(entry.substr(0, entry.find('='))))) env.emplace_back(entry);
    }
    for (const auto& [name, value] : extraEnv) env.push_back(name + "=" + value);
    std::vector<char*> envp;
    // Pointers are taken only once `env` is complete: a later push_back could move the strings and
    // leave them dangling.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child finds the given descriptor as number 3, the one StartX names in Xvfb's -displayfd
    // argument.
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // After a failed spawn pid_ is -1, which the other methods read as "no process".
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

// Also collects the ended child. After that pid_ is -1, so no later signal can hit another process
// that has been given the same number.
bool Child::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // 128 stands for any end that was not a normal exit, such as death by a signal.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        pid_ = -1;
        return false;
    }
    return true;
}

// Nothing is returned on a time-out, and the child is then still running. For a child already
// collected the kept exit code comes back at once.
std::optional<int> Child::Wait(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (Running()) {
        if (std::chrono::steady_clock::now() > until) return std::nullopt;
        Pause(0.05);
    }
    return exitCode_;
}

// Asks politely first and kills after five seconds; the second Wait is there to collect the killed
// child, which would otherwise stay a zombie.
void Child::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!Wait(5)) {
        kill(pid_, SIGKILL);
        Wait(5);
    }
}

// Only sends the signal. pid_ stays set until Running or Wait collects the child.
void Child::Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
}

// --- Pictures ---

float Frame::scale() const { return std::min(width / 1080.f, height / 1920.f); }

// The layout is scaled evenly and centred, with bars where the proportions differ. A 600 x 960
// window at (100, 50) has scale 0.5 and a 30 pixel bar at each side, so the layout's centre (0, 0)
// lands on (100 + 30 + 270, 50 + 480) = (400, 530).
std::pair<int, int> Frame::Screen(float rx, float ry) const {
    const float s = scale();
    const float ox = (width - 1080 * s) / 2, oy = (height - 1920 * s) / 2;
    return {x + int(ox + (540 + rx) * s), y + int(oy + (960 - ry) * s)};
}

Rgb At(const Shot& shot, float rx, float ry) {
    const auto [x, y] = shot.frame.Screen(rx, ry);
    // A window may reach past the screen; a point out there gives a default Rgb instead of a read
    // outside the picture.
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return {};
    return Split(shot.At(x, y));
}

// Counts over screen pixels, with x1 and y1 excluded. The box is not clamped here, so it must lie
// within both shots.
int Differing(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

// The box includes both edges: half sizes of 20 and 20 give 41 x 41 = 1681 pixels. Positions off
// the screen are clamped, so edge pixels count repeatedly and `all` keeps its full size. An empty
// shot gives the untouched count.
PixelCount CountIn(const Shot& s, int x, int y, int halfW, int halfH, const std::function<bool(Rgb)>& test) {
    PixelCount count;
    if (!s) return count;
    for (int dy = -halfH; dy <= halfH; ++dy)
        for (int dx = -halfW; dx <= halfW; ++dx, ++count.all)
            count.n += test(Split(s.At(std::clamp(x + dx, 0, s.width - 1), std::clamp(y + dy, 0, s.height - 1))));
    return count;
}

PixelCount CountAround(const Shot& s, float rx, float ry, float halfW, float halfH,
                       const std::function<bool(Rgb)>& test) {
    const auto [x, y] = s.frame.Screen(rx, ry);
    // Half sizes are scaled to the window and cut to whole pixels: 25 at scale 0.5 becomes 12, a
    // box 25 pixels wide.
    return CountIn(s, x, y, int(halfW * s.frame.scale()), int(halfH * s.frame.scale()), test);
}

int MeanLuma(const Shot& s, float rx, float ry, float halfW, float halfH) {
    long sum = 0;
    // The test accepts every pixel and serves only to visit them, so the sum and the count cover
    // the same box.
    const PixelCount all = CountAround(s, rx, ry, halfW, halfH, [&](Rgb c) {
        sum += Luma(c);
        return true;
    });
    // The lower bound of 1 avoids dividing by zero for an empty shot, whose mean is then 0.
    return int(sum / std::max(1, all.all));
}

// Counts bright pixels that are no bluer than they are red, and separately dark ones; mid tones
// fall into neither count.
BoxLook LookAtBox(const Shot& s, float rx, float ry, float halfW, float halfH) {
    return {CountAround(s, rx, ry, halfW, halfH,
                        [](Rgb c) { return c.r > 220 && c.g > 200 && c.b > 160 && c.r >= c.b; }),
            CountAround(s, rx, ry, halfW, halfH, [](Rgb c) { return Luma(c) < 110; })};
}

// Takes screen pixels, not layout points. The spread between the strongest and weakest channel
// separates colours from greys: (200, 150, 120) spreads 80 and counts, while a pure grey spreads
// 0.
bool Colourful(const Shot& s, int x, int y) {
    return CountIn(s, x, y, 20, 20, [](Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 60; })
        .most();
}

bool Green(const Shot& s, int x, int y) {
    return CountIn(s, x, y, 30, 8, [](Rgb c) { return c.g > 140 && c.r < 130 && c.b < 130; }).most();
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

bool MainPageShown(const Shot& shot) {
    return Bluish(At(shot, 0, 930)) && Reddish(At(shot, 475, 690)) && Greenish(At(shot, 0, -760));
}
// MainPageShown demands green at (0, -760) and this demands its absence, so one shot can never
// pass both.
bool StartWindowShown(const Shot& shot) { return Greenish(At(shot, 120, -370)) && !Greenish(At(shot, 0, -760)); }
// OutOfMovesShown requires this same red point, so a shot that passes it passes here too; test for
// the narrower one when the difference matters.
bool MessageFamilyWindowShown(const Shot& shot) { return Reddish(At(shot, 0, 290)); }
bool WinWindowShown(const Shot& shot) { return Greenish(At(shot, 150, -445)) && Greenish(At(shot, -150, -445)); }
bool OutOfMovesShown(const Shot& shot) {
    // The third point has its own, explicit red limits instead of going through Reddish.
    const Rgb exit = At(shot, 235, -380);
    return Reddish(At(shot, 0, 290)) && Greenish(At(shot, -60, -380)) && exit.r > 180 && exit.g < 120 && exit.b < 130;
}

namespace {

// Each char passes through uint8_t first, since a signed char of 0xff would otherwise widen to
// 0xffffffff and spoil the other bytes. The caller makes sure that four bytes are there.
uint32_t Be32(const std::string& d, size_t at) {
    return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
           (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
}

// xwd's dump of the screen, 24 or 32 bits a pixel in a ZPixmap.
bool ReadXwd(const fs::path& file, Shot& shot) {
    const auto read = tav::ReadInputFile(file.string());
    if (!read) return false;
    const std::string& d = *read;
    // The fixed part of an xwd header is 25 fields of four bytes; the highest one read here starts
    // at 76.
    if (d.size() < 100) return false;
    const uint32_t headerSize = Be32(d, 0), format = Be32(d, 8), w = Be32(d, 16), h = Be32(d, 20),
                   byteOrder = Be32(d, 28), bpp = Be32(d, 44), stride = Be32(d, 48), colors = Be32(d, 76);
    const uint32_t bytes = bpp / 8;  // 3 or 4; lines are `stride` bytes apart
    if (format != 2 || (bpp != 24 && bpp != 32) || stride < w * bytes) return false;
    // The header size includes the window name that follows the fixed fields; after it come 12
    // bytes for each colour table entry, then the pixels.
    const size_t pixels = headerSize + colors * 12;
    // Multiplying as size_t keeps a large stride and height from wrapping at 32 bits, so a
    // truncated dump is refused before `shot` is touched.
    if (d.size() < pixels + size_t(stride) * h) return false;
    shot.width = int(w);
    shot.height = int(h);
    shot.rgb.resize(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const uint8_t*>(d.data() + pixels + size_t(y) * stride);
        uint32_t* out = shot.rgb.data() + size_t(y) * w;
        // Packs each pixel as 0xRRGGBB. With byte order 0 blue comes first: 10 20 30 00 (hex)
        // becomes 0x302010. Otherwise the last three bytes are used, which skips the leading pad
        // byte of a 32-bit pixel.
        for (uint32_t x = 0; x < w; ++x, line += bytes)
            out[x] = byteOrder == 0 ? uint32_t(line[0]) | uint32_t(line[1]) << 8 | uint32_t(line[2]) << 16
                                    : uint32_t(line[bytes - 3]) << 16 | uint32_t(line[bytes - 2]) << 8 |
                                          uint32_t(line[bytes - 1]);
    }
    return true;
}

// Inverting on entry and on exit lets a result be passed in as the start of the next piece, as
// PutChunk does; the first piece starts from 0.
uint32_t Crc32(uint32_t crc, std::string_view bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = ~crc;
    for (const char b : bytes) c = table[(c ^ uint8_t(b)) & 255] ^ (c >> 8);
    return ~c;
}

// The zlib checksum. For the single byte "a" (97) both sums are 98, giving 0x00620062; empty input
// gives 1.
uint32_t Adler32(std::string_view bytes) {
    uint32_t a = 1, b = 0;
    // 5552 bytes is the most that can be summed before the sums may overflow.
    for (size_t at = 0; at < bytes.size(); at += 5552) {
        for (const char c : bytes.substr(at, 5552)) {
            a += uint8_t(c);
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

void PutBe32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 255);
}

// The length covers the data alone, while the checksum covers type and data. `type` must have four
// characters.
void PutChunk(std::string& out, const char* type, std::string_view data) {
    PutBe32(out, uint32_t(data.size()));
    out.append(type, 4);
    out += data;
    PutBe32(out, Crc32(Crc32(0, std::string_view(type, 4)), data));
}

// The game's window of a shot as an RGB PNG (stored, not compressed: a picture to
// look at, written in a moment).
void WritePng(const Shot& shot, const fs::path& file) {
    // The origin is clamped first, so the space left for width and height cannot be negative. A
    // window partly off the screen gives a smaller picture, one wholly outside none.
    const int x0 = std::clamp(shot.frame.x, 0, shot.width), y0 = std::clamp(shot.frame.y, 0, shot.height);
    const int w = std::clamp(shot.frame.width, 0, shot.width - x0), h = std::clamp(shot.frame.height, 0, shot.height - y0);
    if (w == 0 || h == 0) return;
    const size_t line = 1 + 3 * size_t(w);  // a filter byte (none), then the pixels
    // The zero fill already sets each line's filter byte; the loop below writes only the pixels
    // after it.
    std::string raw(size_t(h) * line, '\0');
    for (int y = 0; y < h; ++y) {
        char* out = raw.data() + size_t(y) * line + 1;
        const uint32_t* in = shot.rgb.data() + size_t(y0 + y) * shot.width + x0;
        for (int x = 0; x < w; ++x, out += 3) {
            out[0] = char(in[x] >> 16);
            out[1] = char((in[x] >> 8) & 255);
            out[2] = char(in[x] & 255);
        }
    }
    std::string z = "\x78\x01";
    z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
    // A stored block's length has 16 bits, hence pieces of at most 65535 bytes. A 540 x 960 window
    // gives 960 lines of 1621 bytes, 1556160 in all: 23 full blocks and a last one of 48855.
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z += char(at + n >= raw.size() ? 1 : 0);  // the last block
        z += char(n & 255);
        z += char(n >> 8);
        // The length is followed by its complement, both low byte first, unlike the big-endian
        // numbers elsewhere in a PNG.
        z += char(~n & 255);
        z += char((~n >> 8) & 255);
        z.append(raw, at, n);
    }
    PutBe32(z, Adler32(raw));
    std::string header;
    PutBe32(header, uint32_t(w));
    PutBe32(header, uint32_t(h));
    // The explicit length is needed: without it the string would end at the first zero byte.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
    std::string png = "\x89PNG\r\n\x1a\n";
    png.reserve(z.size() + 64);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", "");
    std::ofstream(file, std::ios::binary).write(png.data(), static_cast<std::streamsize>(png.size()));
}

// Two digits keep the files in order of number when sorted by name, up to 99.
std::string Number(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

}  // namespace

// --- Session ---

Session::Session(const std::string& name, SessionOptions options) : options_(std::move(options)) {
    // The process id keeps tests running side by side out of each other's directories; whatever an
    // earlier run left under the same name is removed.
    dir_ = fs::temp_directory_path() / ("tavorin-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
}

Session::~Session() {
    // The processes end first, so that nothing is still writing into the directory when it is
    // removed.
    Stop();
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (::testing::Test::HasFailure() || std::getenv("TAVORIN_KEEP_SHOTS"))
        std::printf("screenshots in %s\n", dir_.string().c_str());
    else
        fs::remove_all(dir_, ec);
}

bool Session::StartX() {
    // Xvfb names its display on a pipe when it is ready.
    int fds[2];
    if (pipe(fds) != 0) return false;
    xserver_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", options_.screen, "-nolisten", "tcp", "-noreset"},
        std::map<std::string, std::string>{}, fds[1], true);
    // The parent's own writing end must be closed before reading; otherwise the loop would wait
    // forever if Xvfb ended without naming a display.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
}

bool Session::StartGame() {
    if (display_.empty()) return false;
    std::vector<std::string> args{TAVORIN_BINARY, "--data-dir", dataDir().string(), "play"};
    args.insert(args.end(), options_.playArgs.begin(), options_.playArgs.end());
    // Leaks of the X and D-Bus libraries are not the game's.
    std::map<std::string, std::string> env{
        {"DISPLAY", display_}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    if (options_.softwareRenderer) env["SDL_RENDER_DRIVER"] = "software";
    // OpenGL on Xvfb is Mesa's software rasteriser, by default on a thread for each core:
    // a journey then takes more than a core of its own, beside the others.
    else env["LP_NUM_THREADS"] = "1";
    // Applied last, so the session's own variables win over the defaults above.
    for (const auto& [name, value] : gameEnv_) env[name] = value;
    game_ = std::make_unique<Child>(args, env);
    std::string geometry;
    if (!Within(30 * kPatience, [&] {
            geometry = Output("DISPLAY=" + display_ +
                              " xdotool search --onlyvisible --name '^Tavorin$' getwindowgeometry --shell 2>/dev/null");
            return geometry.find("WIDTH=") != std::string::npos;
        })) {
        // What the display had instead, for the failure's report.
        std::printf("no visible window named Tavorin on %s (the game %s); its windows:\n%s\n", display_.c_str(),
                    game_->Running() ? "runs" : "has ended",
                    Output("xwininfo -display " + display_ + " -root -children 2>&1").c_str());
        return false;
    }
    std::map<std::string, std::string> fields;
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        // The search may list several windows, each starting with its WINDOW line; stopping at the
        // second keeps the first one's values from being overwritten.
        if (key == "WINDOW" && fields.count("WINDOW")) break;  // the first window found
        fields[key] = line.substr(eq + 1);
    }
    // A missing field reads as empty and turns into 0, which the width check below refuses. The
    // frame is taken only here, so later clicks and crops count on the window staying where it is.
    frame_ = {std::atoi(fields["X"].c_str()), std::atoi(fields["Y"].c_str()), std::atoi(fields["WIDTH"].c_str()),
              std::atoi(fields["HEIGHT"].c_str())};
    window_ = fields["WINDOW"];
    return !window_.empty() && frame_.width > 0;
}

void Session::Stop() {
    // The game goes before the server, so it can shut down while its display still exists.
    if (game_) game_->Stop();
    if (xserver_) xserver_->Stop();
}

void Session::Click(float rx, float ry) const { Hold(rx, ry, 0.08); }

// xdotool's synced move waits until the pointer has moved: sent to the point where
// the pointer already is, it waits for its time-out, 15 s (a journey clicking one
// button twice lost 15 s a click). Such a move first goes to the pixel beside it.
std::string Session::MoveTo(int x, int y) const {
    const std::string at = Output("DISPLAY=" + display_ + " xdotool getmouselocation --shell 2>/dev/null");
    // If the query fails these stay at -1 and match no point on the screen, so the detour is left
    // out.
    int px = -1, py = -1;
    std::istringstream lines(at);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("X=", 0) == 0) px = std::atoi(line.c_str() + 2);
        if (line.rfind("Y=", 0) == 0) py = std::atoi(line.c_str() + 2);
    }
    std::string command;
    if (px == x && py == y) command = " mousemove --sync " + std::to_string(x + 1) + " " + std::to_string(y);
    // The result is a run of xdotool commands with a leading space, to be joined onto "xdotool"
    // and followed by the button commands.
    return command + " mousemove --sync " + std::to_string(x) + " " + std::to_string(y);
}

void Session::Hold(float rx, float ry, double seconds) const {
    const auto [x, y] = Screen(rx, ry);
    // Move, press, pause and release are one xdotool call, so the method returns after the
    // release.
    Output("DISPLAY=" + display_ + " xdotool" + MoveTo(x, y) + " mousedown 1 sleep " + std::to_string(seconds) +
           " mouseup 1 2>/dev/null");
}

void Session::Drag(float rx0, float ry0, float rx1, float ry1) const {
    const auto [x0, y0] = Screen(rx0, ry0);
    const auto [x1, y1] = Screen(rx1, ry1);
    std::string command = "DISPLAY=" + display_ + " xdotool" + MoveTo(x0, y0) + " mousedown 1";
    std::pair<int, int> last{x0, y0};
    for (int step = 1; step <= 6; ++step) {
        // Whole-number steps along the line: from 0 to 100 they are 16, 33, 50, 66, 83 and 100,
        // the last always exactly the end point.
        const std::pair<int, int> to{x0 + (x1 - x0) * step / 6, y0 + (y1 - y0) * step / 6};
        if (to == last) continue;  // a synced move to where the pointer is would wait 15 s
        command += " sleep 0.03 mousemove --sync " + std::to_string(to.first) + " " + std::to_string(to.second);
        last = to;
    }
    Output(command + " sleep 0.05 mouseup 1 2>/dev/null");
}

void Session::Key(const char* key) const {
    Output("DISPLAY=" + display_ + " xdotool key --window " + window_ + " " + key + " 2>/dev/null");
}

Shot Session::Picture(const std::string& name) {
    // A name gets its number at first use and keeps it, so taking the picture again overwrites the
    // same file.
    auto [it, added] = shotNumbers_.try_emplace(name, int(shotNumbers_.size()) + 1);
    const fs::path xwd = dir_ / "screen.xwd";
    Shot shot;
    if (std::system(("xwd -root -silent -display " + display_ + " > " + xwd.string()).c_str()) != 0 ||
        !ReadXwd(xwd, shot))
        return {};
    // WritePng crops by this frame, so it must be set first. The returned shot still holds the
    // whole screen.
    shot.frame = frame_;
    WritePng(shot, dir_ / (Number(it->second) + "-" + name + ".png"));
    return shot;
}

// The test may also act on the game, as WinTheLevel's does. A picture that could not be taken
// counts as not passing, and no further one is taken after the deadline.
bool Session::WaitForShot(const std::string& name, const std::function<bool(const Shot&)>& test, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * kPatience);
    while (std::chrono::steady_clock::now() < until) {
        const Shot shot = Picture(name);
        if (shot && test(shot)) return true;
        Pause(0.5);
    }
    return false;
}

bool Session::SetStored(const std::string& key, int value) const {
    return std::system((std::string("ASAN_OPTIONS=detect_leaks=0 ") + TAVORIN_BINARY + " --data-dir " +
                        dataDir().string() + " store set " + key + " " + std::to_string(value) + " > /dev/null 2>&1")
                           .c_str()) == 0;
}

// Nothing means that the store could not be read; an empty string means that the key is absent or
// its value is null or empty.
std::optional<std::string> Session::StoredValue(const char* key) const {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(storePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it must be closed all the
        // same.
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
            // The text belongs to the statement, so it is copied before the statement is
            // finalized.
            out = text ? reinterpret_cast<const char*>(text) : "";
        } else if (step == SQLITE_DONE) {
            out = "";
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return out;
}

// -999 marks an unreadable store, apart from `absent` for a missing value. Text that is not a
// number reads as 0.
int Session::Stored(const char* key, int absent) const {
    const auto value = StoredValue(key);
    return !value ? -999 : value->empty() ? absent : std::atoi(value->c_str());
}

bool Session::WaitForStored(const char* key, int absent, int expected, double seconds) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * kPatience);
    // An unreadable store gives -999 and is simply tried again, so a passing read failure does not
    // end the wait.
    while (Stored(key, absent) != expected) {
        if (std::chrono::steady_clock::now() > until) return false;
        Pause(0.1);
    }
    return true;
}

bool WinTheLevel(Session& x, int nextLevel, const std::string& name, int* coinsBeforeThePay) {
    if (!x.WaitForShot(name, [&](const Shot& s) {
            if (OutOfMovesShown(s)) x.Click(-125, -355);  // five more moves
            return WinWindowShown(s);
        }, 80))
        return false;
    if (coinsBeforeThePay) *coinsBeforeThePay = x.Stored("Coins", 0);  // paid as the window closes
    // The click is repeated until the store shows the next level, since a single one may come too
    // early to count. A store without FinalLevel is taken as level 1.
    return Within(60, [&] {
        x.Click(0, -445);
        return x.WaitForStored("FinalLevel", 1, nextLevel, 1);
    });
}

}  // namespace x_session
