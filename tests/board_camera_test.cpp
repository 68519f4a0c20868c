// The board is fitted into its area of the layout for every size up to 9 x 9,
// centred on its live cells, and the background covers the whole view.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/presentation.h"
#include "presentation/board_camera.h"
#include "test_level.h"

using tav::Vec2;

namespace {

struct Placement {
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;  // reference pixels, origin top-left, y down
};

// The screen rectangle of every live cell, with the camera fitted.
Placement PlaceBoard(TestLevel& level, BoardCamera& fit) {
    fit.Fit();
    const auto& camera = *fit.GetComponent<tav::Camera>();
    Placement p;
    MyGrid& g = level.grid();
    for (int x = 0; x < g.xDim; ++x)
        for (int y = 0; y < g.yDim; ++y) {
            if (!g.IsLive(x, y)) continue;
            const Vec2 c = g.GetWorldPosition(x, y);
            const Vec2 topLeft = camera.WorldToScreen({c.x - 0.5f, c.y + 0.5f});
            const Vec2 bottomRight = camera.WorldToScreen({c.x + 0.5f, c.y - 0.5f});
            p.left = std::min(p.left, topLeft.x);
            p.top = std::min(p.top, topLeft.y);
            p.right = std::max(p.right, bottomRight.x);
            p.bottom = std::max(p.bottom, bottomRight.y);
        }
    return p;
}

std::vector<std::string> Board(int columns, int rows) {
    return std::vector<std::string>(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '*'));
}

struct Rig {
    TestLevel level;
    BoardCamera* fit = nullptr;
    tav::SpriteRenderer* background = nullptr;

    explicit Rig(const std::vector<std::string>& rows)
        : level(TestLevel::FromRows(rows, {.runUntilPlay = false})) {
        auto& rt = level.runtime();
        background = &rt.CreateObject("Background").AddComponent<tav::SpriteRenderer>();
        auto& camera = rt.CreateObject("Main Camera");
        camera.AddComponent<tav::Camera>();
        fit = &camera.AddComponent<BoardCamera>();
        fit->grid = level.grid();
        fit->background = *background;
        // The board area of the level scene: under the top bar, over the booster bar.
        fit->area = {-520, 520, -640, 520};
    }
};

}  // namespace

struct SizeCase {
    int columns, rows;
};

class BoardFit : public testing::TestWithParam<SizeCase> {};

TEST_P(BoardFit, FillsItsAreaCentred) {
    const SizeCase c = GetParam();
    Rig rig(Board(c.columns, c.rows));
    const Placement p = PlaceBoard(rig.level, *rig.fit);
    const ReferenceRect& area = rig.fit->area;
    // The area in screen terms (origin top-left, y down).
    const float areaLeft = 540 + area.left, areaRight = 540 + area.right;
    const float areaTop = 960 - area.top, areaBottom = 960 - area.bottom;
    const float cell = rig.fit->cellPixels();
    const float frame = rig.fit->frameMargin * cell;

    EXPECT_GE(p.left - frame, areaLeft - 0.5f);
    EXPECT_LE(p.right + frame, areaRight + 0.5f);
    EXPECT_GE(p.top - frame, areaTop - 0.5f);
    EXPECT_LE(p.bottom + frame, areaBottom + 0.5f);
    EXPECT_NEAR((p.left + p.right) / 2, (areaLeft + areaRight) / 2, 0.5f);
    EXPECT_NEAR((p.top + p.bottom) / 2, (areaTop + areaBottom) / 2, 0.5f);
    EXPECT_NEAR(p.right - p.left, cell * static_cast<float>(c.columns), 0.5f) << "cells are square";
    EXPECT_NEAR(p.bottom - p.top, cell * static_cast<float>(c.rows), 0.5f);
    // As large as the area or the largest cell allows.
    const bool fillsWidth = std::abs(p.right - p.left + 2 * frame - area.width()) < 1;
    const bool fillsHeight = std::abs(p.bottom - p.top + 2 * frame - area.height()) < 1;
    EXPECT_TRUE(fillsWidth || fillsHeight || cell == rig.fit->largestCell) << cell;
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoardFit,
                         testing::Values(SizeCase{1, 1}, SizeCase{3, 3}, SizeCase{5, 8}, SizeCase{7, 7}, SizeCase{8, 9},
                                         SizeCase{9, 5}, SizeCase{9, 9}),
                         [](const auto& info) {
                             return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

TEST(BoardFit, CentresTheLiveCellsOfAShapedBoard) {
    // The left column and the top row are cut out: what is left is 3 x 2 cells.
    Rig rig({"####", "#***", "#***"});
    const Placement p = PlaceBoard(rig.level, *rig.fit);
    EXPECT_NEAR((p.left + p.right) / 2, 540, 0.5f);
    EXPECT_NEAR((p.top + p.bottom) / 2, 960 - (520 - 640) / 2.0f, 0.5f);
    EXPECT_NEAR(p.right - p.left, 3 * rig.fit->cellPixels(), 0.5f);
}

TEST(BoardFit, TheBackgroundCoversTheView) {
    Rig rig(Board(9, 9));
    rig.fit->Fit();
    const auto& camera = *rig.fit->GetComponent<tav::Camera>();
    const Vec2 view = camera.visibleSize();
    EXPECT_FLOAT_EQ(rig.background->size.x, view.x);
    EXPECT_FLOAT_EQ(rig.background->size.y, view.y);
    EXPECT_EQ(rig.background->gameObject().position().xy(), camera.gameObject().position().xy());
    // 9:16, like the backgrounds' pictures.
    EXPECT_NEAR(view.x / view.y, 1080.0f / 1920.0f, 1e-4);
}

TEST(BoardFit, FollowsABoardRebuiltForAnotherSize) {
    Rig rig(Board(5, 5));
    rig.fit->Fit();
    const float five = rig.fit->cellPixels();
    rig.level.grid().xDim = 9;
    rig.level.grid().yDim = 9;
    rig.level.runtime().Step();  // fitted again every frame
    EXPECT_LT(rig.fit->cellPixels(), five);
}
