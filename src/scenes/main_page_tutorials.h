#pragma once
// The main page's tutorial events (see main_page_tutorials.cpp).

namespace ui {
class Screen;
}

namespace tav {
class GameObject;
}  // namespace tav

// Builds the events of data/tutorials.json's "mainPage" list as children of the page's
// EventManager object (`tutorials`, "Canvas/Tutorials"), each named by its level and
// pointing at its feature's button on `page`. Call it once every button is built.
void BuildMainPageTutorials(tav::GameObject& tutorials, const ui::Screen& page);
