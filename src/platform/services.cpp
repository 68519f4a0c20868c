// Services of the platform: text assets, the data directory, the log, the random
// generator, the local clock, the installation identifier and the version.

#include "platform/services.h"

#include "platform/files.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>

#ifndef TAVORIN_VERSION
// Holds the process-wide state behind the platform's services in function-local statics, made at
// first use whatever the order of static initialisation. Assets, the data folder, the log and the
// installation identifier are guarded by mutexes; the clock has none, so callers that change it
// from several threads must do their own locking. The asset root and the data folder are worked
// out on first request and kept until a setter replaces them. The identifier is stored in the data
// folder, so switching folders makes it load again.
#define TAVORIN_VERSION "0.0.0"
#endif
#ifndef TAVORIN_ASSET_DIR
#define TAVORIN_ASSET_DIR "assets"
#endif
#ifndef TAVORIN_BUILD_DIR
#define TAVORIN_BUILD_DIR ""
#endif
#ifndef TAVORIN_INSTALLED_ASSET_DIR
#define TAVORIN_INSTALLED_ASSET_DIR "/usr/share/tavorin"
#endif

namespace fs = std::filesystem;

namespace tav {
namespace {

// An unset variable and an empty one look the same to callers.
std::string Environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Drops the reason of a failed read, so a caller that wants it known logs its own message.
std::optional<std::string> ReadWholeFile(const fs::path& path) {
    auto text = ReadInputFile(path.string());
    if (!text) return std::nullopt;
    return std::move(*text);
}

}  // namespace

// ---- Files -----------------------------------------------------------------

std::optional<std::string> ReadTextFile(const std::string& path) { return ReadWholeFile(path); }

// Success means that the write reported no problems; those it did report are logged here, so
// callers need only the result.
bool WriteTextFileAtomically(const std::string& path, const std::string& text) {
    const Problems problems = WriteOutputFile(path, text);
    problems.Log();
    return problems.empty();
}

// ---- Assets --------------------------------------------------------------

namespace {

struct AssetState {
    std::mutex mutex;
    // Empty until the first AssetRoot or SetAssetRoot.
    std::optional<std::string> root;
    std::map<std::string, std::string, std::less<>> overrides;
};

AssetState& Assets() {
    static AssetState state;
    return state;
}

// A name must stay inside the asset folder: relative, and no step up.
bool IsSafeAssetName(const std::string& name) {
    // The check goes by the text of the name alone. Parts are compared whole, so "a..b" passes,
    // while "levels/../x" is refused even though it would end up inside.
    if (name.empty()) return false;
    const fs::path p(name);
    if (p.has_root_path()) return false;
    return std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; });
}

}  // namespace

namespace {

// The folder of the running program, or empty where it cannot be told.
fs::path ProgramFolder() {
    std::error_code ec;
    // The link names the running binary: /usr/bin/tavorin gives /usr/bin.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

bool IsInside(const fs::path& path, const fs::path& folder) {
    // An empty folder has no parts and would otherwise match as the start of every path.
    if (folder.empty() || path.empty()) return false;
    std::error_code ec;
    // Resolves links and dots first, and accepts paths whose last parts don't exist.
    const fs::path p = fs::weakly_canonical(path, ec), f = fs::weakly_canonical(folder, ec);
    // Compares part by part, so /a/build2 is not inside /a/build, as a plain text prefix would
    // claim. The folder itself counts as inside.
    const auto [fEnd, pAt] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return fEnd == f.end();
}

}  // namespace

std::vector<std::string> AssetSearchFolders() {
    // The variable replaces the whole search: if its folder holds no assets, the others are not
    // tried.
    if (std::string env = Environment("TAVORIN_ASSETS"); !env.empty()) return {std::move(env)};
    std::vector<std::string> folders;
    const fs::path program = ProgramFolder();
    // A program run from its build tree plays the source tree's assets, so that a
    // change to a level or a picture shows without installing.
    if (IsInside(program, TAVORIN_BUILD_DIR)) folders.push_back(TAVORIN_ASSET_DIR);
    // Installed: bin/tavorin finds share/tavorin beside it, wherever the prefix is.
    if (!program.empty()) folders.push_back((program.parent_path() / "share" / "tavorin").string());
    // Added unconditionally, so the list is never empty; AssetRoot relies on that when it takes
    // the front.
    folders.push_back(TAVORIN_INSTALLED_ASSET_DIR);
    // Removes neighbouring repeats only, which is enough for a program in /usr/bin: its own share
    // folder equals the default installed one just after it.
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    return folders;
}

// One file decides whether a folder counts as an asset folder. The error code makes an unreadable
// path count as absent instead of throwing.
bool AssetsPresent(const std::string& folder) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(folder) / "levels.csv", ec);
}

