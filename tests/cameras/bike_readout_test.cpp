// Speedometer, gear letter and tachometer needle for a bike's state.

#include "cameras/bike_readout.h"

#include <gtest/gtest.h>

namespace {

using engine::Color;

// Checks the readout functions for speed text, unit, gear letter and needle angle as plain calls,
// with no world or camera. Their results depend on the arguments alone, so the cases are tables of
// inputs and expected outputs whose order does not matter.
TEST(BikeReadout, SpeedInKmhAndMphTruncates) {
    struct Case {
        float speed;
        bool mph;
        const char* text;
    } cases[] = {
        {0, false, "0"},   {0.9f, false, "0"},    {99.99f, false, "99"}, {100, false, "100"},
        {100, true, "62"}, {161.1f, true, "100"}, {220, true, "136"},    {1.5f, true, "0"},
    };
    // Fractions are dropped after conversion, not rounded: 220 km/h is about 136.7 mph and reads
    // "136", and 1.5 km/h is about 0.9 mph and reads "0".
    for (const Case& c : cases)
        EXPECT_EQ(cameras::SpeedValueText(c.speed, c.mph), c.text) << c.speed << " mph " << c.mph;
    EXPECT_EQ(cameras::SpeedUnitText(false), "Km/h");
    EXPECT_EQ(cameras::SpeedUnitText(true), "m/h");
}

TEST(BikeReadout, GearLetterByGearboxTable) {
    // `neutral` is set in manual cases alone; the automatic ones get N from the speed, so 1 still
    // reads as standing.
    struct Case {
        int gear;
        float speed;
        bool automatic, neutral;
        const char* text;
        Color color;
    } cases[] = {
        // Automatic: moving forward shows the gear, moving in gear 0 is reverse, standing is N
        // (even in gear 1).
        {1, 30, true, false, "1", Color::Green()},
        {4, 150, true, false, "4", Color::Green()},
        {0, 20, true, false, "R", Color::Red()},
        {1, 0, true, false, "N", Color::White()},
        {1, 1, true, false, "N", Color::White()},
        {0, 0, true, false, "N", Color::White()},
        // Manual: neutral flag first, then the gear, reverse in gear 0.
        {0, 0, false, true, "N", Color::White()},
        {0, 40, false, true, "N", Color::White()},
        {2, 0, false, false, "2", Color::Green()},
        {0, 0, false, false, "R", Color::Red()},
    };
    for (const Case& c : cases) {
        const cameras::GearReadout g = cameras::GearText(c.gear, c.speed, c.automatic, c.neutral);
        EXPECT_EQ(g.text, c.text) << "gear " << c.gear << " speed " << c.speed;
        EXPECT_EQ(g.color, c.color) << "gear " << c.gear << " speed " << c.speed;
    }
}

// Between the stops the needle turns 0.05 degrees per rpm: from 1000 to 2000 it goes from -125 to
// -75, and 4700 gives -125 + 3700 * 0.05 = 60. At 500 the line would give -150, held at -126, and
// at 5500 it would give 100, held at 60.
TEST(BikeReadout, NeedleStopsAtIdleAndRedline) {
    EXPECT_FLOAT_EQ(cameras::NeedleAngle(0), -126);
    EXPECT_FLOAT_EQ(cameras::NeedleAngle(500), -126);
    EXPECT_FLOAT_EQ(cameras::NeedleAngle(1000), -125);
    EXPECT_FLOAT_EQ(cameras::NeedleAngle(2000), -75);
    EXPECT_FLOAT_EQ(cameras::NeedleAngle(4700), 60);
    EXPECT_FLOAT_EQ(cameras::NeedleAngle(5500), 60);
}

}  // namespace
