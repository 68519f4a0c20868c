// Lives on the main page: regeneration over real time (also while the game is
// closed), the count-down, taking a life, and the refill for coins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/lives_manager.h"
#include "progress/player_keys.h"

using namespace tav;

namespace {

// The local clock stands at this second when each LivesTest begins. Expectations are written as
// offsets from it, so its time of day plays no part.
constexpr int64_t kNoon = 1'798'000'000;  // a moment in 2026, local clock seconds
// Store key of the moment the running period began, kept as tick text. Full lives leave an empty
// string here, which means that no period is running.
const std::string kStartKey = "FirstNeedTimeForLive";

// The lives corner of the main page: count, heart with its count-down, the full
// mark, and the refill window with its own count and count-down.
struct LivesPage {
    // These pointers borrow objects held by the HeadlessRuntime given to Build. A page is usable
    // only while that runtime lives, so tests declare the runtime first.
    GameObject* root;
    LivesManager* lives;
    Text *count, *timer, *windowCount, *windowTimer, *coins;
    GameObject *heart, *full, *window, *notEnough;

    // Builds the corner inactive and wires LivesManager completely before it can wake. One test
    // still changes refillTime between Build and Show, so nothing in here may activate the root.
    static LivesPage Build(HeadlessRuntime& rt) {
        LivesPage p{};
        GameObject& root = rt.CreateObject("Lives");
        root.SetActive(false);
        p.root = &root;
        p.count = &root.CreateChild("Count").AddComponent<Text>();
        p.heart = &root.CreateChild("Heart");
        p.heart->AddComponent<Image>();
        p.heart->AddComponent<Button>();
        // Full lives switch off this object itself, which is why tests ask for the timer's own
        // activeSelf and not the heart's.
        p.timer = &p.heart->CreateChild("Timer").AddComponent<Text>();
        p.full = &root.CreateChild("Full");
        p.window = &root.CreateChild("Refill");
        p.windowCount = &p.window->CreateChild("Count").AddComponent<Text>();
        p.windowTimer = &p.window->CreateChild("Timer").AddComponent<Text>();
        p.notEnough = &p.window->CreateChild("Not Enough Coin");
        // This mark and the window start hidden, so a test that finds one of them active knows the
        // manager opened it.
        p.notEnough->SetActive(false);
        p.window->SetActive(false);
        p.coins = &root.CreateChild("Coins").AddComponent<Text>();
        auto& m = root.AddComponent<LivesManager>();
        m.liveOnUI = p.count;
        m.liveOnRefillWindow = p.windowCount;
        m.timerAndAddLives = p.heart;
        m.livesIsComplete = p.full;
        m.RefillWindow = p.window;
        m.timerOnUI = p.timer;
        m.timerOnRefillWindow = p.windowTimer;
        m.coinsOnUI = p.coins;
        m.notEnoughCoin = p.notEnough;
        m.heartIsFull = Sprite{"ui/heart_full"};
        m.heartIsNotFull = Sprite{"ui/heart_empty"};
        p.lives = &m;
        return p;
    }
    // Activation makes the manager read the store and turn elapsed time into lives. The clock and
    // the stored keys must be set before this call.
    void Show() { root->SetActive(true); }
    const std::string& heartSprite() const { return heart->GetComponent<Image>()->sprite.name; }
    bool heartButtonOn() const { return heart->GetComponent<Button>()->enabled(); }
};

std::string Ticks(int64_t moment) { return LocalMomentToTicksText(moment); }

// Gives nullopt for an empty or unreadable text, and an empty optional equals no number. A missing
// start therefore fails a comparison with a moment, where a fallback of 0 could pass for a real
// one.
std::optional<int64_t> StoredStart(HeadlessRuntime& rt) { return TicksTextToLocalMoment(rt.store().GetString(kStartKey)); }

// Gives one test case a directory of its own and deletes it, database included, at the end of the
// scope. The process id separates test processes running at once; the counter separates cases
// within one process.
class LivesDir {
public:
    LivesDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("tavorin-lives-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    ~LivesDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
    static inline int counter_ = 0;
};

// The clock override is global state. It is pinned before each test and given back afterwards, so
// that later tests don't inherit the fixed moment.
class LivesTest : public testing::Test {
protected:
    void SetUp() override { SetLocalNow(kNoon); }
    void TearDown() override { UseRealClock(); }
};

}  // namespace

// The moments include the epoch, a negative one a day before it, and the start of 2100, which no
// longer fits signed 32-bit seconds. The text may hold digits and a minus sign only.
TEST(LivesTicks, MomentsReadBackToTheSameSecond) {
    for (const int64_t moment : {int64_t{0}, int64_t{-86'400}, kNoon, kNoon + 59, int64_t{4'102'444'800}}) {
        const std::string text = Ticks(moment);
        EXPECT_EQ(TicksTextToLocalMoment(text), moment) << text;
        EXPECT_EQ(text.find_first_not_of("-0123456789"), std::string::npos) << text;
    }
}

// Parsing must use up the whole text: a trailing letter, a leading blank or a fraction refuses it.
// The 20-digit number overflows 64 bits, while the last one (2^62 - 1) fits and is still refused,
// so the accepted range is narrower than int64_t.
TEST(LivesTicks, TextsThatAreNotMomentsReadAsNothing) {
    for (const char* text : {"", "abc", "12x", " 5", "1.5", "99999999999999999999", "4611686018427387903"})
        EXPECT_FALSE(TicksTextToLocalMoment(text).has_value()) << text;
}

// Seconds split into minutes and a rest without padding: 247 = 4 * 60 + 7 gives 4:7. A negative
// rest is held at zero, so an overdue period never shows a minus sign.
TEST(LivesCountDown, MinutesAndSecondsWithoutLeadingZero) {
    EXPECT_EQ(LivesManager::CountDownText(1800), ToPersianDigits("30:0"));
    EXPECT_EQ(LivesManager::CountDownText(247), ToPersianDigits("4:7"));
    EXPECT_EQ(LivesManager::CountDownText(-5), ToPersianDigits("0:0"));
}

// Lives left in the store with a period that started some minutes ago; the
// store is closed and opened again, as when the game was shut meanwhile.
TEST_F(LivesTest, TimeWhileClosedTurnsIntoLivesOnReopening) {
    struct Case {
        int minutesAgo;
        int lives;
        bool full;
        int startMinutesAgo;  // the re-based start, when not full
        const char* countDown;
    };
    // With three lives stored, a limit of five and a period of 30 minutes: 65 minutes hold two
    // periods and fill up; 45 hold one and leave 15 minutes; 29 hold none and leave one minute;
    // 150 hold five, but the count stops at the limit.
    const Case cases[] = {
        {65, 5, true, 0, nullptr},
        {45, 4, false, 15, "15:0"},
        {29, 3, false, 29, "1:0"},
        {150, 5, true, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutesAgo);
        // Declared before the stores and the runtime, so it is destroyed after them and the
        // database is closed before its directory is deleted.
        LivesDir dir;
        const std::string path = dir.file("player.db");
        {
            // The scope ends this first session after the save, so the second open sees only what
            // reached the file.
            auto store = OpenSqliteStore(path);
            ASSERT_TRUE(store) << store.Describe();
            (*store)->SetInt("currentLives", 3);
            (*store)->SetString(kStartKey, Ticks(kNoon - c.minutesAgo * 60));
            (*store)->Save();
        }
        auto store = OpenSqliteStore(path);
        ASSERT_TRUE(store) << store.Describe();
        HeadlessRuntime rt(std::move(*store));
        LivesPage page = LivesPage::Build(rt);
        page.Show();
        EXPECT_EQ(rt.store().GetInt("currentLives"), c.lives);
        EXPECT_EQ(page.count->text, PersianNumber(c.lives));
        EXPECT_EQ(page.full->activeSelf(), c.full);
        EXPECT_EQ(page.heartButtonOn(), !c.full);
        if (c.full) {
            EXPECT_EQ(rt.store().GetString(kStartKey), "");
            EXPECT_EQ(page.heartSprite(), "ui/heart_full");
            EXPECT_FALSE(page.timer->gameObject().activeSelf());
            EXPECT_FALSE(page.lives->updateTimer);
        } else {
            // The new start keeps the unused part of a period: 45 minutes pay for one life with 30
            // and leave a start 15 minutes back. Moving it to the present would lose those 15
            // minutes.
            EXPECT_EQ(StoredStart(rt), kNoon - c.startMinutesAgo * 60);
            EXPECT_EQ(page.heartSprite(), "ui/heart_empty");
            EXPECT_EQ(page.timer->text, ToPersianDigits(c.countDown));
            EXPECT_TRUE(page.lives->updateTimer);
        }
        // What was written reaches the file.
        rt.store().Save();
    }
}

TEST_F(LivesTest, TakingALifeWhileFullStartsAPeriodNow) {
    HeadlessRuntime rt;
    LivesPage page = LivesPage::Build(rt);
    page.Show();
    EXPECT_EQ(rt.store().GetInt("currentLives"), 5);  // created with the default on first use
    EXPECT_TRUE(page.full->activeSelf());
    EXPECT_EQ(rt.store().GetString(kStartKey), "");

    page.lives->DecreaseLives();
    EXPECT_EQ(rt.store().GetInt("currentLives"), 4);
    EXPECT_EQ(StoredStart(rt), kNoon);
    EXPECT_EQ(page.timer->text, ToPersianDigits("30:0"));
    EXPECT_TRUE(page.timer->gameObject().activeSelf());
    EXPECT_FALSE(page.full->activeSelf());
    EXPECT_EQ(page.count->text, PersianNumber(4));

    // A second life taken later keeps the running period.
    AdvanceLocalNow(600);
    // No frame runs after the clock moves, so this call itself must refresh the text: 1800 - 600 =
    // 1200 seconds, shown as 20:0. A restarted period would show 30:0.
    page.lives->DecreaseLives();
    EXPECT_EQ(rt.store().GetInt("currentLives"), 3);
    EXPECT_EQ(StoredStart(rt), kNoon);
    EXPECT_EQ(page.timer->text, ToPersianDigits("20:0"));
}

// The stored period starts at the present moment, so no life can be regenerated and hide a wrong
// decrease.
TEST_F(LivesTest, NoLifeBelowZero) {
    HeadlessRuntime rt;
    rt.store().SetInt("currentLives", 0);
    rt.store().SetString(kStartKey, Ticks(kNoon));
    LivesPage page = LivesPage::Build(rt);
    page.Show();
    page.lives->DecreaseLives();
    EXPECT_EQ(rt.store().GetInt("currentLives"), 0);
}

TEST_F(LivesTest, TheCountDownGivesALifeEveryPeriodAndStopsWhenFull) {
    HeadlessRuntime rt;
    rt.store().SetInt("currentLives", 3);
    rt.store().SetString(kStartKey, Ticks(kNoon));
    LivesPage page = LivesPage::Build(rt);
    // Set before Show, because activation already computes the first count-down from it.
    page.lives->refillTime = 60;
    page.Show();
    EXPECT_EQ(page.timer->text, ToPersianDigits("1:0"));

    // The clock moves with the game, as it does while playing.
    const auto runSeconds = [&](int seconds) {
        // Clock and frames advance together in steps of one second, so the count-down and the
        // stored start stay in agreement.
        for (int i = 0; i < seconds; ++i) {
            AdvanceLocalNow(1);
            rt.RunFor(1.0);
        }
    };
    runSeconds(15);
    EXPECT_EQ(page.timer->text, ToPersianDigits("0:45"));
    EXPECT_EQ(page.windowTimer->text, ToPersianDigits("0:45"));
    // 15 + 46 = 61 seconds, one past the first period, so the check doesn't hang on the frame that
    // hits the boundary. The next 60 seconds complete the second period in the same way.
    runSeconds(46);
    EXPECT_EQ(rt.store().GetInt("currentLives"), 4);
    EXPECT_EQ(page.count->text, PersianNumber(4));
    EXPECT_TRUE(page.lives->updateTimer);
    runSeconds(60);
    EXPECT_EQ(rt.store().GetInt("currentLives"), 5);
    EXPECT_FALSE(page.lives->updateTimer);
    EXPECT_TRUE(page.full->activeSelf());
    EXPECT_EQ(rt.store().GetString(kStartKey), "");
    EXPECT_FALSE(page.timer->gameObject().activeSelf());
}

TEST_F(LivesTest, LivesFillingUpCloseTheOpenRefillWindow) {
    HeadlessRuntime rt;
    rt.store().SetInt("currentLives", 4);
    rt.store().SetString(kStartKey, Ticks(kNoon));
    LivesPage page = LivesPage::Build(rt);
    page.Show();
    page.lives->OpenRefillWindow();
    EXPECT_TRUE(page.window->activeSelf());
    // Exactly one full period passes without a frame, so only the resume call below can grant the
    // fifth life and close the window.
    AdvanceLocalNow(1800);
    page.lives->OnApplicationPause(false);  // back from the background
    EXPECT_EQ(rt.store().GetInt("currentLives"), 5);
    EXPECT_FALSE(page.window->activeSelf());
}

TEST_F(LivesTest, RefillForCoins) {
    struct Case {
        int coins;
        bool bought;
        int coinsAfter;
    };
    // A refill costs 900: the exact price leaves 0, 2500 leaves 1600, and 899 is one coin short
    // and must change nothing.
    for (const Case c : {Case{900, true, 0}, Case{2500, true, 1600}, Case{899, false, 899}}) {
        SCOPED_TRACE(c.coins);
        HeadlessRuntime rt;
        rt.store().SetInt("currentLives", 1);
        rt.store().SetInt("Coins", c.coins);
        // A period already 100 seconds old shows both outcomes: a purchase clears it, a refusal
        // leaves it exactly as it was.
        rt.store().SetString(kStartKey, Ticks(kNoon - 100));
        LivesPage page = LivesPage::Build(rt);
        page.Show();
        page.lives->OpenRefillWindow();
        page.lives->ConvertCoinsToLives();
        EXPECT_EQ(rt.store().GetInt("Coins"), c.coinsAfter);
        EXPECT_EQ(page.notEnough->activeSelf(), !c.bought);
        if (c.bought) {
            EXPECT_EQ(rt.store().GetInt("currentLives"), 5);
            EXPECT_EQ(page.coins->text, PersianNumber(c.coinsAfter));
            EXPECT_EQ(page.count->text, PersianNumber(5));
            EXPECT_EQ(page.windowCount->text, PersianNumber(5));
            EXPECT_EQ(rt.store().GetString(kStartKey), "");
            EXPECT_FALSE(page.window->activeSelf());
            EXPECT_TRUE(page.full->activeSelf());
            EXPECT_EQ(page.heartSprite(), "ui/heart_full");
            EXPECT_FALSE(page.lives->updateTimer);
        } else {
            EXPECT_EQ(rt.store().GetInt("currentLives"), 1);
            EXPECT_EQ(StoredStart(rt), kNoon - 100);
            EXPECT_TRUE(page.window->activeSelf());
        }
    }
}

// After the first purchase 1100 coins remain, enough for another 900. A second charge would
// therefore show up as 200 instead of being hidden by a lack of coins.
TEST_F(LivesTest, ASecondRefillPressPaysNothing) {
    HeadlessRuntime rt;
    rt.store().SetInt("currentLives", 2);
    rt.store().SetInt("Coins", 2000);
    LivesPage page = LivesPage::Build(rt);
    page.Show();
    page.lives->OpenRefillWindow();
    page.lives->ConvertCoinsToLives();
    page.lives->ConvertCoinsToLives();  // pressed again while the window goes
    EXPECT_EQ(rt.store().GetInt("Coins"), 1100);
    EXPECT_EQ(rt.store().GetInt("currentLives"), 5);
}

// The clock set back by a day puts the stored start in the future: no life is
// gained or lost, and a new period starts now instead of a count-down from more
// than a full period.
TEST_F(LivesTest, ClockSetBackByADay) {
    HeadlessRuntime rt;
    rt.store().SetInt("currentLives", 3);
    rt.store().SetString(kStartKey, Ticks(kNoon - 600));
    // The stored start now lies 86,400 - 600 = 85,800 seconds ahead of the clock.
    SetLocalNow(kNoon - 86'400);
    // Capturing starts before the page is shown, because the message is written during activation.
    LogCapture log;
    LivesPage page = LivesPage::Build(rt);
    page.Show();
    EXPECT_EQ(rt.store().GetInt("currentLives"), 3);
    EXPECT_EQ(StoredStart(rt), kNoon - 86'400);
    EXPECT_EQ(page.timer->text, ToPersianDigits("30:0"));
    EXPECT_TRUE(log.Contains("in the future"));
    rt.RunFor(4.5);  // 4.5 s into the new period
    // 29:56 is 1796 seconds: of the 4.5 that passed, only the four whole ones have been taken off.
    EXPECT_EQ(page.timer->text, ToPersianDigits("29:56"));
    EXPECT_EQ(rt.store().GetInt("currentLives"), 3);
}

TEST_F(LivesTest, AStoredStartThatIsNotANumberReadsAsAbsentAndIsLoggedOnce) {
    HeadlessRuntime rt;
    rt.store().SetInt("currentLives", 2);
    rt.store().SetString(kStartKey, "yesterday");
    LogCapture log;
    LivesPage page = LivesPage::Build(rt);
    page.Show();
    EXPECT_EQ(log.Count("is not a moment"), 1u);
    EXPECT_EQ(rt.store().GetInt("currentLives"), 2);
    EXPECT_EQ(StoredStart(rt), kNoon);  // a new period from now
    EXPECT_EQ(page.timer->text, ToPersianDigits("30:0"));
    EXPECT_EQ(page.lives->ElapsedTimeSinceSpecificTime("NoSuchKey"), 0);
    rt.RunFor(1.0);
    // Activating again makes the manager read the start anew. By then a valid moment has replaced
    // the bad text, and the log must still hold a single message.
    page.root->SetActive(false);
    page.root->SetActive(true);
    EXPECT_EQ(log.Count("is not a moment"), 1u);
}
