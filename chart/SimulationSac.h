// Recalculation of a simulation's tank pressures and smoothed SAC, sample by sample, from its cylinder
// settings. The simulation details page reads the inputs from the simulation's ITEMS row and samples and
// writes each result back: Sac into TRACKPOINTS.D_CUSTOM2, PressureMbar into TRACKPOINTS.D_CUSTOM3.
#pragma once

#include <vector>

struct SimulationSacSample {
    double depth = 0;       // metres (ALTITUDE)
    double temperature = 0; // degrees Celsius (TEMPERATURE)
};

struct SimulationSacInput {
    double startPressure = 0;                 // millibar (D_CUSTOM13)
    double workPressure = 0;                  // millibar (D_CUSTOM12)
    double endPressure = 0;                   // millibar (D_CUSTOM14)
    int cylinderSize = 0;                     // D_CUSTOM11 as an integer
    int cylinderUnits = 0;                    // I_CUSTOM6: 0 litres, otherwise cubic feet
    int sampleInterval = 0;                   // seconds, the page's sample rate truncated
    int waterTemperature = 0;                 // degrees Celsius (I_CUSTOM14)
    double averageDepth = 0;                  // metres (D_CUSTOM10)
    std::vector<SimulationSacSample> samples; // in SAMPLETIME order
};

struct SimulationSacValue {
    double sac = 0;          // litres per minute, 2 decimals
    double pressureMbar = 0; // whole psi converted at 68.95 mbar per psi
};

// One value per sample, in sample order. The first sample of a dive that starts under water gets SAC 0;
// a SAC that is negative or above 500 is dropped for 0. Each stored SAC is the mean of the current value
// and the smoothed values before it: four of them at 5 s sampling or slower, nine at 4 s or faster.
std::vector<SimulationSacValue> RecalculateSimulationSac(const SimulationSacInput &input);
