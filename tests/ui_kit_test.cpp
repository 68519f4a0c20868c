// The interface kit: screens built from their data, windows, badges, balances,
// count-downs and the text box.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "presentation/ui_kit.h"
#include "presentation/ui_layout.h"

using namespace tav;
using namespace ui;

namespace {

// Drives the interface kit on a headless runtime: JSON screen data is built into object trees
// whose positions, texts and components are read back, and count-downs, badges, the text box and
// windows are then worked by hand. A test that needs a runtime makes its own Fixture, so stored
// values and input belong to that runtime. Where a result depends on a frame, the order is to set
// the values, switch the objects on, call Step and then assert. Input is written straight into the
// fields of rt.input(), with BeginFrame called between frames to clear what the last one left
// there.
struct Fixture {
    HeadlessRuntime rt;
    GameObject* canvas = nullptr;
    Fixture() {
        canvas = &rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // An object whose components wake up once it is switched on, with their values set.
    GameObject& Off(const char* name) {
        GameObject& o = canvas->CreateChild(name);
        // Switched off before the caller adds a component, so fields set after AddComponent are in
        // place at the first wake-up. The caller has to call SetActive(true) itself.
        o.SetActive(false);
        return o;
    }
    ~Fixture() = default;
};

// The assertions of BuildsEveryKindWhereTheDataPutsIt look these nodes up by slash-separated path,
// so a changed name, number or nesting here has to be changed there too. "Title" stands second in
// its list on purpose: its order of -1 has to move it to sibling index 0.
constexpr const char* kScreen = R"({
  "nodes": [
    {"name": "Top Bar", "at": [0, 860], "children": [
      {"name": "Coins", "kind": "chip", "image": "ui/coin_label", "size": [300, 100], "key": "Coins",
       "textAt": [-40, 0], "font": 44},
      {"name": "Title", "kind": "text", "text": "سلام", "size": [400, 80], "align": "right", "order": -1}
    ]},
    {"name": "Play", "kind": "button", "image": "ui/button_green", "size": [420, 150], "text": "بازی", "font": 60},
    {"name": "Exit", "kind": "window", "image": "ui/exit_window", "size": [900, 1000], "dim": 0.5, "children": [
      {"name": "Quit", "kind": "button", "overArt": true, "size": [300, 120]}
    ]},
    {"name": "Badge", "kind": "badge", "size": 64, "hideAtZero": true},
    {"name": "Name", "kind": "input", "image": "ui/button_blue", "size": [600, 120], "maxLength": 5,
     "placeholder": "نام"},
    {"name": "Hidden", "kind": "image", "image": "ui/star", "active": false}
  ]
})";

}  // namespace

