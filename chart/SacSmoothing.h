// What every road that computes a dive's surface air consumption sample by sample shares: the smoothing
// of the raw values over the latest smoothed ones, and the water volume of the cylinder that the SAC
// formula takes. The download wizard, the panel's downloads and the simulation's recalculation use it.
#pragma once

#include <array>

class TSacSmoother
{
public:
    // The smoothed SAC of sample i (0 for the first of a dive): while i is below 8 a positive raw value
    // first fills window places i to 8; then the mean of the raw value and the four latest smoothed
    // values (sampling every 5 s or slower) or the nine latest (faster), to two decimals. The window then
    // takes the result.
    double Next(int i, double rawSac, int sampleInterval);

private:
    std::array<double, 9> m_window{}; // the latest smoothed values, newest first
};

// The cylinder's water volume in litres as the SAC formula takes it: a litre size as it stands, a size in
// cubic feet of gas at the working pressure as that gas's volume over the working pressure in bar (none
// without a working pressure).
double SacWaterVolume(double size, int sizeUnits, double workPressureBar);
