// What a match leaves: the special kind its pattern earns, the ripple of a plain
// match, and the rising chain of match sounds.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "board_play.h"
#include "platform/runtime.h"

TEST(SpecialCreation, PatternEarnsItsKind) {
    using P = PatternType;
    // Count stands for no special piece. A line of four earns the cleaner that works across it: a
    // row gives Clear_Column, a column gives Clear_Row. The two cast values at the end show that a
    // number outside the named patterns earns nothing either.
    const std::pair<P, PieceType> table[] = {
        {P::None, PieceType::Count},
        {P::ThreeInARow, PieceType::Count},
        {P::ThreeInAColumn, PieceType::Count},
        {P::TwoByTwoMatrix, PieceType::PaperPlane},
        {P::FourInARow, PieceType::Clear_Column},
        {P::FourInAColumn, PieceType::Clear_Row},
        {P::RightSideUpL, PieceType::Bomb},
        {P::MirroredRightSideUpL, PieceType::Bomb},
        {P::UpsideDownL, PieceType::Bomb},
        {P::MirroredUpsideDownL, PieceType::Bomb},
        {P::StandardT, PieceType::Bomb},
        {P::UpsideDownT, PieceType::Bomb},
        {P::MirroredT, PieceType::Bomb},
        {P::RotatedT, PieceType::Bomb},
        {P::FiveInARow, PieceType::Lighting},
        {P::FiveInAColumn, PieceType::Lighting},
        {P::MinFivePieces, PieceType::Bomb},
        {P::MinFiveConsecutivePieces, PieceType::Lighting},
        {static_cast<P>(18), PieceType::Count},
        {static_cast<P>(-1), PieceType::Count},
    };
    for (const auto& [pattern, kind] : table)
        EXPECT_EQ(MyGrid::SetPieceType(pattern), kind) << static_cast<int>(pattern);
}

TEST(SpecialCreation, WithoutSpecialsALineOfFourRipplesAwayPieceByPiece) {
    TestLevel::Options options;
    // With specials allowed, four in a row would earn a Clear_Column; without them the whole line
    // has to go.
    options.allowMakingSpecialPieces = false;
    auto level = TestLevel::FromRows({"YBGY", "RRGR", "BYRB", "GBYG"}, options);
    ASSERT_TRUE(Swipe(level, 2, 2, 2, 1));  // R R R R across row 1
    // The swipe's frames: the swap was made two frames ago.
    const double swapped = level.runtime().time().time - 2 * tav::HeadlessRuntime::kFrame;
    // Each comparison adds 0 or 1, so this is the number of cells in row 1 already emptied.
    auto clearedInRow = [&] {
        int n = 0;
        for (int x = 0; x < 4; ++x) n += level.TypeAt(x, 1) == PieceType::Empty;
        return n;
    };
    // One piece every 0.07 s (at the first frame after each wait).
    ASSERT_TRUE(PlayUntil(level, [&] { return level.runtime().time().time >= swapped + 0.2; }, 1));
    // A wait of 0.07 s ends on the fifth frame, 0.083 s, so the pieces go at about 0, 0.083, 0.167
    // and 0.25 s: three by 0.2 s and the fourth before 0.26 s.
    EXPECT_EQ(clearedInRow(), 3);
    ASSERT_TRUE(PlayUntil(level, [&] { return level.runtime().time().time >= swapped + 0.26; }, 1));
    EXPECT_EQ(clearedInRow(), 4);
    for (PieceType special : level.grid().SpecialTypes) EXPECT_EQ(CountOf(level, special), 0);
    ASSERT_TRUE(PlayUntilSettled(level));
}

namespace {

// A holder of `n` match sounds, as the level scene gives the board.
void GiveMatchSounds(TestLevel& level, int n) {
    tav::GameObject& holder = level.board().CreateChild("Match Audios");
    for (int i = 0; i < n; ++i) {
        auto& source = holder.CreateChild("Match " + std::to_string(i)).AddComponent<tav::AudioSource>();
        source.clip = tav::AudioClip{"match" + std::to_string(i), 0.3f};
    }
    // The board keeps only a pointer to the holder, which lives as a child of the board object.
    level.grid().MatchAudios = &holder;
}

}  // namespace

