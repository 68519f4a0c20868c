#pragma once
// The automatic player: plays a level by itself, logs every attempt, and in
// range mode reloads the scene to play a series of levels.
//
// Before each of its moves it looks at every swap and every special piece that
// could be set off, rates each one (GetMoveScore, five whole numbers), picks the
// best by the designers' rules and performs it through the same swap or
// activation a player would trigger.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "board/cell.h"
#include "board/piece_type.h"
#include "platform/ref.h"
#include "platform/scene.h"

class LevelManager;
class MyGrid;
class MyGamePiece;

// How the automatic player rates one side of a move. The five numbers are
// always kept and compared in this order.
struct MoveScore {
    int TargetColorValue = 0;             // worth for the remaining goals
    int NonTargetAroundPiecesValue = 0;   // breakable obstacles next to the match, per open goal, not its own
    int PatternValue = 0;                 // worth of the match shape made
    int NonTargetSpecialPiecesValue = 0;  // special pieces set off that serve no goal
    int NonTargetNormalPiecesValue = 0;   // other pieces removed that serve no goal

    friend bool operator==(const MoveScore&, const MoveScore&) = default;
    MoveScore& operator+=(const MoveScore& o);
    friend MoveScore operator+(MoveScore a, const MoveScore& b) { return a += b; }
    bool IsZero() const { return *this == MoveScore{}; }
    bool AnyPositive() const;
};
// "(target, around, pattern, special, normal)", for messages.
std::ostream& operator<<(std::ostream& os, const MoveScore& s);

// One possible move, built afresh for every automatic move.
struct MoveCandidate {
    tav::Ref<MyGamePiece> pieceA;  // the piece at the scanned cell
    Cell direction;                // (0,0) sets a special off where it stands; else a swap with that neighbour
    tav::Ref<MyGamePiece> pieceB;  // the neighbour (pieceA itself for (0,0))
    MoveScore score;
    int pairPriority = 0;  // comboTypePriorities of the two kinds
    int largerRow = 0;     // the larger row index of pieceA and pieceB
};

// What the automatic player decided: a colour-clearing swap made before any
// rating, the best candidate, or nothing at all.
struct AutoplayDecision {
    enum class Kind { None, ImmediateSwap, Candidate } kind = Kind::None;
    MoveCandidate move;  // for ImmediateSwap only pieceA, pieceB and direction are set
};

class AutoplayManager : public tav::Component {
public:
    bool autoplayThisLevel = false;  // play the level the session is configured with
    bool autoplayRange = false;      // play autoplayFrom..autoplayTo, autoPlayRepeats times each
    int autoplayFrom = 0, autoplayTo = 0;
    int autoPlayRepeats = 0;
    bool useCustomMoveLimit = false;
    int customMoveLimit = 0;
    float timeScale = 1;
    bool logResult = false;

    tav::Ref<LevelManager> LM;
    tav::Ref<MyGrid> myGrid;
    int xDim = 0, yDim = 0;

    // Goal moves need at least this much worth for the remaining goals.
    int minTargetColorValue = 1;
    // Priority of an ordered pair of kinds; looked up as given, then reversed.
    std::map<std::pair<PieceType, PieceType>, int> comboTypePriorities = DefaultComboTypePriorities();

    // Told of every play this component logs (level, moves used, won). The
    // autoplay tool follows a run through it; the game leaves it empty.
    std::function<void(int, int, bool)> onResultSaved;

    // Takes the level session and the board of the same object and the board's size.
    void OnEnable() override;
    // Stops a range run that could never end after its current play.
    void Start() override;

    // Chooses and performs one move on the current board. Called by the board's
    // per-frame step when it has been idle for the session's timeBetweenMoves.
    void Autoplay();
    // The choice alone, without touching the board.
    AutoplayDecision ChooseMove();
    void PerformMove(const AutoplayDecision& decision);

