// The profile chart's two events: RecalculateCylinderInfos asks for the time and mean depth breathed on
// each gas of a dive log to be computed again into GasChanges (the chart answers it for the log it
// shows), RefreshView asks the main window to release (true) or hold (false) its refresh of the logbook
// views. One process-wide publisher each, delivering synchronously on the main thread: when the publishing
// call returns every observer has run. Observers only read the payload, which lives on the publisher's
// stack for the delivery.
//
// Publishing:
//   RecalculateCylinderInfos payload{logId};
//   RecalculateCylinderInfosPublisherLock();
//   RecalculateCylinderInfosPublisher()->update(RecalculateCylinderInfosEvent(payload));
//
// At exit the shared calculator goes first, then the RefreshView publisher, then the RecalculateCylinder-
// Infos publisher: each accessor here first builds the instances that must outlive it, and instances
// built at exit go in the reverse order of their building.
#pragma once

#include "Common/SDK/DiveComputer/SwToolkit.h"
#include "DiveCalculators.h"

#include <cstdint>

struct RecalculateCylinderInfos {
    std::int32_t LogId = 0; // ITEMS.ITEMID of the dive log
};

struct RefreshView {
    bool Refresh = false; // true: release the hold and refresh; false: hold
};

using RecalculateCylinderInfosEvent =
    Varvik::SwToolkit::TValueEvent<RecalculateCylinderInfos &, Varvik::SwToolkit::NullType>;
using RefreshViewEvent = Varvik::SwToolkit::TValueEvent<RefreshView &, Varvik::SwToolkit::NullType>;

inline Varvik::SwToolkit::TPublisher<const RecalculateCylinderInfosEvent &> *
RecalculateCylinderInfosPublisher()
{
    return Varvik::SwToolkit::getPublisher<RecalculateCylinderInfosEvent>();
}

// The lock objects do nothing; every publisher takes one before the publisher and ignores it.
inline Varvik::SwToolkit::NullType *RecalculateCylinderInfosPublisherLock()
{
    return Varvik::SwToolkit::getLock<RecalculateCylinderInfosEvent>();
}

inline Varvik::SwToolkit::TPublisher<const RefreshViewEvent &> *RefreshViewPublisher()
{
    RecalculateCylinderInfosPublisher();
    return Varvik::SwToolkit::getPublisher<RefreshViewEvent>();
}

inline Varvik::SwToolkit::NullType *RefreshViewPublisherLock()
{
    return Varvik::SwToolkit::getLock<RefreshViewEvent>();
}

// The one calculator that the chart and the log details page share.
inline CylinderInfoCalculator *SharedCylinderInfoCalculator()
{
    RefreshViewPublisher();
    return Varvik::SwToolkit::TSingleton<CylinderInfoCalculator>::instance();
}
