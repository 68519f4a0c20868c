/*
 * Builds interface parts from scene objects and runs the small components on them. The Add
 * functions create a child, attach components and return the main one for the caller to adjust.
 * The components hold their state and write it to a label: counts and balances when set, the
 * count-down when its text changes, the text box from the frame's input. Text lengths are counted
 * in UTF-8 code points, so cutting or erasing never splits one.
 */
#include "presentation/ui_kit.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/input.h"
#include "platform/runtime.h"
#include "presentation/persian_digits.h"

using tav::AnimationClip;
using tav::Animator;
using tav::Button;
using tav::Color;
using tav::GameObject;
using tav::Image;
using tav::InputState;
using tav::PointerEvent;
using tav::PointerTarget;
using tav::Ref;
using tav::Sprite;
using tav::Text;
using tav::Vec2;

namespace ui {

GameObject& Child(GameObject& parent, const std::string& name, Vec2 at, bool active) {
    GameObject& o = parent.CreateChild(name);
    o.transform.position = {at.x, at.y, 0};
    o.SetActive(active);
    return o;
}

Image& AddImage(GameObject& o, const std::string& sprite, Vec2 size, Color tint) {
    auto& image = o.AddComponent<Image>();
    image.sprite = Sprite{sprite};
    image.size = size;
    image.color = tint;
    return image;
}

GameObject& AddPicture(GameObject& parent, const std::string& name, const std::string& sprite, Vec2 at, Vec2 size) {
    GameObject& o = Child(parent, name, at);
    AddImage(o, sprite, size);
    return o;
}

Text& AddText(GameObject& o, const std::string& text, float fontSize, Vec2 size, Color color, bool bold) {
    auto& label = o.AddComponent<Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.size = size;
    label.color = color;
    label.bold = bold;
    return label;
}

Button& ButtonOn(GameObject& o) {
    // An existing button is kept with its listeners, so AddButton on the same object adds a
    // listener and not a second button.
    if (auto* button = o.GetComponent<Button>()) return *button;
    return o.AddComponent<Button>();
}

Button& AddButton(GameObject& o, const std::string& sprite, Vec2 size, std::function<void()> onClick) {
    AddImage(o, sprite, size);
    Button& button = ButtonOn(o);
    if (onClick) button.AddListener(std::move(onClick));
    return button;
}

Button& AddButtonOverArt(GameObject& o, Vec2 size, std::function<void()> onClick) {
    Button& button = AddButton(o, "", size, std::move(onClick));
    // AddButton has just put an Image on the object, so the lookup finds one. The image is made
    // clear rather than left out because it gives the press its area.
    o.GetComponent<Image>()->color = Color{1, 1, 1, 0};
    return button;
}

Button& AddLabelledButton(GameObject& o, const std::string& sprite, Vec2 size, const std::string& label,
                          float fontSize, std::function<void()> onClick) {
    Button& button = AddButton(o, sprite, size, std::move(onClick));
    // The label is kept smaller than the button: on one of 200 by 80 it gets 164 by 60.
    AddText(Child(o, "Label", {0, 6}), label, fontSize, {size.x * 0.82f, size.y * 0.75f}, kTextOnRibbon);
    return button;
}

void Show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

std::string FormatCountDown(int64_t seconds) {
    seconds = std::max<int64_t>(0, seconds);
    // 3725 seconds give h = 1, m = 62 % 60 = 2 and s = 5, shown as 1:02:05; 59 seconds give 0:59.
    const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    char buffer[48];
    if (h > 0)
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", h, m, s);
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", m, s);
    return ToPersianDigits(buffer);
}

// ---- UTF-8 ------------------------------------------------------------------------

namespace {
// In UTF-8 the bytes after a character's first have the form 10xxxxxx, so the top two bits tell
// them apart.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

size_t Utf8Length(const std::string& text) {
    // Each code point has exactly one byte that is not a continuation, so counting those counts
    // characters: a Persian digit is two bytes but counts once.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !Continuation(c); }));
}

std::string Utf8DropLast(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && Continuation(text[end - 1])) --end;
    // `end` now stands just after the last character's first byte, which goes as well. For "a" and
    // a two-byte digit, `end` goes from 3 to 2 and "a" is left. An empty text stays empty.
    return text.substr(0, end > 0 ? end - 1 : 0);
}

std::string Utf8Prefix(const std::string& text, size_t count) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // `chars` is the number of characters begun before this one. With a count of 2, "abc" is
        // cut when c is reached; a count of 0 cuts at the first character, and a shorter text is
        // returned whole.
        if (!Continuation(text[i]) && chars++ == count) return text.substr(0, i);
    }
    return text;
}

// ---- Windows --------------------------------------------------------------------

void UiWindow::OnEnable() {
    if (auto* animator = GetComponent<Animator>(); animator && animator->HasState(kOpenClip)) animator->Play(kOpenClip);
}

UiWindow& AddWindow(GameObject& parent, const std::string& name, const std::string& panelSprite, Vec2 panelSize,
                    float dimAlpha) {
    // Being inactive while it is built also means that OnEnable, at the first opening, finds the
    // animator with its clips in place.
    GameObject& root = Child(parent, name, {}, false);  // closed until opened
    auto& animator = root.AddComponent<Animator>();
    animator.AddState(AnimationClip{UiWindow::kOpenClip, 0.35f});
    animator.AddState(AnimationClip{UiWindow::kCloseClip, 0.35f});
    GameObject& dim = Child(root, "Dim");
    AddImage(dim, "", {1080 * 3, 1920 * 3}, Color{0, 0, 0, dimAlpha});  // covers any window shape
    GameObject& panel = Child(root, "Panel");
    AddImage(panel, panelSprite, panelSize);
    auto& window = root.AddComponent<UiWindow>();
    window.dim = dim;
    window.panel = panel;
    return window;
}

