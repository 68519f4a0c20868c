// Starting a level: which level, the difficulty theme, the background, the move
// counter with its granted extra moves, the goal icons and the obstacle goals'
// surplus on the board.

#include <algorithm>
#include <array>
#include <string>

#include "autoplay/autoplay_manager.h"
#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "board/piece_catalog.h"
#include "board/piece_type.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "progress/player_keys.h"
#include "presentation/persian_digits.h"
#include "presentation/text_tags.h"

using namespace tav;

namespace {

constexpr double kMatchSoundsAfter = 3.0;

// The piece kind whose name is the goal type's name; the rocket goal stands for
// both line cleaners and shows the column cleaner.
std::optional<PieceType> PieceKindOfGoal(int goalType) {
    static constexpr std::array<const char*, 28> kNames = {
        "Yellow", "Red", "Pink", "Blue", "Green", "Clear_Column", "Bomb", "PaperPlane", "Lighting", "Bubble",
        "Stone", "CakeYazdi", "MarioHead", "BotHead", "Bamie", "Badam", "Chicken", "Popcorn", "Sohan", "Aghigh",
        "GiftBox", "Pistachio", "Doughnut", "Date", "Biscuit", "SunflowerSeed", "GiftBox_Empty", "Carpet"};
    if (goalType < 0 || goalType >= static_cast<int>(kNames.size())) return std::nullopt;
    return PieceTypeFromName(kNames[static_cast<size_t>(goalType)]);
}

// The bigger member of `kind`'s family that the board's layout holds (a gift box in
// four wrappings for a gift-box goal), if any.
const PieceKindSettings* FamilyMemberOnBoard(const MyGrid& board, PieceType kind) {
    const PieceCatalog& catalog = PieceCatalog::Shipped();
    for (const PiecePosition& obstacle : board.ObstaclesPieces) {
        if (obstacle.type == kind) continue;
        const PieceKindSettings* member = catalog.Find(obstacle.type);
        if (member && std::find(member->family.begin(), member->family.end(), kind) != member->family.end())
            return member;
    }
    return nullptr;
}

}  // namespace

MyGrid* LevelManager::Board() const { return GetComponent<MyGrid>(); }

const DifficultyLevels* LevelManager::CurrentDifficulty() const {
    if (difficulty < 0 || difficulty >= static_cast<int>(difficultyLevels.size())) return nullptr;
    return &difficultyLevels[static_cast<size_t>(difficulty)];
}

bool LevelManager::IsOneShotLevel() const {
    const DifficultyLevels* d = CurrentDifficulty();
    return d && d->IsOneShot();
}

void LevelManager::OnEnable() {
    autoplayManager = GetComponent<AutoplayManager>();
    ChooseLevel();
    PlayerStore& store = runtime().store();
    coinConvertTimes = GetInt(store, keys::CoinConvertTimes);

    // The board has loaded the same level's line when it was created; enabling
    // it builds and fills the board.
    if (MyGrid* board = Board()) board->SetEnabled(true);

    if (enableDifficultyLevels) ApplyDifficultyTheme();
    if (enableRandomBackground && backgroundObject && !levelBackgrounds.empty())
        backgroundObject->sprite =
            levelBackgrounds[static_cast<size_t>(runtime().random().Range(0, static_cast<int>(levelBackgrounds.size())))];

    ShowNumber(LevelNumberShower, levelNumber);
    // The extra moves of a rewarded video on the level-start window are used once.
    CurrentMoveNumber = moveNumber + GetInt(store, keys::AdditionalMovement);
    ShowMoves();
    SetInt(store, keys::AdditionalMovement, 0);
    // A doubling taken for a win that was never confirmed does not carry over.
    store.DeleteKey(std::string(keys::Counter3Multiple.name));

    ShowGoalIcons();
    Goal1NumberTotal = Goal1Number;
    Goal2NumberTotal = Goal2Number;
    RefreshCurrencyLabels();

    StartSequence(EnableAudios());

    FindObstacleGoalOffsets();
}

void LevelManager::FindObstacleGoalOffsets() {
    // An obstacle goal counts the obstacles left beyond the surplus the board
    // starts with.
    if (Goal1Type > static_cast<int>(Types::Rocket)) Goal1Offset = FindGoalsLeftInTheScene(Goal1Type) - Goal1Number;
    if (TwoGoals && Goal2Type > static_cast<int>(Types::Rocket))
        Goal2Offset = FindGoalsLeftInTheScene(Goal2Type) - Goal2Number;
}

void LevelManager::ChooseLevel() {
    const PlayerStore& store = runtime().store();
    if (autoPlay && autoplayManager && autoplayManager->autoplayRange)
        levelNumber = GetInt(store, keys::LevelNumber);
    else if (useProgressStore)
        levelNumber = GetInt(store, keys::FinalLevel);
    else if (GetInt(store, keys::ContinueToNextLevel) == 1)
        levelNumber = GetInt(store, keys::LastPlayedLevel) + 1;
}

