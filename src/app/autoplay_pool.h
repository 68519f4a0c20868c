#pragma once
// The autoplay tool's workers: the plays of a run shared out over worker
// processes (the same program, started without a shell), followed as they
// report, stopped when one hangs, replaced when one crashes, and their result
// logs merged in level order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay_worker.h"

struct AutoplayPoolOptions {
    std::vector<int> levels;  // the levels to play, ascending
    int repeats = 1;
    int jobs = 1;
    AutoplaySettings settings;
    std::string table;         // a level table to play instead of the shipped one; empty: shipped
    double playLimit = 120;    // wall seconds one play may take before its worker is stopped
    std::string workerBinary;  // the program to start as a worker; empty: this program
    bool progress = false;     // draw a progress bar on standard error
    WorkerFaults faults;       // tests of the tool itself only
    // The units to play instead of `levels` x `repeats` (one shard of a run).
    std::optional<std::vector<PlayUnit>> units;
};

struct PlayFailure {
    PlayKey play;
    uint64_t seed = 0;
    std::string what;    // "crashed", "hung", ...
    std::string detail;  // the end of the worker's own log, when it has one
};

struct AutoplayPoolOutcome {
    std::vector<PlayResult> results;  // by level, then play index
    std::vector<PlayFailure> failures;
    double wallSeconds = 0;
    double gameSeconds = 0;  // game time of the plays that ended
    bool started = true;     // false when no worker could be started at all
    int interrupted = 0;     // the signal (SIGINT, SIGTERM) that cut the run short; 0: it ran to its end
    size_t planned = 0;      // plays the run was to make
};

// The plays of `levels` x `repeats`, cut into units for `jobs` workers: about
// four units per worker, so that a slow level does not hold the others up.
std::vector<PlayUnit> SplitIntoUnits(const std::vector<int>& levels, int repeats, int jobs);

AutoplayPoolOutcome RunAutoplayPool(const AutoplayPoolOptions& options);
