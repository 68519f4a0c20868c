// The cutscene sequencer: which cutscene the main page starts, how a cutscene
// starts, travels the camera, plays its script (paused by dialogues and the style
// choice) and ends, and what its end stores.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "story_fixture.h"

namespace tav {
namespace {

// Seven cutscenes; each walks the man a little, shows one dialogue and ends.
std::string SevenCutscenes(const std::string& extraFirst = "") {
    // The result is a JSON array of cutscenes CS0000 to CS0006, so valid numbers run from 0 to 6.
    // The tests rely on that: 6 is the last one and 9 does not exist. Each script also sends Table
    // to state 1 at 1.0 s and ends at 3.0 s, after the dialogue.
    std::string list = "[";
    for (int i = 0; i < 7; ++i) {
        // Doubled braces are literal JSON braces to fmt; the single ones take the separating
        // comma, the four-digit number and extraFirst. extraFirst lands between two members of
        // cutscene 0, so a non-empty value must bring its own trailing comma.
        list += fmt::format(R"({}{{"name": "CS{:04}", "man": {{"point": 0}}, "woman": {{"point": 1}}, "camera": [[3, 2], "Living Room"],
            "dialogues": [[{{"character": "man", "talkWith": "woman", "text": "سلام"}}]],
            "objectFocusedFirst": ["Table"], {}
            "timeline": {{"length": 3, "markers": [{{"time": 0.5, "op": "ShowDialogue", "arg": 0}},
                                                 {{"time": 0.5, "target": "man", "op": "WalkTo", "arg": 1}},
                                                 {{"time": 1.0, "op": "DoObjectFirst", "arg": 1}},
                                                 {{"time": 3.0, "op": "EndCutscene"}}]}}}})",
                            i ? "," : "", i, i == 0 ? extraFirst : "");
    }
    return list + "]";
}

// One row of stored progress and what the main page must show for it. The -1 in next and
// finalLevel means the key is not written at all, which is different from a stored 0.
struct StartCase {
    const char* name;
    int next;        // "NextCutsceneNumber"; -1 missing
    int finalLevel;  // "FinalLevel"; -1 missing
    bool enable;     // runCutsceneEnable
    int started;     // -1 none
    bool taskUsable;
    bool hints;
};

