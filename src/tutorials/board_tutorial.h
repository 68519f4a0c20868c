#pragma once
// The tutorials of the first levels. Each is a script component named after its
// level, switched on by the board's EventManager when the level starts: it locks
// the board except a few cells, dims the screen around them, explains in a dialogue
// box and shows the gesture with a hand or an arrow; each move of the player moves
// the script on, until the board is handed back and the script removes itself.
//
// The pages, boxes and pointers are scene objects. A dimming page's first child
// plays "FadeIn" to take the page away; a box plays "Close"; a pointer's first
// child plays its gesture ("DownToTop", "RightToLeft", "DoubleClick").

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class MyGrid;

// What every board tutorial shares: the lock on the board with the cells that
// may be touched, the pointer that shows, and the finish.
class BoardTutorial : public tav::Component {
public:
    // A board cell that a step makes touchable.
    struct Piece {
        int x = 0, y = 0;
        friend auto operator<=>(const Piece&, const Piece&) = default;
    };

    tav::Ref<MyGrid> grid;
    // The tutorial's own pages, boxes and pointers, removed with it.
    tav::Ref<tav::GameObject> ownInterface;

    // The tutorial's own interface comes with it.
    void OnEnable() override;
    // Keeps the board locked: pieces that fall into a cell nobody may touch yet
    // are locked as they arrive, so only the step's cells answer a press.
    void LateUpdate() override;

    // Which pointer shows (1 for cursor1 ...), 0 while none does; for tests.
    int pointerShown() const { return shown_; }
    bool boardLocked() const { return locked_; }

protected:
    // The automatic player needs no lesson: under it the tutorial removes itself at
    // once and leaves the board as it is. True when it did.
    bool LeftToTheAutomaticPlayer();
    // Hints off and every piece locked.
    void LockBoard();
    // The cells stay touchable until the board is handed back.
    void MakeTouchable(const std::vector<Piece>& cells);
    // Every piece touchable again; the lock ends.
    void UnlockBoard();
    void HintsOn();
    // Takes the move the board reported, if any.
    bool TakeMove();

    static void Show(const tav::Ref<tav::GameObject>& o, bool on = true);
    // `state` on the object's own animator, or on its first child's.
    static void Play(const tav::Ref<tav::GameObject>& o, const std::string& state);
    static void PlayOnFirstChild(const tav::Ref<tav::GameObject>& o, const std::string& state);
    void ShowPointer(const tav::Ref<tav::GameObject>& pointer, const std::string& gesture, int number);

    // The common step: the shown pointer, page and box go; half a second later the
    // next page, pointer and box come.
    struct Stage {
        tav::Ref<tav::GameObject> page, pointer, box;
        std::string gesture;
    };
    tav::Sequence Step(Stage from, Stage to, int nextNumber);
    // The common opening: two seconds after the start the first page, then its box,
    // then its pointer, half a second apart.
    tav::Sequence Open(Stage first);
    // The common finish: the last pointer, page and box go, the board is handed
    // back, and a second later hints come back and the tutorial removes itself.
    tav::Sequence Finish(Stage last);
    // One move of a stepped script, taken while its pointer shows: the cells it makes
    // touchable (none when null) and the step from one stage to the next, or the finish.
    struct Move {
        const std::vector<Piece>* cells = nullptr;
        Stage from, to;
        bool finishes = false;
    };
    // Takes the move the board reported with the row of `moves` for the pointer that
    // shows (moves[0] while pointer 1 shows); a move reported while no pointer shows
    // waits for one, and pointers past the table take its last row.
    void TakeSteppedMove(const std::vector<Move>& moves);
    // Removes the tutorial's object, its own interface, and `also` if given.
    void RemoveSelf(const tav::Ref<tav::GameObject>& also = nullptr);

    int shown_ = 0;
    bool finished_ = false;

private:
    bool locked_ = false;
    std::set<Piece> touchable_;
};

// Level 1: the first swap.
class EventForLevel0001 : public BoardTutorial {
public:
    std::vector<Piece> useablePieces0;
    tav::Ref<tav::GameObject> cursor, DialougBox1, DialougBox2, pieces, panel, blackPageButton;
    tav::Ref<tav::Animator> blackPage1, blackPage2;
    tav::Ref<tav::GameObject> canvasEventForLevel1;
    std::string cursorAnimation = "DownToTop";

    void Start() override;
    void Update() override;

private:
    tav::Sequence Opening();
    tav::Sequence Done();
    tav::SequenceHandle opening_;
    bool firstMoveMade_ = false;
};

