#pragma once
// A count-down whose end moment is kept in the player store under its name +
// "EndTime", so that it goes on while the game is closed: the lucky spin's
// free-spin cool-down and the free-coins video button use it.
//
// The end moment is stored as local date and time text, "2026-12-25 01:02:03":
// written and read back by plain arithmetic, never through the machine's locale
// or time zone, so the same text gives the same second everywhere.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/store.h"

// Local seconds since 1970-01-01 00:00 as "YYYY-MM-DD HH:MM:SS".
std::string FormatEndTime(int64_t localSeconds);
// The moment of such a text; nullopt for anything else.
std::optional<int64_t> ParseEndTime(std::string_view text);
// The stored end moment of the timer of that name; nullopt when the key is absent or
// its text does not read as a moment (then treated as absent, logged once per text).
std::optional<int64_t> ReadEndTime(const tav::PlayerStore& store, const std::string& timerName);
// Hours:minutes:seconds as plain numbers without leading zeros ("2:5:9"), ASCII digits,
// of a remaining time shown the way DisplayTime shows it (t + 1, then whole parts).
std::string CountDownText(double seconds);

class CountDownTimer : public tav::Component {
public:
    std::string name;            // prefix of the stored key
    tav::Ref<tav::Text> timerText;
    tav::Ref<tav::Text> otherTimerText;    // may be absent
    float duration = 10800;      // seconds
    int64_t endTime = 0;         // local seconds
    bool createTimer = false;
    bool disableButtonToEndTimer = true;
    bool clearStoredEndTime = true;

    void OnEnable() override;
    void Update() override;

    void DisplayTime(double timeToDisplay);
    void TimerEnded();
    // Starts the count-down now: end = now + duration, stored, its background shown,
    // and the timer enabled.
    void SetTimer();

    // Seconds left (may be negative), with the clock's second taken at its middle.
    double Remaining() const;

private:
    void ShowBackground(bool on);
    void SetOwnButton(bool interactable);
};