// A missing NextCutsceneNumber starts cutscene 0. Otherwise the start depends on both numbers:
// next 1 with FinalLevel 2 starts cutscene 1, but with FinalLevel 3 it starts only when enabled.
// Next 2 with FinalLevel 2 starts nothing even when enabled. The task button is usable in the rows
// with FinalLevel 3 or more, and the hints show only for next 2 with FinalLevel 3.
TEST(CutsceneStart, TheStartTableDecidesOnTheStoredStory) {
    const StartCase cases[] = {
        {"fresh store", -1, -1, false, 0, false, false},
        {"cutscene 0 seen, level 1 not won", 1, -1, false, -1, false, false},
        {"level 1 not yet won", 1, 1, false, -1, false, false},
        {"level 1 won", 1, 2, false, 1, false, false},
        {"level 2 won without cutscene 1", 1, 3, false, -1, true, false},
        {"level 2 won without cutscene 1, enabled", 1, 3, true, 1, true, false},
        {"cutscene 1 seen, level 2 not won", 2, 2, true, -1, false, false},
        {"level 2 won: the hints", 2, 3, false, -1, true, true},
        {"later, enabled", 5, 9, true, 5, true, false},
        {"later, not enabled", 5, 9, false, -1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoryWorld w;
        // The progress goes into the store before Build, because the choice of cutscene is checked
        // right after Build with no explicit start in between.
        if (c.next >= 0) w.rt.store().SetInt("NextCutsceneNumber", c.next);
        if (c.finalLevel >= 0) w.rt.store().SetInt("FinalLevel", c.finalLevel);
        w.Build(StoryWorld::Content(SevenCutscenes()), -1, false, c.enable);
        EXPECT_EQ(w.seq().currentCutscene(), c.started);
        EXPECT_EQ(w.taskButton->interactable, c.taskUsable);
        EXPECT_EQ(w.help1->activeSelf(), c.hints);
        EXPECT_EQ(w.help2->activeSelf(), c.hints);
        // The general interface and a running cutscene exclude each other, so the expected value
        // is derived from started instead of having its own column.
        EXPECT_EQ(w.generalUI->activeSelf(), c.started < 0);
    }
}

// A cutscene forced by number, or the last one by the flag, starts whatever the stored story says.
// It writes a TaskNumber that fits it: 5 gives 2, 6 gives 3 and 1 gives 0, which matches the
// number less three, held at zero.
TEST(CutsceneStart, TestingModeSetsTheTaskAndLeavesTheCountersAtItsEnd) {
    struct Case {
        int run;
        bool last;
        int started, taskNumber;
    } cases[] = {{5, false, 5, 2}, {1, false, 1, 0}, {-1, true, 6, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        StoryWorld w;
        // The stored 4 differs from each started number plus one (6, 2 and 7), so a counter that
        // wrongly advanced at the end would show up whichever way it was computed.
        w.rt.store().SetInt("NextCutsceneNumber", 4);
        w.Build(StoryWorld::Content(SevenCutscenes()), c.run, c.last);
        EXPECT_EQ(w.seq().currentCutscene(), c.started);
        EXPECT_TRUE(w.taskButton->interactable);
        EXPECT_EQ(w.rt.store().GetInt("TaskNumber", 0), c.taskNumber);
        ASSERT_TRUE(w.PlayToEnd());
        EXPECT_EQ(w.rt.store().GetInt("NextCutsceneNumber", 0), 4);
        EXPECT_EQ(w.rt.store().GetInt("TaskNumber", 0), c.taskNumber);
    }
}

// The end adds to the stored counters and does not derive them from the cutscene played. Cutscene
// 3 runs in three of the rows, yet a stored 6 becomes 7 and a stored 1 becomes 2. TaskNumber stays
// at 0 for a missing or 1 counter and goes up by one from 2 onward.
TEST(CutsceneEnd, CountersAdvanceInNormalPlay) {
    struct Case {
        int next;  // stored before; the start table is bypassed by starting directly
        int task;
        int nextAfter, taskAfter;
    } cases[] = {{-1, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 1}, {6, 3, 7, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        StoryWorld w;
        w.rt.store().SetInt("FinalLevel", 1);  // the start table stops
        if (c.next >= 0) w.rt.store().SetInt("NextCutsceneNumber", c.next);
        w.rt.store().SetInt("TaskNumber", c.task);
        w.Build(StoryWorld::Content(SevenCutscenes()));
        // With no stored counter the start table begins cutscene 0 by itself, even with FinalLevel
        // 1. In the other rows nothing may be running yet, or the explicit start would not be the
        // only one counted.
        if (c.next < 0) {
            ASSERT_EQ(w.seq().currentCutscene(), 0);  // a fresh store starts cutscene 0
        } else {
            ASSERT_EQ(w.seq().currentCutscene(), -1);
            w.seq().StartCutscene(3);
        }
        ASSERT_TRUE(w.PlayToEnd());
        EXPECT_EQ(w.rt.store().GetInt("NextCutsceneNumber", 0), c.nextAfter);
        EXPECT_EQ(w.rt.store().GetInt("TaskNumber", 0), c.taskAfter);
        // The end must give back what the cutscene took: the interface shown, pan and zoom
        // enabled, and the camera animator off so that it no longer drives the camera.
        EXPECT_TRUE(w.generalUI->activeSelf());
        EXPECT_TRUE(w.panZoom->enabled());
        EXPECT_FALSE(w.cameraAnimator->enabled());
    }
}

// CutsceneInProgress marks a started cutscene in the store until its end. The counters alone could
// not bring it back: with next 5 and FinalLevel 9 the start table starts nothing unless enabled.
TEST(CutsceneStart, ATaskCutsceneCutShortByARestartPlaysAgain) {
    std::map<std::string, int> kept;
    {
        StoryWorld w;
        w.rt.store().SetInt("NextCutsceneNumber", 5);
        w.rt.store().SetInt("FinalLevel", 9);
        w.rt.store().SetInt("TaskNumber", 3);
        w.Build(StoryWorld::Content(SevenCutscenes()));
        ASSERT_EQ(w.seq().currentCutscene(), -1);
        w.seq().StartCutscene(5);  // task 3 bought
        // One second cannot reach the EndCutscene marker at 3.0 s, so the world is destroyed while
        // the cutscene is still open.
        w.rt.RunFor(1);
        // The second world gets the saved values by hand. HasKey keeps an absent key absent, since
        // a key copied as 0 could mean something else to the start table.
        for (const char* key : {"NextCutsceneNumber", "FinalLevel", "TaskNumber", "CutsceneInProgress"})
            if (w.rt.store().HasKey(key)) kept[key] = w.rt.store().GetInt(key, 0);
    }  // the game stops in the middle of it
    EXPECT_EQ(kept["CutsceneInProgress"], 5);
    StoryWorld again;
    for (auto& [key, value] : kept) again.rt.store().SetInt(key, value);
    again.Build(StoryWorld::Content(SevenCutscenes()));
    // The first world started nothing from the same counters, so the cutscene can only come from
    // the in-progress key.
    EXPECT_EQ(again.seq().currentCutscene(), 5);
    ASSERT_TRUE(again.PlayToEnd());
    // The interrupted run counted nothing and the replay counts once: 5 becomes 6 and 3 becomes 4.
    // The key must be gone afterwards, or the next start would play cutscene 5 yet again.
    EXPECT_EQ(again.rt.store().GetInt("NextCutsceneNumber", 0), 6);
    EXPECT_EQ(again.rt.store().GetInt("TaskNumber", 0), 4);
    EXPECT_FALSE(again.rt.store().HasKey("CutsceneInProgress"));
}

TEST(CutsceneStart, ANumberWithNoCutsceneLogsAndLeavesTheInterface) {
    StoryWorld w;
    // Next 2 with FinalLevel 2 is the row of the start table that starts nothing, which leaves the
    // explicit start below as the only one. Several tests here use the same pair.
    w.rt.store().SetInt("NextCutsceneNumber", 2);
    w.rt.store().SetInt("FinalLevel", 2);
    w.Build(StoryWorld::Content(SevenCutscenes()));
    LogCapture log;
    w.seq().StartCutscene(9);
    EXPECT_TRUE(log.Contains("Cutscene 9 file not found. Please define it."));
    // A failed start must leave the page usable: had the interface been hidden or pan and zoom
    // disabled first, no cutscene end would come to restore them.
    EXPECT_FALSE(w.cameraAnimator->enabled());
    EXPECT_TRUE(w.generalUI->activeSelf());
    EXPECT_TRUE(w.panZoom->enabled());
    EXPECT_EQ(w.seq().currentCutscene(), -1);
}

// The object enters the state just before its stored one, so the player sees the change again:
// stored 3 enters 2 and stored 1 enters 0. Stored 0 has no earlier state, and a skeletal object is
// left alone, so both enter nothing.
TEST(CutsceneStart, AFocusedObjectReplaysTheChangeIntoItsStoredState) {
    struct Case {
        int stored;
        bool skeletal;
        std::vector<int> entered;
    } cases[] = {{3, false, {2}}, {1, false, {0}}, {0, false, {}}, {3, true, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        StoryWorld w;
        w.rt.store().SetInt("NextCutsceneNumber", 2);
        w.rt.store().SetInt("FinalLevel", 2);
        w.Build(StoryWorld::Content(SevenCutscenes()));
        w.stored["Table"] = c.stored;
        if (c.skeletal) w.skeletal.insert("Table");
        w.seq().StartCutscene(4);
        // Checked without running any time, so the script's own DoObjectFirst marker at 1.0 s
        // cannot have added an entry.
        EXPECT_EQ(w.entered["Table"], c.entered);
    }
}

TEST(CutsceneStart, CharactersArePlacedAndSwitchedAsTheCutsceneSays) {
    StoryWorld w;
    w.Build(StoryWorld::Content(R"([{"man": {"at": [2, 0.5], "yaw": 180, "defaultState": "Walking2", "enableAgent": false},
        "girl": {"point": 3}, "camera": [[3, 2]], "timeline": {"markers": [{"time": 0, "op": "EndCutscene"}]}}])"));
    // Only the characters the cutscene names stay active. The man (0) and the girl (2) are named,
    // so the other two are switched off.
    EXPECT_TRUE(w.character(0).activeSelf());
    EXPECT_FALSE(w.character(1).activeSelf());
    EXPECT_TRUE(w.character(2).activeSelf());
    EXPECT_FALSE(w.character(3).activeSelf());
    EXPECT_EQ(w.character(0).position().xy(), (Vec2{2, 0.5f}));
    EXPECT_EQ(w.character(0).transform.yaw, 180);
    EXPECT_TRUE(w.character(0).GetComponent<Animator>()->GetBool("Walking2"));
    // The man's agent is off because enableAgent is false; the girl, for whom nothing is said,
    // keeps hers on. An explicit "at" gives the position directly, while "point" is an index into
    // Points().
    EXPECT_FALSE(w.character(0).GetComponent<NavAgent>()->enabled());
    EXPECT_TRUE(w.character(2).GetComponent<NavAgent>()->enabled());
    EXPECT_EQ(w.character(2).position().xy(), StoryWorld::Points()[3]);
}

// After n steps the distance left is 10 * (1 - speed)^n. At 0.5, six steps leave 0.156 and seven
// leave 0.078; at 0.15, 28 steps leave 0.106 and 29 leave 0.090. The counts therefore hold only
// while the arrival distance lies between 0.090 and 0.106. A speed above 1 counts as 1, so the
// camera never overshoots.
TEST(CutsceneCamera, TravelsAFractionOfTheWayPerStepAndThenStartsTheScript) {
    struct Case {
        float followSpeed;
        int stepsToArrive;  // fixed steps until within the arrival distance
    } cases[] = {{2.0f, 1}, {1.0f, 1}, {0.5f, 7}, {0.15f, 29}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.followSpeed);
        StoryWorld w;
        w.rt.store().SetInt("NextCutsceneNumber", 2);
        w.rt.store().SetInt("FinalLevel", 2);
        w.Build(StoryWorld::Content(SevenCutscenes()));
        w.seq().followSpeed = c.followSpeed;
        w.camera->SetPosition(Vec3{-7, 2, 0});  // 10 units from the first target (3, 2)
        w.seq().StartCutscene(2);
        ASSERT_TRUE(w.seq().moveCameraToTarget);
        int steps = 0;
        // FixedUpdate is called directly, so each pass is exactly one step and the count does not
        // depend on the frame rate. The limit of 100 turns a camera that never arrives into a
        // failed count instead of an endless loop.
        while (std::abs(w.camera->position().x - 3) > w.seq().distanceWithTarget && steps < 100) {
            const float before = w.camera->position().x;
            w.seq().FixedUpdate();
            ++steps;
            if (steps == 1) {
                EXPECT_NEAR(w.camera->position().x - before, (3 - before) * std::min(c.followSpeed, 1.0f), 1e-4);
            }
        }
        EXPECT_EQ(steps, c.stepsToArrive);
        // The step that brings the camera within range does not start the script; the next one
        // finds it there and does. Starting both in one step would change this order.
        EXPECT_FALSE(w.seq().PD->playing());
        w.seq().FixedUpdate();  // arrived: the script starts
        EXPECT_FALSE(w.seq().moveCameraToTarget);
        EXPECT_TRUE(w.seq().PD->playing());
    }
}

// A pause has to hold back markers of the same moment too: at 0.2 s ShowDialogue comes first in
// the list, and the DoObjectFirst beside it may run only after the dialogue has closed.
TEST(CutsceneScript, DialogueAndStyleChoicePauseTheScriptUntilTheyResumeIt) {
    StoryWorld w;
    w.Build(StoryWorld::Content(R"([{"man": {"point": 0}, "woman": {"point": 1}, "camera": [[3, 2]],
        "objectFocusedFirst": ["Table"], "objectsManager": "Sofa Place",
        "dialogues": [[{"character": "man", "text": "یک"}, {"character": "woman", "text": "دو"}]],
        "timeline": {"length": 4, "markers": [
            {"time": 0.2, "op": "ShowDialogue", "arg": 0},
            {"time": 0.2, "op": "DoObjectFirst", "arg": 1},
            {"time": 0.5, "op": "DoObjectsManager"},
            {"time": 0.6, "op": "DoObjectFirst", "arg": 2},
            {"time": 1.0, "op": "EndCutscene"}]}}])"));
    ASSERT_EQ(w.seq().currentCutscene(), 0);
    ASSERT_TRUE(w.rt.RunUntil([&] { return w.dialogue().gameObject().activeSelf(); }, 10));
    w.rt.RunFor(10);  // nobody taps: the script waits
    EXPECT_TRUE(w.seq().PD->paused());
    EXPECT_TRUE(w.entered["Table"].empty());
    ASSERT_TRUE(w.rt.RunUntil([&] { return w.dialogue().dialoguesTextInUI->gameObject().activeSelf(); }, 5));
    // The dialogue has two lines, so the first tap shows the second line and the second tap closes
    // the window. The script resumes only when the closing is over, hence the wait that follows.
    w.TapDialogue();
    w.TapDialogue();
    ASSERT_TRUE(w.rt.RunUntil([&] { return !w.seq().PD->paused(); }, 3));
    w.rt.Step();
    EXPECT_EQ(w.entered["Table"], (std::vector<int>{1}));  // the marker at the same moment ran after
    ASSERT_TRUE(w.rt.RunUntil([&] { return w.seq().selectObjectInTimeline; }, 3));
    EXPECT_EQ(w.styleChoices, (std::vector<std::string>{"Sofa Place"}));
    // Without the pause, five seconds would carry the script past the markers at 0.6 s and 1.0 s,
    // so an unchanged Table and no end prove that it stands still.
    w.rt.RunFor(5);
    EXPECT_EQ(w.entered["Table"], (std::vector<int>{1}));
    EXPECT_EQ(w.seq().endedCount, 0);
    w.seq().ResumeTimeline();  // the style confirmed
    ASSERT_TRUE(w.rt.RunUntil([&] { return w.seq().endedCount == 1; }, 3));
    EXPECT_EQ(w.entered["Table"], (std::vector<int>{1, 2}));
    EXPECT_FALSE(w.seq().selectObjectInTimeline);
}

TEST(CutsceneScript, AnUnknownOperationIsReportedWithItsCutsceneAndMarker) {
    StoryWorld w;
    // The capture begins before Build because a fresh store starts cutscene 0 there, and a message
    // logged that early must be caught as well.
    LogCapture log;
    w.Build(StoryWorld::Content(R"([{"name": "CS0000", "man": {"point": 0}, "camera": [[3, 2]],
        "timeline": {"markers": [{"time": 0.1, "op": "ShakeCamera"}, {"time": 0.1, "target": "man", "op": "Dance"},
                                 {"time": 0.2, "op": "EndCutscene"}]}}])"));
    // Unknown operations are skipped, not fatal: the EndCutscene marker behind them must still be
    // reached. In the messages, markers count from 0 and a target is put before the operation, as
    // in man.Dance.
    ASSERT_TRUE(w.PlayToEnd(10));
    EXPECT_TRUE(log.Contains("Cutscene 0 (CS0000): marker 0 at 0.10 s names the unknown operation \"ShakeCamera\""));
    EXPECT_TRUE(log.Contains("marker 1 at 0.10 s names the unknown operation \"man.Dance\""));
}

