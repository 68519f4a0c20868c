// Line clearers and the bomb, and the chained firing of the specials they hit.
//
// Each effect marks the board busy, waits 0.05 s, walks its cells, and hands the
// specials it met to a chain that fires them one after another and then refills.

#include <algorithm>
#include <cstdlib>

#include "board/my_grid.h"
#include "level/board_effects.h"
#include "platform/runtime.h"

namespace {

bool IsIgnored(const MyGrid& grid, const MyGamePiece* piece) {
    return std::any_of(grid.specialPieceToIgnoreList.begin(), grid.specialPieceToIgnoreList.end(),
                       [&](const tav::Ref<MyGamePiece>& p) { return p.get() == piece; });
}

// One walk of a line clear: the carpet flag it carries and the specials it met.
struct LineWalk {
    MyGrid& grid;
    bool carpet;
    PieceList& activation;

    // Carpet spreads from the origin, or from the first carpeted cell met, to
    // every cleared piece and every special further along.
    void CarpetStep(MyGamePiece& piece) {
        if (carpet)
            grid.DoCarpeting(&piece);
        else
            carpet = grid.IsCarpeted(piece.x, piece.y);
    }

    void Visit(int x, int y) {
        MyGamePiece* piece = effects::PieceAt(grid, x, y);
        if (!piece || IsIgnored(grid, piece)) return;
        if (IsSpecialType(piece->type)) {
            activation.emplace_back(piece);
            CarpetStep(*piece);
        } else if (effects::HasLayersLeft(*piece)) {
            piece->DecreaseStep();
        } else {
            CarpetStep(*piece);
            piece->Clear(true);
        }
    }
};

}  // namespace

tav::Vec2 MyGrid::GetWorldPositionForParticels(int x, int y) const {
    const tav::Vec3 origin = gameObject().position();
    return {origin.x - static_cast<float>(xDim) / 2.0f + static_cast<float>(x) + 0.5f,
            origin.y + static_cast<float>(yDim) / 2.0f - static_cast<float>(y) - 0.5f};
}

tav::Sequence MyGrid::ClearRow(int originX, int Row, bool forceCarpeting) {
    boardIsBusy = true;
    co_await tav::Wait(0.05);
    PieceList activation;
    const auto originCarpet = [&] { return forceCarpeting || IsCarpeted(originX, Row); };
    LineWalk walk{*this, originCarpet(), activation};
    for (int x = originX; x < xDim; ++x) walk.Visit(x, Row);
    walk.carpet = originCarpet();
    for (int x = originX - 1; x >= 0; --x) walk.Visit(x, Row);
    specialPieceToIgnoreList.clear();
    StartSequence(DoOperations3(std::move(activation)));
}

tav::Sequence MyGrid::ClearColumn(int Column, int originY, bool forceCarpeting) {
    boardIsBusy = true;
    co_await tav::Wait(0.05);
    PieceList activation;
    const auto originCarpet = [&] { return forceCarpeting || IsCarpeted(Column, originY); };
    LineWalk walk{*this, originCarpet(), activation};
    for (int y = originY; y < yDim; ++y) walk.Visit(Column, y);
    walk.carpet = originCarpet();
    for (int y = originY - 1; y >= 0; --y) walk.Visit(Column, y);
    specialPieceToIgnoreList.clear();
    StartSequence(DoOperations3(std::move(activation)));
}

tav::Sequence MyGrid::Bomb(int x, int y, bool forceCarpeting) {
    boardIsBusy = true;
    co_await tav::Wait(0.05);
    // The flag is fixed for the whole blast.
    const bool carpet = forceCarpeting || IsCarpeted(x, y);
    PieceList activation;
    // The diamond of the 13 cells at most two steps from the centre.
    for (int j = y - 2; j <= y + 2; ++j)
        for (int i = x - 2; i <= x + 2; ++i) {
            if (std::abs(i - x) + std::abs(j - y) > 2) continue;
            MyGamePiece* piece = effects::PieceAt(*this, i, j);
            if (!piece || IsIgnored(*this, piece)) continue;
            if (IsSpecialType(piece->type)) {
                activation.emplace_back(piece);
            } else if (effects::HasLayersLeft(*piece)) {
                piece->DecreaseStep();
                continue;
            } else {
                piece->Clear(true);
            }
            if (carpet) DoCarpeting(piece);
        }
    specialPieceToIgnoreList.clear();
    StartSequence(DoOperations3(std::move(activation)));
}

tav::Sequence MyGrid::DoOperations3(PieceList specialPiecesToActivate) {
    // Keep the first occurrence of each piece, in order.
    PieceList chain;
    for (const tav::Ref<MyGamePiece>& p : specialPiecesToActivate)
        if (std::none_of(chain.begin(), chain.end(), [&](const tav::Ref<MyGamePiece>& q) { return q.SameAs(p); }))
            chain.push_back(p);

    for (const tav::Ref<MyGamePiece>& entry : chain) {
        auto* special = dynamic_cast<MySpecialPiece*>(entry.get());
        if (!special || special->selected) continue;  // gone meanwhile, or already in a chain
        special->selected = true;
        special->fastOperation = true;
        const bool plane = special->type == PieceType::PaperPlane;
        special->DoOperation(false);
        PlayerPlayed = true;
        enableHelp = false;  // no hint while the chain runs
        co_await tav::Wait(plane ? 0.075 : 0.1);
    }
    Fill();
}

tav::Sequence MyGrid::DoOperations() {
    // The list may grow while earlier entries fire; walk it by index.
    for (size_t i = 0; i < specialPieces.size(); ++i) {
        auto* special = dynamic_cast<MySpecialPiece*>(specialPieces[i].get());
        if (!special) continue;
        for (const char* child : {"Sprite For Showing", "Sprite"})
            if (tav::GameObject* look = special->gameObject().Find(child)) {
                if (auto* sprite = look->GetComponent<tav::SpriteRenderer>()) sprite->color = {1, 0, 1, 1};
                if (auto* image = look->GetComponent<tav::Image>()) image->color = {1, 0, 1, 1};
            }
        special->selected = true;
        special->DoOperation(false);
        PlayerPlayed = true;
        enableHelp = false;
        co_await tav::Wait(0.2);
    }
    specialPieces.clear();
    Fill();
}

tav::Sequence MyGrid::DelayedOperation(tav::Ref<MySpecialPiece> piece, float delay) {
    if (!piece) co_return;
    piece->selected = true;
    piece->fastOperation = true;
    co_await tav::Wait(delay);
    if (piece) piece->DoOperation(false);
}
