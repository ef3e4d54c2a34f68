// Private to the data module (only its own source files include it): the observers through which the
// module answers the event requests of the profile chart and the log pages. Defined here so that the
// module holds them by a plain std::unique_ptr, destroyed where this definition is seen.
#pragma once

#include "datastore/TNembo9Data.h"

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
    Varvik::SwToolkit::TValueEventObserverProxy<TNembo9Data, GetCylinderListEvent> cylinders;
    Varvik::SwToolkit::TValueEventObserverProxy<TNembo9Data, AddBookmarkEvent> addBookmark;
    Varvik::SwToolkit::TValueEventObserverProxy<TNembo9Data, GetBookmarkListEvent> bookmarks;
    Varvik::SwToolkit::TValueEventObserverProxy<TNembo9Data, GetSamplesEvent> samples;
    Varvik::SwToolkit::TValueEventObserverProxy<TNembo9Data, UpdateSamplesEvent> updateSamples;
};
