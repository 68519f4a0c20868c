#pragma once
// The level generator: Tavorin's level table from a seed, the hand-written
// teaching levels and the balanced move limits.
//
// The same inputs always give the same table, byte for byte: the generator has
// its own small random generator and never depends on the standard library's
// distributions. The shipped table assets/levels.csv is
//   GenerateLevelTable({kShippedSeed, 140, hand_levels.csv, balance/moves.csv})

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace levelgen {

constexpr uint64_t kShippedSeed = 1404;
constexpr int kShippedLevels = 140;

struct GeneratorInput {
    uint64_t seed = kShippedSeed;
    int levels = kShippedLevels;
    std::string_view handLevels;  // lines that replace generated ones; "#" starts a comment line
    std::string_view moves;       // "level,moves" lines from balancing; "#" starts a comment line
};

// The whole table, one "\n"-terminated line per level from 1 to `levels`.
std::string GenerateLevelTable(const GeneratorInput& input);

// The generated line of one level, before hand lines and move limits apply.
std::string GenerateLevelLine(int level, uint64_t seed);

// "level,moves" lines (balanced move limits). Lines that do not read as two
// numbers are reported in `problems` (one text per line) and skipped.
std::map<int, int> ParseMoves(std::string_view text, std::string* problems = nullptr);

// Hand-written level lines by their level number.
std::map<int, std::string> ParseHandLevels(std::string_view text, std::string* problems = nullptr);

}  // namespace levelgen
