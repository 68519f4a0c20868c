#pragma once
// The piece kinds' settings, read from the content file data/pieces.json, and
// the templates built from them: one per piece kind, the cell background, the
// carpet overlay and the twelve frame pieces.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "board/piece_type.h"
#include "platform/problems.h"

struct PieceKindSettings {
    PieceType kind = PieceType::Empty;
    int color = -1;  // the goal type the piece serves
    std::string sprite;
    std::vector<std::string> steps;  // layer images; the last is the fresh look
    bool clearByMatch = false;
    bool clearByResetBoard = false;
    bool moveByFillBoard = false;
    std::vector<PieceType> family;
    bool special = false;
    MySpecialPiece::SpecialPiecesTypes specialType = MySpecialPiece::SpecialPiecesTypes::RowCleaner;
    std::string destroyAudio;
    std::string stepAudio;
    bool animated = true;
};

class PieceCatalog {
public:
    // The drawing order of pieces: cells, carpet and pieces are drawn at or below it,
    // the board's frame above it.
    static constexpr int kPieceSortingOrder = 1;

public:
    // Parses the content file; on a fault `error` says what and where, and the
    // result holds what was read before it.
    // The kinds that can be read; each problem (named "pieces.json") comes with the
    // catalog as a warning.
    static tav::Result<PieceCatalog> FromJson(const std::string& text);
    // The shipped catalog (data/pieces.json), read once.
    static const PieceCatalog& Shipped();

    const PieceKindSettings* Find(PieceType kind) const;
    // The goal type a kind serves, -1 for an unknown kind.
    int ColorOf(PieceType kind) const;

    // One template per kind, in kind order.
    std::vector<MyGrid::PiecePrefab> MakePiecePrefabs() const;
    tav::Template MakePieceTemplate(const PieceKindSettings& settings) const;
    // The piece templates, the background, carpet and frame templates of a board.
    void ConfigureBoard(MyGrid& grid) const;

    std::array<std::string, PieceColor::Count> normalSprites;
    std::vector<std::string> backLightColors;
    std::string backLight;
    float clearClipLength = 0.25f, helpClipLength = 1.0f, vibrationClipLength = 0.3f;
    std::map<std::string, std::string> boardSprites;  // "background", "carpet", "borderLeft", ...

private:
    std::map<PieceType, PieceKindSettings> kinds_;
};
