// Rating one side of an automatic move: what would happen if the piece at a
// cell moved one step (or, for a special piece, went off there), as five whole
// numbers, without changing the board.

#include <algorithm>
#include <ostream>

#include "autoplay/autoplay_manager.h"
#include "board/my_game_piece.h"
#include "board/my_grid.h"

MoveScore& MoveScore::operator+=(const MoveScore& o) {
    TargetColorValue += o.TargetColorValue;
    NonTargetAroundPiecesValue += o.NonTargetAroundPiecesValue;
    PatternValue += o.PatternValue;
    NonTargetSpecialPiecesValue += o.NonTargetSpecialPiecesValue;
    NonTargetNormalPiecesValue += o.NonTargetNormalPiecesValue;
    return *this;
}

bool MoveScore::AnyPositive() const {
    return TargetColorValue > 0 || NonTargetAroundPiecesValue > 0 || PatternValue > 0 ||
           NonTargetSpecialPiecesValue > 0 || NonTargetNormalPiecesValue > 0;
}

std::ostream& operator<<(std::ostream& os, const MoveScore& s) {
    return os << "(" << s.TargetColorValue << ", " << s.NonTargetAroundPiecesValue << ", " << s.PatternValue << ", "
              << s.NonTargetSpecialPiecesValue << ", " << s.NonTargetNormalPiecesValue << ")";
}

// A match is worth the special piece its shape earns (the board's own choice of
// piece); a line of three earns none and is worth a little.
int PatternScore(PatternType pattern) {
    switch (MyGrid::SetPieceType(pattern)) {
        case PieceType::PaperPlane: return 10;
        case PieceType::Clear_Column:
        case PieceType::Clear_Row: return 15;
        case PieceType::Bomb: return 20;
        case PieceType::Lighting: return 25;
        default: break;
    }
    // Reached only by shapes that earn none of the kinds above: a line of three stays well below
    // the 10 of the cheapest special, and any other shape is worth nothing.
    return pattern == PatternType::ThreeInARow || pattern == PatternType::ThreeInAColumn ? 3 : 0;
}

namespace {

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A piece serves an open goal through its colour, or through its family for
// the first two goals (a level has at most two).
bool BelongsToGoal(const MyGamePiece& piece, const std::vector<int>& targets) {
    if (Contains(targets, piece.color)) return true;
    if (!targets.empty() && Contains(piece.myFamilyColors, targets[0])) return true;
    if (targets.size() >= 2 && Contains(piece.myFamilyColors, targets[1])) return true;
    return false;
}

// Ignores null and keeps the order of first arrival. The search is linear, which suits the short
// lists of a single move.
void AddOnce(std::vector<MyGamePiece*>& list, MyGamePiece* piece) {
    if (piece && std::find(list.begin(), list.end(), piece) == list.end()) list.push_back(piece);
}

// Shifting by a negative count or by 64 and more is undefined, so a kind outside 0 to 63 gets no
// bit, and IsSpecial answers false for it while the view is taken.
uint64_t KindBit(PieceType type) {
    const auto v = static_cast<int32_t>(type);
    return (v >= 0 && v < 64) ? uint64_t{1} << v : 0;
}

}  // namespace

// Needs myGrid set and xDim and yDim up to date. The view is a copy: once pieces move or vanish on
// the board it no longer matches, and has to be taken again before further rating.
void AutoplayManager::TakeBoardView() {
    const MyGrid& grid = *myGrid;
    // Resets every cell, so nothing of an earlier scan survives: a deleted cell keeps a null
    // piece, kind Empty and colour -1. The lower bound of 0 stops a negative size from becoming a
    // huge unsigned one.
    cells_.assign(static_cast<size_t>(std::max(0, xDim * yDim)), CellView{});
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            CellView& c = cells_[static_cast<size_t>(x * yDim + y)];
            c.deleted = grid.IsPieceDeleted(x, y);
            c.piece = c.deleted ? nullptr : MyGrid::Pieces.At(x, y);
            if (c.piece) {
                c.type = c.piece->type;
                c.color = c.piece->color;
            }
        }
    specialKinds_ = 0;
    for (PieceType t : grid.SpecialTypes) specialKinds_ |= KindBit(t);
    viewTaken_ = true;
}

bool AutoplayManager::IsDeleted(int x, int y) const {
    // Without a view, or for a cell outside it, the question goes to the board itself, so rating a
    // single move also works outside a scan.
    if (const CellView* c = ViewAt(x, y)) return c->deleted;
    return myGrid->IsPieceDeleted(x, y);
}

