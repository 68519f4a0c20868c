#pragma once
// The kinds of pieces on the board and the shapes a match can take.

#include <cstdint>
#include <optional>
#include <string_view>

// Kind of a piece. Kinds 7..46 are obstacles and items whose behaviour comes
// from their template's settings (assets/data/pieces.json); the values are
// stored in level tables by name, so they never change.
enum class PieceType : int32_t {
    Empty = 0,  // placeholder of a cell waiting for refill; never matched
    Normal = 1,  // a coloured piece, the only kind that forms matches
    Clear_Column = 2,
    Clear_Row = 3,
    Bomb = 4,
    PaperPlane = 5,  // created turned by -45 degrees
    Lighting = 6,
    Bubble = 7,  // also the kind of an unknown obstacle name in a level table
    Stone = 8,
    CakeYazdi = 9,
    MarioHead = 10,
    BotHead = 11,
    Bamie = 12,
    Badam = 13,
    Chicken = 14,
    Popcorn = 15,
    Sohan = 16,
    Aghigh = 17,
    GiftBox = 18,
    Pistachio = 19,
    Doughnut = 20,
    Chicken2 = 21,
    Chicken3 = 22,
    Bamie2 = 23,
    Badam2 = 24,
    Badam3 = 25,
    Sohan2 = 26,
    Sohan3 = 27,
    Sohan4 = 28,
    GiftBox2 = 29,
    GiftBox3 = 30,
    GiftBox4 = 31,
    GiftBox5 = 32,
    Aghigh2 = 33,
    Aghigh3 = 34,
    Aghigh4 = 35,
    Popcorn2 = 36,
    Popcorn3 = 37,
    Pistachio2 = 38,
    Date = 39,
    Biscuit = 40,
    SunflowerSeed = 41,
    SunflowerSeed2 = 42,
    SunflowerSeed3 = 43,
    GiftBox_Empty = 44,
    GiftBox_Empty2 = 45,
    GiftBox_Empty3 = 46,
    Carpet = 47,  // carpet cell marker in carpetPieces; never a piece on the grid
    Count = 48,   // number of kinds; not a piece
};

// The kind's name exactly as level tables spell it ("Stone", "GiftBox_Empty2");
// an empty view for a value outside the enumeration.
std::string_view PieceTypeName(PieceType type);
// The kind whose name is exactly `name`, if any.
std::optional<PieceType> PieceTypeFromName(std::string_view name);

// True for the five special kinds (line clearers, bomb, paper plane, lighting).
constexpr bool IsSpecialType(PieceType t) {
    return t == PieceType::Clear_Column || t == PieceType::Clear_Row || t == PieceType::Bomb ||
           t == PieceType::PaperPlane || t == PieceType::Lighting;
}

// The classified shape of a match.
enum class PatternType : int32_t {
    None = 0,
    ThreeInARow = 1,
    ThreeInAColumn = 2,
    TwoByTwoMatrix = 3,  // a 2x2 square; unrestricted: any group of four that is not a line
    FourInARow = 4,
    FourInAColumn = 5,
    RightSideUpL = 6,
    MirroredRightSideUpL = 7,
    UpsideDownL = 8,
    MirroredUpsideDownL = 9,
    StandardT = 10,
    UpsideDownT = 11,
    MirroredT = 12,
    RotatedT = 13,
    FiveInARow = 14,
    FiveInAColumn = 15,
    MinFivePieces = 16,             // unrestricted: five or more, at most four in a line
    MinFiveConsecutivePieces = 17,  // unrestricted: five or more, five of them in a line
};

std::string_view PatternTypeName(PatternType pattern);
