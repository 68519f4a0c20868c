#include "tutorials/main_page_events.h"

#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/runtime.h"
#include "tutorials/tutorial_visuals.h"

namespace {

void Show(const tav::Ref<tav::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

void PlayOn(tav::GameObject* o, const std::string& state) {
    if (!o) return;
    if (auto* animator = o->GetComponent<tav::Animator>()) {
        animator->Play(state);
    } else if (state == "FadeIn" || state == "Close") {
        o->SetActive(false);  // nothing to play it: it just goes
    }
}

tav::GameObject* FirstChild(const tav::Ref<tav::GameObject>& o) {
    return o && !o->children().empty() ? o->children().front().get() : nullptr;
}

}  // namespace

void EventForMainPage::OnEnable() {
    if (showing_ || done_) return;
    Show(blackPage, false);
    Show(DialougBox1, false);
    Show(cursor, false);
    StartSequence(Opening());
}

bool EventForMainPage::ButtonOnPage() const { return button && button->activeInHierarchy(); }

tav::Sequence EventForMainPage::Opening() {
    co_await tav::Wait(kOpeningDelay);
    // A window over the page, a cutscene or a hidden interface: the event waits for
    // its button to be on the page again.
    co_await tav::WaitUntil([this] { return ButtonOnPage(); });
    showing_ = true;
    Show(blackPage, true);
    co_await tav::Wait(kStepDelay);
    Show(DialougBox1, true);
    co_await tav::Wait(kStepDelay);
    // The hand comes over the button: not while a finger is down on it, whose press
    // would then end over the hand and be lost.
    co_await tav::WaitUntil([this] { return !runtime().input().pointerHeld; });
    Show(cursor, true);
    PlayOn(FirstChild(cursor), cursorAnimation);
}

void EventForMainPage::ButtonPressed() {
    if (done_) return;
    done_ = true;
    StopAllSequences();
    // Pressed before the event showed: the player found the feature alone.
    if (!showing_) {
        runtime().Destroy(gameObject());
        return;
    }
    StartSequence(Done());
}

tav::Sequence EventForMainPage::Done() {
    Show(cursor, false);
    PlayOn(FirstChild(blackPage), "FadeIn");
    if (DialougBox1 && DialougBox1->activeSelf()) PlayOn(DialougBox1.get(), "Close");
    co_await tav::Wait(kStepDelay);
    showing_ = false;
    runtime().Destroy(gameObject());
}
