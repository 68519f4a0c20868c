// `tavorin merge-results`: joins the logs of the shards of one autoplay run
// (`tavorin autoplay --shard K/N`) into the log that one run would have written.
//
//   tavorin merge-results shard-1.csv shard-2.csv shard-3.csv --out AutoplayResult.csv
//
// The shards are checked against the records beside their logs: all of one run,
// each once, none missing, none changed since it was played. The plays are then
// appended to the output log as that one run would have appended them.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "autoplay/result_log.h"
#include "autoplay/shards.h"
#include "platform/services.h"

using tav::ReadTextFile;
using tav::WriteTextFileAtomically;

namespace {

struct MergeCommand {
    std::vector<std::string> shards;
    std::string out;
};

MergeCommand g_merge;

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

int RunMerge(const GlobalOptions&) {
    const MergeCommand& c = g_merge;
    std::vector<ShardFile> files;
    bool unreadable = false;
    for (const std::string& path : c.shards) {
        if (SameFile(path, c.out)) {
            std::fprintf(stderr, "merge-results: --out %s is one of the shard logs\n", c.out.c_str());
            return 2;
        }
        auto log = ReadTextFile(path);
        if (!log) {
            std::fprintf(stderr, "merge-results: the shard log %s cannot be read\n", path.c_str());
            unreadable = true;
            continue;
        }
        files.push_back({path, std::move(*log), ReadTextFile(ShardRecordPath(path))});
    }
    if (unreadable) return 1;

    const ShardMerge merge = MergeShards(files);
    if (!merge.problems.empty()) {
        for (const std::string& p : merge.problems) std::fprintf(stderr, "merge-results: %s\n", p.c_str());
        std::fprintf(stderr, "merge-results: nothing written to %s\n", c.out.c_str());
        return 1;
    }
    for (const std::string& w : merge.warnings) std::fprintf(stderr, "merge-results: %s\n", w.c_str());

    if (!merge.plays.empty()) {
        const std::string before = ReadTextFile(c.out).value_or("");
        if (!WriteTextFileAtomically(c.out, AppendAutoplayPlays(before, merge.plays))) {
            std::fprintf(stderr, "merge-results: the result log %s cannot be written\n", c.out.c_str());
            return 1;
        }
    }
    std::printf("merge-results: %zu shards, %zu plays appended to %s\n", files.size(), merge.plays.size(),
                c.out.c_str());
    return merge.failed == 0 ? 0 : 1;
}

SubcommandRegistration mergeCommand(
    "merge-results", "Join the logs of the shards of one autoplay run into the log of the whole run",
    [](CLI::App& app) {
        MergeCommand& c = g_merge;
        app.add_option("shards", c.shards, "The shards' logs (written by autoplay --shard K/N)")->required();
        app.add_option("--out", c.out, "Result log to append the run's plays to")->required();
        return SubcommandRun(RunMerge);
    });

}  // namespace