// Level 2: the special pieces (a line of four, a square) and the double tap.
class EventForLevel0002 : public BoardTutorial {
public:
    std::vector<Piece> useablePieces0, useablePieces1, useablePieces2;
    tav::Ref<tav::GameObject> blackPage1, blackPage2, blackPage3, blackPage4;
    tav::Ref<tav::GameObject> DialougBox1, DialougBox2, DialougBox3, DialougBox4;
    tav::Ref<tav::GameObject> cursor1, cursor2, cursor3, cursor4;
    std::string cursor1Animation = "DownToTop", cursor2Animation = "RightToLeft";

    void Start() override;
    void Update() override;

private:
    Stage Stage1() const { return {blackPage1, cursor1, DialougBox1, cursor1Animation}; }
    Stage Stage2() const { return {blackPage2, cursor2, DialougBox2, cursor2Animation}; }
    Stage Stage3() const { return {blackPage3, cursor3, DialougBox3, "RightToLeft"}; }
    Stage Stage4() const { return {blackPage4, cursor4, DialougBox4, "DoubleClick"}; }
    std::vector<Move> Moves() const;
};

// Level 4: setting a special piece off where it stands. Its third step has two
// forms, for boards where a bent four makes a square (Type1) and where it does
// not (Type2, with two pieces' colours exchanged at the start).
class EventForLevel0004 : public BoardTutorial {
public:
    std::vector<Piece> useablePieces0, useablePieces1, useablePieces2Type1, useablePieces2Type2;
    tav::Ref<tav::GameObject> blackPage1, blackPage2, blackPage3Type1, blackPage3Type2, blackPage4;
    tav::Ref<tav::GameObject> DialougBox1, DialougBox2, DialougBox3Type1, DialougBox3Type2, DialougBox4;
    tav::Ref<tav::GameObject> cursor1, cursor2, cursor3Type1, cursor3Type2, cursor4;
    std::string cursor1Animation = "DownToTop", cursor2Animation = "RightToLeft";

    void Start() override;
    void Update() override;

private:
    bool type2_ = false;
    Stage Stage1() const { return {blackPage1, cursor1, DialougBox1, cursor1Animation}; }
    Stage Stage2() const { return {blackPage2, cursor2, DialougBox2, cursor2Animation}; }
    Stage Stage3() const {
        return type2_ ? Stage{blackPage3Type2, cursor3Type2, DialougBox3Type2, "RightToLeft"}
                      : Stage{blackPage3Type1, cursor3Type1, DialougBox3Type1, "RightToLeft"};
    }
    Stage Stage4() const { return {blackPage4, cursor4, DialougBox4, "DoubleClick"}; }
    std::vector<Move> Moves() const;
};

// Level 5: a button page first, then two moves.
class EventForLevel0005 : public BoardTutorial {
public:
    std::vector<Piece> useablePieces1;
    tav::Ref<tav::GameObject> blackPage1, blackPage2, blackPage3;
    tav::Ref<tav::GameObject> DialougBox1, DialougBox2, DialougBox3;
    tav::Ref<tav::GameObject> arrow, cursor1, cursor2, buttonPage1;
    std::string arrowAnimation = "DownToTop", cursor1Animation = "RightToLeft", cursor2Animation = "DownToTop";

    void Start() override;
    void Update() override;
    // The button page's press.
    void RunState1();

private:
    tav::Sequence Opening();
    std::vector<Move> Moves() const;
    bool buttonPressed_ = false;
};

// Level 12: a word about the boosters, taken away by a press on the button page.
class EventForLevel0012 : public BoardTutorial {
public:
    tav::Ref<tav::GameObject> blackPage1, DialougBox1, buttonPage1;

    void Start() override;
    // The button page's press: the board is handed back.
    void RunState();

private:
    tav::Sequence Opening();
};

// Level 14: the first in-game booster, given and shown.
class EventForLevel0014 : public BoardTutorial {
public:
    int boosterNumber = 1;
    tav::Ref<tav::GameObject> window, blackPage1, blackPage2, blackPage3, DialougBox1, DialougBox2, arrow, cursor,
        blackPageForBoosters;
    tav::Ref<tav::Text> boosterCount;
    std::vector<Piece> useablePieces;
    std::string cursorAnimation = "DoubleClick";

    void Start() override;
    void Update() override;
    // The window's button: the window goes and the arrow points at the booster.
    void ShowBoosterHelp();
    // The booster's press that the arrow asks for: the hand points at the cell.
    void ShowBoosterHelpLevel2();

private:
    tav::Sequence BoosterHelp();
    tav::Sequence BoosterHelpLevel2();
    tav::Sequence Done();
    int stage_ = 0;  // 0 the window, 1 the arrow, 2 the hand
};
