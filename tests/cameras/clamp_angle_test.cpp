// The wrapped-angle clamp both chase cameras limit their pan with.

#include "cameras/clamp_angle.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    float angle, min, max, expected;
};

TEST(ClampAngle, LimitsWrappedAnglesToTheNearerBound) {
    const Case cases[] = {
        {10, -20, 20, 10},                         // inside, positive side
        {-10, -20, 20, 350},                       // inside, negative side comes back wrapped
        {30, -20, 20, 20},                         // past the upper bound
        {-30, -20, 20, 340},                       // past the lower bound
        {90, -20, 20, 20},   {200, -20, 20, 340},  // nearer the lower bound the other way round
        {180, -20, 20, 340},                       // a half turn folds onto the lower side
        {-70, -60, 60, 300},                       // the driver-view yaw stops at −60
        {65, -60, 60, 60},   {370, -20, 30, 10},   // whole turns are dropped first
        {25, -20, 30, 25},                         // pan pitch range
        {35, -20, 30, 30},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(cameras::ClampAngle(c.angle, c.min, c.max), c.expected)
            << c.angle << " in " << c.min << " … " << c.max;
}

}  // namespace
