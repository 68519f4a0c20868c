// `tavorin autoplay`: plays levels of the level table headless with the
// automatic player, many times, over several worker processes, and appends
// every play to the result log the balancer reads.
//
//   tavorin autoplay --levels 1-10 --repeats 3 --jobs 4 --seed 7
//
// Each worker runs the game's own range run (the level scene reloaded between
// plays, the same store keys, the same logging) in a runtime of its own. Every
// play is seeded from the seed, the level and the play's index, so a seed gives
// the same log however many workers share the run.

#include <CLI/CLI.hpp>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "app/autoplay_pool.h"
#include "app/autoplay_shards.h"
#include "app/autoplay_worker.h"
#include "autoplay/result_log.h"
#include "board/level_table.h"
#include "board/level_validation.h"
#include "platform/files.h"
#include "platform/services.h"

using tav::AssetRoot;
using tav::EscapeControl;
using tav::FolderLock;
using tav::LockFolderOf;
using tav::OutputTarget;
using tav::OverrideTextAsset;
using tav::Problem;
using tav::Problems;
using tav::RandomGenerator;
using tav::ReadInputFile;
using tav::ReadInputFileIfAny;
using tav::ReadTextAsset;
using tav::Result;
using tav::WriteOutputFile;

namespace {

struct AutoplayCommand {
    std::string levels;
    int repeats = 1;
    int jobs = 0;
    unsigned long long seed = 0;
    float timeScale = 1;
    int customMoves = 0;
    std::string table;
    std::string out;
    double playLimit = 120;
    double gameLimit = 3600;
    std::string failPlay, hangPlay, interruptPlay;
    std::string shard;
    bool jobsAboveCores = false;
};

struct WorkerCommand {
    unsigned long long seed = 0;
    float timeScale = 1;
    int customMoves = 0;
    std::string table;
    double gameLimit = 3600;
    std::string failPlay, hangPlay, interruptPlay;
    long parent = 0;
};

AutoplayCommand g_autoplay;
WorkerCommand g_worker;
CLI::App* g_autoplayApp = nullptr;

// Bounds of a run, so that no option can exhaust the machine before the first play.
constexpr int kMostRepeats = 10'000;
constexpr int64_t kMostPlays = 1'000'000;
constexpr int kMostJobs = 256;
// Game speeds whose plays agree with plays at speed 1 (see the help of --time-scale).
constexpr float kSlowestTimeScale = 1, kFastestTimeScale = 10;

// "A-B" or "A".
bool ParseLevelRange(const std::string& text, int& from, int& to) {
    const size_t dash = text.find('-');
    auto a = ParseTableInt(std::string_view(text).substr(0, dash));
    auto b = dash == std::string::npos ? a : ParseTableInt(std::string_view(text).substr(dash + 1));
    if (!a || !b) return false;
    from = *a;
    to = *b;
    return true;
}

// "L:N", play N (from 1) of level L, as the failure reports name it.
bool ParsePlay(const std::string& text, PlayKey& play) {
    if (text.empty()) return true;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    auto level = ParseTableInt(std::string_view(text).substr(0, colon));
    auto number = ParseTableInt(std::string_view(text).substr(colon + 1));
    if (!level || !number || *number < 1) return false;
    play = {*level, *number - 1};
    return true;
}

// "L:N:SIGNAL": at play N of level L the worker signals its parent (tests of the tool).
bool ParseInterrupt(const std::string& text, PlayKey& play, int& signal) {
    if (text.empty()) return true;
    const size_t last = text.rfind(':');
    if (last == std::string::npos || last == text.find(':')) return false;
    auto sig = ParseTableInt(std::string_view(text).substr(last + 1));
    if (!sig || *sig <= 0 || *sig >= 64 || !ParsePlay(text.substr(0, last), play)) return false;
    signal = *sig;
    return true;
}

// "4, 7-9 and 12-99999": the runs of missing levels, the first few of them.
std::string DescribeRuns(const std::vector<std::pair<int64_t, int64_t>>& runs) {
    std::string out;
    const size_t shown = std::min<size_t>(runs.size(), 4);
    for (size_t i = 0; i < shown; ++i) {
        if (i) out += i + 1 == runs.size() ? " and " : ", ";
        out += std::to_string(runs[i].first);
        if (runs[i].second > runs[i].first) out += "-" + std::to_string(runs[i].second);
    }
    if (shown < runs.size()) out += " and " + std::to_string(runs.size() - shown) + " more runs";
    return out;
}

// The levels of from..to that the table has and that pass the validator's checks
// of their lines; the others are reported (the missing ones in one line) and skipped.
std::vector<int> PlayableLevels(const std::string& table, const std::string& tableName, int from, int to) {
    std::set<int> inTable;
    for (std::string_view line : SplitLines(table)) {
        const auto number = ParseTableInt(SplitFields(line)[0]);
        if (number && *number >= from && *number <= to && std::to_string(*number) == SplitFields(line)[0])
            inTable.insert(*number);
    }
    std::vector<std::pair<int64_t, int64_t>> missing;
    int64_t next = from;
    for (int level : inTable) {
        if (level > next) missing.push_back({next, int64_t{level} - 1});
        next = int64_t{level} + 1;
    }
    if (next <= to) missing.push_back({next, to});
    if (!missing.empty()) {
        int64_t count = 0;
        for (auto [a, b] : missing) count += b - a + 1;
        std::fprintf(stderr, "autoplay: %lld level%s of %d-%d %s not in %s and skipped: %s\n",
                     static_cast<long long>(count), count == 1 ? "" : "s", from, to, count == 1 ? "is" : "are",
                     tableName.c_str(), DescribeRuns(missing).c_str());
    }
    std::set<int> faulty;
    for (const LevelProblem& p : ValidateLevelLines(table)) {
        if (p.warning || !inTable.count(p.level)) continue;
        std::fprintf(stderr, "autoplay: level %d skipped: %s: %s\n", p.level, tableName.c_str(),
                     EscapeControl(p.Describe()).c_str());
        faulty.insert(p.level);
    }
    std::vector<int> levels;
    for (int level : inTable)
        if (!faulty.count(level)) levels.push_back(level);
    return levels;
}

// The plays appended to a result log's text as the game appends them.
std::string AppendPlays(const std::string& text, const std::vector<PlayResult>& plays) {
    std::vector<std::pair<int, AutoplayPlay>> list;
    for (const PlayResult& p : plays) list.emplace_back(p.play.level, AutoplayPlay{p.moves, p.won});
    return AppendAutoplayPlays(text, list);
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

void PrintLevelTable(const std::vector<PlayResult>& results) {
    struct Row {
        int plays = 0, wins = 0;
        long moves = 0;
    };
    std::map<int, Row> rows;
    for (const PlayResult& r : results) {
        Row& row = rows[r.play.level];
        ++row.plays;
        row.wins += r.won ? 1 : 0;
        row.moves += r.moves;
    }
    std::printf("%5s  %5s  %5s  %8s  %10s\n", "level", "plays", "wins", "win rate", "mean moves");
    for (const auto& [level, row] : rows)
        std::printf("%5d  %5d  %5d  %6s %%  %10s\n", level, row.plays, row.wins,
                    Fixed(100.0 * row.wins / row.plays, 1).c_str(),
                    Fixed(static_cast<double>(row.moves) / row.plays, 1).c_str());
}

// The level table a run plays: its text, the name its messages give it, and the
// path handed to the workers (empty: the shipped table).
struct RunTable {
    std::string text, name = "levels.csv", path;
};

Result<RunTable> ReadRunTable(const std::string& option) {
    RunTable t;
    if (option.empty()) {
        auto text = ReadTextAsset("levels.csv");
        if (!text) return Problem{AssetRoot() + "/levels.csv", 0, "", "the shipped level table cannot be read"};
        t.text = std::move(*text);
        return t;
    }
    auto text = ReadInputFile(option);
    if (!text) return text.problems();
    t.text = std::move(*text);
    t.name = option;
    t.path = std::filesystem::absolute(option).string();
    return t;
}

// The options that need no file: the range, the counts, the named plays.
Problems CheckOptions(const AutoplayCommand& c, int& from, int& to) {
    Problems p;
    if (!ParseLevelRange(c.levels, from, to) || from < 1 || to < from)
        p.Add("", 0, "", "--levels wants a range A-B of level numbers with 1 <= A <= B, not \"" + c.levels + "\"");
    if (c.repeats < 1 || c.jobs < 0 || !(c.playLimit > 0) || !std::isfinite(c.playLimit) || !(c.gameLimit > 0) ||
        !std::isfinite(c.gameLimit))
        p.Add("", 0, "", "--repeats, --limit and --game-limit must be above 0, --jobs 0 or more");
    if (c.repeats > kMostRepeats)
        p.Add("", 0, "--repeats", "at most " + std::to_string(kMostRepeats) + " plays of each level");
    else if (c.repeats >= 1 && from >= 1 && to >= from &&
             (int64_t{to} - from + 1) * c.repeats > kMostPlays)
        p.Add("", 0, "--levels and --repeats", "at most " + std::to_string(kMostPlays) + " plays in one run, not " +
                                                   std::to_string((int64_t{to} - from + 1) * c.repeats));
    if (!(c.timeScale >= kSlowestTimeScale && c.timeScale <= kFastestTimeScale))
        p.Add("", 0, "--time-scale", "from " + Fixed(kSlowestTimeScale, 0) + " to " + Fixed(kFastestTimeScale, 0) +
                                         ", where the plays stay comparable");
    if (g_autoplayApp->count("--custom-moves") && (c.customMoves < 1 || c.customMoves > kMostMovesInALog))
        p.Add("", 0, "--custom-moves", "from 1 to " + std::to_string(kMostMovesInALog) +
                                           " moves (leave it out to play the table's limits)");
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (c.jobs > static_cast<int>(cores) && !c.jobsAboveCores)
        p.Add("", 0, "--jobs", std::to_string(c.jobs) + " workers are more than the " + std::to_string(cores) +
                                   " cores; give --jobs-above-cores to start them all the same");
    else if (c.jobs > kMostJobs)
        p.Add("", 0, "--jobs", "at most " + std::to_string(kMostJobs) + " workers");
    PlayKey ignored;
    int signal = 0;
    if (!ParsePlay(c.failPlay, ignored) || !ParsePlay(c.hangPlay, ignored) ||
        !ParseInterrupt(c.interruptPlay, ignored, signal))
        p.Add("", 0, "", "a play is named LEVEL:NUMBER");
    return p;
}

uint64_t RunSeed(const AutoplayCommand& c, const GlobalOptions& global) {
    if (g_autoplayApp->count("--seed")) return c.seed;
    if (global.seeded) return global.seed;
    const uint64_t seed = RandomGenerator().engine()();
    std::fprintf(stderr, "autoplay: seed %llu (give --seed to repeat this run)\n",
                 static_cast<unsigned long long>(seed));
    return seed;
}

AutoplayPoolOptions PoolOptions(const AutoplayCommand& c, const RunTable& table, std::vector<int> levels,
                                uint64_t seed) {
    AutoplayPoolOptions pool;
    pool.levels = std::move(levels);
    pool.repeats = c.repeats;
    const unsigned cores = std::thread::hardware_concurrency();
    pool.jobs = c.jobs > 0 ? c.jobs : static_cast<int>(cores ? cores : 1);
    pool.settings.seed = seed;
    pool.settings.timeScale = c.timeScale;
    pool.settings.customMoves = c.customMoves;
    pool.settings.gameLimit = c.gameLimit;
    pool.table = table.path;
    pool.playLimit = c.playLimit;
    pool.progress = isatty(STDERR_FILENO) != 0;
    ParsePlay(c.failPlay, pool.faults.failAt);
    ParsePlay(c.hangPlay, pool.faults.hangAt);
    ParseInterrupt(c.interruptPlay, pool.faults.interruptAt, pool.faults.interruptSignal);
    return pool;
}

// Appends the plays to the result log; false, said on standard error, when it cannot.
bool AppendToLog(const std::string& outPath, const std::vector<PlayResult>& results) {
    if (results.empty()) return true;
    // Read and written under the lock of its folder, so that two runs on one log
    // (or a game logging its plays there) keep each other's plays.
    Result<FolderLock> lock = LockFolderOf(outPath);
    if (!lock) {
        std::fprintf(stderr, "autoplay: the result log is not written: %s\n", lock.Describe().c_str());
        return false;
    }
    auto before = ReadInputFileIfAny(outPath);
    Problems problems = before ? WriteOutputFile(outPath, AppendPlays(*before, results)) : before.problems();
    if (!problems.empty()) {
        std::fprintf(stderr, "autoplay: the result log is not written: %s\n", problems.Describe().c_str());
        return false;
    }
    std::printf("autoplay: %zu plays appended to %s\n", results.size(), outPath.c_str());
    return true;
}

void PrintSummary(const AutoplayPoolOutcome& outcome) {
    if (outcome.interrupted)
        std::printf("autoplay: cut short by %s: %zu of %zu plays finished; only those are in the log\n",
                    outcome.interrupted == SIGINT ? "SIGINT" : outcome.interrupted == SIGTERM ? "SIGTERM" : "a signal",
                    outcome.results.size(), outcome.planned);
    if (!outcome.failures.empty())
        std::printf("autoplay: %zu plays failed (see above); the others are in the log\n", outcome.failures.size());
    PrintLevelTable(outcome.results);
    size_t won = 0;
    for (const PlayResult& r : outcome.results) won += r.won ? 1 : 0;
    const double wall = outcome.wallSeconds;
    const double times = wall > 0 ? outcome.gameSeconds / wall : 0;
    std::printf("autoplay: %zu plays, %zu won, %s s game time in %s s wall time (%s\u00d7 real time)\n",
                outcome.results.size(), won, Fixed(outcome.gameSeconds, 1).c_str(), Fixed(wall, 2).c_str(),
                Fixed(times, 0).c_str());
}

// A run as the options ask for it, checked before anything is played.
struct RunPlan {
    int refused = 0;  // the exit code of a run refused (a message said why); 0: go
    AutoplayPoolOptions pool;
    std::string outPath;
    std::optional<ShardRecord> shard;
};

RunPlan PlanRun(const AutoplayCommand& c, const GlobalOptions& global) {
    RunPlan plan;
    int from = 0, to = 0;
    if (Problems p = CheckOptions(c, from, to); !p.empty()) {
        for (const Problem& problem : p) std::fprintf(stderr, "autoplay: %s\n", problem.Describe().c_str());
        plan.refused = 2;
        return plan;
    }
    Result<RunTable> table = ReadRunTable(c.table);
    if (!table) {
        std::fprintf(stderr, "autoplay: %s\n", table.Describe().c_str());
        plan.refused = 1;
        return plan;
    }
    std::vector<int> levels = PlayableLevels(table->text, table->name, from, to);
    if (levels.empty()) {
        std::fprintf(stderr, "autoplay: no level of %d-%d can be played\n", from, to);
        plan.refused = 1;
        return plan;
    }
    if (!c.shard.empty() && !g_autoplayApp->count("--seed") && !global.seeded) {
        std::fprintf(stderr, "autoplay: --shard needs --seed: every shard of a run plays with the same seed\n");
        plan.refused = 2;
        return plan;
    }
    // What would only fail after every play is found now.
    plan.outPath = c.out.empty() ? AutoplayResultPath() : c.out;
    if (auto target = OutputTarget(plan.outPath); !target) {
        std::fprintf(stderr, "autoplay: the result log cannot be written, so nothing is played: %s\n",
                     target.Describe().c_str());
        plan.refused = 1;
        return plan;
    }
    plan.pool = PoolOptions(c, *table, std::move(levels), RunSeed(c, global));
    if (!c.shard.empty()) {
        plan.shard = PrepareShard(c.shard, c.out, table->text, c.repeats, plan.pool);
        if (!plan.shard) plan.refused = 2;
    }
    return plan;
}

int RunAutoplay(const GlobalOptions& global) {
    const RunPlan plan = PlanRun(g_autoplay, global);
    if (plan.refused) return plan.refused;
    const std::optional<ShardRecord>& shard = plan.shard;
    const AutoplayPoolOutcome outcome =
        shard && shard->plays == 0 ? AutoplayPoolOutcome{} : RunAutoplayPool(plan.pool);
    if (!outcome.started) return 1;
    const bool written =
        shard ? FinishShard(*shard, plan.outPath, outcome) : AppendToLog(plan.outPath, outcome.results);
    PrintSummary(outcome);
    if (outcome.interrupted) return 128 + outcome.interrupted;
    return (written && outcome.failures.empty()) ? 0 : 1;
}

// A worker ends with the tool that started it, however the tool ends; only the
// tool decides when a run is interrupted (a terminal's Ctrl-C reaches both).
bool TieToParent(long parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGINT, SIG_IGN);
    return parent <= 0 || getppid() == static_cast<pid_t>(parent);
}

int RunWorker(const GlobalOptions&) {
    const WorkerCommand& c = g_worker;
    if (!TieToParent(c.parent)) return 1;  // the tool ended before the worker started
    if (!c.table.empty()) {
        auto text = ReadInputFile(c.table);
        if (!text) {
            text.problems().Log("Autoplay worker: ");
            return 1;
        }
        OverrideTextAsset("levels.csv", std::move(*text));
    }
    // The reports go out on a descriptor of their own; anything else the game
    // prints lands in the worker's log instead.
    const int reports = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    std::FILE* out = fdopen(reports, "w");
    if (!out) return 1;
    AutoplaySettings s;
    s.seed = c.seed;
    s.timeScale = c.timeScale;
    s.customMoves = c.customMoves;
    s.gameLimit = c.gameLimit;
    WorkerFaults faults;
    if (!ParsePlay(c.failPlay, faults.failAt) || !ParsePlay(c.hangPlay, faults.hangAt) ||
        !ParseInterrupt(c.interruptPlay, faults.interruptAt, faults.interruptSignal))
        return 2;
    const int status = RunAutoplayWorker(s, stdin, out, faults);
    std::fclose(out);
    return status;
}

SubcommandRegistration autoplayCommand(
    "autoplay", "Play levels headless with the automatic player and log every play", [](CLI::App& app) {
        g_autoplayApp = &app;
        AutoplayCommand& c = g_autoplay;
        app.add_option("--levels", c.levels, "Levels to play, A-B")->required();
        app.add_option("--repeats", c.repeats, "Plays of each level (default 1)");
        app.add_option("--jobs", c.jobs, "Worker processes (default: the number of cores; no more than the cores "
                                         "unless --jobs-above-cores)");
        app.add_flag("--jobs-above-cores", c.jobsAboveCores, "Allow --jobs above the number of cores (at most 256)");
        app.add_option("--seed", c.seed, "Seed of the run; the same seed gives the same log")->check(SeedCheck());
        app.add_option("--time-scale", c.timeScale,
                       "Game speed while playing, 1 to 10 (default 1). Levels 1-10 played twice each with one "
                       "seed: 7 of 20 won at 1, 8 at 3, 7 at 10, in 8.6, 5.6 and 3.4 s; above 10 the plays stop "
                       "agreeing (8 won at 30 with a third more game time, 11 at 100, 20 at 1000) and get no "
                       "faster (3.1 s at 30, 5.1 s at 100)");
        app.add_option("--custom-moves", c.customMoves,
                       "Move limit of every level instead of the table's (1 to 1000; leave it out for the table's)");
        app.add_option("--table", c.table, "Level table to play instead of the shipped one");
        app.add_option("--out", c.out,
                       "Result log to append to (default: AutoplayResult.csv in the data folder); a symbolic "
                       "link is written through to its file, anything but a regular file is refused");
        app.add_option("--limit", c.playLimit, "Wall seconds one play may take before its worker is stopped (120)");
        app.add_option("--game-limit", c.gameLimit, "Game seconds after which a play is given up (3600)");
        app.add_option("--shard", c.shard,
                       "Play only slice K of N of the run (K/N), into a log of its own for merge-results");
        // For tests of the tool: a worker crashes, or stops answering, at that play.
        app.add_option("--fail-play", c.failPlay)->group("");
        app.add_option("--hang-play", c.hangPlay)->group("");
        app.add_option("--interrupt-play", c.interruptPlay)->group("");
        return SubcommandRun(RunAutoplay);
    });

SubcommandRegistration workerCommand("autoplay-worker", "", [](CLI::App& app) {
    app.group("");  // started by `autoplay` only
    WorkerCommand& c = g_worker;
    app.add_option("--seed", c.seed);
    app.add_option("--time-scale", c.timeScale);
    app.add_option("--custom-moves", c.customMoves);
    app.add_option("--table", c.table);
    app.add_option("--game-limit", c.gameLimit);
    app.add_option("--fail-play", c.failPlay);
    app.add_option("--hang-play", c.hangPlay);
    app.add_option("--interrupt-play", c.interruptPlay);
    app.add_option("--parent", c.parent);
    return SubcommandRun(RunWorker);
});

}  // namespace
