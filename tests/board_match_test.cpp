// Match detection: which group a search finds, how it is classified, and
// whether moving one piece would make a match.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "test_level.h"

namespace {

using Cells = std::set<std::pair<int, int>>;

// The set drops the order of the list and merges repeated cells, so these comparisons check
// coverage only; the order of the result is checked separately where it matters.
Cells CellsOf(const PieceList& pieces) {
    Cells cells;
    for (const auto& p : pieces) cells.emplace(p->x, p->y);
    return cells;
}

// Gives readable text for failure messages. The set sorts by x and then y, so cells are printed
// column by column.
std::string Describe(const Cells& cells) {
    std::string s;
    for (auto [x, y] : cells) s += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return s;
}

// Rows are listed from the top, so y grows downward and a piece at (x, y) is character x of row y.
// The defaulted flag comes last so that most cases can leave it out.
struct MatchCase {
    const char* name;
    std::vector<std::string> rows;
    int x, y;  // the searched cell
    bool restricted;
    PatternType pattern;  // None: no match found
    Cells cells;
    bool removeOutOfShapePieces = false;
};

class GetMatchShapes : public testing::TestWithParam<MatchCase> {};

// One case value sets both restriction switches, so the cases do not cover a board with only one
// of them on.
TEST_P(GetMatchShapes, FindsAndClassifies) {
    const MatchCase& c = GetParam();
    auto level = TestLevel::FromRows(c.rows, {.restrictFourPieceMatches = c.restricted,
                                              .restrictFivePieceMatches = c.restricted,
                                              .removeOutOfShapePieces = c.removeOutOfShapePieces,
                                              .runUntilPlay = false});
    MyGamePiece* piece = level.PieceAt(c.x, c.y);
    ASSERT_NE(piece, nullptr);
    // The fourth argument asks for the group to be classified into a pattern, the fifth for its
    // pieces to be marked as matched. Marking is off here, which the loop at the end confirms.
    const MatchResult m = level.grid().GetMatch(piece, c.x, c.y, true, false);
    EXPECT_EQ(m.found, c.pattern != PatternType::None);
    // Names are compared rather than enum values, so a failure prints the two patterns in words.
    EXPECT_EQ(PatternTypeName(m.pattern), PatternTypeName(c.pattern));
    EXPECT_EQ(CellsOf(m.pieces), c.cells) << Describe(CellsOf(m.pieces));
    for (const auto& p : m.pieces) EXPECT_FALSE(p->matched);
}

// Short names to keep the table narrow. They have nothing to do with the letter R inside the row
// strings, which places a red piece.
constexpr bool R = true, U = false;  // restricted, unrestricted
using P = PatternType;

// A line counts only if it runs through the searched cell. In {"RRR", "RGG"} a search at (1,0)
// finds the top row, but one at (0,1) sees a column of just two and finds nothing. Unrestricted,
// those four connected pieces already count as TwoByTwoMatrix. With removeOutOfShapePieces the
// pattern stays ThreeInARow while (0,1) joins the result. Six in a row is classed as five but
// keeps all six cells, and a square is preferred to a row of three.
INSTANTIATE_TEST_SUITE_P(
    Boards, GetMatchShapes,
    testing::Values(
        MatchCase{"ThreeInARow", {"BRRRB"}, 2, 0, R, P::ThreeInARow, {{1, 0}, {2, 0}, {3, 0}}},
        MatchCase{"ThreeInAColumnFoundColumnFirst", {"GB", "RB", "RG", "RB"}, 0, 2, R, P::ThreeInAColumn,
                  {{0, 1}, {0, 2}, {0, 3}}},
        MatchCase{"FourInARow", {"RRRRB"}, 1, 0, R, P::FourInARow, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        MatchCase{"FourInAColumn", {"R", "R", "R", "R"}, 0, 3, R, P::FourInAColumn,
                  {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        MatchCase{"FiveInARow", {"RRRRR"}, 4, 0, R, P::FiveInARow, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        MatchCase{"SixInARowIsFive", {"RRRRRR"}, 2, 0, R, P::FiveInARow,
                  {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        MatchCase{"FiveInAColumn", {"R", "R", "R", "R", "R"}, 0, 2, R, P::FiveInAColumn,
                  {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        MatchCase{"FiveInARowUnrestricted", {"RRRRR"}, 0, 0, U, P::MinFiveConsecutivePieces,
                  {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        MatchCase{"Square", {"RRG", "RRB"}, 0, 0, R, P::TwoByTwoMatrix, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        MatchCase{"SquareUnrestricted", {"RRG", "RRB"}, 1, 1, U, P::TwoByTwoMatrix,
                  {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        MatchCase{"LOfFourRestrictedKeepsTheLine", {"RRR", "RGG"}, 1, 0, R, P::ThreeInARow,
                  {{0, 0}, {1, 0}, {2, 0}}},
        MatchCase{"LOfFourRemovesTheWholeGroup", {"RRR", "RGG"}, 1, 0, R, P::ThreeInARow,
                  {{0, 0}, {1, 0}, {2, 0}, {0, 1}}, true},
        MatchCase{"LOfFourUnrestricted", {"RRR", "RGG"}, 1, 0, U, P::TwoByTwoMatrix,
                  {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
        MatchCase{"LOfFourSearchedAtTheFoot", {"RRR", "RGG"}, 0, 1, R, P::None, {}},
        MatchCase{"SShapeRestricted", {"GRR", "RRG"}, 1, 0, R, P::None, {}},
        MatchCase{"SShapeUnrestricted", {"GRR", "RRG"}, 1, 0, U, P::TwoByTwoMatrix,
                  {{1, 0}, {2, 0}, {0, 1}, {1, 1}}},
        MatchCase{"RightSideUpL", {"RGG", "RGG", "RRR"}, 0, 2, R, P::RightSideUpL,
                  {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
        MatchCase{"RightSideUpLFromItsEnd", {"RGG", "RGG", "RRR"}, 2, 2, R, P::RightSideUpL,
                  {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
        MatchCase{"MirroredRightSideUpL", {"GGR", "GGR", "RRR"}, 2, 2, R, P::MirroredRightSideUpL,
                  {{2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}}},
        MatchCase{"UpsideDownL", {"RRR", "RGG", "RGG"}, 0, 0, R, P::UpsideDownL,
                  {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}},
        MatchCase{"MirroredUpsideDownL", {"RRR", "GGR", "GGR"}, 2, 0, R, P::MirroredUpsideDownL,
                  {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
        MatchCase{"StandardT", {"RRR", "GRG", "GRG"}, 1, 0, R, P::StandardT,
                  {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {1, 2}}},
        MatchCase{"StandardTFromItsStem", {"RRR", "GRG", "GRG"}, 1, 2, R, P::StandardT,
                  {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {1, 2}}},
        MatchCase{"UpsideDownT", {"GRG", "GRG", "RRR"}, 1, 2, R, P::UpsideDownT,
                  {{0, 2}, {1, 2}, {2, 2}, {1, 1}, {1, 0}}},
        MatchCase{"MirroredT", {"RGG", "RRR", "RGG"}, 0, 1, R, P::MirroredT,
                  {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 1}}},
        MatchCase{"RotatedT", {"GGR", "RRR", "GGR"}, 2, 1, R, P::RotatedT,
                  {{2, 0}, {2, 1}, {2, 2}, {1, 1}, {0, 1}}},
        MatchCase{"LOfFiveUnrestricted", {"RGG", "RGG", "RRR"}, 0, 2, U, P::MinFivePieces,
                  {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
        MatchCase{"PlusFallsBackToTheRowThroughTheCentre", {"GRG", "RRR", "GRG"}, 1, 1, R, P::ThreeInARow,
                  {{0, 1}, {1, 1}, {2, 1}}},
        MatchCase{"SquarePlusOneIsTheSquare", {"RRR", "RRG"}, 0, 0, R, P::TwoByTwoMatrix,
                  {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        MatchCase{"CutOutBreaksTheLine", {"R#RR"}, 2, 0, R, P::None, {}},
        MatchCase{"ObstacleBreaksTheLine", {"RRSR"}, 1, 0, R, P::None, {}},
        MatchCase{"TwoAreNoMatch", {"RRG", "GBR"}, 0, 0, R, P::None, {}}),
    [](const testing::TestParamInfo<MatchCase>& i) { return i.param.name; });

}  // namespace

// With the restriction off, the pattern of a four-piece group comes from the direction of the
// swipe, not from how the pieces lie. The same row gives FourInAColumn after a horizontal swipe
// and FourInARow after a vertical one.
TEST(GetMatch, UnrestrictedLineOfFourFollowsTheSwipe) {
    auto level = TestLevel::FromRows({"RRRR", "GBGB"}, {.restrictFourPieceMatches = false, .runUntilPlay = false});
    MyGrid& g = level.grid();
    g.pressedPiece = level.PieceAt(1, 0);
    g.enteredPiece = level.PieceAt(2, 0);  // a horizontal swipe
    EXPECT_EQ(g.GetMatch(level.PieceAt(1, 0), 1, 0, true, false).pattern, PatternType::FourInAColumn);
    g.enteredPiece = level.PieceAt(1, 1);  // a vertical swipe
    EXPECT_EQ(g.GetMatch(level.PieceAt(1, 0), 1, 0, true, false).pattern, PatternType::FourInARow);
    g.pressedPiece = nullptr;  // a cascade: either orientation
    std::set<PatternType> seen;
    // Repeats the search because one call shows only one orientation. If each call picks evenly
    // and independently, 64 calls miss one of the two with a chance of 2 in 2^64.
    for (int i = 0; i < 64; ++i) seen.insert(g.GetMatch(level.PieceAt(1, 0), 1, 0, true, false).pattern);
    EXPECT_EQ(seen, (std::set<PatternType>{PatternType::FourInARow, PatternType::FourInAColumn}));
}

// The red piece at (0,1) touches the row and belongs to the connected group, but it lies outside
// the found shape and so must stay unmarked.
TEST(GetMatch, MarksTheShapeOnly) {
    auto level = TestLevel::FromRows({"RRR", "RGG"}, {.runUntilPlay = false});
    const MatchResult m = level.grid().GetMatch(level.PieceAt(1, 0), 1, 0, true, true);
    ASSERT_TRUE(m.found);
    EXPECT_TRUE(level.PieceAt(0, 0)->matched && level.PieceAt(1, 0)->matched && level.PieceAt(2, 0)->matched);
    EXPECT_FALSE(level.PieceAt(0, 1)->matched);
}

TEST(GetMatch, MatchedPiecesStopLaterSearches) {
    auto level = TestLevel::FromRows({"RRRRRR"}, {.runUntilPlay = false});
    MyGrid& g = level.grid();
    // Marking is what links successive searches: pieces taken here cannot be used by the next
    // search, which therefore finds nothing from the far end of the same row.
    ASSERT_TRUE(g.GetMatch(level.PieceAt(0, 0), 0, 0, true, true).found);  // takes all six
    EXPECT_FALSE(g.GetMatch(level.PieceAt(5, 0), 5, 0, true, true).found);

    auto second = TestLevel::FromRows({"RRRRRR"}, {.runUntilPlay = false});
    // A piece that is already matched cuts the line like a foreign colour. Starting at (0,0) the
    // search stops before (3,0) and returns three cells; the reds at (4,0) and (5,0) are not
    // reached.
    second.PieceAt(3, 0)->matched = true;
    const MatchResult m = second.grid().GetMatch(second.PieceAt(0, 0), 0, 0, true, true);
    EXPECT_EQ(m.pattern, PatternType::ThreeInARow);
    EXPECT_EQ(CellsOf(m.pieces), (Cells{{0, 0}, {1, 0}, {2, 0}}));
}

// Without classification, the whole connected group is returned and marked, here five cells
// forming no listed shape. Since the pattern is None even though a match was found, callers must
// test found rather than the pattern.
TEST(GetMatch, WithoutPatternReturnsTheWholeGroup) {
    auto level = TestLevel::FromRows({"RRR", "RGR"}, {.runUntilPlay = false});
    const MatchResult m = level.grid().GetMatch(level.PieceAt(1, 0), 1, 0, false, true);
    EXPECT_TRUE(m.found);
    EXPECT_EQ(m.pattern, PatternType::None);
    EXPECT_EQ(CellsOf(m.pieces), (Cells{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}}));
    EXPECT_TRUE(level.PieceAt(2, 1)->matched);
    // The searched cell comes first.
    EXPECT_EQ(m.pieces.front().get(), level.PieceAt(1, 0));
}

// The searched piece itself must be a normal one; otherwise the search gives up whatever its
// neighbours are.
TEST(GetMatch, OnlyNormalPiecesSearch) {
    auto level = TestLevel::FromRows({"bRR"}, {.runUntilPlay = false});
    EXPECT_FALSE(level.grid().GetMatch(level.PieceAt(0, 0), 0, 0, true, false).found);
}

TEST(GetMatch, MoveIntoACellCountsThePieceThereAsTheMover) {
    // The red piece at (0,1) moving up to (0,0) would complete the top row.
    auto level = TestLevel::FromRows({"GRR", "RBB"}, {.runUntilPlay = false});
    // The piece and the coordinates differ on purpose: the search runs as if the piece already
    // stood at (0,0). The result covers that target cell and not (0,1), where the piece still is.
    const MatchResult m = level.grid().GetMatch(level.PieceAt(0, 1), 0, 0, true, false);
    EXPECT_EQ(m.pattern, PatternType::ThreeInARow);
    EXPECT_EQ(CellsOf(m.pieces), (Cells{{0, 0}, {1, 0}, {2, 0}}));
}

TEST(GetMatch, MoverNeverCountsItsOwnCell) {
    // The red piece at (0,0) moving down to (0,1): it must not count itself at (0,0).
    auto level = TestLevel::FromRows({"R", "G", "R", "R"}, {.runUntilPlay = false});
    // The board is not changed for this trial, so the mover is still at (0,0). Counting it there
    // as well would turn the three cells below into a column of four.
    const MatchResult m = level.grid().GetMatch(level.PieceAt(0, 0), 0, 1, true, false);
    EXPECT_EQ(m.pattern, PatternType::ThreeInAColumn);
    EXPECT_EQ(CellsOf(m.pieces), (Cells{{0, 1}, {0, 2}, {0, 3}}));

    auto line = TestLevel::FromRows({"RGRR"}, {.runUntilPlay = false});
    // Moving left from (0,0) is off the board; moving right to (1,0) makes R R R.
    const MatchResult right = line.grid().GetMatch(line.PieceAt(0, 0), 1, 0, true, false);
    // The same rule along a row: cells 1 to 3 form the line, and the mover's old cell 0 must not
    // stretch it to four.
    EXPECT_EQ(CellsOf(right.pieces), (Cells{{1, 0}, {2, 0}, {3, 0}}));
}

TEST(MatchShapes, LongestRunPrefersTheRowOnATie) {
    auto level = TestLevel::FromRows({"GRG", "RRR", "GRG"}, {.runUntilPlay = false});
    MyGrid& g = level.grid();
    PieceList plus;
    // The set yields its cells sorted by x and then y, whatever the order written here, so plus[0]
    // is the piece at (0,1). The last check below depends on that.
    for (auto [x, y] : Cells{{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}}) plus.emplace_back(level.PieceAt(x, y));
    // Row and column through the centre are both three long, and the tie goes to the row.
    auto [direction, run] = g.GetMaxConsecutiveSequence(plus, level.PieceAt(1, 1));
    EXPECT_EQ(direction, "horizontal");
    EXPECT_EQ(CellsOf(run), (Cells{{0, 1}, {1, 1}, {2, 1}}));
    // From the top of the plus, the row holds only the target itself while the column holds three,
    // so the column wins.
    auto [down, column] = g.GetMaxConsecutiveSequence(plus, level.PieceAt(1, 0));
    EXPECT_EQ(down, "vertical");
    EXPECT_EQ(column.size(), 3u);
    // The target is not in the list, so the run is empty, yet the direction still reads
    // "horizontal". The direction means something only when the run is not empty.
    auto [none, empty] = g.GetMaxConsecutiveSequence(PieceList{plus[0]}, level.PieceAt(1, 0));
    EXPECT_EQ(none, "horizontal");
    EXPECT_TRUE(empty.empty());
}

// The six pieces contain two squares, and the one at (0,0) would come first in a plain scan. It
// lacks the target (2,1), so the search has to go on to the one at (1,0).
TEST(MatchShapes, SquareMustHoldTheTarget) {
    auto level = TestLevel::FromRows({"RRR", "RRR"}, {.runUntilPlay = false});
    PieceList all;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) all.emplace_back(level.PieceAt(x, y));
    // Target (2,1) is only the bottom-right of the square at (1,0).
    EXPECT_EQ(CellsOf(level.grid().Find2x2Matrix(all, level.PieceAt(2, 1))), (Cells{{1, 0}, {2, 0}, {1, 1}, {2, 1}}));
    // The list was filled column by column, so its first three entries are (0,0), (0,1) and (1,0).
    // They are one cell short of a square, and a partial square gives an empty result.
    EXPECT_TRUE(level.grid().Find2x2Matrix(PieceList(all.begin(), all.begin() + 3), level.PieceAt(0, 0)).empty());
}

// The piece at (x, y) is tried at (x2, y2); expected says whether a match would arise at that new
// place.
struct CanMatchCase {
    const char* name;
    std::vector<std::string> rows;
    int x, y, x2, y2;
    bool expected;
};

class CanMatchMoves : public testing::TestWithParam<CanMatchCase> {};

// CanMatch gives only yes or no for a trial move, without the cells or the pattern that GetMatch
// returns.
TEST_P(CanMatchMoves, Answers) {
    const CanMatchCase& c = GetParam();
    auto level = TestLevel::FromRows(c.rows, {.runUntilPlay = false});
    EXPECT_EQ(level.grid().CanMatch(level.PieceAt(c.x, c.y), c.x2, c.y2), c.expected);
}

// The cell a piece leaves counts as vacated. In {"RG", "RR"} moving (0,0) to (1,0) leaves red at
// (1,0), (0,1) and (1,1); only the old cell would complete the square, so the answer is false. In
// {"RRG", "RGR"} moving (2,1) to (1,1) does complete one. An obstacle neither starts a match nor
// passes as part of a line, as in {"GSR", "RBB"}.
INSTANTIATE_TEST_SUITE_P(
    Boards, CanMatchMoves,
    testing::Values(CanMatchCase{"UpIntoARow", {"GRR", "RBB"}, 0, 1, 0, 0, true},
                    CanMatchCase{"LeftEndsALine", {"RRGR"}, 3, 0, 2, 0, true},
                    CanMatchCase{"RightStartsALine", {"RGRR"}, 0, 0, 1, 0, true},
                    CanMatchCase{"OwnCellDoesNotCount", {"RRG"}, 1, 0, 2, 0, false},
                    CanMatchCase{"DownBetweenTwo", {"GRG", "RBR"}, 1, 0, 1, 1, true},
                    CanMatchCase{"SidewaysBetweenTwo", {"GR", "RB", "GR"}, 0, 1, 1, 1, true},
                    CanMatchCase{"LeftIntoASquare", {"RRG", "RGR"}, 2, 1, 1, 1, true},
                    CanMatchCase{"SquareWithOwnCellDoesNotCount", {"RG", "RR"}, 0, 0, 1, 0, false},
                    CanMatchCase{"UpIntoASquare", {"RRG", "RBB", "GRB"}, 1, 2, 1, 1, true},
                    CanMatchCase{"NothingToMake", {"RGB", "GBR"}, 0, 0, 1, 0, false},
                    CanMatchCase{"ObstacleCannotMove", {"SRR"}, 0, 0, 0, 0, false},
                    CanMatchCase{"ObstacleInTheLine", {"GSR", "RBB"}, 0, 1, 0, 0, false}),
    [](const testing::TestParamInfo<CanMatchCase>& i) { return i.param.name; });
