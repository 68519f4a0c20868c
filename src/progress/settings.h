#pragma once
// The level scene's switchboard: the music and sound-effect switches of the
// settings bar, the exit window (opened from the settings bar or by the back
// key), and the return to the main page with the life it costs.

#include <functional>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class MyGrid;
class LevelManager;

class Settings : public tav::Component {
public:
    static constexpr double kReturnDelay = 1.5;    // after a win, before the curtain closes
    static constexpr double kCurtainTime = 2.0;    // the curtain closing, before the main page loads
    static constexpr const char* kMainPageScene = "MainPage";
    static constexpr const char* kCloseCurtain = "Close Curtain";
    // The interface animations that open and close the exit window.
    static constexpr const char* kExitIn = "Canvas-ExitIn";
    static constexpr const char* kExitOut = "Canvas-Exit-Out";

    tav::Ref<tav::Image> MusicInQuickButtons, AudioEffectsInQuickButtons;
    tav::Sprite MusicOn, MusicOff, AudioEffectsOn, AudioEffectsOff;
    std::vector<tav::Ref<tav::AudioSource>> AudioSources;  // the level's effect sound sources
    tav::Ref<MyGrid> Grid;
    tav::Ref<tav::Animator> Canvas;
    tav::Ref<tav::Image> Goal1InExitWindow, Goal2InExitWindow;
    tav::Ref<tav::Animator> Curtain;  // with its own sound source
    bool MusicState = true, AudioEffectsState = true;
    bool loadingMainPage = false;  // a return is under way
    bool exitWindowOpen = false;
    tav::Ref<tav::AudioSource> clappingSound;
    tav::Ref<tav::GameObject> blackPageForBoosters;

    // Opens the exit window: play stops and the window shows the goals that would
    // be given up. Not once the level is ending (its own window comes) or a
    // return is under way.
    void Exit();
    // Closes the exit window and gives play back; not once the level is being left.
    void Continue();
    // The back key opens the exit window, or closes it when it is open. A level
    // that ends while the window is open closes it (the end's window takes over).
    void Update() override;

    // The switches of the settings bar (settings_switches.cpp). When made, a switch
    // stored off shows its off picture; the level music plays on this object's
    // sound source unless "Music" is 0.
    void Awake() override;
    void SwitchMusic();
    void SwitchAudioEffects();
    // Hides the dimming page of the in-game boosters unless the glove is armed.
    void DeactiveBlackPageForInGameBoosters();
    // Asks the scene's "Adv Manager" for the rewarded video of that type.
    void ShowAdv(int type);
    // The scene's "Adv Manager" until the ads come: how ShowAdv asks it.
    std::function<void(int type)> showAdv;

    // The exit window's leave button: leaving this way costs a life.
    void LoadMainPage();
    // Returns after 1.5 s (after a win, with decreaseLive false). Ignored while a
    // return is under way.
    void LoadMainPageWithDelay(bool decreaseLive);
    // Returns at once (giving up after running out of moves). Ignored while a
    // return is under way.
    void LoadMainPageWithoutDelay(bool decreaseLive);

private:
    tav::Sequence ReturnToMainPage(double delay, bool decreaseLive);
    LevelManager* Level() const;
    // Whether the level has ended or is ending: won, out of moves, or over.
    bool LevelIsEnding() const;
    void CloseExitWindow();

    bool playBeforeExit_ = false;  // whether play was on when the exit window opened
    bool exitGoalCentred_ = false;  // a level of one goal: its goal stands alone in the exit window
};
