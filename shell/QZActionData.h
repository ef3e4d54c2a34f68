// The logbook-action event: the program-wide notice that the logbook changed in a way the logbook tree
// must show (dives downloaded, imported or renumbered, a dive's data stored). Whoever changed the logbook
// publishes it once, after the database work and the refresh of the data sets; the logbook tree panel
// re-sorts on action 1. Publisher and observers meet only at the one process-wide publisher.
//
// Publishing:
//   TQZActionData data{QZAction::LogbookChanged};
//   GetActionPublisherLock();
//   GetActionPublisher()->update(TQZActionEvent(data));
// Observing: a member Varvik::SwToolkit::TValueEventObserverProxy<Owner, TQZActionEvent>, attached while
// its owner lives. Delivery is synchronous on the publishing thread (the main thread); an observer must
// not attach or detach observers of this event from within its handler.
#pragma once

#include "Common/SDK/DiveComputer/SwToolkit.h"

struct TQZActionData {
    int Action = 0; // 1: the logbook changed; other codes are delivered and ignored
};

namespace QZAction
{
constexpr int LogbookChanged = 1;
}

using TQZActionEvent = Varvik::SwToolkit::TValueEvent<TQZActionData &, Varvik::SwToolkit::NullType>;

// The publisher's lock object: empty, nothing locks it. Every user takes it before the publisher.
inline Varvik::SwToolkit::NullType *GetActionPublisherLock()
{
    return Varvik::SwToolkit::getLock<TQZActionEvent>();
}

// The process-wide publisher, built with an empty observer list by the first call.
inline Varvik::SwToolkit::TPublisher<const TQZActionEvent &> *GetActionPublisher()
{
    return Varvik::SwToolkit::getPublisher<TQZActionEvent>();
}
