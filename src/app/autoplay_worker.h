#pragma once
// One autoplay worker: plays levels headless through the game's own range run
// (the store keys "LastPlayedLevel" and "AutoPlayedTimes", a reload of the level
// scene between plays, and the automatic player's result log) in a runtime of
// its own with an in-memory store.
//
// Every play is made alike whatever ran before it in the same worker: it starts
// from a clean store (only the range run's keys stay), at game time 0, with the
// random generator seeded from (seed, level, play index). So the same seed gives
// the same plays however the levels are spread over workers.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tav {
class Runtime;
class GameObject;
class HeadlessRuntime;
}  // namespace tav

// How every play of a run is made.
struct AutoplaySettings {
    uint64_t seed = 0;
    float timeScale = 1;
    int customMoves = 0;        // above 0: the move limit of every level
    double gameLimit = 3600;    // game seconds after which a play is given up as hung
};

// A stretch of plays: levels `from`..`to`, and of each level the plays
// `first`..`first + count - 1` (a range run of `count` repeats).
struct PlayUnit {
    int from = 0, to = 0, first = 0, count = 0;
    int plays() const { return (to - from + 1) * count; }
    friend bool operator==(const PlayUnit&, const PlayUnit&) = default;
};

// One play, as the level scene reports it.
struct PlayKey {
    int level = 0, index = 0;
    friend auto operator<=>(const PlayKey&, const PlayKey&) = default;
};

struct PlayResult {
    PlayKey play;
    uint64_t seed = 0;
    int moves = 0;
    bool won = false;
    double gameSeconds = 0;
};

// The seed of one play, from the run's seed, the level and the play's index.
uint64_t PlaySeed(uint64_t seed, int level, int index);

// Groups plays (in level order, then index order) into as few units as the range
// run can play: consecutive indices of one level, and whole levels in a row that
// share their first index and count.
std::vector<PlayUnit> GroupPlays(const std::vector<PlayKey>& plays);

// The level scene builder: builds "Match3" into the runtime and runs `configure`
// on its "Level" object before the scene wakes up.
using Match3Builder = std::function<void(tav::Runtime&, const std::function<void(tav::GameObject&)>&)>;

class AutoplayRangeRunner {
public:
    struct Events {
        std::function<void(PlayKey, uint64_t seed)> begin;        // a play's scene is being built
        std::function<void(const PlayResult&)> end;               // a play was logged
        std::function<void(PlayKey, uint64_t seed, double)> hung;  // a play passed the game-time limit
    };

    AutoplayRangeRunner(AutoplaySettings settings, Events events, Match3Builder builder = {});
    ~AutoplayRangeRunner();

    // Plays a unit to its end. Plays given up as hung are reported and skipped.
    void Run(const PlayUnit& unit);

    tav::HeadlessRuntime& runtime() { return *rt_; }
    double gameSeconds() const { return gameSeconds_; }

private:
    void RunOnce(const PlayUnit& unit, std::vector<PlayKey>& left);
    void BeginPlay();
    void Configure(tav::GameObject& level);

    AutoplaySettings settings_;
    Events events_;
    Match3Builder builder_;
    std::unique_ptr<tav::HeadlessRuntime> rt_;
    // The run in progress.
    PlayUnit unit_;
    std::vector<PlayKey> order_;  // the plays of the run, in the order the range run makes them
    size_t started_ = 0;          // plays whose scene has been built
    size_t logged_ = 0;           // plays logged
    PlayKey current_;
    uint64_t currentSeed_ = 0;
    double gameSeconds_ = 0;
};

// The worker process: reads "unit FROM TO FIRST COUNT" lines from `in`, plays
// each, and writes "begin L I SEED", "end L I MOVES WON GAMESECONDS",
// "hung L I SEED GAMESECONDS" and "done" lines to `out`. Ends at end of input.
// `failAt` and `hangAt` make the worker abort, or stop answering, when that play
// begins: they let the tool's handling of a crashed or hung worker be tested.
// `interruptAt` makes the worker send `interruptSignal` to its parent when that
// play begins, and then stop answering: an interrupted run, made at a known play.
struct WorkerFaults {
    PlayKey failAt{-1, -1}, hangAt{-1, -1}, interruptAt{-1, -1};
    int interruptSignal = 0;
};
int RunAutoplayWorker(const AutoplaySettings& settings, std::FILE* in, std::FILE* out,
                      const WorkerFaults& faults = {});
