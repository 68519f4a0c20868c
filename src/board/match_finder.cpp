// Match detection: the group of one colour around a cell, its classification
// into lines, L and T shapes and squares, and the cheaper test whether moving
// one piece by one cell would make a match.

#include <algorithm>
#include <array>
#include <utility>

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "platform/services.h"

namespace {

// A step from an anchor in the shape tables, but an absolute cell in the corner list of
// Find2x2Matrix.
struct Offset {
    int dx, dy;
};

// The L and T shapes: the cells besides the anchor, in the order they are looked up.
constexpr std::array<Offset, 4> kRightSideUpL = {{{0, 1}, {0, 2}, {1, 2}, {2, 2}}};
// In the L shapes the anchor is the free end of the upright arm, not the corner, and y grows
// downwards. Anchored at (4,1), this one covers (4,1), (4,2), (4,3), (3,3) and (2,3).
constexpr std::array<Offset, 4> kMirroredRightSideUpL = {{{0, 1}, {0, 2}, {-1, 2}, {-2, 2}}};
constexpr std::array<Offset, 4> kUpsideDownL = {{{0, -1}, {0, -2}, {1, -2}, {2, -2}}};
constexpr std::array<Offset, 4> kMirroredUpsideDownL = {{{0, -1}, {0, -2}, {-1, -2}, {-2, -2}}};
// In the T shapes the anchor is the cell where bar and stem meet. Here the bar spans x - 1 to x +
// 1 and the stem goes two cells down.
constexpr std::array<Offset, 4> kStandardT = {{{-1, 0}, {1, 0}, {0, 1}, {0, 2}}};
constexpr std::array<Offset, 4> kUpsideDownT = {{{-1, 0}, {1, 0}, {0, -1}, {0, -2}}};
constexpr std::array<Offset, 4> kMirroredT = {{{0, -1}, {0, 1}, {1, 0}, {2, 0}}};
constexpr std::array<Offset, 4> kRotatedT = {{{0, -1}, {0, 1}, {-1, 0}, {-2, 0}}};

// Goes by the coordinates stored in the pieces, not by the grid's slots, and passes over null
// entries. Returns null when no piece in the list claims the cell.
MyGamePiece* FirstAt(const PieceList& pieces, int x, int y) {
    for (const auto& p : pieces)
        if (MyGamePiece* piece = p.get(); piece && piece->x == x && piece->y == y) return piece;
    return nullptr;
}

bool Contains(const PieceList& pieces, const MyGamePiece* piece) {
    return std::any_of(pieces.begin(), pieces.end(), [piece](const auto& p) { return p.get() == piece; });
}

// Compares against the growing target, so repeats within the source list are dropped too. The two
// lists must be different objects, because appending may move the elements being walked.
void AppendDistinct(PieceList& into, const PieceList& from) {
    for (const auto& p : from)
        if (!Contains(into, p.get())) into.push_back(p);
}

// Tries each piece of the group as the anchor, as the moved piece may sit anywhere in the shape.
// The result has exactly five pieces, anchor first, or is empty; group members outside the shape
// are left out.
PieceList CheckShape(const PieceList& matchingPieces, const MyGamePiece* givenItem, const std::array<Offset, 4>& shape) {
    if (!givenItem) return {};
    for (const auto& anchorRef : matchingPieces) {
        MyGamePiece* anchor = anchorRef.get();
        if (!anchor) continue;
        PieceList candidate{anchorRef};
        bool complete = true;
        for (const Offset& o : shape) {
            MyGamePiece* at = FirstAt(matchingPieces, anchor->x + o.dx, anchor->y + o.dy);
            if (!at) {
                complete = false;
                break;
            }
            candidate.emplace_back(at);
        }
        // A complete shape that misses the given piece's cell is passed over and the search goes
        // on with the next anchor.
        if (complete && FirstAt(candidate, givenItem->x, givenItem->y)) return candidate;
    }
    return {};
}

// Brings the pieces of a column together, from the smallest y on. The comparison reads through
// each entry, so the list must hold no null.
PieceList SortedByXThenY(PieceList pieces) {
    std::stable_sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
        return a->x != b->x ? a->x < b->x : a->y < b->y;
    });
    return pieces;
}

PieceList SortedByYThenX(PieceList pieces) {
    std::stable_sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    return pieces;
}