void LevelManager::ApplyDifficultyTheme() {
    const DifficultyLevels* d = CurrentDifficulty();
    if (!d) {
        if (!difficultyLevels.empty())
            LogWarning("Level {} has difficulty {}, but only {} difficulties are defined; the level is not themed.", levelNumber, difficulty, difficultyLevels.size());
        return;
    }
    const std::pair<Ref<Image>*, const Sprite*> images[] = {
        {&PanelLeft, &d->PanelLeft},
        {&PanelRight, &d->PanelRight},
        {&SettingsBarClosed, &d->SettingsBarClosed},
        {&SettingsBarOpened, &d->SettingsBarOpened},
        {&AwardWindow, &d->AwardWindow},
        {&OutOfMoveWindow, &d->OutOfMoveWindow},
        {&BuyBoosterWindow, &d->BuyBoosterWindow},
        {&ExitWindow, &d->ExitWindow},
        {&CloseButtonInOutOfMoveWindow, &d->CloseButton},
        {&CloseButtonInBuyBoosterWindow, &d->CloseButton},
    };
    // An image the theme does not name keeps the scene's own.
    for (const auto& [image, sprite] : images)
        if (*image && *sprite) (*image)->sprite = *sprite;
    for (const Ref<Text>& label : texts) {
        if (!label) continue;
        label->color = d->TextColor();
        const std::string plain = WithoutColorTags(label->text);
        if (plain != label->text) label->SetText(plain);
    }
}

void LevelManager::ShowGoalIcons() {
    if (Goal1Sprite) Goal1Sprite->sprite = GoalIcon(Goal1Type);
    ShowNumber(Goal1Counter, Goal1Number);
    if (TwoGoals) {
        if (Goal2Sprite) Goal2Sprite->sprite = GoalIcon(Goal2Type);
        ShowNumber(Goal2Counter, Goal2Number);
    } else {
        CentreSingleGoal(Goal1Sprite, Goal2Sprite, PanelRight);
        if (Goal2Sprite) runtime().Destroy(Goal2Sprite->gameObject());
    }
}

void LevelManager::CentreSingleGoal(const Ref<Image>& goal1, const Ref<Image>& goal2, const Ref<Image>& plate) {
    // The one goal stands midway between the two slots, alone.
    if (!goal1 || !goal2) return;
    Transform& at = goal1->gameObject().transform;
    at.position.x = (at.position.x + goal2->gameObject().transform.position.x) / 2;
    // The picture behind the slots has a one-goal variant with a single slot in the middle.
    if (!plate || !plate->sprite) return;
    const std::string single = plate->sprite.name + "_single";
    if (ReadTextAsset("art/" + single + ".svg")) plate->sprite = Sprite{single};
}

Sprite LevelManager::GoalIcon(int goalType) {
    auto sceneIcon = [&]() -> Sprite {
        if (goalType >= 0 && goalType < static_cast<int>(GoalsTypes.size()))
            return GoalsTypes[static_cast<size_t>(goalType)];
        LogWarning("No goal icon for goal type {}", goalType);
        return {};
    };
    if (goalType == static_cast<int>(Types::Carpet) || goalType < static_cast<int>(Types::Rocket)) return sceneIcon();

    // Pieces show their own look: the first layer of a layered kind, else its sprite.
    MyGrid* board = Board();
    const std::optional<PieceType> kind = PieceKindOfGoal(goalType);
    if (!board || !kind) return sceneIcon();
    // A goal whose pieces stand on the board in more layers than the plain kind has
    // shows them as they stand there at the start.
    if (const PieceKindSettings* member = FamilyMemberOnBoard(*board, *kind)) {
        const std::string& look = member->steps.empty() ? member->sprite : member->steps.back();
        if (!look.empty()) return Sprite{look};
    }
    auto it = board->PiecePrefabDict.find(*kind);
    if (it == board->PiecePrefabDict.end() || !it->second) return sceneIcon();

    // Built under a switched-off holder, so the piece never wakes up, and gone at
    // the end of the frame.
    GameObject& holder = runtime().CreateObject("Goal Icon Template");
    holder.SetActive(false);
    GameObject* piece = runtime().Instantiate(it->second, {}, 0, &holder);
    Sprite icon;
    if (auto* p = piece ? piece->GetComponent<MyGamePiece>() : nullptr; p && !p->steps.empty())
        icon = p->steps.front();
    else if (GameObject* sprite = piece ? piece->Find("Sprite") : nullptr)
        if (auto* renderer = sprite->GetComponent<SpriteRenderer>()) icon = renderer->sprite;
    runtime().Destroy(holder);
    return icon ? icon : sceneIcon();
}

void LevelManager::ShowNumber(const Ref<Text>& label, int value) const {
    if (label) label->SetText(PersianNumber(value));
}

void LevelManager::ShowMoves() { ShowNumber(MoveCounter, CurrentMoveNumber); }

void LevelManager::RefreshCurrencyLabels() {
    const PlayerStore& store = runtime().store();
    ShowNumber(CoinsTotal, GetInt(store, keys::Coins));
    ShowNumber(StarTotal, GetInt(store, keys::Stars));
}

Sequence LevelManager::EnableAudios() {
    co_await Wait(kMatchSoundsAfter);
    if (MatchAudios) MatchAudios->SetActive(true);
    if (auto* sound = GetComponent<AudioSource>()) sound->SetEnabled(true);
}

void LevelManager::LoadLevelProperties(int LevelNumber) {
    if (MyGrid* board = Board()) board->LoadLevelProperties(LevelNumber);
}

void LevelManager::LoadLevelComplete(int LevelNumber) {
    MyGrid* board = Board();
    if (board) board->SetEnabled(false);
    for (const auto& child : gameObject().children()) runtime().Destroy(child.get());
    LoadLevelProperties(LevelNumber);
    if (board) board->SetEnabled(true);
}
