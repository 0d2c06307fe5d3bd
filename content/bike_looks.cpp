/*
 * Holds the fixed table of bike looks and hands out a reference to it, so callers pick a bike by
 * position without copying. Reordering the entries changes which bike an index means.
 */
#include "content/bike_looks.h"

namespace content {

const std::array<BikeLook, kBikeCount>& BikeLooks() {
    // Built on the first call and kept until the program ends. Values match the fields of BikeLook
    // by position, so swapping two of the floats (wheelbase, wheel radius, seat height) would
    // still compile.
    static const std::array<BikeLook, kBikeCount> looks = {{
        {"Sparrow",
         {0.15f, 0.45f, 0.85f, 1},
         {0.92f, 0.92f, 0.95f, 1},
         {0.08f, 0.08f, 0.09f, 1},
         FairingStyle::kNaked,
         1.38f,
         0.3f,
         0.52f,
         false},
        {"Thunder",
         {0.78f, 0.1f, 0.08f, 1},
         {0.95f, 0.8f, 0.2f, 1},
         {0.1f, 0.1f, 0.1f, 1},
         FairingStyle::kTourer,
         1.5f,
         0.31f,
         0.58f,
         true},
        {"Bruiser",
         {0.1f, 0.1f, 0.12f, 1},
         {0.75f, 0.75f, 0.78f, 1},
         {0.3f, 0.18f, 0.1f, 1},
         FairingStyle::kCruiser,
         1.62f,
         0.32f,
         0.42f,
         true},
        {"Mamba",
         {0.2f, 0.72f, 0.2f, 1},
         {0.06f, 0.06f, 0.06f, 1},
         {0.06f, 0.06f, 0.06f, 1},
         FairingStyle::kSport,
         1.42f,
         0.3f,
         0.6f,
         false},
        {"Slasher",
         {0.95f, 0.45f, 0.05f, 1},
         {0.95f, 0.95f, 0.95f, 1},
         {0.12f, 0.12f, 0.14f, 1},
         FairingStyle::kDirt,
         1.45f,
         0.33f,
         0.72f,
         false},
    }};
    return looks;
}

}  // namespace content
