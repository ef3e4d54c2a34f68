// The records that the community panel and the connection share: one entry of a list reply, one
// transfer job of the panel, and the travel report that the panel, its page and the connection share.
#pragma once

#include "platform/TDateTime.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// One entry of a list reply; made by TQZVSConnection::ParseList and handed to the list-entry callback,
// which keeps it.
struct DownloadedListItems {
    int32_t VSID = 0;     // the item's id on the service
    int32_t ListCode = 0; // the list that was asked for (33, 32, 92, 1111, 1112)
    QString Name;
    QString Date; // as the reply writes it, unconverted
    bool Published = false;
    int32_t GroupId = -1; // the reply's first GROUPID, -1 when it has none
};

// One item that the panel downloads or uploads.
struct VSTransferHeaderInfos {
    int32_t ItemId = 0;           // VSID of a service item to download, ITEMID of a logbook log to upload
    int32_t TargetFolderId = 0;   // ITEMID of the logbook folder that receives a downloaded log
    int32_t TargetFolderType = 0; // its ITEMS TYPE (43: the user's "All dives" folder)
    int32_t Total = 0;            // items in this batch
    int32_t Index = 0;            // 1-based position of this item in the batch
    int32_t ItemType = 0;         // list code of the service item, or ITEMS TYPE of the logbook item
    QString Name;                 // for progress texts
    bool Publish = false;         // whether an uploaded log is to be published
    int32_t CommunityId = 0;      // community an uploaded log goes to; 0 for none
};

// The one travel report record: the panel owns it and reuses it for every report; the travel report page
// edits it; the connection fills it from a download and only reads it when sending.
struct Nembo9TravelReport {
    int32_t VSID = -1; // the report's id on the service; below 1 for a report not yet there
    QString Title;
    TDateTime StartDate; // first day of the trip
    TDateTime EndDate;   // last day of the trip
    QString Country;     // two-letter ISO 3166 code, empty for none
    QString State;       // two-letter US state code with the country "US" only, else empty
    QString Location;
    QString Site;
    QString Report; // lines separated by line feeds (a carriage return before one stays)
    bool Published = false;
    QStringList Images; // paths of up to three picture files sent with the report
    // The service logs linked to the report: VSIDs, names and dates, parallel.
    QStringList LogIds;
    QStringList LogNames;
    QStringList LogDates;
    // All of the user's own service logs, for the page's choice list: filled by the panel, parallel.
    QStringList OwnLogIds;
    QStringList OwnLogNames;
    QStringList OwnLogDates;
};
