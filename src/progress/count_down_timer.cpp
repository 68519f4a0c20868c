/*
 * Runs a countdown whose end is kept in the player store as local date-and-time text, so a timer
 * enabled again continues towards the same moment. OnEnable resumes a stored end or, if
 * createTimer is set, starts a new one. Update then compares that end with the clock each frame
 * and shows the rest. At the end TimerEnded removes the stored text and the component disables
 * itself.
 */
#include "progress/count_down_timer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/player_keys.h"

using tav::Button;
using tav::GameObject;
using tav::LocalNow;
using tav::LogWarning;
using tav::PlayerStore;

namespace {

using namespace std::chrono;

constexpr int64_t kDay = 86400;

// Rounds down where C++ division rounds towards zero: -1 / 86400 is 0, corrected here to -1. A
// second before the epoch thus falls on the previous day at 23:59:59.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Reads `count` ASCII digits at `at`; -1 if any is not a digit.
int Digits(std::string_view text, size_t at, size_t count) {
    // There is no bounds check: the caller must have made sure that at + count lies within the
    // text.
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string FormatEndTime(int64_t localSeconds) {
    const int64_t days = FloorDiv(localSeconds, kDay);
    // Always 0 to 86399, thanks to the floor division. For example, 90061 gives day 1 and 3661
    // seconds, written as "1970-01-02 01:01:01".
    const int64_t inDay = localSeconds - days * kDay;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    return text;
}

std::optional<int64_t> ParseEndTime(std::string_view text) {
    // "YYYY-MM-DD HH:MM:SS"
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    const int y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
    const int h = Digits(text, 11, 2), mi = Digits(text, 14, 2), s = Digits(text, 17, 2);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // The digits alone would let through month 13 or 30 February; ok() refuses them.
    if (!date.ok()) return std::nullopt;
    const int64_t days = sys_days{date}.time_since_epoch().count();
    return days * kDay + h * 3600 + mi * 60 + s;
}

std::optional<int64_t> ReadEndTime(const PlayerStore& store, const std::string& timerName) {
    const auto key = keys::EndTime(timerName);
    // No stored end is the ordinary case and is not logged. Unreadable text also returns nothing,
    // so callers treat both as no running timer.
    if (!store.HasKey(key.name)) return std::nullopt;
    const std::string text = store.GetString(key.name);
    if (auto moment = ParseEndTime(text)) return moment;
    // Read every frame by some callers: say it once per text, not sixty times a second.
    static std::mutex mutex;
    // The key holds name and text together, so a different bad text for the same timer is reported
    // again.
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(key.name + "=" + text).second)
        LogWarning("The stored end time \"{}\" of {} is not a date and time (YYYY-MM-DD HH:MM:SS); the timer counts as "
                   "not running.",
                   text, key.name);
    return std::nullopt;
}

std::string CountDownText(double seconds) {
    // The added second makes up for the rounding down. With 60 whole seconds left, Remaining gives
    // 59.5, t is 60.5 and the text is "0:1:0"; the last one shown is "0:0:1". Fields are not
    // padded with zeros.
    const double t = seconds + 1;
    const auto hours = static_cast<long long>(std::floor(t / 3600));
    const auto minutes = static_cast<long long>(std::floor(std::fmod(t, 3600) / 60));
    const auto secs = static_cast<long long>(std::floor(std::fmod(t, 60)));
    return std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(secs);
}

// ---- The component -----------------------------------------------------------------

void CountDownTimer::ShowBackground(bool on) {
    if (GameObject* background = gameObject().Find("Timer Background")) background->SetActive(on);
}

void CountDownTimer::SetOwnButton(bool interactable) {
    if (auto* button = GetComponent<Button>()) button->interactable = interactable;
}

void CountDownTimer::OnEnable() {
    PlayerStore& store = runtime().store();
    const auto key = keys::EndTime(name);
    // Clearing has to come before the read below, or the old end would be resumed.
    if (clearStoredEndTime) store.DeleteKey(key.name);
    if (auto stored = ReadEndTime(store, name)) {
        endTime = *stored;
        // The end passed while the timer was not running, so it finishes at once without showing a
        // time.
        if (LocalNow() >= endTime) {
            TimerEnded();
            SetEnabled(false);
            return;
        }
        if (disableButtonToEndTimer) SetOwnButton(false);
        ShowBackground(true);
    } else if (createTimer) {
        // The clock counts whole seconds, so the duration is rounded: 2.5 becomes 3.
        endTime = LocalNow() + static_cast<int64_t>(std::llround(duration));
        SetString(store, key, FormatEndTime(endTime));
        if (disableButtonToEndTimer) SetOwnButton(false);
        ShowBackground(true);
    }
}

double CountDownTimer::Remaining() const {
    // The clock counts whole seconds: the true moment lies somewhere in the second
    // that began at LocalNow(), so it is taken at that second's middle.
    return static_cast<double>(endTime - LocalNow()) - 0.5;
}

void CountDownTimer::Update() {
    // One second before the end this is 0.5; once the clock reaches endTime it is -0.5, the same
    // moment at which OnEnable treats a timer as over.
    const double remaining = Remaining();
    if (remaining > 0) {
        DisplayTime(remaining);
    } else {
        TimerEnded();
        SetEnabled(false);
    }
}

void CountDownTimer::DisplayTime(double timeToDisplay) {
    const std::string text = ToPersianDigits(CountDownText(timeToDisplay));
    // Set every frame: only a changed text is written, so the label's history stays short.
    if (timerText && timerText->text != text) timerText->SetText(text);
    if (otherTimerText && otherTimerText->gameObject().activeInHierarchy() && otherTimerText->text != text)
        otherTimerText->SetText(text);
}

// Clearing createTimer keeps a later OnEnable from starting a fresh countdown. Both callers
// disable the component afterwards, which stops Update from ending it again.
void CountDownTimer::TimerEnded() {
    createTimer = false;
    runtime().store().DeleteKey(keys::EndTime(name).name);
    SetOwnButton(true);
    ShowBackground(false);
}

// Starts over with the full duration, replacing any stored end. The end is stored before
// SetEnabled(true) because OnEnable takes it from the store.
void CountDownTimer::SetTimer() {
    endTime = LocalNow() + static_cast<int64_t>(std::llround(duration));
    SetString(runtime().store(), keys::EndTime(name), FormatEndTime(endTime));
    ShowBackground(true);
    SetEnabled(true);
}
