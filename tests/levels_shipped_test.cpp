// The shipped levels: the table is the level generator's output, it is sound, its
// curriculum keeps its promises, and every level starts in the real level scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/level_table.h"
#include "board/level_validation.h"
#include "board/my_grid.h"
#include "board/piece_catalog.h"
#include "board/piece_type.h"
#include "level/level_manager.h"
#include "level_generator.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "scenes/main_page_scene.h"
#include "scenes/match3_scene.h"
#include "scenes/scenes.h"

namespace {

// Checks the level table in three ways: against a fresh run of the generator, against the rules
// its boards and goals follow, and by starting the levels in the real scene. Files are read from
// the source tree in binary mode, so line endings survive for the exact comparison; a file that
// cannot be opened reads as an empty string. Lines and Parse turn the text into LevelLine values,
// which the rule tests inspect directly and the scene tests compare with the running LevelManager
// and MyGrid.
std::string ReadSource(const std::string& path) {
    std::ifstream f(std::string(TAVORIN_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Reads the file on the first call and hands out the same string afterwards, so the tests share
// one unchanging copy.
const std::string& Shipped() {
    static const std::string table = ReadSource("assets/levels.csv");
    return table;
}

// Uses the shipped seed and level count together with the hand-written lines and the move limits.
// A change to one of these files without regenerating the table shows up as a difference.
std::string Regenerated() {
    const std::string hand = ReadSource("tools/levelgen/hand_levels.csv");
    const std::string moves = ReadSource("tools/balance/moves.csv");
    return levelgen::GenerateLevelTable({levelgen::kShippedSeed, levelgen::kShippedLevels, hand, moves});
}

// A newline at the end of the text adds no empty last line, so the number of lines equals the
// number of levels. It also means that a missing final newline cannot be seen here.
std::vector<std::string> Lines(const std::string& table) {
    std::vector<std::string> lines;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line that cannot be read is recorded as a failure with its field, and a default LevelLine is
// returned so that the caller's loop can go on to the other levels.
LevelLine Parse(const std::string& line) {
    LevelLineFault fault;
    auto parsed = ParseLevelLine(SplitFields(line), fault);
    EXPECT_TRUE(parsed) << line << ": field " << fault.field << " " << fault.what;
    return parsed.value_or(LevelLine{});
}

// Every generated line (the hand-written teaching levels left out), parsed.
std::vector<std::pair<int, LevelLine>> GeneratedLevels() {
    const auto hand = levelgen::ParseHandLevels(ReadSource("tools/levelgen/hand_levels.csv"));
    std::vector<std::pair<int, LevelLine>> levels;
    // Lines are generated one by one, without the move limits file. The tests built on this look
    // at boards and goals, so the move number in these lines may differ from the shipped one.
    for (int n = 1; n <= levelgen::kShippedLevels; ++n)
        if (!hand.count(n)) levels.emplace_back(n, Parse(levelgen::GenerateLevelLine(n, levelgen::kShippedSeed)));
    return levels;
}

// Relies on the obstacle types lying together in the enum from Bubble to GiftBox_Empty, both
// included. A type added outside that range would be skipped by the surplus checks.
bool IsObstacleGoal(int type) {
    return type >= static_cast<int>(LevelManager::Types::Bubble) && type <= static_cast<int>(LevelManager::Types::GiftBox_Empty);
}

}  // namespace

TEST(ShippedLevels, AreTheGeneratorsOutputByteForByte) {
    const auto shipped = Lines(Shipped());
    const auto generated = Lines(Regenerated());
    ASSERT_EQ(shipped.size(), generated.size());
    // Going line by line names the first level that differs. The comparison of the whole text
    // afterwards still catches what splitting hides, such as the final newline.
    for (size_t i = 0; i < shipped.size(); ++i)
        ASSERT_EQ(shipped[i], generated[i]) << "line " << i + 1
                                            << " differs; regenerate with: tavorin_levelgen --moves "
                                               "tools/balance/moves.csv --out assets/levels.csv";
    EXPECT_EQ(Shipped(), Regenerated());
}

TEST(ShippedLevels, AreSoundAndNumberedOneTo140) {
    for (const auto& p : ValidateLevelTable(Shipped())) ADD_FAILURE() << p.Describe();
    const auto lines = Lines(Shipped());
    ASSERT_EQ(lines.size(), 140u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(ParseTableInt(SplitFields(lines[i])[0]), int(i + 1));
}

TEST(LevelGenerator, SameSeedSameTableOtherSeedOtherTable) {
    // Seed 7, 60 levels, no hand lines and no move limits, so the result depends on the generator
    // alone.
    const levelgen::GeneratorInput a{7, 60, "", ""};
    EXPECT_EQ(levelgen::GenerateLevelTable(a), levelgen::GenerateLevelTable(a));
    EXPECT_NE(levelgen::GenerateLevelTable(a), levelgen::GenerateLevelTable({8, 60, "", ""}));
    // Another seed still makes a sound table.
    for (uint64_t seed : {1ull, 2ull, 99ull})
        for (const auto& p : ValidateLevelTable(levelgen::GenerateLevelTable({seed, 140, "", ""})))
            ADD_FAILURE() << "seed " << seed << ": " << p.Describe();
}

TEST(LevelGenerator, HandLinesReplaceTheirLevelAndMoveLimitsApplyToEveryLine) {
    // The comment line and the carriage return must not reach the table. Level 2 comes from this
    // line, but its limit of 20 gives way to the 31 in the moves text.
    const std::string hand = "# a comment\n2,20,False,1,12,0,0,7,7,0,0,0,0,4,0,1,2,3,0\r\n";
    const std::string moves = "# balanced\n2,31\n3,17\n";
    const auto lines = Lines(levelgen::GenerateLevelTable({5, 3, hand, moves}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], levelgen::GenerateLevelLine(1, 5));
    EXPECT_EQ(lines[1], "2,31,False,1,12,0,0,7,7,0,0,0,0,4,0,1,2,3,0");
    const std::string three = levelgen::GenerateLevelLine(3, 5);
    // The level number has one digit, so its comma is at index 1 and the search from 2 finds the
    // one after the move limit. A line starting 3,22,False would be cut at index 4 and become
    // 3,17,False.
    EXPECT_EQ(lines[2], "3,17" + three.substr(three.find(',', 2)));
}

TEST(LevelGenerator, MovesFileReportsLinesItCannotRead) {
    std::string problems;
    // The header, the line without a limit, the limit 0 and the limit x give four problems, one
    // newline each. Reading goes on past them, as the entry for level 6 shows.
    const auto moves = levelgen::ParseMoves("1,20\nlevel,moves\n3\n4,0\n5,x\n6,25\n", &problems);
    EXPECT_EQ(moves, (std::map<int, int>{{1, 20}, {6, 25}}));
    EXPECT_EQ(std::count(problems.begin(), problems.end(), '\n'), 4) << problems;
}

// The curriculum: boards are mirror-symmetric, falling food starts high and what
// stays sits in the lower part, obstacle goals count obstacles (a surplus of at most
// two), and goals grow with the board.
TEST(LevelGenerator, BoardsAreSymmetricAndObstaclesStartWhereTheyBelong) {
    for (const auto& [n, l] : GeneratedLevels()) {
        std::set<std::pair<int, int>> cut;
        for (auto& d : l.deleted) cut.insert({int(d.x), int(d.y)});
        // The mirror of column x is xDim - 1 - x: on a board 7 wide, 1 pairs with 5 and the middle
        // column 3 with itself.
        for (auto [x, y] : cut) EXPECT_TRUE(cut.count({l.xDim - 1 - x, y})) << "level " << n << " cut " << x << "," << y;
        for (auto& o : l.obstacles) {
            const int mx = l.xDim - 1 - o.x;
            bool mirrored = false;
            // Position and kind both have to match, so a different obstacle on the mirrored cell
            // does not count. One in the middle column is its own partner.
            for (auto& m : l.obstacles) mirrored |= m.x == mx && m.y == o.y && m.type == o.type;
            EXPECT_TRUE(mirrored) << "level " << n << " obstacle " << o.x << "," << o.y;
            const std::string kind(PieceTypeName(o.type));
            const auto* settings = PieceCatalog::Shipped().Find(o.type);
            ASSERT_NE(settings, nullptr) << kind;
            // Rows count downwards from 0. With yDim = 8, kinds that stay put need y of 3 or more
            // and falling ones y below 4, so row 3 is open to both.
            if (!settings->moveByFillBoard) EXPECT_GE(o.y, l.yDim / 2 - 1) << "level " << n << " " << kind;
            else EXPECT_LT(o.y, l.yDim / 2) << "level " << n << " " << kind;
        }
    }
}

TEST(LevelGenerator, ObstacleGoalsCountObstaclesWithASmallSurplus) {
    const auto& catalog = PieceCatalog::Shipped();
    // An obstacle serves a goal through its own colour in the catalog or through that of a member
    // of its family, so a kind whose own colour differs from the goal type can still count.
    auto serves = [&](PieceType kind, int goal) {
        if (catalog.ColorOf(kind) == goal) return true;
        const auto* s = catalog.Find(kind);
        return s && std::any_of(s->family.begin(), s->family.end(), [&](PieceType m) { return catalog.ColorOf(m) == goal; });
    };
    int obstacleGoals = 0, withSurplus = 0;
    for (const auto& [n, l] : GeneratedLevels()) {
        std::vector<std::pair<int, int>> goals = {{l.goal1Type, l.goal1Number}};
        if (l.twoGoals) goals.push_back({l.goal2Type, l.goal2Number});
        for (auto [type, amount] : goals) {
            if (!IsObstacleGoal(type)) continue;
            int onBoard = 0;
            // Adds 0 or 1 per obstacle, so one with several matching family members is still
            // counted once.
            for (auto& o : l.obstacles) onBoard += serves(o.type, type);
            // Together the two checks allow a surplus of 0 to 2: a goal of 10 passes with 10 to 12
            // serving obstacles and fails with 9 or 13.
            EXPECT_LE(amount, onBoard) << "level " << n;
            EXPECT_LE(onBoard - amount, 2) << "level " << n;
            ++obstacleGoals;
            withSurplus += onBoard > amount;
        }
    }
    // Guards against a loop that passes because it found hardly any obstacle goals, or none with a
    // surplus.
    EXPECT_GT(obstacleGoals, 40);
    EXPECT_GT(withSurplus, 0);
}

TEST(LevelGenerator, ColourAndCarpetGoalsFitTheBoard) {
    for (const auto& [n, l] : GeneratedLevels()) {
        std::vector<std::pair<int, int>> goals = {{l.goal1Type, l.goal1Number}};
        if (l.twoGoals) goals.push_back({l.goal2Type, l.goal2Number});
        // Cells that can still gain carpet: the board less its cut-out and already covered cells.
        // A 7 x 7 board with 4 cut out and 5 covered leaves 40, so a carpet goal may ask for at
        // most 40 * 4 / 5 = 32.
        const int open = l.xDim * l.yDim - static_cast<int>(l.deleted.size() + l.carpet.size());
        for (auto [type, amount] : goals) {
            // Types up to 4 are colours and 5 to 8 are special pieces, which the level checker
            // rejects as goals.
            EXPECT_TRUE(type <= 4 || type >= 9) << "level " << n << ": a special piece as goal type " << type;
            if (type <= 4) {
                EXPECT_GE(amount, 12) << "level " << n;
                EXPECT_LE(amount, 90) << "level " << n;
            } else if (type == LevelManager::kCarpetGoal) {
                EXPECT_GE(amount, 8) << "level " << n;
                EXPECT_LE(amount, open * 4 / 5) << "level " << n;
            }
        }
    }
}

// The themes along the game: Hard every tenth level from 9, Super Hard (always two
// goals) every twentieth from 40, and a few One Shot levels.
TEST(ShippedLevels, DifficultyThemesAreSpreadAlongTheGame) {
    int oneShot = 0;
    for (const auto& line : Lines(Shipped())) {
        const LevelLine l = Parse(line);
        const int n = *ParseTableInt(SplitFields(line)[0]);
        // Level 20 is a multiple of twenty but below 40, so it falls through to the last branch
        // and must stay at difficulty 1 or less. The first two branches cannot overlap, since one
        // needs a last digit of 0 and the other a 9.
        if (n % 20 == 0 && n >= 40) {
            EXPECT_EQ(l.difficulty, 3) << "level " << n;
            EXPECT_TRUE(l.twoGoals) << "level " << n;
        } else if (n % 10 == 9) {
            EXPECT_EQ(l.difficulty, 2) << "level " << n;
        } else {
            EXPECT_LE(l.difficulty, 1) << "level " << n;
            oneShot += l.difficulty == 1;
        }
    }
    EXPECT_GE(oneShot, 5);
}

// ---- In the real level scene ------------------------------------------------------------

namespace {

// Runs one shipped level headless in the scene built by BuildMatch3Scene. The seed and FinalLevel
// have to be set before the scene is loaded, because the level is chosen and its board filled as
// it starts. If the Level object or one of its components is absent the pointers stay null, so a
// test should check them before use.
struct ShippedLevelScene {
    tav::HeadlessRuntime rt;
    LevelManager* lm = nullptr;
    MyGrid* grid = nullptr;

    explicit ShippedLevelScene(int level) {
        // Seeding with the level number gives each level the same random pieces on every run, so a
        // failure can be repeated.
        rt.random().Seed(static_cast<uint64_t>(level));
        rt.store().SetInt("FinalLevel", level);
        rt.RegisterScene("MainPage", [](tav::Runtime& r) { BuildMainPageScene(r); });
        rt.RegisterScene("Match3", [](tav::Runtime& r) { BuildMatch3Scene(r); });
        rt.LoadSceneNow("Match3");
        tav::GameObject* o = rt.Find("Level");
        lm = o ? o->GetComponent<LevelManager>() : nullptr;
        grid = o ? o->GetComponent<MyGrid>() : nullptr;
    }

    // Cut-out cells are passed over before the piece table is read, and cells without a piece are
    // skipped. The test for a special piece relies on the enum order from Clear_Column to
    // Lighting. Pieces belongs to the MyGrid class and not to one grid, so two of these scenes
    // should not be alive together.
    bool AnySpecial() const {
        for (int x = 0; x < grid->xDim; ++x)
            for (int y = 0; y < grid->yDim; ++y)
                if (const MyGamePiece* p = grid->IsPieceDeleted(x, y) ? nullptr : MyGrid::Pieces.At(x, y))
                    if (p->type >= PieceType::Clear_Column && p->type <= PieceType::Lighting) return true;
        return false;
    }
};

}  // namespace

// Each level builds its board as its line says, and an obstacle goal's surplus
// (what the board holds beyond the goal) is what the table meant.
TEST(ShippedLevels, EveryLevelStartsInTheLevelScene) {
    const auto lines = Lines(Shipped());
    for (size_t i = 0; i < lines.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        const LevelLine l = Parse(lines[i]);
        // Created before the scene so that messages from the start itself are caught; a single
        // logged line fails the level.
        tav::LogCapture log;
        ShippedLevelScene s(n);
        ASSERT_TRUE(s.lm && s.grid) << "level " << n;
        s.rt.Step();
        EXPECT_EQ(s.lm->levelNumber, n);
        EXPECT_EQ(s.grid->xDim, l.xDim) << "level " << n;
        EXPECT_EQ(s.grid->yDim, l.yDim) << "level " << n;
        // The store holds nothing but FinalLevel before loading, so no additional moves are
        // waiting and the counter has to equal the table's number.
        EXPECT_EQ(s.lm->CurrentMoveNumber, l.moveNumber) << "level " << n;
        if (IsObstacleGoal(l.goal1Type)) {
            // A negative offset would mean fewer obstacles on the running board than the goal asks
            // for; the upper bound repeats the generator's limit of two.
            EXPECT_GE(s.lm->Goal1Offset, 0) << "level " << n;
            EXPECT_LE(s.lm->Goal1Offset, 2) << "level " << n;
        }
        if (l.twoGoals && IsObstacleGoal(l.goal2Type)) {
            EXPECT_GE(s.lm->Goal2Offset, 0) << "level " << n;
            EXPECT_LE(s.lm->Goal2Offset, 2) << "level " << n;
        }
        for (const auto& line : log.lines()) ADD_FAILURE() << "level " << n << " logged: " << line;
    }
}

// Where a level places pieces of its own, they are a ready-made move: moving the piece
// above the odd one out down into its cell makes a special piece.
TEST(ShippedLevels, PredefinedPiecesMakeASpecialPieceOnTheFirstMove) {
    const auto lines = Lines(Shipped());
    int setups = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        const LevelLine l = Parse(lines[i]);
        if (l.normalPieces.empty()) continue;
        // A board laid out whole belongs to a tutorial, whose own test plays its moves.
        if (static_cast<int>(l.normalPieces.size()) == l.xDim * l.yDim) continue;
        // The odd one out is the only predefined piece of its colour.
        std::map<int, int> count;
        // Colours 1, 1, 2, 1 give counts of 3 and 1, which makes the piece of colour 2 the gap.
        // The pointer refers into l, so l has to outlive its use below.
        for (auto& p : l.normalPieces) ++count[p.color];
        const MyGrid::NormalPiecePosition* gap = nullptr;
        for (auto& p : l.normalPieces)
            if (count[p.color] == 1) gap = &p;
        ASSERT_NE(gap, nullptr) << "level " << n;
        ++setups;
        ShippedLevelScene s(n);
        // Waits until the board accepts moves, for up to 5 seconds of game time, since the swap
        // below is a player's move.
        ASSERT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable; }, 5)) << "level " << n;
        // A special piece already on the board would let the final check pass without the swap
        // having done anything.
        ASSERT_FALSE(s.AnySpecial()) << "level " << n;
        // Rows count downwards, so y - 1 is the cell above. The gap therefore must not lie in row
        // 0, and the cell above it must hold a piece.
        MyGamePiece* mover = MyGrid::Pieces.At(gap->x, gap->y - 1);
        MyGamePiece* into = MyGrid::Pieces.At(gap->x, gap->y);
        ASSERT_TRUE(mover && into) << "level " << n;
        s.grid->SwapPieces(mover, into);
        EXPECT_TRUE(s.rt.RunUntil([&] { return s.AnySpecial(); }, 2)) << "level " << n;
    }
    // Levels without a setup are skipped, so this makes sure that enough of them were really
    // played.
    EXPECT_GE(setups, 8);
}
