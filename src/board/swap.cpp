// The player's touches turned into moves: press, slide onto a neighbour (or
// release over it), double taps on special pieces; the swap and how it is
// resolved. The board's per-frame step is in level/board_step.cpp.

#include <algorithm>
#include <string>

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "platform/services.h"

namespace {

// Puts each piece into the other's cell and moves it there.
void Exchange(MyGrid& grid, MyGamePiece& a, MyGamePiece& b) {
    const int ax = a.x, ay = a.y, bx = b.x, by = b.y;
    MyGrid::Pieces[ax][ay] = &b;
    MyGrid::Pieces[bx][by] = &a;
    a.Move(bx, by, grid.FillTime);
    b.Move(ax, ay, grid.FillTime);
}

bool InItsCell(const MyGamePiece& piece) { return MyGrid::Pieces.At(piece.x, piece.y) == &piece; }

}  // namespace

// ---- Gesture ------------------------------------------------------------------------

static void ForgetGesture(MyGrid& grid) {
    grid.pressedPiece.Reset();
    grid.enteredPiece.Reset();
    grid.doubleTouch1.Reset();
    grid.doubleTouch2.Reset();
}

void MyGrid::PressPiece(MyGamePiece* piece) {
    if (LM && LM->CurrentMoveNumber == 0) {
        // No moves left: play stays off, also after the running refill.
        GamePlayEnable = false;
        canEnableGamePlayAfterFill = false;
        ForgetGesture(*this);
    } else if (GamePlayEnable) {
        if (InGameBoosterType <= 0) {
            pressedPiece = piece;
            enteredDuringPress = false;
        }
        else if (enableIngameBoosters)
            RunInGameBooster(piece);
    } else {
        ForgetGesture(*this);
    }
}

void MyGrid::EnterPiece(MyGamePiece* piece) {
    if (GamePlayEnable) {
        enteredPiece = piece;
        enteredDuringPress = true;
    } else {
        ForgetGesture(*this);
    }
}

void MyGrid::ReleasePiece(MyGamePiece* /*piece*/) {
    if (!GamePlayEnable) {
        ForgetGesture(*this);
        return;
    }
    if (!pressedPiece) return;  // the gesture already ended (a swipe swaps on entering)
    if (!enteredPiece) enteredPiece = pressedPiece;  // a tap
    // A tap on a piece that is not the neighbour of the piece tapped before starts
    // a gesture of its own: the earlier tap must not swallow the first tap of a
    // double tap.
    if (!enteredDuringPress && enteredPiece != pressedPiece && !IsAdjacent(pressedPiece.get(), enteredPiece.get())) {
        enteredPiece = pressedPiece;
        doubleTouch1.Reset();
        doubleTouch2.Reset();
    }

    if (pressedPiece == enteredPiece) {
        if (!doubleTouch1)
            doubleTouch1 = pressedPiece;
        else
            doubleTouch2 = pressedPiece;
        if (doubleTouch2 && doubleTouch2 == doubleTouch1 && IsSpecialType(doubleTouch2->type)) {
            auto* special = dynamic_cast<MySpecialPiece*>(doubleTouch2.get());
            if (special && !special->locked && !special->isOperating) {
                PlayerPlayed = true;
                special->DoOperation(false);
                if (LM) LM->DecreaseMoveNumber();
            }
            ForgetGesture(*this);
            return;
        }
    }
    if (IsAdjacent(pressedPiece.get(), enteredPiece.get())) SwapPieces(pressedPiece.get(), enteredPiece.get());
}

void MyGrid::LetGoPiece() {
    if (pressedPiece && enteredPiece != pressedPiece) ForgetGesture(*this);
}

bool MyGrid::IsAdjacent(const MyGamePiece* Piece1, const MyGamePiece* Piece2) {
    if (!Piece1 || !Piece2) return false;
    const int dx = Piece1->x - Piece2->x, dy = Piece1->y - Piece2->y;
    return (dx == 0 && (dy == 1 || dy == -1)) || (dy == 0 && (dx == 1 || dx == -1));
}

// ---- The swap -------------------------------------------------------------------------