// The first run of at least three consecutive entries sharing a row (or a column).
PieceList FirstRunOfThree(const PieceList& sorted, bool sameRow) {
    PieceList run;
    for (const auto& p : sorted) {
        if (!run.empty() && (sameRow ? run.back()->y != p->y : run.back()->x != p->x)) {
            if (run.size() >= 3) return run;
            run.clear();
        }
        run.push_back(p);
    }
    // The last run is ended by the list and not by a change of row or column, so its length has to
    // be tested here.
    return run.size() >= 3 ? run : PieceList{};
}

}  // namespace

// ---- GetMatch -----------------------------------------------------------------------

MatchResult MyGrid::GetMatch(MyGamePiece* piece, int newX, int newY, bool findPattern, bool markAsMatched) {
    // Looks for the group around (newX, newY), taking the colour and the old position from the
    // given piece. A first pass collects the row and then the columns through it; if that is not
    // accepted, a second pass starts with the column. Each early return gives the default result
    // and leaves the matched flags alone.
    MatchResult none;
    if (!piece) return none;
    // The piece standing on the target cell starts the group as it is; scan tests colour and type
    // only for the cells beyond it.
    MyGamePiece* searched = Pieces.At(newX, newY);
    if (!searched) return none;
    if (piece->type != PieceType::Normal && !piece->matched && !searched->matched) return none;

    const int c = piece->color;
    const int px = piece->x, py = piece->y;
    // Walks from (x, y) by (dx, dy), collecting the pieces that extend the group.
    auto scan = [&](int x, int y, int dx, int dy, PieceList& out) {
        for (x += dx, y += dy;; x += dx, y += dy) {
            // Walks end at the given piece's own column or row, so its old place is not counted.
            // For a piece at (3,2) tried at (4,2), the walk to the left stops at once at x = 3.
            if (dx != 0 && x == px) return;
            if (dy != 0 && y == py) return;
            // The bounds are tested first, so that neither lookup after them is asked about a cell
            // off the board.
            if (x < 0 || y < 0 || x >= xDim || y >= yDim || IsPieceDeleted(x, y)) return;
            MyGamePiece* p = Pieces.At(x, y);
            // A piece already marked as matched ends the walk, which keeps it from joining a
            // second group.
            if (!p || p->type != PieceType::Normal || p->color != c || p->matched) return;
            out.emplace_back(p);
        }
    };
    // More than three pieces pass in whatever form, with the form left to FindPattern. Exactly
    // three must all be in one list: two in the row and one above them make an elbow and are
    // refused.
    auto accepted = [](const PieceList& m, const PieceList& h, const PieceList& v) {
        return m.size() > 3 || (m.size() == 3 && (h.size() == 3 || v.size() == 3));
    };

    PieceList H{searched}, V, M;
    scan(newX, newY, -1, 0, H);
    scan(newX, newY, 1, 0, H);
    // Reads one list while scan appends to the other. Appending to the list being walked would
    // invalidate the loop.
    for (const auto& h : H) {
        scan(h->x, h->y, 0, -1, V);
        scan(h->x, h->y, 0, 1, V);
    }
    AppendDistinct(M, H);
    AppendDistinct(M, V);
    if (!accepted(M, H, V)) {
        // Needed for a plain column of three: the first pass has the start piece in H alone, so H
        // holds 1 and V holds 2, and neither reaches 3. Starting V with that piece makes it 3.
        V = {searched};
        H.clear();
        M.clear();
        scan(newX, newY, 0, -1, V);
        scan(newX, newY, 0, 1, V);
        for (const auto& v : V) {
            scan(v->x, v->y, -1, 0, H);
            scan(v->x, v->y, 1, 0, H);
        }
        AppendDistinct(M, V);
        AppendDistinct(M, H);
        if (!accepted(M, H, V)) return none;
    }

    // Used only after a group has been accepted. The flags it sets are read by scan and by the
    // test at the top of GetMatch, so marking changes what later calls find.
    auto mark = [markAsMatched](const PieceList& list) {
        if (!markAsMatched) return;
        for (const auto& p : list)
            if (p) p->matched = true;
    };
    if (!findPattern) {
        // Marking has to come before the list is moved into the result, or there would be nothing
        // left to mark.
        mark(M);
        return {true, std::move(M), PatternType::None};
    }
    auto [pattern, shape] = FindPattern(M, H, V, searched);
    // An accepted group may still have no shape that FindPattern recognises; it then counts as no
    // match and nothing is marked.
    if (shape.empty()) return none;
    mark(shape);
    // With removeOutOfShapePieces the caller receives the whole group, though only the pieces of
    // the shape have been marked above.
    const bool wholeGroup = LM && LM->removeOutOfShapePieces;
    return {true, wholeGroup ? std::move(M) : std::move(shape), pattern};
}

