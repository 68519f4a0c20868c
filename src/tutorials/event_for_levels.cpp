// The scripts of the board tutorials, level by level.

#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "presentation/persian_digits.h"
#include "progress/player_keys.h"
#include "tutorials/board_tutorial.h"

// ---- Level 1 ------------------------------------------------------------------------------

void EventForLevel0001::Start() {
    // With the lesson left to the automatic player, nothing below runs: the board is not locked
    // and no sequence starts.
    if (LeftToTheAutomaticPlayer()) return;
    LockBoard();
    MakeTouchable(useablePieces0);
    // The handle is kept because Update stops this sequence when a move ends the lesson.
    opening_ = StartSequence(Opening());
}

tav::Sequence EventForLevel0001::Opening() {
    co_await tav::Wait(2.0);
    Show(pieces);
    co_await tav::Wait(0.5);
    Show(DialougBox1);
    co_await tav::Wait(0.5);
    // The pointer comes 3.0 seconds into the sequence (2.0 + 0.5 + 0.5). Its number, 1, is the
    // value Update compares with shown_ to tell a guided first move from an early one.
    ShowPointer(cursor, cursorAnimation, 1);
}

void EventForLevel0001::Update() {
    // finished_ is tested first, so once the lesson is over TakeMove is not called again.
    if (finished_ || !TakeMove()) return;
    if (shown_ == 1 && !firstMoveMade_) {
        // The first swap: the dimming goes and the second box says to play on.
        firstMoveMade_ = true;
        Show(cursor, false);
        Show(pieces, false);
        // With shown_ at 0 and firstMoveMade_ set, the next move cannot enter this branch again
        // and falls through to Done.
        shown_ = 0;
        Play(DialougBox1, "Close");
        if (blackPage1) blackPage1->Play("FadeIn");
        Show(DialougBox2);
        Show(panel);
        Show(blackPageButton);
        // With the page gone the whole board is the player's.
        UnlockBoard();
        return;
    }
    // The next move, or a move made before the hand showed, ends the lesson.
    StopSequence(opening_);
    StartSequence(Done());
}

tav::Sequence EventForLevel0001::Done() {
    // Set ahead of the wait, so Update takes no further moves while the page fades.
    finished_ = true;
    Show(cursor, false);
    Show(pieces, false);
    shown_ = 0;
    Show(DialougBox1, false);
    Play(DialougBox2, "Close");
    Show(panel, false);
    if (blackPage2) blackPage2->Play("FadeIn");
    UnlockBoard();
    HintsOn();
    co_await tav::Wait(1.0);
    // The canvas is passed for removal only when it is a different object from ownInterface.
    RemoveSelf(canvasEventForLevel1 == ownInterface ? nullptr : canvasEventForLevel1);
}

// ---- Level 2 ------------------------------------------------------------------------------

void EventForLevel0002::Start() {
    if (LeftToTheAutomaticPlayer()) return;
    LockBoard();
    MakeTouchable(useablePieces0);
    StartSequence(Open(Stage1()));
}

void EventForLevel0002::Update() { TakeSteppedMove(Moves()); }

// The move while pointer k shows: its cells, then pointer k + 1; the fourth finishes.
std::vector<BoardTutorial::Move> EventForLevel0002::Moves() const {
    // The last two rows name no cells of their own. The last has an empty next stage and the
    // closing flag, since nothing follows it.
    return {{&useablePieces1, Stage1(), Stage2()},
            {&useablePieces2, Stage2(), Stage3()},
            {nullptr, Stage3(), Stage4()},
            {nullptr, Stage4(), {}, true}};
}

// ---- Level 4 ------------------------------------------------------------------------------

void EventForLevel0004::Start() {
    if (LeftToTheAutomaticPlayer()) return;
    // A missing grid or level leaves this false. Moves() reads the field to choose between the two
    // lists for the second step, so the colours and the list must follow the same answer.
    type2_ = grid && grid->LM && grid->LM->restrictFourPieceMatches;
    if (type2_) {
        // Where a bent four makes no square, two pieces change places so that the
        // board still holds the shape the lesson needs.
        MyGamePiece* a = MyGrid::Pieces.At(4, 5);
        MyGamePiece* b = MyGrid::Pieces.At(3, 6);
        // Either both pieces are recoloured or neither is; changing one alone would alter the
        // board's colour counts.
        if (a && b) {
            // Read before a is recoloured, so that b receives the colour a had.
            const int colorA = a->color;
            a->SetColor2(b->color);
            b->SetColor2(colorA);
        }
    }
    LockBoard();
    MakeTouchable(useablePieces0);
    StartSequence(Open(Stage1()));
}

void EventForLevel0004::Update() { TakeSteppedMove(Moves()); }

std::vector<BoardTutorial::Move> EventForLevel0004::Moves() const {
    // The third step belongs to level 4's board; elsewhere the lesson ends with the second.
    const bool third = grid && grid->LM && grid->LM->levelNumber == 4;
    return {{&useablePieces1, Stage1(), Stage2()},
            {type2_ ? &useablePieces2Type2 : &useablePieces2Type1, Stage2(), Stage3(), !third},
            {nullptr, Stage3(), Stage4()},
            {nullptr, Stage4(), {}, true}};
}

