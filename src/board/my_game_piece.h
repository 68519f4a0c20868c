#pragma once
// One piece on the board: its cell, kind and colour, the settings its kind's
// template gives it, and (with the piece behaviour) how it moves, clears and
// shows hints.
//
// The piece object built from a template looks like this:
//   <piece>            MyGamePiece (or MySpecialPiece), PointerTarget, Animator (if clips)
//     "Sprite"         SpriteRenderer: the colour, layer or kind image
//     "Back Light 1"   SpriteRenderer: the glow behind a clearing piece (optional)

#include <array>
#include <cstdint>
#include <vector>

#include "board/piece_type.h"
#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class MyGrid;
class MyGamePiece;
class LevelManager;

// A list of pieces kept across waits (matches, target lists).
using PieceList = std::vector<tav::Ref<MyGamePiece>>;

// Colour numbers of normal pieces; also goal types 0..4 of the level session.
namespace PieceColor {
constexpr int Yellow = 0, Red = 1, Pink = 2, Blue = 3, Green = 4;
constexpr int Count = 5;
constexpr int None = 5;  // a piece that has just been created

// The colours new pieces are drawn from: the session's colours in play that a
// piece can show (0..4), or all five when it names none of them.
std::vector<int> InPlay(const LevelManager* lm);
}  // namespace PieceColor

class MyGamePiece : public tav::Component {
public:
    // ---- Data, in declaration order ----------------------------------------
    int x = 0, y = 0;
    PieceType type = PieceType::Empty;
    int color = PieceColor::None;  // 0..4 for Normal; the goal type served otherwise
    tav::Ref<MyGrid> grid;

    std::array<tav::Sprite, PieceColor::Count> NormalSprites;  // configured
    tav::AnimationClip ClearAnimation;                         // configured
    tav::AnimationClip HelpAnimation, HelpAnimationRight, HelpAnimationLeft, HelpAnimationTop,
        HelpAnimationBottom;  // configured
    bool StopAfterEnd = false;

    std::vector<tav::Sprite> steps;  // layer images of a multi-layer kind; configured
    tav::AudioClip stepAudio;        // configured
    int currentStep = 0;             // index of the current layer (0: the next hit clears it)

    bool clearByMatch = false;       // hit when a match clears a neighbour; configured
    bool clearByResetBoard = false;  // removed when the board is reshuffled; configured
    bool moveByFillBoard = false;    // an obstacle or item that falls; configured
    std::vector<PieceType> myFamily;  // related kinds (their templates); configured
    std::vector<int> myFamilyColors;  // colours of myFamily, collected in Awake

    tav::Ref<LevelManager> levelManager;

    bool matched = false;  // part of a match being cleared; cannot be swapped
    bool locked = false;   // inside a swap that is resolving

    bool usingDefaultBackLightColor = false;
    tav::Color backLightColor;
    std::vector<tav::Color> backLightColors;  // by colour number
    bool usingDefaultBackLightSprites = false;
    std::vector<tav::Sprite> backLightSprites;

    tav::AnimationClip VibrationAnimation;  // shake of a special piece; configured

    // ---- Properties ---------------------------------------------------------
    int X() const { return x; }
    int Y() const { return y; }
    PieceType Type() const { return type; }
    MyGrid* GridRef() const;
    int Color() const { return color; }
    void SetColor(int c) { color = c; }
    bool Matched() const { return matched; }
    void SetMatched(bool m) { matched = m; }

    // ---- Lifecycle ---------------------------------------------------------
    // Collects myFamilyColors and sets currentStep to the last layer.
    void Awake() override;
    // Takes levelManager from the board.
    void Start() override;

    // ---- Board model ---------------------------------------------------------
    // Sets grid, x, y, type and levelManager; a Normal piece also draws its colour
    // (RandomExcept) and shows NormalSprites[color] on "Sprite".
    void SubmitProperties(int _x, int _y, MyGrid& _grid, PieceType _type);
    // A colour in play other than the current one (the only one when a single
    // colour is in play).
    int RandomExcept() const;

    // New colour of a Normal piece; -1 draws a random colour in play other than
    // the current one.
    void SetColor2(int color2);
    // The same for the placement of a level's predefined pieces: the colour is
    // taken as given, -1 included.
    void SetPredefinedColor(int color2);
    // Shows `sprite` on the child "Sprite".
    void ShowSprite(const tav::Sprite& sprite);

    // ---- Behaviour (defined with the piece behaviour) -------------------------
    // Starts a movement to (newX, newY) over `time` seconds; takes the cell at once.
    void Move(int newX, int newY, float time);
    // The same movement of the drawing only; x, y stay.
    void MoveToDestroy(int newX, int newY, float time);
    // Clears the piece: leaves an Empty placeholder and plays out (overridable).
    virtual void Clear(bool isNessesory);
    // Removes one layer.
    void DecreaseStep();
    // Starts hint animation `Kind` (0 pulse, 1 right, 2 left, 3 bottom, 4 top).
    virtual void ShowBackgroundForHelp(int Kind);
    void StopPlayingAfterStateEnding();

    // Pointer input goes to the board: press, enter (which also releases when a
    // press is held, so a swipe swaps on reaching the neighbour) and release.
    void OnPointerDown(const tav::PointerEvent&) override;
    void OnPointerEnter(const tav::PointerEvent&) override;
    void OnPointerUp(const tav::PointerEvent&) override;

protected:
    tav::Sequence ClearPiece(int cellX, int cellY);
    tav::Sequence MoveRoutine(int newX, int newY, float time);
    // Calls StopPlayingAfterStateEnding at the end of every cycle of a hint clip.
    tav::Sequence HelpCycles(float cycleLength);

private:
    tav::SequenceHandle helpCycles_;
    tav::SequenceHandle moving_;  // the running movement
};

class MySpecialPiece : public MyGamePiece {
public:
    enum class SpecialPiecesTypes : int32_t {
        RowCleaner = 0,
        ColumnCleaner = 1,
        PaperPlane = 2,
        Bomb = 3,
        Lighting = 4,
    };

    SpecialPiecesTypes SpecialType = SpecialPiecesTypes::RowCleaner;  // from the template
    tav::AudioClip DestroyAudio;                                      // from the template
    tav::Template Explosion;  // effect spawned where the piece fires; may be empty
    bool selected = false;       // taken into a chain of firings
    bool fastOperation = false;  // fired by a chain
    bool isOperating = false;    // has fired; never fires twice

    // Defined with the special pieces' behaviour.
    // Locked for its first second on the board.
    void Start() override;
    // isNessesory: leaves the board at once, an Empty placeholder in its cell.
    void Clear(bool isNessesory) override;
    void DoOperation(bool forceCarpeting);
    tav::Sequence UnlockAfterDelay(float delay);
    void playDestroyAudio();
    void DoVibrate();
};
