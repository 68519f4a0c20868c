// The story characters: walking to numbered places with the named flags, the
// suitcase put down on arrival, facing the way they walk, turning to talk, and a
// walk that always ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "story_fixture.h"
#include "story/character_figure.h"
#include "story/cutscene_operations.h"
#include "story/dialogue.h"
#include "story/house_binding.h"

namespace tav {
namespace {

// Characters 0 to 3 stand active on the navigation points of the same number, and one frame has
// already run when a test body begins. The helpers man(), anim() and Count() look at character 0
// only, so a test about another character must reach its animator itself. Count() tallies entries
// in the animator's trigger list, which tells how often a trigger was set, not whether it is still
// pending.
struct CharacterWorld : StoryWorld {
    CharacterWorld() {
        // Nothing plays: the start table stops at once.
        rt.store().SetInt("NextCutsceneNumber", 2);
        // Both numbers are stored before Build, so that they are in place when the story objects
        // come up.
        rt.store().SetInt("FinalLevel", 2);
        Build(StoryWorld::Content("[]"));
        // Character 3 is thereby already standing on point 3, the place most walks below are sent
        // to, so those walkers arrive at an occupied spot.
        for (int who = 0; who < 4; ++who) {
            character(who).SetActive(true);
            character(who).SetPosition(StoryWorld::Points()[size_t(who)]);
        }
        rt.Step();
    }
    CharacterBehaviorManager& man() { return *story.Character(0); }
    Animator& anim() { return *man().anim; }
    int Count(const std::string& trigger) {
        return int(std::count(anim().triggers.begin(), anim().triggers.end(), trigger));
    }
};

// Each row gets a world of its own, because flags, triggers and position left by one walk would
// otherwise count in the next.
TEST(Characters, EachWalkSetsItsFlagAndArrivalClearsIt) {
    struct Case {
        const char* how;
        const char* flag;
        float speed;
    } cases[] = {{"WalkTo", "Walking1", 3.5f}, {"RunTo", "Running", 7}, {"WalkWithSuitcaseTo", "WalkingWithSuitcase", 3.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        CharacterWorld w;
        const std::string how = c.how;
        if (how == "WalkTo") w.man().WalkTo(3);
        else if (how == "RunTo") w.man().RunTo(3);
        else w.man().WalkWithSuitcaseTo(3);
        EXPECT_TRUE(w.anim().GetBool(c.flag));
        // An exact comparison is fine here, since 3.5 and 7 have exact float representations.
        EXPECT_EQ(w.man().agent->speed, c.speed);
        w.rt.Frames(5);
        // The animator state carries the same name as the flag that leads to it, so one string
        // checks both. The few frames give the animator time to change state.
        EXPECT_EQ(w.anim().currentState(), c.flag);
        EXPECT_EQ(w.character(0).transform.yaw, 0);  // walking right, facing right
        // Polling the flag with a limit turns a walk that never ends into a failure instead of a
        // hang. From x 1 to x 11 at speed 3.5 takes about 2.9, well within the 10 allowed.
        ASSERT_TRUE(w.rt.RunUntil([&] { return !w.anim().GetBool(c.flag); }, 10));
        // Arrived within the stopping distance + 1 of point 3 (x 11).
        EXPECT_LE(std::abs(w.character(0).position().x - 11), w.man().agent->stoppingDistance + 1.01f);
        // The extra time past arrival would bring out a second suitcase trigger or a walker that
        // is still sliding. The way led to the right, so leftover movement would show as a
        // positive x velocity.
        w.rt.RunFor(2);
        EXPECT_EQ(w.Count("PuttingDownSuitcase"), how == "WalkWithSuitcaseTo" ? 1 : 0);
        EXPECT_FALSE(w.man().agent->velocity().x > 0.01f);
    }
}

// The walk is not skipped when the character already stands close enough: the flag still goes up
// with the order and comes down in the first frame after it. Code waiting for the flag to fall
// therefore works for short walks too.
TEST(Characters, ADestinationCloseByEndsTheWalkOnTheNextFrame) {
    CharacterWorld w;
    w.character(0).SetPosition(Vec2{1.5f, 0.5f});  // 0.5 from point 0
    w.rt.Step();
    w.man().WalkTo(0);
    EXPECT_TRUE(w.anim().GetBool("Walking1"));
    w.rt.Step();
    EXPECT_FALSE(w.anim().GetBool("Walking1"));
}

TEST(Characters, WalkingLeftFacesLeft) {
    CharacterWorld w;
    // From point 3 (x 11) to point 0 (x 1) the way leads left, the opposite of the walk each new
    // world is laid out for.
    w.character(0).SetPosition(StoryWorld::Points()[3]);
    w.rt.Step();
    w.man().WalkTo(0);
    w.rt.Frames(10);
    // Left is a half turn about the vertical axis, which mirrors the figure; heading() has to
    // agree with what the transform shows.
    EXPECT_EQ(w.character(0).transform.yaw, 180);
    EXPECT_EQ(w.man().heading(), 180);
}

// Points are numbered by their order among the children of navigationPoints, so the new child,
// added last, has the number size - 1. The log line is expected straight after the order, before a
// frame has run. Only x is compared at the end, because the character stops on the floor and not
// at the height of the point.
TEST(Characters, AWalkOffTheFloorEndsAtTheNearestPointWithALogLine) {
    CharacterWorld w;
    GameObject& far = w.story.navigationPoints->CreateChild("Balcony");
    far.transform.position = {6, 9, 0};  // above the floor, nowhere to stand
    LogCapture log;
    w.man().WalkTo(int(w.story.navigationPoints->children().size()) - 1);
    EXPECT_TRUE(log.Contains("Navigation: Man cannot reach (6.00, 9.00)"));
    ASSERT_TRUE(w.rt.RunUntil([&] { return !w.anim().GetBool("Walking1"); }, 10)) << "still walking";
    EXPECT_NEAR(w.character(0).position().x, 6, 0.3f);
}

TEST(Characters, TalkingTurnsAboutTheVerticalAxisOnly) {
    CharacterWorld w;
    // The girl on a balcony above and to the left of the man.
    w.character(2).SetPosition(Vec2{0.5f, 6});
    // The girl's x of 0.5 is left of the man's 4, which gives a target of 180. She is also 5.5
    // higher, so a turn aimed straight at her would tilt him as well.
    w.character(0).SetPosition(Vec2{4, 0.5f});
    w.rt.Step();
    const Vec3 before = w.character(0).position();
    w.man().Talking(2);
    EXPECT_TRUE(w.man().talking);
    EXPECT_EQ(w.man().targetRotation, 180);
    // The first frame makes the turn and the second one clears the talking flag, so the flag is
    // still up during the frame in which the yaw changes. The rotation of 0 shows that her height
    // did not tilt him.
    w.rt.Step();
    EXPECT_EQ(w.character(0).transform.yaw, 180);
    EXPECT_EQ(w.character(0).transform.rotation, 0);
    EXPECT_EQ(w.character(0).position(), before);
    w.rt.Step();
    EXPECT_FALSE(w.man().talking);
}

TEST(Characters, ResetAnimatorParametersClearsFlagsAndTriggers) {
    CharacterWorld w;
    w.man().SetBoolTrue("Walking2");
    w.man().SetBoolTrue("Running");
    // No frame runs between setting and resetting, so the trigger is still waiting to be used when
    // the reset takes it back.
    w.man().SetTrigger("PuttingDownSuitcase");
    w.man().ResetAnimatorParameters();
    EXPECT_FALSE(w.anim().GetBool("Walking2"));
    EXPECT_FALSE(w.anim().GetBool("Running"));
    EXPECT_FALSE(w.anim().triggerPending("PuttingDownSuitcase"));
}

// The argument is a point number, unlike the coordinates that SetPosition takes on the character
// object. Called in the middle of a walk it also ends that walk: the flag falls, and with the
// agent off nothing pulls the character on towards point 3.
TEST(Characters, SetPositionPlacesAtOnceWithTheAgentOff) {
    CharacterWorld w;
    w.man().WalkTo(3);
    w.man().SetPosition(4);
    EXPECT_EQ(w.character(0).position().xy(), StoryWorld::Points()[4]);
    EXPECT_FALSE(w.anim().GetBool("Walking1"));
    EXPECT_FALSE(w.man().agent->enabled());
}

TEST(Characters, TheFarSideOfAFloorDrawsBehindItsNearSide) {
    // Each pair holds the lowest and highest y of one floor. A lower y is nearer to the viewer, so
    // the order rises from base + 1 at the top edge to base + 8 at the bottom edge, on each floor
    // alike.
    const std::vector<std::pair<float, float>> floors = {{-2.4f, -1.5f}, {2.6f, 3.5f}};
    EXPECT_EQ(CharacterFigure::OrderAt(-1.5f, 10, floors), 11);  // the back of the ground floor
    EXPECT_EQ(CharacterFigure::OrderAt(-2.4f, 10, floors), 18);  // its front
    EXPECT_EQ(CharacterFigure::OrderAt(2.6f, 10, floors), 18);
    EXPECT_LT(CharacterFigure::OrderAt(3.3f, 10, floors), CharacterFigure::OrderAt(2.9f, 10, floors));
    // A y of 0 is above the first band and below the second, and such heights get a middle order
    // of base + 4.
    EXPECT_EQ(CharacterFigure::OrderAt(0, 10, floors), 14);  // between floors
}

// A DepthObject lists left, right, bottom and top edge and then the draw order; feet above a
// piece's bottom edge are behind it, feet below are in front. A DrawPlace names an order and a
// side of it: +1 is under that order, -1 over it. With feet at y -2.0 and the sofa's bottom edge
// at -2.3, the figure is behind, hence {-47, +1}.
TEST(Characters, AFigureIsDrawnOverWhatStandsBehindItsFeetAndUnderWhatStandsInFront) {
    HeadlessRuntime rt;
    GameObject& sofa = rt.CreateObject("Sofa");
    GameObject& tank = rt.CreateObject("Aquarium");
    GameObject& shelf = rt.CreateObject("Shelf");
    GameObject& stored = rt.CreateObject("Old Sofa");
    stored.SetActive(false);
    // A living room seen from the side, y up: a sofa near the front of its floor, a
    // tank further back, a shelf high on the wall, an old sofa put away.
    const std::vector<DepthObject> room = {
        {Ref<GameObject>(sofa), 1.1f, 3.9f, -2.3f, -0.9f, -47},
        {Ref<GameObject>(tank), 4.4f, 6.0f, -1.3f, -0.2f, -49},
        {Ref<GameObject>(shelf), -6.0f, -5.0f, 1.0f, 1.5f, -44},
        {Ref<GameObject>(stored), 1.1f, 3.9f, -2.6f, -0.9f, -40},
    };
    const struct {
        Vec2 feet;
        DrawPlace place;
        const char* where;
    } cases[] = {
        {{2.5f, -2.0f}, {-47, +1}, "behind the sofa: under it"},
        {{2.5f, -2.35f}, {-47, -1}, "in front of the sofa: over it"},
        {{5.0f, -1.5f}, {-49, -1}, "in front of the tank"},
        {{5.0f, -1.2f}, {-49, +1}, "behind the tank"},
        {{4.15f, -1.5f}, {-49, -1}, "in front of the tank, behind the sofa's arm: between them"},
        {{4.15f, -1.2f}, {-49, +1}, "behind both: under the lower"},
        {{0.0f, -2.0f}, {-50, -1}, "by nothing"},
        {{-5.5f, -2.0f}, {-50, -1}, "under the shelf, which its head does not reach"},
        {{-5.5f, -0.5f}, {-44, -1}, "on a floor under the shelf, its head before it"},
    };
    // The figure reaches 0.3 to either side of its feet and 2.1 up. At x 4.15 it spans 3.85 to
    // 4.45 and so touches both the sofa, which ends at 3.9, and the tank, which begins at 4.4.
    // Under the shelf, feet at -2.0 put the head at 0.1, short of its edge at 1.0, while feet at
    // -0.5 put it at 1.6. Where no piece is touched, the place is {-50, -1}, from the order passed
    // in.
    for (const auto& c : cases) EXPECT_EQ(CharacterFigure::PlaceAmong(c.feet, 0.3f, 2.1f, -50, room), c.place) << c.where;
    // In front of a piece whose order puts it over one behind the feet: the figure
    // keeps behind the one in front of its feet.
    const std::vector<DepthObject> crossed = {{Ref<GameObject>(sofa), 0, 2, 0.5f, 2, -46},
                                              {Ref<GameObject>(tank), 0, 2, -0.5f, 1, -47}};
    // Feet at y 0 are in front of the sofa (bottom 0.5, order -46) and behind the tank (bottom
    // -0.5, order -47). Over -46 and under -47 cannot both hold, and being under the nearer piece
    // wins.
    EXPECT_EQ(CharacterFigure::PlaceAmong({1, 0}, 0.3f, 2.1f, -50, crossed), (DrawPlace{-47, +1}));
}

// The figures are measured through their pictures, with proportions relative to each figure's own
// height, so one set of limits fits child and adult. The heights are gathered by name and compared
// with each other after the loop.
TEST(Characters, EveryFigureHasTheBodyOfAPerson) {
    HeadlessRuntime rt;
    const auto& names = StoryCharacterNames();
    std::map<std::string, float> heights;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const FigureDefinition* def = StoryFigures().Find(name);
        ASSERT_NE(def, nullptr);
        GameObject& o = rt.CreateObject(name);
        SkeletalFigure& figure = BuildFigure(o, *def);
        figure.Pose("", 0);
        // Each part's picture as it stands at rest: its width, and where it reaches.
        struct Part {
            float width = 0, height = 0, left = 0, right = 0, bottom = 0, top = 0;
        };
        // The lambda returns a value, so it cannot use the ASSERT macros, which need a void
        // function. It records a failed expectation instead and returns a Part of zeros, which
        // keeps a missing bone or picture from being dereferenced.
        auto part = [&](const char* bone) {
            GameObject* b = figure.Bone(bone);
            EXPECT_NE(b, nullptr) << bone;
            GameObject* picture = b ? b->Find("Picture") : nullptr;
            auto* s = picture ? picture->GetComponent<SpriteRenderer>() : nullptr;
            EXPECT_NE(s, nullptr) << bone << " has no picture";
            if (!s) return Part{};
            // A picture's position is taken as its centre, so its edges lie half its size to
            // either side.
            const Vec2 at = picture->position().xy();
            return Part{s->size.x, s->size.y, at.x - s->size.x / 2, at.x + s->size.x / 2, at.y - s->size.y / 2,
                        at.y + s->size.y / 2};
        };
        const Part head = part("Head"), torso = part("Torso"), legs[] = {part("LegBack"), part("LegFront")},
                   arms[] = {part("ArmBack"), part("ArmFront")};
        // The top of the head serves as the whole height because the feet are expected at 0, which
        // is checked next.
        const float height = head.top;
        heights[name] = height;
        EXPECT_NEAR(std::min(legs[0].bottom, legs[1].bottom), 0, 0.05) << "feet at the figure's origin";
        EXPECT_GT(torso.width, 0.3f * height) << "a torso with shoulders";
        // For a figure 1.8 high, the head has to be more than 0.4 and less than 0.72 high.
        EXPECT_GT(head.height, height / 4.5f) << "a head that reads";
        EXPECT_LT(head.height, height / 2.5f);
        EXPECT_LE(head.bottom, torso.top) << "the head sits on the shoulders";
        for (const Part& limb : {legs[0], legs[1], arms[0], arms[1]}) EXPECT_GT(limb.width, 0.26f * limb.height);
        // Left plus right is twice a part's centre, so half the difference of two sums is the
        // distance between the centres. Legs centred at -0.1 and 0.1 give sums of -0.2 and 0.2,
        // and so a distance of 0.2.
        EXPECT_GT(std::abs((legs[0].left + legs[0].right) - (legs[1].left + legs[1].right)) / 2, legs[0].width / 4)
            << "two legs, not one";
        EXPECT_GT(std::abs((arms[0].left + arms[0].right) - (arms[1].left + arms[1].right)) / 2, torso.width / 4)
            << "an arm at either side";
    }
    EXPECT_LT(heights["girl"], 0.85f * heights["woman"]) << "the girl is a child";
    EXPECT_LT(heights["woman"], heights["man"]);
}

TEST(Characters, AWalkThatWouldEndOnAnotherCharacterEndsAStepBesideIt) {
    // The woman (x 4) and the man (x 1) walk to point 3 (x 11); the girl, standing at
    // point 2 (x 8), walks on there after them with a suitcase.
    CharacterWorld w;
    auto& woman = *w.story.Character(1);
    auto& girl = *w.story.Character(2);
    // Kept for the trigger count at the end, since the fixture's Count() looks at the man alone.
    auto* girlAnim = girl.anim.get();
    woman.WalkTo(3);
    w.man().WalkTo(3);
    // The head start has the other two under way before the girl sets out, so she comes upon
    // walkers that are still moving.
    w.rt.RunFor(0.5);
    girl.WalkWithSuitcaseTo(3);
    auto walking = [&] { return woman.walking() || w.man().walking() || girl.walking(); };
    ASSERT_TRUE(w.rt.RunUntil([&] { return !walking(); }, 10)) << "someone is left walking";
    // Stepping aside must not set anyone walking again, so everyone has to be still a while later
    // as well.
    w.rt.RunFor(1);
    EXPECT_FALSE(walking());
    const Vec2 at[] = {w.character(0).position().xy(), w.character(1).position().xy(), w.character(2).position().xy()};
    // Starting b at a + 1 compares each pair once: 0 and 1, 0 and 2, 1 and 2. The factor 0.85
    // leaves some slack below the full keepApart distance.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            EXPECT_GE(std::hypot(at[a].x - at[b].x, at[a].y - at[b].y), 0.85f * w.man().keepApart) << a << " and " << b << " end together";
    // Each still ends by the place, a few steps aside at most (the father's friend
    // stands on it), and the girl puts her suitcase down once.
    for (const Vec2& p : at) EXPECT_LE(std::abs(p.x - 11), 1.06f + 4 * w.man().keepApart);
    EXPECT_EQ(std::count(girlAnim->triggers.begin(), girlAnim->triggers.end(), "PuttingDownSuitcase"), 1);
}

TEST(Characters, TalkingIsALayerOverTheWalkThatComesAndGoes) {
    CharacterWorld w;
    const FigureDefinition* def = StoryFigures().Find("man");
    ASSERT_NE(def, nullptr);
    // The skeleton is built on the character's own figure child, so the man's animator drives it
    // and the test can watch both ends.
    GameObject& body = *w.character(0).Find(CharacterFigure::kFigureChild);
    SkeletalFigure& figure = BuildFigure(body, *def);
    SkeletonAnimation& skeleton = *body.GetComponent<SkeletonAnimation>();
    w.man().WalkTo(3);
    w.rt.Step();
    EXPECT_EQ(skeleton.current(0), "Walking1");
    // The animator's weight jumps to 1 at once, while the figure's layerWeight follows over
    // several frames. That is why one frame later it must lie strictly between 0 and 1. Track 0
    // keeps the walk and track 1 carries the talking.
    w.anim().SetLayerWeight(DialogueManager::kTalkingLayer, 1);
    w.rt.Step();
    EXPECT_GT(figure.layerWeight, 0);
    EXPECT_LT(figure.layerWeight, 1) << "the hand comes up over a moment";
    EXPECT_EQ(skeleton.current(1), DialogueManager::kTalkingLayerName);
    w.rt.RunFor(0.5);
    EXPECT_FLOAT_EQ(figure.layerWeight, 1);
    EXPECT_EQ(skeleton.current(0), "Walking1") << "it walks on while it talks";
    EXPECT_TRUE(w.anim().GetBool("Walking1"));
    w.anim().SetLayerWeight(DialogueManager::kTalkingLayer, 0);
    w.rt.Step();
    EXPECT_GT(figure.layerWeight, 0) << "and goes down over a moment";
    w.rt.RunFor(0.5);
    EXPECT_FLOAT_EQ(figure.layerWeight, 0);
    EXPECT_EQ(skeleton.current(1), "");
}

TEST(Characters, TheTalkingLayerMovesOnlyThePartsItNamesByItsWeight) {
    HeadlessRuntime rt;
    for (const auto& name : StoryCharacterNames()) {
        SCOPED_TRACE(name);
        const FigureDefinition* def = StoryFigures().Find(name);
        ASSERT_NE(def, nullptr);
        GameObject& o = rt.CreateObject(name);
        SkeletalFigure& figure = BuildFigure(o, *def);
        auto rotation = [&](const char* bone) { return figure.Bone(bone)->transform.rotation; };
        const float walk = 0.2f, talk = 0.6f;
        // The walking angles have to be read before the next Pose call, which moves the same
        // bones.
        figure.Pose("WalkingWithSuitcase", walk);
        const float legWalking = rotation("LegFront"), armWalking = rotation("ArmFront"), backArm = rotation("ArmBack");
        const float suitcase = figure.Bone("Suitcase")->Find("Picture")->GetComponent<SpriteRenderer>()->color.a;
        figure.Pose("Talking", talk);
        const float armTalking = rotation("ArmFront");
        // If both poses held the arm at the same angle, the blend check below would pass at
        // whatever weight, so the test stops here in that case.
        ASSERT_NE(armWalking, armTalking);
        for (float weight : {0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE(weight);
            figure.Pose("WalkingWithSuitcase", walk, "Talking", talk, weight);
            EXPECT_FLOAT_EQ(rotation("LegFront"), legWalking) << "the legs walk on";
            EXPECT_FLOAT_EQ(rotation("ArmBack"), backArm);
            EXPECT_FLOAT_EQ(figure.Bone("Suitcase")->Find("Picture")->GetComponent<SpriteRenderer>()->color.a, suitcase)
                << "the suitcase stays in hand";
            // The arm is a linear mix of the two poses: walking at 10 and talking at 50 would give
            // 30 at weight 0.5. Legs, back arm and suitcase are not part of the layer and keep
            // their walking values even at weight 1.
            EXPECT_NEAR(rotation("ArmFront"), armWalking + (armTalking - armWalking) * weight, 1e-4);
        }
        // Facing right (as built), the hand it talks with goes out to the right: to
        // whom it speaks, not back across its body.
        figure.Pose("Idle", 0, "Talking", talk, 1);
        GameObject& arm = *figure.Bone("ArmFront");
        // The bone's position is the point the arm turns about, so a picture centred more than 0.1
        // to its right shows an arm stretched to the right.
        EXPECT_GT(arm.Find("Picture")->position().x, arm.position().x + 0.1f);
    }
}

}  // namespace
}  // namespace tav
