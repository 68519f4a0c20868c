// Figures of jointed pictures: bones hang on their joints, animations turn and move
// them through key frames, their durations reach the skeletal player, and bad
// figure files are reported and left out.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/headless/headless.h"
#include "platform/services.h"
#include "presentation/skeletal_figure.h"

using namespace tav;

namespace {

// An arm on a shoulder: the upper arm hangs from the body, the hand from the arm.
const char* kArmFigure = R"({"figures": {"Arm": {
  "bones": [
    {"name": "Body", "sprite": "house/body", "size": [1, 2]},
    {"name": "Upper", "parent": "Body", "sprite": "house/arm", "size": [0.3, 1],
     "joint": [0.5, 0.8], "pivot": [0, -0.5], "order": 1},
    {"name": "Hand", "parent": "Upper", "joint": [0, -1]}
  ],
  "animations": {
    "Wave": {"length": 1, "tracks": [
      {"path": "Upper", "keys": [{"time": 0, "rotation": 0}, {"time": 1, "rotation": 90}]}]},
    "Loop": {"length": 2, "loop": true, "tracks": [
      {"path": "Body", "keys": [{"time": 0, "offset": [0, 0]}, {"time": 2, "offset": [0, 1]}]}]}
  }}}})";

const FigureDefinition& Arm() {
    static const FigureLibrary library = *FigureLibrary::FromJson(kArmFigure);
    return *library.Find("Arm");
}

}  // namespace

TEST(SkeletalFigure, BonesHangOnTheirJointsAndTurnAboutThem) {
    HeadlessRuntime rt;
    GameObject& figureObject = rt.CreateObject("Skeleton");
    figureObject.transform.position = {10, 0, 0};
    SkeletalFigure& figure = BuildFigure(figureObject, Arm(), 5);
    GameObject* upper = figure.Bone("Upper");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->parent(), figure.Bone("Body"));
    EXPECT_EQ(upper->Find("Picture")->GetComponent<SpriteRenderer>()->sortingOrder, 6);
    EXPECT_EQ(figure.Bone("Hand")->Find("Picture"), nullptr);  // a joint without a picture

    // At rest the hand hangs one unit below the shoulder.
    rt.Step();
    Vec3 hand = figure.Bone("Hand")->position();
    EXPECT_NEAR(hand.x, 10.5f, 1e-4);
    EXPECT_NEAR(hand.y, -0.2f, 1e-4);

    // Half way through the wave the arm has turned 45 degrees about the shoulder;
    // at its end 90, and it holds there.
    auto& player = *figureObject.GetComponent<SkeletonAnimation>();
    EXPECT_FLOAT_EQ(player.SetAnimation(0, "Wave", false), 1.0f);
    rt.RunFor(0.5);
    EXPECT_NEAR(upper->transform.rotation, 45, 2);
    rt.RunFor(1.0);
    EXPECT_FLOAT_EQ(upper->transform.rotation, 90);
    hand = figure.Bone("Hand")->position();
    EXPECT_NEAR(hand.x, 11.5f, 1e-3);  // turned counter-clockwise: the hand points right
    EXPECT_NEAR(hand.y, 0.8f, 1e-3);
}

TEST(SkeletalFigure, RepeatingAnimationWrapsAndAnotherAnimationStartsFromRest) {
    HeadlessRuntime rt;
    GameObject& o = rt.CreateObject("Skeleton");
    SkeletalFigure& figure = BuildFigure(o, Arm());
    auto& player = *o.GetComponent<SkeletonAnimation>();
    EXPECT_FLOAT_EQ(player.Duration("Loop"), 2.0f);
    player.SetAnimation(0, "Loop", true);
    rt.RunFor(2.5);  // a quarter into its second round
    EXPECT_NEAR(figure.Bone("Body")->transform.position.y, 0.25f, 0.02f);
    // The wave leaves the body where it rests.
    player.SetAnimation(0, "Wave", false);
    rt.Step();
    EXPECT_FLOAT_EQ(figure.Bone("Body")->transform.position.y, 0);
    // Skipping to the end shows the final pose at once.
    player.SkipTo(0, 1);
    rt.Step();
    EXPECT_FLOAT_EQ(figure.Bone("Upper")->transform.rotation, 90);
}

TEST(SkeletalFigure, BadFiguresAreReportedAndLeftOut) {
    struct Case {
        const char* figure;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"bones": []})", "has no bones"},
        {R"({"bones": [{"name": "A"}, {"name": "A"}]})", "repeats the bone name"},
        {R"({"bones": [{"name": "A", "parent": "B"}, {"name": "B"}]})", "not a bone listed before it"},
        {R"({"bones": [{"name": "A", "size": [1]}]})", "size that is not [x, y]"},
        {R"({"bones": [{"name": "A"}], "animations": {"Go": {"length": 1, "tracks": [
            {"path": "Nobody", "keys": [{"time": 0, "rotation": 5}]}]}}})",
         "which is no bone"},
        {R"({"bones": [{"name": "A"}], "animations": {"Go": {"length": 1, "tracks": [
            {"path": "A", "keys": [{"time": 3, "rotation": 5}]}]}}})",
         "outside the clip"},
        // Beyond a float (it would turn by infinity) and beyond an int added to the base order.
        {R"({"bones": [{"name": "A", "rotation": 1e39}]})", "rotation that is not a number"},
        {R"({"bones": [{"name": "A", "order": 2147483647}]})", "order that is not a whole number from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.figure);
        const std::string text = std::string(R"({"figures": {"Good": {"bones": [{"name": "A"}]}, "Bad": )") +
                                 c.figure + "}}";
        Result<FigureLibrary> library = FigureLibrary::FromJson(text);
        ASSERT_FALSE(library.problems().empty());
        EXPECT_NE(library.problems().Describe().find(c.problem), std::string::npos)
            << library.problems().Describe();
        EXPECT_NE(library->Find("Good"), nullptr);
        EXPECT_EQ(library->Find("Bad"), nullptr);
    }
    EXPECT_FALSE(FigureLibrary::FromJson("[1, 2]").problems().empty());
}

TEST(SkeletalFigure, ShippedFiguresReadWithoutProblems) {
    Result<FigureLibrary> library = FigureLibrary::FromJson(*ReadTextAsset("data/figures.json"));
    EXPECT_TRUE(library.problems().empty()) << library.problems().Describe();
    EXPECT_FALSE(library->figures().empty());
}
