// One autoplay worker: the level scene played again and again by the automatic
// player, through the game's own range run, in a runtime of its own.

#include "app/autoplay_worker.h"

#include <signal.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "autoplay/autoplay_manager.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "platform/store_values.h"
#include "progress/player_keys.h"
#include "scenes/match3_scene.h"
#include "scenes/scenes.h"

using tav::GameObject;
using tav::HeadlessRuntime;
using tav::LogError;
using tav::LogWarning;
using tav::PlayerStore;
using tav::Runtime;
using tav::SetLocalNow;
using tav::StoreValues;
using tav::TimeState;

namespace {

// A fixed moment for every play: lives and countdowns read the same clock each time.
constexpr int64_t kPlayClock = 1'700'000'000;

// The worker's store: in memory, and cleared at the start of every play except
// for the keys through which the range run knows where it stands.
class RunStore final : public PlayerStore {
public:
    int32_t GetInt(const std::string& key, int32_t def) const override { return values_.GetInt(key, def); }
    void SetInt(const std::string& key, int32_t value) override { values_.SetInt(key, value); }
    std::string GetString(const std::string& key) const override { return values_.GetString(key); }
    void SetString(const std::string& key, const std::string& value) override { values_.SetString(key, value); }
    bool HasKey(const std::string& key) const override { return values_.HasKey(key); }
    void DeleteKey(const std::string& key) override { values_.DeleteKey(key); }
    void Save() override {}

