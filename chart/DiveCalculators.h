// The two calculators over one dive's samples and gas changes: time and mean depth per gas for the
// cylinder rows, and the tank-pressure curve and smoothed SAC per sample for the log details page.
// Each exists once per process, reached as Varvik::SwToolkit::TSingleton<...>::instance() (built on first
// use, destroyed at exit), and runs on the main thread only.
#pragma once

#include "Common/SDK/DiveComputer/Singleton.h"

#include <vector>

class TSimulator;

// What CylinderInfoCalculator works on.
struct CylinderInfoCalcData {
    struct gasChange {
        int oxygen = 0; // percent
        int time = 0;   // seconds from the dive start
    };
    std::vector<gasChange> gasChanges; // in the order of the dive's gas-change bookmarks
    std::vector<double> depths;        // metres, one per sample
    std::vector<int> times;            // sample times, seconds
};

class CylinderInfoCalculator
{
public:
    void SetData(const CylinderInfoCalcData &data);
    // The gas breathed from the dive start until the first gas change, for every later dive too:
    // 22..99 is taken, anything else gives 21.
    void SetStartMix(int oxygen);
    static int StartMix();
    // Seconds breathed on the gas and the mean depth (metres) of those samples; samples shallower than
    // 1.2 m count for no gas. False, with both zero, when the gas is outside 21..99 or data are missing.
    bool GetMixInfo(int oxygen, int &seconds, double &meanDepth) const;

private:
    static int s_startMix;
    std::vector<CylinderInfoCalcData::gasChange> m_gasChanges;
    std::vector<double> m_depths;
    std::vector<int> m_times;
};

// What SACCalculator works on; the sample arrays are in sample order, one element per sample.
struct SACCalcData {
    struct gasChange {
        int oxygen = 0;        // percent
        int startPressure = 0; // millibar
        int endPressure = 0;   // millibar
        double size = 0;       // litres of water capacity
        int time = 0;          // seconds from the dive start
    };
    std::vector<double> depth;       // metres
    std::vector<int> time;           // seconds
    std::vector<double> sac;         // stored SAC values; only the length is used
    std::vector<double> pressure;    // stored tank pressures, millibar; only the length is used
    std::vector<double> temperature; // degrees Celsius
    // The first entry is the cylinder breathed from the start (time 0), the others follow the dive's
    // gas-change bookmarks.
    std::vector<gasChange> gasChanges;
};

class SACCalculator
{
public:
    void SetData(const SACCalcData &data);
    // One simulated tank pressure (millibar) per sample time, each gas falling evenly from its start to its
    // end pressure over the samples breathed on it.
    bool CalculatePressures(std::vector<double> &pressures) const;
    // Appends one SAC value (litres per minute) per pressure to the result and smooths them over five.
    bool CalculateSAC(const std::vector<double> &pressures, TSimulator *model, const int &interval,
                      std::vector<double> &result) const;

private:
    // The work record of CalculatePressures, one per distinct oxygen percentage.
    struct mix_cnt {
        int oxygen = 0;
        int count = 0;
        double rate = -1;
        double current = 0;
        double start = 0;
        double end = 0;
    };
    int CountSamples(int oxygen, int interval) const;

    SACCalcData m_data;
};
