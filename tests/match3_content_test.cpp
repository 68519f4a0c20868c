// The level scene's content values and how a broken file is handled.
#include <gtest/gtest.h>

#include <string>

#include "level/level_manager.h"
#include "level/match3_content.h"
#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "scenes/main_page_scene.h"
#include "scenes/match3_scene.h"

using namespace tav;

// This loads the shipped file itself, so it must parse without a logged complaint and its values
// must fit together. They are tested by range and order, not by exact number.
TEST(Match3Content, ShippedFileIsCompleteAndFair) {
    LogCapture log;
    const Match3Content c = Match3ContentFromAssets();
    // The streamed front() is evaluated when the check fails, which means there is a line to read;
    // on an empty log it is not reached.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_GT(c.timeBetweenMoves, 2.0f);
    ASSERT_EQ(c.difficultyLevels.size(), 4u);
    // The position in the list matters: 0 is Normal, 1 One Shot, 2 Hard and 3 Super Hard.
    // Reordering the file's entries fails here even if all four names are still present.
    const char* names[] = {"Normal", "One Shot", "Hard", "Super Hard"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const auto& d = c.difficultyLevels[i];
        EXPECT_EQ(d.name, names[i]);
        EXPECT_GT(d.baseCoins, 0);
        EXPECT_GE(d.baseStars, 1);  // every win moves the house on
        for (const Sprite* image : {&d.PanelLeft, &d.PanelRight, &d.AwardWindow, &d.OutOfMoveWindow, &d.CloseButton}) {
            ASSERT_TRUE(*image);
            EXPECT_TRUE(ReadTextAsset("art/" + image->name + ".svg")) << image->name << " is not in the art";
        }
    }
    EXPECT_TRUE(c.difficultyLevels[1].IsOneShot());
    EXPECT_FALSE(c.difficultyLevels[0].IsOneShot());
    // Harder pays at least as much.
    EXPECT_LE(c.difficultyLevels[0].baseCoins, c.difficultyLevels[2].baseCoins);
    // With the check above this gives entry 0 <= entry 2 <= entry 3. Entry 1, One Shot, stays out
    // of the chain: its coins need to be above 0 and nothing more.
    EXPECT_LE(c.difficultyLevels[2].baseCoins, c.difficultyLevels[3].baseCoins);
    // Prices rise with every purchase on a level.
    ASSERT_FALSE(c.requiredCoinsList.empty());
    // Starts at 1 because each price is compared with the one before it. The rise is strict, so
    // 900 followed by 900 fails, while a list of one price passes without a comparison.
    for (size_t i = 1; i < c.requiredCoinsList.size(); ++i)
        EXPECT_GT(c.requiredCoinsList[i], c.requiredCoinsList[i - 1]);
    EXPECT_TRUE(c.extraMovesFromPurchases);
    EXPECT_GT(c.LevelCompleteScoreMultiplier, 0.0f);
    EXPECT_GT(c.movesLeftScoreMultiplier, 0.0f);
    // One price and one opening level per in-game booster; the bar opens them in order.
    ASSERT_EQ(c.boosterPrices.size(), 5u);
    ASSERT_EQ(c.boostersOpeningLevel.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_GT(c.boosterPrices[i], 0);
        EXPECT_GE(c.boostersOpeningLevel[i], 1);
        if (i > 0) {
            // Equal levels pass, so neighbouring boosters may open together: 1, 1, 7 is fine and
            // 7, 1 is not.
            EXPECT_GE(c.boostersOpeningLevel[i], c.boostersOpeningLevel[i - 1]);
        }
    }
}