// ---- Classification ------------------------------------------------------------------------

std::pair<PatternType, PieceList> MyGrid::FindPattern(const PieceList& matchingPieces, const PieceList& horizontalPieces,
                                                      const PieceList& verticalPieces, MyGamePiece* givenItem) {
    const size_t n = matchingPieces.size();
    // Without a level manager both restrictions are off, and groups of four or more go to
    // FindUnrestrictedPattern.
    const bool restrictFour = LM && LM->restrictFourPieceMatches;
    const bool restrictFive = LM && LM->restrictFivePieceMatches;
    if (n < 3) return {PatternType::None, {}};
    if (n == 3) {
        if (horizontalPieces.size() == 3) return {PatternType::ThreeInARow, matchingPieces};
        if (verticalPieces.size() == 3) return {PatternType::ThreeInAColumn, matchingPieces};
        return {PatternType::None, {}};
    }
    if (n == 4) {
        if (!restrictFour) return {FindUnrestrictedPattern(matchingPieces), matchingPieces};
        // The square test below depends on this order: the left column comes first, upper piece
        // before lower, as in (2,5), (2,6), (3,5), (3,6).
        const PieceList s = SortedByXThenY(matchingPieces);
        const bool oneRow = std::all_of(s.begin(), s.end(), [&](const auto& p) { return p->y == s[0]->y; });
        if (oneRow) return {PatternType::FourInARow, matchingPieces};
        const bool oneColumn = std::all_of(s.begin(), s.end(), [&](const auto& p) { return p->x == s[0]->x; });
        if (oneColumn) return {PatternType::FourInAColumn, matchingPieces};
        const bool square = s[0]->x == s[1]->x && s[1]->y == s[0]->y + 1 && s[2]->x == s[3]->x &&
                            s[3]->y == s[2]->y + 1 && s[2]->x == s[0]->x + 1 && s[2]->y == s[0]->y;
        if (square) return {PatternType::TwoByTwoMatrix, matchingPieces};
        // From here on the fourth piece is a leftover, and only a line of three is returned.
        if (horizontalPieces.size() == 3) return {PatternType::ThreeInARow, horizontalPieces};
        if (verticalPieces.size() == 3) return {PatternType::ThreeInAColumn, verticalPieces};
        if (PieceList run = FirstRunOfThree(s, true); !run.empty()) return {PatternType::ThreeInARow, run};
        // Reached when neither list has three entries. Starting from (4,3) with (5,3), (4,2) and
        // (4,1), both lists hold two, yet sorted by column the pieces (4,1) to (4,3) form the run.
        if (PieceList run = FirstRunOfThree(s, false); !run.empty()) return {PatternType::ThreeInAColumn, run};
        return {PatternType::None, {}};
    }
    if (!restrictFive) return {FindUnrestrictedPattern(matchingPieces), matchingPieces};

    const PieceList s = SortedByXThenY(matchingPieces);
    auto [direction, run] = GetMaxConsecutiveSequence(s, givenItem);
    const bool vertical = direction == "vertical";
    // A line of five comes before the other shapes, so it wins even where an L or T would fit as
    // well.
    if (run.size() >= 5) return {vertical ? PatternType::FiveInAColumn : PatternType::FiveInARow, run};
    using Check = PieceList (MyGrid::*)(const PieceList&, MyGamePiece*) const;
    // The order is the priority: the first check to return pieces decides, and the L shapes come
    // before the T shapes.
    static constexpr std::pair<PatternType, Check> shapes[] = {
        {PatternType::RightSideUpL, &MyGrid::CheckRightSideUpL},
        {PatternType::MirroredRightSideUpL, &MyGrid::CheckMirroredRightSideUpL},
        {PatternType::UpsideDownL, &MyGrid::CheckUpsideDownL},
        {PatternType::MirroredUpsideDownL, &MyGrid::CheckMirroredUpsideDownL},
        {PatternType::StandardT, &MyGrid::CheckStandardT},
        {PatternType::UpsideDownT, &MyGrid::CheckUpsideDownT},
        {PatternType::MirroredT, &MyGrid::CheckMirroredT},
        {PatternType::RotatedT, &MyGrid::CheckRotatedT},
    };
    for (const auto& [pattern, check] : shapes)
        if (PieceList found = (this->*check)(s, givenItem); !found.empty()) return {pattern, std::move(found)};
    // A square is preferred to a line of four or three, which are tried only once it has failed.
    if (PieceList square = Find2x2Matrix(s, givenItem); !square.empty())
        return {PatternType::TwoByTwoMatrix, std::move(square)};
    if (run.size() == 4) return {vertical ? PatternType::FourInAColumn : PatternType::FourInARow, run};
    if (run.size() == 3) return {vertical ? PatternType::ThreeInAColumn : PatternType::ThreeInARow, run};
    return {PatternType::None, {}};
}

