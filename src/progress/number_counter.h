#pragma once
// A number on a reward screen that counts up from 0 to its target, one step
// every `time` seconds, with a counting sound, and then shows the next counter:
// counters chained through NextCounter count one after the other. The main page
// counts its balances up from the ones it showed last (`from`), and may cap the
// count at a number of steps so that a large gain does not take minutes.

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

class NumberCounter : public tav::Component {
public:
    float time = 0.02f;         // seconds per step
    int num = 0;                // the number to count to; set by the caller
    tav::Ref<tav::GameObject> NextCounter;  // shown when done
    tav::AudioClip CounterEnd;       // played once when the target is reached
    int number = 0;             // the number shown now
    int from = 0;               // where the count starts (0 on reward screens)
    int maxSteps = 0;           // at most this many steps (0: one per unit)

    // The label that shows the number; the Text on the same object when not set.
    tav::Ref<tav::Text> label;

    void OnEnable() override;
    void StopCounter();
    // Shows the target at once; a running count ends at its next step.
    void ShowTarget();

private:
    tav::Sequence Count();
    void Show(int value);
    int StepSize() const;
    void Finish();
    tav::AudioSource* CountingSound() const;
};
