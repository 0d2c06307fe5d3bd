/*
 * Maps engine RPM to a torque-table index.
 */
#include "vehicle/efficiency_table.h"

#include <cmath>

namespace vehicle {

int EfficiencyCell(float rpm, float step) {
    // Written negated so NaN also lands in cell 0.
    if (!(step > 0) || !(rpm > 0))
        return 0;
    const float cell = std::floor(rpm / step);
    if (cell >= kEfficiencyCells - 1)
        return kEfficiencyCells - 1;
    return static_cast<int>(cell);
}

}  // namespace vehicle
