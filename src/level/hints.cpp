// Hints and the dead-lock reset. When the player stays idle the board shows the
// best move it can find by animating its pieces; when it finds no move at all
// (and no special piece to tap) it clears the normal pieces and refills.

#include "level/hints.h"

#include "platform/presentation.h"
#include "platform/services.h"

namespace hints {

namespace {

bool CanTakePart(const MyGamePiece* piece) {
    return piece && (piece->type == PieceType::Normal || (IsSpecialType(piece->type) && MyGrid::CanBeFired(*piece)));
}

// The tint of the image behind a hinted piece.
void TintHelpBackground(MyGamePiece& piece, const tav::Color& tint) {
    tav::GameObject* background = piece.gameObject().Find("Background For Help");
    if (!background) return;
    if (auto* sprite = background->GetComponent<tav::SpriteRenderer>()) sprite->color = tint;
    if (auto* image = background->GetComponent<tav::Image>()) image->color = tint;
}

tav::Color Rgba255(float r, float g, float b, float a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

}  // namespace

std::vector<HintMove> CollectMoves(MyGrid& grid) {
    std::vector<HintMove> moves;
    for (int x = 0; x < grid.xDim; ++x) {
        for (int y = 0; y < grid.yDim; ++y) {
            if (grid.IsPieceDeleted(x, y)) continue;
            MyGamePiece* piece = MyGrid::Pieces.At(x, y);
            if (!piece || piece->type != PieceType::Normal) continue;
            for (const Cell d : kDirections) {
                const int nx = x + d.x, ny = y + d.y;
                if (!grid.IsLive(nx, ny)) continue;
                MyGamePiece* neighbour = MyGrid::Pieces.At(nx, ny);
                if (!CanTakePart(neighbour)) continue;
                // Only a swap the board accepts is offered: GetMatch also finds bent
                // groups of four that the swap's own test (CanMatch) refuses.
                if (neighbour->type == PieceType::Normal && !grid.CanMatch(piece, nx, ny)) continue;
                MatchResult match = grid.GetMatch(piece, nx, ny, true, false);
                if (!match.found) continue;
                std::erase_if(match.pieces, [neighbour](const tav::Ref<MyGamePiece>& p) { return p == neighbour; });
                moves.push_back({piece, d.x, d.y, std::move(match.pieces), match.pattern});
            }
        }
    }
    return moves;
}

const HintMove* BestMove(const std::vector<HintMove>& moves) {
    const HintMove* best = nullptr;
    for (const HintMove& m : moves) {
        if (!best || m.matched.size() > best->matched.size() ||
            (m.matched.size() == best->matched.size() &&
             static_cast<int>(m.pattern) > static_cast<int>(best->pattern)))
            best = &m;
    }
    return best;
}

int HintKindForDirection(int dx, int dy) {
    if (dx > 0) return 1;
    if (dx < 0) return 2;
    if (dy > 0) return 3;
    return 4;
}

bool HelpTintOf(int color, tav::Color& tint) {
    switch (color) {
        case PieceColor::Yellow: tint = Rgba255(255, 218, 120, 1); return true;
        case PieceColor::Red: tint = Rgba255(255, 164, 159, 1); return true;
        case PieceColor::Pink: tint = Rgba255(255, 128, 244, 1); return true;
        case PieceColor::Blue: tint = Rgba255(180, 177, 255, 1); return true;
        case PieceColor::Green: tint = Rgba255(143, 255, 135, 1); return true;
        default: return false;
    }
}

}  // namespace hints

bool MyGrid::CanBeFired(const MyGamePiece& piece) {
    const auto* special = dynamic_cast<const MySpecialPiece*>(&piece);
    return special && !special->locked && !special->isOperating && !special->matched;
}

MyGamePiece* MyGrid::CheckAvailableSpecialPiece() const {
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            if (IsPieceDeleted(x, y)) continue;
            MyGamePiece* piece = Pieces.At(x, y);
            if (piece && IsSpecialType(piece->type) && CanBeFired(*piece)) return piece;
        }
    return nullptr;
}

void MyGrid::HintBestPossibleMatch() {
    const std::vector<hints::HintMove> moves = hints::CollectMoves(*this);
    const hints::HintMove* best = hints::BestMove(moves);
    if (!best) {
        if (MyGamePiece* special = CheckAvailableSpecialPiece()) {
            // No swap, but a special piece can be tapped twice: point at it.
            special->ShowBackgroundForHelp(0);
            return;
        }
        tav::LogInfo("No valid match or special piece found!");
        // Dead lock: the normal pieces go without counting toward the goals and the
        // refill builds a new board; its end clears the flag again.
        isClearedByDeadLock = true;
        ClearAllPieces(false);
        return;
    }

    for (const tav::Ref<MyGamePiece>& ref : best->matched) {
        MyGamePiece* piece = ref.get();
        if (!piece) continue;
        tav::Color tint;
        if (hints::HelpTintOf(piece->color, tint)) hints::TintHelpBackground(*piece, tint);
        piece->ShowBackgroundForHelp(0);
    }
    MyGamePiece* moving = best->moving.get();
    if (moving && !IsPieceDeleted(moving->x, moving->y)) {
        hints::TintHelpBackground(*moving, tav::Color{1, 1, 1, 1});
        moving->ShowBackgroundForHelp(hints::HintKindForDirection(best->dx, best->dy));
    }
}
