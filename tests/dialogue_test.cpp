// The dialogue window: portraits, the zoom of the one speaking, the lines on taps,
// the talking figures, and the close that resumes the cutscene.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "story_fixture.h"

namespace tav {
namespace {

// One cutscene with the man, the woman and the girl, whose script shows dialogue 0.
std::string OneDialogue(const std::string& lines) {
    // The argument is the JSON array of one dialogue's lines and becomes entry 0 of "dialogues".
    // The end marker at 0.5 s lies behind the pause, so the cutscene cannot end while the window
    // is open.
    return StoryWorld::Content(R"([{"man": {"point": 0}, "woman": {"point": 2}, "girl": {"point": 3}, "camera": [[3, 2]],
        "dialogues": [)" + lines + R"(],
        "timeline": {"length": 1, "markers": [{"time": 0, "op": "ShowDialogue", "arg": 0}, {"time": 0.5, "op": "EndCutscene"}]}}])");
}

// The constructor returns as soon as the window is active, before its text shows, so tests can
// look at the entrance first. It does not report a window that failed to open within 10 s; a test
// has to check that itself.
struct DialogueWorld : StoryWorld {
    explicit DialogueWorld(const std::string& lines) {
        Build(OneDialogue(lines));
        rt.RunUntil([&] { return dialogue().gameObject().activeSelf(); }, 10);
    }
    Animator& window() { return *dialogue().anim; }
    bool TextShown() { return dialogue().dialoguesTextInUI->gameObject().activeSelf(); }
    // The animator's list keeps the triggers already fired, so this counts since the window was
    // built, not since the last tap.
    int Triggers(const std::string& name) {
        auto& t = window().triggers;
        return int(std::count(t.begin(), t.end(), name));
    }
    GameObject& Slot(int i) { return *dialogue().charactersInUI[size_t(i)]; }
    bool PlateShown(int i) { return Slot(i).Find("Image/BackgroundForName")->activeSelf(); }
    Sprite Portrait(int i) { return Slot(i).Find("Image")->GetComponent<Image>()->sprite; }
    // The index here is the character (0 man, 1 woman, 2 girl), unlike Slot, PlateShown and
    // Portrait, which take the place in the window. The two differ whenever the man does not speak
    // first.
    float TalkingWeight(int who) { return character(who).GetComponent<Animator>()->GetLayerWeight(DialogueManager::kTalkingLayer); }
};

TEST(Dialogue, OneLineShowsNoMoreMarkAndTheFirstTapCloses) {
    DialogueWorld w(R"([{"character": "man", "text": "بریم خونه"}])");
    ASSERT_TRUE(w.dialogue().gameObject().activeSelf());
    ASSERT_TRUE(w.rt.RunUntil([&] { return w.TextShown(); }, 5));
    EXPECT_EQ(w.dialogue().dialoguesTextInUI->text, "بریم خونه");
    // The mark means that another line follows, so a single line never shows it.
    EXPECT_FALSE(w.dialogue().dialogueNextInUI->activeSelf());
    EXPECT_TRUE(w.seq().PD->paused());
    w.TapDialogue();
    EXPECT_TRUE(w.dialogue().startClose);
    EXPECT_EQ(w.Triggers("ExitCharacters"), 1);
    w.TapDialogue();  // a tap while closing starts nothing new
    EXPECT_EQ(w.Triggers("ExitCharacters"), 1);
    // Closing takes between 1.4 s and 1.6 s after the tap. The script must stay paused for all of
    // it, or it would go on behind a window still on screen.
    w.rt.RunFor(1.4);
    EXPECT_TRUE(w.dialogue().dialoguesInUI->activeSelf());
    EXPECT_TRUE(w.seq().PD->paused());
    w.rt.RunFor(0.2);
    EXPECT_FALSE(w.dialogue().dialoguesInUI->activeSelf());
    EXPECT_FALSE(w.dialogue().gameObject().activeSelf());
    EXPECT_FALSE(w.seq().PD->paused());
    EXPECT_EQ(w.TalkingWeight(0), 0);
}