// ---- Badges and balances --------------------------------------------------------------

void CountBadge::SetCount(int value) {
    count = value;
    // Works both ways: a later positive count switches a hidden badge on again.
    if (hideAtZero) gameObject().SetActive(value > 0);
    // A negative count is shown like zero.
    if (label) label->SetText(value > 0 ? PersianNumber(value) : zeroText);
}

CountBadge& AddBadge(GameObject& parent, const std::string& name, Vec2 at, float size) {
    GameObject& o = Child(parent, name, at, false);
    AddImage(o, "ui/badge", {size, size});
    auto& badge = o.AddComponent<CountBadge>();
    badge.label = AddText(Child(o, "Count", {0, 2}), "+", size * 0.6f, {size * 0.95f, size * 0.9f});
    o.SetActive(true);
    return badge;
}

void BalanceChip::OnEnable() {
    // Without a key the chip keeps the number last given to SetValue.
    if (!storeKey.empty()) Refresh();
}

void BalanceChip::SetValue(int v) {
    value = v;
    if (label) label->SetText(PersianNumber(v));
}

void BalanceChip::Refresh() {
    // The store is read only here. After a change to it while the chip is enabled, someone must
    // call Refresh or SetValue.
    if (!storeKey.empty()) SetValue(runtime().store().GetInt(storeKey, defaultValue));
}

// ---- Count-down --------------------------------------------------------------------------

void CountDownLabel::Update() { Refresh(); }

void CountDownLabel::Refresh() {
    if (!label || !secondsLeft) return;
    const int64_t left = secondsLeft();
    // Without a doneText, zero and below show as 0:00.
    std::string text = left <= 0 && !doneText.empty() ? doneText : FormatCountDown(left);
    // Update comes here every frame, but the text changes about once a second; the label is
    // touched only then.
    if (text == shown_) return;
    shown_ = text;
    label->SetText(std::move(text));
}

// ---- Text input --------------------------------------------------------------------------

namespace {
constexpr Color kPlaceholderTint{1, 1, 1, 0.45f};
}  // namespace

void TextInput::Awake() {
    if (!GetComponent<PointerTarget>()) gameObject().AddComponent<PointerTarget>();
    if (!label) label = GetComponent<Text>();
    Redraw();
}

void TextInput::SetText(const std::string& t) {
    // Cuts the text as typing does, but does not call onChange, which is for the player's own
    // edits.
    text_ = Utf8Prefix(t, maxLength);
    Redraw();
}

void TextInput::Focus(bool on) {
    if (focused_ == on) return;
    focused_ = on;
    runtime().input().textInputWanted = on;
    Redraw();
}

void TextInput::OnPointerDown(const PointerEvent&) {
    Focus(true);
    pressedHere_ = true;  // this press is ours: the frame's Update keeps the focus
}

void TextInput::Update() {
    InputState& in = runtime().input();
    // Reads and clears the mark in one step, so a press on the box protects the focus for one
    // Update only.
    const bool pressedHere = std::exchange(pressedHere_, false);
    if (in.pointerDownThisFrame && !pressedHere && focused_) {
        Focus(false);  // a press elsewhere ends the typing
        return;
    }
    if (!focused_) return;
    bool changed = false;
    if (!in.textTyped.empty()) {
        // Line breaks and tabs have no place in a one-line box.
        std::string typed;
        for (char c : in.textTyped)
            if (c != '\n' && c != '\r' && c != '\t') typed += c;
        // The text is joined first and cut afterwards. With 29 of 30 characters used, typing three
        // keeps one; in a full box nothing changes and onChange stays silent.
        const std::string joined = Utf8Prefix(text_ + typed, maxLength);
        changed = joined != text_;
        text_ = joined;
    }
    // Erasing comes after typing, so it can remove characters that arrived in the same frame.
    for (int i = 0; i < in.erasesThisFrame && !text_.empty(); ++i) {
        text_ = Utf8DropLast(text_);
        changed = true;
    }
    // Called once a frame at most, however many characters came or went, and before the redraw, so
    // the label shows what the callback leaves in the box.
    if (changed && onChange) onChange(text_);
    if (changed) Redraw();
    if (in.submitThisFrame) {
        // The focus ends before onSubmit runs, so a callback that wants more typing can call
        // Focus(true) and have it last.
        Focus(false);
        if (onSubmit) onSubmit(text_);
    }
}

void TextInput::OnDisable() {
    // textInputWanted is shared through the runtime's input, so a box that is not focused leaves
    // it alone.
    if (focused_) runtime().input().textInputWanted = false;
    focused_ = false;
}

void TextInput::Redraw() {
    if (!label) return;
    if (text_.empty() && !focused_) {
        label->SetText(placeholder);
        // Only alpha is changed, so the label keeps its own colour; the last lines set it back to
        // 1 for real text.
        label->color.a = placeholder.empty() ? 1 : kPlaceholderTint.a;
        return;
    }
    label->color.a = 1;
    // The caret follows the last character typed: at the left end of a right-to-left line.
    label->SetText(text_ + (focused_ ? "|" : ""));
}

}  // namespace ui
