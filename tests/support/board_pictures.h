#pragma once
// Board pictures shared by the tests.

#include <string>
#include <vector>

// A w x h picture of normal pieces with no line of three and no 2 x 2 square:
// colour (x + 2y) mod 5.
inline std::vector<std::string> Plain(int w, int h) {
    static const char letters[] = "YRPBG";
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) row += letters[(x + 2 * y) % 5];
        rows.push_back(row);
    }
    return rows;
}
