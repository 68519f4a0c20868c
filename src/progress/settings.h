#pragma once
// The level scene's switchboard: the music and sound-effect switches of the
// settings bar, the exit window, and the return to the main page with the life
// it costs.

#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class MyGrid;
class LevelManager;

namespace tav {

class Settings : public Component {
public:
    static constexpr double kReturnDelay = 1.5;    // after a win, before the curtain closes
    static constexpr double kCurtainTime = 2.0;    // the curtain closing, before the main page loads
    static constexpr const char* kMainPageScene = "MainPage";
    static constexpr const char* kCloseCurtain = "Close Curtain";

    Ref<Image> MusicInQuickButtons, AudioEffectsInQuickButtons;
    Sprite MusicOn, MusicOff, AudioEffectsOn, AudioEffectsOff;
    std::vector<Ref<AudioSource>> AudioSources;  // the level's effect sound sources
    Ref<MyGrid> Grid;
    Ref<Animator> Canvas;
    Ref<Image> Goal1InExitWindow, Goal2InExitWindow;
    Ref<Animator> Curtain;  // with its own sound source
    bool MusicState = true, AudioEffectsState = true;
    bool loadingMainPage = false;  // a return is under way
    Ref<AudioSource> clappingSound;
    Ref<GameObject> blackPageForBoosters;

    // The exit window's leave button: leaving this way costs a life.
    void LoadMainPage();
    // Returns after 1.5 s (after a win, with decreaseLive false). Ignored while a
    // return is under way.
    void LoadMainPageWithDelay(bool decreaseLive);
    // Returns at once (giving up after running out of moves). Ignored while a
    // return is under way.
    void LoadMainPageWithoutDelay(bool decreaseLive);

private:
    Sequence ReturnToMainPage(double delay, bool decreaseLive);
    LevelManager* Level() const;
};

}  // namespace tav
