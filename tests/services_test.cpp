// Services of the platform: assets, the log, the random generator, the clock, the
// data folder and the installation identifier.

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "temp_dir.h"

#include "platform/services.h"

namespace fs = std::filesystem;

namespace tav {
namespace {

// Parent folders are made first because an ofstream creates none and would fail silently without
// them. Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
// statement, so the text can be read back as soon as this returns.
void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string and no error, so a test that expects text
// sees a mismatch and not an exception.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

// ---- Assets -------------------------------------------------------------------------

class Assets : public testing::Test {
protected:
    void SetUp() override {
        // The asset folder is shared by the whole process, so the old one is kept here for
        // TearDown to put back.
        saved_ = AssetRoot();
        // The asset folder lies one level below the temporary folder, which leaves room beside it
        // for a file that must stay out of reach.
        SetAssetRoot(dir_.path() + "/assets");
        WriteFile(dir_.File("assets/levels.csv"), "1,9,9\n");
        WriteFile(dir_.File("assets/data/pieces.json"), "{}");
        WriteFile(dir_.File("assets/data/a..b.txt"), "dots");
        // This file really exists, so a name that got out of the asset folder would return
        // "outside" and fail the test. Without it, a refused name and a missing file would look
        // the same.
        WriteFile(dir_.File("secret.txt"), "outside");
    }
    void TearDown() override {
        // Overrides stay in force until cleared, so a test that left some behind would feed its
        // texts to the tests after it.
        ClearTextAssetOverrides();
        SetAssetRoot(saved_);
    }
    TempDir dir_;
    std::string saved_;
};

TEST_F(Assets, ReadsFilesBelowTheAssetFolder) {
    EXPECT_EQ(ReadTextAsset("levels.csv"), "1,9,9\n");
    EXPECT_EQ(ReadTextAsset("data/pieces.json"), "{}");
    EXPECT_EQ(ReadTextAsset("data/a..b.txt"), "dots");  // dots inside a name are fine
    EXPECT_EQ(ReadTextAsset("data/missing.json"), std::nullopt);
    EXPECT_EQ(ReadTextAsset("data"), std::nullopt);  // a folder is not an asset
}

// Each name is refused in its own way of leaving: straight up, the parent itself, down and then up
// twice, an absolute path to an existing file, and no name at all. In "data/../../secret.txt" the
// first ".." only returns to the asset folder and the second leaves it.
TEST_F(Assets, NamesThatLeaveTheFolderAreRefused) {
    const std::string absolute = dir_.File("secret.txt");
    for (const std::string& name :
         {std::string("../secret.txt"), std::string(".."), std::string("data/../../secret.txt"),
          absolute, std::string("")}) {
        // A new capture for each name makes the count of 1 belong to that name alone.
        LogCapture log;
        EXPECT_EQ(ReadTextAsset(name), std::nullopt) << name;
        EXPECT_EQ(log.Count("Refusing to read the asset"), 1u) << name;
    }
}

TEST_F(Assets, OverridesWinUntilCleared) {
    OverrideTextAsset("levels.csv", "2,8,8\n");
    OverrideTextAsset("only/in/memory.txt", "virtual");
    EXPECT_EQ(ReadTextAsset("levels.csv"), "2,8,8\n");
    EXPECT_EQ(ReadTextAsset("only/in/memory.txt"), "virtual");
    // A second override of the same name replaces the first. The file on disk is untouched
    // throughout, which is why its own text comes back after the clearing below.
    OverrideTextAsset("levels.csv", "3,7,7\n");
    EXPECT_EQ(ReadTextAsset("levels.csv"), "3,7,7\n");
    ClearTextAssetOverrides();
    EXPECT_EQ(ReadTextAsset("levels.csv"), "1,9,9\n");
    // This name had no file behind it, so clearing the overrides leaves nothing to read.
    EXPECT_EQ(ReadTextAsset("only/in/memory.txt"), std::nullopt);
}

// ---- Log ------------------------------------------------------------------------------

TEST(LogCaptureTest, KeepsTheExactLines) {
    LogCapture log;
    LogInfo("No valid match or special piece found!");
    LogWarning("There is no properties for this task. Please complete Task Properties.");
    LogError("disk full");
    // The captured lines are the bare texts of all three levels in the order they were logged,
    // with no level name or time added.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "No valid match or special piece found!",
                  "There is no properties for this task. Please complete Task Properties.",
                  "disk full"}));
    EXPECT_TRUE(log.Contains("special piece"));
    // The search is for an exact piece of text: the plural is in none of the lines, though the
    // singular is.
    EXPECT_FALSE(log.Contains("special pieces"));
    LogInfo("special piece again");
    // One match comes from the first line of the test and one from the line just logged.
    EXPECT_EQ(log.Count("special piece"), 2u);
    log.Clear();
    EXPECT_TRUE(log.lines().empty());
}

