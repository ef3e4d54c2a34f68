// The conversion of one downloaded dive into the logbook's header, samples and bookmarks, shared by the
// download wizard and the dive-computer panel: the decompression model fills what the instrument does not
// give. The two roads differ in a few rules that stored logbooks already hold; each is a named switch of
// ConversionRules, so that the rest is written once.
//
//     download::ConvertedDive dive;
//     dive.log.startTime = start;                         // the caller's identity and naming
//     download::ConvertDive(profile, input, download::ConversionRules::Panel(), dive);
#pragma once

#include "Simulator.h"

#include "Common/SDK/DiveComputer/DiveProfile.h"
#include "datastore/Nembo9Log.h"

#include <functional>
#include <vector>

namespace download
{

struct ConversionRules {
    // Mean depth: the samples of 1.2 m or more count; with this switch every sample of an older model
    // (code below 14) counts as well.
    bool everyOlderSampleCountsForMeanDepth = false;
    // The RGBM percentage is the instrument's only for model codes above 13 and for 11; 100 otherwise.
    bool rgbmOnlyFromNewerModels = false;
    // Tank pressure of a sample without a measured one. Off: the model's simulated pressure after the
    // sample's own model step, the series' value where the instrument delivered a pressure series, and
    // the SAC compares bar. On: after a measured pressure the last measured one repeats; before any, the
    // model's pressure at the depth before the step; the SAC compares the stored millibar.
    bool repeatLastMeasuredPressure = false;
    // Off: only a valid temperature series gives the air temperature, and the SAC takes each sample's
    // (filled) temperature. On: any first temperature above 0 is the air temperature, and the SAC takes
    // the latest temperature above 0.
    bool anyPositiveTemperatureCounts = false;
    // The order of the bookmark list: headings, surfaces, alarms, gas changes; or alarms, gas changes,
    // surfaces, headings.
    bool alarmsFirst = false;
    // Asked before each sample and event; false stops the loops early (an instrument that no longer
    // answers). None: always go on.
    std::function<bool()> answering;

    static ConversionRules Wizard();
    static ConversionRules Panel();
};

// What the conversion reads besides the profile, and the model state it carries from dive to dive.
struct ConversionInput {
    int modelCode = 0;
    int defaultCylinderSize = 0;
    int defaultCylinderUnits = 0;
    int defaultWorkPressure = 0;
    int pressureUnit = 0; // 2: bar
    // The model's surface step of a repetitive dive runs before the dive.
    bool surfaceStep = false;
    // The tissue loads of the dive before carry over (NewDive); otherwise the model starts afresh.
    bool continuesSeries = false;
    TSimulator *model = nullptr;
    SimulatorSample *sample = nullptr;
    // The maximum depth in feet of the dive converted before; this dive's afterwards.
    double *previousMaxDepthFt = nullptr;
};

struct ConvertedDive {
    Nembo9Log log;
    std::vector<Nembo9Sample> samples;
    std::vector<Nembo9Bookmark> bookmarks;
    CylinderData cylinder;
};

// Fills the header fields that come from the profile (the caller's identity, naming, start and ignored
// flag in dive.log stay), the samples and the bookmarks, and runs the model over the dive.
void ConvertDive(const Varvik::DiveProfile &p, const ConversionInput &input, const ConversionRules &rules,
                 ConvertedDive &dive);

} // namespace download
