// Autoplay shards: the slices of a run, the record beside a shard's log, the
// checks of merge-results, and shards played by the real program merged into the
// log one run writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/autoplay_shards.h"
#include "autoplay/shards.h"

using namespace tav;

// Checks sharded runs from the arithmetic up to the command line. The first tests cut a run into
// slices, turn slices into plays and units, and parse the texts that name shards and levels. The
// middle ones build logs with matching records in memory and pass them to the merge, which gives
// either plays to write out or problems that name the fault. The last ones start the program
// through a shell and compare the files it leaves in a temporary folder.
TEST(AutoplayShards, SlicesCoverTheRunOnceInOrder) {
    struct Case {
        size_t total;
        int n;
    };
    // The pairs include no plays at all and fewer plays than shards, where some slices must be
    // empty. 18 plays in 4 shards can only be two slices of 4 and two of 5.
    for (const Case c : {Case{0, 1}, Case{1, 4}, Case{3, 4}, Case{18, 4}, Case{100, 7}, Case{1000, 1000}}) {
        // Starting the minimum at the total and the maximum at 0 lets the first slice set both.
        size_t next = 0, smallest = c.total, largest = 0;
        for (int k = 1; k <= c.n; ++k) {
            const auto [first, last] = ShardSlice(c.total, {k, c.n});
            EXPECT_EQ(first, next) << c.total << " plays, shard " << k << "/" << c.n;
            // Stops the test here, because the sizes below are unsigned and a slice ending before
            // its start would wrap to a huge number.
            ASSERT_LE(first, last);
            smallest = std::min(smallest, last - first);
            largest = std::max(largest, last - first);
            next = last;
        }
        // With each slice starting where the one before ended, ending at the total proves there is
        // no gap and no overlap.
        EXPECT_EQ(next, c.total);
        EXPECT_LE(largest - smallest, 1u) << c.total << " plays in " << c.n;
    }
}

TEST(AutoplayShards, ShardPlaysCutLevelsAtThePlayAndKeepTheirIndices) {
    // Levels 3, 4, 6 with 3 repeats: 9 plays; shard 2/3 is the middle three.
    const std::vector<PlayKey> plays = ShardPlays({3, 4, 6}, 3, {2, 3});
    EXPECT_EQ(plays, (std::vector<PlayKey>{{4, 0}, {4, 1}, {4, 2}}));
    // Nine plays do not divide by four: this slice is the third and fourth plays, the last repeat
    // of level 3 and the first of level 4. Repeat indices count from 0 within the level, not
    // within the shard.
    const std::vector<PlayKey> second = ShardPlays({3, 4, 6}, 3, {2, 4});
    EXPECT_EQ(second, (std::vector<PlayKey>{{3, 2}, {4, 0}}));
    // The units for the pool play those plays and no others.
    std::vector<PlayKey> unitPlays;
    // A unit stands for a block: every level from its first to its last, each with the same run of
    // repeat indices. Spelling the blocks out level by level must give the shard's plays in the
    // same order, since the vectors are compared whole. Half of these 15 plays ends inside level
    // 4, so a partly played level is covered too.
    for (const PlayUnit& u : ShardUnits(ShardPlays({3, 4, 6}, 5, {1, 2}), 2))
        for (int level = u.from; level <= u.to; ++level)
            for (int i = 0; i < u.count; ++i) unitPlays.push_back({level, u.first + i});
    EXPECT_EQ(unitPlays, ShardPlays({3, 4, 6}, 5, {1, 2}));
}

TEST(AutoplayShards, ShardSpecAndLevelListText) {
    EXPECT_EQ(ParseShardSpec("3/4"), (ShardSpec{3, 4}));
    EXPECT_EQ(ParseShardSpec("1/1"), (ShardSpec{1, 1}));
    // K runs from 1 to N, both are plain digits without sign or space, nothing may follow them,
    // and a number too large to hold is refused rather than wrapped.
    for (const char* bad : {"", "4", "0/4", "5/4", "-1/4", "+1/4", "1/", "/4", "1/4x", "a/b", "1 /4", "1/99999999999"})
        EXPECT_FALSE(ParseShardSpec(bad)) << bad;

    EXPECT_EQ(FormatLevelList({1, 2, 3, 5, 7, 8}), "1-3,5,7-8");
    EXPECT_EQ(ParseLevelList("1-3,5,7-8"), (std::vector<int>{1, 2, 3, 5, 7, 8}));
    // Empty text is a valid list of no levels, unlike the empty item in "1,,2" below.
    EXPECT_EQ(ParseLevelList(""), std::vector<int>{});
    // Levels must strictly rise, so a backward range, a duplicate and a falling pair are all
    // refused. The last range is well formed but would name two billion levels.
    for (const char* bad : {"3-1", "1,1", "5,2", "1-", "x", "1,,2", "1-2000000000"})
        EXPECT_FALSE(ParseLevelList(bad)) << bad;
}

