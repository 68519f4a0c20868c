// Boosters on the board. The pre-game boosters chosen in the level-start window
// act once, shortly after the level starts: special pieces in place of normal
// ones, or every paper plane flying double. The in-game boosters are armed from
// the bar beside the board and applied to the next piece the player taps. No
// booster ever spends a move.

#include <string>

#include "board/my_grid.h"
#include "level/booster_manager.h"
#include "level/booster_properties.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/player_keys.h"

namespace {

// In-game booster numbers (InGameBoosterType).
constexpr int kHammer = 1, kBroom = 2, kKettleBell = 3, kFan = 4, kGlove = 5;

bool HasLayersLeft(const MyGamePiece& piece) { return !piece.steps.empty() && piece.currentStep > 0; }

// The normal pieces a pre-game booster may turn into a special: those whose hint
// has been told to stop (every piece that was on the board while play was still
// off), or else every normal piece.
PieceList BoosterCandidates(const MyGrid& grid) {
    PieceList settled, all;
    for (int x = 0; x < grid.xDim; ++x)
        for (int y = 0; y < grid.yDim; ++y) {
            if (grid.IsPieceDeleted(x, y)) continue;
            MyGamePiece* piece = MyGrid::Pieces.At(x, y);
            if (!piece || piece->type != PieceType::Normal) continue;
            all.emplace_back(piece);
            if (piece->StopAfterEnd) settled.emplace_back(piece);
        }
    return settled.empty() ? all : settled;
}

// Turns a random normal piece into `special`; false when the board has none.
bool PutSpecialOnRandomPiece(MyGrid& grid, PieceType special) {
    const PieceList candidates = BoosterCandidates(grid);
    if (candidates.empty()) return false;
    MyGamePiece* chosen = candidates[static_cast<size_t>(grid.runtime().random().Range(0, static_cast<int>(candidates.size())))].get();
    const int x = chosen->x, y = chosen->y;
    chosen->Clear(true);  // counts toward the goals like any cleared piece
    // The clear left a placeholder in the cell; the special takes its place.
    tav::Ref<MyGamePiece>& cell = MyGrid::Pieces[x][y];
    if (MyGamePiece* left = cell.get(); left && left != chosen) grid.runtime().Destroy(left->gameObject());
    cell.Reset();
    grid.SpawnNewPiece(x, y, special);
    if (grid.SpecialPieceCreateAudio) grid.Audio().PlayOneShot(grid.SpecialPieceCreateAudio);
    return true;
}

}  // namespace

// ---- Pre-game boosters ---------------------------------------------------------------

void MyGrid::UsePreGameBoosters() {
    tav::PlayerStore& store = runtime().store();
    for (int n = 1; n <= 3; ++n) {
        if (GetInt(store, keys::UsePreGameBooster(n)) != 1) continue;
        // The choice is only offered for a booster the player owns; a stale choice
        // of one no longer owned is not given for free.
        if (GetInt(store, keys::PreGameBooster(n)) <= 0) {
            tav::LogWarning("Pre-game booster {} was chosen but none is owned; not used", n);
            continue;
        }
        AddInt(store, keys::PreGameBooster(n), -1);
        if (n == 3)
            doublePlane = true;
        else
            RunBooster(n);
    }
}

void MyGrid::RunBooster(int type) {
    switch (type) {
        case 1:  // rocket and bomb: a bomb and a row cleaner
            if (PutSpecialOnRandomPiece(*this, PieceType::Bomb)) PutSpecialOnRandomPiece(*this, PieceType::Clear_Row);
            break;
        case 2:  // rainbow: a lighting piece
            PutSpecialOnRandomPiece(*this, PieceType::Lighting);
            break;
        default:
            tav::LogWarning("RunBooster: pre-game booster {} puts nothing on the board", type);
            break;
    }
}

// ---- In-game boosters ------------------------------------------------------------------

void MyGrid::UseInGameBooster(int type) {
    tav::LogInfo("use {}", type);
    if (type < 1 || type > BoosterManager::kBoosterCount) {
        tav::LogWarning("UseInGameBooster: there is no in-game booster {}", type);
        return;
    }
    if (GetInt(runtime().store(), keys::InGameBoosterCount(type)) > 0) {
        if (tav::GameObject* page = BlackPageForBoosters.get()) {
            page->SetActive(true);
            const size_t index = static_cast<size_t>(type - 1);
            if (!page->children().empty() && index < BoostersProperties.size())
                if (auto* image = page->children().front()->GetComponent<tav::Image>())
                    image->sprite = BoostersProperties[index];
        }
        InGameBoosterType = type;
        return;
    }
    // None left: offer three for coins.
    BoosterProperties* window = buybooster ? buybooster->GetComponent<BoosterProperties>() : nullptr;
    if (!window) {
        tav::LogWarning("UseInGameBooster: the level has no buy window for boosters");
        return;
    }
    if (window->ShowFor(type - 1) && canvas) canvas->Play("BuyBooster");
}

void MyGrid::RunInGameBooster(MyGamePiece* piece) {
    const int type = InGameBoosterType;
    if (!piece || type < 1 || type > BoosterManager::kBoosterCount) return;
    switch (type) {
        case kHammer:
            if (piece->type == PieceType::Empty) return;  // nothing to hit: the hammer stays armed
            if (IsSpecialType(piece->type)) {
                if (auto* special = dynamic_cast<MySpecialPiece*>(piece)) special->DoOperation(false);
            } else if (HasLayersLeft(*piece)) {
                piece->DecreaseStep();
            } else {
                piece->Clear(true);
            }
            Fill();
            break;
        case kBroom:
            StartSequence(ClearRow(piece->x, piece->y, false));
            break;
        case kKettleBell:
            StartSequence(ClearColumn(piece->x, piece->y, false));
            break;
        case kFan:
            isClearedByDeadLock = true;
            ClearAllPieces(false);
            break;
        case kGlove:
            if (piece->type == PieceType::Bubble || piece->type == PieceType::Stone) {
                DeactiveInGameBooster();  // a stone or bubble cannot be moved: nothing is used
                return;
            }
            glove = true;
            pressedPiece = piece;  // the next drag from it swaps freely
            break;
        default:
            break;
    }

    PlayerPlayed = true;
    const int left = AddInt(runtime().store(), keys::InGameBoosterCount(type), -1);
    if (boosterManager)
        if (tav::Text* label = boosterManager->CountLabel(type - 1)) label->SetText(PersianNumber(left));
    InGameBoosterType = 0;
    // The glove's page stays up until its swap is made.
    if (type != kGlove && BlackPageForBoosters) BlackPageForBoosters->SetActive(false);
}

void MyGrid::DeactiveInGameBooster() {
    InGameBoosterType = 0;
    if (BlackPageForBoosters) BlackPageForBoosters->SetActive(false);
}
