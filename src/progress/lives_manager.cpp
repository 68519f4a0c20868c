/*
 * Keeps the number of lives in the player store and gives one back for each full refill period.
 * CheckUpdateTimer works from the stored period start, so time away counts; while the object runs,
 * FixedUpdate adds fixed time steps to timer and credits lives when a period is full. Both finish
 * in SetTimerFull, which switches the heart, label and button and either clears the stored start
 * or moves it to the current period's beginning. The count and the start belong together: a full
 * set of lives goes with an empty start.
 */
#include "progress/lives_manager.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/player_keys.h"

using tav::Button;
using tav::Image;
using tav::LocalNow;
using tav::LogInfo;
using tav::LogWarning;
using tav::PlayerStore;

// ---- The stored moment ------------------------------------------------------------

namespace {
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksAt1970 = 621'355'968'000'000'000;      // 1970-01-01 00:00
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;       // 9999-12-31 23:59:59.9999999
constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;
// Two in the top two bits sets the sign bit, so the stored text is a negative number; the mask
// strips both bits on reading.
constexpr uint64_t kKindLocal = uint64_t{2} << 62;
}  // namespace

std::string LocalMomentToTicksText(int64_t localSeconds) {
    // The clamp comes before the multiplication, so the product cannot overflow, and the result
    // stays between 0 and kMaxTicks. For localSeconds 1 the ticks are 621355968010000000, before
    // the kind bits are added.
    const int64_t ticks = std::clamp<int64_t>(localSeconds, -kTicksAt1970 / kTicksPerSecond,
                                              (kMaxTicks - kTicksAt1970) / kTicksPerSecond) *
                              kTicksPerSecond +
                          kTicksAt1970;
    return std::to_string(static_cast<int64_t>(static_cast<uint64_t>(ticks) | kKindLocal));
}

std::optional<int64_t> TicksTextToLocalMoment(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    const auto ticks = static_cast<int64_t>(static_cast<uint64_t>(value) & kTicksMask);
    if (ticks > kMaxTicks) return std::nullopt;
    // Floor division, so that a moment before 1970 keeps its second.
    const int64_t shifted = ticks - kTicksAt1970;
    int64_t seconds = shifted / kTicksPerSecond;
    // Half a second before 1970, shifted is -5000000: the division gives 0 with a negative
    // remainder, and the decrement makes it second -1.
    if (shifted % kTicksPerSecond < 0) --seconds;
    return seconds;
}

// ---- Reading the period ------------------------------------------------------------

std::optional<int64_t> LivesManager::StoredStart(const std::string& timeName) {
    const PlayerStore& store = runtime().store();
    if (!store.HasKey(timeName)) return std::nullopt;
    const std::string text = store.GetString(timeName);
    // Empty text is what a full set of lives leaves behind, so it means no period is running and
    // is not logged.
    if (text.empty()) return std::nullopt;
    auto moment = TicksTextToLocalMoment(text);
    if (!moment && reportedBadStart_ != text) {
        reportedBadStart_ = text;
        LogWarning("Lives: the stored \"{}\" '{}' is not a moment; it is read as absent and a new period starts now.",
                   timeName, text);
    }
    return moment;
}