// These wrappers share one signature so that FindPattern can hold them in a table; each adds just
// its own offsets.
PieceList MyGrid::CheckRightSideUpL(const PieceList& m, MyGamePiece* g) const { return CheckShape(m, g, kRightSideUpL); }
PieceList MyGrid::CheckMirroredRightSideUpL(const PieceList& m, MyGamePiece* g) const {
    return CheckShape(m, g, kMirroredRightSideUpL);
}
PieceList MyGrid::CheckUpsideDownL(const PieceList& m, MyGamePiece* g) const { return CheckShape(m, g, kUpsideDownL); }
PieceList MyGrid::CheckMirroredUpsideDownL(const PieceList& m, MyGamePiece* g) const {
    return CheckShape(m, g, kMirroredUpsideDownL);
}
PieceList MyGrid::CheckStandardT(const PieceList& m, MyGamePiece* g) const { return CheckShape(m, g, kStandardT); }
PieceList MyGrid::CheckUpsideDownT(const PieceList& m, MyGamePiece* g) const { return CheckShape(m, g, kUpsideDownT); }
PieceList MyGrid::CheckMirroredT(const PieceList& m, MyGamePiece* g) const { return CheckShape(m, g, kMirroredT); }
PieceList MyGrid::CheckRotatedT(const PieceList& m, MyGamePiece* g) const { return CheckShape(m, g, kRotatedT); }

PieceList MyGrid::Find2x2Matrix(const PieceList& pieces, MyGamePiece* target) const {
    if (!target) return {};
    const int tx = target->x, ty = target->y;
    // The square's top-left corner with the target as its top-left, top-right,
    // bottom-left and bottom-right cell.
    const std::array<Offset, 4> corners = {{{tx, ty}, {tx - 1, ty}, {tx, ty - 1}, {tx - 1, ty - 1}}};
    // For a target at (3,4) the corners are (3,4), (2,4), (3,3) and (2,3). When two squares
    // contain the target, the earlier corner wins.
    for (const Offset& c : corners) {
        PieceList inSquare;
        for (const auto& p : pieces)
            if (p && p->x >= c.dx && p->x <= c.dx + 1 && p->y >= c.dy && p->y <= c.dy + 1) inSquare.push_back(p);
        if (inSquare.size() == 4) return inSquare;
    }
    return {};
}

std::pair<std::string, PieceList> MyGrid::GetMaxConsecutiveSequence(const PieceList& pieces,
                                                                    MyGamePiece* targetPiece) const {
    // These values stand when no run of two or more contains the target: "horizontal" with an
    // empty list.
    std::string direction = "horizontal";
    PieceList best;
    auto walk = [&](const PieceList& sorted, bool sameRow, const char* name) {
        PieceList run;
        bool hasTarget = false;
        for (const auto& p : sorted) {
            // The sorted order keeps a row or column together, so a change of it ends the run, and
            // the target must then be met anew.
            if (!run.empty() && (sameRow ? run.back()->y != p->y : run.back()->x != p->x)) {
                run.clear();
                hasTarget = false;
            }
            run.push_back(p);
            hasTarget = hasTarget || p.get() == targetPiece;
            // The target may come late in a run; the pieces before it are kept and count once it
            // appears. The strict comparison means a later run must be longer, so with three in
            // the row and three in the column the row stays.
            if (run.size() >= 2 && run.size() > best.size() && hasTarget) {
                best = run;
                direction = name;
            }
        }
    };
    walk(SortedByYThenX(pieces), true, "horizontal");
    walk(SortedByXThenY(pieces), false, "vertical");
    return {direction, best};
}

