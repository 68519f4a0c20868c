#pragma once
// Playing the real program as a player does, for tests: an X server of the test's own
// (Xvfb), the game started on it on a data folder of the test's own, real pointer and
// key events (xdotool), pictures of the screen (xwd, kept as PNG files of the game's
// window) and the store read beside the running game.
//
// The folder (/tmp/tavorin-NAME-PID) is removed at the end, unless the test failed or
// TAVORIN_KEEP_SHOTS=1 is set: then it stays for a look at its NN-name.png pictures.
//
//   Session x("spin-journey");
//   ASSERT_TRUE(x.Start()) << "the game's window did not come up";
//   ASSERT_TRUE(x.WaitForShot("main-page", MainPageShown, 20));
//   x.Click(0, -720);
//
// Points are reference pixels (1080 x 1920, origin at the centre, y up), mapped to the
// window as the game's canvas scales it.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace x_session {

namespace fs = std::filesystem;

bool OnPath(const char* program);
// The programs a session needs: Xvfb, xdotool and xwd; empty when all are there, else
// the first one missing (for GTEST_SKIP).
std::string MissingXTool();

// The output of a shell command, without its trailing blanks and newlines.
std::string Output(const std::string& command);
void Pause(double seconds);
// Asks `ready` every 50 ms of real time for up to `seconds`.
bool Within(double seconds, const std::function<bool()>& ready);
// How much longer than asked a session waits for a picture, a stored value or the
// game's window: the waits are upper bounds, and a machine loaded with parallel tests
// draws the game's frames (and opens a window the first time) many times slower than a
// quiet one. A test that passes still goes on as soon as what it waits for is there.
inline constexpr double kPatience = 3;
// Within, with that patience: for what the game has to draw or do first.
bool Patiently(double seconds, const std::function<bool()>& ready);

// A program started without a shell (environment: the test's, with `env` replacing
// variables of the same name); stopped with SIGTERM (then SIGKILL) when the guard goes.
class Child {
public:
    // `fd3`, when given, is the child's file descriptor 3; `quiet` sends its errors to /dev/null.
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, int fd3 = -1,
          bool quiet = false);
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool Running();
    // Waits for the end: the exit code, or nothing when it did not end in time.
    std::optional<int> Wait(double seconds);
    void Stop();
    // Killed at once (SIGKILL), as a crash or a phone's task killer ends a program.
    void Kill();

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

// Where the game's window lies on the screen, and the reference layout in it.
struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
    // Screen pixels per reference pixel.
    float scale() const;
    // A point of the reference layout on the screen.
    std::pair<int, int> Screen(float rx, float ry) const;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A picture of the whole X screen.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, rows from the top
    Frame frame;                // the game's window when it was taken
    // A screen pixel.
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    explicit operator bool() const { return width > 0; }
};

// The colour at a point of the reference layout; black off the picture.
Rgb At(const Shot& shot, float rx, float ry);
inline Rgb Split(uint32_t c) { return {int(c >> 16), int((c >> 8) & 255), int(c & 255)}; }
// Brightness, 0 to 255.
inline int Luma(Rgb c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }
inline int Luma(uint32_t c) { return Luma(Split(c)); }

// The pixels of a box of screen pixels, (x, y) +- (halfW, halfH), that pass `test`, and
// all of them; a pixel off the picture reads as the nearest one on its edge.
struct PixelCount {
    int n = 0, all = 0;
    bool most() const { return n * 2 > all; }
};
PixelCount CountIn(const Shot& s, int x, int y, int halfW, int halfH, const std::function<bool(Rgb)>& test);
// The same for a box of reference pixels around a point of the reference layout.
PixelCount CountAround(const Shot& s, float rx, float ry, float halfW, float halfH,
                       const std::function<bool(Rgb)>& test);
// Mean brightness of a box of reference pixels around a point.
int MeanLuma(const Shot& s, float rx, float ry, float halfW, float halfH);

// A dialogue box of the interface around a point (half sizes in reference pixels):
// mostly cream parchment, with dark words on it.
struct BoxLook {
    PixelCount cream, ink;
    bool shown() const { return cream.most(); }
    bool hasWords() const { return ink.n * 100 > ink.all; }
};
BoxLook LookAtBox(const Shot& s, float rx, float ry, float halfW, float halfH);
// How many pixels of a box of screen pixels differ between two shots.
int Differing(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1);
// Whether a box around the screen pixel (x, y) is mostly strong colour (the wheel's
// segments), not the page's dark grey.
bool Colourful(const Shot& s, int x, int y);
// Whether a box around the screen pixel (x, y) is mostly the green of a confirm button.
bool Green(const Shot& s, int x, int y);

