// The compartment tables the logbook's decompression model and the simulator's model share: the half-times,
// the off-gassing factors and the M-value rows of nine compartments. Data only, no code and no Qt, so that
// both model libraries take them without linking each other; each model keeps its own tables beside these.
#pragma once

#include <array>

namespace DecompressionTables
{

using Values = std::array<double, 9>;

// On-gassing half-times, minutes (the logbook model's also off-gassing ones for most model types).
inline constexpr Values HalfTimes{2.5, 5, 10, 20, 40, 80, 120, 240, 480};
// Off-gassing half-times, minutes.
inline constexpr Values HalfTimesOff{3.3, 6.7, 13.3, 26.7, 53.3, 80, 120, 240, 480};
inline constexpr Values OffGasFactors{1.3333, 1.3333, 1.3333, 1.3333, 1.3333, 1.0, 1.0, 1.0, 1.0};

// Row = altitude mode + personal mode.
inline constexpr std::array<Values, 5> MValueRows{{
    {118, 91, 70, 50, 35, 26, 20.5, 19, 19},
    {112, 85, 64, 44, 31, 23, 18, 17, 17},
    {106, 79, 58, 38, 27, 20, 16, 15, 15},
    {98, 71, 52, 34.5, 24, 18, 14, 13, 13},
    {88, 63, 45, 31, 21.5, 16, 12.5, 11.5, 11.5},
}};

} // namespace DecompressionTables
