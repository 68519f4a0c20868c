// The reward window: every prize kind credits its key, the picture and "×" count.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "presentation/persian_digits.h"
#include "progress/award.h"

using namespace tav;

namespace {
// Builds a small page by hand, presents prizes on it and checks what the store, the labels, the
// picture and the animator hold afterwards. Build wires the parts straight into the Award
// component's fields, and the tests read the same objects back through the pointers it returns.
// Each test keeps its runtime in scope for as long as it uses the window made from it.
struct AwardWindow {
    GameObject* window;
    Award* award;
    Text *coins, *stars, *message;
    Image* gift;
    Animator* giftBox;
    GameObject* luckySpin;

    static AwardWindow Build(HeadlessRuntime& rt) {
        AwardWindow w{};
        GameObject& page = rt.CreateObject("Page");
        w.coins = &page.CreateChild("Coins").AddComponent<Text>();
        w.stars = &page.CreateChild("Stars").AddComponent<Text>();
        w.luckySpin = &page.CreateChild("Lucky Spin");
        w.luckySpin->SetActive(false);
        w.window = &page.CreateChild("Award");
        // Hidden at first, so that an active window later shows that presenting a prize opened it.
        w.window->SetActive(false);
        w.message = &w.window->CreateChild("Message").AddComponent<Text>();
        w.gift = &w.window->CreateChild("Gift").AddComponent<Image>();
        w.giftBox = &w.window->CreateChild("Gift Box").AddComponent<Animator>();
        auto& a = w.window->AddComponent<Award>();
        a.coins = w.coins;
        a.stars = w.stars;
        a.message = w.message;
        a.gift = w.gift;
        a.giftBox = w.giftBox;
        a.luckySpin = w.luckySpin;
        // The list counts from 0 and the prize kinds from 1: kind 3 has to show "gift/3", which
        // sits at index 2.
        for (int t = 1; t <= 10; ++t) a.giftSprites.push_back(Sprite{"gift/" + std::to_string(t)});
        w.award = &a;
        return w;
    }
};
}  // namespace

TEST(Award, EveryKindCreditsItsKey) {
    struct Case {
        Award::AwardType type;
        const char* key;
    };
    const Case cases[] = {
        {Award::AwardType::Coin, "Coins"},
        {Award::AwardType::Star, "Stars"},
        {Award::AwardType::RocketAndBomb, "PreGameBooster1"},
        {Award::AwardType::Rainbow, "PreGameBooster2"},
        {Award::AwardType::MultiplePaperplain, "PreGameBooster3"},
        {Award::AwardType::Hammer, "InGameBoosterCount1"},
        {Award::AwardType::Broom, "InGameBoosterCount2"},
        {Award::AwardType::KettleBell, "InGameBoosterCount3"},
        {Award::AwardType::Fan, "InGameBoosterCount4"},
        {Award::AwardType::Glove, "InGameBoosterCount5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new runtime for each kind keeps earlier credits out of the HasKey checks at the end of
        // the pass.
        HeadlessRuntime rt;
        // The starting balance tells adding from overwriting: 1000 + 300 gives 1300, while storing
        // just the prize would leave 300.
        rt.store().SetInt(c.key, 1000);
        AwardWindow w = AwardWindow::Build(rt);
        w.award->PresentAwardToPlayer(c.type, 300);
        EXPECT_TRUE(w.window->activeSelf());
        EXPECT_EQ(rt.store().GetInt(c.key, 0), 1300);
        EXPECT_EQ(w.message->text, "×" + PersianNumber(300));
        EXPECT_EQ(w.gift->sprite.name, "gift/" + std::to_string(static_cast<int>(c.type)));
        EXPECT_EQ(w.giftBox->played, std::vector<std::string>{"Open_GiftBox"});
        // Only the coins and stars labels show a balance.
        EXPECT_EQ(w.coins->text, c.type == Award::AwardType::Coin ? PersianNumber(1300) : "");
        EXPECT_EQ(w.stars->text, c.type == Award::AwardType::Star ? PersianNumber(1300) : "");
        // Nothing else was credited.
        for (const Case& other : cases) {
            // This compares pointers, not text. That is enough here, as both come from the same
            // table and no key is listed twice.
            if (other.key != c.key) {
                EXPECT_FALSE(rt.store().HasKey(other.key)) << other.key;
            }
        }
    }
}

TEST(Award, AnUnknownKindCreditsNothingAndLeavesTheMessageEmpty) {
    // 0 and 11 lie just outside the kinds 1 to 10, and -1 covers a negative number.
    for (const int type : {0, 11, -1}) {
        HeadlessRuntime rt;
        AwardWindow w = AwardWindow::Build(rt);
        w.award->PresentAwardToPlayer(type, 50);
        EXPECT_EQ(w.message->text, "") << type;
        EXPECT_EQ(w.gift->sprite.name, "") << type;
        EXPECT_TRUE(rt.store().Keys().empty()) << type;
    }
}

TEST(Award, ClosingAfterALuckySpinPrizeRaisesTheTierUpToTwo) {
    HeadlessRuntime rt;
    AwardWindow w = AwardWindow::Build(rt);
    // Without the wheel open, closing changes nothing.
    w.award->PresentAwardToPlayer(Award::AwardType::Coin, 10);
    // Hiding the window is what counts as closing it; no separate close method is called.
    w.window->SetActive(false);
    EXPECT_FALSE(rt.store().HasKey("LevelOfAward"));

    w.luckySpin->SetActive(true);
    // The wheel stays open for all three rounds: the missing key becomes 1, then 2, and the third
    // close meets the cap.
    for (const int tier : {1, 2, 2}) {
        w.award->PresentAwardToPlayer(Award::AwardType::Star, 1);
        w.window->SetActive(false);
        EXPECT_EQ(rt.store().GetInt("LevelOfAward", 0), tier);
    }
}
