/*
 * Turns a message type into a title, a text and a set of buttons, and pays one award when the
 * window closes. ShowMessage empties the window, remembers the type, looks it up in a fixed table
 * and opens the window. CloseWindow goes by the remembered type, not by what is displayed. Both
 * use the WindowManager when there is one and otherwise switch the object on or off directly.
 */
#include "progress/message_manager.h"

#include <map>

#include "platform/runtime.h"
#include "presentation/persian_digits.h"
#include "presentation/window_manager.h"
#include "progress/player_keys.h"

using tav::GameObject;

namespace {

std::string AwardText(const char* prize) {
    return std::string("<color=#0eaa00>تبريک</color><br><color=#FF0000><size=85>") + prize +
           "</size></color><br>جایزه شما بابت مشاهده ویدیو";
}

// Built once, on the first lookup. The key of the 150-coin award has to stay equal to
// kAward150Coins, because CloseWindow compares the type with that constant.
const std::map<std::string, MessageManager::Message>& Table() {
    static const std::map<std::string, MessageManager::Message> table = {
        {"No Internet",
         {"اتصال به شبکه",
          "برای تماشای ویدیو، <color=#FF0000>اینترنت</color> لازمه؛<br>اینترنت دستگاه رو وصل کنید.", {0, 1}}},
        {"No Complete Watching Adv",
         {"تماشاي ناقص", "براي دريافت <color=#FF0000>جايزه</color>، ویدیو رو کامل ببينيد.", {0, 1}}},
        {"Award 150 Coins", {"جایزه", AwardText("150 سکه"), {2}}},
        {"Award 100 Coins", {"جایزه", AwardText("100 سکه"), {6}}},
        {"Not Enough Coin", {"کمبود سکه", "واي!!! سکه به مقدار کافي نداري.", {1, 3}}},
        {"TimerNoEnded", {"عجله ممنوع!", "براي مشاهده ويديوي بعدي،<br><br>صبر کنيد.", {4}}},
        {"Add Two Movement", {"جایزه", AwardText("2 حرکت اضافه"), {5}}},
        {"No Internet For Leaderboard",
         {"اتصال به شبکه",
          "برای مشاهده جدول امتیازات، <color=#FF0000>اینترنت</color> لازمه؛<br>اینترنت دستگاه رو وصل کنید.",
          {5}}},
        {"Nivaro",
         {"پویش #نیوارو",
          " کاربران قهرمان <color=#1a8e40>ایران</color><br>جایزه <color=#1a8e40>پیروزی کشور عزیزمون "
          "</color>تقدیم شما<br>با افتخار و همدلی، کنار شما هستیم.",
          {7}}},
    };
    return table;
}

}  // namespace

MessageManager::Message MessageManager::MessageFor(const std::string& type) {
    const auto& table = Table();
    if (auto it = table.find(type); it != table.end()) return it->second;
    return {"خطا", type, {5}};
}

GameObject& MessageManager::Window() { return window ? *window : gameObject(); }

// Leaves typeOfMessage alone, since that decides the payment in CloseWindow and not the look of
// the window.
void MessageManager::Clear() {
    if (title) title->SetText("");
    if (text) text->SetText("");
    for (auto& b : buttons)
        if (b) b->SetActive(false);
}

// Clearing first matters when one message follows another without a close between them: the button
// loop only switches buttons on, so those of the earlier message would stay visible.
void MessageManager::ShowMessage(const std::string& type) {
    Clear();
    typeOfMessage = type;
    const Message m = MessageFor(type);
    if (title) title->SetText(m.title);
    // The numbers the player reads are Persian; the tags' own numbers stay as they are.
    if (text) text->SetText(ToPersianDigits(m.text));
    // An index without a button in the scene is skipped, so a shorter button list is allowed.
    for (int i : m.buttons)
        if (i >= 0 && i < static_cast<int>(buttons.size()) && buttons[static_cast<size_t>(i)])
            buttons[static_cast<size_t>(i)]->SetActive(true);
    if (windowManager) windowManager->OpenWindow(Window());
    else Window().SetActive(true);
}

// Only the 150-coin type pays here; "Award 100 Coins" and the other types just close.
void MessageManager::CloseWindow() {
    if (typeOfMessage == kAward150Coins) {
        // Paid once: a second press while the window closes pays nothing more.
        typeOfMessage.clear();
        if (addCoins) addCoins(150);
        else AddInt(runtime().store(), keys::Coins, 150);
    }
    if (windowManager) windowManager->CloseWindow(Window());
    else Window().SetActive(false);
}

void MessageManager::OnDisable() { Clear(); }
