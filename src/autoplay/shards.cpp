/*
 * Cuts a run into shards, writes and reads the record that describes a shard, and joins shard logs
 * again. ParseShardSpec gives K and N, ShardSlice turns them into a range of plays, and
 * FormatShardRecord stores what was played with the log's digest. MergeShards goes the other way:
 * it parses each record, checks the log against its digest, checks that the records form one
 * complete run, and only then reads the plays. Formatting and parsing must change together, since
 * each parser accepts what its formatter writes.
 */
#include "autoplay/shards.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <sstream>

namespace {

// ParseShardRecord wants exactly this as the first line, so changing it makes records already
// written unreadable.
constexpr std::string_view kMagic = "tavorin-autoplay-shard 1";

// Stricter than from_chars alone: either sign is refused, so a result is never negative, and so
// are spaces, trailing characters and values that do not fit T.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    T v{};
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string Describe(const ShardRun& r) {
    return "seed " + std::to_string(r.seed) + ", levels " + FormatLevelList(r.levels) + ", " +
           std::to_string(r.repeats) + " repeats";
}

// What differs between two runs, for the message that refuses them.
std::string Difference(const ShardRun& a, const ShardRun& b) {
    std::vector<std::string> parts;
    if (a.seed != b.seed) parts.push_back("seed " + std::to_string(b.seed) + " instead of " + std::to_string(a.seed));
    if (a.levels != b.levels)
        parts.push_back("levels " + FormatLevelList(b.levels) + " instead of " + FormatLevelList(a.levels));
    if (a.repeats != b.repeats)
        parts.push_back(std::to_string(b.repeats) + " repeats instead of " + std::to_string(a.repeats));
    if (a.table != b.table) parts.push_back("another level table");
    if (a.settings != b.settings) parts.push_back("settings " + b.settings + " instead of " + a.settings);
    if (a.program != b.program) parts.push_back("program " + b.program + " instead of " + a.program);
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    return out;
}

}  // namespace

std::optional<ShardSpec> ParseShardSpec(std::string_view text) {
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    auto k = ParseNumber<int>(text.substr(0, slash));
    auto n = ParseNumber<int>(text.substr(slash + 1));
    // With K at least 1 and at most N, N is also at least 1, so ShardSlice can divide by it.
    if (!k || !n || *k < 1 || *k > *n) return std::nullopt;
    return ShardSpec{*k, *n};
}

std::pair<size_t, size_t> ShardSlice(size_t total, ShardSpec shard) {
    const auto k = static_cast<unsigned long long>(shard.index), n = static_cast<unsigned long long>(shard.count);
    const auto t = static_cast<unsigned long long>(total);
    // The end of slice K is computed exactly as the start of slice K + 1, so there is neither gap
    // nor overlap. Ten plays in 4 shards give [0,2), [2,5), [5,7) and [7,10). With fewer plays
    // than shards some slices are empty.
    return {static_cast<size_t>((k - 1) * t / n), static_cast<size_t>(k * t / n)};
}

std::string TextDigest(std::string_view text) {
    uint64_t h = 0xcbf29ce484222325ull;
    // Unsigned bytes keep the digest the same whether char is signed or not. Digests are stored in
    // records, so any change to this loop makes older logs look altered.
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    // 16 digits, padded with zeros, and the terminator.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::string FormatLevelList(const std::vector<int>& levels) {
    std::string out;
    for (size_t i = 0; i < levels.size();) {
        // j runs to the end of the consecutive numbers that start at i: 1, 2, 3, 5 gives "1-3,5".
        // A run of two is written as a range as well.
        size_t j = i;
        while (j + 1 < levels.size() && levels[j + 1] == levels[j] + 1) ++j;
        if (!out.empty()) out += ',';
        out += std::to_string(levels[i]);
        if (j > i) out += "-" + std::to_string(levels[j]);
        i = j + 1;
    }
    return out;
}

