// The level table checker: each kind of problem is found and placed.
#include <gtest/gtest.h>

#include "board/level_validation.h"

namespace {

// Feeds small level tables, written as text, to ValidateLevelTable and compares the problems it
// describes with what each table was built to provoke. The reports are joined into one string, one
// per line, so an empty string means a sound table and a test can search for part of a message.
// Tables with a single fault sit beside sound ones, which guards against a checker that misses
// problems as well as one that rejects playable levels.
std::string TableProblems(std::string_view table) {
    std::string out;
    for (auto& p : ValidateLevelTable(table)) out += p.Describe() + "\n";
    return out;
}

}  // namespace

TEST(LevelValidation, SoundTableHasNoProblem) {
    // Four levels that each use another part of the format: a plain colour goal, a cut-out cell
    // with two stones for a goal of 2, a carpet goal with its carpet cell at the end of the line,
    // and predefined pieces. In the last, colour 1 lies at x = 0, 1, 3 and 4 of row 0; the gap at
    // x = 2 keeps the longest run at two.
    EXPECT_EQ(TableProblems("1,25,False,1,15,0,0,7,7,0,0,0,0,3,0,1,3,0\n"
                       "2,20,False,10,2,0,0,5,5,1,2,0,0,1,1,Stone,2,2,Stone,0,0,3,0,1,2,0\n"
                       "3,20,False,27,5,0,0,4,4,0,0,0,0,3,0,1,2,1,0,0\n"
                       // predefined pieces that make no line yet
                       "4,20,False,1,9,0,0,5,2,0,0,4,0,0,1,1,0,1,3,0,1,4,0,1,0,3,0,1,2,0\n"),
              "");
}

TEST(LevelValidation, ReportsEachProblemWithLevelAndField) {
    struct Case {
        const char* line;
        const char* expected;  // part of the report
    };
    // Fields count from 0, so x5 is field 4. Predefined pieces are x, y, colour: 1,1,0 then 2,1,0
    // then 3,1,0 is a row of three. For the carpet goal, a 3 x 1 board with one cell already
    // covered leaves 3 - 1 = 2 cells, short of the 5 asked.
    const Case cases[] = {
        {"1,25,False,1,x5,0,0,7,7,0,0,0,0,3,0,1,3,0", "line 1, level 1, field 4"},
        {"1,25,False,1,15,0,0,7,7,2,0,0,0", "level 1, field"},  // shorter than its counts
        {"1,25,False,1,15,0,0,7,7,1,0,9,9,0,0,3,0,1,3,0", "deleted cells: (9,9) is off the board"},
        {"1,25,False,1,15,0,0,7,7,1,1,2,2,2,2,Stone,0,0,3,0,1,3,0", "obstacle 1: (2,2) is a cut-out cell"},
        {"1,25,False,1,15,0,0,7,7,1,0,2,2,1,2,2,1,0,3,0,1,3,0", "predefined piece 1: (2,2) is a cut-out cell"},
        {"1,25,False,1,15,0,0,7,7,0,1,2,2,Rock,0,0,3,0,1,3,0", "\"Rock\" is not an obstacle kind"},
        {"1,25,False,4,15,0,0,7,7,0,0,0,0,3,0,1,3,0", "colour 4 is not among the colours in play"},
        {"1,25,False,10,3,0,0,7,7,0,1,2,2,Stone,0,0,3,0,1,3,0", "needs 3 obstacles of goal type 10"},
        {"1,25,False,27,5,0,0,7,7,0,0,0,0,3,0,1,3,0", "needs at least one carpet cell"},
        {"1,25,False,27,5,0,0,3,1,0,0,0,0,3,0,1,3,1,0,0", "needs 5 new carpet cells but only 2"},
        {"1,25,False,1,15,0,0,12,7,0,0,0,0,3,0,1,3,0", "12 x 7 is not between"},
        {"1,0,False,1,15,0,0,7,7,0,0,0,0,3,0,1,3,0", "move limit 0"},
        {"1,25,True,1,15,2,0,7,7,0,0,0,0,3,0,1,3,0", "goal 2: amount 0"},
        {"1,25,False,1,15,0,0,7,7,0,0,0", "stops before its colour list"},
        {"01,25,False,1,15,0,0,7,7,0,0,0,0,3,0,1,3,0", "never matches"},
        // Special pieces never count toward a goal.
        {"1,25,False,5,2,0,0,7,7,0,0,0,0,3,0,1,3,0", "goal 1: goal type 5 (a special piece) can never be reached"},
        {"1,25,True,1,15,8,1,7,7,0,0,0,0,3,0,1,3,0", "goal 2: goal type 8 (a special piece) can never"},
        // Predefined pieces on one cell, or already in a line or a square.
        {"1,25,False,1,15,0,0,7,7,0,0,2,1,1,0,1,1,2,0,3,0,1,3,0", "(1,1) already holds a predefined piece"},
        {"1,25,False,1,15,0,0,7,7,0,0,3,1,1,0,2,1,0,3,1,0,0,3,0,1,3,0", "from (1,1) already make a line"},
        {"1,25,False,1,15,0,0,7,7,0,0,3,4,2,1,4,3,1,4,4,1,0,3,0,1,3,0", "from (4,2) already make a line"},
        {"1,25,False,1,15,0,0,7,7,0,0,4,1,1,3,2,1,3,1,2,3,2,2,3,0,3,0,1,3,0", "already make a square"},
    };
    // Each line is checked as a table of its own. The search accepts further problems in the same
    // report, so a case proves that its fault is named, not that it is the only one.
    for (const auto& c : cases) EXPECT_NE(TableProblems(std::string(c.line) + "\n").find(c.expected), std::string::npos)
        << c.line << "\n" << TableProblems(std::string(c.line) + "\n");
}

