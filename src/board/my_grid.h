#pragma once
// The board of one level: the grid of cells and pieces, the level's layout
// lists, the piece templates, and the flags that say whether the player may act.
//
// Cells are (x, y): x the column from 0 at the left, y the row from 0 at the top.
// Every live cell holds exactly one piece (an Empty placeholder when its content
// is gone); deleted cells (DeletedPieces) are outside the level's shape.
//
// The class is declared here once; its operations are defined by concern in
// separate files of board/ and level/:
//   my_grid.cpp            model: world positions, spawning, random colours
//   level_table.cpp        reading a line of the level table
//   board_builder.cpp      construction, frame, first fill, hand-off to play
//   match_finder.cpp       match detection and pattern shapes
//   level_exporter.cpp     writing a level back as a table line
// and, with their features: gravity and refill, swaps, special piece creation,
// line clearers and bomb, colour clearing, paper planes, obstacles and carpet,
// hints, boosters. What only the level needs lives in level/: choosing the level
// (level_choice.cpp) and the per-frame step (board_step.cpp).

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/cell.h"
#include "board/layout_records.h"
#include "board/my_game_piece.h"
#include "board/piece_type.h"
#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class LevelManager;
class AutoplayManager;
class EventManager;
class BoosterManager;

// The piece grid, indexed [x][y] (or At(x, y)). Deleted cells hold no piece.
class PieceGrid {
public:
    class Column {
    public:
        tav::Ref<MyGamePiece>& operator[](int y) const { return grid_->Cell(x_, y); }

    private:
        friend class PieceGrid;
        Column(PieceGrid* g, int x) : grid_(g), x_(x) {}
        PieceGrid* grid_;
        int x_;
    };

    // A fresh grid of width x height cells, all without a piece.
    void Resize(int width, int height);
    void Clear() { Resize(0, 0); }
    int width() const { return width_; }
    int height() const { return height_; }
    bool InBounds(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Column operator[](int x) { return Column(this, x); }
    // The piece in (x, y), or null off the grid, in a cell without a piece, or
    // when the piece has been destroyed.
    MyGamePiece* At(int x, int y) const {
        return InBounds(x, y) ? cells_[static_cast<size_t>(x) * height_ + y].get() : nullptr;
    }
    // The stored handle; a cell off the grid gives a scratch null handle and logs.
    tav::Ref<MyGamePiece>& Cell(int x, int y);

private:
    int width_ = 0, height_ = 0;
    std::vector<tav::Ref<MyGamePiece>> cells_;  // column by column
    tav::Ref<MyGamePiece> scratch_;
};

// Result of a match search: found, the pieces to remove and the classified shape.
struct MatchResult {
    bool found = false;
    PieceList pieces;
    PatternType pattern = PatternType::None;
};

class MyGrid : public tav::Component {
public:
    using PieceType = ::PieceType;
    using PatternType = ::PatternType;

    // Layout records (the level table's lists).
    using PiecePosition = ::PiecePosition;
    using NormalPiecePosition = ::NormalPiecePosition;
    struct PiecePrefab {
        PieceType Type = PieceType::Empty;
        tav::Template Prefab;
    };

    // ---- Level and layout -----------------------------------------------------
    std::string textFile = "levels.csv";  // the level table's asset name; empty: none; configured
    int xDim = 0, yDim = 0;
    float FillTime = 0.1f;  // base time unit of gravity and falling
    std::vector<tav::Vec2> DeletedPieces;
    std::vector<PiecePosition> ObstaclesPieces;
    std::vector<NormalPiecePosition> normalPieces;
    std::vector<PiecePosition> carpetPieces;

    // The one piece grid of the board being played.
    static PieceGrid Pieces;

    // ---- Templates (configured) -------------------------------------------
    std::vector<PiecePrefab> PiecePrefabs;
    std::map<PieceType, tav::Template> PiecePrefabDict;  // built when enabled; first entry wins
    tav::Template BackgroundPiece, CarpetPiece;
    tav::Template borderLeft, borderRight, borderTop, borderBottom;
    tav::Template borderTopLeft, borderTopRight, borderBottomLeft, borderBottomRight;
    tav::Template borderTopLeftOut, borderTopRightOut, borderBottomLeftOut, borderBottomRightOut;
    tav::Template paperplanePragmatic;  // the flying paper plane