std::optional<std::vector<int>> ParseLevelList(std::string_view text) {
    std::vector<int> levels;
    // An empty list is valid and is what FormatLevelList writes for no levels.
    if (text.empty()) return levels;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string_view part = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        const size_t dash = part.find('-');
        auto a = ParseNumber<int>(part.substr(0, dash));
        auto b = dash == std::string_view::npos ? a : ParseNumber<int>(part.substr(dash + 1));
        // Each part must start above the last level so far, which keeps the list strictly
        // ascending: "1-3,3" and "5,2" are refused, as is a backward range such as "4-2".
        if (!a || !b || *b < *a || (!levels.empty() && *a <= levels.back())) return std::nullopt;
        // Checked before the range is expanded, so a short text like "1-2000000000" cannot fill
        // memory. The difference is taken in long long, and the levels already read count too.
        if (static_cast<long long>(*b) - *a + levels.size() > 1'000'000) return std::nullopt;
        // The end test comes after the push and before the increment, so a range ending at the
        // largest int does not overflow l.
        for (int l = *a;; ++l) {
            levels.push_back(l);
            if (l == *b) break;
        }
        if (comma == std::string_view::npos) return levels;
        start = comma + 1;
    }
}

std::string ShardRecordPath(const std::string& logPath) { return logPath + ".shard"; }

// Each value goes on one line because the parser splits on lines, so program and settings must not
// contain a line break.
std::string FormatShardRecord(const ShardRecord& r) {
    std::string out(kMagic);
    out += "\nshard " + std::to_string(r.shard.index) + "/" + std::to_string(r.shard.count);
    out += "\nprogram " + r.run.program;
    out += "\nseed " + std::to_string(r.run.seed);
    out += "\nlevels " + FormatLevelList(r.run.levels);
    out += "\nrepeats " + std::to_string(r.run.repeats);
    out += "\ntable " + r.run.table;
    out += "\nsettings " + r.run.settings;
    out += "\nplays " + std::to_string(r.plays);
    out += "\nfailed " + std::to_string(r.failed);
    out += "\nlog " + r.log + "\n";
    return out;
}

tav::Result<ShardRecord> ParseShardRecord(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    auto fail = [](const std::string& what) -> tav::Result<ShardRecord> { return tav::Problem{"", 0, "", what}; };
    if (!std::getline(in, line) || line != kMagic) return fail("it does not start with \"" + std::string(kMagic) + "\"");
    std::map<std::string, std::string> fields;
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        // Only the first space separates key from value, which lets the settings contain spaces. A
        // key with an empty value still passes here, provided the space is there.
        const size_t space = line.find(' ');
        if (space == std::string::npos || space == 0) return fail("line " + std::to_string(number) + " is not KEY VALUE");
        const std::string key = line.substr(0, space);
        // emplace leaves an existing key alone and reports it, so a repeated key is an error
        // rather than a silent choice between two values. The order of keys is free, and unknown
        // keys are ignored.
        if (!fields.emplace(key, line.substr(space + 1)).second)
            return fail("line " + std::to_string(number) + " repeats \"" + key + "\"");
    }
    ShardRecord r;
    // After this check each key read below exists, so fields[...] does not insert empty entries.
    for (const char* key : {"shard", "program", "seed", "levels", "repeats", "table", "settings", "plays", "failed", "log"})
        if (!fields.count(key)) return fail(std::string("it has no \"") + key + "\" line");
    auto shard = ParseShardSpec(fields["shard"]);
    if (!shard) return fail("\"shard " + fields["shard"] + "\" is not K/N with 1 <= K <= N");
    r.shard = *shard;
    auto seed = ParseNumber<uint64_t>(fields["seed"]);
    auto levels = ParseLevelList(fields["levels"]);
    auto repeats = ParseNumber<int>(fields["repeats"]);
    auto plays = ParseNumber<size_t>(fields["plays"]);
    auto failed = ParseNumber<size_t>(fields["failed"]);
    if (!seed) return fail("\"seed " + fields["seed"] + "\" is not a number");
    if (!levels) return fail("\"levels " + fields["levels"] + "\" is not a list of levels");
    if (!repeats || *repeats < 1) return fail("\"repeats " + fields["repeats"] + "\" is not a number above 0");
    // Keeping failed within plays matters to MergeShards, which subtracts them as unsigned
    // numbers.
    if (!plays || !failed || *failed > *plays) return fail("its play counts are not numbers, or more failed than played");
    r.run = {fields["program"], *seed, std::move(*levels), *repeats, fields["table"], fields["settings"]};
    r.plays = *plays;
    r.failed = *failed;
    r.log = fields["log"];
    return r;
}