bool Near(Rgb a, Rgb b, int tolerance = 40);
inline bool Reddish(Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; }
inline bool Greenish(Rgb c) { return c.g > 120 && c.g > c.r + 50 && c.g > c.b + 50; }
inline bool Bluish(Rgb c) { return c.b > 100 && c.b > c.r + 40; }

// The main page: the lapis top bar, the profile's red disc, the green play button.
bool MainPageShown(const Shot& shot);
// The start window: its green play button under the booster row.
bool StartWindowShown(const Shot& shot);
// A window of the message family: its red title ribbon over the dimmed page.
bool MessageFamilyWindowShown(const Shot& shot);
// The level's win window: its two green buttons.
bool WinWindowShown(const Shot& shot);
// The level's out-of-moves window: its green buy button beside the red exit.
bool OutOfMovesShown(const Shot& shot);

struct SessionOptions {
    std::string screen = "600x1000x24";  // Xvfb's screen, "WxHxD"
    std::vector<std::string> playArgs;   // after `play`, e.g. {"--autoplay", "4"}
    bool softwareRenderer = true;        // SDL_RENDER_DRIVER=software
};

// An X server of the test's own and the game on it, with its window found.
class Session {
public:
    // Makes the folder /tmp/tavorin-NAME-PID with an empty data folder in it; nothing
    // is started yet (the store may be filled first).
    explicit Session(const std::string& name, SessionOptions options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const fs::path& dir() const { return dir_; }
    fs::path dataDir() const { return dir_ / "data"; }
    std::string storePath() const { return (dir_ / "data" / "player.db").string(); }

    // A variable for the game, set before it starts (TAVORIN_ASSETS: a test's copy of the assets).
    void SetGameEnvironment(const std::string& name, const std::string& value) { gameEnv_[name] = value; }
    bool StartX();
    // `tavorin --data-dir DATA play ARGS` on the X server; true once its window shows.
    bool StartGame();
    bool Start() { return StartX() && StartGame(); }
    // The X server and the game's window are up.
    bool ready() const { return !window_.empty(); }
    const std::string& display() const { return display_; }
    const Frame& frame() const { return frame_; }
    float scale() const { return frame_.scale(); }
    std::pair<int, int> Screen(float rx, float ry) const { return frame_.Screen(rx, ry); }
    Child& game() { return *game_; }
    // Ends the game, then the X server.
    void Stop();

    // A press and release, as the mouse does it.
    void Click(float rx, float ry) const;
    // A press held for `seconds` without moving.
    void Hold(float rx, float ry, double seconds) const;
    // A finger pressed at one point and slid to another in small steps, then lifted.
    void Drag(float rx0, float ry0, float rx1, float ry1) const;
    // A key (xdotool's names: "Escape") pressed on the game's window.
    void Key(const char* key) const;

    // A picture of the screen, kept as NN-name.png (a name taken again replaces its
    // picture); an empty shot when it could not be taken.
    Shot Picture(const std::string& name);
    // Takes a picture every half second until `test` passes. This wait and the others
    // of a session stretch to three times `seconds` on a loaded machine (they end as
    // soon as what they wait for is there).
    bool WaitForShot(const std::string& name, const std::function<bool(const Shot&)>& test, double seconds);

    // Sets a value of the store with the program's store tool (before the game starts).
    bool SetStored(const std::string& key, int value) const;
    // One value of the store as its text, read afresh beside the running game (which
    // holds the store, so the game's own opening refuses it); empty when absent, and
    // nothing when the file cannot be read.
    std::optional<std::string> StoredValue(const char* key) const;
    // One value of the store; `absent` when it is not there, -999 when unreadable.
    int Stored(const char* key, int absent) const;
    std::string StoredText(const char* key) const { return StoredValue(key).value_or(""); }
    // Waits until a value of the store is `expected`, looking every tenth of a second:
    // a frame of a loaded machine may come late.
    bool WaitForStored(const char* key, int absent, int expected, double seconds) const;

private:
    // The xdotool words that bring the pointer to a screen pixel.
    std::string MoveTo(int x, int y) const;

    fs::path dir_;
    SessionOptions options_;
    std::unique_ptr<Child> xserver_, game_;
    std::string display_;
    std::string window_;  // the X window id of the game
    Frame frame_;
    std::map<std::string, int> shotNumbers_;
    std::map<std::string, std::string> gameEnv_;
};

// The level that is on, played by the automatic player (`--autoplay`) to a win: when
// it runs out of moves more are bought, as a player would (the store needs the coins;
// the automatic player loses even level 1 now and then). The win window is shown as
// NAME, its coins read into `coinsBeforeThePay` when asked, and its button pressed
// (again, while its counters still run) until the store's FinalLevel is `nextLevel`.
bool WinTheLevel(Session& x, int nextLevel, const std::string& name, int* coinsBeforeThePay = nullptr);

}  // namespace x_session
