// The records that the community panel and the connection share: one entry of a list reply, and one
// transfer job of the panel.
#pragma once

#include <QString>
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
