#pragma once
// The shared message window: a type picks its Persian title, its formatted text and
// which of its eight buttons are shown.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

class WindowManager;

namespace tav {
}  // namespace tav

class MessageManager : public tav::Component {
public:
    static constexpr int kButtonCount = 8;
    static constexpr const char* kAward150Coins = "Award 150 Coins";

    struct Message {
        std::string title, text;
        std::vector<int> buttons;
    };
    // What a type shows; a type not in the table shows the error title, the type
    // itself as its text and button 5.
    static Message MessageFor(const std::string& type);

    tav::Ref<tav::Text> title, text;
    tav::Ref<WindowManager> windowManager;
    std::vector<tav::Ref<tav::GameObject>> buttons;  // indexed 0 to 7
    std::string typeOfMessage;
    // The window opened and closed; this component's own object unless set.
    tav::Ref<tav::GameObject> window;
    // The main page's AddCoins; without it the coins go straight to the store.
    std::function<void(int)> addCoins;

    void ShowMessage(const std::string& type);
    // "Award 150 Coins" pays its 150 coins as it closes.
    void CloseWindow();
    void OnDisable() override;

private:
    tav::GameObject& Window();
    void Clear();
};
