// The observers through which the data module answers the event requests of the profile chart and the
// log pages (samples, bookmarks, cylinders). The module attaches them in its constructor and detaches them
// in its destructor, before the database closes; the handlers are in TNembo9DataEvents.cpp.
#include "datastore/TNembo9DataRequests.h"

void TNembo9Data::AttachRequestObservers()
{
    m_requestObservers = std::make_unique<RequestObservers>(this);
}
