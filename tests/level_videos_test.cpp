// The level scene's two video offers, played through the scene's own buttons: the
// win window's doubling pays the doubled total, and the out-of-moves offer gives the
// moves on sale; a view cut short pays neither.
#include <gtest/gtest.h>

#include <string>

#include "ads/adv_manager.h"
#include "level_session_fixture.h"
#include "presentation/persian_digits.h"
#include "progress/number_counter.h"
#include "scripted_ad_networks.h"

using namespace tav;
using level_test::LevelScene;

namespace {

constexpr int Red = 1;

level_test::TableLevel OneSwapFromTheWin(int moves) {
    level_test::TableLevel t;
    t.moves = moves;
    t.goal1Type = Red;
    t.goal1Number = 3;
    t.colours = {0, 3, 4};  // refills bring no red
    t.rows = {
        "YBYB",
        "RRBR",
        "BYBY",
        "YBYB",
    };
    return t;
}

// The scene with the scripted networks, Tapsell serving, its first request answered.
struct VideoLevel {
    LevelScene s;
    test::ScriptedAdNetworks& ads;
    explicit VideoLevel(int moves)
        : s(OneSwapFromTheWin(moves), {}, [](PlayerStore& st) { st.SetInt("IsNextAdivery", 0); }),
          ads(test::ScriptedAdNetworks::Install(s.rt)) {
        s.rt.Step();
        ads.tapsellDouble.AnswerRequest(0, "resp-1");
        s.rt.Step();
    }
    // Taps an offer and reports its video watched to the end or closed early.
    void Watch(const std::string& offer, bool toTheEnd) {
        GameObject* o = s.rt.Find(offer);
        ASSERT_NE(o, nullptr);
        o->SetActive(true);
        s.rt.Tap(*o);
        ASSERT_FALSE(ads.tapsellDouble.shows.empty());
        const size_t k = ads.tapsellDouble.shows.size() - 1;
        if (toTheEnd) ads.tapsellDouble.Reward(k);
        ads.tapsellDouble.Close(k);
        s.rt.Step();
    }
};

}  // namespace

TEST(LevelVideos, TheWinWindowsVideoDoublesTheTotalShownAndCredited) {
    for (bool toTheEnd : {true, false}) {
        SCOPED_TRACE(toTheEnd ? "watched" : "closed early");
        VideoLevel v(10);
        LevelScene& s = v.s;
        ASSERT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable; }, 3.0));
        s.grid->SwapPieces(s.At(3, 1), s.At(2, 1));
        ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Award"); }, 10.0));
        const int total = s.lm->Counter3->num;
        ASSERT_GT(total, 0);
        v.Watch("Canvas/Award/Adv Window", toTheEnd);
        const std::string shown = s.lm->Counter3->GetComponent<Text>()->text;
        if (toTheEnd) {
            EXPECT_EQ(shown, PersianNumber(total) + " × ۲ = " + PersianNumber(2 * total));
            EXPECT_FALSE(s.Showing("Canvas/Award/Adv Window"));
        } else {
            EXPECT_EQ(shown.find("×"), std::string::npos) << shown;
        }
        s.lm->WinBackToMainScene();
        EXPECT_EQ(s.StoreInt("Coins"), toTheEnd ? 2 * total : total);
        EXPECT_FALSE(s.rt.store().HasKey("Counter3Multiple"));  // paid once, not carried to the next win
    }
}

TEST(LevelVideos, TheOutOfMovesVideoGivesTheMovesOnOffer) {
    for (bool toTheEnd : {true, false}) {
        SCOPED_TRACE(toTheEnd ? "watched" : "closed early");
        VideoLevel v(1);
        LevelScene& s = v.s;
        ASSERT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable; }, 3.0));
        s.lm->DecreaseMoveNumber();
        ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Out Of Move"); }, 5.0));
        const int offered = s.lm->moveNumber;
        s.lm->ShowAdvButtonRandomy();  // the first leave press shows the video offer
        ASSERT_TRUE(s.Showing("Canvas/Out Of Move/Additional Move By Adv"));
        v.Watch("Canvas/Out Of Move/Additional Move By Adv", toTheEnd);
        s.rt.RunFor(1.0);
        EXPECT_EQ(s.lm->CurrentMoveNumber, toTheEnd ? offered : 0);
        EXPECT_EQ(s.lm->lose, !toTheEnd);
        EXPECT_EQ(s.Showing("Canvas/Out Of Move"), !toTheEnd);
    }
}

TEST(LevelVideos, TwoMovesFromTheStartWindowsVideoAreAddedByTheNextLevelStartOnly) {
    LevelScene s(OneSwapFromTheWin(10), {}, [](PlayerStore& st) { st.SetInt("AdditionalMovement", 2); });
    s.rt.Step();
    EXPECT_EQ(s.lm->CurrentMoveNumber, 12);
    EXPECT_EQ(s.StoreInt("AdditionalMovement", -1), 0);
}
