#pragma once
// A cell of the board: x the column from the left, y the row from the top. The step
// between two cells (a swap's direction, a neighbour) is a Cell too: {1, 0} is one to
// the right, {0, 1} one down.

#include <compare>

struct Cell {
    int x = 0, y = 0;

    friend constexpr bool operator==(const Cell&, const Cell&) = default;
    // Column first, then row: cells can key a set or a map.
    friend constexpr auto operator<=>(const Cell&, const Cell&) = default;
    constexpr Cell operator-() const { return {-x, -y}; }
    friend constexpr Cell operator+(Cell a, Cell b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Cell operator-(Cell a, Cell b) { return {a.x - b.x, a.y - b.y}; }
};
