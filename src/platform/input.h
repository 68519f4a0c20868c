#pragma once
// What the player's hands do beyond pointer events on objects: the back key,
// the mouse wheel, whether the pointer is held and where, and the fingers on a
// touch screen. The window backend fills it before each frame; game code reads
// it during the frame (`runtime().input()`); tests set it directly.
//
// Screen positions are in reference pixels of the 1080 x 1920 portrait layout,
// origin at the top-left corner, whatever the size of the window.

#include <string>
#include <vector>

#include "platform/scene.h"

namespace tav {

struct InputState {
    bool backPressedThisFrame = false;  // Escape, or the phone's back key
    float mouseWheelDelta = 0;          // wheel notches this frame, positive away from the player
    bool pointerHeld = false;           // a mouse button or a finger is down
    bool pointerDownThisFrame = false;  // it went down during this frame
    bool keyHeld = false;               // any keyboard key is down
    Vec2 pointerScreen;                 // where the pointer is (or was last)
    std::vector<Vec2> touches;          // fingers on the screen, in the order they came down
    // Typing into a text box: the game asks for it while a box has the focus; the
    // backend then turns keys into text (UTF-8, as the keyboard's layout gives it).
    bool textInputWanted = false;
    std::string textTyped;              // typed this frame
    int erasesThisFrame = 0;            // Backspace presses, repeats included
    bool submitThisFrame = false;       // Enter

    // Forgets what belongs to one frame only; called by the backend before each frame.
    void BeginFrame() {
        backPressedThisFrame = false;
        pointerDownThisFrame = false;
        mouseWheelDelta = 0;
        textTyped.clear();
        erasesThisFrame = 0;
        submitThisFrame = false;
    }
};

}  // namespace tav