int LivesManager::ElapsedTimeSinceSpecificTime(const std::string& timeName) {
    const auto start = StoredStart(timeName);
    if (!start) return 0;
    // Subtracted in 64 bits and clamped before narrowing, so a very old start gives the largest
    // int, not a wrapped value.
    const int64_t elapsed = LocalNow() - *start;
    return static_cast<int>(std::clamp<int64_t>(elapsed, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

void LivesManager::SaveTime() {
    // A readable start is kept: losing a second life while a period runs must not throw away the
    // time already waited.
    if (StoredStart(std::string(keys::FirstNeedTimeForLive.name))) return;
    SetString(runtime().store(), keys::FirstNeedTimeForLive, LocalMomentToTicksText(LocalNow()));
}

// Sets timer as well as returning the new start text. With a refillTime of 1800 and 4000 seconds
// elapsed, timer becomes 400 and the start moves to 400 seconds ago; the two whole periods dropped
// here must already have been added to the lives by the caller.
std::string LivesManager::TimerToString() {
    int elapsed = ElapsedTimeSinceSpecificTime(std::string(keys::FirstNeedTimeForLive.name));
    // A start in the future (the clock was set back) would count down more than a
    // whole period, from a negative time: the period starts now instead.
    if (elapsed < 0) {
        LogWarning("Lives: the stored period start lies {} s in the future (the clock was set back); a new period "
                   "starts now.",
                   -elapsed);
        elapsed = 0;
    }
    const int period = std::max(1, refillTime);
    timer = static_cast<float>(elapsed % period);
    LogInfo("Timer to string converted.");
    return LocalMomentToTicksText(LocalNow() - static_cast<int64_t>(timer));
}

// ---- The states --------------------------------------------------------------------

void LivesManager::OnEnable() {
    CheckUpdateTimer();
    ShowLives();
}

void LivesManager::OnApplicationPause(bool paused) {
    if (!paused) {
        CheckUpdateTimer();
        ShowLives();
    }
}

void LivesManager::CheckUpdateTimer() {
    PlayerStore& store = runtime().store();
    if (!HasKey(store, keys::currentLives)) SetInt(store, keys::currentLives, defaultLives);
    currentLives = store.GetInt(std::string(keys::currentLives.name), defaultLives);
    if (currentLives >= defaultLives) {
        SetTimerFull(true);
        return;
    }
    // No period running yet (or none that can be read): it starts now.
    SaveTime();
    // A start in the future counts as no time here, so it cannot take lives away; TimerToString
    // then moves the start to now.
    const int elapsed = std::max(0, ElapsedTimeSinceSpecificTime(std::string(keys::FirstNeedTimeForLive.name)));
    const int gained = elapsed / std::max(1, refillTime);
    // With 2 lives and 4000 seconds at 1800 each, gained is 2 and n is 4. The 64-bit sum cannot
    // overflow even when elapsed is at its limit.
    const int64_t n = int64_t{currentLives} + gained;
    currentLives = n < defaultLives ? static_cast<int>(n) : defaultLives;
    SetInt(store, keys::currentLives, currentLives);
    SetTimerFull(n >= defaultLives);
}

void LivesManager::SetTimerFull(bool isFull) {
    if (livesIsComplete) livesIsComplete->SetActive(isFull);
    // Lives that fill up while the refill window is open close it: there is
    // nothing left to buy.
    if (isFull && RefillWindow && RefillWindow->activeSelf()) {
        CloseRefillWindow();
        if (EnvironmentCamera) EnvironmentCamera->SetEnabled(true);
    }
    Image* picture = HeartImage();
    Button* heartButton = timerAndAddLives ? timerAndAddLives->GetComponent<Button>() : nullptr;
    if (isFull) {
        if (picture && heartIsFull) picture->sprite = heartIsFull;
        if (timerOnUI) timerOnUI->gameObject().SetActive(false);
        // Without this, the next lost life would find the old start, and the time spent with full
        // lives would count as waiting.
        SetString(runtime().store(), keys::FirstNeedTimeForLive, "");
        if (heartButton) heartButton->SetEnabled(false);
        updateTimer = false;
        timer = 0;
    } else {
        if (picture && heartIsNotFull) picture->sprite = heartIsNotFull;
        if (timerOnUI) timerOnUI->gameObject().SetActive(true);
        // Re-based by whole periods, so that a gained life is never counted twice.
        SetString(runtime().store(), keys::FirstNeedTimeForLive, TimerToString());
        if (heartButton) heartButton->SetEnabled(true);
        updateTimer = true;
        ShowTimer();
    }
}

void LivesManager::FixedUpdate() {
    if (!updateTimer) return;
    timer += runtime().time().fixedDeltaTime;
    const int period = std::max(1, refillTime);
    if (timer >= static_cast<float>(period)) {
        // A timer of 1800.02 gives whole 1800, one life and a remainder of 0; a value that spans
        // several periods gives several lives.
        const int whole = static_cast<int>(timer);
        const int64_t n = int64_t{currentLives} + whole / period;
        if (n < defaultLives) {
            currentLives = static_cast<int>(n);
            timer = static_cast<float>(whole % period);
        } else {
            currentLives = defaultLives;
        }
        SetInt(runtime().store(), keys::currentLives, currentLives);
        // While lives are still missing, this sets timer again from the stored start, so the clock
        // replaces the sum of steps at each gained life.
        SetTimerFull(n >= defaultLives);
        ShowLives();
    }
    if (updateTimer) ShowTimer();
}

// ---- Operations --------------------------------------------------------------------

void LivesManager::DecreaseLives() {
    if (currentLives <= 0) return;
    --currentLives;
    SetInt(runtime().store(), keys::currentLives, currentLives);
    ShowLives();
    SaveTime();
    CheckUpdateTimer();
}

void LivesManager::IncreaseLives() {
    // Not capped at defaultLives: with 5 lives this stores 6, and regeneration stays off until the
    // count drops below 5.
    ++currentLives;
    SetInt(runtime().store(), keys::currentLives, currentLives);
    ShowLives();
    CheckUpdateTimer();
}

void LivesManager::ConvertCoinsToLives() {
    PlayerStore& store = runtime().store();
    // A second press while the window closes, or lives that filled up meanwhile:
    // nothing to buy, so nothing is paid.
    if (GetInt(store, keys::currentLives) >= defaultLives) {
        LogInfo("Lives are full; the refill is not bought.");
        CloseRefillWindow();
        return;
    }
    // Exactly 900 coins are enough, and the price is the same whether one life or all of them are
    // missing.
    if (GetInt(store, keys::Coins) < kRefillPrice) {
        if (notEnoughCoin) notEnoughCoin->SetActive(true);
        return;
    }
    const int coins = AddInt(store, keys::Coins, -kRefillPrice);
    if (coinsOnUI) coinsOnUI->SetText(PersianNumber(coins));
    currentLives = defaultLives;
    SetInt(store, keys::currentLives, currentLives);
    ShowLives();
    Image* picture = HeartImage();
    if (picture && heartIsFull) picture->sprite = heartIsFull;
    if (timerOnUI) timerOnUI->gameObject().SetActive(false);
    if (livesIsComplete) livesIsComplete->SetActive(true);
    if (timerAndAddLives)
        if (auto* heartButton = timerAndAddLives->GetComponent<Button>()) heartButton->SetEnabled(false);
    updateTimer = false;
    CloseRefillWindow();
    timer = 0;
    // The next lost life then waits a whole period, counted from that loss.
    SetString(store, keys::FirstNeedTimeForLive, "");
}

void LivesManager::OpenRefillWindow() {
    if (!RefillWindow) return;
    if (notEnoughCoin) notEnoughCoin->SetActive(false);
    ShowLives();
    if (updateTimer) ShowTimer();
    if (openWindow)
        openWindow(*RefillWindow);
    else
        RefillWindow->SetActive(true);
}

void LivesManager::CloseRefillWindow() {
    if (!RefillWindow || !RefillWindow->activeSelf()) return;
    if (closeWindow)
        closeWindow(*RefillWindow);
    else
        RefillWindow->SetActive(false);
}

// ---- Labels ------------------------------------------------------------------------

Image* LivesManager::HeartImage() const {
    if (heart) return heart.get();
    return timerAndAddLives ? timerAndAddLives->GetComponent<Image>() : nullptr;
}

// Seconds are not padded: 605 gives 10:5, and anything below zero gives 0:0.
std::string LivesManager::CountDownText(int remainingSeconds) {
    remainingSeconds = std::max(0, remainingSeconds);
    return ToPersianDigits(std::to_string(remainingSeconds / 60) + ":" + std::to_string(remainingSeconds % 60));
}

void LivesManager::ShowLives() {
    const std::string text = PersianNumber(currentLives);
    if (liveOnUI) liveOnUI->SetText(text);
    if (liveOnRefillWindow) liveOnRefillWindow->SetText(text);
}

void LivesManager::ShowTimer() {
    const std::string text = CountDownText(std::max(1, refillTime) - static_cast<int>(timer));
    // FixedUpdate comes here every step while the count-down runs; comparing first sets the text
    // only when the shown second changes.
    if (timerOnUI && timerOnUI->text != text) timerOnUI->SetText(text);
    if (timerOnRefillWindow && timerOnRefillWindow->text != text) timerOnRefillWindow->SetText(text);
}