    std::vector<PieceType> SpecialTypes;  // built when enabled
    std::vector<int> targetColors;        // goal types of the goals not yet complete

    // ---- Links ---------------------------------------------------------------------
    tav::Ref<LevelManager> LM;
    tav::Ref<AutoplayManager> autoplayManager;
    tav::Ref<EventManager> eventManager;
    tav::Ref<BoosterManager> boosterManager;

    // ---- Play flags ------------------------------------------------------------------
    bool GamePlayEnable = false;  // the player may press and swap
    bool boardIsBusy = false;     // the board is resolving
    bool isFilling = false;       // a refill cycle is running
    bool canEnableGamePlayAfterFill = true;
    bool PlayerPlayed = false;
    tav::Ref<MyGamePiece> pressedPiece, enteredPiece;
    tav::Ref<MyGamePiece> doubleTouch1, doubleTouch2;
    float freeTime = 0;  // idle seconds since the last touch
    bool enableHelp = true;
    bool isHelpShowing = false;
    bool inverse = false;  // gravity visits columns right to left; configured

    // ---- Boosters -------------------------------------------------------------------
    bool glove = false;
    bool doublePlane = false;
    int InGameBoosterType = 0;  // 0 none armed, 1..5 the armed in-game booster
    bool enableIngameBoosters = true;
    tav::Ref<tav::GameObject> BlackPageForBoosters;
    std::vector<tav::Sprite> BoostersProperties;
    tav::Ref<tav::GameObject> buybooster;
    tav::Ref<tav::Animator> canvas;

    // ---- Effects' working state --------------------------------------------------------
    PieceType partnerPiece = PieceType::Normal;
    std::map<tav::Ref<MyGamePiece>, int, tav::RefLess> paperPlaneTargets;
    std::vector<tav::Ref<MySpecialPiece>> paperPlaneFlock;
    PieceList specialPieceToIgnoreList;
    PieceList completeList;
    PieceList specialPieces, suitablePieces, selectedPieces;
    tav::Ref<tav::GameObject> paperplanePM;
    tav::Ref<MyGamePiece> target;
    int b = 0;  // alternates row and column cleaners made by colour clearing
    bool isClearedByDeadLock = false;

    // ---- Sounds ---------------------------------------------------------------------------
    tav::Ref<tav::GameObject> MatchAudios;  // its children are the match sounds, in order
    tav::AudioClip SpecialPieceCreateAudio, ClearAllPieceAudio, impossibleMove;
    double LastAudioTime = 0;
    int CurrentAudioNumber = -1;
    bool isAudioPlaying = false;

    // ---- Lifecycle -----------------------------------------------------------------------
    // Takes the level session and automatic player beside it, chooses the level and
    // loads its line.
    void Awake() override;
    // Builds the board of the loaded level.
    void OnEnable() override;

    // ---- Board model -------------------------------------------------------------------
    tav::Vec2 GetWorldPosition(int x, int y) const;
    bool IsPieceDeleted(int x, int y) const;
    // On the board and not deleted.
    bool IsLive(int x, int y) const { return x >= 0 && y >= 0 && x < xDim && y < yDim && !IsPieceDeleted(x, y); }
    // Creates a piece of `type` in (x, y) and stores it in Pieces (the previous
    // reference is overwritten, not destroyed). Null only for a cell off the grid.
    MyGamePiece* SpawnNewPiece(int x, int y, PieceType type);
    // A colour in play other than `except` (the only one when a single colour is in play).
    int RandomExcept(int except) const;
    // A uniformly random colour in play.
    int RandomColor() const;
    // true: every piece's pointer input off; false: on again.
    void DeactiveAllPieces(bool enable);
    // The board's own sound player (added when missing).
    tav::AudioSource& Audio();

    // ---- Level table --------------------------------------------------------------------
    void LoadLevelProperties(int LevelNumber);
    static PieceType InitializeObstacleMode(std::string_view InputMode);

