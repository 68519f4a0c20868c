#pragma once
// Playing a test board frame by frame: every frame is followed by the board's
// consistency check, and swipes are made with the pointer as a player makes them.

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "test_level.h"

// Steps frames until `until` holds (checked before each frame) or `limit` seconds
// of game time have passed, checking the board after every frame. Fails on the
// first inconsistent frame, or when the condition never held.
inline testing::AssertionResult PlayUntil(TestLevel& level, const std::function<bool()>& until, double limit) {
    const double end = level.runtime().time().time + limit;
    while (!until()) {
        if (level.runtime().time().time >= end) return testing::AssertionFailure() << "not reached in " << limit << " s";
        level.runtime().Step();
        if (auto faults = level.ConsistencyFaults(); !faults.empty())
            return testing::AssertionFailure() << "at " << level.runtime().time().time << " s: " << faults.front()
                                               << "\n"
                                               << PrintRows(level.Rows());
    }
    return testing::AssertionSuccess();
}

// Steps `seconds` of game time, checking the board after every frame.
inline testing::AssertionResult PlayFor(TestLevel& level, double seconds) {
    const double end = level.runtime().time().time + seconds - 1e-9;
    auto r = PlayUntil(level, [&] { return level.runtime().time().time >= end; }, seconds + 1);
    return r;
}

inline testing::AssertionResult PlayFrames(TestLevel& level, int frames) {
    const uint64_t end = level.runtime().time().frameCount + static_cast<uint64_t>(frames);
    return PlayUntil(level, [&] { return level.runtime().time().frameCount >= end; }, frames + 1.0);
}

// Runs until the refill cycle has ended (and no refill is due).
inline testing::AssertionResult PlayUntilSettled(TestLevel& level, double limit = 30) {
    return PlayUntil(level, [&] { return !level.grid().isFilling && !level.grid().boardIsBusy; }, limit);
}

// A swipe: press on (x1, y1), slide onto (x2, y2), release. The swap happens in
// the frame the pointer reaches the neighbour.
inline testing::AssertionResult Swipe(TestLevel& level, int x1, int y1, int x2, int y2) {
    MyGamePiece* from = level.PieceAt(x1, y1);
    MyGamePiece* to = level.PieceAt(x2, y2);
    if (!from || !to) return testing::AssertionFailure() << "no piece to swipe";
    tav::Ref<tav::GameObject> target(&to->gameObject());
    level.runtime().Press(from->gameObject());
    if (auto r = PlayFrames(level, 1); !r) return r;
    if (target) level.runtime().Enter(*target);
    if (auto r = PlayFrames(level, 1); !r) return r;
    level.runtime().Release();
    return PlayFrames(level, 1);
}

// Once the board is idle every piece is drawn in its own cell: the pieces that
// are not, one line each (empty when all are).
inline std::string DrawnOutOfTheirCells(TestLevel& level) {
    std::string out;
    MyGrid& grid = level.grid();
    for (int x = 0; x < grid.xDim; ++x)
        for (int y = 0; y < grid.yDim; ++y) {
            MyGamePiece* piece = level.PieceAt(x, y);
            if (!piece) continue;
            const tav::Vec2 cell = grid.GetWorldPosition(x, y);
            const tav::Vec3 at = piece->gameObject().position();
            if (std::abs(at.x - cell.x) > 1e-3f || std::abs(at.y - cell.y) > 1e-3f)
                out += "the piece of (" + std::to_string(x) + "," + std::to_string(y) + ") is drawn at (" +
                       std::to_string(at.x) + "," + std::to_string(at.y) + ")\n";
        }
    return out;
}

// The number of live cells whose piece is of `type`.
inline int CountOf(TestLevel& level, PieceType type) {
    int n = 0;
    for (int x = 0; x < level.grid().xDim; ++x)
        for (int y = 0; y < level.grid().yDim; ++y)
            if (level.TypeAt(x, y) == type) ++n;
    return n;
}
