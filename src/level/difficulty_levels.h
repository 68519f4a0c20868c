#pragma once
// How a level of one difficulty looks and pays: its name (a "One Shot" level
// counts as passed once played, win or not), the coins and stars a win adds,
// the window images of the level scene and the tint of its texts.

#include <cstdint>
#include <string>

#include "platform/presentation.h"

inline constexpr const char* kOneShotDifficultyName = "One Shot";

struct DifficultyLevels {
    std::string name;
    int baseCoins = 0;
    int baseStars = 0;
    tav::Sprite PanelLeft, PanelRight, SettingsBarClosed, SettingsBarOpened, AwardWindow, OutOfMoveWindow,
        BuyBoosterWindow, ExitWindow, CloseButton;
    tav::Sprite IntroWindow;  // the main page's level-start window
    uint8_t ColorR = 255, ColorG = 255, ColorB = 255;

    tav::Color TextColor() const { return tav::Color{ColorR / 255.0f, ColorG / 255.0f, ColorB / 255.0f, 1.0f}; }
    bool IsOneShot() const { return name == kOneShotDifficultyName; }
};

