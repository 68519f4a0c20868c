// The count-down whose end moment lives in the player store: its text form, what
// it shows, and how it starts, runs and ends.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/count_down_timer.h"

using namespace tav;

namespace {

constexpr int64_t kChristmas2026 = 1798160523;  // 2026-12-25 01:02:03

// A timer on an object with a button and its "Timer Background", built inactive.
struct TimerObject {
    // The pointers do not own anything; the objects belong to the runtime and are valid only while
    // it lives.
    GameObject* object;
    CountDownTimer* timer;
    Button* button;
    Text* label;
    GameObject* background;
};

// The object stays inactive while it is put together, so the timer's fields are all set before
// SetActive(true) enables it and it reads them. The name becomes the start of the store key:
// "FreeCoins" gives "FreeCoinsEndTime".
TimerObject MakeTimer(HeadlessRuntime& rt, bool createTimer, bool clearStored) {
    GameObject& o = rt.CreateObject("Free Coins");
    o.SetActive(false);
    auto& button = o.AddComponent<Button>();
    GameObject& background = o.CreateChild("Timer Background");
    background.SetActive(false);
    auto& label = background.CreateChild("Time").AddComponent<Text>();
    auto& timer = o.AddComponent<CountDownTimer>();
    timer.name = "FreeCoins";
    timer.duration = 3600;
    timer.createTimer = createTimer;
    timer.clearStoredEndTime = clearStored;
    timer.timerText = label;
    return {&o, &timer, &button, &label, &background};
}

// Each test starts at 01:02:03, so a new one-hour count-down ends at 02:02:03. The clock is shared
// by the process and is handed back in TearDown.
class CountDownTimerTest : public testing::Test {
protected:
    void SetUp() override { SetLocalNow(kChristmas2026); }
    void TearDown() override { UseRealClock(); }
};

}  // namespace

