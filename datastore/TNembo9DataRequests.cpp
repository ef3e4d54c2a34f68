// The observers through which the data module answers the event requests of the profile chart and the
// log pages (samples, bookmarks, cylinders). The module attaches them in its constructor and detaches them
// in its destructor, before the database closes; the handlers and the five observers come here.
#include "datastore/TNembo9Data.h"

struct TNembo9Data::RequestObservers {
};

void TNembo9Data::AttachRequestObservers()
{
    m_requestObservers = {new RequestObservers, [](RequestObservers *observers) { delete observers; }};
}
