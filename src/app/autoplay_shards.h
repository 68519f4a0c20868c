#pragma once
// `tavorin autoplay --shard K/N`: the shard's plays handed to the worker pool,
// and the shard's log written with its record beside it (autoplay/shards.h).

#include <optional>
#include <string>
#include <vector>

#include "app/autoplay_pool.h"
#include "app/autoplay_worker.h"
#include "autoplay/shards.h"
#include "platform/problems.h"

// The plays of shard K of N of a run of `levels` x `repeats`, in the run's order.
std::vector<PlayKey> ShardPlays(const std::vector<int>& levels, int repeats, ShardSpec shard);

// Those plays cut into units for `jobs` workers: about four units per worker.
std::vector<PlayUnit> ShardUnits(const std::vector<PlayKey>& plays, int jobs);

// Writes the shard's log afresh (it holds this shard's plays only) and then its
// record; what cannot be written when either cannot (none: both were written).
tav::Problems WriteShard(const std::string& logPath, ShardRecord record, const std::vector<PlayResult>& results);

// The option parsing's hook: checks `--shard K/N` (a log of its own is needed;
// the caller sees to the seed), hands the shard's units to the pool and returns the record the
// shard will write; nullopt, with the reason printed, when the shard cannot run.
std::optional<ShardRecord> PrepareShard(const std::string& spec, const std::string& out,
                                        const std::string& tableText, int repeats, AutoplayPoolOptions& pool);

// Writes the shard's log and record once its plays are done, and says so.
bool FinishShard(ShardRecord record, const std::string& logPath, const AutoplayPoolOutcome& outcome);