// The reference points at the shared string that SetAssetRoot overwrites, so copy it if it must
// outlive a change of root.
const std::string& AssetRoot() {
    AssetState& a = Assets();
    std::lock_guard lock(a.mutex);
    if (!a.root) {
        const std::vector<std::string> folders = AssetSearchFolders();
        const auto found = std::find_if(folders.begin(), folders.end(), AssetsPresent);
        // With no assets anywhere the first candidate is kept, so later read errors still name a
        // definite path.
        a.root = found != folders.end() ? *found : folders.front();
    }
    return *a.root;
}

void SetAssetRoot(std::string dir) {
    AssetState& a = Assets();
    std::lock_guard lock(a.mutex);
    a.root = std::move(dir);
}

std::optional<std::string> ReadTextAsset(const std::string& name) {
    if (!IsSafeAssetName(name)) {
        LogWarning("Refusing to read the asset \"{}\": names are relative to the asset folder and may not leave it", name);
        return std::nullopt;
    }
    {
        // This block frees the mutex before AssetRoot below locks the same one; holding it across
        // that call would deadlock. Overrides win over the files, and the name check above applies
        // to them too.
        AssetState& a = Assets();
        std::lock_guard lock(a.mutex);
        if (auto it = a.overrides.find(name); it != a.overrides.end()) return it->second;
    }
    const fs::path path = fs::path(AssetRoot()) / name;
    auto text = ReadWholeFile(path);
    if (!text) LogWarning("The asset \"{}\" cannot be read from {}", name, path.string());
    return text;
}

void OverrideTextAsset(const std::string& name, std::string text) {
    AssetState& a = Assets();
    std::lock_guard lock(a.mutex);
    // A second override of the same name replaces the first.
    a.overrides[name] = std::move(text);
}

void ClearTextAssetOverrides() {
    AssetState& a = Assets();
    std::lock_guard lock(a.mutex);
    a.overrides.clear();
}

// ---- Data directory --------------------------------------------------------

