// Choosing the automatic player's move: scan every cell and direction, rate
// what each swap or set-off would do, and pick one by the designers' rules.

#include <algorithm>
#include <tuple>

#include "autoplay/autoplay_manager.h"
#include "board/my_game_piece.h"
#include "board/my_grid.h"

namespace {

bool IsLineCleaner(PieceType t) { return t == PieceType::Clear_Row || t == PieceType::Clear_Column; }

// Orders candidates high to low by a key, keeping the scan order among equals.
template <class Key>
void SortHighToLow(std::vector<const MoveCandidate*>& list, Key key) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const MoveCandidate* a, const MoveCandidate* b) { return key(*a) > key(*b); });
}

auto FullKey(const MoveCandidate& c) {
    const MoveScore& s = c.score;
    return std::make_tuple(s.TargetColorValue, s.NonTargetAroundPiecesValue, s.PatternValue,
                           s.NonTargetSpecialPiecesValue, s.NonTargetNormalPiecesValue, c.largerRow);
}
auto PatternKey(const MoveCandidate& c) { return std::make_tuple(c.score.PatternValue, c.largerRow); }
auto PriorityKey(const MoveCandidate& c) { return std::make_tuple(c.pairPriority, c.largerRow); }

}  // namespace

// ---- The scan ------------------------------------------------------------------

std::vector<MoveCandidate> AutoplayManager::CollectCandidates(std::optional<AutoplayDecision>* immediate) {
    std::vector<MoveCandidate> candidates;
    RefreshBoardSize();
    if (!myGrid) return candidates;
    std::optional<AutoplayDecision> swapNow;
    pairMemo_.assign(static_cast<size_t>(std::max(0, xDim * yDim * 2)), PairMemo{});
    TakeBoardView();
    for (int x = 0; x < xDim && !swapNow; ++x)
        for (int y = 0; y < yDim && !swapNow; ++y)
            for (Cell dir : kDirections) {
                RateCell(x, y, dir, candidates, swapNow);
                if (swapNow) break;
            }
    viewTaken_ = false;
    if (swapNow && immediate) *immediate = swapNow;
    return candidates;
}

void AutoplayManager::RateCell(int x, int y, Cell dir, std::vector<MoveCandidate>& out,
                               std::optional<AutoplayDecision>& immediate) {
    MyGrid& grid = *myGrid;
    const int tx = x + dir.x, ty = y + dir.y;
    if (tx < 0 || ty < 0 || tx >= xDim || ty >= yDim) return;
    const CellView* ca = ViewAt(x, y);
    const CellView* cb = ViewAt(tx, ty);
    if (!ca || !cb || !ca->piece || !cb->piece) return;  // deleted, or no piece
    MyGamePiece* a = ca->piece;
    MyGamePiece* b = cb->piece;
    const bool inPlace = dir == Cell{0, 0};
    const bool aNormal = a->type == PieceType::Normal, bNormal = b->type == PieceType::Normal;
    const bool aSpecial = IsSpecial(a->type), bSpecial = IsSpecial(b->type);

    // 1. A colour-clearing piece beside a goal colour (or another one) is swapped at once.
    // A piece is never swapped with itself, so these need a real neighbour.
    if (!inPlace) {
        const bool swapNow =
            (a->type == PieceType::Lighting && b->type == PieceType::Lighting) ||
            (a->type == PieceType::Lighting && (bNormal || bSpecial) && IsTarget(b->color)) ||
            (b->type == PieceType::Lighting && (aNormal || aSpecial) && IsTarget(a->color));
        if (swapNow) {
            AutoplayDecision d;
            d.kind = AutoplayDecision::Kind::ImmediateSwap;
            d.move.pieceA = a;
            d.move.pieceB = b;
            d.move.direction = dir;
            immediate = d;
            return;
        }
    }

    std::optional<MoveScore> score;
    const bool symmetric = !inPlace && ((aNormal && bNormal) || (aNormal && bSpecial) || (aSpecial && bNormal));
    PairMemo* memo = symmetric ? PairMemoOf(x, y, dir) : nullptr;
    if (memo && memo->known) {
        score = memo->score;  // the same pair seen from its other end
    } else if (aNormal && bNormal && !inPlace) {
        // 2. Two normal pieces: both sides, when either does anything. A swap that
        // the board would bounce back (no line or square either way) is no move:
        // the match finder also knows bent groups of four that a swap does not
        // accept, and choosing one of those would repeat the refused swap for ever.
        const bool aMatches = MayMatchAt(*a, tx, ty) && grid.CanMatch(a, tx, ty);
        if (aMatches || (MayMatchAt(*b, x, y) && grid.CanMatch(b, x, y))) {
            const MoveScore sa = GetMoveScore(x, y, PieceType::Normal, dir);
            const MoveScore sb = GetMoveScore(tx, ty, PieceType::Normal, -dir);
            if (sa.AnyPositive() || sb.AnyPositive()) score = sa + sb;
        }
    } else if (!inPlace && ((aNormal && bSpecial) || (aSpecial && bNormal))) {
        // 3. A normal piece and a special one: both sides, whatever they give.
        score = GetMoveScore(x, y, a->type, dir) + GetMoveScore(tx, ty, b->type, -dir);
    } else if (aSpecial && inPlace) {
        // 4. A special piece set off where it stands.
        score = GetMoveScore(x, y, a->type, dir);
    } else if (aSpecial && bSpecial) {
        // 5. Two special pieces swapped together.
        score = RateSpecialPair(*a, *b, x, y, dir);
    }
    if (memo && !memo->known) *memo = {true, score};
    if (!score) return;

    MoveCandidate c;
    c.pieceA = a;
    c.pieceB = b;
    c.direction = dir;
    c.score = *score;
    c.pairPriority = PairPriority(a->type, inPlace ? PieceType::Normal : b->type);
    c.largerRow = std::max(a->y, b->y);
    out.push_back(std::move(c));
}

