#pragma once
// The version check: when its object is enabled it asks the game server for the
// newest version code; a newer one shows the update button and opens the update
// window, whose button opens the game's page in the store.

#include <array>
#include <functional>
#include <string>

#include "platform/presentation.h"
#include "platform/scene.h"

class UpdateGame : public tav::Component {
public:
    tav::Ref<tav::GameObject> updateGame;        // the update window
    tav::Ref<tav::GameObject> updateGameButton;  // shown while an update exists
    float versionCode = 1;             // this build's version number
    std::string packageName = "ir.tavorin.game";
    // The window manager of this object (opens the update window).
    std::function<void(tav::GameObject& window)> windowManager;
    // Opens an address with the desktop's opener.
    std::function<void(const std::string& url)> openUrl;

    void OnEnable() override;
    void DownloadNewVersion();
    // The store's page of the game.
    std::string StorePage() const { return "https://myket.ir/app/" + packageName; }

    bool checked() const { return checked_; }

private:
    tav::Sequence Check();
    bool checked_ = false;
};

// The five-star rating window: four or five stars send the player to the store
// app's comment page for the game; fewer send nothing.
class Commenting : public tav::Component {
public:
    std::array<bool, 5> stars{};
    std::array<tav::Ref<tav::Image>, 5> starsImage;  // left to right
    tav::Sprite starFull, StarFree;
    int lastStarNumber = -1;
    std::string packageName = "ir.tavorin.game";
    std::function<void(const std::string& url)> openUrl;

    void SwitchStar(int starNumber);
    void SubmitStar();
    // The store app's comment link for the game.
    std::string CommentLink() const { return "myket://comment?id=" + packageName; }
};