TEST(UiLayout, BuildsEveryKindWhereTheDataPutsIt) {
    Fixture f;
    f.rt.store().SetInt("Coins", 1250);
    const auto built = BuildScreenFromJson(*f.canvas, kScreen);
    EXPECT_TRUE(built.problems().empty()) << built.Describe();
    const Screen& screen = *built;
    // Building alone is not enough for the checks below: the tree is switched on and one frame
    // run, so that components have had their turn before their texts are read.
    f.rt.ActivateTree(*f.canvas);
    f.rt.Step();

    ASSERT_NE(screen.Find("Top Bar/Coins"), nullptr);
    EXPECT_EQ(screen.Find("Top Bar")->transform.position, (Vec3{0, 860, 0}));
    EXPECT_EQ(screen.Get<Text>("Top Bar/Coins/Label")->text, "۱۲۵۰");  // read from the store, Persian digits
    // "textAt" places the generated Label child within the chip; it does not move the chip itself.
    EXPECT_EQ(screen.Find("Top Bar/Coins/Label")->transform.position, (Vec3{-40, 0, 0}));
    // Drawing order: "Title" (order -1) comes before "Coins" among its siblings.
    EXPECT_EQ(screen.Find("Top Bar/Title")->SiblingIndex(), 0);
    EXPECT_EQ(screen.Get<Text>("Top Bar/Title")->align, TextAlign::Right);
    EXPECT_EQ(screen.Get<Text>("Play/Label")->text, "بازی");
    EXPECT_EQ(screen.Get<Image>("Play")->sprite.name, "ui/button_green");
    // A window is built closed: its dimming page, its panel, and its content in the panel.
    GameObject* exit = screen.Find("Exit");
    ASSERT_NE(exit, nullptr);
    EXPECT_FALSE(exit->activeSelf());
    EXPECT_NE(exit->GetComponent<UiWindow>(), nullptr);
    // The window's "dim" value, 0.5, ends up as the alpha of the Dim image.
    EXPECT_FLOAT_EQ(screen.Get<Image>("Exit/Dim")->color.a, 0.5f);
    EXPECT_EQ(screen.Get<Image>("Exit/Panel/Quit")->color.a, 0);  // a clear press area over the art
    EXPECT_NE(screen.Get<Button>("Exit/Panel/Quit"), nullptr);
    EXPECT_FALSE(screen.Find("Badge")->activeSelf() && screen.Get<CountBadge>("Badge")->count > 0);
    EXPECT_EQ(screen.Get<TextInput>("Name")->maxLength, 5u);
    EXPECT_FALSE(screen.Find("Hidden")->activeSelf());

    int clicks = 0;
    // OnClick reports whether the path led to something it could attach to: true for "Play", false
    // for "Nowhere". A mistyped path therefore shows in the return value.
    EXPECT_TRUE(screen.OnClick("Play", [&] { ++clicks; }));
    f.rt.Tap(*screen.Find("Play"));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(screen.OnClick("Nowhere", [] {}));
}

TEST(UiLayout, ReportsEachProblemWithItsPathAndBuildsTheRest) {
    struct Case {
        const char* json;
        const char* problem;
    };
    // Expected texts begin with the path of the node at fault, as in "A/B" for B inside A. A fault
    // with no named node to blame is reported under "screen".
    const Case cases[] = {
        {R"({"nodes": [{"name": "A", "kind": "slider"}]})", "A: unknown kind \"slider\""},
        {R"({"nodes": [{"name": "A", "children": [{"name": "B", "at": [1]}]}]})", "A/B: \"at\" must be [x, y]"},
        {R"({"nodes": [{"kind": "image"}]})", "screen: a node without a \"name\""},
        {R"({"nodes": [{"name": "A", "color": "red"}]})", "A: \"color\" must be a colour"},
        {R"({"nodes": [{"name": "A", "kind": "text", "font": "big"}]})", "A: \"font\" must be a number"},
        {R"({"nodes": [{"name": "A", "kind": "text", "align": "middle"}]})", "A: \"align\" must be"},
        {R"({"nodes": {"name": "A"}})", "\"children\" (or \"nodes\") must be a list"},
        {R"({"screen": []})", "screen: no \"nodes\""},
        {R"(not json)", "screen: not a JSON object"},
    };
    for (const Case& c : cases) {
        Fixture f;
        const auto built = BuildScreenFromJson(*f.canvas, c.json);
        ASSERT_FALSE(built.problems().empty()) << c.json;
        const std::string first = built.problems().front().Describe();
        // A substring search, so the table can hold just the start of a longer message, as the
        // "align" case does.
        EXPECT_NE(first.find(c.problem), std::string::npos) << first;
    }
    // What can be read is built: the bad node is there, with its good values.
    Fixture f;
    // The bad node comes first in the list, so finding B shows that building went on past it.
    BuildScreenFromJson(*f.canvas, R"({"nodes": [{"name": "A", "kind": "slider", "at": [5, 6]}, {"name": "B"}]})");
    ASSERT_NE(f.canvas->Find("A"), nullptr);
    EXPECT_EQ(f.canvas->Find("A")->transform.position, (Vec3{5, 6, 0}));
    EXPECT_NE(f.canvas->Find("B"), nullptr);
}