    // Both keys are copied only when present, so a key that was never set stays unset instead of
    // turning up as 0. Everything else the last play stored goes with the old values.
    void ClearForNextPlay() {
        const std::string last(keys::LastPlayedLevel.name), times(keys::AutoPlayedTimes.name);
        StoreValues kept;
        if (values_.HasKey(last)) kept.SetInt(last, values_.GetInt(last, 0));
        if (values_.HasKey(times)) kept.SetInt(times, values_.GetInt(times, 0));
        values_ = std::move(kept);
    }

private:
    StoreValues values_;
};

uint64_t Mix(uint64_t z) {
    // SplitMix64's finaliser: every input bit reaches every output bit.
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The order matters: BeginPlay names each play by its position in this list, so it must be the
// order in which the range run makes them. Levels 3 to 4 with first 0 and count 2 give (3,0),
// (3,1), (4,0), (4,1).
std::vector<PlayKey> Expand(const PlayUnit& u) {
    std::vector<PlayKey> plays;
    for (int level = u.from; level <= u.to; ++level)
        for (int i = 0; i < u.count; ++i) plays.push_back({level, u.first + i});
    return plays;
}

}  // namespace

// Mixing after each part keeps level and index apart: with plain XOR, level 1 index 2 and level 2
// index 1 would share a seed.
uint64_t PlaySeed(uint64_t seed, int level, int index) {
    return Mix(Mix(Mix(seed) ^ static_cast<uint32_t>(level)) ^ static_cast<uint32_t>(index));
}

// Works in two passes and relies on sorted input. (3,0), (3,1), (4,0), (4,1), (5,0) become the
// segments 3 x 2, 4 x 2 and 5 x 1, and then two units: levels 3 to 4 with count 2, and level 5
// with count 1.
std::vector<PlayUnit> GroupPlays(const std::vector<PlayKey>& plays) {
    // Runs of consecutive indices of one level...
    std::vector<PlayUnit> segments;
    for (const PlayKey& p : plays) {
        if (!segments.empty()) {
            PlayUnit& last = segments.back();
            // A repeated play does not continue the run of indices, so it starts a segment of its
            // own and is played again.
            if (last.from == p.level && last.first + last.count == p.index) {
                ++last.count;
                continue;
            }
        }
        segments.push_back({p.level, p.level, p.index, 1});
    }
    // ...then whole levels in a row that are played alike.
    std::vector<PlayUnit> units;
    for (const PlayUnit& s : segments) {
        if (!units.empty()) {
            PlayUnit& last = units.back();
            if (last.to + 1 == s.from && last.first == s.first && last.count == s.count) {
                last.to = s.to;
                continue;
            }
        }
        units.push_back(s);
    }
    return units;
}

// ---- The runner --------------------------------------------------------------------

AutoplayRangeRunner::AutoplayRangeRunner(AutoplaySettings settings, Events events, Match3Builder builder)
    : settings_(settings), events_(std::move(events)), builder_(std::move(builder)) {
    if (!builder_) builder_ = [](Runtime& rt, const std::function<void(GameObject&)>& configure) {
        BuildMatch3Scene(rt, configure);
    };
    rt_ = std::make_unique<HeadlessRuntime>(std::make_unique<RunStore>());
    RegisterGameScenes(*rt_);
    // BeginPlay goes first, so the store, clock and random generator are set before any object of
    // the scene is built. Each reload of the scene comes through here, which is how plays are
    // counted.
    rt_->RegisterScene("Match3", [this](Runtime& rt) {
        BeginPlay();
        builder_(rt, [this](GameObject& level) { Configure(level); });
    });
}

// Defined here because the header only declares HeadlessRuntime, and unique_ptr needs the whole
// type to delete it.
AutoplayRangeRunner::~AutoplayRangeRunner() = default;

void AutoplayRangeRunner::BeginPlay() {
    if (started_ >= order_.size()) {
        // The range run went past the plays it was given; such a play is not reported.
        LogWarning("Autoplay: the level scene was loaded once more than the run asked for");
        current_ = {};
        return;
    }
    current_ = order_[started_++];
    currentSeed_ = PlaySeed(settings_.seed, current_.level, current_.index);
    // The cast holds because the constructor gave the runtime a RunStore.
    static_cast<RunStore&>(rt_->store()).ClearForNextPlay();
    TimeState& t = rt_->time();
    // Back to 0 for each play: RunOnce compares this clock with the game limit, and the result
    // takes its game seconds from it.
    t.time = t.unscaledTime = t.fixedTime = 0;
    t.timeScale = settings_.timeScale;
    rt_->random().Seed(currentSeed_);
    SetLocalNow(kPlayClock);
    if (events_.begin) events_.begin(current_, currentSeed_);
}

// Sets up the level object before the scene wakes. The player gets the level range and repeat
// count of the unit, but not its first index; the true index comes from order_ through current_.
void AutoplayRangeRunner::Configure(GameObject& level) {
    auto* session = level.GetComponent<LevelManager>();
    auto* player = level.GetComponent<AutoplayManager>();
    if (!player) player = &level.AddComponent<AutoplayManager>();
    if (session) {
        session->autoPlay = true;
        session->useProgressStore = false;
        session->continueToNextLevel = false;
    } else {
        LogError("Autoplay: the level scene has no level session");
    }
    player->autoplayThisLevel = false;
    player->autoplayRange = true;
    player->autoplayFrom = unit_.from;
    player->autoplayTo = unit_.to;
    player->autoPlayRepeats = unit_.count;
    player->useCustomMoveLimit = settings_.customMoves > 0;
    player->customMoveLimit = settings_.customMoves;
    player->timeScale = settings_.timeScale;
    player->logResult = true;
    player->onResultSaved = [this](int levelNumber, int moves, bool won) {
        // Drops a second report for a play already logged (logged_ has caught up with started_)
        // and a report for another level. Either would move logged_ on and end the run too early.
        if (logged_ >= started_ || levelNumber != current_.level) {
            LogWarning("Autoplay: level {} was logged while level {} was being played", levelNumber, current_.level);
            return;
        }
        PlayResult r{current_, currentSeed_, moves, won, rt_->time().time};
        gameSeconds_ += r.gameSeconds;
        ++logged_;
        if (events_.end) events_.end(r);
    };
}

// Plays one unit until all its plays are logged or one passes the game limit. In the second case
// `left` receives the plays after it; otherwise it stays as it was.
void AutoplayRangeRunner::RunOnce(const PlayUnit& unit, std::vector<PlayKey>& left) {
    unit_ = unit;
    order_ = Expand(unit);
    started_ = logged_ = 0;
    // Both keys are zeroed before the first load, so the range run does not carry on from where
    // the previous unit stood. ClearForNextPlay then keeps them from play to play.
    SetInt(rt_->store(), keys::LastPlayedLevel, 0);
    SetInt(rt_->store(), keys::AutoPlayedTimes, 0);
    rt_->LoadSceneNow("Match3");
    while (logged_ < order_.size()) {
        // Checked between steps, so the time spent can pass the limit by up to one step. With 4
        // plays and logged_ at 1, the second play is given up and the last two are left.
        if (rt_->time().time > settings_.gameLimit) {
            const double spent = rt_->time().time;
            gameSeconds_ += spent;
            if (events_.hung) events_.hung(current_, currentSeed_, spent);
            // The run goes on after the play given up, as a run of its own.
            left.assign(order_.begin() + static_cast<std::ptrdiff_t>(logged_) + 1, order_.end());
            return;
        }
        rt_->Step();
    }
}

// A hung play splits the unit. If (4,0) hangs in levels 3 to 5 with count 2, the rest is (4,1)
// alone and then level 5 with count 2. Each hang drops one play, so the loop ends.
void AutoplayRangeRunner::Run(const PlayUnit& unit) {
    if (unit.count < 1 || unit.to < unit.from) return;
    std::deque<PlayUnit> pending{unit};
    while (!pending.empty()) {
        const PlayUnit next = pending.front();
        pending.pop_front();
        std::vector<PlayKey> left;
        RunOnce(next, left);
        const std::vector<PlayUnit> rest = GroupPlays(left);
        // Put at the front, so the remaining plays keep their order.
        pending.insert(pending.begin(), rest.begin(), rest.end());
    }
}

// ---- The worker process ------------------------------------------------------------

int RunAutoplayWorker(const AutoplaySettings& settings, std::FILE* in, std::FILE* out, const WorkerFaults& faults) {
    AutoplayRangeRunner::Events events;
    // The line is flushed before any fault acts, so the parent knows which play was under way when
    // the worker dies or falls silent. The other events flush too, as stdio would hold lines back
    // in a pipe.
    events.begin = [out, faults](PlayKey p, uint64_t seed) {
        std::fprintf(out, "begin %d %d %" PRIu64 "\n", p.level, p.index, seed);
        std::fflush(out);
        if (p == faults.failAt) std::abort();
        if (p == faults.interruptAt) kill(getppid(), faults.interruptSignal);
        if (p == faults.hangAt || p == faults.interruptAt)
            for (;;) pause();
    };
    events.end = [out](const PlayResult& r) {
        std::fprintf(out, "end %d %d %d %d %.6f\n", r.play.level, r.play.index, r.moves, r.won ? 1 : 0,
                     r.gameSeconds);
        std::fflush(out);
    };
    events.hung = [out](PlayKey p, uint64_t seed, double spent) {
        std::fprintf(out, "hung %d %d %" PRIu64 " %.6f\n", p.level, p.index, seed, spent);
        std::fflush(out);
    };
    // One runner serves all units, so the runtime is built once and BeginPlay alone gives each
    // play its fresh start.
    AutoplayRangeRunner runner(settings, events);
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        PlayUnit u;
        if (std::sscanf(line, "unit %d %d %d %d", &u.from, &u.to, &u.first, &u.count) != 4) {
            LogError("Autoplay worker: not a unit: {}", line);
            return 2;
        }
        runner.Run(u);
        // Sent after hung plays too, and for a unit with nothing to play, so each unit read gets
        // its answer.
        std::fprintf(out, "done\n");
        std::fflush(out);
    }
    return 0;
}
