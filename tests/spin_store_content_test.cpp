// The lucky spin's tiers and the store's packs as shipped in data/main_page.json,
// and what a broken file does.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/services.h"
#include "progress/spin_store_content.h"

using namespace tav;

TEST(SpinStoreContent, ShippedFileHasThreeFullTiersAndPacksWithPictures) {
    LogCapture log;
    const auto text = ReadTextAsset("data/main_page.json");
    ASSERT_TRUE(text.has_value());
    SpinStoreContent content;
    EXPECT_TRUE(ParseSpinStoreContent(*text, content)) << (log.lines().empty() ? "" : log.lines()[0]);
    // This has to stop the test on failure, because the third tier is read by index below.
    ASSERT_EQ(content.spin.tiers.size(), 3u);
    EXPECT_EQ(content.spin.timerName, "LuckySpin");
    EXPECT_FLOAT_EQ(content.spin.duration, 10800);
    for (const auto& tier : content.spin.tiers) {
        EXPECT_EQ(tier.rewards.size(), 8u);
        EXPECT_FALSE(tier.quatoText.empty());
    }
    // The paid wheel never gives nothing for 500 coins.
    for (const auto& prize : content.spin.tiers[2].rewards) EXPECT_NE(prize.type, 0);
    ASSERT_GE(content.packs.size(), 2u);
    std::set<std::string> ids, panels;
    for (const auto& pack : content.packs) {
        ids.insert(pack.product.id);
        panels.insert(pack.panel);
        EXPECT_FALSE(pack.price.empty());
    }
    // A set drops duplicates, so equal sizes mean that no identifier repeats.
    EXPECT_EQ(ids.size(), content.packs.size());  // identifiers are unique
    // Equality checks both ways: each of the two panels has at least one pack, and no pack names a
    // panel outside them.
    EXPECT_EQ(panels, (std::set<std::string>{"coins", "paperMoney"}));

    // Every picture named is drawn.
    const auto art = std::filesystem::path(TAVORIN_SOURCE_DIR) / "assets" / "art";
    // The spinning button belongs to the spin as a whole, while the wheel and the still button
    // differ by tier, so it is listed once here.
    std::vector<std::string> pictures{content.spin.spinningButton.name};
    for (const auto& tier : content.spin.tiers) {
        pictures.push_back(tier.wheelSprite.name);
        pictures.push_back(tier.buttonSprite.name);
    }
    for (const auto& pack : content.packs) pictures.push_back(pack.picture.name);
    // Picture names carry no extension. The files are looked up in the source tree, not through
    // the asset folder.
    for (const auto& picture : pictures) EXPECT_TRUE(std::filesystem::exists(art / (picture + ".svg"))) << picture;
}

TEST(SpinStoreContent, AFaultyTierOrPackIsLeftOutWithALineNamingIt) {
    // Each case has one fault, a piece of the line that must report it, and the number of tiers
    // and packs that remain. The line gives the path to the fault with indexes from 0, so
    // rewards[1] is the second prize.
    const struct {
        const char* json;
        const char* line;
        size_t tiers, packs;
    } cases[] = {
        {R"({"luckySpin": {"tiers": [{"wheel": "w", "button": "b", "caption": "c",
             "rewards": [["Coin", 1], ["Coin", 1], ["Coin", 1], ["Coin", 1], ["Coin", 1], ["Coin", 1], ["Coin", 1]]}]}})",
         "luckySpin.tiers[0].rewards is not a list of 8 prizes", 0, 0},
        {R"({"luckySpin": {"tiers": [{"wheel": "w", "button": "b", "caption": "c",
             "rewards": [["Coin", 1], ["Gold", 1], ["Coin", 1], ["Coin", 1], ["Coin", 1], ["Coin", 1], ["Coin", 1], ["Coin", 1]]}]}})",
         "luckySpin.tiers[0].rewards[1] names no prize kind (\"Gold\")", 0, 0},
        {R"({"luckySpin": {"tiers": [{"wheel": "w", "button": "b",
             "rewards": [["Coin", 1], ["Coin", 1], ["Coin", 1], ["Coin", 1], ["Coin", 1], ["Coin", 1], ["Coin", 1], ["Coin", 1]]}]}})",
         "luckySpin.tiers[0].caption is missing", 0, 0},
        {R"({"luckySpin": {"duration": -5}})", "luckySpin.duration is not a number", 0, 0},
        {R"({"store": {"packs": [{"id": "a", "panel": "coins", "title": "t", "picture": "p", "price": "1", "coin": -100},
                                 {"id": "b", "panel": "coins", "title": "t", "picture": "p", "price": "1", "coin": 100}]}})",
         "store.packs[0].coin is not a whole number", 0, 1},
        {R"({"store": {"packs": [{"id": "a", "panel": "gems", "title": "t", "picture": "p", "price": "1"}]}})",
         "store.packs[0].panel is neither", 0, 0},
        {"not json", "is not a JSON object", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        // New content for each case keeps the counts below free of what an earlier case read.
        SpinStoreContent content;
        // The result is false as soon as something was left out, even if the rest was read. In the
        // case with two packs, the first has -100 coins and is dropped, while the second stays and
        // makes the count 1.
        EXPECT_FALSE(ParseSpinStoreContent(c.json, content, "main_page.json"));
        // On failure the first logged line is printed, guarded because indexing an empty list
        // would be undefined.
        EXPECT_TRUE(log.Contains(c.line)) << (log.lines().empty() ? "(no line)" : log.lines()[0]);
        EXPECT_EQ(content.spin.tiers.size(), c.tiers);
        EXPECT_EQ(content.packs.size(), c.packs);
    }
}