namespace {

// A swap the board accepts costs a move.
void TakeMove(MyGrid& grid) {
    grid.PlayerPlayed = true;
    if (grid.LM) grid.LM->DecreaseMoveNumber();
}

// The glove exchanges any two neighbours, without a check and without a move.
void SwapWithGlove(MyGrid& grid, MyGamePiece& a, MyGamePiece& b) {
    grid.glove = false;
    Exchange(grid, a, b);
    grid.PlayerPlayed = true;
    if (grid.ClearAllValidMatches(false)) grid.Fill();
    if (grid.BlackPageForBoosters) grid.BlackPageForBoosters->SetActive(false);
}

// Two normal pieces: a swap that makes no line goes back; one that does is cleared
// (or makes its special) and the board refills.
void SwapNormals(MyGrid& grid, MyGamePiece& a, MyGamePiece& b) {
    const bool firstMatches = grid.CanMatch(&a, b.x, b.y);
    const bool secondMatches = grid.CanMatch(&b, a.x, a.y);
    if (!firstMatches && !secondMatches) {
        Exchange(grid, a, b);
        if (grid.impossibleMove) grid.Audio().PlayOneShot(grid.impossibleMove);
        grid.StartSequence(grid.BackToFirstPlace(tav::Ref<MyGamePiece>(&a), tav::Ref<MyGamePiece>(&b)));
        return;
    }
    MyGamePiece* matching = firstMatches ? &a : &b;
    Exchange(grid, a, b);
    TakeMove(grid);
    MatchResult match = grid.GetMatch(matching, matching->x, matching->y, true, true);
    if (match.found) {
        const PieceType special = MyGrid::SetPieceType(match.pattern);
        if ((!grid.LM || grid.LM->allowMakingSpecialPieces) && special != PieceType::Count)
            grid.ProducingSpecialPiece(match.pieces, special);
        else
            grid.StartSequence(grid.ClearInOrder(match.pieces));
        if (!grid.isAudioPlaying) grid.StartSequence(grid.PlayAudio());
        grid.DoCarpeting(match.pieces);
        grid.freeTime = 0;
    }
    grid.Fill();
    // The other piece's line, if it made one, goes with the sweep.
    if (grid.ClearAllValidMatches(false)) grid.Fill();
}

// A special swapped with a normal piece fires in its new cell.
void SwapSpecialWithNormal(MyGrid& grid, MyGamePiece& a, MyGamePiece& b, MyGamePiece& specialPiece,
                           const MyGamePiece& normalPiece) {
    tav::Ref<MyGamePiece> specialRef(&specialPiece);
    const int colour = normalPiece.color;
    Exchange(grid, a, b);
    const int x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    grid.ClearAllValidMatches(true);
    TakeMove(grid);
    if (!specialRef) return;
    if (specialPiece.type == PieceType::Lighting) {
        if (grid.ClearAllPieceAudio) grid.Audio().PlayOneShot(grid.ClearAllPieceAudio);
        grid.StartSequence(grid.ClearColor(specialRef, colour));
        if (specialRef) specialPiece.Clear(true);
    } else {
        grid.CarpetMyBrother(x1, y1, x2, y2);
        if (auto* fired = dynamic_cast<MySpecialPiece*>(&specialPiece)) fired->DoOperation(false);
    }
}

// Two pieces the swap has locked; whether it fired specials (which are consumed).
bool SwapLocked(MyGrid& grid, MyGamePiece& a, MyGamePiece& b) {
    const bool normal1 = a.type == PieceType::Normal, normal2 = b.type == PieceType::Normal;
    const bool special1 = IsSpecialType(a.type), special2 = IsSpecialType(b.type);
    if (normal1 && normal2) {
        SwapNormals(grid, a, b);
        return false;
    }
    if ((normal1 && special2) || (special1 && normal2)) {
        SwapSpecialWithNormal(grid, a, b, special1 ? a : b, special1 ? b : a);
        return true;
    }
    if (special1 && special2) {
        Exchange(grid, a, b);
        TakeMove(grid);
        grid.CombineSpecialPieces(&a, &b);
        return true;
    }
    return false;  // any other pair (an obstacle, a placeholder) does nothing
}

}  // namespace

void MyGrid::SwapPieces(MyGamePiece* Piece1, MyGamePiece* Piece2) {
    partnerPiece = PieceType::Normal;
    tav::Ref<MyGamePiece> first(Piece1), second(Piece2);
    bool lockedHere = false, consumed = false;  // the swap locked its pieces; it fired specials
    if (!Piece1 || !Piece2 || Piece1 == Piece2 || !InItsCell(*Piece1) || !InItsCell(*Piece2)) {
        // Not two pieces standing in the board's cells (one already cleared):
        // exchanging them would put a piece that left the board back into it.
    } else if (glove) {
        SwapWithGlove(*this, *Piece1, *Piece2);
    } else if (Piece1->matched || Piece2->matched || Piece1->locked || Piece2->locked) {
        // Pieces being cleared or inside another swap cannot be swapped.
    } else {
        Piece1->locked = Piece2->locked = true;
        lockedHere = true;
        consumed = SwapLocked(*this, *Piece1, *Piece2);
    }

    ForgetGesture(*this);
    // Normal pieces are free again; specials the swap fired are being consumed. A
    // swap that consumed nothing (a special swapped onto an obstacle or a
    // placeholder) frees both pieces it locked: a special left locked could never
    // be tapped or swapped again.
    for (const tav::Ref<MyGamePiece>& piece : {first, second})
        if (piece && (piece->type == PieceType::Normal || (lockedHere && !consumed))) piece->locked = false;
}

tav::Sequence MyGrid::BackToFirstPlace(tav::Ref<MyGamePiece> Piece1, tav::Ref<MyGamePiece> Piece2) {
    co_await tav::Wait(0.2);
    // Only two pieces that still stand side by side in their cells go back: one
    // that was cleared or fell away meanwhile is no longer part of this swap.
    if (!Piece1 || !Piece2 || Piece1->matched || Piece2->matched || !InItsCell(*Piece1) || !InItsCell(*Piece2) ||
        !IsAdjacent(Piece1.get(), Piece2.get()))
        co_return;
    Exchange(*this, *Piece1, *Piece2);
}
