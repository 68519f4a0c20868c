#pragma once
// The main page's events: a feature that comes with a level is shown the first time
// the page opens at that level (the page's EventManager shows each once in the store's
// life). The page is dimmed but for the feature's button, a box says what it is for
// and the hand taps on the button; the player's first press on it ends the event.

#include <string>

#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class EventForMainPage : public tav::Component {
public:
    // How long after the page opens the event shows (the page's buttons and windows
    // have settled by then); it waits longer while its button is not on the page.
    static constexpr double kOpeningDelay = 1.0;
    static constexpr double kStepDelay = 0.5;

    tav::Ref<tav::GameObject> button;       // the feature's button
    tav::Ref<tav::GameObject> blackPage;    // dims all but the button; its first child plays "FadeIn"
    tav::Ref<tav::GameObject> DialougBox1;  // says what the feature is for; plays "Close"
    tav::Ref<tav::GameObject> cursor;       // the hand; its first child plays the gesture
    std::string cursorAnimation = "DoubleClick";

    void OnEnable() override;
    // The button's press: the page, the box and the hand go, then the event itself.
    void ButtonPressed();

    // Whether the page, box and hand are up (for tests).
    bool showing() const { return showing_; }

private:
    tav::Sequence Opening();
    tav::Sequence Done();
    bool ButtonOnPage() const;
    bool showing_ = false, done_ = false;
};
