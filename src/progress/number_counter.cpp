#include "progress/number_counter.h"

#include <string>
#include "presentation/persian_digits.h"

namespace tav {

AudioSource* NumberCounter::CountingSound() const { return GetComponent<AudioSource>(); }

void NumberCounter::Show(int value) {
    if (!label) label = GetComponent<Text>();
    if (label) label->SetText(PersianNumber(value));
}

void NumberCounter::OnEnable() {
    number = 0;
    if (num > 0) {
        if (auto* sound = CountingSound(); sound && !sound->isPlaying()) sound->Play();
        StartSequence(Count());
    } else {
        Show(0);
        if (NextCounter) NextCounter->SetActive(true);
    }
}

Sequence NumberCounter::Count() {
    while (number < num) {
        ++number;
        Show(number);
        co_await Wait(time);
    }
    Finish();
}

void NumberCounter::Finish() {
    StopCounter();
    if (CounterEnd)
        if (auto* sound = CountingSound()) sound->PlayOneShot(CounterEnd);
    if (NextCounter) NextCounter->SetActive(true);
}

void NumberCounter::ShowTarget() {
    number = num;
    Show(num);
}

void NumberCounter::StopCounter() {
    if (auto* sound = CountingSound()) sound->Stop();
}

}  // namespace tav
