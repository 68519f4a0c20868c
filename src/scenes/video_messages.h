#pragma once
// The message window under a video's messages, shared by the scenes that offer
// videos: "again" (button 0, under "No Internet" and "No Complete Watching Adv")
// closes the window and, once it has gone, asks for the same video again, so a
// message that comes again opens afresh instead of going with the closing one.
// Presses while a retry waits ask for nothing more.

#include <string>

class MessageManager;

class AdvManager;

namespace ui {
class Screen;
}

namespace tav {
class GameObject;
}  // namespace tav

// Adds the retry to button 0 of the message window at `windowPath` of `screen`
// (its own listeners, such as closing, stay).
void RetryVideoFromMessage(const ui::Screen& screen, const std::string& windowPath, AdvManager& adv);

// Builds a message window below `canvas`, laid out as the main page's ("Message
// Window": "Panel/Title", "Panel/Text", "Panel/Button 0".."Button 7"), with its
// MessageManager; each button closes it. Nothing when the layout is missing.
MessageManager* BuildMessageWindow(tav::GameObject& canvas);