namespace {

// Every record made here describes the same run of 3 levels with 2 repeats, so a test that wants a
// foreign shard changes the run afterwards. The digest is taken from the log passed in, which must
// be the text given to File unless a mismatch is wanted.
ShardRecord Record(int k, int n, size_t plays, const std::string& log) {
    ShardRecord r;
    r.run = {"0.1.0", 7, {1, 2, 3}, 2, TextDigest("table"), "time-scale=1"};
    r.shard = {k, n};
    r.plays = plays;
    r.log = TextDigest(log);
    return r;
}

// The record goes in as text, so a merge in these tests also parses it.
ShardFile File(const std::string& path, const std::string& log, const ShardRecord& r) {
    return {path, log, FormatShardRecord(r)};
}

// One string lets a test search all problems at once and print them when it fails.
std::string ProblemsOf(const ShardMerge& m) {
    std::string all;
    for (auto& p : m.problems) all += p + "\n";
    return all;
}

}  // namespace

TEST(AutoplayShards, RecordReadsBackAndRefusesWhatItIsNot) {
    ShardRecord r = Record(2, 3, 2, "2,5,True\n");
    // One failure out of two plays stays within the rule that no more may fail than were played.
    r.failed = 1;
    auto back = ParseShardRecord(FormatShardRecord(r));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->run, r.run);
    EXPECT_EQ(back->shard, r.shard);
    EXPECT_EQ(back->plays, 2u);
    EXPECT_EQ(back->failed, 1u);
    EXPECT_EQ(back->log, r.log);

    const std::string good = FormatShardRecord(r);
    // Changes the first occurrence in a fresh copy of the good record, so each case breaks one
    // thing. The searched text must occur there: otherwise find gives npos and replace throws.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"", "does not start with"},
        {"1,5,True\n", "does not start with"},
        {replace("shard 2/3", "shard 4/3"), "K/N"},
        {replace("seed 7", "seed -7"), "seed"},
        {replace("repeats 2", "repeats 0"), "repeats"},
        {replace("levels 1-3", "levels 3-1"), "levels"},
        {replace("failed 1", "failed 3"), "more failed than played"},
        {replace("plays 2\n", ""), "no \"plays\" line"},
        {good + "seed 8\n", "repeats \"seed\""},
        {good + "nonsense\n", "not KEY VALUE"},
    };
    // The error text is checked as well as the refusal, so a record turned down for the wrong
    // reason fails the test.
    for (const Case& c : cases) {
        const auto refused = ParseShardRecord(c.text);
        EXPECT_FALSE(refused) << c.text;
        const std::string error = refused.Describe();
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(AutoplayShards, MergeJoinsTheSlicesInTheRunsOrder) {
    // Levels 1-3, 2 repeats, in 3 shards of 2 plays: a level each.
    const std::string a = "1,10,True,11,False\n", b = "2,9,True,3,False\n", c = "3,4,True,5,True\n";
    // Given in any order, merged in shard order.
    const ShardMerge m = MergeShards({File("c.csv", c, Record(3, 3, 2, c)), File("a.csv", a, Record(1, 3, 2, a)),
                                      File("b.csv", b, Record(2, 3, 2, b))});
    ASSERT_TRUE(m.problems.empty()) << ProblemsOf(m);
    // Appending to an empty log writes the merged plays out in the log's own format, which makes
    // them comparable with the joined texts.
    EXPECT_EQ(AppendAutoplayPlays("", m.plays), a + b + c);

    // A level cut between two shards continues on its line.
    const std::string x = "1,10,True,11,False\n2,9,True\n", y = "2,3,False\n3,4,True,5,True\n";
    // The cut falls after the first play of level 2: "2,9,True" ends one log and "2,3,False"
    // starts the next, and together they must become "2,9,True,3,False".
    const ShardMerge cut = MergeShards({File("x.csv", x, Record(1, 2, 3, x)), File("y.csv", y, Record(2, 2, 3, y))});
    ASSERT_TRUE(cut.problems.empty()) << ProblemsOf(cut);
    EXPECT_EQ(AppendAutoplayPlays("", cut.plays), a + b + c);

    // Plays lost in a shard are said, and the rest merged.
    ShardRecord lost = Record(2, 2, 4, y);
    // The record now claims 4 plays with 1 failed, which leaves the 3 that the log holds. The
    // counts agree, so this is a warning and not a problem.
    lost.failed = 1;
    const ShardMerge failed = MergeShards({File("x.csv", x, Record(1, 2, 3, x)), File("y.csv", y, lost)});
    ASSERT_TRUE(failed.problems.empty()) << ProblemsOf(failed);
    EXPECT_EQ(failed.failed, 1u);
    ASSERT_EQ(failed.warnings.size(), 1u);
    EXPECT_NE(failed.warnings[0].find("lost 1 of its 4 plays"), std::string::npos) << failed.warnings[0];
}

TEST(AutoplayShards, MergeRefusesShardsThatAreNotOneWholeRun) {
    const std::string a = "1,10,True\n", b = "2,9,True\n", c = "3,4,True\n";
    // Slice, play count and digest stay right in both altered records, so only the differing run
    // can cause the refusal.
    ShardRecord otherSeed = Record(2, 3, 1, b);
    otherSeed.run.seed = 8;
    ShardRecord otherTable = Record(2, 3, 1, b);
    otherTable.run.table = TextDigest("another table");
    struct Case {
        const char* name;
        std::vector<ShardFile> files;
        const char* says;
    };
    // Each case expects a message naming the file or shard at fault. In the changed log, the
    // record still carries the digest of the text without the added line; in the last case the
    // digest matches, but one play is logged where the record counts two.
    const Case cases[] = {
        {"nothing", {}, "no shard logs given"},
        {"no record", {{"a.csv", a, std::nullopt}}, "a.csv has no shard record a.csv.shard"},
        {"broken record", {{"a.csv", a, "x"}}, "a.csv.shard is not a shard record"},
        {"changed log", {File("a.csv", a + "1,3,False\n", Record(1, 1, 1, a))}, "a.csv was changed after shard 1/1"},
        {"a missing shard",
         {File("a.csv", a, Record(1, 3, 1, a)), File("c.csv", c, Record(3, 3, 1, c))},
         "shard 2/3 of the run (seed 7, levels 1-3, 2 repeats) is missing"},
        {"only one of three", {File("a.csv", a, Record(1, 3, 1, a))}, "shards 2/3, 3/3 of the run"},
        {"another seed",
         {File("a.csv", a, Record(1, 3, 1, a)), File("b.csv", b, otherSeed), File("c.csv", c, Record(3, 3, 1, c))},
         "b.csv is a shard of another run than a.csv (seed 8 instead of 7)"},
        {"another table",
         {File("a.csv", a, Record(1, 3, 1, a)), File("b.csv", b, otherTable), File("c.csv", c, Record(3, 3, 1, c))},
         "(another level table)"},
        {"another split",
         {File("a.csv", a, Record(1, 3, 1, a)), File("b.csv", b, Record(2, 4, 1, b))},
         "b.csv is shard 2 of 4, a.csv one of 3"},
        {"twice",
         {File("a.csv", a, Record(1, 2, 1, a)), File("a2.csv", a, Record(1, 2, 1, a))},
         "shard 1/2 is given twice: a.csv and a2.csv"},
        {"fewer plays than its record",
         {File("a.csv", a, Record(1, 1, 2, a))},
         "a.csv holds 1 plays, its record 2"},
    };
    for (const Case& k : cases) {
        const ShardMerge m = MergeShards(k.files);
        // A refused merge hands back no plays, not even those of the shards that were in order.
        EXPECT_TRUE(m.plays.empty()) << k.name;
        EXPECT_NE(ProblemsOf(m).find(k.says), std::string::npos) << k.name << ":\n" << ProblemsOf(m);
    }
}

// The real program: four shards and one run of the shipped levels with one seed.
namespace {

// Temporary folder that serves as the program's data directory and also holds the logs, and is
// deleted with everything in it at the end of the test.
struct Dir {
    std::string path;
    Dir() {
        char tmpl[] = "/tmp/tavorin-shards-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~Dir() { std::filesystem::remove_all(path); }
    std::string Read(const std::string& name) const {
        std::ifstream f(path + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Runs the program and waits for it, returning its exit status. Normal and error output both
    // go to out.txt, which each run overwrites, so it has to be read before the next call.
    int Run(const std::string& args) const {
        const std::string cmd =
            std::string(TAVORIN_BINARY) + " --data-dir " + path + " " + args + " > " + path + "/out.txt 2>&1";
        return WEXITSTATUS(std::system(cmd.c_str()));
    }
};

}  // namespace

TEST(AutoplayShards, FourShardsMergeIntoTheLogOfOneRun) {
    Dir d;
    // 12 plays in all, so each of the four shards gets 3. The seed is shared because the merged
    // log is compared with the single run's byte for byte.
    const std::string run = "autoplay --levels 1-4 --repeats 3 --seed 5 --jobs 2 ";
    ASSERT_EQ(d.Run(run + "--out " + d.path + "/one.csv"), 0) << d.Read("out.txt");
    for (int k = 1; k <= 4; ++k)
        ASSERT_EQ(d.Run(run + "--shard " + std::to_string(k) + "/4 --out " + d.path + "/s" + std::to_string(k) + ".csv"), 0)
            << d.Read("out.txt");
    const std::string shards = d.path + "/s1.csv " + d.path + "/s2.csv " + d.path + "/s3.csv " + d.path + "/s4.csv";
    ASSERT_EQ(d.Run("merge-results " + shards + " --out " + d.path + "/merged.csv"), 0) << d.Read("out.txt");
    EXPECT_EQ(d.Read("merged.csv"), d.Read("one.csv"));
    // Two empty logs would also be equal, so the single run must be seen to have logged something
    // for the last level.
    EXPECT_NE(d.Read("one.csv").find("4,"), std::string::npos) << d.Read("one.csv");

    // A shard missing, or one of a run with another seed: refused, nothing written.
    EXPECT_EQ(d.Run("merge-results " + d.path + "/s1.csv " + d.path + "/s2.csv " + d.path + "/s4.csv --out " + d.path +
                    "/missing.csv"),
              1);
    EXPECT_NE(d.Read("out.txt").find("shard 3/4 of the run (seed 5, levels 1-4, 3 repeats) is missing"),
              std::string::npos)
        << d.Read("out.txt");
    // The output file must not exist after a refusal, so a partial result cannot be taken for a
    // whole one.
    EXPECT_FALSE(std::filesystem::exists(d.path + "/missing.csv"));
    // Same levels, repeats and split as the third shard above, so the seed is the only difference
    // the merge can object to.
    ASSERT_EQ(d.Run("autoplay --levels 1-4 --repeats 3 --seed 6 --jobs 2 --shard 3/4 --out " + d.path + "/other.csv"), 0);
    EXPECT_EQ(d.Run("merge-results " + d.path + "/s1.csv " + d.path + "/s2.csv " + d.path + "/other.csv " + d.path +
                    "/s4.csv --out " + d.path + "/mixed.csv"),
              1);
    EXPECT_NE(d.Read("out.txt").find("other.csv is a shard of another run than"), std::string::npos)
        << d.Read("out.txt");
    EXPECT_FALSE(std::filesystem::exists(d.path + "/mixed.csv"));
}

TEST(AutoplayShards, ShardOptionsRefusedWithAReason) {
    Dir d;
    struct Case {
        std::string args;
        const char* says;
    };
    const Case cases[] = {
        {"autoplay --levels 1-2 --seed 1 --shard 5/4 --out " + d.path + "/s.csv", "--shard wants K/N"},
        {"autoplay --levels 1-2 --shard 1/4 --out " + d.path + "/s.csv", "--shard needs --seed"},
        {"autoplay --levels 1-2 --seed 1 --shard 1/4", "--shard needs --out"},
        {"merge-results " + d.path + "/none.csv --out " + d.path + "/r.csv", "none.csv cannot be read"},
    };
    for (const Case& c : cases) {
        // Only a nonzero status is required here; the message tells which rule was broken.
        EXPECT_NE(d.Run(c.args), 0) << c.args;
        EXPECT_NE(d.Read("out.txt").find(c.says), std::string::npos) << c.args << "\n" << d.Read("out.txt");
    }
    // More shards than plays: the empty ones write an empty log and merge all the same.
    for (int k = 1; k <= 3; ++k)
        ASSERT_EQ(d.Run("autoplay --levels 1-2 --seed 1 --jobs 1 --shard " + std::to_string(k) + "/3 --out " + d.path +
                        "/e" + std::to_string(k) + ".csv"),
                  0)
            << d.Read("out.txt");
    ASSERT_EQ(d.Run("merge-results " + d.path + "/e1.csv " + d.path + "/e2.csv " + d.path + "/e3.csv --out " + d.path +
                    "/r.csv"),
              0)
        << d.Read("out.txt");
    ASSERT_EQ(d.Run("autoplay --levels 1-2 --seed 1 --jobs 1 --out " + d.path + "/one.csv"), 0);
    // Equality with the unsplit run shows that an empty shard adds neither a play nor a stray
    // line.
    EXPECT_EQ(d.Read("r.csv"), d.Read("one.csv"));
}