// Works in stages, each returning if it found problems, so a later stage can rely on the earlier
// ones. Within a stage the checks go on after a bad file, so one call can report several.
ShardMerge MergeShards(const std::vector<ShardFile>& files) {
    ShardMerge m;
    if (files.empty()) {
        m.problems.push_back("no shard logs given");
        return m;
    }
    std::vector<ShardRecord> records;
    for (const ShardFile& f : files) {
        if (!f.record) {
            m.problems.push_back(f.path + " has no shard record " + ShardRecordPath(f.path) +
                                 ": it is not the log of `tavorin autoplay --shard`");
            continue;
        }
        auto r = ParseShardRecord(*f.record);
        if (!r) {
            m.problems.push_back(ShardRecordPath(f.path) + " is not a shard record: " + r.Describe());
            continue;
        }
        if (TextDigest(f.log) != r->log)
            m.problems.push_back(f.path + " was changed after shard " + std::to_string(r->shard.index) + "/" +
                                 std::to_string(r->shard.count) + " wrote it (its digest differs from its record's)");
        records.push_back(std::move(*r));
    }
    // Each file skipped above has added a problem, so past this point records[i] belongs to
    // files[i]. The indexing below depends on that.
    if (!m.problems.empty()) return m;

    // One run, N shards, each once.
    const ShardRecord& first = records.front();
    const int n = first.shard.count;
    // Shard index to position in files. Being ordered by index, it also sets the order in which
    // plays are gathered, whatever order the files were given in.
    std::map<int, size_t> byIndex;
    for (size_t i = 0; i < records.size(); ++i) {
        const ShardRecord& r = records[i];
        if (!(r.run == first.run))
            m.problems.push_back(files[i].path + " is a shard of another run than " + files[0].path + " (" +
                                 Difference(first.run, r.run) + ")");
        else if (r.shard.count != n)
            m.problems.push_back(files[i].path + " is shard " + std::to_string(r.shard.index) + " of " +
                                 std::to_string(r.shard.count) + ", " + files[0].path + " one of " + std::to_string(n));
        else if (auto [it, fresh] = byIndex.emplace(r.shard.index, i); !fresh)
            m.problems.push_back("shard " + std::to_string(r.shard.index) + "/" + std::to_string(n) + " is given twice: " +
                                 files[it->second].path + " and " + files[i].path);
    }
    if (!m.problems.empty()) return m;
    std::vector<int> missing;
    // Indexes in byIndex are already known to lie in 1..n, so whatever is absent here is a missing
    // shard.
    for (int k = 1; k <= n; ++k)
        if (!byIndex.count(k)) missing.push_back(k);
    if (!missing.empty()) {
        std::string list;
        for (size_t i = 0; i < missing.size(); ++i) {
            // Names the first eight and counts the rest: 12 missing shards end in "and 4 more".
            if (i == 8) {
                list += " and " + std::to_string(missing.size() - 8) + " more";
                break;
            }
            list += (i ? ", " : "") + std::to_string(missing[i]) + "/" + std::to_string(n);
        }
        m.problems.push_back(std::string(missing.size() == 1 ? "shard " : "shards ") + list + " of the run (" +
                             Describe(first.run) + ") " + (missing.size() == 1 ? "is" : "are") + " missing");
        return m;
    }

    // The plays, shard by shard: each shard holds a slice of the run's order.
    for (const auto& [k, i] : byIndex) {
        const ShardRecord& r = records[i];
        auto log = ParseAutoplayHistory(files[i].log);
        if (!log) {
            m.problems.push_back(log.problems().In(files[i].path).Describe());
            continue;
        }
        size_t count = 0;
        for (const auto& level : log->levels())
            for (const AutoplayPlay& p : level.plays) {
                // A level whose repeats were cut between two shards appears in both logs; its
                // plays land here one shard after the other, in the form AppendAutoplayPlays
                // takes.
                m.plays.emplace_back(level.number, p);
                ++count;
            }
        // Failed plays are not in the log, so a record of 500 plays with 3 failed needs 497 here.
        // This also catches plays the parser passed over, such as those on an earlier line of a
        // repeated level.
        if (count != r.plays - r.failed) {
            m.problems.push_back(files[i].path + " holds " + std::to_string(count) + " plays, its record " +
                                 std::to_string(r.plays - r.failed));
            continue;
        }
        if (r.failed > 0) {
            m.failed += r.failed;
            m.warnings.push_back("shard " + std::to_string(k) + "/" + std::to_string(n) + " (" + files[i].path + ") lost " +
                                 std::to_string(r.failed) + " of its " + std::to_string(r.plays) +
                                 " plays to crashed or hung workers; they are not in the merged log");
        }
    }
    // Shards read before the bad one have already added their plays; clearing them keeps a partial
    // run from being taken for a merged one.
    if (!m.problems.empty()) m.plays.clear();
    return m;
}

