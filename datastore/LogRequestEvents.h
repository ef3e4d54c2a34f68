// The requests that the profile chart and the log details page send the data module as typed events: the
// payload records, the records they carry, the five event types with their process-wide publishers, and
// the input of the SAC calculator that the log details page builds from the answers.
//
// Raising one: fill a payload that the caller owns, then
//     Varvik::SwToolkit::raiseEvent(GetSamplesEvent(payload));
// Delivery is synchronous on the raising thread (the main thread): when it returns the data module has
// filled the payload or carried out the request; without a data module the payload stays as it was.
// Texts are UTF-8 standard strings, vectors are owned by the raising code. The records live in the
// namespace LogRequests, as test helpers and other code have functions named like them (AddBookmark).
#pragma once

#include "Common/SDK/DiveComputer/SwToolkit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LogRequests
{

// One GasChanges row of a log.
struct cylinder {
    int gasChangeId = 0;
    std::string name;  // "Cylinder " and the 1-based position in the answer
    int oxygenMix = 0; // a stored value above 100 or below 0 is given as 21
    double avgDepth = 0;
    int diveTime = 0;
    int startPressure = 0; // hPa
    int endPressure = 0;
    int workPressure = 0;
    double cylinderSize = 0;
    bool cylinderUnits = false; // true: cubic feet of gas at the working pressure; false: litres
    std::string notes;
};

// One Bookmarks row.
struct bookmark {
    int itemId = 0;
    std::string name;
    int oxygenMix = 0; // 0 when empty
    int type = 0;
    double altitude = 0; // m
    int sampleTime = 0;  // s
};

struct CylinderList {
    std::vector<cylinder> *cylinders = nullptr; // the answer is appended
    int logId = 0;
};

struct AddBookmark {
    std::int32_t *newId = nullptr; // receives the new ItemID, or -1 when nothing was stored
    int logId = 0;
    std::string name;
    int sampleTime = 0;
    double altitude = 0;
    int type = 0;      // stored type or device event code
    int oxygenMix = 0; // stored only when above 0 and below 1000
    bool refresh = false;
};

struct GetBookmarkList {
    std::vector<bookmark> *bookmarks = nullptr; // the answer is appended
    int logId = 0;
    int type = -1; // -1 all types
};

// The answer replaces the five vectors' content; index i is the i-th sample in ascending sample time.
struct GetSamples {
    std::vector<double> *depths = nullptr;        // ALTITUDE, m
    std::vector<double> *temperatures = nullptr;  // TEMPERATURE, degrees C
    std::vector<double> *sacRates = nullptr;      // D_CUSTOM2, l/min
    std::vector<double> *tankPressures = nullptr; // D_CUSTOM3, hPa
    std::vector<std::int32_t> *sampleTimes = nullptr;
    int logId = 0;
};

struct UpdateSamples {
    std::vector<double> values; // one per stored sample of the log, in ascending sample time
    int logId = 0;
    std::int8_t column = 0; // 0 ALTITUDE, 1 TEMPERATURE, 2 D_CUSTOM2 (SAC), 3 D_CUSTOM3 (tank pressure)
};

// Input of the SAC calculator; the first five vectors have equal length.
struct SACCalcData {
    struct gasChange {
        int oxygenPercent = 0;
        int startPressure = 0; // hPa
        int endPressure = 0;
        double cylinderSize = 0; // litres of water capacity
        int time = 0;            // seconds into the dive at which the gas is taken
    };
    std::vector<double> depths;
    std::vector<std::int32_t> sampleTimes;
    std::vector<double> sacRates;
    std::vector<double> tankPressures;
    std::vector<double> temperatures;
    std::vector<gasChange> gasChanges; // the first cylinder from time 0, then one per gas-change bookmark
};

} // namespace LogRequests

using GetCylinderListEvent =
    Varvik::SwToolkit::TValueEvent<LogRequests::CylinderList &, Varvik::SwToolkit::NullType>;
using AddBookmarkEvent =
    Varvik::SwToolkit::TValueEvent<LogRequests::AddBookmark &, Varvik::SwToolkit::NullType>;
using GetBookmarkListEvent =
    Varvik::SwToolkit::TValueEvent<LogRequests::GetBookmarkList &, Varvik::SwToolkit::NullType>;
using GetSamplesEvent =
    Varvik::SwToolkit::TValueEvent<LogRequests::GetSamples &, Varvik::SwToolkit::NullType>;
using UpdateSamplesEvent =
    Varvik::SwToolkit::TValueEvent<LogRequests::UpdateSamples &, Varvik::SwToolkit::NullType>;

// The process-wide publishers, built on first use. The lock getters hand out the no-op lock and nothing
// locks it; they stay for callers that ask for them before the publisher.
inline auto *CylinderListPublisher()
{
    return Varvik::SwToolkit::getPublisher<GetCylinderListEvent>();
}
inline auto *AddBookmarkPublisher()
{
    return Varvik::SwToolkit::getPublisher<AddBookmarkEvent>();
}
inline auto *GetBookmarkListPublisher()
{
    return Varvik::SwToolkit::getPublisher<GetBookmarkListEvent>();
}
inline auto *GetSamplesPublisher()
{
    return Varvik::SwToolkit::getPublisher<GetSamplesEvent>();
}
inline auto *UpdateSamplesPublisher()
{
    return Varvik::SwToolkit::getPublisher<UpdateSamplesEvent>();
}
inline auto *CylinderListPublisherLock()
{
    return Varvik::SwToolkit::getLock<GetCylinderListEvent>();
}
inline auto *AddBookmarkPublisherLock()
{
    return Varvik::SwToolkit::getLock<AddBookmarkEvent>();
}
inline auto *GetBookmarkListPublisherLock()
{
    return Varvik::SwToolkit::getLock<GetBookmarkListEvent>();
}
inline auto *GetSamplesPublisherLock()
{
    return Varvik::SwToolkit::getLock<GetSamplesEvent>();
}
inline auto *UpdateSamplesPublisherLock()
{
    return Varvik::SwToolkit::getLock<UpdateSamplesEvent>();
}