TEST(CutsceneScript, ScriptsBeforeAndAfterActOnceWhenSwitchedOn) {
    StoryWorld w;
    w.rt.store().SetInt("NextCutsceneNumber", 2);
    w.rt.store().SetInt("FinalLevel", 2);
    w.objects.size();
    w.Build(StoryWorld::Content(R"([{"camera": [[3, 2]], "scriptBefore": "CS0000_Before", "scriptAfter": "CS0000_End",
        "timeline": {"markers": [{"time": 0.1, "op": "EndCutscene"}]}}])",
                                R"({"CS0000_Before": {"on": ["Cloth"], "off": ["Lamp"], "states": [["Table", 2]],
                                     "storeStates": [["Sofa", 2]], "replacementsOff": [["Sofa", 1]], "cameraFirstPosition": [5, 5]},
                                    "CS0000_End": {"off": ["Cloth"]}})"));
    // Both objects begin in the opposite of the state the script gives them, so the checks below
    // can only pass if the script acted.
    w.objects["Cloth"]->SetActive(false);
    w.objects["Old Sofa"]->SetActive(true);
    w.seq().StartCutscene(0);
    EXPECT_TRUE(w.objects["Cloth"]->activeSelf());
    EXPECT_FALSE(w.objects["Lamp"]->activeSelf());
    EXPECT_FALSE(w.objects["Old Sofa"]->activeSelf());
    // "states" makes the object enter a state, while "storeStates" changes the stored one. All of
    // scriptBefore takes effect inside StartCutscene, before any frame runs.
    EXPECT_EQ(w.entered["Table"], (std::vector<int>{2}));
    EXPECT_EQ(w.stored["Sofa"], 2);
    EXPECT_TRUE(w.cameraAnimator->enabled());
    ASSERT_TRUE(w.PlayToEnd(20));
    EXPECT_FALSE(w.objects["Cloth"]->activeSelf());
}