TEST(UiLayout, EveryShippedScreenBuildsWithoutProblems) {
    std::vector<std::string> names;
    // The stem is collected, not the path, because BuildScreen takes a screen's bare name:
    // "x.json" gives "x".
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(AssetRoot()) / "data/ui"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // With no files found the loop below would check nothing and still pass; this minimum prevents
    // that.
    EXPECT_GE(names.size(), 5u);
    for (const std::string& name : names) {
        Fixture f;
        // Has to exist before BuildScreen runs, since the log is where this test looks for a
        // screen's problems.
        LogCapture log;
        BuildScreen(*f.canvas, name);
        EXPECT_FALSE(f.canvas->children().empty()) << name;
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(log.lines().empty()) << name << ": " << log.lines().front();
    }
}

TEST(UiKit, CountDownReadsMinutesAndSecondsInPersianAndNeverBelowZero) {
    // Below an hour the minutes are not padded: 1799 is 29 * 60 + 59. From 3600 on, hours come
    // first and minutes take two digits: 3725 is 1 hour, 2 minutes and 5 seconds. A negative value
    // reads as zero.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "۰:۰۰"}, {59, "۰:۵۹"}, {60, "۱:۰۰"}, {1799, "۲۹:۵۹"}, {3600, "۱:۰۰:۰۰"}, {3725, "۱:۰۲:۰۵"}, {-5, "۰:۰۰"},
    };
    for (auto [seconds, text] : cases) EXPECT_EQ(FormatCountDown(seconds), text) << seconds;
}

TEST(UiKit, CountDownLabelFollowsItsCallbackAndShowsItsDoneText) {
    Fixture f;
    GameObject& o = f.Off("Timer");
    auto& label = o.AddComponent<Text>();
    auto& countdown = o.AddComponent<CountDownLabel>();
    countdown.label = label;
    int64_t left = 125;
    // Captures left by reference, so the test moves time on by assigning to it. 125 seconds is 2 *
    // 60 + 5, hence the ۲:۰۵ below.
    countdown.secondsLeft = [&] { return left; };
    countdown.doneText = "پر";
    o.SetActive(true);
    f.rt.Step();
    EXPECT_EQ(label.text, "۲:۰۵");
    // The size of the history serves as a count of writes to the label; it must stay the same
    // while left does.
    const size_t sets = label.history.size();
    f.rt.Frames(3);
    EXPECT_EQ(label.history.size(), sets);  // the same second is not written again
    left = 0;
    f.rt.Step();
    EXPECT_EQ(label.text, "پر");
}

TEST(UiKit, BadgeShowsTheCountOrItsZeroText) {
    Fixture f;
    CountBadge& badge = AddBadge(*f.canvas, "Badge", {});
    f.rt.ActivateTree(*f.canvas);
    badge.SetCount(3);
    EXPECT_EQ(badge.label->text, "۳");
    // With the default settings a zero count shows "+" and the badge stays visible.
    badge.SetCount(0);
    EXPECT_EQ(badge.label->text, "+");
    EXPECT_TRUE(badge.gameObject().activeSelf());
    badge.hideAtZero = true;
    // The count is set again, although it is already 0, so that the new hideAtZero value is
    // applied.
    badge.SetCount(0);
    EXPECT_FALSE(badge.gameObject().activeSelf());
    // SetCount has to work on a badge that is switched off, because a non-zero count is what
    // brings it back.
    badge.SetCount(12);
    EXPECT_TRUE(badge.gameObject().activeSelf());
    EXPECT_EQ(badge.label->text, "۱۲");
}

TEST(UiKit, Utf8HelpersCountCharactersNotBytes) {
    // These Persian letters take two bytes each in UTF-8, so the word is 8 bytes but 4 characters.
    // Cutting by bytes could split a letter and leave invalid text.
    EXPECT_EQ(Utf8Length("سلام"), 4u);
    EXPECT_EQ(Utf8Length("ab"), 2u);
    EXPECT_EQ(Utf8DropLast("سلام"), "سلا");
    EXPECT_EQ(Utf8DropLast(""), "");
    EXPECT_EQ(Utf8Prefix("سلام دنیا", 4), "سلام");
    EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
}

