// The main page's video offers, pressed as a player would, against the scripted
// networks: the task window's video pays its 100 coins once and leaves the button
// hidden until the task after next, the wheel asks for its video spin, and the
// promotional gift is taken once.
#include <gtest/gtest.h>

#include "ads/adv_manager.h"
#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "progress/lucky_spin.h"
#include "scenes/scenes.h"
#include "scripted_ad_networks.h"

using namespace tav;

namespace {

struct VideosPage {
    HeadlessRuntime rt;
    test::ScriptedAdNetworks& ads = test::ScriptedAdNetworks::Install(rt);
    explicit VideosPage(std::initializer_list<std::pair<const char*, int>> store) {
        rt.store().SetInt("NextCutsceneNumber", 2);  // the story's opening cutscenes seen: none is due
        for (const auto& [key, value] : store) rt.store().SetInt(key, value);
        rt.store().SetInt("IsNextAdivery", 0);
        RegisterGameScenes(rt);
        EXPECT_TRUE(rt.LoadSceneNow("MainPage"));
        rt.Step();
        ads.tapsellDouble.AnswerRequest(0, "resp-1");
        rt.Step();
    }
    bool Shown(const std::string& path) {
        GameObject* o = rt.Find(path);
        return o && o->activeInHierarchy();
    }
    void Tap(const std::string& path) {
        GameObject* o = rt.Find(path);
        ASSERT_NE(o, nullptr) << path;
        rt.Tap(*o);
    }
    // The last video shown, watched to the end.
    void WatchToTheEnd() {
        ASSERT_FALSE(ads.tapsellDouble.shows.empty());
        const size_t k = ads.tapsellDouble.shows.size() - 1;
        ads.tapsellDouble.Reward(k);
        ads.tapsellDouble.Close(k);
        rt.Step();
    }
};

}  // namespace

TEST(MainPageVideos, TheTaskWindowsVideoPaysItsHundredCoinsOnceAndHidesItsButton) {
    VideosPage page({{"FinalLevel", 12}, {"TaskNumber", 5}, {"Coins", 0}});
    page.Tap("Canvas/Generals/Tasks");
    page.rt.RunFor(1.0);
    ASSERT_TRUE(page.Shown("Canvas/Tasks Window/Panel/Adv"));
    page.Tap("Canvas/Tasks Window/Panel/Adv");
    ASSERT_EQ(page.ads.tapsellDouble.shows.size(), 1u);
    page.WatchToTheEnd();
    page.rt.RunFor(0.5);
    EXPECT_FALSE(page.Shown("Canvas/Tasks Window/Panel/Adv"));
    EXPECT_EQ(page.rt.store().GetInt("TaskWindowAdvCsNumber", -1), 5);
    ASSERT_TRUE(page.Shown("Canvas/Message Window/Panel/Button 6"));
    // The award is drawn over the task window that is still open.
    EXPECT_TRUE(page.Shown("Canvas/Tasks Window"));
    EXPECT_GT(page.rt.Find("Canvas/Message Window")->SiblingIndex(), page.rt.Find("Canvas/Tasks Window")->SiblingIndex());
    EXPECT_EQ(page.rt.store().GetInt("Coins", -1), 0);  // paid as the award closes
    page.Tap("Canvas/Message Window/Panel/Button 6");
    page.Tap("Canvas/Message Window/Panel/Button 6");  // a second press while it closes
    EXPECT_EQ(page.rt.store().GetInt("Coins", -1), 100);
}

TEST(MainPageVideos, TheWheelsVideoSpinAsksTheCoordinator) {
    VideosPage page({{"FinalLevel", 20}});
    auto spins = page.rt.FindComponents<LuckySpin>();
    ASSERT_EQ(spins.size(), 1u);
    ASSERT_TRUE(spins[0]->showAd);
    spins[0]->showAd(AdvManager::LuckySpinVideo);
    EXPECT_EQ(page.rt.Find("Adv Manager")->GetComponent<AdvManager>()->selectedIndex, AdvManager::LuckySpinVideo);
    EXPECT_EQ(page.ads.tapsellDouble.shows.size(), 1u);
}

TEST(MainPageVideos, TheFreeCoinsButtonAndTheGiftShowByLevel) {
    const struct {
        int level;
        bool freeCoins, gift;
    } cases[] = {{5, false, false}, {6, false, true}, {10, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        VideosPage page({{"FinalLevel", c.level}});
        EXPECT_EQ(page.Shown("Canvas/Generals/Features/Adv"), c.freeCoins);
        EXPECT_EQ(page.Shown("Canvas/Generals/Features/Nivaro"), c.gift);
    }
    VideosPage page({{"FinalLevel", 6}});
    page.Tap("Canvas/Generals/Features/Nivaro");
    page.rt.RunFor(0.5);
    EXPECT_EQ(page.rt.store().GetInt("Nivaro", 0), 1);
    EXPECT_TRUE(page.Shown("Canvas/Message Window/Panel/Button 7"));  // the gift's message
    EXPECT_EQ(page.rt.Find("Canvas/Generals/Features/Nivaro"), nullptr);
}

TEST(MainPageVideos, AgainUnderNoInternetAsksOnceTheWindowHasGoneAndTheMessageStays) {
    VideosPage page({{"FinalLevel", 12}});
    page.ads.connected = false;
    page.Tap("Canvas/Generals/Features/Adv");
    page.rt.RunFor(0.5);
    ASSERT_TRUE(page.Shown("Canvas/Message Window/Panel/Button 0"));
    page.Tap("Canvas/Message Window/Panel/Button 0");
    page.rt.RunFor(1.5);
    // The message of the retry is not taken away by the close of the first one.
    EXPECT_TRUE(page.Shown("Canvas/Message Window/Panel/Button 0"));
    page.ads.connected = true;
    page.Tap("Canvas/Message Window/Panel/Button 0");
    page.rt.RunFor(1.5);
    EXPECT_FALSE(page.Shown("Canvas/Message Window"));
    EXPECT_EQ(page.ads.tapsellDouble.shows.size(), 1u);
}
