// The level scene's two video offers, played through the scene's own buttons: the
// win window's doubling pays the doubled total, and the out-of-moves offer gives the
// moves on sale; a view cut short pays neither, and it and a video asked for without
// a network say so in the level's own message window.
#include <gtest/gtest.h>

#include <string>

#include "ads/adv_manager.h"
#include "level_session_fixture.h"
#include "presentation/persian_digits.h"
#include "progress/message_manager.h"
#include "progress/number_counter.h"
#include "scripted_ad_networks.h"

using namespace tav;
using level_test::LevelScene;
using level_test::OneSwapFromTheWin;

namespace {

// The scene with the scripted networks, Tapsell serving, its first request answered.
struct VideoLevel {
    LevelScene s;
    test::ScriptedAdNetworks& ads;
    explicit VideoLevel(int moves, bool adiveryServes = false)
        : s(OneSwapFromTheWin(moves), {},
            [adiveryServes](PlayerStore& st) { st.SetInt("IsNextAdivery", adiveryServes ? 1 : 0); }),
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
    void Tap(const std::string& path) {
        GameObject* o = s.rt.Find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        s.rt.Tap(*o);
    }
    // Plays the level to the window of `offer` and shows the offer.
    void ReachOffer(const std::string& offer) {
        ASSERT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable; }, 3.0));
        if (offer.find("Award") != std::string::npos) {
            s.grid->SwapPieces(s.At(3, 1), s.At(2, 1));
            ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Award"); }, 10.0));
            s.rt.Find(offer)->SetActive(true);  // the window shows it on half of the wins
        } else {
            s.lm->DecreaseMoveNumber();
            ASSERT_TRUE(s.rt.RunUntil([&] { return s.Showing("Canvas/Out Of Move"); }, 5.0));
            s.lm->ShowAdvButtonRandomy();
        }
        ASSERT_TRUE(s.Showing(offer));
    }
    // The level's message window shows `type` with its own title and buttons.
    void ExpectMessage(const std::string& type) {
        ASSERT_TRUE(s.Showing("Canvas/Message Window")) << type;
        const MessageManager::Message m = MessageManager::MessageFor(type);
        EXPECT_EQ(s.rt.Find("Canvas/Message Window/Panel/Title")->GetComponent<Text>()->text, m.title);
        for (int i = 0; i < MessageManager::kButtonCount; ++i)
            EXPECT_EQ(s.Showing("Canvas/Message Window/Panel/Button " + std::to_string(i)),
                      std::find(m.buttons.begin(), m.buttons.end(), i) != m.buttons.end())
                << "button " << i;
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

TEST(LevelVideos, AVideoNotShownOrCutShortSaysSoOverTheLevelsWindowWithAgainAndClose) {
    const struct {
        const char* offer;
        bool connected;
        const char* message;
    } cases[] = {
        {"Canvas/Out Of Move/Additional Move By Adv", false, "No Internet"},
        {"Canvas/Out Of Move/Additional Move By Adv", true, "No Complete Watching Adv"},
        {"Canvas/Award/Adv Window", false, "No Internet"},
        {"Canvas/Award/Adv Window", true, "No Complete Watching Adv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.offer) + ": " + c.message);
        VideoLevel v(std::string(c.offer).find("Award") != std::string::npos ? 10 : 1);
        LevelScene& s = v.s;
        v.ReachOffer(c.offer);
        v.ads.connected = c.connected;
        auto ask = [&] {
            v.Tap(c.offer);
            if (c.connected) {
                ASSERT_FALSE(v.ads.tapsellDouble.shows.empty());
                v.ads.tapsellDouble.Close(v.ads.tapsellDouble.shows.size() - 1);  // before its end
                s.rt.Step();
            }
        };
        ask();
        v.ExpectMessage(c.message);
        // Over the end windows: the last thing the level's canvas draws.
        EXPECT_EQ(s.rt.Find("Canvas")->children().back()->name, "Message Window");

        // Close: the window goes, the offer stays for another try.
        v.Tap("Canvas/Message Window/Panel/Button 1");
        s.rt.RunFor(1.0);
        EXPECT_FALSE(s.Showing("Canvas/Message Window"));
        EXPECT_TRUE(s.Showing(c.offer));

        // Again: the same video is asked for once the window has gone; twice pressed, once asked.
        ask();
        const size_t shows = v.ads.tapsellDouble.shows.size();
        v.Tap("Canvas/Message Window/Panel/Button 0");
        v.Tap("Canvas/Message Window/Panel/Button 0");
        s.rt.RunFor(1.5);
        if (c.connected) {
            EXPECT_EQ(v.ads.tapsellDouble.shows.size(), shows + 1);
            EXPECT_FALSE(s.Showing("Canvas/Message Window"));
        } else {
            // Still no network: the message comes again and stays.
            v.ExpectMessage(c.message);
            EXPECT_EQ(v.ads.tapsellDouble.shows.size(), 0u);
        }
    }
}

TEST(LevelVideos, OnlyTheAskedForVideosAdiveryErrorIsShownOverTheLevelByItsZonesName) {
    VideoLevel v(1, /*adiveryServes=*/true);
    LevelScene& s = v.s;
    // Offline, every placement fails to load as the level starts: the board stays free.
    const std::vector<std::string> placements = v.ads.adiveryDouble.prepared;
    ASSERT_EQ(placements.size(), 6u);
    for (const std::string& p : placements) v.ads.adiveryDouble.Error(p, "no network connection");
    s.rt.Step();
    EXPECT_FALSE(s.Showing("Canvas/Message Window"));

    v.ReachOffer("Canvas/Out Of Move/Additional Move By Adv");
    const std::string placement = placements[AdvManager::FailWindow];
    v.ads.adiveryDouble.Load(placement);
    s.rt.Step();
    v.Tap("Canvas/Out Of Move/Additional Move By Adv");
    ASSERT_EQ(v.ads.adiveryDouble.shown, std::vector<std::string>{placement});
    v.ads.adiveryDouble.Error(placement, "the video could not be played");
    s.rt.Step();
    ASSERT_TRUE(s.Showing("Canvas/Message Window/Panel/Button 5"));
    const std::string text = s.rt.Find("Canvas/Message Window/Panel/Text")->GetComponent<Text>()->text;
    EXPECT_NE(text.find("could not be played"), std::string::npos) << text;
    EXPECT_EQ(text.find(placement), std::string::npos) << "the placement's id is shown: " << text;
    v.Tap("Canvas/Message Window/Panel/Button 5");
    s.rt.RunFor(1.0);
    EXPECT_FALSE(s.Showing("Canvas/Message Window"));
    EXPECT_TRUE(s.Showing("Canvas/Out Of Move/Additional Move By Adv"));
}
