// The house on the main page, pressed as a player would: the task button opens the
// task window, buying the due task changes the house and offers the next one; a
// place's furniture held opens the style window, and the style bought is paid once.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "progress/main_page_settings.h"
#include "scenes/scenes.h"
#include "page_story.h"

using namespace tav;

namespace {

struct RenovationPage {
    HeadlessRuntime rt;
    explicit RenovationPage(std::initializer_list<std::pair<const char*, int>> store) {
        for (const auto& [key, value] : store) rt.store().SetInt(key, value);
        // The balances show at once, not counted up from an earlier test's page.
        MainPageSettings::ForgetShownBalances();
        RegisterGameScenes(rt);
        EXPECT_TRUE(rt.LoadSceneNow("MainPage"));
        rt.Step();
    }
    GameObject& At(const std::string& path) {
        GameObject* o = rt.Find(path);
        if (!o) o = rt.Find("House")->FindDeep(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool Shown(const std::string& path) {
        GameObject* o = rt.Find(path);
        if (!o && rt.Find("House")) o = rt.Find("House")->FindDeep(path);
        return o && o->activeInHierarchy();
    }
    std::string TextOf(const std::string& path) { return At(path).GetComponent<Text>()->text; }
    int Stored(const std::string& key) { return rt.store().GetInt(key, -1); }
};

}  // namespace

TEST(MainPageRenovation, TheTaskButtonSellsTheDueTaskAndTheHouseChanges) {
    RenovationPage p({{"FinalLevel", 3}, {"Stars", 3}, {"NextCutsceneNumber", 2}});
    EXPECT_TRUE(p.Shown("GardenLeaves"));
    p.rt.Tap(p.At("Canvas/Generals/Tasks"));
    p.rt.RunFor(0.5);
    ASSERT_TRUE(p.Shown("Canvas/Tasks Window"));
    EXPECT_EQ(p.TextOf("Canvas/Tasks Window/Panel/Task 1/Text"), "جمع کردن برگ‌های حیاط");
    EXPECT_EQ(p.TextOf("Canvas/Tasks Window/Panel/Task 1/Button/Star Number"), "۲");
    EXPECT_EQ(p.TextOf("Canvas/Tasks Window/Panel/Day Plate/Stars/Label"), "۳");
    p.rt.Tap(p.At("Canvas/Tasks Window/Panel/Task 1/Button"));
    EXPECT_EQ(p.Stored("Stars"), 1);
    p.rt.RunFor(0.8);
    EXPECT_FALSE(p.Shown("Canvas/Tasks Window"));
    p.rt.RunFor(0.4);
    EXPECT_FALSE(p.Shown("Canvas/Generals"));  // the task's cutscene has the screen
    ASSERT_TRUE(PageStory{p.rt}.PlayToEnd());
    EXPECT_EQ(p.Stored("GardenLeaves-StateNumber"), 1);
    EXPECT_EQ(p.Stored("TaskNumber"), 1);
    EXPECT_TRUE(p.Shown("Canvas/Generals"));

    // The next task costs 2: one star short, the notice and nothing spent.
    p.rt.Tap(p.At("Canvas/Generals/Tasks"));
    p.rt.RunFor(0.5);
    EXPECT_EQ(p.TextOf("Canvas/Tasks Window/Panel/Task 1/Text"), "تعمیر در حیاط");
    p.rt.Tap(p.At("Canvas/Tasks Window/Panel/Task 1/Button"));
    p.rt.RunFor(0.5);
    EXPECT_TRUE(p.Shown("Canvas/Not Enough Star"));
    EXPECT_EQ(p.Stored("Stars"), 1);
    EXPECT_EQ(p.Stored("TaskNumber"), 1);
}

TEST(MainPageRenovation, HoldingTheSofaOpensItsStylesAndTheLockedOneIsPaidOnce) {
    // The sofa task done: the classic sofa is in the living room.
    RenovationPage p({{"FinalLevel", 30}, {"PaperMoney", 300}, {"TaskNumber", 9}, {"NextCutsceneNumber", 11}, {"OldSofa-StateNumber", 1},
            {"SofaClassic-StateNumber", 1}});
    ASSERT_TRUE(p.Shown("SofaClassic"));
    EXPECT_FALSE(p.Shown("OldSofa"));
    GameObject& sofa = p.At("SofaClassic");
    p.rt.Press(sofa);
    p.rt.RunFor(1.0);
    EXPECT_TRUE(p.Shown("House/Hourglass"));
    p.rt.RunFor(0.4);
    p.rt.Release();
    p.rt.Step();
    ASSERT_TRUE(p.Shown("Canvas/Select Type Of Object"));
    EXPECT_FALSE(p.Shown("House/Hourglass"));
    EXPECT_TRUE(p.Shown("Canvas/Select Type Of Object/Cancel"));
    p.rt.Step();
    // The modern sofa: locked, 250.
    p.rt.Tap(p.At("Canvas/Select Type Of Object/Buttons/Per Object 1"));
    EXPECT_TRUE(p.Shown("SofaModern"));
    EXPECT_FALSE(p.Shown("SofaClassic"));
    EXPECT_EQ(p.TextOf("Canvas/Select Type Of Object/Buttons/Per Object 1/Background/Special Mode Dialoug/Price"), "۲۵۰");
    p.rt.Tap(p.At("Canvas/Select Type Of Object/Confirm"));
    EXPECT_EQ(p.Stored("PaperMoney"), 50);
    EXPECT_EQ(p.Stored("SofaModern-IsBought"), 1);
    EXPECT_EQ(p.Stored("SofaModern-StateNumber"), 1);
    EXPECT_EQ(p.Stored("SofaClassic-StateNumber"), -1);
    EXPECT_FALSE(p.Shown("Canvas/Select Type Of Object"));
    EXPECT_TRUE(p.Shown("Canvas/Generals"));
    EXPECT_EQ(p.TextOf("Canvas/Generals/Top Bar/Paper Money/Label"), "۵۰");
}
