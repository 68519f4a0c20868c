#pragma once
// The level session: which level is played, the move counter, the one or two
// goals and their counters, and the end of the level. It sits on the same scene
// object as the board (MyGrid).
//
// The class is declared here once; its operations are defined by concern:
//   level_manager_start.cpp    choosing the level, theming, goal icons, rebuilding
//   level_manager_goals.cpp    moves, goal accounting, goal completion
//   level_end.cpp              the end presentations (win, out of moves)
//   out_of_moves.cpp           the offer of extra moves and leaving the window
//   level_progress.cpp         paying the win, saving progress, quitting

#include <string>
#include <vector>

#include "level/difficulty_levels.h"
#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class AutoplayManager;
class MyGamePiece;
class MyGrid;
class RewardFlight;
class NumberCounter;
class Settings;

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
    static constexpr int kGoalTypeCount = 28;
    static constexpr int kCarpetGoal = static_cast<int>(Types::Carpet);  // the carpet goal type

    // The end presentations, as animation states of the interface ("Canvas").
    static constexpr const char* kCompleteLevel = "Canvas-CompleteLevel";
    static constexpr const char* kOutOfMove = "Canvas-OutOfMove";
    static constexpr const char* kOutOfMoveBack = "Canvas-OutOfMove-Back";
    static constexpr const char* kOutOfCoin = "Canvas-OutOfCoin";
    static constexpr const char* kMoveCounterWarning = "Panel-MoveCounter";

    // For obstacle goals: how many pieces of the goal type the board holds beyond
    // the goal count at level start.
    int Goal1Offset = 0, Goal2Offset = 0;
    bool useProgressStore = false;     // scene: play the player's next level ("FinalLevel")
    bool continueToNextLevel = false;  // scene: after a win reload the level scene at once
    float timeBetweenMoves = 5;        // scene: idle seconds before a hint or an automatic move

    int levelNumber = 1;
    tav::Ref<tav::Text> LevelNumberShower;
    int moveNumber = 0;  // moves granted by the level table; after a loss, the moves offered for sale
    tav::Ref<tav::Text> MoveCounter;  // shows CurrentMoveNumber; its Animator has the warning
    bool TwoGoals = false;
    int Goal1Type = 0;
    tav::Ref<tav::Image> Goal1Sprite;
    int Goal1Number = 0;
    tav::Ref<tav::Text> Goal1Counter;
    int Goal2Type = 0;
    tav::Ref<tav::Image> Goal2Sprite;
    int Goal2Number = 0;
    tav::Ref<tav::Text> Goal2Counter;
    tav::AudioClip GoalComplete;  // scene

    // The win window: goal reward, moves-left reward, total (what the win credits,
    // the level's base coins included), and the base coins on a line of their own.
    tav::Ref<NumberCounter> Counter1, Counter2, Counter3;
    tav::Ref<tav::Text> BaseRewardText;
    tav::Ref<tav::Text> CoinsTotal, RequiredCoinsForThisPurchase, AdditonalMoves;
    tav::Ref<tav::Image> Coin;
    tav::Ref<tav::Text> StarTotal;
    // The win window's coins and star flying to its balances after the confirm.
    tav::Ref<RewardFlight> rewardFlight;
    tav::Ref<tav::GameObject> OutOfMove, BlackPage;
    tav::Ref<tav::Image> Goal1InOutOfMove, Goal2InOutOfMove;
    tav::Ref<tav::GameObject> OutOfCoin;
    tav::Ref<tav::GameObject> MatchAudios;  // switched on 3 s after the start
    tav::Ref<tav::GameObject> quickButtonsClose;

    bool enableRandomBackground = true;
    tav::Ref<tav::SpriteRenderer> backgroundObject;
    std::vector<tav::Sprite> levelBackgrounds;
    tav::Ref<Settings> settings;
    std::vector<tav::Ref<MyGamePiece>> allPieces;  // not used
    std::vector<tav::Sprite> GoalsTypes;            // scene: one icon per goal type

    bool enableDifficultyLevels = true;
    int difficulty = 0;
    std::vector<DifficultyLevels> difficultyLevels;  // scene
    tav::Ref<tav::Image> PanelLeft, PanelRight, SettingsBarClosed, SettingsBarOpened, AwardWindow,
        OutOfMoveWindow, BuyBoosterWindow, ExitWindow, CloseButtonInOutOfMoveWindow, CloseButtonInBuyBoosterWindow;
    std::vector<tav::Ref<tav::Text>> texts;  // tinted by difficulty

    int CurrentMoveNumber = 0;  // moves left
    bool IsGoal1Complete = false, IsGoal2Complete = false;
    int Goal1NumberTotal = 0, Goal2NumberTotal = 0;
    bool lose = false;  // the out-of-moves state is showing

    std::vector<bool> selections = std::vector<bool>(5, false);  // colours the level uses
    std::vector<int> availableNormalPieces;  // colours new normal pieces may take

    std::vector<int> requiredCoinsList;  // scene: rising prices of extra moves
    bool extraMovesFromPurchases = false;  // scene: offers grow with the times the player ran out
    int coinConvertTimes = 0;  // move purchases made on this level (mirrors "CoinConvertTimes")
    int requiredCoins = 0;     // price of the current offer
    tav::Ref<tav::Image> bigStar2, bigStar3;  // shown on a win of a "One Shot" level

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

    float LevelCompleteScoreMultiplier = 1, movesLeftScoreMultiplier = 1;
    tav::AudioClip loseSound;  // scene
    tav::Ref<tav::GameObject> AdWindow;             // rewarded-video offer on half of the wins
    tav::Ref<tav::GameObject> additionalMoveByAdv;  // extra moves for a video, in the out-of-moves window
    bool showAd = false;

    // ---- Start of a level (level_manager_start.cpp) ------------------------------
    void OnEnable() override;
    // Switches the match sounds on after 3 s, so none plays while the board fills.
    tav::Sequence EnableAudios();
    void LoadLevelProperties(int LevelNumber);
    // Rebuilds the board of another level in place.
    void LoadLevelComplete(int LevelNumber);

    // ---- Moves and goals (level_manager_goals.cpp) ----------------------------------
    void DecreaseMoveNumber();
    // Counts a cleared piece toward the goals it serves (the piece's clearing step).
    void CountClearedPiece(const MyGamePiece& piece);
    // Whether a piece serves a goal type: its colour value, or one of its family's.
    static bool ServesGoal(const MyGamePiece& piece, int goalType);
    void UpdateSpecialGoalsNumber(int goal);
    void GoalIsComplete(int GoalNumber);
    int FindGoalsLeftInTheScene(int goalType) const;
    // The surplus of obstacle goals on the board (Goal1Offset, Goal2Offset).
    void FindObstacleGoalOffsets();
    bool AllGoalsComplete() const { return IsGoal1Complete && (!TwoGoals || IsGoal2Complete); }

    // ---- End of a level (level_end.cpp, out_of_moves.cpp, level_progress.cpp) --------
    tav::Sequence LoseAfterDelay();
    tav::Sequence PlayAnimation(std::string AnimationName);
    tav::Sequence SettingOutOfMoveWindow();
    void ConvertCoinToMove();
    void AddMove(int value);
    void ShowAdvButtonRandomy();
    void WinBackToMainScene();
    void SaveProgress();
    void AccessoriesWindow();
    void OnApplicationQuit() override;

    // The offer after running out of moves for the PlayedTimes-th time.
    static int OfferedMoves(int playedTimes, bool extraMovesFromPurchases);
    // The price of the next offer after `purchases` purchases on this level.
    static int PriceOfExtraMoves(const std::vector<int>& requiredCoinsList, int purchases);

    // The board on the same object.
    MyGrid* Board() const;
    // The current difficulty's record, or null without a difficulty list (or
    // with an index the list does not have).
    const DifficultyLevels* CurrentDifficulty() const;
    bool IsOneShotLevel() const;
    int BaseReward() const;  // the difficulty's base coins (0 without a difficulty list)

    // A level with one goal: goal 1 is moved midway between the two slots, and the
    // picture behind them takes its one-slot variant ("NAME_single") where the art has one.
    static void CentreSingleGoal(const tav::Ref<tav::Image>& goal1, const tav::Ref<tav::Image>& goal2,
                                 const tav::Ref<tav::Image>& plate);

private:
    void ChooseLevel();
    void ApplyDifficultyTheme();
    void ShowGoalIcons();
    // The out-of-moves window's goal icons show how many of each goal are still missing.
    void ShowGoalsMissingInOutOfMove();
    tav::Sprite GoalIcon(int goalType);
    void ShowNumber(const tav::Ref<tav::Text>& label, int value) const;
    void ShowMoves();
    void RefreshCurrencyLabels();
    void DestroyCompletedGoalIconsInOutOfMove();
    void SetRewardCounters();
    int GoalReward() const;
    int MovesReward() const;
    int TotalReward() const;
    tav::Animator* CanvasAnimator() const;
    void SetPlay(bool enabled);
    void AutoplayBookkeeping(const std::string& AnimationName);

    tav::SequenceHandle loseDelay_;  // the running LoseAfterDelay
};

// The panel of the out-of-moves window; its own leave button.
class OutOfMove : public tav::Component {
public:
    tav::Ref<tav::GameObject> additionalMove;  // the last offer: extra moves for a video
    tav::Ref<tav::GameObject> outOfCoin;       // the not-enough-coins panel, which the offer replaces
    tav::Ref<Settings> settings;

    // First press shows the video offer, the second leaves (and costs a life).
    void Exit();
};
