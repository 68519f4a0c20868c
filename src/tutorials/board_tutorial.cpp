/*
 * Runs the lock, pointer and stage changes that the level tutorials share. While the board is
 * locked, LateUpdate keeps setting which pieces answer a press from one set of cells. A move
 * arrives as the grid's PlayerPlayed flag; TakeSteppedMove consumes it, picks a table row by the
 * pointer number in shown_, and starts Step or Finish. Finish hands the board back and destroys
 * the tutorial's objects.
 */
#include "tutorials/board_tutorial.h"

#include <algorithm>

#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/runtime.h"

using tav::GameObject;
using tav::Ref;

void BoardTutorial::OnEnable() { Show(ownInterface); }

bool BoardTutorial::LeftToTheAutomaticPlayer() {
    if (!grid || !grid->LM || !grid->LM->autoPlay) return false;
    // From here on TakeSteppedMove and Finish return at once if they are still called.
    finished_ = true;
    RemoveSelf();
    return true;
}

void BoardTutorial::LockBoard() {
    if (!grid) return;
    grid->enableHelp = false;
    grid->DeactiveAllPieces(true);
    locked_ = true;
    touchable_.clear();
}

void BoardTutorial::MakeTouchable(const std::vector<Piece>& cells) {
    touchable_.insert(cells.begin(), cells.end());
    // Applied at once, so the new cells need not wait for the next LateUpdate.
    LateUpdate();
}

void BoardTutorial::UnlockBoard() {
    // Cleared so that LateUpdate stops overwriting the pieces' interactable flags.
    locked_ = false;
    touchable_.clear();
    if (grid) grid->DeactiveAllPieces(false);
}

void BoardTutorial::HintsOn() {
    if (grid) grid->enableHelp = true;
}

void BoardTutorial::LateUpdate() {
    if (!locked_ || !grid) return;
    const auto& pieces = MyGrid::Pieces;
    for (int x = 0; x < pieces.width(); ++x)
        for (int y = 0; y < pieces.height(); ++y)
            if (MyGamePiece* piece = pieces.At(x, y))
                if (auto* touch = piece->gameObject().GetComponent<tav::PointerTarget>())
                    touch->interactable = touchable_.count(Piece{x, y}) > 0;
}

bool BoardTutorial::TakeMove() {
    if (!grid || !grid->PlayerPlayed) return false;
    grid->PlayerPlayed = false;
    return true;
}

void BoardTutorial::Show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

void BoardTutorial::Play(const Ref<GameObject>& o, const std::string& state) {
    if (!o) return;
    if (auto* animator = o->GetComponent<tav::Animator>()) animator->Play(state);
    else PlayOnFirstChild(o, state);
}

void BoardTutorial::PlayOnFirstChild(const Ref<GameObject>& o, const std::string& state) {
    if (!o || o->children().empty()) return;
    if (auto* animator = o->children().front()->GetComponent<tav::Animator>()) animator->Play(state);
}

void BoardTutorial::ShowPointer(const Ref<GameObject>& pointer, const std::string& gesture, int number) {
    Show(pointer);
    PlayOnFirstChild(pointer, gesture);
    shown_ = number;
}

// The stages are taken by value because the coroutine keeps using them after the wait, when the
// caller's move table may be gone.
tav::Sequence BoardTutorial::Step(Stage from, Stage to, int nextNumber) {
    Show(from.pointer, false);
    // Stays 0 until ShowPointer sets nextNumber, so a move made during the wait is left in
    // PlayerPlayed.
    shown_ = 0;
    PlayOnFirstChild(from.page, "FadeIn");
    Play(from.box, "Close");
    co_await tav::Wait(0.5);
    Show(to.page);
    ShowPointer(to.pointer, to.gesture, nextNumber);
    Show(to.box);
}

tav::Sequence BoardTutorial::Open(Stage first) {
    co_await tav::Wait(2.0);
    Show(first.page);
    co_await tav::Wait(0.5);
    Show(first.box);
    co_await tav::Wait(0.5);
    ShowPointer(first.pointer, first.gesture, 1);
}

tav::Sequence BoardTutorial::Finish(Stage last) {
    if (finished_) co_return;
    finished_ = true;
    Show(last.pointer, false);
    shown_ = 0;
    PlayOnFirstChild(last.page, "FadeIn");
    Play(last.box, "Close");
    UnlockBoard();
    co_await tav::Wait(1.0);
    HintsOn();
    RemoveSelf();
}

void BoardTutorial::TakeSteppedMove(const std::vector<Move>& moves) {
    // TakeMove comes last because it clears the flag; an earlier condition that returns leaves the
    // move pending.
    if (finished_ || shown_ == 0 || moves.empty() || !TakeMove()) return;
    // With three rows, pointer 2 takes moves[1] and pointer 4 is held to moves[2].
    const Move& move = moves[std::min(static_cast<size_t>(shown_), moves.size()) - 1];
    if (move.cells) MakeTouchable(*move.cells);
    if (move.finishes) StartSequence(Finish(move.from));
    else StartSequence(Step(move.from, move.to, shown_ + 1));
}

void BoardTutorial::RemoveSelf(const Ref<GameObject>& also) {
    if (also) runtime().Destroy(*also);
    if (ownInterface) runtime().Destroy(*ownInterface);
    runtime().Destroy(gameObject());
}
