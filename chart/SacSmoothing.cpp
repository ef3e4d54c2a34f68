// SAC smoothing and the cylinder's water volume.
#include "SacSmoothing.h"

#include "Simulator.h"

#include "datastore/helpers/UnitFactors.h"

#include <cstddef>

double TSacSmoother::Next(int i, double rawSac, int sampleInterval)
{
    // Places 0 to i-1 already hold this dive's results and are kept; at 1 s sampling a first raw
    // value of 12 fills all nine places and gives 12, not 1.2.
    if (i < 8 && rawSac > 0)
        for (std::size_t j = static_cast<std::size_t>(i); j < m_window.size(); ++j)
            m_window[j] = rawSac;
    const std::size_t terms = sampleInterval >= 5 ? 4 : 9;
    double sum = rawSac;
    for (std::size_t j = 0; j < terms; ++j)
        sum += m_window[j];
    const double smoothed = SimulatorMath::RoundToDecimals(2, sum * (sampleInterval >= 5 ? 0.2 : 0.1));
    // Shifts from the oldest end, so each value is copied before it is overwritten.
    for (std::size_t j = m_window.size() - 1; j > 0; --j)
        m_window[j] = m_window[j - 1];
    m_window[0] = smoothed;
    return smoothed;
}

double SacWaterVolume(double size, int sizeUnits, double workPressureBar)
{
    using UnitFactors::LitresPerCubicFoot;
    if (sizeUnits == 0)
        return size;
    // 80 cubic feet at 200 bar give about 11.3 litres; the check also avoids dividing by zero.
    return workPressureBar > 0 ? size * LitresPerCubicFoot / workPressureBar : 0;
}
