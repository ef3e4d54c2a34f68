// The gas changes that "Re-calculate" of the log details page hands the SAC calculator: the first cylinder
// from the dive's start, then one entry per gas-change bookmark whose mix a cylinder of the log holds.
#pragma once

#include "DiveCalculators.h"
#include "datastore/LogRequestEvents.h"

#include <vector>

// Cylinders in GasChangeID order, bookmarks in sample-time order. Every size is litres of water: a
// cubic-feet size (gas at the working pressure) is divided by the working pressure in whole bar, and is 0
// below one bar.
std::vector<SACCalcData::gasChange> SacGasChanges(const std::vector<LogRequests::cylinder> &cylinders,
                                                  const std::vector<LogRequests::bookmark> &bookmarks);
