/*
 * Translates piece kinds and match patterns to their names, and piece names back to kinds. Both
 * directions rest on two constant tables in which an entry's position is the enumerator's numeric
 * value, so table order must follow the enums in the header. The returned views point at string
 * literals and stay valid for the whole run.
 */
#include "board/piece_type.h"

#include <array>

namespace {

// Sized from Count, so a new kind without a name here still compiles and leaves an empty last
// entry.
constexpr std::array<std::string_view, static_cast<size_t>(PieceType::Count) + 1> kPieceTypeNames = {
    "Empty",          "Normal",        "Clear_Column",   "Clear_Row",      "Bomb",
    "PaperPlane",     "Lighting",      "Bubble",         "Stone",          "CakeYazdi",
    "MarioHead",      "BotHead",       "Bamie",          "Badam",          "Chicken",
    "Popcorn",        "Sohan",         "Aghigh",         "GiftBox",        "Pistachio",
    "Doughnut",       "Chicken2",      "Chicken3",       "Bamie2",         "Badam2",
    "Badam3",         "Sohan2",        "Sohan3",         "Sohan4",         "GiftBox2",
    "GiftBox3",       "GiftBox4",      "GiftBox5",       "Aghigh2",        "Aghigh3",
    "Aghigh4",        "Popcorn2",      "Popcorn3",       "Pistachio2",     "Date",
    "Biscuit",        "SunflowerSeed", "SunflowerSeed2", "SunflowerSeed3", "GiftBox_Empty",
    "GiftBox_Empty2", "GiftBox_Empty3", "Carpet",        "Count",
};

constexpr std::array<std::string_view, 18> kPatternNames = {
    "None",         "ThreeInARow",          "ThreeInAColumn", "TwoByTwoMatrix",      "FourInARow",
    "FourInAColumn", "RightSideUpL",        "MirroredRightSideUpL", "UpsideDownL",   "MirroredUpsideDownL",
    "StandardT",    "UpsideDownT",          "MirroredT",      "RotatedT",            "FiveInARow",
    "FiveInAColumn", "MinFivePieces",       "MinFiveConsecutivePieces",
};

}  // namespace

std::string_view PieceTypeName(PieceType type) {
    const auto i = static_cast<int32_t>(type);
    // The signed comparison catches negative values before the cast to size_t would turn them into
    // huge indexes.
    if (i < 0 || i >= static_cast<int32_t>(kPieceTypeNames.size())) return {};
    return kPieceTypeNames[static_cast<size_t>(i)];
}

std::optional<PieceType> PieceTypeFromName(std::string_view name) {
    // The match is exact and case-sensitive; "Stone" sits at index 8 and gives PieceType::Stone.
    for (size_t i = 0; i < kPieceTypeNames.size(); ++i)
        if (kPieceTypeNames[i] == name) return static_cast<PieceType>(i);
    return std::nullopt;
}

std::string_view PatternTypeName(PatternType pattern) {
    const auto i = static_cast<int32_t>(pattern);
    if (i < 0 || i >= static_cast<int32_t>(kPatternNames.size())) return {};
    return kPatternNames[static_cast<size_t>(i)];
}