namespace {

struct DataDirState {
    std::mutex mutex;
    std::optional<std::string> dir;
    // Means that creation was tried, not that it succeeded.
    bool created = false;
};

DataDirState& DataDir() {
    static DataDirState state;
    return state;
}

std::string DefaultDataDirectory() {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const std::string xdg = Environment("XDG_DATA_HOME");
    if (!xdg.empty() && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "tavorin").string();
    fs::path home = Environment("HOME");
    if (home.empty()) {
        // Without HOME the folder comes from the user database, and failing that from the current
        // folder.
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    std::error_code ec;
    if (home.empty()) home = fs::current_path(ec);
    return (home / ".local" / "share" / "tavorin").string();
}

}  // namespace

const std::string& DataDirectory() {
    DataDirState& d = DataDir();
    std::lock_guard lock(d.mutex);
    if (!d.dir) d.dir = DefaultDataDirectory();
    if (!d.created) {
        // Set before the attempt, so a folder that can't be made is warned about once and not at
        // every call. The path is returned even then, and the failure shows again when something
        // is written there.
        d.created = true;
        std::error_code ec;
        fs::create_directories(*d.dir, ec);
        if (ec) LogWarning("Cannot create the data folder {}: {}", *d.dir, ec.message());
    }
    return *d.dir;
}

void SetDataDirectory(std::string dir) {
    DataDirState& d = DataDir();
    std::lock_guard lock(d.mutex);
    d.dir = std::move(dir);
    // Makes the next DataDirectory call create the new folder; nothing is created here.
    d.created = false;
}

// ---- Log ---------------------------------------------------------------------

namespace {

struct LogState {
    std::mutex mutex;
    // Not owned: the captures are objects of their callers, and each unlinks itself when
    // destroyed.
    LogCapture* top = nullptr;  // the newest capture; each links to the one before
    bool verbose = false;
};

LogState& LogShared() {
    static LogState state;
    return state;
}

const char* LevelPrefix(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info: ";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

}  // namespace

// While a capture lives nothing is printed, and it collects lines of every level, without prefix,
// even info lines that would be hidden otherwise.
void Log(LogLevel level, const std::string& line) {
    LogState& s = LogShared();
    std::lock_guard lock(s.mutex);
    if (s.top) {
        // Every living capture collects the line, the outer ones too.
        for (LogCapture* c = s.top; c; c = c->previous_) c->lines_.push_back(line);
        return;
    }
    if (level == LogLevel::Info && !s.verbose) return;
    std::cerr << LevelPrefix(level) << line << '\n';
}

void SetLogVerbose(bool on) {
    LogState& s = LogShared();
    std::lock_guard lock(s.mutex);
    s.verbose = on;
}

LogCapture::LogCapture() {
    LogState& s = LogShared();
    std::lock_guard lock(s.mutex);
    previous_ = s.top;
    s.top = this;
}

LogCapture::~LogCapture() {
    // Unlinks itself wherever it stands, so captures may end in any order.
    LogState& s = LogShared();
    std::lock_guard lock(s.mutex);
    // `link` points at the pointer to change, so the head and the middle are handled alike. With C
    // newest, then B, then A, ending B moves `link` to C's previous_, which then receives A.
    for (LogCapture** link = &s.top; *link; link = &(*link)->previous_) {
        if (*link == this) {
            *link = previous_;
            break;
        }
    }
}

bool LogCapture::Contains(const std::string& part) const { return Count(part) > 0; }

// Counts lines that contain the part, not occurrences: a line holding it twice counts once.
size_t LogCapture::Count(const std::string& part) const {
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
        return l.find(part) != std::string::npos;
    }));
}

// ---- Random --------------------------------------------------------------------

RandomGenerator::RandomGenerator() {
    std::random_device device;
    // Two 32-bit draws fill the 64-bit seed.
    Seed((uint64_t{device()} << 32) | device());
}

void RandomGenerator::Seed(uint64_t seed) { engine_.seed(seed); }

// Written out rather than taken from <random>'s distributions, so that a seeded run
// draws the same numbers with every standard library.
int RandomGenerator::Range(int min, int max) {
    // `max` itself is never returned, and an empty or reversed range gives `min` without using up
    // a draw.
    if (max <= min) return min;
    // Widened before subtracting, since the span from the lowest int to the highest doesn't fit an
    // int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Draws past the largest multiple of `span` would favour small results.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t draw;
    // `limit` is a multiple of `span`, so the remainders below it are equally frequent. For a span
    // of 6 only the top four 64-bit values are drawn again.
    do draw = engine_();
    while (draw >= limit);
    // Range(3, 7) has a span of 4, so a draw of 10 leaves 2 and gives 5.
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(draw % span));
}

float RandomGenerator::Range(float min, float max) {
    // Computed in double, and it also works when `min` is the larger. Both ends can come out,
    // unlike in the integer version.
    const double value = min + (static_cast<double>(max) - min) * Value();
    const float lo = std::min(min, max), hi = std::max(min, max);
    // Rounding back to float could step just past an end; the clamp prevents it.
    return std::clamp(static_cast<float>(value), lo, hi);
}