    // Every candidate of the current board, in scan order (column by column, each
    // column from the top, directions in kDirections order). Stops early, with
    // `immediate` set, at a colour-clearing swap that is made before any rating.
    std::vector<MoveCandidate> CollectCandidates(std::optional<AutoplayDecision>* immediate = nullptr);
    // The three-stage choice among candidates: the index of the move to make.
    std::optional<size_t> ChooseAmong(const std::vector<MoveCandidate>& candidates) const;

    // What moving the piece at (initalX, initalY) by `direction` would do, rated
    // as a piece of kind `initalPieceType` (for (0,0): a special set off in place).
    // Reads the board only.
    MoveScore GetMoveScore(int initalX, int initalY, PieceType initalPieceType, Cell direction) const;

    // Appends one finished play to the result log in the data directory.
    void SaveAutoplayResult(int levelNumber, int movesUsed, bool win);

    int PairPriority(PieceType first, PieceType second) const;
    static std::map<std::pair<PieceType, PieceType>, int> DefaultComboTypePriorities();
    // The scan's directions, in order.
    static constexpr Cell kDirections[5] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};

private:
    void RefreshBoardSize();
    void RateCell(int x, int y, Cell dir, std::vector<MoveCandidate>& out,
                  std::optional<AutoplayDecision>& immediate);
    std::optional<MoveScore> RateSpecialPair(const MyGamePiece& a, const MyGamePiece& b, int x, int y,
                                             Cell dir) const;
    bool IsTarget(int colorValue) const;
    // Whether `piece` moved to (tx, ty) has a normal piece of its colour beside it
    // there: without one no match can form, so the dearer searches are skipped.
    bool MayMatchAt(const MyGamePiece& piece, int tx, int ty) const;
    // The score of a swap that is the same from either end (rules 2 and 3), kept
    // for the scan's second visit of the pair.
    struct PairMemo {
        bool known = false;
        std::optional<MoveScore> score;
    };
    PairMemo* PairMemoOf(int x, int y, Cell dir);
    std::vector<PairMemo> pairMemo_;  // [cell][right, down], for the scan in progress
    // What the scan reads again and again, taken from the board once per scan:
    // the deleted cells and the special kinds.
    bool IsDeleted(int x, int y) const;
    bool IsSpecial(PieceType type) const;
    void TakeBoardView();
    bool viewTaken_ = false;
    // One cell of the board as the scan sees it, kept side by side so that the
    // scan does not chase every piece through memory.
    struct CellView {
        MyGamePiece* piece = nullptr;  // null when deleted or without a piece
        PieceType type = PieceType::Empty;
        int color = -1;
        bool deleted = false;
    };
    std::vector<CellView> cells_;  // [x * yDim + y]
    const CellView* ViewAt(int x, int y) const {
        return (viewTaken_ && x >= 0 && y >= 0 && x < xDim && y < yDim) ? &cells_[static_cast<size_t>(x * yDim + y)]
                                                                          : nullptr;
    }
    uint64_t specialKinds_ = 0;                // bit per PieceType value
    // The parts of GetMoveScore. Gathers into affected_ the pieces the move removes
    // and into seeds_ those whose neighbours it hits; false for a move that does
    // nothing (its score stays zero). A lighting piece is rated here at once.
    bool GatherAffected(MyGrid& grid, int initalX, int initalY, PieceType initalPieceType, Cell target,
                        MoveScore& score) const;
    // The worth of the pieces removed, each once, for the goals and besides them.
    void RateAffected(const MyGrid& grid, MoveScore& score) const;
    // The worth of the breakable obstacles orthogonally next to the seeds.
    void RateObstaclesNextToSeeds(const MyGrid& grid, MoveScore& score) const;
    // Working lists of GetMoveScore, kept to spare allocations on every call.
    mutable std::vector<MyGamePiece*> affected_, seeds_, unique_, obstacles_;
};

// The pattern score table: the worth of a match shape.
int PatternScore(PatternType pattern);