    // ---- Construction and first fill ---------------------------------------------------
    void SpawnBackgroundPiecesAndBorders();
    void SpawnCarpetPieces();
    void SpawnObstaclePieces();
    void SpawnDefinedNormalPieces();
    void FirstFill();
    tav::GameObject* CreateBorder(const tav::Template& type, int x, int y);
    int IsBorderLeftNeeded(int x, int y) const;
    int IsBorderTopNeeded(int x, int y) const;
    int IsBorderBottomNeeded(int x, int y) const;
    int IsBorderRightNeeded(int x, int y) const;
    int IsCornerRightBottomNeeded(int x, int y) const;
    bool IsCornerOutBottomRightNeeded(int x, int y) const;
    bool IsCornerOutTopRightNeeded(int x, int y) const;
    bool IsCornerOutBottomLeftNeeded(int x, int y) const;
    bool IsCornerOutTopLeftNeeded(int x, int y) const;
    tav::Sequence FindMatchesForFirstFill();
    bool AreSameColor(int x1, int y1, int x2, int y2) const;
    tav::Sequence EnableGamePlay();

    // ---- Gravity and refill ------------------------------------------------------------------
    void Fill();
    tav::Sequence FillWithDelay(float waitAmount);
    bool FillStep();

    // ---- Match detection -------------------------------------------------------------------
    MatchResult GetMatch(MyGamePiece* piece, int newX, int newY, bool findPattern, bool markAsMatched);
    std::pair<PatternType, PieceList> FindPattern(const PieceList& matchingPieces,
                                                  const PieceList& horizontalPieces,
                                                  const PieceList& verticalPieces, MyGamePiece* givenItem);
    PieceList Find2x2Matrix(const PieceList& pieces, MyGamePiece* target) const;
    PieceList CheckRightSideUpL(const PieceList& matchingPieces, MyGamePiece* givenItem) const;
    PieceList CheckMirroredRightSideUpL(const PieceList& matchingPieces, MyGamePiece* givenItem) const;
    PieceList CheckUpsideDownL(const PieceList& matchingPieces, MyGamePiece* givenItem) const;
    PieceList CheckMirroredUpsideDownL(const PieceList& matchingPieces, MyGamePiece* givenItem) const;
    PieceList CheckStandardT(const PieceList& matchingPieces, MyGamePiece* givenItem) const;
    PieceList CheckUpsideDownT(const PieceList& matchingPieces, MyGamePiece* givenItem) const;
    PieceList CheckMirroredT(const PieceList& matchingPieces, MyGamePiece* givenItem) const;
    PieceList CheckRotatedT(const PieceList& matchingPieces, MyGamePiece* givenItem) const;
    // ("horizontal" or "vertical", the longest run through targetPiece).
    std::pair<std::string, PieceList> GetMaxConsecutiveSequence(const PieceList& pieces,
                                                                MyGamePiece* targetPiece) const;
    PatternType FindUnrestrictedPattern(const PieceList& match) const;
    bool ClearAllValidMatches(bool ignore);
    bool CanMatch(MyGamePiece* piece, int x2, int y2) const;

    // ---- Swap input and move resolution -------------------------------------------------
    void PressPiece(MyGamePiece* piece);
    void EnterPiece(MyGamePiece* piece);
    void ReleasePiece(MyGamePiece* piece);
    // The pointer is let go (after ReleasePiece). A tap stays on as the first half
    // of a double tap, or of a tap on a neighbour; a slide that reached no neighbour
    // (a diagonal, or farther) is over, so no later tap swaps with where it ended.
    void LetGoPiece();
    bool enteredDuringPress = false;  // the pointer reached another piece since the press
    bool levelRefused = false;        // the level's line could never be played to its end: no board
    static bool IsAdjacent(const MyGamePiece* Piece1, const MyGamePiece* Piece2);
    void SwapPieces(MyGamePiece* Piece1, MyGamePiece* Piece2);
    tav::Sequence BackToFirstPlace(tav::Ref<MyGamePiece> Piece1, tav::Ref<MyGamePiece> Piece2);
    // Two special pieces swapped together, after the exchange and the move taken:
    // P1 is Piece1 in its new cell. Fires their combined effect.
    void CombineSpecialPieces(MyGamePiece* P1, MyGamePiece* P2);
    // The per-frame step: prunes finished goals, runs the idle timer (hint or
    // automatic move) and ends hint animations when play or hints are off.
    void Update() override;