bool AutoplayManager::IsSpecial(PieceType type) const {
    if (viewTaken_) return (specialKinds_ & KindBit(type)) != 0;
    const auto& list = myGrid->SpecialTypes;
    return std::find(list.begin(), list.end(), type) != list.end();
}

// A cheap test that can only rule a match out: true means one like-coloured neighbour, not a
// group, and GetMatch still has to decide.
bool AutoplayManager::MayMatchAt(const MyGamePiece& piece, int tx, int ty) const {
    for (Cell d : kDirections) {
        const int nx = tx + d.x, ny = ty + d.y;
        // The piece will have left its own cell, so it must not count as its own neighbour. Moving
        // from (3,4) to (4,4) leaves (5,4), (4,3) and (4,5) to look at.
        if ((d.x == 0 && d.y == 0) || (nx == piece.x && ny == piece.y)) continue;
        if (nx < 0 || ny < 0 || nx >= xDim || ny >= yDim) continue;
        if (const CellView* c = ViewAt(nx, ny)) {
            if (c->piece && c->type == PieceType::Normal && c->color == piece.color) return true;
            continue;
        }
        const MyGamePiece* n = MyGrid::Pieces.At(nx, ny);
        if (n && n->type == PieceType::Normal && n->color == piece.color && !IsDeleted(nx, ny))
            return true;
    }
    return false;
}

// GatherAffected must run first, since it fills the lists that both raters read; they add to the
// score it may have started. Although const, the method writes the shared working lists, so two
// calls on one object must not overlap.
MoveScore AutoplayManager::GetMoveScore(int initalX, int initalY, PieceType initalPieceType,
                                        Cell direction) const {
    MoveScore score;
    MyGrid* grid = myGrid.get();
    if (!grid) return score;
    const Cell target{initalX + direction.x, initalY + direction.y};
    // For direction (0,0) the target is the piece's own cell. A step off the board or onto a
    // deleted cell scores zero.
    if (target.x < 0 || target.y < 0 || target.x >= xDim || target.y >= yDim || IsDeleted(target.x, target.y))
        return score;
    if (!GatherAffected(*grid, initalX, initalY, initalPieceType, target, score)) return score;
    RateAffected(*grid, score);
    RateObstaclesNextToSeeds(*grid, score);
    return score;
}

bool AutoplayManager::GatherAffected(MyGrid& grid, int initalX, int initalY, PieceType initalPieceType,
                                     Cell target, MoveScore& score) const {
    const int nx = target.x, ny = target.y;
    const PieceGrid& pieces = MyGrid::Pieces;
    std::vector<MyGamePiece*>& affected = affected_;
    std::vector<MyGamePiece*>& seeds = seeds_;
    // The lists are members and still hold the pieces of the previous call; clearing them keeps
    // their memory for reuse.
    affected.clear();
    seeds.clear();
    auto collect = [&](int x, int y) {
        if (IsDeleted(x, y)) return;
        if (MyGamePiece* p = pieces.At(x, y)) affected.push_back(p);
    };

    switch (initalPieceType) {
        case PieceType::Normal: {
            MyGamePiece* moving = pieces.At(initalX, initalY);
            MyGamePiece* other = pieces.At(nx, ny);
            if (!moving || !other) return false;
            // A piece that is neither normal nor special cannot be swapped with, so such a move is
            // worth nothing.
            if (other->type != PieceType::Normal && !IsSpecial(other->type)) return false;
            // The shortcut applies only to a normal piece when neither side is already marked as
            // matched; in the other cases the match finder is asked directly.
            if (moving->type == PieceType::Normal && !moving->matched && !other->matched &&
                !MayMatchAt(*moving, nx, ny))
                return false;
            MatchResult match = grid.GetMatch(moving, nx, ny, true, false);
            if (!match.found) return false;
            score.PatternValue = PatternScore(match.pattern);
            // The match finder names the group's cell at the target by the piece
            // standing there now; the move puts the moving piece there, so that is
            // the piece counted (its own cell is still its starting one).
            for (const auto& p : match.pieces) AddOnce(affected, p.get() == other ? moving : p.get());
            // Matched pieces are both removed and hit their neighbours, so they go into both
            // lists. The line and bomb cases leave the seeds empty and earn nothing for obstacles
            // beside their area.
            seeds.assign(affected.begin(), affected.end());
            break;
        }
        case PieceType::Clear_Column:
            // The sweep runs through the target cell, where the swap puts the piece: from (3,4)
            // moved by (1,0) it takes column 4, not column 3.
            for (int y = 0; y < yDim; ++y) collect(nx, y);
            break;
        case PieceType::Clear_Row:
            for (int x = 0; x < xDim; ++x) collect(x, ny);
            break;
        case PieceType::Bomb:
            // The bounds on dy keep |dx| + |dy| at 2 or less, a diamond of 1 + 3 + 5 + 3 + 1 = 13
            // cells. Around the corner (0,0) only 6 of them lie on the board.
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2 + std::abs(dx); dy <= 2 - std::abs(dx); ++dy) {
                    const int x = nx + dx, y = ny + dy;
                    if (x >= 0 && y >= 0 && x < xDim && y < yDim) collect(x, y);
                }
            break;
        case PieceType::PaperPlane:
            // Only a seed: the piece at the target is not counted as removed, and the score comes
            // solely from obstacles beside it.
            AddOnce(seeds, pieces.At(nx, ny));
            break;
        case PieceType::Lighting: {
            const MyGamePiece* lit = pieces.At(nx, ny);
            // Both lists stay empty here, so the raters add nothing to this count. With 12 pieces
            // of a goal colour the target worth is 12. Any other kind at the target, including the
            // lighting piece itself when set off in place, leaves the score at zero.
            if (lit && lit->type == PieceType::Normal) {
                const int count = grid.FindCountOfColorOnScene(lit->color);
                if (Contains(grid.targetColors, lit->color))
                    score.TargetColorValue = count;
                else
                    score.NonTargetNormalPiecesValue = count;
            }
            break;
        }
        default:
            break;
    }
    return true;
}