TEST(CutsceneScript, CutsceneZeroHandsOverToTheFirstLevel) {
    StoryWorld w;
    w.rt.RegisterScene("Match3", [](Runtime& rt) { rt.CreateObject("Board"); });
    w.Build(StoryWorld::Content(R"([{"camera": [[3, 2]], "scriptAfter": "CS0000_After",
        "timeline": {"markers": [{"time": 0.1, "op": "EndCutscene"}]}}])"));
    ASSERT_TRUE(w.PlayToEnd(20));
    EXPECT_EQ(w.rt.store().GetInt("NextCutsceneNumber", 0), 1);
    // The curtain object is switched on at once but fully transparent; by 0.2 s later it is opaque
    // and playing its closing. The level loads only after that, within 3 s.
    EXPECT_TRUE(w.curtain->gameObject().activeSelf());
    EXPECT_EQ(w.curtain->gameObject().GetComponent<Image>()->color.a, 0);
    w.rt.RunFor(0.2);
    EXPECT_EQ(w.curtain->gameObject().GetComponent<Image>()->color.a, 1);
    EXPECT_EQ(w.curtain->played.back(), "Close Curtain");
    ASSERT_TRUE(w.rt.RunUntil([&] { return w.rt.sceneName() == "Match3"; }, 3));
}

// Each call moves runCutscene by one and starts that cutscene at once, even with another still
// running: 3 goes to 4, then back to 3 and 2.
TEST(CutsceneScript, NextAndPreviousCutsceneCountFromRunCutscene) {
    StoryWorld w;
    w.Build(StoryWorld::Content(SevenCutscenes()), 3);
    EXPECT_EQ(w.seq().currentCutscene(), 3);
    w.seq().StartNextCutscene();
    EXPECT_EQ(w.seq().currentCutscene(), 4);
    w.seq().StartPerviousCutscene();
    w.seq().StartPerviousCutscene();
    EXPECT_EQ(w.seq().currentCutscene(), 2);
    EXPECT_EQ(w.seq().runCutscene, 2);
}

}  // namespace
}  // namespace tav
