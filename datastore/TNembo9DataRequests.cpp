// The observers through which the data module answers the event requests of the profile chart and the
// log pages (samples, bookmarks, cylinders). The module attaches them in its constructor and detaches them
// in its destructor, before the database closes; the handlers are in TNembo9DataEvents.cpp.
#include "datastore/TNembo9Data.h"

using Varvik::SwToolkit::TValueEventObserverProxy;

// Declared in the order of attachment; members are destroyed in reverse, so UpdateSamplesEvent is
// detached first and GetCylinderListEvent last.
struct TNembo9Data::RequestObservers {
    explicit RequestObservers(TNembo9Data *module)
        : cylinders(module, &TNembo9Data::OnGetCylinderList),
          addBookmark(module, &TNembo9Data::OnAddBookmark),
          bookmarks(module, &TNembo9Data::OnGetBookmarkList), samples(module, &TNembo9Data::OnGetSamples),
          updateSamples(module, &TNembo9Data::OnUpdateSamples)
    {
    }
    TValueEventObserverProxy<TNembo9Data, GetCylinderListEvent> cylinders;
    TValueEventObserverProxy<TNembo9Data, AddBookmarkEvent> addBookmark;
    TValueEventObserverProxy<TNembo9Data, GetBookmarkListEvent> bookmarks;
    TValueEventObserverProxy<TNembo9Data, GetSamplesEvent> samples;
    TValueEventObserverProxy<TNembo9Data, UpdateSamplesEvent> updateSamples;
};

void TNembo9Data::AttachRequestObservers()
{
    m_requestObservers = {new RequestObservers(this), [](RequestObservers *observers) { delete observers; }};
}