TEST(Match3Content, ReadsEveryField) {
    Match3Content c;
    ASSERT_TRUE(ParseMatch3Content(R"({
        "timeBetweenMoves": 3,
        "scoreMultipliers": {"LevelCompleteScoreMultiplier": 2.5, "movesLeftScoreMultiplier": 10},
        "requiredCoinsList": [100, 200],
        "extraMovesFromPurchases": true,
        "restrictFourPieceMatches": true,
        "restrictFivePieceMatches": false,
        "boosterPrices": [1, 2, 3, 4, 5],
        "boostersOpeningLevel": [1, 1, 7, 8, 9],
        "difficultyLevels": [{"name": "One Shot", "baseCoins": 7, "baseStars": 3,
                              "images": {"PanelRight": "ui/x/panel-right", "ExitWindow": "ui/exit"},
                              "color": [10, 20, 30]}]
    })", c).empty());
    EXPECT_FLOAT_EQ(c.timeBetweenMoves, 3.0f);
    EXPECT_FLOAT_EQ(c.LevelCompleteScoreMultiplier, 2.5f);
    EXPECT_FLOAT_EQ(c.movesLeftScoreMultiplier, 10.0f);
    EXPECT_EQ(c.requiredCoinsList, (std::vector<int>{100, 200}));
    EXPECT_TRUE(c.extraMovesFromPurchases);
    // The two options hold opposite values in the JSON, so a parser that swapped them or read one
    // key for both would be caught.
    EXPECT_TRUE(c.restrictFourPieceMatches);
    EXPECT_FALSE(c.restrictFivePieceMatches);
    EXPECT_EQ(c.boosterPrices, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(c.boostersOpeningLevel, (std::vector<int>{1, 1, 7, 8, 9}));
    ASSERT_EQ(c.difficultyLevels.size(), 1u);
    const auto& d = c.difficultyLevels[0];
    EXPECT_EQ(d.name, "One Shot");
    EXPECT_EQ(d.baseCoins, 7);
    EXPECT_EQ(d.baseStars, 3);
    EXPECT_EQ(d.PanelRight.name, "ui/x/panel-right");
    EXPECT_EQ(d.ExitWindow.name, "ui/exit");
    EXPECT_FALSE(d.PanelLeft);  // not named: the scene's own image stays
    // Three bytes become fractions of 255 and alpha is filled in as 1: 10 gives about 0.039, 20
    // about 0.078 and 30 about 0.118.
    EXPECT_EQ(d.TextColor(), (Color{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1.0f}));
}

TEST(Match3Content, BrokenValuesAreReportedAndSkipped) {
    struct Case {
        const char* json;
        const char* logged;  // part of the log line
    };
    // Each row holds a single mistake, because the loop demands exactly one problem and one log
    // line. Indexes in the messages count from 0: in [300, -5] the bad price is the second entry,
    // reported as requiredCoinsList[1].
    const Case cases[] = {
        {R"({"timeBetweenMoves": "soon"})", "timeBetweenMoves is not a number"},
        {R"({"requiredCoinsList": [300, "lots"]})", "requiredCoinsList[1] is not a price"},
        {R"({"requiredCoinsList": [300, -5]})", "requiredCoinsList[1] is not a price"},
        {R"({"extraMovesFromPurchases": 1})", "extraMovesFromPurchases is not true or false"},
        {R"({"restrictFourPieceMatches": "yes"})", "restrictFourPieceMatches is not true or false"},
        {R"({"difficultyLevels": [{"name": "Normal"}, {"color": [300, 0, 0]}]})",
         "difficultyLevels[1].color is not three bytes"},
        {R"({"difficultyLevels": [{"baseCoins": 2.5}]})", "difficultyLevels[0].baseCoins is not a whole number"},
        {R"({"difficultyLevels": [7]})", "difficultyLevels[0] is not an entry"},
        {R"({"difficultyLevels": [{"images": "ui/x"}]})", "difficultyLevels[0].images is not a group"},
        {R"({"difficultyLevels": [{"images": {"Curtain": "ui/x"}}]})",
         "difficultyLevels[0].images.Curtain is not a window image"},
        {R"({"difficultyLevels": [{"images": {"AwardWindow": 3}}]})",
         "difficultyLevels[0].images.AwardWindow is not an image name"},
        {R"({"boosterPrices": [100, 200, 300]})", "boosterPrices has 3 entries, not 5"},
        {R"({"boosterPrices": [100, 200, 300, 400, -1]})", "boosterPrices[4] is not a price in coins"},
        {R"({"boostersOpeningLevel": [1, 2, 0, 4, 5]})", "boostersOpeningLevel[2] is not a level number"},
        {R"({"boostersOpeningLevel": 14})", "boostersOpeningLevel is not a list"},
        {R"([1, 2)", "not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Made anew for each row, so that the count of one line below is for this row alone.
        LogCapture log;
        Match3Content content;
        content.requiredCoinsList = {1, 2, 3};
        const Problems problems = ParseMatch3Content(c.json, content, "match3.json");
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems.front().file, "match3.json");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("match3.json: "), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.logged), std::string::npos) << log.lines()[0];
    }
}

