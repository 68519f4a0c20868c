#pragma once
// Autoplay shards: one run's plays cut into N slices that machines play apart
// (`tavorin autoplay --shard K/N`) and that `tavorin merge-results` joins into
// the log one run would have written.
//
// The plays of a run are its (level, play) pairs in level order, then play
// order; shard K of N plays the K-th of N consecutive slices of them, each play
// with the seed it has in the whole run. Beside its result log (whose lines are
// the game's own) a shard writes a record, LOG + ".shard":
//
//   tavorin-autoplay-shard 1
//   shard 2/4
//   program 0.1.0
//   seed 7
//   levels 1-18,20
//   repeats 100
//   table 9c1d0e3a5b7f2c44
//   settings time-scale=1.000000000 custom-moves=0 game-limit=3600.000
//   plays 500
//   failed 0
//   log 51f0aa0e2c9d8b13
//
// "table" and "log" are digests of the level table's text and of the shard's
// log; everything from "program" to "settings" names the run, so shards of two
// runs are told apart, and a log changed after its shard was played is caught.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "autoplay/result_log.h"
#include "platform/problems.h"

struct ShardSpec {
    int index = 1, count = 1;  // K and N, 1 <= K <= N
    friend bool operator==(const ShardSpec&, const ShardSpec&) = default;
};

// "K/N" with 1 <= K <= N; nullopt for anything else.
std::optional<ShardSpec> ParseShardSpec(std::string_view text);

// The plays [first, second) of a run of `total` plays that a shard plays.
// The N slices cover the run once, in order, and differ in size by one at most.
std::pair<size_t, size_t> ShardSlice(size_t total, ShardSpec shard);

// What makes the plays of a run what they are.
struct ShardRun {
    std::string program;      // the program's version
    uint64_t seed = 0;
    std::vector<int> levels;  // the levels played, ascending
    int repeats = 1;
    std::string table;        // digest of the level table's text
    std::string settings;     // the play settings, as text
    friend bool operator==(const ShardRun&, const ShardRun&) = default;
};

struct ShardRecord {
    ShardRun run;
    ShardSpec shard;
    size_t plays = 0;   // plays in the shard
    size_t failed = 0;  // of those, plays that crashed or hung and are not in the log
    std::string log;    // digest of the shard's result log
};

// A short digest of a text (64-bit FNV-1a, 16 hex digits): enough to tell two
// tables or a changed log apart, not a defence against forgery.
std::string TextDigest(std::string_view text);

// "1-18,20" and back.
std::string FormatLevelList(const std::vector<int>& levels);
std::optional<std::vector<int>> ParseLevelList(std::string_view text);

std::string ShardRecordPath(const std::string& logPath);  // logPath + ".shard"
std::string FormatShardRecord(const ShardRecord& record);
// The record, or what is wrong with a text that is not such a record.
tav::Result<ShardRecord> ParseShardRecord(const std::string& text);

// One shard as `merge-results` is given it: its log's path and text, and its
// record's text (nullopt when there is no record beside the log).
struct ShardFile {
    std::string path;
    std::string log;
    std::optional<std::string> record;
};

struct ShardMerge {
    std::vector<std::string> problems;  // why the shards cannot be merged; empty when they can
    std::vector<std::string> warnings;  // merged, but something is worth saying (failed plays)
    std::vector<std::pair<int, AutoplayPlay>> plays;  // every play, in the order one run logs them
    size_t failed = 0;
};

// Checks that the files are the shards 1..N of one run, each once, with their
// logs as they were written, and gathers their plays in the run's order.
ShardMerge MergeShards(const std::vector<ShardFile>& files);