TEST(TextInput, TakesPersianTypingUpToItsLengthAndErasesWholeCharacters) {
    Fixture f;
    GameObject& box = f.Off("Name");
    box.AddComponent<Image>();
    auto& label = box.AddComponent<Text>();
    auto& input = box.AddComponent<TextInput>();
    input.maxLength = 6;
    input.placeholder = "نام";
    std::string submitted;
    input.onSubmit = [&](const std::string& t) { submitted = t; };
    box.SetActive(true);
    f.rt.Step();
    EXPECT_EQ(label.text, "نام");  // the placeholder until typed in

    // Typing goes nowhere until the box is pressed.
    f.rt.input().textTyped = "x";
    f.rt.Step();
    EXPECT_EQ(input.text(), "");
    // Drops the "x" typed while the box had no focus; left in place, it could be taken once the
    // press below gives the box focus.
    f.rt.input().BeginFrame();

    f.rt.Press(box);
    // Focus comes from the press on the box together with this flag. The flag without a press on
    // the box ends the typing, as APressElsewhereEndsTheTyping shows.
    f.rt.input().pointerDownThisFrame = true;
    f.rt.Step();
    EXPECT_TRUE(input.focused());
    EXPECT_TRUE(f.rt.input().textInputWanted);

    f.rt.input().BeginFrame();
    f.rt.input().textTyped = "سارا";
    f.rt.Step();
    EXPECT_EQ(input.text(), "سارا");
    EXPECT_EQ(label.text, "سارا|");  // the caret after the last letter
    f.rt.input().BeginFrame();
    // The box holds 4 of its 6 characters, so the space and the first letter fit and the rest is
    // dropped. The line break does not enter the text.
    f.rt.input().textTyped = " جان\n";  // one letter too many, and a line break
    f.rt.Step();
    EXPECT_EQ(input.text(), "سارا ج");
    EXPECT_EQ(Utf8Length(input.text()), 6u);

    f.rt.input().BeginFrame();
    // Two erases in one frame take away the last letter and the space, bringing 6 characters back
    // to 4.
    f.rt.input().erasesThisFrame = 2;
    f.rt.Step();
    EXPECT_EQ(input.text(), "سارا");

    f.rt.input().BeginFrame();
    // Submitting hands the text to onSubmit, ends the focus, withdraws the request for text input
    // and removes the caret from the label.
    f.rt.input().submitThisFrame = true;
    f.rt.Step();
    EXPECT_EQ(submitted, "سارا");
    EXPECT_FALSE(input.focused());
    EXPECT_FALSE(f.rt.input().textInputWanted);
    EXPECT_EQ(label.text, "سارا");
}

TEST(TextInput, APressElsewhereEndsTheTyping) {
    Fixture f;
    GameObject& box = f.Off("Name");
    box.AddComponent<Text>();
    auto& input = box.AddComponent<TextInput>();
    box.SetActive(true);
    input.Focus(true);
    f.rt.Step();
    EXPECT_TRUE(input.focused());
    f.rt.input().pointerDownThisFrame = true;  // pressed somewhere that is not the box
    f.rt.Step();
    EXPECT_FALSE(input.focused());
    EXPECT_FALSE(f.rt.input().textInputWanted);
}

TEST(UiWindow, OpeningPlaysItsOpenClip) {
    Fixture f;
    UiWindow& window = AddWindow(*f.canvas, "Window", "ui/exit_window", {900, 1000});
    f.rt.ActivateTree(*f.canvas);
    // A window stays closed even after ActivateTree on its canvas; it has to be opened by
    // switching on its own object.
    EXPECT_FALSE(window.gameObject().activeSelf());
    window.gameObject().SetActive(true);
    auto* animator = window.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // No Step has run since the window was switched on, so the clip must be started by the
    // activation itself.
    EXPECT_EQ(animator->currentState(), UiWindow::kOpenClip);
    window.gameObject().SetActive(false);
    window.gameObject().SetActive(true);
    EXPECT_EQ(animator->played.size(), 2u);  // every opening plays it again
}
