#pragma once
// Small helpers shared by the board's special effects (line clearers and bomb,
// colour clearing, paper planes, obstacles and carpet).

#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "board/piece_type.h"
#include "platform/presentation.h"
#include "platform/scene.h"

namespace effects {

// An obstacle that still has layers to lose before a hit clears it.
inline bool HasLayersLeft(const MyGamePiece& piece) { return !piece.steps.empty() && piece.currentStep > 0; }

// The piece in a live cell of the board, or null (off the board, cut out of the
// shape, or no piece).
MyGamePiece* PieceAt(const MyGrid& grid, int x, int y);

// Plays a clip once on the board's own sound player; an absent clip plays nothing.
void PlayOnBoard(MyGrid& grid, const tav::AudioClip& clip);

// The firing sound and explosion that a special kind's template carries.
struct SpecialLook {
    tav::AudioClip DestroyAudio;
    tav::Template Explosion;
};
SpecialLook LookOfSpecial(MyGrid& grid, PieceType kind);

// Creates an explosion effect at the centre of cell (x, y) as a child of the
// board; it is removed again once it has played. An absent template does nothing.
void SpawnExplosion(MyGrid& grid, const tav::Template& effect, int x, int y);

// Puts a new piece of `type` into a cell whose content has just been cleared:
// the placeholder that the clear left there is discarded first.
MyGamePiece* ReplaceWithNewPiece(MyGrid& grid, int x, int y, PieceType type, const MyGamePiece* cleared);

}  // namespace effects