AutoplayManager::PairMemo* AutoplayManager::PairMemoOf(int x, int y, Cell dir) {
    // A pair is kept under its left or upper cell, as seen going right or down.
    int cx = x, cy = y, slot = 0;
    if (dir.x == -1) cx = x - 1;
    if (dir.y != 0) slot = 1;
    if (dir.y == -1) cy = y - 1;
    const size_t i = (static_cast<size_t>(cx) * static_cast<size_t>(yDim) + static_cast<size_t>(cy)) * 2 + slot;
    return i < pairMemo_.size() ? &pairMemo_[i] : nullptr;
}

std::optional<MoveScore> AutoplayManager::RateSpecialPair(const MyGamePiece& a, const MyGamePiece& b, int x, int y,
                                                          Cell dir) const {
    const PieceType ta = a.type, tb = b.type;
    if (ta == PieceType::PaperPlane && tb == PieceType::PaperPlane)
        return GetMoveScore(x, y, PieceType::PaperPlane, dir) + GetMoveScore(x + dir.x, y + dir.y, tb, -dir);
    if (ta == PieceType::Lighting || tb == PieceType::Lighting) {
        MoveScore s;
        s.TargetColorValue = 500;
        return s;
    }
    const bool aCarrier = IsLineCleaner(ta) || ta == PieceType::Bomb;
    const bool bCarrier = IsLineCleaner(tb) || tb == PieceType::Bomb;
    // The plane carries the other effect to its target: rated from the plane's cell.
    if (ta == PieceType::PaperPlane && bCarrier) return GetMoveScore(x, y, PieceType::PaperPlane, dir);
    if (tb == PieceType::PaperPlane && aCarrier)
        return GetMoveScore(x + dir.x, y + dir.y, PieceType::PaperPlane, dir);
    if (IsLineCleaner(ta) && IsLineCleaner(tb))
        return GetMoveScore(x, y, PieceType::Clear_Row, {}) + GetMoveScore(x, y, PieceType::Clear_Column, {});
    if ((IsLineCleaner(ta) && tb == PieceType::Bomb) || (ta == PieceType::Bomb && IsLineCleaner(tb))) {
        MoveScore s;
        for (int row = y - 1; row <= y + 1; ++row) s += GetMoveScore(x, row, PieceType::Clear_Row, {});
        for (int col = x - 1; col <= x + 1; ++col) s += GetMoveScore(col, y, PieceType::Clear_Column, {});
        return s;
    }
    return std::nullopt;  // two bombs, or kinds that do not combine
}

// ---- The choice -----------------------------------------------------------------

AutoplayDecision AutoplayManager::ChooseMove() {
    AutoplayDecision decision;
    std::optional<AutoplayDecision> immediate;
    const std::vector<MoveCandidate> candidates = CollectCandidates(&immediate);
    if (immediate) return *immediate;
    if (const std::optional<size_t> chosen = ChooseAmong(candidates)) {
        decision.kind = AutoplayDecision::Kind::Candidate;
        decision.move = candidates[*chosen];
    }
    return decision;
}

std::optional<size_t> AutoplayManager::ChooseAmong(const std::vector<MoveCandidate>& candidates) const {
    if (candidates.empty()) return std::nullopt;
    std::vector<const MoveCandidate*> all;
    all.reserve(candidates.size());
    for (const MoveCandidate& c : candidates) all.push_back(&c);
    auto index = [&](const MoveCandidate* c) { return static_cast<size_t>(c - candidates.data()); };

    // 1. Goal moves.
    std::vector<const MoveCandidate*> goal;
    for (const MoveCandidate* c : all)
        if (c->score.TargetColorValue >= minTargetColorValue) goal.push_back(c);
    if (!goal.empty()) {
        SortHighToLow(goal, FullKey);
        return index(goal.front());
    }

    // 2. Big shapes, when nothing around is worth more and no strong combination waits.
    const bool quiet = std::all_of(all.begin(), all.end(), [](const MoveCandidate* c) {
        return c->score.NonTargetAroundPiecesValue < 2 && c->pairPriority < 30;
    });
    if (quiet) {
        std::vector<const MoveCandidate*> big;
        for (const MoveCandidate* c : all)
            if (c->score.PatternValue >= 50) big.push_back(c);
        if (!big.empty()) {
            SortHighToLow(big, PatternKey);
            return index(big.front());
        }
    }

    // 3. Combination moves, then shapes, then whatever is worth most.
    std::vector<const MoveCandidate*> byPriority = all;
    SortHighToLow(byPriority, PriorityKey);
    if (byPriority.front()->pairPriority > 5) return index(byPriority.front());
    std::vector<const MoveCandidate*> byPattern = all;
    SortHighToLow(byPattern, PatternKey);
    if (byPattern.front()->score.PatternValue > 9) return index(byPattern.front());
    SortHighToLow(all, FullKey);
    return index(all.front());
}