// ---- Level 5 ------------------------------------------------------------------------------

void EventForLevel0005::Start() {
    if (LeftToTheAutomaticPlayer()) return;
    LockBoard();
    StartSequence(Opening());
}

tav::Sequence EventForLevel0005::Opening() {
    co_await tav::Wait(2.0);
    Show(blackPage1);
    co_await tav::Wait(0.5);
    Show(DialougBox1);
    co_await tav::Wait(0.5);
    Show(arrow);
    PlayOnFirstChild(arrow, arrowAnimation);
    Show(buttonPage1);
}

void EventForLevel0005::RunState1() {
    // A second press would start the same step again over the one already running.
    if (buttonPressed_ || finished_) return;
    buttonPressed_ = true;
    Show(buttonPage1, false);
    // Start locks the board and opens no cells, so the first cells become touchable here, after
    // the button.
    MakeTouchable(useablePieces1);
    StartSequence(Step({blackPage1, arrow, DialougBox1, ""}, {blackPage2, cursor1, DialougBox2, cursor1Animation}, 1));
}

void EventForLevel0005::Update() { TakeSteppedMove(Moves()); }

// After the button page: the move while cursor 1 shows brings cursor 2, the next finishes.
std::vector<BoardTutorial::Move> EventForLevel0005::Moves() const {
    return {{nullptr, {blackPage2, cursor1, DialougBox2, ""}, {blackPage3, cursor2, DialougBox3, cursor2Animation}},
            {nullptr, {blackPage3, cursor2, DialougBox3, ""}, {}, true}};
}

// ---- Level 12 -----------------------------------------------------------------------------

void EventForLevel0012::Start() {
    if (LeftToTheAutomaticPlayer()) return;
    LockBoard();
    StartSequence(Opening());
}

tav::Sequence EventForLevel0012::Opening() {
    co_await tav::Wait(2.0);
    Show(blackPage1);
    co_await tav::Wait(0.5);
    Show(DialougBox1);
    co_await tav::Wait(0.5);
    Show(buttonPage1);
}

// This lesson asks for no move: its one page and box stay until the button leads straight to
// Finish.
void EventForLevel0012::RunState() {
    if (finished_) return;
    Show(buttonPage1, false);
    StartSequence(Finish({blackPage1, nullptr, DialougBox1, ""}));
}

// ---- Level 14 -----------------------------------------------------------------------------

void EventForLevel0014::Start() {
    if (LeftToTheAutomaticPlayer()) return;
    LockBoard();
    // The same 4 goes into the store and onto the label; change both together or they disagree.
    SetInt(runtime().store(), keys::InGameBoosterCount(boosterNumber), 4);
    if (boosterCount) boosterCount->SetText(PersianNumber(4));
    Show(blackPage1);
    Show(window);
}

void EventForLevel0014::ShowBoosterHelp() {
    // stage_ goes 0, 1, 2, and each help step accepts just the value before its own, so repeated
    // or out-of-order calls do nothing.
    if (stage_ != 0 || finished_) return;
    stage_ = 1;
    StartSequence(BoosterHelp());
}

tav::Sequence EventForLevel0014::BoosterHelp() {
    if (auto* animator = gameObject().GetComponent<tav::Animator>()) animator->Play("HideWindow");
    co_await tav::Wait(3.0);
    Show(blackPage2);
    co_await tav::Wait(0.5);
    Show(DialougBox1);
    co_await tav::Wait(0.5);
    Show(arrow);
    PlayOnFirstChild(arrow, "RightToLeft");
}

void EventForLevel0014::ShowBoosterHelpLevel2() {
    if (stage_ != 1 || finished_) return;
    stage_ = 2;
    StartSequence(BoosterHelpLevel2());
}

tav::Sequence EventForLevel0014::BoosterHelpLevel2() {
    Show(arrow, false);
    PlayOnFirstChild(blackPage2, "FadeIn");
    Play(DialougBox1, "Close");
    co_await tav::Wait(0.5);
    Show(blackPage3);
    ShowPointer(cursor, cursorAnimation, 1);
    Show(DialougBox2);
    MakeTouchable(useablePieces);
}

void EventForLevel0014::Update() {
    // Until pointer 1 shows, TakeMove is not even called. In level 1, by contrast, a move before
    // the pointer ends the lesson.
    if (finished_ || shown_ != 1 || !TakeMove()) return;
    finished_ = true;
    Show(cursor, false);
    shown_ = 0;
    PlayOnFirstChild(blackPage3, "FadeIn");
    Play(DialougBox2, "Close");
    UnlockBoard();
    StartSequence(Done());
}

tav::Sequence EventForLevel0014::Done() {
    co_await tav::Wait(1.0);
    // Hints come back after the one-second wait, when the fade and the box's closing have had time
    // to play.
    HintsOn();
    Show(blackPageForBoosters, false);
    RemoveSelf();
}
