#pragma once
// Services of the platform: text assets, the data directory, the log, the random
// generator, the local clock, the installation identifier and the version.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/problems.h"
#include "platform/random.h"

namespace tav {

// ---- Assets --------------------------------------------------------------
// The folder that holds assets/ content (levels.csv, data/, art/): $TAVORIN_ASSETS
// if set, else the first of AssetSearchFolders() that has a level table.
const std::string& AssetRoot();
// Where the assets are looked for, in order: the source tree's when the program runs
// from its build tree, then share/tavorin beside the program's bin/, then the
// installed folder.
std::vector<std::string> AssetSearchFolders();
bool AssetsPresent(const std::string& folder);
void SetAssetRoot(std::string dir);
// A text asset by name relative to the asset folder ("levels.csv", "data/pieces.json").
std::optional<std::string> ReadTextAsset(const std::string& name);
// Replaces an asset's text for this process (tests, `--table FILE`).
void OverrideTextAsset(const std::string& name, std::string text);
void ClearTextAssetOverrides();

// ---- Files ---------------------------------------------------------------------
// The whole content of a regular file, or nullopt (see ReadInputFile in
// platform/files.h, which says why).
std::optional<std::string> ReadTextFile(const std::string& path);
// WriteOutputFile of platform/files.h: false, with a log line, on failure.
bool WriteTextFileAtomically(const std::string& path, const std::string& text);

// ---- Data directory --------------------------------------------------------
// XDG data home + "/tavorin" unless set with --data-dir; created on first use.
const std::string& DataDirectory();
void SetDataDirectory(std::string dir);

// ---- Log ---------------------------------------------------------------------
enum class LogLevel { Info, Warning, Error };
void Log(LogLevel level, const std::string& line);
inline void LogInfo(const std::string& l) { Log(LogLevel::Info, l); }
inline void LogWarning(const std::string& l) { Log(LogLevel::Warning, l); }
inline void LogError(const std::string& l) { Log(LogLevel::Error, l); }
// A line with values: LogWarning("Level {} has no line in {}", level, file).
// The format is checked when compiled; a line without values is taken as it stands.
template <class... Args>
void LogInfo(fmt::format_string<Args...> f, Args&&... args) {
    Log(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void LogWarning(fmt::format_string<Args...> f, Args&&... args) {
    Log(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void LogError(fmt::format_string<Args...> f, Args&&... args) {
    Log(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}
// Info lines go to standard error only when verbose; warnings and errors always,
// unless a capture is active.
void SetLogVerbose(bool on);

// Collects every log line while it lives (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(const std::string& part) const;
    size_t Count(const std::string& part) const;
    void Clear() { lines_.clear(); }

private:
    friend void Log(LogLevel, const std::string&);
    std::vector<std::string> lines_;
    LogCapture* previous_;
};

// ---- Random: platform/random.h (each runtime has its own generator) ----------


// ---- Clock -------------------------------------------------------------------------
// Local date and time, second resolution: seconds since 1970-01-01 00:00 local time.
int64_t LocalNow();
void SetLocalNow(int64_t seconds);  // tests: a fixed clock
void AdvanceLocalNow(int64_t seconds);
void UseRealClock();
// The clock runs at real speed from `seconds` on (`--now`).
void StartLocalClockAt(int64_t seconds);
// "YYYY-MM-DD", "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS" (a space may stand for
// the "T"), read as local time, in the clock's seconds, or what is wrong with it.
// A zone suffix is refused: the clock is local time.
Result<int64_t> ParseLocalMoment(const std::string& text);
// The clock's seconds as "YYYY-MM-DDTHH:MM:SS".
std::string FormatLocalMoment(int64_t seconds);

// ---- Identity ------------------------------------------------------------------------
// A stable per-installation identifier, kept in the data directory.
std::string InstallationId();
const char* ProgramVersion();

}  // namespace tav
