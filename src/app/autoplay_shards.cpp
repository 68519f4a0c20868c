/*
 * Runs one shard of an autoplay run: checks its options, turns its slice of the run into units for
 * the pool, and writes down what came back. PrepareShard comes before the pool runs and
 * FinishShard after it. The caller carries the ShardRecord between them; FinishShard adds the
 * failure count and WriteShard the log's digest.
 */
#include "app/autoplay_shards.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/services.h"

using tav::ProgramVersion;
using tav::WriteTextFileAtomically;

// The run counts as one list with a level's repeats side by side, so a level may be split between
// shards. With levels {5, 9} and 3 repeats there are 6 plays, and position 4 is level 9, index 1.
std::vector<PlayKey> ShardPlays(const std::vector<int>& levels, int repeats, ShardSpec shard) {
    if (repeats < 1) return {};
    const size_t total = levels.size() * static_cast<size_t>(repeats);
    const auto [first, last] = ShardSlice(total, shard);
    std::vector<PlayKey> plays;
    plays.reserve(last - first);
    for (size_t i = first; i < last; ++i)
        plays.push_back({levels[i / static_cast<size_t>(repeats)], static_cast<int>(i % static_cast<size_t>(repeats))});
    return plays;
}

std::vector<PlayUnit> ShardUnits(const std::vector<PlayKey>& plays, int jobs) {
    const size_t pieces = 4 * static_cast<size_t>(std::max(1, jobs));
    // Rounded up, so there are never more pieces than asked for: 20 plays for 2 jobs aim at 8
    // pieces, (20 + 7) / 8 = 3 plays each, which makes 7.
    const size_t per = std::max<size_t>(1, (plays.size() + pieces - 1) / pieces);
    std::vector<PlayUnit> units;
    for (size_t i = 0; i < plays.size(); i += per) {
        const std::vector<PlayKey> piece(plays.begin() + static_cast<std::ptrdiff_t>(i),
                                         plays.begin() + static_cast<std::ptrdiff_t>(std::min(plays.size(), i + per)));
        // A piece that covers its levels unevenly becomes several units, so there can be more
        // units than pieces.
        const std::vector<PlayUnit> grouped = GroupPlays(piece);
        units.insert(units.end(), grouped.begin(), grouped.end());
    }
    return units;
}

tav::Problems WriteShard(const std::string& logPath, ShardRecord record, const std::vector<PlayResult>& results) {
    std::vector<std::pair<int, AutoplayPlay>> plays;
    for (const PlayResult& r : results) plays.emplace_back(r.play.level, AutoplayPlay{r.moves, r.won});
    const std::string log = AppendAutoplayPlays("", plays);
    record.log = TextDigest(log);
    // The record goes last: a shard cut short leaves a log whose record is missing
    // or names another digest, and the merge refuses it.
    const std::string recordPath = ShardRecordPath(logPath);
    // A failed removal is not reported: the old record still carries the digest of the log it was
    // written for.
    std::error_code ignored;
    std::filesystem::remove(recordPath, ignored);
    if (!WriteTextFileAtomically(logPath, log))
        return tav::Problem{"", 0, "", "the shard's log " + logPath + " cannot be written"};
    if (!WriteTextFileAtomically(recordPath, FormatShardRecord(record)))
        return tav::Problem{"", 0, "", "the shard's record " + recordPath + " cannot be written"};
    return {};
}

std::optional<ShardRecord> PrepareShard(const std::string& spec, const std::string& out,
                                        const std::string& tableText, int repeats, AutoplayPoolOptions& pool) {
    const auto shard = ParseShardSpec(spec);
    if (!shard) {
        std::fprintf(stderr, "autoplay: --shard wants K/N with 1 <= K <= N, not \"%s\"\n", spec.c_str());
        return std::nullopt;
    }
    if (out.empty()) {
        std::fprintf(stderr, "autoplay: --shard needs --out, the shard's own log\n");
        return std::nullopt;
    }
    ShardRecord record;
    record.shard = *shard;
    record.run.program = ProgramVersion();
    record.run.seed = pool.settings.seed;
    record.run.levels = pool.levels;
    record.run.repeats = repeats;
    record.run.table = TextDigest(tableText);
    char settings[160];
    std::snprintf(settings, sizeof settings, "time-scale=%.9f custom-moves=%d game-limit=%.3f",
                  static_cast<double>(pool.settings.timeScale), pool.settings.customMoves, pool.settings.gameLimit);
    record.run.settings = settings;
    const std::vector<PlayKey> plays = ShardPlays(pool.levels, repeats, *shard);
    record.plays = plays.size();
    // A shard without plays sets an empty list here, which differs from leaving the field unset.
    pool.units = ShardUnits(plays, pool.jobs);
    return record;
}

// Failed plays are only counted in the record; the result is false just when the log or the record
// cannot be written.
bool FinishShard(ShardRecord record, const std::string& logPath, const AutoplayPoolOutcome& outcome) {
    record.failed = outcome.failures.size();
    if (const tav::Problems problems = WriteShard(logPath, record, outcome.results); !problems.empty()) {
        std::fprintf(stderr, "autoplay: %s\n", problems.Describe().c_str());
        return false;
    }
    std::printf("autoplay: shard %d/%d: %zu plays written to %s, its record to %s\n", record.shard.index,
                record.shard.count, outcome.results.size(), logPath.c_str(), ShardRecordPath(logPath).c_str());
    return true;
}
