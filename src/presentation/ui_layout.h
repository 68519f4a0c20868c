#pragma once
// Screens as data: assets/data/ui/NAME.json lays out a screen's objects, and the
// scene's code wires them (button listeners, the components' references).
//
//   { "nodes": [ NODE, ... ] }
//
// NODE (every field but "name" may be left out):
//   "name"      the object's name (paths below the screen use it: "Top Bar/Coins")
//   "kind"      "group" (default), "image", "text", "button", "window", "chip",
//               "badge", "countdown", "input"
//   "at"        [x, y] from the parent, reference pixels (1080 x 1920, y up)
//   "size"      [w, h] of its picture or text box
//   "image"     picture ("ui/button_green"); "color" its tint "#RRGGBB[AA]"
//   "text"      words (Persian, rich-text tags allowed); "font" size (48), "textColor"
//               ("#fff6e6"), "bold" (true), "align" ("right", "center", "left")
//   "textAt", "textSize"  where the words of a button, chip, countdown or input sit
//               (child "Label", or "Text" for an input), from the node; default the
//               node's centre and 80% of its size
//   "active"    false: built switched off
//   "order"     drawing order among its siblings (smaller first, drawn below); equal
//               orders keep the file's order
//   "scale"     one number or [x, y]
//   "children"  [ NODE, ... ]; a window's go into its "Panel"
// Kinds:
//   image       Image
//   text        Text in the node itself, its box "size"
//   button      Image and Button; "overArt": true makes its picture clear (the press
//               lands over art drawn by the parent)
//   window      UiWindow (ui_kit.h): "Dim" (opacity "dim", 0.6) and "Panel" with the picture
//   chip        Image and BalanceChip whose number is "Label"; "key" a store key to show
//   badge       CountBadge ("size" one side); "hideAtZero"
//   countdown   Text and CountDownLabel (its callback is wired in code)
//   input       Image, TextInput with "Text"; "maxLength" (30), "placeholder"
//
// A problem (unknown kind, wrong type, missing name) is reported with the node's
// path and the node is built as far as it can be; nothing is fatal.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/problems.h"
#include "platform/ref.h"
#include "platform/scene.h"

namespace tav {
class Button;
class Image;
class Text;
}  // namespace tav

namespace ui {

class Screen {
public:
    Screen() = default;
    explicit Screen(tav::GameObject& root) : root_(root) {}

    tav::GameObject* root() const { return root_.get(); }
    // An object by path below the screen's root ("Top Bar/Coins/Label").
    tav::GameObject* Find(std::string_view path) const;
    template <class T>
    T* Get(std::string_view path) const {
        tav::GameObject* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Adds a listener to the button at `path`; false (with a log line) when there is none.
    bool OnClick(std::string_view path, std::function<void()> listener) const;
    // Sets the words of the Text at `path` (or of its "Label"); false when there is none.
    bool SetText(std::string_view path, const std::string& text) const;

private:
    tav::Ref<tav::GameObject> root_;
};

// Builds the nodes of `json` below `root`: the screen with what could be read, and
// each problem (with the node's path) as a warning beside it.
tav::Result<Screen> BuildScreenFromJson(tav::GameObject& root, std::string_view json);
// Builds the shipped screen data/ui/NAME.json below `root`; problems are logged.
Screen BuildScreen(tav::GameObject& root, const std::string& name);

}  // namespace ui