float RandomGenerator::Value() {
    // 24 random bits spread over [0, 1], both ends included.
    constexpr uint64_t kSteps = (uint64_t{1} << 24) - 1;
    // The shift keeps the top 24 bits of a 64-bit draw, and dividing by the largest such value
    // makes 1 reachable.
    return static_cast<float>(static_cast<double>(engine_() >> 40) / static_cast<double>(kSteps));
}


// ---- Clock -------------------------------------------------------------------------

namespace {

struct ClockState {
    std::optional<int64_t> fixed;  // set by tests
    int64_t offset = 0;            // time skipped forward on the real clock
};

ClockState& Clock() {
    static ClockState state;
    return state;
}

// Local time is kept as a plain second count with the zone's offset added: at UTC+3:30 it runs
// 12600 ahead of time(). ParseLocalMoment produces the same scale, so the two can be compared
// directly.
int64_t RealLocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Without zone data the UTC count is used as it is.
    if (!localtime_r(&now, &local)) return static_cast<int64_t>(now);
    return static_cast<int64_t>(now) + local.tm_gmtoff;
}

}  // namespace

// A fixed moment wins over the offset and stands still until it is set or advanced.
int64_t LocalNow() {
    const ClockState& c = Clock();
    return c.fixed ? *c.fixed : RealLocalNow() + c.offset;
}

void SetLocalNow(int64_t seconds) { Clock().fixed = seconds; }

void AdvanceLocalNow(int64_t seconds) {
    ClockState& c = Clock();
    if (c.fixed)
        *c.fixed += seconds;
    else
        c.offset += seconds;
}

// Clears both the fixed moment and any skipped time.
void UseRealClock() { Clock() = ClockState{}; }

void StartLocalClockAt(int64_t seconds) {
    Clock() = ClockState{};
    // The fixed moment is cleared first. The offset then makes LocalNow start at `seconds` and run
    // on with the real clock.
    Clock().offset = seconds - RealLocalNow();
}

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day comes last: January 2024 belongs to year 2023
    // here.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // falls in era -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before a month: 31 for
    // April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and the day within it
    // 135080, together 719468, so the result is 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and eras; the two must change
// together.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing, so the last day of a leap year isn't counted into
    // the next one.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so they get one added back. Day
    // 0 gives year 369 of era 4, month 1, and so 1970.
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

bool DaysInMonthOk(int64_t y, unsigned m, unsigned d) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table.
    if (m < 1 || m > 12 || d < 1) return false;
    // 2000 is a leap year, 1900 is not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + ((m == 2 && leap) ? 1u : 0u);
}

// Reads exactly `width` ASCII digits at `pos`.
bool Digits(const std::string& s, size_t pos, size_t width, unsigned& out) {
    // On failure `out` may hold a partial number or its old value, so callers must not use it.
    if (pos + width > s.size()) return false;
    out = 0;
    for (size_t i = pos; i < pos + width; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + static_cast<unsigned>(s[i] - '0');
    }
    return true;
}

}  // namespace

