#pragma once
// The online windows of the main page, built under its canvas: the leaderboard
// (rows, star badges of the first three ranks), the update window with its
// button on the page, and the five-star rating window.

#include <functional>
#include <string>

#include "platform/scene.h"

class LeaderBoard;
class UpdateGame;
class Commenting;

struct OnlineWindows {
    tav::Ref<LeaderBoard> leaderBoard;  // on the window "Leaderboard", inactive until opened
    tav::Ref<UpdateGame> updateGame;    // on the page object "Version Check"
    tav::Ref<Commenting> commenting;    // on the window "Rating Window", inactive
    tav::Ref<tav::GameObject> leaderboardButton, updateButton, ratingButton;
};

// Row capacity of the leaderboard: the eight players above, the player and two below.
constexpr int kLeaderboardRows = 11;

// What the online windows reach on their page. Each may be empty: windows are then
// switched on and off, addresses and messages go nowhere.
struct OnlineWiring {
    // Opens an address with the desktop's opener (the store's pages, the comment link).
    std::function<void(const std::string& url)> openUrl;
    // The page's window manager: opening and closing with their sounds and clips.
    std::function<void(tav::GameObject& window)> openWindow, closeWindow;
    // The page's message window (MessageManager::ShowMessage by type).
    std::function<void(const std::string& type)> message;
};

// The page's buttons for them go under `buttons` (created before the page's windows,
// so that every window is drawn over them); without it, under the canvas before the
// online windows.
OnlineWindows BuildOnlineWindows(tav::GameObject& canvas, const OnlineWiring& wiring, tav::GameObject* buttons = nullptr);
// The same with only an opener of addresses.
OnlineWindows BuildOnlineWindows(tav::GameObject& canvas, std::function<void(const std::string&)> openUrl,
                                 tav::GameObject* buttons = nullptr);

// Opens an address of the online windows with the desktop's opener: https pages, and
// the store app's own scheme for its comment page ("myket://comment?id=...").
void OpenOnlineAddress(const std::string& url);
