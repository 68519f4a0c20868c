// A paper plane comes down where its target is drawn: the middle of the target's cell.

#include <gtest/gtest.h>

#include <cmath>

#include "effects_play.h"

TEST(PaperPlaneLanding, ComesDownOnTheMiddleOfItsTargetsCell) {
    auto level = TestLevel::FromRows(fx::Put(fx::Plain(7, 6), 1, 4, 'p'));
    ASSERT_TRUE(fx::Fire(level, 1, 4));
    ASSERT_TRUE(PlayUntil(level, [&] { return !fx::Flights(level).empty(); }, 1.0));
    tav::Ref<PaperPlane> plane(fx::Flights(level).front());
    const tav::Vec2 target = level.grid().GetWorldPosition(plane->endOnGridX, plane->endOnGridY);
    EXPECT_EQ(plane->end, target);

    // Its last position before it lands is over that cell.
    tav::Vec3 last = plane->gameObject().position();
    for (int frames = 0; plane && frames < 600; ++frames) {
        last = plane->gameObject().position();
        level.runtime().Step();
    }
    ASSERT_FALSE(plane) << "the plane never landed";
    EXPECT_LT(std::hypot(last.x - target.x, last.y - target.y), 0.3f);
}
