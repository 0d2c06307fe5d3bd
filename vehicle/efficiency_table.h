#pragma once
// Engine torque factor by RPM: one cell per 250 RPM, strongest from 1750 to 2250 RPM.

#include <array>

namespace vehicle {

/// Number of cells in an efficiency table.
inline constexpr int kEfficiencyCells = 22;
using EfficiencyTable = std::array<float, kEfficiencyCells>;

/// The torque factor a bike gets unless its template sets another table.
inline constexpr EfficiencyTable kDefaultEfficiencyTable{
    0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f,  1.0f, 1.0f, 0.95f, 0.8f,
    0.7f, 0.6f,  0.5f, 0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f, 0.1f,  0.05f};

/// Cell of `rpm` in cells `step` RPM wide, limited to the table; 0 for a step of 0 or less.
int EfficiencyCell(float rpm, float step);

}  // namespace vehicle