    // ---- Special piece creation ------------------------------------------------------------
    static PieceType SetPieceType(PatternType patternType);
    MyGamePiece* ProducingSpecialPiece(const PieceList& match, PieceType specialPieceType);
    Cell SetSpecialPiecePosition(const PieceList& match);
    tav::Sequence ClearInOrder(PieceList match);
    void ClearListAtOnce(const PieceList& match);
    tav::Sequence PlayAudio();

    // ---- Line clearers and bomb -------------------------------------------------------------
    tav::Sequence ClearRow(int originX, int Row, bool forceCarpeting);
    tav::Sequence ClearColumn(int Column, int originY, bool forceCarpeting);
    tav::Sequence Bomb(int x, int y, bool forceCarpeting);
    tav::Sequence DoOperations3(PieceList specialPiecesToActivate);
    tav::Sequence DoOperations();
    tav::Sequence DelayedOperation(tav::Ref<MySpecialPiece> piece, float delay);
    tav::Vec2 GetWorldPositionForParticels(int x, int y) const;

    // ---- Colour clearing -----------------------------------------------------------------------
    tav::Sequence ClearColor(tav::Ref<MyGamePiece> originPiece, int color);
    tav::Sequence ClearColorWithSpecial(int type, tav::Ref<MyGamePiece> lightingPiece);
    void ClearAllPieces(bool carpetAll);
    int FindCountOfColorOnScene(int color) const;

    // ---- Paper planes ------------------------------------------------------------------------------
    tav::Sequence PaperPlane(tav::Ref<MyGamePiece> piece, bool AddToComplete, bool fastJump,
                             PieceType partnerType);
    tav::Sequence PaperPlane(tav::Ref<MySpecialPiece> piece, bool AddToComplete, bool fastJump,
                             float waitTillTakeOff);
    MyGamePiece* SelectTargetForPaperPlane(int x, int y);
    void ClearPaperplaneTarget(int x, int y, tav::Ref<MyGamePiece> originalTarget, bool originIsCarpeted,
                               PieceType partnerPiece);
    tav::Sequence ActivatePaperPlaneFlock();

    // ---- Obstacles and carpet ------------------------------------------------------------------
    bool IsCarpeted(int x, int y) const;
    void DoCarpeting(MyGamePiece* piece);
    void DoCarpeting(const PieceList& pieces);
    void CarpetMyBrother(int x1, int y1, int x2, int y2);
    void UpdateCarpetGoal();
    void ClearAroundPieces();

    // ---- Hints ------------------------------------------------------------------------------------
    void HintBestPossibleMatch();
    MyGamePiece* CheckAvailableSpecialPiece() const;
    // A special piece that a double tap or a swap would set off now (not locked,
    // not going off, not being cleared).
    static bool CanBeFired(const MyGamePiece& piece);
    bool CheckAvailableMatch(int x, int y) const;
    void EnableHelp(bool enable) { enableHelp = enable; }

    // ---- Boosters -----------------------------------------------------------------------------------
    // The pre-game boosters chosen in the level-start window; the end of EnableGamePlay.
    void UsePreGameBoosters();
    void RunBooster(int type);
    void UseInGameBooster(int type);
    void RunInGameBooster(MyGamePiece* piece);
    void DeactiveInGameBooster();

    // ---- Level export ---------------------------------------------------------------------------
    // The loaded level as one line of the level table.
    std::string BuildExportLine() const;
    // Writes the line into "<data dir>/Data.csv", replacing the level's last line
    // there or appending. False when the file cannot be written.
    bool Export();
    // The same into another file.
    bool ExportTo(const std::string& path);
    static std::string ExportPath();  // "<data dir>/Data.csv"
    // Replaces line `line_to_edit` (0-based) of the export file with newText.
    static bool lineChanger(const std::string& newText, int line_to_edit);
    static bool lineChanger(const std::string& newText, int line_to_edit, const std::string& path);

private:
    tav::Sequence RefillCycle();
    void ChooseAndLoadLevel();
    void BuildBoard();
    bool built_ = false;
};
