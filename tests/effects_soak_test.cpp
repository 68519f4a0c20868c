// A long random play on a board full of specials, obstacles and carpet: swipes
// at random moments (also while the board refills or planes fly), double taps on
// specials, and new specials dropped onto the board. The board must stay sound
// after every frame, and every refill cycle must end and give play back.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects_play.h"
#include "level/board_effects.h"
#include "platform/services.h"

namespace {

class Soak {
public:
    explicit Soak(TestLevel& level) : level_(level) {}

    // One frame, then the checks.
    bool Step() {
        level_.runtime().Step();
        ++frames_;
        if (auto faults = level_.ConsistencyFaults(); !faults.empty()) {
            ADD_FAILURE() << "frame " << frames_ << ": " << faults.front() << "\n" << PrintRows(level_.Rows());
            return false;
        }
        MyGrid& grid = level_.grid();
        if (grid.isFilling && !filling_) cycleStart_ = level_.runtime().time().time;
        if (!grid.isFilling && filling_) {
            ++cycles_;
            if (!grid.GamePlayEnable) {
                ADD_FAILURE() << "frame " << frames_ << ": a refill cycle ended without giving play back";
                return false;
            }
        }
        if (grid.isFilling && level_.runtime().time().time - cycleStart_ > 60) {
            ADD_FAILURE() << "frame " << frames_ << ": a refill cycle has run for a minute";
            return false;
        }
        filling_ = grid.isFilling;
        return true;
    }
    bool Frames(int n) {
        for (int i = 0; i < n; ++i)
            if (!Step()) return false;
        return true;
    }

    bool Swipe(int x1, int y1, int x2, int y2) {
        MyGamePiece* from = level_.PieceAt(x1, y1);
        MyGamePiece* to = level_.PieceAt(x2, y2);
        if (!from || !to) return true;
        tav::Ref<tav::GameObject> target(&to->gameObject());
        level_.runtime().Press(from->gameObject());
        if (!Step()) return false;
        if (target) level_.runtime().Enter(*target);
        if (!Step()) return false;
        level_.runtime().Release();
        ++swipes_;
        return Step();
    }

    bool DoubleTap(MyGamePiece& piece) {
        tav::Ref<tav::GameObject> target(&piece.gameObject());
        for (int tap = 0; tap < 2; ++tap) {
            if (!target) return true;
            level_.runtime().Press(*target);
            if (!Step()) return false;
            level_.runtime().Release();
            if (!Step()) return false;
        }
        ++taps_;
        return true;
    }

    int frames_ = 0, cycles_ = 0, swipes_ = 0, taps_ = 0;

private:
    TestLevel& level_;
    bool filling_ = false;
    double cycleStart_ = 0;
};

TEST(EffectsSoak, RandomSwipesAndDoubleTapsAmongSpecialsKeepTheBoardSound) {
    TestLevel::Options options;
    options.seed = 2024;
    options.moves = 1000000;
    options.restrictFourPieceMatches = false;  // more kinds of shapes, more specials
    options.restrictFivePieceMatches = false;
    options.legend['3'] = PieceType::GiftBox3;
    auto rows = fx::Plain(9, 9);
    // Letter, column, row.
    const char* extras[] = {"r00", "c41", "b82", "p13", "l54", "p76", "b37", "r68", "c28", "S45",
                            "O06", "330", "K73", "#44", "#80", "S17", "l86"};
    for (const char* e : extras) rows = fx::Put(rows, e[1] - '0', e[2] - '0', e[0]);
    auto level = TestLevel::FromRows(rows, options);
    fx::LayCarpet(level, {{0, 8}, {8, 8}, {4, 0}}, 100000);  // a carpet goal that never completes

    MyGrid& grid = level.grid();
    tav::LogCapture log;
    tav::RandomGenerator dice;  // the test's own choices, apart from the game's
    dice.Seed(99);
    const PieceType specials[] = {PieceType::Clear_Column, PieceType::Clear_Row, PieceType::Bomb,
                                  PieceType::PaperPlane, PieceType::Lighting};
    Soak soak(level);

    for (int action = 0; action < 2600 && !HasFailure(); ++action) {
        const int roll = dice.Range(0, 100);
        const int x = dice.Range(0, grid.xDim), y = dice.Range(0, grid.yDim);
        if (roll < 70) {
            static const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            const auto& d = dirs[dice.Range(0, 4)];
            ASSERT_TRUE(soak.Swipe(x, y, x + d[0], y + d[1]));
        } else if (roll < 90) {
            // A double tap on some special on the board.
            std::vector<MyGamePiece*> found;
            for (int i = 0; i < grid.xDim; ++i)
                for (int j = 0; j < grid.yDim; ++j)
                    if (MyGamePiece* p = level.PieceAt(i, j); p && IsSpecialType(p->type)) found.push_back(p);
            if (!found.empty()) {
                MyGamePiece* pick = found[static_cast<size_t>(dice.Range(0, static_cast<int>(found.size())))];
                ASSERT_TRUE(soak.DoubleTap(*pick));
            }
        } else {
            // A new special where a resting normal piece stands.
            MyGamePiece* p = level.PieceAt(x, y);
            if (p && p->type == PieceType::Normal && !p->matched && !p->locked)
                effects::ReplaceWithNewPiece(grid, x, y, specials[dice.Range(0, 5)], nullptr);
        }
        ASSERT_TRUE(soak.Frames(dice.Range(0, 40)));
        // Now and then let the board come to rest completely.
        if (action % 200 == 199) {
            ASSERT_TRUE(soak.Frames(1) && fx::PlayUntilAllSettled(level, 120)) << "after action " << action;
        }
    }
    ASSERT_TRUE(fx::PlayUntilAllSettled(level, 120));
    ASSERT_TRUE(PlayFor(level, 1.0));  // the last movements end
    EXPECT_EQ(DrawnOutOfTheirCells(level), "");
    EXPECT_TRUE(grid.GamePlayEnable);
    EXPECT_TRUE(fx::Flights(level).empty());
    EXPECT_GT(soak.cycles_, 300);
    EXPECT_GT(soak.taps_, 300);
    EXPECT_EQ(grid.paperPlaneFlock.size(), 0u);
    RecordProperty("frames", soak.frames_);
    RecordProperty("refill_cycles", soak.cycles_);
    // Every kind of special fired many times over.
    for (const char* sound : {"special_clear_row", "special_clear_column", "special_bomb", "special_paperplane",
                              "special_lighting"}) {
        const int fired = fx::TimesPlayed(level, sound);
        EXPECT_GT(fired, 30) << sound;
        RecordProperty(sound, fired);
    }
    for (const std::string& line : log.lines()) ADD_FAILURE() << "logged: " << line;
}

}  // namespace