TEST(LogCaptureTest, NestedCapturesEachSeeTheLinesOfTheirLifetime) {
    LogCapture outer;
    LogInfo("one");
    {
        LogCapture inner;
        LogInfo("two");
        // The inner capture misses "one", logged before it began. It also does not take "two" away
        // from the outer capture, as the comparison further down shows.
        EXPECT_EQ(inner.lines(), std::vector<std::string>{"two"});
    }
    LogInfo("three");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"one", "two", "three"}));

    // Captures that end out of order leave the others working.
    auto first = std::make_unique<LogCapture>();
    auto second = std::make_unique<LogCapture>();
    // The older of the two captures ends first, which is not the reverse order that nested scopes
    // would give.
    first.reset();
    LogInfo("four");
    EXPECT_EQ(second->lines(), std::vector<std::string>{"four"});
    second.reset();
    LogInfo("five");
    EXPECT_EQ(outer.lines().back(), "five");
    // The outer capture lived through all of it and holds "one" to "five" once each, so the
    // captures that came and went neither dropped nor doubled a line.
    EXPECT_EQ(outer.lines().size(), 5u);
}

// ---- Random ---------------------------------------------------------------------------

struct IntRange {
    int min, max;
};

TEST(RandomTest, IntegerRangesIncludeMinAndExcludeMax) {
    RandomGenerator random;
    // A fixed seed gives the same draws on each run, so the checks on chance below cannot fail now
    // and then.
    random.Seed(42);
    // The ranges cover a start at zero, a span across zero, a single possible value (7 to 8 gives
    // just 7) and the smallest real choice.
    for (const IntRange r : {IntRange{0, 5}, IntRange{-3, 3}, IntRange{7, 8}, IntRange{0, 2}}) {
        std::map<int, int> seen;
        for (int i = 0; i < 2000; ++i) ++seen[random.Range(r.min, r.max)];
        // A std::map is sorted by key, so its first and last entries are the smallest and largest
        // draws. Together with the size they prove there are no gaps: -3 to 3 must give -3 up to
        // 2, which is six different values.
        EXPECT_EQ(seen.begin()->first, r.min) << r.min << ".." << r.max;
        EXPECT_EQ(seen.rbegin()->first, r.max - 1) << r.min << ".." << r.max;
        EXPECT_EQ(static_cast<int>(seen.size()), r.max - r.min);
    }
    // An empty or reversed range gives its minimum.
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 2), 5);
    // The widest range neither overflows nor gets stuck.
    bool negative = false, positive = false;
    for (int i = 0; i < 100; ++i) {
        // The width of this range is 2^32 - 1, which does not fit in an int, so a plain max - min
        // would overflow.
        const int v = random.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, IntegerDrawsAreEvenlySpread) {
    RandomGenerator random;
    random.Seed(7);
    int counts[5] = {};
    // Each of the five values is expected 10000 times, and the limits allow 5 percent either way.
    // The draw is used directly as an index, so it has to stay within 0 to 4.
    for (int i = 0; i < 50000; ++i) ++counts[random.Range(0, 5)];
    for (int c : counts) {
        EXPECT_GT(c, 9500);
        EXPECT_LT(c, 10500);
    }
}

TEST(RandomTest, RealsStayInsideTheirClosedRange) {
    RandomGenerator random;
    random.Seed(3);
    // Each starts at the opposite end of the range, so the draws pull them apart and the checks
    // after the loop show that both ends are nearly reached.
    float lowest = 1, highest = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        const float r = random.Range(-0.5f, 2.0f);
        ASSERT_GE(r, -0.5f);
        ASSERT_LE(r, 2.0f);
    }
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
    EXPECT_EQ(random.Range(1.25f, 1.25f), 1.25f);
}

TEST(RandomTest, TheSameSeedGivesTheSameDraws) {
    RandomGenerator a, b;
    a.Seed(2024);
    b.Seed(2024);
    for (int i = 0; i < 100; ++i) {
        // Whole and real draws alternate, so the two generators must also stay in step when the
        // kinds are mixed.
        ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        ASSERT_EQ(a.Value(), b.Value());
    }
    b.Seed(2025);
    int same = 0;
    // Unrelated draws from 1000 values agree about once in 1000, or 0.1 times in this loop, so the
    // limit of 10 leaves ample room for chance.
    for (int i = 0; i < 100; ++i) same += a.Range(0, 1000) == b.Range(0, 1000);
    EXPECT_LT(same, 10);
    // Reseeding starts the sequence again.
    a.Seed(99);
    const int first = a.Range(0, 1'000'000);
    a.Seed(99);
    EXPECT_EQ(a.Range(0, 1'000'000), first);
}

