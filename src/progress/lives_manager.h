#pragma once
// Lives: up to five, one taken whenever a level is left without being won, one
// given back every 30 minutes of real time, also while the game is closed. The
// main page shows the count, a full or empty heart and the count-down to the next
// life; the refill window sells a full set for 900 coins.
//
// The start of the running regeneration period is stored under
// "FirstNeedTimeForLive" as the decimal text of a 64-bit tick value (100 ns since
// 0001-01-01 local time, with the kind bits), and is empty while lives are full.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

// The clock's local seconds as the stored tick text, and back. A text that is not
// such a number (or is out of the calendar's range) gives nullopt.
std::string LocalMomentToTicksText(int64_t localSeconds);
std::optional<int64_t> TicksTextToLocalMoment(const std::string& text);

class LivesManager : public tav::Component {
public:
    static constexpr int kRefillPrice = 900;

    int defaultLives = 5;
    int refillTime = 1800;  // seconds per life
    tav::Ref<tav::Text> liveOnUI, liveOnRefillWindow;
    // The heart with the count-down: an Image (full or empty heart) and a Button
    // that is enabled only while lives regenerate.
    tav::Ref<tav::GameObject> timerAndAddLives;
    // The heart picture; the Image of timerAndAddLives when not set.
    tav::Ref<tav::Image> heart;
    tav::Ref<tav::GameObject> livesIsComplete;
    tav::Ref<tav::GameObject> RefillWindow;
    tav::Ref<tav::Text> timerOnUI, timerOnRefillWindow;
    tav::Ref<tav::Text> coinsOnUI;
    tav::Ref<tav::GameObject> notEnoughCoin;
    // The house view's pan and zoom; enabled again when the refill window goes.
    tav::Ref<tav::Component> EnvironmentCamera;
    int currentLives = 0;
    bool updateTimer = false;
    float timer = 0;  // seconds elapsed in the current period
    tav::Sprite heartIsFull, heartIsNotFull;

    // How windows open and close; switched on and off when the scene sets none.
    std::function<void(tav::GameObject&)> openWindow, closeWindow;

    void OnEnable() override;
    void OnApplicationPause(bool paused) override;
    void FixedUpdate() override;

    void CheckUpdateTimer();
    void DecreaseLives();
    void IncreaseLives();
    void ConvertCoinsToLives();
    // Opens the refill window (the heart's button, or no life left to play).
    void OpenRefillWindow();

    // Whole seconds since the moment stored under `timeName`; 0 when it is absent,
    // empty or not a moment. A moment in the future gives a negative count.
    int ElapsedTimeSinceSpecificTime(const std::string& timeName);
    void SaveTime();
    std::string TimerToString();
    void SetTimerFull(bool isFull);

    // The count-down text: minutes ":" seconds, in Persian digits.
    static std::string CountDownText(int remainingSeconds);

private:
    void ShowLives();
    tav::Image* HeartImage() const;
    void ShowTimer();
    void CloseRefillWindow();
    // The stored period start, or nullopt; a text that is not a moment is logged
    // once and read as absent.
    std::optional<int64_t> StoredStart(const std::string& timeName);

    std::string reportedBadStart_;
};
