// Colour clearing: the lighting piece clears every normal piece of one colour,
// turns them into specials and fires them, or (two lightings) clears the board.
//
// The board is always scanned column by column, x from 0, and within a column
// from the top row down, passing over cells cut out of the shape.

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "board/my_grid.h"
#include "level/board_effects.h"
#include "level/level_manager.h"
#include "platform/runtime.h"

namespace {

// The colour with the most normal pieces on the board; ties go to the colour met
// first in the scan. `leaveOutGoals` leaves the level's goal colours out;
// `none` is the answer when no colour is counted.
int ChooseColor(const MyGrid& grid, bool leaveOutGoals, int none) {
    const LevelManager* lm = grid.LM.get();
    std::vector<std::pair<int, int>> tally;  // colour, count, in order of first meeting
    for (int x = 0; x < grid.xDim; ++x)
        for (int y = 0; y < grid.yDim; ++y) {
            const MyGamePiece* piece = effects::PieceAt(grid, x, y);
            if (!piece || piece->type != PieceType::Normal) continue;
            if (leaveOutGoals && lm && (piece->color == lm->Goal1Type || piece->color == lm->Goal2Type)) continue;
            auto it = std::find_if(tally.begin(), tally.end(), [&](const auto& e) { return e.first == piece->color; });
            if (it == tally.end())
                tally.emplace_back(piece->color, 1);
            else
                ++it->second;
        }
    int choice = none, most = 0;
    for (const auto& [color, count] : tally)
        if (count > most) {
            most = count;
            choice = color;
        }
    return choice;
}

// The cell of a piece that its caller takes off the board at once.
std::optional<Cell> CellOf(const MyGamePiece* piece) {
    if (!piece) return std::nullopt;
    return Cell{piece->x, piece->y};
}

}  // namespace

int MyGrid::FindCountOfColorOnScene(int color) const {
    int count = 0;
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y)
            if (const MyGamePiece* piece = effects::PieceAt(*this, x, y))
                if (piece->type == PieceType::Normal && piece->color == color) ++count;
    return count;
}

tav::Sequence MyGrid::ClearColor(tav::Ref<MyGamePiece> originPiece, int color) {
    if (color == -10) color = ChooseColor(*this, false, -10);
    // The lighting piece leaves the board at once; its cell is what counts.
    const std::optional<Cell> origin = CellOf(originPiece.get());
    boardIsBusy = true;
    co_await tav::Wait(0.05);
    const bool carpet = origin && IsCarpeted(origin->x, origin->y);
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            MyGamePiece* piece = effects::PieceAt(*this, x, y);
            if (!piece || piece->type != PieceType::Normal || piece->color != color) continue;
            if (effects::HasLayersLeft(*piece)) {
                piece->DecreaseStep();
                continue;
            }
            piece->Clear(true);
            if (carpet) DoCarpeting(piece);
        }
    // The specials the swap's sweep made were kept from this effect only.
    specialPieceToIgnoreList.clear();
    Fill();
}

tav::Sequence MyGrid::ClearColorWithSpecial(int type, tav::Ref<MyGamePiece> lightingPiece) {
    boardIsBusy = true;
    GamePlayEnable = false;
    const int color = ChooseColor(*this, true, 1);
    const std::optional<Cell> origin = CellOf(lightingPiece.get());
    const PieceType special = static_cast<PieceType>(type);
    co_await tav::Wait(0.05);

    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            enableHelp = false;
            boardIsBusy = true;
            MyGamePiece* piece = effects::PieceAt(*this, x, y);
            if (!piece || piece->type != PieceType::Normal || piece->color != color) continue;

            piece->Clear(true);
            if (origin && IsCarpeted(origin->x, origin->y)) DoCarpeting(piece);

            // Successive line cleaners alternate row, column, row, ... across the level.
            PieceType made = special;
            if (special == PieceType::Clear_Column || special == PieceType::Clear_Row) {
                made = b % 2 == 0 ? PieceType::Clear_Row : PieceType::Clear_Column;
                ++b;
            }
            MyGamePiece* created = effects::ReplaceWithNewPiece(*this, x, y, made, piece);
            effects::PlayOnBoard(*this, SpecialPieceCreateAudio);
            if (auto* newSpecial = dynamic_cast<MySpecialPiece*>(created)) {
                if (made == PieceType::PaperPlane) {
                    paperPlaneFlock.emplace_back(newSpecial);
                    StartSequence(ActivatePaperPlaneFlock());
                } else {
                    newSpecial->DoVibrate();
                    specialPieces.emplace_back(newSpecial);
                }
            }
            co_await tav::Wait(0.1);
        }
    StartSequence(DoOperations());
}

void MyGrid::ClearAllPieces(bool carpetAll) {
    effects::PlayOnBoard(*this, ClearAllPieceAudio);
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            MyGamePiece* piece = effects::PieceAt(*this, x, y);
            if (!piece || !piece->clearByResetBoard) continue;
            if (isClearedByDeadLock) {
                // A reshuffle takes away normal pieces only; layers, carpet and goals stay.
                if (piece->type == PieceType::Normal) piece->Clear(true);
                continue;
            }
            if (effects::HasLayersLeft(*piece)) {
                piece->DecreaseStep();
                continue;
            }
            piece->Clear(true);
            if (carpetAll) DoCarpeting(piece);
        }
    Fill();
}
