// The instrument's nine compartment values at the start of a dive, as both download roads store them for
// the logbook's decompression model (the tissue chart and the player start from them).
#pragma once

#include "Common/SDK/DiveComputer/DiveProfile.h"

#include "datastore/helpers/UnitFactors.h"

#include <array>

// The factor the newer family's words are stored with: the cubic-feet-per-litre factor.
inline constexpr double TissueScale = UnitFactors::CubicFeetPerLitre;

// A first dive of a series (series number below 2) starts from surface saturation, which the logbook's
// model keeps as 0 in every compartment, whatever the header's words hold; a later dive keeps what the
// instrument handed over.
inline std::array<double, 9> InstrumentTissueLoads(const Varvik::DiveProfile &p)
{
    std::array<double, 9> loads{};
    if (p.seriesDiveNumber >= 2)
        for (int k = 0; k < 9; ++k)
            loads[k] = p.tissueLoads[k] * TissueScale;
    return loads;
}
