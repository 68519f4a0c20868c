#pragma once
// The interface kit: the pieces every screen is made of, laid out in reference
// pixels of the 1080 x 1920 portrait layout (origin at the centre, y up) below a
// Canvas. Screens are usually declared as data (presentation/ui_layout.h); these
// helpers are what the layout builds with, and what code uses for a part made on
// the fly.
//
// Components:
//   UiWindow        a window: its dimming page and panel, the "OpenWindow" clip when it
//                   is switched on, "CloseWindow" (WindowManager plays it) when it goes
//   CountBadge      a small round badge with a count ("+" or hidden at zero)
//   BalanceChip     a balance: its picture and number, optionally read from a store key
//   CountDownLabel  minutes and seconds left, from a callback, every frame
//   TextInput       a one-line text box: a tap starts typing (SDL text input); Persian is
//                   shaped right to left as it is typed; at most maxLength characters

#include <cstdint>
#include <functional>
#include <string>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

namespace ui {

// The words on the interface's cream plates, and on its red ribbons and buttons.
inline constexpr tav::Color kTextOnPlate{0.35f, 0.2f, 0.06f, 1};
inline constexpr tav::Color kTextOnRibbon{1, 0.965f, 0.9f, 1};

// A child at `at` (reference pixels from its parent), active or not.
tav::GameObject& Child(tav::GameObject& parent, const std::string& name, tav::Vec2 at = {}, bool active = true);
tav::Image& AddImage(tav::GameObject& o, const std::string& sprite, tav::Vec2 size, tav::Color tint = {});
// A child at `at` showing `sprite` at `size`.
tav::GameObject& AddPicture(tav::GameObject& parent, const std::string& name, const std::string& sprite, tav::Vec2 at,
                            tav::Vec2 size);
tav::Text& AddText(tav::GameObject& o, const std::string& text, float fontSize, tav::Vec2 size, tav::Color color = kTextOnRibbon,
              bool bold = true);
// A button with its picture ("" for none) and one listener.
tav::Button& AddButton(tav::GameObject& o, const std::string& sprite, tav::Vec2 size, std::function<void()> onClick);
// A button drawn by the window's own picture: the press lands on a clear area over it.
tav::Button& AddButtonOverArt(tav::GameObject& o, tav::Vec2 size, std::function<void()> onClick);
// A button with its picture and a bold word on it, in child "Label".
tav::Button& AddLabelledButton(tav::GameObject& o, const std::string& sprite, tav::Vec2 size, const std::string& label,
                          float fontSize, std::function<void()> onClick);
// The Button of `o`, added when it has none.
tav::Button& ButtonOn(tav::GameObject& o);
void Show(const tav::Ref<tav::GameObject>& o, bool on);

// "m:ss" (or "h:mm:ss" from an hour) in Persian digits; a negative time reads as 0:00.
std::string FormatCountDown(int64_t seconds);

// Number of characters (code points) of a UTF-8 text.
size_t Utf8Length(const std::string& text);
// The text without its last character (code point).
std::string Utf8DropLast(const std::string& text);
// At most `count` characters of the text.
std::string Utf8Prefix(const std::string& text, size_t count);

class UiWindow : public tav::Component {
public:
    static constexpr const char* kOpenClip = "OpenWindow";
    static constexpr const char* kCloseClip = "CloseWindow";

    tav::Ref<tav::GameObject> dim;    // the dimming page over what is behind ("Dim")
    tav::Ref<tav::GameObject> panel;  // the window itself ("Panel")

    void OnEnable() override;
    bool isOpen() const { return gameObject().activeSelf(); }
};

// Adds a window below `parent`: an inactive object with an Animator (its open and close
// clips), a full-screen dimming page ("Dim", `dimAlpha` opaque; it takes the presses
// meant for what is behind) and the panel ("Panel") with `panelSprite` at `panelSize`.
// What the window shows goes below the panel.
UiWindow& AddWindow(tav::GameObject& parent, const std::string& name, const std::string& panelSprite, tav::Vec2 panelSize,
                    float dimAlpha = 0.6f);

class CountBadge : public tav::Component {
public:
    tav::Ref<tav::Text> label;
    bool hideAtZero = false;  // otherwise zero shows `zeroText`
    std::string zeroText = "+";
    int count = 0;

    void SetCount(int value);
};

// A badge picture with its count, at `at` in `parent`.
CountBadge& AddBadge(tav::GameObject& parent, const std::string& name, tav::Vec2 at, float size = 64);

class BalanceChip : public tav::Component {
public:
    tav::Ref<tav::Text> label;
    std::string storeKey;  // read when enabled, when set
    int defaultValue = 0;
    int value = 0;

    void OnEnable() override;
    void SetValue(int v);
    // Reads the store key again.
    void Refresh();
};

class CountDownLabel : public tav::Component {
public:
    tav::Ref<tav::Text> label;
    // Seconds left; the label shows `doneText` (when set) at zero or below.
    std::function<int64_t()> secondsLeft;
    std::string doneText;

    void Update() override;
    void Refresh();

private:
    std::string shown_;
};

class TextInput : public tav::Component {
public:
    tav::Ref<tav::Text> label;
    size_t maxLength = 30;      // characters
    std::string placeholder;    // shown, dimmed, while the box is empty and not typed in
    std::function<void(const std::string&)> onSubmit;  // the Enter key
    std::function<void(const std::string&)> onChange;

    const std::string& text() const { return text_; }
    void SetText(const std::string& t);  // cut to maxLength
    bool focused() const { return focused_; }
    void Focus(bool on);

    void Awake() override;
    void OnPointerDown(const tav::PointerEvent&) override;
    void Update() override;
    void OnDisable() override;

private:
    void Redraw();
    std::string text_;
    bool focused_ = false;
    bool pressedHere_ = false;
};

}  // namespace ui
