// The frame's pictures sit on the edges and corners they draw: each picture is a
// square of one cell centred on its edge or corner, placed from the cell where
// the board puts the frame piece; the inner corners are drawn over the bands.

#include <gtest/gtest.h>

#include <map>

#include "platform/presentation.h"
#include "test_level.h"

using tav::Vec2;

namespace {

// Every frame picture of the board: the piece's name -> where its picture's centre is.
std::multimap<std::string, Vec2> FramePictures(TestLevel& level) {
    std::multimap<std::string, Vec2> out;
    for (const auto& child : level.board().children()) {
        if (child->name.rfind("border", 0) != 0) continue;
        tav::GameObject* sprite = child->Find("Sprite");
        EXPECT_NE(sprite, nullptr) << child->name;
        if (sprite) out.emplace(child->name.substr(0, child->name.find(" - ")), sprite->position().xy());
    }
    return out;
}

int OrderOf(TestLevel& level, const std::string& name) {
    for (const auto& child : level.board().children())
        if (child->name == name) return child->Find("Sprite")->GetComponent<tav::SpriteRenderer>()->sortingOrder;
    ADD_FAILURE() << "no " << name;
    return 0;
}

}  // namespace

TEST(BoardFrameLook, OneCellIsFramedOnItsFourEdgesAndCorners) {
    auto level = TestLevel::FromRows({"R"}, {.runUntilPlay = false});
    const Vec2 c = level.grid().GetWorldPosition(0, 0);
    const float l = c.x - 0.5f, r = c.x + 0.5f, t = c.y + 0.5f, b = c.y - 0.5f;
    const std::multimap<std::string, Vec2> expected = {
        {"borderLeft", {l, c.y}},   {"borderRight", {r, c.y}},   {"borderTop", {c.x, t}},
        {"borderBottom", {c.x, b}}, {"borderTopLeft", {l, t}},   {"borderTopRight", {r, t}},
        {"borderBottomLeft", {l, b}}, {"borderBottomRight", {r, b}},
    };
    EXPECT_EQ(FramePictures(level), expected);
}

TEST(BoardFrameLook, InnerCornersOfAHoleSitOnItsCornersAboveTheBands) {
    auto level = TestLevel::FromRows({"RGB", "G#R", "BRG"}, {.runUntilPlay = false});
    const Vec2 hole = level.grid().GetWorldPosition(1, 1);
    const std::multimap<std::string, Vec2> pictures = FramePictures(level);
    const std::map<std::string, Vec2> corners = {
        {"borderTopLeftOut", {hole.x - 0.5f, hole.y + 0.5f}},
        {"borderTopRightOut", {hole.x + 0.5f, hole.y + 0.5f}},
        {"borderBottomLeftOut", {hole.x - 0.5f, hole.y - 0.5f}},
        {"borderBottomRightOut", {hole.x + 0.5f, hole.y - 0.5f}},
    };
    for (const auto& [name, at] : corners) {
        auto [first, last] = pictures.equal_range(name);
        ASSERT_EQ(std::distance(first, last), 1) << name;
        EXPECT_EQ(first->second, at) << name;
    }
    EXPECT_GT(OrderOf(level, "borderTopLeftOut - 1,1"), OrderOf(level, "borderLeft - 2,1"));
    EXPECT_GT(OrderOf(level, "borderTopLeftOut - 1,1"), OrderOf(level, "borderTop - 1,2"));
}