// 300 is a valid price ahead of the null, yet it must not survive: the list is replaced as a whole
// or not at all. A parser that appended as it went would leave more than the single 900.
TEST(Match3Content, ABrokenPriceLeavesTheWholeListAtItsDefault) {
    LogCapture log;
    Match3Content c;
    c.requiredCoinsList = {900};
    ParseMatch3Content(R"({"requiredCoinsList": [300, null, 900]})", c);
    EXPECT_EQ(c.requiredCoinsList, std::vector<int>{900});
}

// The 5 is no entry but still takes up slot 1, so the list has three elements. Dropping it would
// slide Hard down to index 1.
TEST(Match3Content, ABrokenDifficultyKeepsItsPlaceInTheList) {
    LogCapture log;
    Match3Content c;
    ParseMatch3Content(R"({"difficultyLevels": [{"name": "Normal"}, 5, {"name": "Hard"}]})", c);
    ASSERT_EQ(c.difficultyLevels.size(), 3u);
    EXPECT_EQ(c.difficultyLevels[2].name, "Hard");  // index 2 of the level table stays Hard
}

TEST(Match3Content, EveryPictureOfTheLevelSceneIsInTheArt) {
    HeadlessRuntime rt;
    rt.RegisterScene("Match3", [](Runtime& r) { BuildMatch3Scene(r); });
    rt.RegisterScene("MainPage", [](Runtime& r) { BuildMainPageScene(r); });
    for (const char* scene : {"Match3", "MainPage"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(rt.LoadSceneNow(scene));
        std::vector<Sprite> pictures;
        for (auto* image : rt.FindComponents<Image>()) pictures.push_back(image->sprite);
        // The level manager keeps goal and background sprites in lists of its own, and an Image
        // need not be showing them when the scene has just loaded, so they are added here.
        for (auto* lm : rt.FindComponents<LevelManager>()) {
            pictures.insert(pictures.end(), lm->GoalsTypes.begin(), lm->GoalsTypes.end());
            pictures.insert(pictures.end(), lm->levelBackgrounds.begin(), lm->levelBackgrounds.end());
        }
        for (const Sprite& s : pictures)
            if (s) {
                EXPECT_TRUE(ReadTextAsset("art/" + s.name + ".svg")) << s.name;
            }
    }
}

// The level scene plays by the file's match options: under the shipped ones a bent
// group of four is no square and makes no paper plane.
TEST(Match3Content, TheLevelScenePlaysByTheFilesMatchOptions) {
    // The file must have both options on before the scene is compared with it, so the equalities
    // below mean that the scene really has them on, not merely that both sides are off.
    const Match3Content c = Match3ContentFromAssets();
    EXPECT_TRUE(c.restrictFourPieceMatches);
    EXPECT_TRUE(c.restrictFivePieceMatches);
    HeadlessRuntime rt;
    rt.RegisterScene("Match3", [](Runtime& r) { BuildMatch3Scene(r); });
    ASSERT_TRUE(rt.LoadSceneNow("Match3"));
    auto sessions = rt.FindComponents<LevelManager>();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]->restrictFourPieceMatches, c.restrictFourPieceMatches);
    EXPECT_EQ(sessions[0]->restrictFivePieceMatches, c.restrictFivePieceMatches);
}