TEST(SpecialCreation, MatchSoundsClimbWhileMatchesFollowQuickly) {
    auto level = TestLevel::FromRows({"RG", "BY"});
    GiveMatchSounds(level, 3);
    MyGrid& grid = level.grid();
    // (seconds after the previous match, the sound expected)
    const std::pair<double, int> matches[] = {{0, 0}, {0.5, 1}, {0.5, 2}, {0.5, 0}, {2.0, 0}, {0.3, 1}};
    // Three sounds climb 0, 1, 2 and the fourth quick match wraps to 0. The next would be 1 if it
    // came quickly, so the 0 after 2 s shows the pause starting the climb afresh.
    for (const auto& [pause, expected] : matches) {
        ASSERT_TRUE(PlayFor(level, pause));
        // The flag stays up for half a clip, 0.15 s. The shortest pause between two matches here
        // is 0.3 s, so it must be down before each new sound.
        ASSERT_FALSE(grid.isAudioPlaying);
        // The sound is chosen and the flag raised as soon as the sequence starts; no frame is run
        // before the checks.
        grid.StartSequence(grid.PlayAudio());
        EXPECT_EQ(grid.CurrentAudioNumber, expected) << "after " << pause << " s";
        EXPECT_TRUE(grid.isAudioPlaying);
    }
    ASSERT_TRUE(PlayFor(level, 0.15));  // half the clip's length
    EXPECT_FALSE(grid.isAudioPlaying);
}

TEST(SpecialCreation, TwoMatchesOfOneSweepStartOneSound) {
    auto level = TestLevel::FromRows({
        "RRRB",
        "YBGY",
        "GGGB",
    });
    GiveMatchSounds(level, 3);
    // The rows of R and of G are both cleared in this one call, with no frame between them.
    ASSERT_TRUE(level.grid().ClearAllValidMatches(false));
    int played = 0;
    // Summed over every source, so a second sound would be noticed on whichever source it played.
    for (const auto& child : level.grid().MatchAudios->children())
        played += static_cast<int>(child->GetComponent<tav::AudioSource>()->played.size());
    EXPECT_EQ(played, 1);
    EXPECT_EQ(level.grid().CurrentAudioNumber, 0);
}

TEST(SpecialCreation, CascadeLineOfFiveMakesItsLightingOnARandomCellUnlessASwipePieceIsInIt) {
    const std::vector<std::string> rows = {
        "GBYGB",
        "RRRRR",
        "BYGBY",
    };
    auto lightingCell = [](TestLevel& level) {
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 3; ++y)
                if (level.TypeAt(x, y) == PieceType::Lighting) return std::pair{x, y};
        // No Lighting on the board gives row -1, which fails the row check in the seed loop.
        return std::pair{-1, -1};
    };
    std::set<std::pair<int, int>> cells;
    // Fixed seeds make the random choice repeatable: the same 24 boards give the same cells on
    // each run.
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        auto level = TestLevel::FromRows(rows, {.seed = seed});
        ASSERT_TRUE(level.grid().ClearAllValidMatches(false));
        const auto cell = lightingCell(level);
        EXPECT_EQ(cell.second, 1) << "seed " << seed;
        cells.insert(cell);
    }
    // The line has five cells; landing on at least three of them over 24 seeds rules out a fixed
    // place.
    EXPECT_GE(cells.size(), 3u);  // not always the cell where the line was found

    auto level = TestLevel::FromRows(rows);
    // A piece recorded here that belongs to the line decides the cell, so the result is (3,1) and
    // no longer random.
    level.grid().enteredPiece = level.PieceAt(3, 1);  // left over from a swipe
    ASSERT_TRUE(level.grid().ClearAllValidMatches(false));
    EXPECT_EQ(lightingCell(level), (std::pair{3, 1}));
}