TEST(LevelValidation, LevelNumbersRunFromOneWithoutGapsOrRepeats) {
    // Starts at the comma so that a level number can be put in front. The lines are otherwise
    // identical, which leaves the numbering as the thing under test: 1, 2, 5 lacks 3 to 4.
    const std::string ok = ",25,False,1,15,0,0,7,7,0,0,0,0,3,0,1,3,0\n";
    EXPECT_NE(TableProblems("1" + ok + "2" + ok + "5" + ok).find("levels 3 to 4 are missing"), std::string::npos);
    EXPECT_NE(TableProblems("2" + ok).find("level 1 is missing"), std::string::npos);
    EXPECT_NE(TableProblems("1" + ok + "1" + ok).find("line 2, level 1, level number: also on line 1"), std::string::npos);
    EXPECT_NE(TableProblems("\n\n").find("no level"), std::string::npos);
}

// Levels that could never end: with fewer than three colours every refill makes a
// new match, and on a board where no swap can make a match the goals are never
// reached. Each is named with the reason; small boards that can be played pass.
TEST(LevelValidation, LevelsThatCanNeverEndAreRejectedWithTheReason) {
    // Ends with the counts: no cut-out cells and 9 obstacles. The loops add the nine x, y, Stone
    // entries this promises, so the goal of 9 stones is covered and the fault lies in the board.
    std::string allStones = "1,25,False,10,9,0,0,3,3,0,9";
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) allStones += "," + std::to_string(x) + "," + std::to_string(y) + ",Stone";
    allStones += ",0,0,3,0,1,3,0";
    struct Case {
        const char* name;
        std::string line;
        const char* expected;  // part of the report; empty: no problem
    };
    // The pairs mark the border of what can be played. In a row of three a swap only reorders the
    // same three pieces, but in a row of four A B A A becomes B A A A. A stone at x = 1 splits
    // that row into one cell and two. On three by two, a vertical swap can complete a row of
    // three.
    const Case cases[] = {
        {"two colours", "1,25,False,1,15,0,0,7,7,0,0,0,0,2,0,1,0", "level 1, board: only 2 colours are in play"},
        {"one colour", "1,25,False,1,15,0,0,7,7,0,0,0,0,1,1,0", "level 1, board: only one colour is in play"},
        {"a 1 x 3 board", "1,25,False,1,15,0,0,3,1,0,0,0,0,3,0,1,3,0", "level 1, board: no match can ever be made"},
        {"a 1 x 2 board", "1,25,False,1,15,0,0,2,1,0,0,0,0,3,0,1,3,0", "level 1, board: no match can ever be made"},
        {"a 2 x 2 board", "1,25,False,1,15,0,0,2,2,0,0,0,0,3,0,1,3,0", "level 1, board: no match can ever be made"},
        {"a stone splitting a row of four", "1,25,False,1,15,0,0,4,1,0,1,1,0,Stone,0,0,3,0,1,3,0",
         "level 1, board: no match can ever be made"},
        {"every cell a stone", allStones, "level 1, board: no match can ever be made"},
        {"a row of four", "1,25,False,1,15,0,0,4,1,0,0,0,0,3,0,1,3,0", ""},
        {"three by two", "1,25,False,1,15,0,0,3,2,0,0,0,0,3,0,1,3,0", ""},
        {"three colours", "1,25,False,1,15,0,0,7,7,0,0,0,0,3,0,1,3,0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string found = TableProblems(c.line + "\n");
        // Searching for an empty text would succeed in any report, so a case without a problem
        // compares the whole report instead.
        if (*c.expected)
            EXPECT_NE(found.find(c.expected), std::string::npos) << found;
        else
            EXPECT_EQ(found, "");
    }
}