void AutoplayManager::RateAffected(const MyGrid& grid, MoveScore& score) const {
    std::vector<MyGamePiece*>& unique = unique_;
    unique.clear();
    // A piece gathered twice must still count once, or its worth would be doubled.
    for (MyGamePiece* p : affected_) AddOnce(unique, p);
    for (const MyGamePiece* p : unique) {
        if (BelongsToGoal(*p, grid.targetColors)) {
            // The goal test comes first, so a special piece that serves a goal counts 3 here and
            // not as a special besides. Two normal goal pieces and a goal obstacle cleared by
            // matches give 1 + 1 + 2 = 4. An obstacle that serves no goal falls through all
            // branches and adds nothing.
            score.TargetColorValue += p->type == PieceType::Normal ? 1 : (p->clearByMatch ? 2 : 3);
        } else if (p->type != PieceType::Normal && dynamic_cast<const MySpecialPiece*>(p)) {
            // (a normal piece never carries the special behaviour: no cast needed)
            ++score.NonTargetSpecialPiecesValue;
        } else if (p->type == PieceType::Normal || IsSpecial(p->type)) {
            ++score.NonTargetNormalPiecesValue;
        }
    }
}

void AutoplayManager::RateObstaclesNextToSeeds(const MyGrid& grid, MoveScore& score) const {
    // Where each seed stands now.
    const PieceGrid& pieces = MyGrid::Pieces;
    std::vector<MyGamePiece*>& obstacles = obstacles_;
    obstacles.clear();
    for (const MyGamePiece* seed : seeds_) {
        for (int i = seed->x - 1; i <= seed->x + 1; ++i)
            for (int j = seed->y - 1; j <= seed->y + 1; ++j) {
                if (i < 0 || j < 0 || i >= xDim || j >= yDim || IsDeleted(i, j)) continue;
                MyGamePiece* near = pieces.At(i, j);
                // The loops cover the whole 3 by 3 block, and IsAdjacent narrows it down. An
                // obstacle touching several seeds is listed once, so it is not paid for each of
                // them.
                if (near && near->clearByMatch && MyGrid::IsAdjacent(seed, near)) AddOnce(obstacles, near);
            }
    }
    // Each obstacle is rated once per open goal: with two goals, one that serves only the first
    // adds 2 to the target worth and 1 to the around worth. Without open goals nothing is added.
    for (int goal : grid.targetColors)
        for (const MyGamePiece* o : obstacles) {
            if (o->color == goal || Contains(o->myFamilyColors, goal))
                score.TargetColorValue += 2;
            else
                ++score.NonTargetAroundPiecesValue;
        }
}