// ---- Clock ----------------------------------------------------------------------------

TEST(ClockTest, ASetClockStandsStillAndAdvancesOnRequest) {
    SetLocalNow(1'700'000'000);
    EXPECT_EQ(LocalNow(), 1'700'000'000);
    AdvanceLocalNow(1800);
    EXPECT_EQ(LocalNow(), 1'700'001'800);
    // The clock is shared by the process, and a set one would stand still for the tests that
    // follow.
    UseRealClock();
}

TEST(ClockTest, TheRealClockCountsLocalTime) {
    // Tehran: three and a half hours ahead of UTC.
    const char* oldTz = getenv("TZ");
    // The value is copied because the setenv call below may invalidate the pointer from getenv.
    // Afterwards the pointer serves only to tell whether TZ was set.
    const std::string saved = oldTz ? oldTz : "";
    // POSIX counts offsets west of Greenwich as positive, so a zone ahead of UTC is written with a
    // minus sign.
    setenv("TZ", "IRST-3:30", 1);
    tzset();
    UseRealClock();
    // Reading UTC before and after brackets the call, so the test holds even when a second ticks
    // over in between. The offset is 3.5 x 3600 = 12600 seconds.
    const int64_t before = std::time(nullptr);
    const int64_t now = LocalNow();
    const int64_t after = std::time(nullptr);
    EXPECT_GE(now, before + 12600);
    EXPECT_LE(now, after + 12600);
    AdvanceLocalNow(60);
    // Advancing also works on the running clock: 12600 + 60 = 12660. There is just a lower bound
    // because real time keeps passing.
    EXPECT_GE(LocalNow(), before + 12660);
    UseRealClock();
    // An unset TZ must be removed again and not set to an empty text, since the C library treats
    // the two differently.
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// ---- Data folder and installation identifier ----------------------------------------

bool IsHexId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(DataDirectoryTest, IsCreatedOnFirstUse) {
    TempDir dir;
    // Neither "xdg" nor "tavorin" exists yet, so both levels have to be created.
    const std::string data = dir.File("xdg/tavorin");
    SetDataDirectory(data);
    // Setting the path creates nothing; the folder appears when DataDirectory() is asked for it.
    EXPECT_FALSE(fs::exists(data));
    EXPECT_EQ(DataDirectory(), data);
    EXPECT_TRUE(fs::is_directory(data));
}

TEST(InstallationIdTest, IsMadeOnceAndReadBackLater) {
    TempDir a, b;
    SetDataDirectory(a.path());
    const std::string id = InstallationId();
    EXPECT_TRUE(IsHexId(id)) << id;
    EXPECT_EQ(InstallationId(), id);
    // The identifier is searched for within the text, so the file may hold more than it, such as a
    // line end.
    EXPECT_NE(ReadFile(a.File("installation-id")).find(id), std::string::npos);

    // A new data folder without a file must lead to a new identifier, which shows that the first
    // one is not simply remembered for the whole process.
    SetDataDirectory(b.path());
    const std::string other = InstallationId();
    EXPECT_TRUE(IsHexId(other));
    EXPECT_NE(other, id);

    SetDataDirectory(a.path());  // read back from the file
    EXPECT_EQ(InstallationId(), id);
}

TEST(InstallationIdTest, IsNotTiedToTheGamesSeed) {
    TempDir a, b;
    RandomGenerator game;
    game.Seed(1);
    SetDataDirectory(a.path());
    const std::string first = InstallationId();
    // The game's generator is put back to the same seed before the second identifier is made. If
    // identifiers came from that seed, the two would be equal.
    game.Seed(1);
    SetDataDirectory(b.path());
    EXPECT_NE(InstallationId(), first);
}

TEST(InstallationIdTest, AnUnreadableFileIsReportedAndKept) {
    TempDir dir;
    WriteFile(dir.File("installation-id"), "not an id\n");
    SetDataDirectory(dir.path());
    LogCapture log;
    const std::string id = InstallationId();
    EXPECT_TRUE(IsHexId(id));
    EXPECT_TRUE(log.Contains("installation identifier"));
    // The caller still gets a usable identifier, but the file keeps its old contents and is not
    // overwritten.
    EXPECT_EQ(ReadFile(dir.File("installation-id")), "not an id\n");
}

TEST(ProgramVersionTest, IsTheBuiltVersion) {
    const std::string version = ProgramVersion();
    EXPECT_FALSE(version.empty());
    EXPECT_NE(version, "0.0.0");
}

}  // namespace
}  // namespace tav