PatternType MyGrid::FindUnrestrictedPattern(const PieceList& match) const {
    if (match.size() < 4) return PatternType::None;
    // Becomes the largest number of pieces that share a row or a column with one of them.
    size_t k = 0;
    for (const auto& p : match) {
        size_t sameRow = 0, sameColumn = 0;
        for (const auto& q : match) {
            sameRow += q->y == p->y;
            sameColumn += q->x == p->x;
        }
        k = std::max({k, sameRow, sameColumn});
    }
    if (match.size() >= 5) return k >= 5 ? PatternType::MinFiveConsecutivePieces : PatternType::MinFivePieces;
    // Four pieces that are not on one line end up here, a row of three with one piece beside it
    // included.
    if (k != 4) return PatternType::TwoByTwoMatrix;
    const MyGamePiece* pressed = pressedPiece.get();
    const MyGamePiece* entered = enteredPiece.get();
    // The name follows the direction of the swap, not of the line: pieces swapped within one row
    // give FourInAColumn, otherwise FourInARow.
    if (pressed && entered) return pressed->y == entered->y ? PatternType::FourInAColumn : PatternType::FourInARow;
    // Without both swapped pieces there is no direction to go by, so chance picks, and repeated
    // calls on the same group may differ.
    return runtime().random().Range(0, 2) == 0 ? PatternType::FourInARow : PatternType::FourInAColumn;
}

// ---- Would a move match? ---------------------------------------------------------------

bool MyGrid::CanMatch(MyGamePiece* piece, int x2, int y2) const {
    // Tests a move without making it: the piece stays where it is, and its colour is compared with
    // the cells around the target. Meant for steps of one cell; if the target is the piece's own
    // cell, no direction is set and the answer is false.
    if (!piece || !IsLive(piece->x, piece->y) || piece->type != PieceType::Normal) return false;
    const int px = piece->x, py = piece->y;
    const bool left = x2 < px, right = x2 > px, up = y2 < py, down = y2 > py;
    const bool horizontal = left || right, vertical = up || down;
    // The colour is read from the piece's present cell. The cells asked about may lie off the
    // board, such as x2 - 1 = -1 for a target in column 0, and are passed on as they are.
    auto same = [&](int x, int y) { return AreSameColor(px, py, x, y); };

    // The direction guards keep the piece from being compared with itself. Moving right from (3,2)
    // to (4,2), the cell at x2 - 1 is the one it leaves, so the left side is not looked at.
    if ((left || vertical) && same(x2 - 1, y2) && same(x2 - 2, y2)) return true;
    if (vertical && same(x2 - 1, y2) && same(x2 + 1, y2)) return true;
    if ((up || horizontal) && same(x2, y2 - 1) && same(x2, y2 - 2)) return true;
    // With the piece in the middle of a column, both neighbours must be others, so this holds for
    // sideways moves only; the row test above is its counterpart for moves up and down.
    if (horizontal && same(x2, y2 - 1) && same(x2, y2 + 1)) return true;
    if ((right || vertical) && same(x2 + 1, y2) && same(x2 + 2, y2)) return true;
    if ((down || horizontal) && same(x2, y2 + 1) && same(x2, y2 + 2)) return true;
    // The last four tests look for squares, one for each corner the target can take. Each is
    // limited to the two directions that keep the cell being left out of the square: here, moving
    // right would leave (x2 - 1, y2), which is part of it.
    if ((left || up) && same(x2, y2 - 1) && same(x2 - 1, y2) && same(x2 - 1, y2 - 1)) return true;
    if ((right || up) && same(x2, y2 - 1) && same(x2 + 1, y2) && same(x2 + 1, y2 - 1)) return true;
    if ((right || down) && same(x2, y2 + 1) && same(x2 + 1, y2) && same(x2 + 1, y2 + 1)) return true;
    if ((left || down) && same(x2, y2 + 1) && same(x2 - 1, y2) && same(x2 - 1, y2 + 1)) return true;
    return false;
}
