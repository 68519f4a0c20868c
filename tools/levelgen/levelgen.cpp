// The level generator: writes Tavorin's level table from a seed.
//
//   tavorin_levelgen [--seed N] [--levels N] [--moves FILE] [--hand FILE] [--out FILE]
//
// The curriculum is in level_generator.cpp. Levels that teach something are written
// by hand (hand_levels.csv beside this file) and replace the generated line of their
// number. --moves applies move limits found by balancing with the automatic player
// (tools/balance/moves.csv, "level,moves" lines), so the shipped table is this
// program's output exactly:
//
//   tavorin_levelgen --moves tools/balance/moves.csv --out assets/levels.csv
//
// The table is checked as `tavorin validate-levels` checks it; the exit status is 1
// when it has a problem (the table is written all the same, to be looked at).

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "board/level_validation.h"
#include "level_generator.h"

namespace {

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

int Usage() {
    std::fprintf(stderr, "usage: tavorin_levelgen [--seed N] [--levels N] [--moves FILE] [--hand FILE] [--out FILE]\n");
    return 2;
}

std::optional<unsigned long long> Number(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) return std::nullopt;
    return std::stoull(text);
}

}  // namespace

int main(int argc, char** argv) {
    levelgen::GeneratorInput input;
    std::string movesFile, out, handFile = std::string(TAVORIN_SOURCE_DIR) + "/tools/levelgen/hand_levels.csv";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (a == "--seed" || a == "--levels") {
            auto n = Number(value);
            if (!n || (a == "--levels" && (*n < 1 || *n > 10000))) {
                std::fprintf(stderr, "levelgen: %s wants a number, not \"%s\"\n", a.c_str(), value.c_str());
                return 2;
            }
            if (a == "--seed") input.seed = *n;
            else input.levels = static_cast<int>(*n);
        } else if (a == "--moves") movesFile = value;
        else if (a == "--hand") handFile = value;
        else if (a == "--out") out = value;
        else return Usage();
    }

    const auto hand = ReadFile(handFile);
    if (!hand) {
        std::fprintf(stderr, "levelgen: cannot read the hand-written levels %s\n", handFile.c_str());
        return 2;
    }
    std::optional<std::string> moves = std::string();
    if (!movesFile.empty() && !(moves = ReadFile(movesFile))) {
        std::fprintf(stderr, "levelgen: cannot read the move limits %s\n", movesFile.c_str());
        return 2;
    }
    std::string problems;
    levelgen::ParseHandLevels(*hand, &problems);
    levelgen::ParseMoves(*moves, &problems);
    if (!problems.empty()) std::fprintf(stderr, "levelgen: %s", problems.c_str());

    input.handLevels = *hand;
    input.moves = *moves;
    const std::string table = levelgen::GenerateLevelTable(input);
    const auto tableProblems = ValidateLevelTable(table);
    for (auto& p : tableProblems) std::fprintf(stderr, "levelgen: %s\n", p.Describe().c_str());
    if (out.empty()) {
        std::fputs(table.c_str(), stdout);
    } else if (!(std::ofstream(out, std::ios::binary) << table)) {
        std::fprintf(stderr, "levelgen: cannot write %s\n", out.c_str());
        return 2;
    }
    return tableProblems.empty() && problems.empty() ? 0 : 1;
}
