#pragma once
// The tutorials of the level-start window (see intro_window_tutorials.cpp).

class IntroToMatch3Window;

// Creates the window's "Tutorials" manager with the events of data/tutorials.json's
// "startWindow" list and makes it the window's event manager. Call it once the
// window's booster buttons are in place: level 15's arrow points at its booster.
void BuildIntroWindowTutorials(IntroToMatch3Window& window);