// The range goes beyond 32-bit seconds (2100) and below zero. As -1 is a valid moment, the parser
// reports failure with an empty optional and not with a number.
TEST(EndTimeText, ReadsBackToTheSameSecond) {
    const struct {
        int64_t moment;
        const char* text;
    } cases[] = {
        {0, "1970-01-01 00:00:00"},
        {kChristmas2026, "2026-12-25 01:02:03"},
        {951868799, "2000-02-29 23:59:59"},  // a leap day's last second
        {-1, "1969-12-31 23:59:59"},
        {4102444800, "2100-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatEndTime(c.moment), c.text);
        EXPECT_EQ(ParseEndTime(c.text), c.moment) << c.text;
    }
}

TEST(EndTimeText, IgnoresTheMachinesLocaleAndTimeZone) {
    const std::string before = FormatEndTime(kChristmas2026);
    const char* oldTz = std::getenv("TZ");
    // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
    // variable.
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "Asia/Tehran", 1);
    // The C library picks up a changed TZ through tzset, so it follows each change. The two zones
    // lie on opposite sides of UTC, so a hidden conversion would show up as a shift in one
    // direction or the other.
    tzset();
    std::setlocale(LC_ALL, "");  // whatever the machine has
    EXPECT_EQ(FormatEndTime(kChristmas2026), before);
    EXPECT_EQ(ParseEndTime(before), kChristmas2026);
    setenv("TZ", "America/Los_Angeles", 1);
    tzset();
    EXPECT_EQ(ParseEndTime(before), kChristmas2026);
    std::setlocale(LC_ALL, "C");
    // A variable that was not set is removed again and not left behind as an empty one.
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(EndTimeText, RefusesWhatIsNotAMoment) {
    // There is one accepted form, with nothing before or after it. A T between date and time, hour
    // 24, minute 60 or a single trailing space is enough to be refused.
    for (const char* text : {"", "12/25/2026 1:02:03 AM", "2026-02-30 00:00:00", "2026-12-25T01:02:03",
                             "2026-12-25 24:00:00", "2026-12-25 01:60:00", "2026-12-25 01:02:03 ", "x026-12-25 01:02:03",
                             "1798160523"})
        EXPECT_FALSE(ParseEndTime(text).has_value()) << text;
}

TEST(CountDownDisplay, ShowsHoursMinutesSecondsWithoutLeadingZeros) {
    const struct {
        double remaining;
        const char* shown;
    } cases[] = {
        {3599.5, "1:0:0"},  // an hour minus half a second
        {0.2, "0:0:1"},     // the last second still shows one
        {7508.0, "2:5:9"},
        {59.0, "0:1:0"},
    };
    for (const auto& c : cases) EXPECT_EQ(CountDownText(c.remaining), c.shown) << c.remaining;
}

TEST_F(CountDownTimerTest, DisplayTimeWritesPersianDigitsOnBothLabelsWhileTheOtherIsShown) {
    HeadlessRuntime rt;
    auto t = MakeTimer(rt, false, false);
    auto& other = rt.CreateObject("Other").AddComponent<Text>();
    t.timer->otherTimerText = other;
    t.object->SetActive(true);
    t.timer->DisplayTime(3599.5);
    EXPECT_EQ(t.label->text, ToPersianDigits("1:0:0"));
    EXPECT_EQ(other.text, ToPersianDigits("1:0:0"));
    other.gameObject().SetActive(false);
    // A remaining time of 10.0 shows as 11 by the same rounding. The second label is written only
    // while its object is active, so it keeps its earlier text here.
    t.timer->DisplayTime(10.0);
    EXPECT_EQ(t.label->text, ToPersianDigits("0:0:11"));
    EXPECT_EQ(other.text, ToPersianDigits("1:0:0"));  // hidden: left alone
}

TEST_F(CountDownTimerTest, CreatesStoresAndCountsDownToTheEnd) {
    HeadlessRuntime rt;
    auto t = MakeTimer(rt, /*createTimer=*/true, /*clearStored=*/false);
    t.object->SetActive(true);
    // The end is stored as soon as the object is enabled, before a frame has run: 01:02:03 plus
    // 3600 seconds.
    EXPECT_EQ(rt.store().GetString("FreeCoinsEndTime"), "2026-12-25 02:02:03");
    EXPECT_FALSE(t.button->interactable);
    EXPECT_TRUE(t.background->activeSelf());
    rt.Step();
    EXPECT_EQ(t.label->text, ToPersianDigits("1:0:0"));
    // This leaves the last of the 3600 seconds, in which the timer must still be running; the one
    // second added below brings it to its end.
    AdvanceLocalNow(3599);
    rt.Step();
    EXPECT_EQ(t.label->text, ToPersianDigits("0:0:1"));
    EXPECT_TRUE(t.timer->enabled());
    AdvanceLocalNow(1);
    rt.Step();
    // Ended: key gone, button back, background hidden, the timer off.
    EXPECT_FALSE(rt.store().HasKey("FreeCoinsEndTime"));
    EXPECT_TRUE(t.button->interactable);
    EXPECT_FALSE(t.background->activeSelf());
    EXPECT_FALSE(t.timer->enabled());
    // With the key gone, a createTimer left true would start another count-down the next time the
    // object is enabled.
    EXPECT_FALSE(t.timer->createTimer);
    // Only changes were written to the label, not one text per frame.
    EXPECT_EQ(t.label->history.size(), 2u);
}

// Clearing comes before creating, so a row with both ends up with a fresh key. An end equal to the
// present moment already counts as over. A finished count-down switches the timer off, whereas a
// missing key leaves it enabled though nothing is shown. Clearing also drops an end still hours
// ahead, as the 09:00 row shows.
TEST_F(CountDownTimerTest, OnEnableFollowsTheStoredEndTime) {
    const struct {
        const char* what;
        const char* stored;  // nullptr: no key
        bool createTimer, clearStored;
        bool keyAfter, buttonInteractable, backgroundShown, enabledAfter;
    } cases[] = {
        {"running", "2026-12-25 01:32:03", false, false, true, false, true, true},
        {"over while closed", "2026-12-25 01:02:03", false, false, false, true, false, false},
        {"absent, not created", nullptr, false, false, false, true, false, true},
        {"absent, created", nullptr, true, false, true, false, true, true},
        {"cleared on enable, then created", "2026-12-24 00:00:00", true, true, true, false, true, true},
        {"cleared on enable", "2026-12-25 09:00:00", false, true, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessRuntime rt;
        // The key has to be in the store before SetActive, since enabling the object is what reads
        // it.
        if (c.stored) rt.store().SetString("FreeCoinsEndTime", c.stored);
        auto t = MakeTimer(rt, c.createTimer, c.clearStored);
        t.object->SetActive(true);
        EXPECT_EQ(rt.store().HasKey("FreeCoinsEndTime"), c.keyAfter);
        EXPECT_EQ(t.button->interactable, c.buttonInteractable);
        EXPECT_EQ(t.background->activeSelf(), c.backgroundShown);
        EXPECT_EQ(t.timer->enabled(), c.enabledAfter);
    }
}

TEST_F(CountDownTimerTest, AnUnreadableEndTimeCountsAsAbsentAndIsReportedOnce) {
    HeadlessRuntime rt;
    rt.store().SetString("FreeCoinsEndTime", "12/25/2026 1:02:03 AM");
    LogCapture log;
    auto t = MakeTimer(rt, false, false);
    t.object->SetActive(true);
    EXPECT_FALSE(t.background->activeSelf());
    EXPECT_TRUE(t.button->interactable);
    // Frames, a second enable and a direct ReadEndTime all meet the same bad text, yet the log may
    // hold it only once. The text is left in the store, so the reading code has to remember that
    // it has already reported it.
    rt.Frames(3);
    t.object->SetActive(false);
    t.object->SetActive(true);
    EXPECT_FALSE(ReadEndTime(rt.store(), "FreeCoins").has_value());
    EXPECT_EQ(log.Count("12/25/2026 1:02:03 AM"), 1u);
    // A fresh count-down replaces it.
    t.timer->SetTimer();
    // SetTimer overwrites the unreadable text with a new end, one hour from the present moment, in
    // the form the parser accepts.
    EXPECT_EQ(rt.store().GetString("FreeCoinsEndTime"), "2026-12-25 02:02:03");
}
