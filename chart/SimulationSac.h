// Recalculation of a simulation's tank pressures and smoothed SAC, sample by sample, from its cylinder
// settings, and its write-back into the simulation's samples: sac into TRACKPOINTS.D_CUSTOM2, pressureMbar
// into TRACKPOINTS.D_CUSTOM3. The simulation details page reads the settings from the simulation's ITEMS
// row.
#pragma once

#include <vector>

class TADOData;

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

// Recalculates the stored simulation logId with the settings of input and writes the results into its
// samples. The log's TRACKPOINTS rows are read into the slot (the data module's shared query slot; its
// previous query is replaced) in SAMPLETIME order and give input's samples (what the caller put there is
// not used); each row gets its SAC and tank pressure and is posted. The number of rows written. Failures
// of the data layer are reported by the layer; a failed last post throws, and the rows written before it
// stay written.
int WriteSimulationSac(TADOData &db, int slot, int logId, SimulationSacInput input);