Result<int64_t> ParseLocalMoment(const std::string& text) {
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    const auto bad = [&](const char* why) -> Result<int64_t> {
        return Problem{"", 0, "",
                       "'" + text + "' is not a local date and time: " + why +
                           " (write YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS)"};
    };
    // The order matters: the length test comes before any character is indexed, and each later
    // test relies on it.
    if (!Digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, mo) ||
        text[7] != '-' || !Digits(text, 8, 2, d))
        return bad("the date is not YYYY-MM-DD");
    // Must come before the conversion, which would quietly turn February 30 into a day of March.
    if (!DaysInMonthOk(y, mo, d)) return bad("no such day");
    size_t pos = 10;
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ') return bad("the time must follow a 'T'");
        // The length is checked before the colon is read, so a text cut after the hour is refused
        // and not read past its end.
        if (!Digits(text, pos + 1, 2, h) || pos + 3 >= text.size() || text[pos + 3] != ':' ||
            !Digits(text, pos + 4, 2, mi))
            return bad("the time is not HH:MM");
        pos += 6;
        if (pos < text.size() && text[pos] == ':') {
            if (!Digits(text, pos + 1, 2, sec)) return bad("the seconds are not SS");
            pos += 3;
        }
        if (pos != text.size()) {
            const char c = text[pos];
            // A zone gets its own message, since dropping it silently would shift the moment.
            if (c == 'Z' || c == 'z' || c == '+' || c == '-') return bad("a zone is given, but the clock is local time");
            return bad("something follows the time");
        }
        // Checked once the shape is right; a leap second written as 60 is refused.
        if (h > 23 || mi > 59 || sec > 59) return bad("no such time of day");
    }
    // A date alone means midnight. "1970-01-02T00:01" gives 86400 + 60 = 86460.
    return DaysFromCivil(y, mo, d) * 86400 + int64_t{h} * 3600 + int64_t{mi} * 60 + int64_t{sec};
}

std::string FormatLocalMoment(int64_t seconds) {
    int64_t days = seconds / 86400, rest = seconds % 86400;
    // Before 1970 the remainder is negative and must borrow a day: -1 becomes day -1 with 86399
    // seconds left, 1969-12-31T23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    char out[48];
    std::snprintf(out, sizeof out, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return out;
}

// ---- Identity ------------------------------------------------------------------------

namespace {

constexpr size_t kIdLength = 32;

// Capital hexadecimal digits are refused, as NewInstallationId writes small ones only.
bool IsInstallationId(const std::string& text) {
    return text.size() == kIdLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// From the system's entropy, never the game's generator: a seeded run must not
// give two installations the same identifier.
std::string NewInstallationId() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::string id;
    while (id.size() < kIdLength) {
        uint32_t bits = device();
        // One 32-bit draw yields eight digits, four bits each, so four draws make an identifier.
        for (int i = 0; i < 8 && id.size() < kIdLength; ++i, bits >>= 4) id += kHex[bits & 0xF];
    }
    return id;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Trimmed removes the final newline again on reading.
bool WriteInstallationId(const fs::path& file, const std::string& id) {
    return WriteTextFileAtomically(file.string(), id + "\n");
}

std::string LoadInstallationId(const std::string& dir) {
    const fs::path file = fs::path(dir) / "installation-id";
    std::error_code ec;
    if (fs::exists(file, ec)) {
        // An unreadable file is treated like one with bad contents: an empty text fails the check
        // below.
        const auto text = ReadWholeFile(file);
        const std::string id = text ? Trimmed(*text) : std::string();
        if (IsInstallationId(id)) return id;
        // Kept as it is: someone may want to look at it.
        LogWarning("The installation identifier in {} cannot be read; using a new one for this run", file.string());
        return NewInstallationId();
    }
    std::string id = NewInstallationId();
    // A failed write still returns the identifier, which the cache in InstallationId then keeps
    // steady for the run.
    if (!WriteInstallationId(file, id))
        LogWarning("Cannot store the installation identifier in {}; using it for this run only", file.string());
    return id;
}

}  // namespace

std::string InstallationId() {
    // Read once per data folder (tests switch folders).
    static std::mutex mutex;
    static std::string cachedDir, cachedId;
    // Asking for the folder also tries to create it, so a first identifier has somewhere to be
    // written.
    const std::string& dir = DataDirectory();
    std::lock_guard lock(mutex);
    // An empty cached identifier means that nothing has been loaded yet.
    if (cachedId.empty() || cachedDir != dir) {
        cachedId = LoadInstallationId(dir);
        cachedDir = dir;
    }
    return cachedId;
}

const char* ProgramVersion() { return TAVORIN_VERSION; }

}  // namespace tav
