// The sweep after every refill step: every match on the board is cleared, with
// the special pieces its pattern earns, its sound and its carpet.

#include <algorithm>

#include "board/my_grid.h"
#include "level/level_manager.h"

// Sweeps the cells row by row from the top left and asks GetMatch for a match through each live
// Normal piece. A match either becomes a special piece or starts its own clearing sequence, and
// the scan goes straight on to the next cell. The result tells whether at least one match was
// found.
bool MyGrid::ClearAllValidMatches(bool ignore) {
    bool found = false;
    for (int y = 0; y < yDim; ++y) {
        for (int x = 0; x < xDim; ++x) {
            if (IsPieceDeleted(x, y)) continue;
            MyGamePiece* piece = Pieces.At(x, y);
            if (!piece || piece->type != PieceType::Normal) continue;
            MatchResult match = GetMatch(piece, x, y, true, true);
            if (!match.found) continue;

            const PieceType special = SetPieceType(match.pattern);
            // Count stands for a pattern that earns no special piece; without a level session,
            // special pieces are allowed.
            const bool makeSpecial = (!LM || LM->allowMakingSpecialPieces) && special != PieceType::Count;
            if (makeSpecial) {
                MyGamePiece* made = ProducingSpecialPiece(match.pieces, special);
                if (ignore && made &&
                    std::none_of(specialPieceToIgnoreList.begin(), specialPieceToIgnoreList.end(),
                                 [&](const auto& p) { return p == made; }))
                    specialPieceToIgnoreList.emplace_back(made);
            } else {
                StartSequence(ClearInOrder(match.pieces));
            }
            if (match.pieces.size() > 2 && !isAudioPlaying) StartSequence(PlayAudio());
            DoCarpeting(match.pieces);
            freeTime = 0;
            found = true;
        }
    }
    return found;
}
