#pragma once
// The level session: which level is played, the move counter, the one or two
// goals and their counters, and the end of the level. It sits on the same scene
// object as the board (MyGrid).

#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

class AutoplayManager;

class LevelManager : public tav::Component {
public:
    // Goal types (stored as integers in the level table). 0..4 are also the
    // colours of normal pieces.
    enum class Types : int {
        Yellow = 0, Red, Pink, Blue, Green,
        Rocket, Bomb, PaperPlane, Lighting,
        Bubble, Stone, CakeYazdi, MarioHead, BotHead, Bamie, Badam, Chicken, Popcorn, Sohan,
        Aghigh, GiftBox, Pistachio, Doughnut, Date, Biscuit, SunflowerSeed, GiftBox_Empty,
        Carpet,
    };

    int Goal1Offset = 0, Goal2Offset = 0;
    bool useProgressStore = false;     // scene: play the player's next level ("FinalLevel")
    bool continueToNextLevel = false;  // scene: after a win reload the level scene at once
    float timeBetweenMoves = 5;        // scene: idle seconds before a hint or an automatic move

    int levelNumber = 1;
    int moveNumber = 0;  // moves granted by the level table
    bool TwoGoals = false;
    int Goal1Type = 0, Goal1Number = 0;
    int Goal2Type = 0, Goal2Number = 0;

    int difficulty = 0;
    int CurrentMoveNumber = 0;  // moves left
    bool IsGoal1Complete = false, IsGoal2Complete = false;
    int Goal1NumberTotal = 0, Goal2NumberTotal = 0;
    bool lose = false;  // the out-of-moves state is showing

    std::vector<bool> selections = std::vector<bool>(5, false);  // colours the level uses
    std::vector<int> availableNormalPieces;  // colours new normal pieces may take

    bool allowMakingSpecialPieces = true;
    bool forceUsingDefaultBackLightColor = false;
    tav::Color defaultBackLightColor{1, 1, 1, 1};
    bool forceUsingDefaultBackLightSprites = false;
    std::vector<tav::Sprite> defaultBackLightSprites;
    // Match-shape options: false classifies groups of four (five or more) by the
    // unrestricted rule; removeOutOfShapePieces clears the whole connected group.
    bool restrictFourPieceMatches = false;
    bool restrictFivePieceMatches = false;
    bool removeOutOfShapePieces = false;

    bool autoPlay = false;  // scene: the automatic player drives this level
    tav::Ref<AutoplayManager> autoplayManager;

    // ---- Operations of the level session (defined with it) ----------------------
    void DecreaseMoveNumber();
    void UpdateSpecialGoalsNumber(int goal);
    void GoalIsComplete(int GoalNumber);
    int FindGoalsLeftInTheScene(int goalType) const;
    void LoadLevelProperties(int LevelNumber);
    void LoadLevelComplete(int LevelNumber);
};
