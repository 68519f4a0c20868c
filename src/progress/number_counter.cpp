/*
 * Counts a label up from one number to another over time, with a sound, and then activates the
 * next counter. Enabling the object starts it, so the start, the target and the step limit have to
 * be set before that. With nothing to count up, it shows its number and passes the turn on at
 * once.
 */
#include "progress/number_counter.h"

#include <algorithm>
#include <string>

#include "presentation/persian_digits.h"

using tav::AudioSource;
using tav::Sequence;
using tav::Text;
using tav::Wait;

AudioSource* NumberCounter::CountingSound() const { return GetComponent<AudioSource>(); }

void NumberCounter::Show(int value) {
    if (!label) label = GetComponent<Text>();
    if (label) label->SetText(PersianNumber(value));
}

void NumberCounter::OnEnable() {
    number = from;
    if (num > from) {
        if (auto* sound = CountingSound(); sound && !sound->isPlaying()) sound->Play();
        StartSequence(Count());
    } else {
        // A reward of nothing shows 0; a balance that went down shows where it is.
        number = (from == 0 && num < 0) ? 0 : num;
        Show(number);
        if (NextCounter) NextCounter->SetActive(true);
    }
}

Sequence NumberCounter::Count() {
    while (number < num) {
        number = static_cast<int>(std::min<long long>(static_cast<long long>(number) + StepSize(), num));
        Show(number);
        co_await Wait(time);
    }
    Finish();
}

// Rounds up to stay within maxSteps: a span of 41 with 40 steps gives (41 + 39) / 40 = 2, so 21
// steps.
int NumberCounter::StepSize() const {
    if (maxSteps <= 0) return 1;
    const long long span = static_cast<long long>(num) - from;
    return static_cast<int>(std::max(1LL, (span + maxSteps - 1) / maxSteps));
}

void NumberCounter::Finish() {
    StopCounter();
    if (CounterEnd)
        if (auto* sound = CountingSound()) sound->PlayOneShot(CounterEnd);
    if (NextCounter) NextCounter->SetActive(true);
}

// A running Count finds number equal to num when it wakes, leaves its loop and still calls Finish,
// so the chain goes on.
void NumberCounter::ShowTarget() {
    number = num;
    Show(num);
}

// Silences the sound only; a running count continues.
void NumberCounter::StopCounter() {
    if (auto* sound = CountingSound()) sound->Stop();
}