TEST(Dialogue, ThreeSpeakersEnterFirstAndTheThirdSlotZoomsWithTrigger3) {
    DialogueWorld w(R"([{"character": "woman", "mode": "happy", "text": "یک"}, {"character": "man", "text": "دو"},
                        {"character": "girl", "mode": "sad", "text": "سه"}, {"character": "man", "text": "چهار"}])");
    // Slots go by first appearance in the lines: woman, man, girl. The man's second line adds no
    // slot, which leaves the fourth one hidden.
    EXPECT_EQ(w.dialogue().charactersTypes, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(w.window().GetInteger("CharactersCount"), 3);
    EXPECT_EQ(w.Portrait(0).name, "story/woman_happy");
    EXPECT_EQ(w.Portrait(2).name, "story/girl_sad");
    EXPECT_EQ(w.Slot(1).Find("Image/BackgroundForName/Name")->GetComponent<Text>()->text, "پدر");
    EXPECT_EQ(w.Slot(0).Find("Image")->GetComponent<Image>()->size, (Vec2{300, 320}));
    EXPECT_FALSE(w.Slot(3).activeSelf());
    // No time has passed since the constructor saw the window open, so this is its opening time.
    // With three speakers the entrance and the first zoom take about 3.25 s before the text shows.
    const double opened = w.rt.time().time;
    ASSERT_TRUE(w.rt.RunUntil([&] { return w.TextShown(); }, 10));
    EXPECT_NEAR(w.rt.time().time - opened, 3.25, 0.05);
    EXPECT_TRUE(w.dialogue().dialogueNextInUI->activeSelf());
    EXPECT_EQ(w.Triggers("ZoomCharacter1"), 1);
    EXPECT_TRUE(w.PlateShown(0));
    EXPECT_FALSE(w.PlateShown(1));
    w.TapDialogue();
    // A change of speaker fires two triggers, one to zoom the new slot in and one to zoom the old
    // slot out. The new speaker's slot then holds the highest order, 2, against 1 for the others.
    EXPECT_EQ(w.Triggers("ZoomCharacter2"), 1);
    EXPECT_EQ(w.Triggers("ZoomOutCharacter1"), 1);
    EXPECT_EQ(w.dialogue().slotOrder, (std::vector<int>{1, 2, 1, 1}));
    EXPECT_EQ(w.Slot(1).SiblingIndex(), int(w.Slot(1).parent()->children().size()) - 1);  // drawn in front
    w.TapDialogue();
    EXPECT_EQ(w.Triggers("ZoomCharacter3"), 1);
    EXPECT_EQ(w.dialogue().currentCharacterInUI, 2);
    EXPECT_TRUE(w.dialogue().dialogueNextInUI->activeSelf());
    w.TapDialogue();  // the last line
    EXPECT_FALSE(w.dialogue().dialogueNextInUI->activeSelf());
    EXPECT_EQ(w.dialogue().dialoguesTextInUI->text, "چهار");
}

TEST(Dialogue, TheSameSpeakerTwiceFiresNoZoomAndKeepsTalking) {
    DialogueWorld w(R"([{"character": "man", "text": "یک"}, {"character": "man", "mode": "sad", "text": "دو"},
                        {"character": "woman", "text": "سه"}])");
    ASSERT_TRUE(w.rt.RunUntil([&] { return w.TextShown(); }, 10));
    // Taken once the text shows, when the entrance and the first zoom are already in the list, so
    // any growth after the tap would come from the tap itself.
    const size_t before = w.window().triggers.size();
    EXPECT_EQ(w.TalkingWeight(0), 1);
    w.TapDialogue();
    EXPECT_EQ(w.window().triggers.size(), before);  // no zoom in or out
    // The portrait still follows the mode of the new line even though the speaker, and so the
    // zoom, stays the same.
    EXPECT_EQ(w.Portrait(0).name, "story/man_sad");
    EXPECT_EQ(w.TalkingWeight(0), 1);
    w.TapDialogue();
    // Talking passes from one figure to the other: the new speaker's layer goes to 1 and the
    // former one's back to 0, so two figures never talk together.
    EXPECT_EQ(w.TalkingWeight(1), 1);
    EXPECT_EQ(w.TalkingWeight(0), 0);
}

TEST(Dialogue, TheSpeakingFigureTurnsTowardWhomItTalksToUnlessNone) {
    // Facing right (yaw 0) at first; the woman stands on his left.
    const char* cases[] = {"none", "girl", "woman"};
    // The man stands at point 2 (x 8), the woman at 1 (x 4), the girl at 3 (x 11).
    for (const std::string talkWith : cases) {
        SCOPED_TRACE(talkWith);
        StoryWorld w;
        w.Build(StoryWorld::Content(std::string(R"([{"man": {"point": 2}, "woman": {"point": 1}, "girl": {"point": 3}, "camera": [[3, 2]],
            "dialogues": [[{"character": "man", "talkWith": ")") + talkWith + R"(", "text": "ببین"}]],
            "timeline": {"length": 1, "markers": [{"time": 0, "op": "ShowDialogue", "arg": 0}, {"time": 0.5, "op": "EndCutscene"}]}}])"));
        // Set after Build, so that the placing of the characters cannot overwrite the starting
        // direction before the dialogue opens.
        w.character(0).transform.yaw = 0;
        ASSERT_TRUE(w.rt.RunUntil([&] { return w.dialogue().dialoguesTextInUI->gameObject().activeSelf(); }, 10));
        w.rt.Frames(2);
        // The man is at x 8. The woman at x 4 is to his left, so he turns to 180; the girl at x 11
        // is to his right, where he already faces, and with "none" he must not turn.
        const float expected = talkWith == "woman" ? 180.0f : 0.0f;
        EXPECT_EQ(w.character(0).transform.yaw, expected);
    }
}

}  // namespace
}  // namespace tav
